// Breakable and unbreakable houses from part models written into a temporary root: equal
// parts share one file, files are numbered over distinct parts only, proxies are placed
// through each part's reference piece, and what cannot be written is left out and warned of.
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "model/faceT.hpp"
#include "script/ObjectTools/houses.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <numbers>

using Kind = RecordingAppFrame::Kind;

namespace
{
std::string Vec(float a, float b, float c)
{
  return std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c);
}

// An instance class at the matrix; change (if given) one material change of "wall.paa".
std::string Instance(const std::string &name, const char *model, const Matrix4P &m, const char *change = nullptr)
{
  std::string text = "class " + name + " { orientation[] = {" + Vec(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2)) + ", " +
                     Vec(m.Get(1, 0), m.Get(1, 1), m.Get(1, 2)) + ", " + Vec(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2)) +
                     "}; position[] = {" + Vec(m.Position().x, m.Position().y, m.Position().z) + "}; model = \"" + model +
                     "\";";
  if (change)
    text += std::string(" materialChange[] = {\"Vuz0\"}; class Vuz0 { from_texture = \"wall.paa\"; from_qvmat = \"\"; "
                        "to_texture = \"") +
            change + "\"; to_qvmat = \"\"; u_shift = 0; v_shift = 0; };";
  else
    text += " materialChange[] = {};";
  return text + " };\n";
}

// A part class of (instance, selection) pieces.
std::string Part(const std::string &name, std::initializer_list<std::pair<const char *, const char *>> pieces)
{
  std::string names, classes;
  int k = 0;
  for (const auto &[instance, selection] : pieces)
  {
    std::string piece = "SubPart" + std::to_string(k++);
    names += (names.empty() ? "\"" : ", \"") + piece + "\"";
    classes += " class " + piece + " { XRefInstance = \"" + instance + "\"; selection = \"" + selection + "\"; };";
  }
  return "class " + name + " { pieces[] = {" + names + "};" + classes + " };\n";
}

class HousesTest : public ::testing::Test
{
protected:
  std::string root = FreshFolder("vx_houses");
  RecordingAppFrame reports;
  ObjectData building;
  AutoArray<RString> written;

  HousesTest()
  {
    // Two pieces in the level -1, and graded and special levels.
    LODObject model(-1);
    ObjectData &pieces = *model.Level(0);
    Selection a(&pieces), b(&pieces);
    a.SetFaceFlag(AddQuad(pieces, 0, 0, 1, 0, "wall.paa"), 1);
    b.SetFaceFlag(AddQuad(pieces, 1, 0, 1, 0, "wall.paa"), 1);
    a.SelectPointsFromFaces();
    b.SelectPointsFromFaces();
    pieces.SaveNamedSel("a", &a);
    pieces.SaveNamedSel("b", &b);
    for (float r : {1.0f, 1e13f, 2000.0f})
    {
      ObjectData level;
      AddQuad(level, 0, 0, 1, 0, "wall.paa");
      model.AddLevel(level, r);
    }
    WriteModel(root + "piece.p3d", model);
    LODObject flat(1);
    AddQuad(*flat.Level(0), 0, 0);
    WriteModel(root + "flat.p3d", flat);
  }

  std::string File(const std::string &instances, const std::string &instanceNames, const std::string &parts,
                   const std::string &partNames)
  {
    std::string path = root + "house.cfg";
    std::ofstream(path) << "class XRefInstancies { names[] = {" << instanceNames << "};\n"
                        << instances << "};\nclass PartInstancies { names[] = {" << partNames << "};\n"
                        << parts << "};\n";
    return path;
  }

  std::vector<std::string> Written() const
  {
    std::vector<std::string> out;
    for (const RString &path : written) out.push_back(path.Data());
    return out;
  }

  Matrix4P ProxyAt(int32_t face)
  {
    Matrix4P m;
    FaceT(&building, face).GetProxyTransform(m, false);
    return m;
  }
};
} // namespace

TEST_F(HousesTest, EqualPartsShareAFileAndFilesAreNumberedOverDistinctPartsOnly)
{
  Matrix4P turned = TurnedAt(std::numbers::pi_v<float> / 2, 10, 0, 0);
  Matrix4P turnedNext = turned * Translation(2, 0, 0);
  std::string instances = Instance("I0", "piece.p3d", M4IdentityP) + Instance("I1", "piece.p3d", Translation(2, 0, 0)) +
                          Instance("I2", "piece.p3d", turned) + Instance("I3", "piece.p3d", turnedNext) +
                          Instance("I4", "piece.p3d", Translation(0, 0, 5), "brick.paa") +
                          Instance("I5", "piece.p3d", Translation(2, 0, 5));
  // Part1 lists its pieces the other way round: the search matches them across.
  std::string parts = Part("P0", {{"I0", "a"}, {"I1", "b"}}) + Part("P1", {{"I3", "b"}, {"I2", "a"}}) +
                      Part("P2", {{"I4", "a"}, {"I5", "b"}}) + Part("P3", {{"I0", "a"}});
  std::string file = File(instances, "\"I0\", \"I1\", \"I2\", \"I3\", \"I4\", \"I5\"", parts, "\"P0\", \"P1\", \"P2\", \"P3\"");
  std::string out = root + "out";
  BuildBreakableHouse(building, written, file.c_str(), out.c_str(), root.c_str());
  EXPECT_THAT(Written(), testing::ElementsAre(out + "\\part1\\part1.p3d", out + "\\part2\\part2.p3d",
                                              out + "\\part3\\part3.p3d"));
  ASSERT_EQ(building.NFaces(), 4) << "one proxy per part";
  // Part 0's file is made in I0's frame and centred on the two quads' box (2, 0, 0.5).
  EXPECT_TRUE(SameMatrix(ProxyAt(0), Translation(2, 0, 0.5f)));
  // Part 1 is placed through its own reference piece, I2: the file centre turned with it.
  Matrix4P expected = turned;
  expected.Position() = turned.Position() + turned.Orientation() * Vector3P(2, 0, 0.5f);
  EXPECT_TRUE(SameMatrix(ProxyAt(1), expected));
  LODObject part;
  ASSERT_EQ(LODObject::Load(part, (out + "/part1/part1.p3d").c_str()), 0);
  ASSERT_EQ(part.NLevels(), 1);
  EXPECT_EQ(part.Resolution(0), 1.0f) << "level -1 made positive";
  EXPECT_EQ(part.Level(0)->NFaces(), 2);
  EXPECT_GE(part.Level(0)->FindNamedSel("SubPart1"), 0);
  EXPECT_TRUE(reports.Texts(Kind::Warning).empty());
}

