// The proxy workflows through the interpreter on real files: a named selection moved out
// into a proxy model and extracted back, the questions and the guard that stop the move
// before any file or folder is made, extraction in some levels only, and a missing model.
#include "tools/proxy/proxyWorkflow.hpp"
#include "tools/selUse.hpp"
#include "tools/proxy/proxyTools.hpp"
#include "tools/toolCommands.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/drawing/proxyCache.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "tools/tests/proxyFixtures.hpp"
#include "model/proxy.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The two simple mesh operations the workflows use, as the editor's tool gives them.
class SimpleStandIn final : public CICommand
{
public:
  explicit SimpleStandIn(int32_t code) : _code(code) {}
  // Works on the active level, so the caller has to activate the level it means first. Code 14
  // detaches the selected faces and 15 deletes the selection, both answering 0 whatever the
  // level's call returns; another code answers 1, a failure.
  int32_t Execute(LODObject *model) override
  {
    ObjectData &level = *model->Active();
    if (_code == 14) return level.DetachSelectedFaces() ? 0 : 0;
    if (_code == 15) return level.SelectionDelete() ? 0 : 0;
    return 1;
  }

private:
  int32_t _code;
};

// Refuses each path it is asked about and counts the questions, so a test can tell a stop at the
// guard from a stop before it.
class RefusingGuard final : public IROCheck
{
public:
  int32_t Check(const char *, int32_t) override
  {
    ++checks;
    return RoCheckStillReadOnly;
  }
  int32_t checks = 0;
};

// A path in the Windows form, which the workflows split at backslashes (on Linux the
// platform layer maps it back).
std::string WindowsForm(std::string path)
{
  std::replace(path.begin(), path.end(), '/', '\\');
  // A path without a drive gets one: /tmp/a becomes C:\tmp\a, while D:/a only has its slashes
  // turned. The length is tested first so that an empty path is not indexed past its end.
  return path.size() > 1 && path[1] == ':' ? path : "C:" + path;
}

// Moving a part out and back changes the order of the points, so the positions are compared as a
// sorted list. Points at the same place keep an entry each, so a lost duplicate still shows.
std::vector<std::string> SortedPositions(const ObjectData &level)
{
  std::vector<std::string> out;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    const Vector3P &p = level.Point(i).Position();
    char text[64];
    // Three decimals hide the rounding left by shifting the part by its centre and back.
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f", p.x, p.y, p.z);
    out.push_back(text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ProxyWorkflowTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterToolCommands();
    folder = WindowsForm(TestFolder("proxyWorkflow"));
    path = folder + "\\models\\data\\wheel\\wheel.p3d";
    // The folder outlives a run: no file of an earlier one.
    Platform::RemoveFileAt(path.c_str());
    BuildCar(model);
    model.SetActive(0);
    model.ClearDirty();
    // The interpreter is reset only after the model has been built and its active level chosen, so
    // its history starts from that state with no steps.
    interp.Reset(&model);
    // Stored proxy paths have no drive, so the root must supply the one that WindowsForm put in
    // front.
    cache.SetRoot("C:\\");
    flow.interp = &interp;
    flow.cache = &cache;
    // Counts the questions and gives the answer set by the test; the lambda reads the member at
    // the time of the call, so a test may change it after SetUp.
    flow.confirmOverwrite = [this](const char *) {
      ++questions;
      return answer;
    };
    // Makes a new command for each call and hands over a raw pointer; nothing here keeps or frees
    // it.
    flow.simpleCommand = [](int32_t code) -> CICommand * { return new SimpleStandIn(code); };
  }
  // The path without its drive and without the four characters of .p3d, between prefix and number:
  // C:\a\wheel.p3d gives proxy:\a\wheel.001.
  std::string ProxyName() { return "proxy:" + ProxyPathWithoutDrive(path.c_str()).substr(0, ProxyPathWithoutDrive(path.c_str()).size() - 4) + ".001"; }

  std::string folder, path;
  ProxyCache cache;
  ProxyWorkflow flow;
  int32_t questions = 0;
  bool answer = true;
};
} // namespace

