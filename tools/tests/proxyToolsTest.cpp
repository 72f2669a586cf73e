// Proxies: the placing command and its record, the proposed file and stored path, the
// proxy model written for one level or all, and which names can be extracted.
#include "tools/proxy/proxyTools.hpp"
#include "tools/toolCommands.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/commands/commandFactory.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "tools/tests/proxyFixtures.hpp"
#include "model/proxy.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// The first three rows are the directions and the last row the position (5, 6, 7), so each
// coordinate of the position can be recognised in the results.
const float Placed[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
} // namespace

TEST(ProxyPaths, AModelUnderModelsProposesItsDataFolderAndStoresThePathLessItsDrive)
{
  EXPECT_EQ(ProposeProxyPath("C:\\models\\car.p3d", "wheel"), "C:\\models\\data\\wheel\\wheel.p3d");
  EXPECT_EQ(ProxyPathWithoutDrive("C:\\models\\data\\wheel\\wheel.p3d"), "\\models\\data\\wheel\\wheel.p3d");
  // A network path has no drive letter to drop and comes back unchanged.
  EXPECT_EQ(ProxyPathWithoutDrive("\\\\server\\w.p3d"), "\\\\server\\w.p3d");
}

TEST(ProxyPaths, OnlyProxyNamesWithANumberAfterTheLastDotCanBeExtracted)
{
  // Two things decide: the prefix in either case, and what follows the last dot, which must be
  // digits or nothing. An earlier number does not help, so proxy:a.002.b fails on its b, while
  // proxy:wheel. passes with an empty number.
  struct Case
  {
    const char *name;
    bool extractable;
  } cases[] = {{"proxy:\\data\\wheel.001", true},  {"PROXY:\\data\\wheel.001", true}, {"proxy:  wheel.7", true},
               {"proxy:wheel.", true},              {"proxy:wheel.01a", false},        {"proxy:wheel", false},
               {"wheel.001", false},                {"proxy:a.b.002", true},           {"proxy:a.002.b", false}};
  for (const Case &c : cases) EXPECT_EQ(IsExtractableProxyName(c.name), c.extractable) << c.name;
}

TEST(ProxyModel, OneLevelWritesResolutionZeroAndAllLevelsTheirOwn)
{
  LODObject car;
  BuildCar(car);
  Vector3P centre(5, 0, 0);
  LODObject one;
  // With false only the active level is taken, here the one of resolution 2. It is stored as
  // resolution 0, so the result does not carry the source level's number.
  ASSERT_TRUE(BuildProxyModel(car, false, "wheel", &centre, one));
  ASSERT_EQ(one.NLevels(), 1);
  EXPECT_EQ(one.Resolution(0), 0);
  const ObjectData &part = *one.Level(0);
  EXPECT_EQ(part.NPoints(), 3);
  EXPECT_EQ(part.NFaces(), 1);
  // The triangle's first point is at (5, 0, 0) in the car, and subtracting the centre brings it to
  // the origin.
  EXPECT_EQ(part.Point(0).Position(), Vector3P(0, 0, 0)) << "moved by -centre";
  // The whole part is the former selection, so the name is dropped instead of covering every
  // point.
  EXPECT_EQ(part.FindNamedSel("wheel"), -1);
  EXPECT_STREQ(part.GetNamedProp("autocenter"), "0");
  EXPECT_EQ(part.CountSelectedPoints(), 0);

  LODObject all;
  ASSERT_TRUE(BuildProxyModel(car, true, "wheel", nullptr, all));
  // Level 1 has no such selection and is skipped, so index 1 of the result is the level of
  // resolution 2. A null centre leaves the points where they were.
  ASSERT_EQ(all.NLevels(), 2);
  EXPECT_EQ(all.Resolution(0), 0);
  EXPECT_EQ(all.Resolution(1), 2);
  EXPECT_EQ(all.Level(1)->Point(0).Position(), Vector3P(5, 0, 0));

  LODObject none;
  // A name that no level holds is a failure, not an empty model.
  EXPECT_FALSE(BuildProxyModel(car, true, "door", nullptr, none));
}