TEST_F(HousesTest, UnknownInstancesUnwritablePartsAndPartsWithoutPiecesAreLeftOutAndWarned)
{
  std::string instances = Instance("I0", "piece.p3d", M4IdentityP) + Instance("I1", "flat.p3d", Translation(3, 0, 0)) +
                          Instance("I2", "piece.p3d", Translation(0, 0, 4));
  std::string parts = Part("P0", {{"I0", "a"}, {"Gone", "b"}}) + Part("P1", {{"I1", "a"}}) + Part("P2", {{"I2", "b"}}) +
                      Part("P3", {{"I2", "a"}, {"I2", "b"}}) + Part("P4", {{"I2", "a"}});
  std::string file = File(instances, "\"I0\", \"I1\", \"I2\"", parts, "\"P0\", \"P1\", \"P2\", \"P3\", \"P4\"");
  std::string out = root + "out";
  // Part 3 (the third number; part 2 has no piece level) is read-only.
  std::filesystem::create_directories(out + "/part3");
  std::ofstream(out + "/part3/part3.p3d") << "old";
  SetReadOnly(out + "/part3/part3.p3d", true);
  BuildBreakableHouse(building, written, file.c_str(), out.c_str(), root.c_str());
  SetReadOnly(out + "/part3/part3.p3d", false);
  EXPECT_THAT(Written(), testing::ElementsAre(out + "\\part1\\part1.p3d", out + "\\part4\\part4.p3d"));
  EXPECT_EQ(building.NFaces(), 3) << "P4 shares P0's file whatever its placement: one piece each";
  auto warnings = reports.Texts(Kind::Warning);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_THAT(warnings[0], testing::HasSubstr("names no instance"));
  EXPECT_THAT(warnings[1], testing::HasSubstr("no piece has a level of negative resolution"));
  EXPECT_THAT(warnings[2], testing::HasSubstr("could not be written"));
}

TEST_F(HousesTest, ALongOutputFolderIsNotCut)
{
  std::string instances = Instance("I0", "piece.p3d", M4IdentityP);
  std::string file = File(instances, "\"I0\"", Part("P0", {{"I0", "a"}}), "\"P0\"");
  std::string out = root + std::string(120, 'f') + "/" + std::string(120, 'g') + "/" + std::string(40, 'h');
  // Where the system's file calls take such a path the part is written there (Linux); where
  // they refuse it (the program's Windows calls stop at their path limit) the part is skipped
  // with a warning. Either way it is never written under a path cut short.
  BuildBreakableHouse(building, written, file.c_str(), out.c_str(), root.c_str());
  if (Written().empty())
  {
    EXPECT_THAT(reports.Texts(Kind::Warning), testing::Contains(testing::HasSubstr("could not be written")));
    return;
  }
  ASSERT_THAT(Written(), testing::ElementsAre(out + "\\part1\\part1.p3d"));
  EXPECT_GT(written[0].GetLength(), 300);
  EXPECT_TRUE(std::filesystem::exists(out + "/part1/part1.p3d"));
}

TEST_F(HousesTest, TheUnbreakableHouseKeepsSpecialLevelsAndDropsLevel2000)
{
  std::string instances = Instance("I0", "piece.p3d", M4IdentityP) + Instance("I1", "piece.p3d", Translation(5, 0, 0));
  std::string file = File(instances, "\"I0\", \"I1\"", "", "");
  LODObject stack(0);
  BuildUnbreakableHouse(stack, file.c_str(), root.c_str());
  std::vector<float> resolutions;
  for (int32_t i = 0; i < stack.NLevels(); ++i) resolutions.push_back(stack.Resolution(i));
  EXPECT_THAT(resolutions, testing::ElementsAre(1.0f, 1e13f));
  EXPECT_EQ(stack.Level(0)->NFaces(), 2);

  LODObject empty(0);
  std::string none = root + "none.cfg";
  std::ofstream(none) << "class Other {};";
  BuildUnbreakableHouse(empty, none.c_str(), root.c_str());
  ASSERT_EQ(empty.NLevels(), 1);
  EXPECT_EQ(empty.Resolution(0), 0.0f);
}