TEST_F(ProxyWorkflowTest, MovingOneLevelLeavesAProxyThatExtractsBackToTheGeometry)
{
  // Taken before the move as the reference for the geometry after extraction.
  std::vector<std::string> before = SortedPositions(*model.Level(0));
  // The user picked the selection first, a step of its own that the move must not join.
  ASSERT_EQ(interp.BeginAction("Select using \"wheel\""), 0);
  ASSERT_EQ(interp.Execute(new CISelUse("wheel", CISelUse::Replace)), 0);
  Vector3P centre(5, 0, 0);
  ASSERT_TRUE(flow.MoveSelectionToProxy(model, false, "wheel", path.c_str(), &centre));
  EXPECT_EQ(questions, 0) << "no file was there";
  // The move opens an action of its own: one step for the selection and one for the whole move, so
  // undoing the move leaves the user's selection step in place.
  EXPECT_EQ(interp.GetStepCount(), 2) << "one action after the selection's";
  EXPECT_EQ(interp.GetLastActionName(), "Move Selection To Proxy");
  LODObject written;
  ASSERT_EQ(LODObject::Load(written, path.c_str()), 0);
  ASSERT_EQ(written.NLevels(), 1);
  EXPECT_EQ(written.Resolution(0), 0);
  ObjectData &level = *model.Level(0);
  EXPECT_EQ(level.FindNamedSel("wheel"), -1);
  std::string proxy = ProxyName();
  ASSERT_GE(level.FindNamedSel(proxy.c_str()), 0) << proxy;
  // The strip has 4 faces; one leaves and one comes, so the count alone would not show the move.
  // The selection names checked above do.
  EXPECT_EQ(level.NFaces(), 4) << "the triangle moved out, the proxy triangle in";
  EXPECT_EQ(model.Level(1)->NFaces(), 4);
  EXPECT_GE(model.Level(2)->FindNamedSel("wheel"), 0) << "one level only";

  // Unlike the move, ExtractProxy runs inside an action that the caller has begun.
  ASSERT_EQ(interp.BeginAction("Extract proxy"), 0);
  ASSERT_TRUE(flow.ExtractProxy(proxy.c_str(), model, model.Resolution(0)));
  // The file holds the part shifted by the centre, so the positions match only if the proxy's
  // transform puts that shift back.
  EXPECT_EQ(SortedPositions(level), before) << "the geometry is back where it was";
  EXPECT_EQ(level.FindNamedSel(proxy.c_str()), -1);
  // Six characters are the length of the prefix; the path and the number stay in the name.
  EXPECT_GE(level.FindNamedSel(proxy.substr(6).c_str()), 0) << "the part keeps the name less the prefix";
}

TEST_F(ProxyWorkflowTest, NoToOverwriteAndARefusingGuardWriteNothingAndMakeNoFolder)
{
  answer = false;
  // The question is asked only when a file is already there, so the folder and an old file have to
  // exist first. Its short text would reveal any write.
  ASSERT_TRUE(MakeFoldersOf(path.c_str()));
  WriteWholeFile(Platform::NativePath(path.c_str()), "old");
  std::string bytes = ModelBytes(model);
  EXPECT_FALSE(flow.MoveSelectionToProxy(model, false, "wheel", path.c_str(), nullptr));
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ReadFileBytes(Platform::NativePath(path.c_str())), "old");

  RefusingGuard guard;
  flow.guard = &guard;
  // No file exists under this path, so the overwrite question does not stand in the way and the
  // guard is what stops the move.
  std::string other = folder + "\\guarded\\wheel\\wheel.p3d";
  EXPECT_FALSE(flow.MoveSelectionToProxy(model, false, "wheel", other.c_str(), nullptr));
  EXPECT_EQ(guard.checks, 1);
  // The topmost new folder is tested, since a check of the file alone would miss folders made on
  // the way to it.
  EXPECT_FALSE(Platform::TestFileAccess((folder + "\\guarded").c_str(), 0)) << "no folder before the guard passed";
  EXPECT_EQ(ModelBytes(model), bytes);
  // Neither refused move may leave a step behind, not even an empty one.
  EXPECT_EQ(interp.GetStepCount(), 0);
}