TEST(ProxyModel, TheFileIsWrittenWholeOrNotAtAll)
{
  LODObject car;
  BuildCar(car);
  std::string path = TempFileName("wheel.p3d");
  ASSERT_TRUE(WriteProxyFile(car, true, "wheel", nullptr, path.c_str()));
  LODObject read;
  ASSERT_EQ(LODObject::Load(read, path.c_str()), 0);
  EXPECT_EQ(read.NLevels(), 2);
  // The file is first written under a name ending in .$$$, and nothing of that name may remain
  // after success.
  EXPECT_FALSE(Platform::TestFileAccess((path + ".$$$").c_str(), 0));

  // The folder does not exist and WriteProxyFile does not create it, so the write fails and must
  // leave nothing under the target name.
  std::string nowhere = TempFileName("missing") + "\\wheel.p3d";
  EXPECT_FALSE(WriteProxyFile(car, true, "wheel", nullptr, nowhere.c_str()));
  EXPECT_FALSE(Platform::TestFileAccess(nowhere.c_str(), 0));
}

class CreateProxyTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    // Without the registration CreateCommandFromStream could not turn a tool command's number back
    // into a command.
    RegisterToolCommands();
  }
};

TEST_F(CreateProxyTest, PlacesATriangleAtTheTransformAndSelectsIt)
{
  ObjectData &level = *model.Active();
  // The new points are appended, so this count is the index of the proxy's first point.
  int32_t before = level.NPoints();
  ASSERT_EQ(Action("Create Proxy", {new CICreateProxy(Placed, "\\data\\wheel")}), 0);
  ASSERT_EQ(level.NPoints(), before + 3);
  EXPECT_EQ(level.Point(before).Position(), Vector3P(5, 6, 7));
  // The position plus twice the second row: (5, 6, 7) + 2 * (0, 1, 0). The unequal sides let the
  // triangle show its orientation as well as its place.
  EXPECT_EQ(level.Point(before + 1).Position(), Vector3P(5, 8, 7)) << "twice the second direction";
  EXPECT_EQ(level.Point(before + 2).Position(), Vector3P(5, 6, 8)) << "the third direction";
  // The selection's name is the prefix, the path and a three-digit number, which is 001 for the
  // first proxy of that path.
  EXPECT_GE(level.FindNamedSel("proxy:\\data\\wheel.001"), 0);
  EXPECT_EQ(level.CountSelectedFaces(), 1);
  EXPECT_TRUE(model.IsDirty());
}

TEST_F(CreateProxyTest, TheRecordRoundTripsAndCutsALongPath)
{
  std::ostringstream out(std::ios::binary);
  CICreateProxy(Placed, "w").Save(out);
  // Sixteen floats take 64 bytes, and the path "w" adds its letter and a closing zero.
  ASSERT_EQ(out.str().size(), 64u + 2u);
  // Byte 48 is float 12, the start of the last row, so the matrix is stored row by row.
  EXPECT_EQ(out.str().substr(48, 4), LeF32(5));

  std::string longPath(300, 'p');
  // Save writes no command number, so 34 is put in front for the reader to choose the command by.
  // The path of 300 characters is cut to 255 on reading instead of being refused.
  std::istringstream in(Le32(34) + out.str().substr(0, 64) + longPath + '\0', std::ios::binary);
  std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
  ASSERT_NE(read, nullptr);
  auto &proxy = static_cast<CICreateProxy &>(*read);
  EXPECT_EQ(proxy.GetPath(), std::string(255, 'p'));
  EXPECT_EQ(proxy.GetTransform()[3][1], 6);

  std::string damaged = out.str();
  // Byte 4 is the second float of the matrix. One value that is not finite is enough for no
  // command to be built.
  ModelIo::StoreF32(damaged.data() + 4, std::nanf(""));
  std::istringstream bad(Le32(34) + damaged, std::ios::binary);
  EXPECT_EQ(std::unique_ptr<CICommand>(CreateCommandFromStream(bad)), nullptr) << "a transform that is not finite";
}
