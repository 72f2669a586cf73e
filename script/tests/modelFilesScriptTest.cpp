// The file commands of the model: model files loaded and saved, RTM animations written
// and read back, and a state whose file commands are refused.
#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"
#include "script/tests/modelScriptFixture.hpp"

#include <filesystem>

namespace
{
// Runs the script commands that read and write model and animation files in a scratch folder, then
// checks their effect outside the script as well, by loading the files again, comparing their
// bytes or listing the folder. The constructor empties the folder and hands its path and that of a
// sample model to the scripts as `dir` and `cube`. Failures are expected to answer false while the
// model and existing files stay as they were. The last test builds a separate state whose file
// access is refused.
class ModelFiles : public ModelScriptTest
{
protected:
  std::string folder = TestFolder("vx_model_files");

  ModelFiles()
  {
    // The folder outlives the run: what an earlier run left goes first.
    std::filesystem::remove_all(folder);
    // remove_all deletes the folder itself too, so it has to be made again before a script can
    // write into it.
    std::filesystem::create_directories(folder);
    state.VarSet("dir", GameValue(folder.c_str()));
    state.VarSet("cube", GameValue(TestDataPath("models/cube.p3d").c_str()));
  }
  // Joins with a slash, while the scripts append names to `dir` with a backslash; both spellings
  // have to reach the same file.
  std::string InFolder(const char *name) const { return folder + "/" + name; }
  // No file written beside a target is left behind.
  bool FolderHasOnly(std::initializer_list<const char *> names) const
  {
    size_t count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
    {
      ++count;
      bool expected = false;
      for (const char *name : names) expected |= entry.path().filename() == name;
      if (!expected) return false;
    }
    // Each entry found was expected by now, so equal counts mean that no expected name is missing.
    // With an empty list this demands an empty folder.
    return count == names.size();
  }
};

// A failed ASSERT leaves this function, not the calling test. The counts are asserted before the
// loops because b is indexed by the counts of a. Normals, mapping, materials and selections are
// not compared.
void ExpectSameModel(const LODObject &a, const LODObject &b)
{
  ASSERT_EQ(a.NLevels(), b.NLevels());
  for (int32_t i = 0; i < a.NLevels(); ++i)
  {
    const ObjectData &x = *a.Level(i), &y = *b.Level(i);
    EXPECT_EQ(a.Resolution(i), b.Resolution(i)) << i;
    ASSERT_EQ(x.NPoints(), y.NPoints()) << i;
    ASSERT_EQ(x.NFaces(), y.NFaces()) << i;
    // Positions are compared exactly, without a tolerance: saving and loading must not alter a
    // coordinate.
    for (int32_t p = 0; p < x.NPoints(); ++p) EXPECT_TRUE(x.Point(p).Position() == y.Point(p).Position()) << i << " " << p;
    for (int32_t f = 0; f < x.NFaces(); ++f)
    {
      ASSERT_EQ(x.Face(f).n, y.Face(f).n);
      for (int32_t k = 0; k < x.Face(f).n; ++k) EXPECT_EQ(x.Face(f).vs[k].point, y.Face(f).vs[k].point);
      EXPECT_EQ(x.Face(f).texture.GetRString(), y.Face(f).texture.GetRString());
    }
  }
}

TEST_F(ModelFiles, ALoadedModelSavedElsewhereLoadsBackTheSame)
{
  EXPECT_EQ(Text("lod = newLODObject; [lod loadP3D cube, count lod > 0]"), "[true,true]");
  EXPECT_NE(Text("nameOf lod").find("cube.p3d"), std::string::npos);
  // `as` supplies the name that `save` writes to, so the sample file itself is not the target.
  EXPECT_EQ(Text("save (lod as (dir + \"\\copy.p3d\"))"), "true");
  LODObject original, copy;
  ASSERT_EQ(LODObject::Load(original, TestDataPath("models/cube.p3d").c_str()), 0);
  ASSERT_EQ(LODObject::Load(copy, InFolder("copy.p3d").c_str()), 0);
  ExpectSameModel(original, copy);
  EXPECT_TRUE(FolderHasOnly({"copy.p3d"}));
}

TEST_F(ModelFiles, AFailedLoadLeavesTheModelAndItsName)
{
  Run("lod = newLODObject; lod loadP3D cube; lod2 = lod");
  std::string before = Text("[str lod, nameOf lod]");
  EXPECT_EQ(Text("lod loadP3D (dir + \"\\missing.p3d\")"), "false");
  // This file exists but ends two bytes after its signature, so the load has to fail while
  // reading, not while opening.
  WriteWholeFile(InFolder("broken.p3d"), "MLOD\x01\x01");
  EXPECT_EQ(Text("lod loadP3D (dir + \"\\broken.p3d\")"), "false");
  EXPECT_EQ(Text("[str lod, nameOf lod]"), before);
  // A failed load is reported by its answer alone; the script's error code stays clear.
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(ModelFiles, AFileCutInsideALevelGivesTheLevelsReadAndAnswersFalse)
{
  // Resolution 7 marks the level the model starts with, so the comparison of resolutions below
  // shows that the levels read replaced it.
  Run("lod = newLODObject; lod setResolution 7");
  std::string before = Text("nameOf lod");
  std::string cut = TestDataPath("models/cubeCut.p3d");
  LODObject part;
  // 0 stands for a complete load, as in the other tests; 1 still delivers the levels that were
  // read.
  ASSERT_EQ(LODObject::Load(part, cut.c_str()), 1) << "the load tells the cut";
  state.VarSet("cut", GameValue(cut.c_str()));
  EXPECT_EQ(Text("lod loadP3D cut"), "false") << "a model read in part would not save back as the file";
  EXPECT_EQ(Text("count lod"), "2") << "the levels read are the script's";
  Run("whole = newLODObject; whole loadP3D cube");
  EXPECT_EQ(Text("getResolutions lod"), Text("getResolutions whole"));
  EXPECT_EQ(Text("nameOf lod"), before) << "saving must not write the part over the file";
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(ModelFiles, ACopyIsSavedOnlyOnceItHasAName)
{
  Run("lod = newLODObject; lod loadP3D cube; c = copyLODObject lod");
  // The copy does not take over the file name of its source, so there is nothing to save to until
  // `as` gives it one.
  EXPECT_EQ(Text("save c"), "false");
  EXPECT_EQ(Text("save (c as (dir + \"\\named.p3d\"))"), "true");
  EXPECT_TRUE(FolderHasOnly({"named.p3d"}));
}

TEST_F(ModelFiles, APlaceholderOfABinarizedModelNeverReplacesAFile)
{
  WriteWholeFile(InFolder("kept.p3d"), "old");
  Run("lod = newLODObject; (getActiveObject lod) setProperty [\"-binarized\", \"1\"]");
  EXPECT_EQ(Text("save (lod as (dir + \"\\kept.p3d\"))"), "false");
  // The answer false is not enough: the old bytes show that the target was not emptied or replaced
  // before the refusal.
  EXPECT_EQ(ReadFileBytes(InFolder("kept.p3d")), "old");
  EXPECT_TRUE(FolderHasOnly({"kept.p3d"}));
}

TEST_F(ModelFiles, AnRTMAnimationWrittenAndReadBack)
{
  LODObjectRef &holder = BindLevel("quad", BuildQuad);
  ObjectData &level = *holder.Object().Level(0);
  for (float time : {0.2f, 0.5f, 3.0f}) AddPhase(level, time);
  Run("q = getActiveObject quad; q setProperty [\"Step\", \"0.5\"]");
  EXPECT_EQ(Text("[q exportRTM (dir + \"\\walk.rtm\"), q exportRTM (dir + \"\\walk.txt\")]"), "[true,true]");
  EXPECT_EQ(ReadFileBytes(InFolder("walk.rtm")).substr(0, 8), "RTM_0101");
  // The copy loses its frames first, so the three counted afterwards come from the file. The phase
  // added at 0.2 comes back at -0.5, while 0.5 and 3 keep their times.
  EXPECT_EQ(Text("c = + q; deleteAllFrames c; [c importRTM (dir + \"\\walk.rtm\"), countAnimations c, c TimeFromFrame 0, "
                 "c TimeFromFrame 1, c TimeFromFrame 2]"),
            "[true,3,-0.5,0.5,3]");
  // Fewer than two phases write nothing and keep the file that was there.
  EXPECT_EQ(Text("deleteAllFrames c; c exportRTM (dir + \"\\walk.rtm\")"), "false");
  EXPECT_EQ(ReadFileBytes(InFolder("walk.rtm")).substr(0, 8), "RTM_0101");
  EXPECT_EQ(Text("c importRTM (dir + \"\\none.rtm\")"), "false");
  EXPECT_TRUE(FolderHasOnly({"walk.rtm", "walk.txt"}));
}

TEST_F(ModelFiles, AStateWithoutFileAccessReadsAndWritesNothing)
{
  GameState refused;
  RegisterModelTables(refused, ModelFileAccess::Refused);
  GameVarSpace scope;
  refused.BeginContext(&scope);
  refused.VarSet("dir", GameValue(folder.c_str()));
  refused.VarSet("cube", GameValue(TestDataPath("models/cube.p3d").c_str()));
  // The two frames matter: with fewer than two phases exportRTM answers false anyway, and the
  // refusal would not be tested.
  GameValue result = refused.EvaluateMultiple(
      "_o = newLODObject; _l = getActiveObject _o; _l addAnimFrame 0; _l addAnimFrame 1; "
      "[_o loadP3D cube, save (_o as (dir + \"\\x.p3d\")), _l exportRTM (dir + \"\\x.rtm\"), "
      "_l importRTM (dir + \"\\x.rtm\"), _o mergeTextures (dir + \"\\x.cfg\"), "
      "_o mergeMaterialsByTextures [dir + \"\\x.cfg\", dir], count _o]");
  // Six refused commands answer false, and the count of 1 shows that loadP3D left the new model's
  // single level in place.
  EXPECT_STREQ(result.GetText(), "[false,false,false,false,false,false,1]");
  EXPECT_EQ(refused.GetLastError(), EvalOK);
  // scope is declared after refused and so destroyed before it; the context has to end while scope
  // still exists.
  refused.EndContext();
  EXPECT_TRUE(FolderHasOnly({}));
}
} // namespace