TEST_F(ProxyWorkflowTest, AllLevelsMoveEachHoldingLevelAndExtractionLeavesTheOthers)
{
  // The active level is the one without the selection. The move has to activate levels 0 and 2 in
  // turn for its commands and then come back to this one.
  model.SetActive(1);
  interp.Reset(&model);
  ASSERT_TRUE(flow.MoveSelectionToProxy(model, true, "wheel", path.c_str(), nullptr));
  EXPECT_EQ(model.ActiveIndex(), 1) << "the active level is active again";
  LODObject written;
  ASSERT_EQ(LODObject::Load(written, path.c_str()), 0);
  EXPECT_EQ(written.NLevels(), 2);
  std::string proxy = ProxyName();
  EXPECT_GE(model.Level(0)->FindNamedSel(proxy.c_str()), 0);
  EXPECT_GE(model.Level(2)->FindNamedSel(proxy.c_str()), 0);

  // A proxy named with "PROXY:" in capitals extracts like one with "proxy:".
  std::string upper = "PROXY:" + proxy.substr(6);
  // The name is changed in both holding levels, because extraction looks up the given name in
  // each.
  ASSERT_TRUE(model.Level(0)->RenameNamedSel(proxy.c_str(), upper.c_str()));
  ASSERT_TRUE(model.Level(2)->RenameNamedSel(proxy.c_str(), upper.c_str()));
  // Copied after the move and before the extraction, so the comparison covers the extraction
  // alone.
  ObjectData untouched(*model.Level(1));
  ASSERT_EQ(interp.BeginAction("Extract proxy"), 0);
  ASSERT_TRUE(flow.ExtractProxyAllLods(upper.c_str(), model));
  EXPECT_EQ(model.Level(0)->FindNamedSel(upper.c_str()), -1);
  EXPECT_EQ(model.Level(2)->FindNamedSel(upper.c_str()), -1);
  EXPECT_EQ(model.Level(0)->NFaces(), 4) << "the triangle is back in place of the proxy";
  EXPECT_EQ(model.Level(1)->NFaces(), untouched.NFaces());
  EXPECT_EQ(SortedPositions(*model.Level(1)), SortedPositions(untouched));
  EXPECT_EQ(model.ActiveIndex(), 1);
}

TEST_F(ProxyWorkflowTest, AMissingModelFailsTheExtraction)
{
  ObjectData &level = *model.Level(0);
  float placed[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Placing a proxy does not need its file, so the missing model shows only when the extraction
  // tries to load it.
  ASSERT_EQ(Action("Create Proxy", {new CICreateProxy(placed, "\\nowhere\\gone")}), 0);
  // Taken with the proxy already placed: a failed extraction has to keep the proxy and not just
  // the rest of the level.
  std::string bytes = ModelBytes(model);
  ASSERT_EQ(interp.BeginAction("Extract proxy"), 0);
  EXPECT_FALSE(flow.ExtractProxy("proxy:\\nowhere\\gone.001", model, 0));
  // The part after the last dot is not a number, so this name is refused whether or not there is a
  // file.
  EXPECT_FALSE(flow.ExtractProxy("proxy:\\nowhere\\gone.x01", model, 0)) << "not a proxy name";
  EXPECT_EQ(ModelBytes(model), bytes);
  EXPECT_GE(level.FindNamedSel("proxy:\\nowhere\\gone.001"), 0);
}
