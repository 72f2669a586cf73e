// LOD object values: their text, levels by index and resolution, sharing, assigning and
// merging whole models, and level values that outlive their level.
#include "script/tests/modelScriptFixture.hpp"

namespace
{
// Supplies a model of three levels whose resolutions are far enough apart to tell nearest from
// exact lookups. Only the first level has geometry, so a point count of 4 or 0 shows which level a
// script reached.
class LodObjects : public ModelScriptTest
{
protected:
  // Resolutions 1, 2 and 200; the level at 1 is a quad.
  LODObjectRef &BindStack(const char *name)
  {
    // The constructor already makes one level, at the resolution given, and the quad is built into
    // that one.
    LODObject *stack = new LODObject(1);
    BuildQuad(*stack->Level(0));
    stack->AddLevel(ObjectData(), 2);
    stack->AddLevel(ObjectData(), 200);
    return Bind(name, stack);
  }
};

TEST_F(LodObjects, ANewObjectHasOneEmptyLevelAtZero)
{
  // The outer quotes come from showing a string result; the inner ones belong to the model's own
  // text, as the direct GetText below shows.
  EXPECT_EQ(Text("str newLODObject"), "\"\"<unnamed>\" c:0 r:0 n:1\"");
  EXPECT_EQ(Text("_o = newLODObject; [count _o, activeLevel _o, activeResolution _o, nameOf _o]"), "[1,0,0,\"\"]");
  // The type's creator makes the same object.
  GameValue created = state.CreateGameValue(GameLODObject);
  EXPECT_STREQ(created.GetText(), "\"<unnamed>\" c:0 r:0 n:1");
  EXPECT_STREQ(state.GetTypeNameRaw(GameLODObject), "LODObject");
}

TEST_F(LodObjects, AddLevelGoesOneHundredthAboveTheHighestAndBecomesActive)
{
  BindStack("lod");
  // 200 raised by one hundredth is 202. The command answers the new, empty level.
  EXPECT_EQ(Text("_l = addLevel lod; [activeLevel lod, activeResolution lod, str _l]"), "[3,202,\"0/0/0\"]");
  // One hundredth above 0 is still 0, so both levels have resolution 0 and only the index tells
  // them apart.
  EXPECT_EQ(Text("_o = newLODObject; addLevel _o; [activeLevel _o, getResolutions _o]"), "[1,[0,0]]");
}

TEST_F(LodObjects, AddLevelOnAFullObjectIsForeignAndNil)
{
  LODObject *stack = new LODObject(0);
  // Counting starts at 1 because the constructor made the first level; the loop brings the total
  // to MaxLevels.
  for (int32_t i = 1; i < LODObject::MaxLevels; ++i) stack->AddLevel(ObjectData(), float(i));
  Bind("full", stack);
  EXPECT_EQ(Text("addLevel full"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(Text("count full"), "32");
}

TEST_F(LodObjects, IndexesOutsideTheLevels)
{
  BindStack("lod");
  // Indexes are rounded, so 2.4 reads level 2. getResolution raises an error outside the levels,
  // while getObject only gives nil. findLevel takes the nearest resolution (150 is 50 from 200 but
  // 148 from 2), and the special forms need an exact match.
  struct Case
  {
    const char *text, *result;
    int32_t error;
  } cases[] = {
      {"lod getResolution -1", "<null>", EvalForeign}, {"lod getResolution 3", "<null>", EvalForeign},
      {"lod getResolution 2.4", "200", EvalOK},       {"lod getObject -1", "<null>", EvalOK},
      {"lod getObject 3", "<null>", EvalOK},           {"lod getObject 1e30", "<null>", EvalOK},
      {"lod setActive 5", "false", EvalOK},            {"lod setActive 1", "true", EvalOK},
      {"lod findLevel 150", "2", EvalOK},              {"lod findLevel 1.6", "1", EvalOK},
      {"lod findLevelSpecial 2", "1", EvalOK},         {"lod findLevelSpecial 3", "<null>", EvalOK},
      {"lod setActiveSpecial 3", "false", EvalOK},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(Text(c.text), c.result) << c.text;
    EXPECT_EQ(Error(), c.error) << c.text;
  }
  // The last row of the table ended without an error, so a failing command is run again to have a
  // message to read.
  Run("lod getResolution -1");
  EXPECT_EQ(ErrorText(), "index is out of range");
}

TEST_F(LodObjects, SetResolutionKeepsTheLevelActiveUnderItsNewIndex)
{
  BindStack("lod");
  // Levels are kept in order of resolution: changing 200 to 0.5 moves that level from index 2 to
  // 0, and the active index follows it.
  EXPECT_EQ(Text("lod setActiveSpecial 200; lod setResolution 0.5; [activeLevel lod, getResolutions lod]"),
            "[0,[0.5,1,2]]");
}

TEST_F(LodObjects, ValuesMadeWithAsShareTheModelAndCopiesDoNot)
{
  // The point added through _b lands in the model _a shares, giving 1. _c and _d are copies taken
  // after that, so each has 2 and _a keeps 1.
  Run("_a = newLODObject; _b = _a as \"C:\\models\\x.p3d\"; (getActiveObject _b) addPoint [1,2,3]; "
      "_c = copyLODObject _a; (getActiveObject _c) addPoint [0,0,0]; _d = + _a; (getActiveObject _d) addPoint [0,0,0]");
  EXPECT_EQ(Text("[countPoints getActiveObject _a, countPoints getActiveObject _c, countPoints getActiveObject _d]"),
            "[1,2,2]");
  // Here "in" compares the models, not the names: _b matches _a under another file name, and the
  // copy _c does not.
  EXPECT_EQ(Text("[_b in [_a], _c in [_a], nameOf _b, str _b]"),
            "[true,false,\"C:\\models\\x.p3d\",\"\"x.p3d\" c:0 r:0 n:1\"]");
  // A relative name resolves against the file name of the value it is made from.
  EXPECT_EQ(Text("nameOf (_b as \"..\\y.p3d\")"), "\"C:\\y.p3d\"");
  EXPECT_EQ(Text("(ownerOf getActiveObject _a) in [_a]"), "true");
}

TEST_F(LodObjects, AssignmentCopiesTheWholeModelAndLeavesItselfAlone)
{
  BindStack("lod");
  // _b shares _o's model, and := writes into that model rather than rebinding _o, so _b sees all
  // three levels.
  Run("_o = newLODObject; _b = _o; _o := lod");
  EXPECT_EQ(Text("[count _b, countPoints (_b getObject 0)]"), "[3,4]");
  // _same is another value for lod's own model. Assigning it back must also count as
  // self-assignment, or _l would lose its level.
  EXPECT_EQ(Text("_l = lod getObject 0; lod := lod; _same = lod as \"z.p3d\"; lod := _same; [countPoints _l, count lod]"),
            "[4,3]");
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(LodObjects, DeleteLevelClearsTheLocalsThatHoldItAndKeepsTheOnlyLevel)
{
  BindStack("lod");
  // Only the local holding the deleted level becomes nil; _k names another level and is kept.
  EXPECT_EQ(Text("_l = lod getObject 1; _k = lod getObject 0; _r = lod deleteLevel 1; [_r, isNil \"_l\", isNil \"_k\", "
                 "count lod]"),
            "[true,true,false,2]");
  EXPECT_EQ(Text("_o = newLODObject; _l = _o getObject 0; [_o deleteLevel 0, isNil \"_l\", count _o, _o deleteLevel 5]"),
            "[true,true,1,false]")
      << "the only level stays, the answer is true and its locals are cleared";
}

// Values that name a level kept where deleteLevel does not look, or whose level went with
// an assignment to its owner: every use is FOREIGN and nil, never a freed level.
TEST_F(LodObjects, LevelValuesThatOutliveTheirLevelAreRefused)
{
  BindStack("lod");
  struct Case
  {
    const char *setup, *use;
  } cases[] = {
      {"g = lod getObject 1; lod deleteLevel 1", "countPoints g"},
      {"arr = [lod getObject 1]; lod deleteLevel 1", "(arr select 0) addPoint [1,2,3]"},
      {"g = lod getObject 0; lod := newLODObject", "g getPoint 0"},
      {"g = lod getObject 0; f = g face 0; lod := newLODObject", "getVertices f"},
  };
  // Rebuilds what the cases need: a level 1 to delete, and a point 0 and face 0 in level 0. The
  // resolution is set to 1 first because levels added above 0 would all be at 0 too.
  const char *reset = "lod := newLODObject; lod setResolution 1; addLevel lod; addLevel lod; "
                      "(lod getObject 0) addPoint [0,0,0]; addFace (lod getObject 0)";
  for (const Case &c : cases)
  {
    Run(reset);
    Run(c.setup);
    // The setup itself must succeed, so that the error checked below can only come from the use.
    ASSERT_EQ(Error(), EvalOK) << c.setup;
    EXPECT_EQ(Text(c.use), "<null>") << c.use;
    EXPECT_EQ(Error(), EvalForeign) << c.use;
  }
  Run(reset);
  Run("g = lod getObject 1; lod deleteLevel 1");
  // Asking for the text is allowed on such a value and gives a placeholder, where commands that
  // need the level are refused.
  EXPECT_EQ(Text("str g"), "\"<no level>\"");
  Run("countPoints g");
  EXPECT_EQ(ErrorText(), "Level no longer exists");
  // The level that takes the deleted one's index is not the value's level.
  EXPECT_EQ(Text("[g in [lod getObject 1], (lod getObject 1) in [lod getObject 1]]"), "[false,true]");
}

TEST_F(LodObjects, MergeNeedsAnObjectAndThreeSettings)
{
  BindStack("lod");
  BindLevel("other", BuildQuad);
  for (const char *text : {"lod merge [other, true, \"\"]", "lod merge [\"x\", true, \"\", false]", "lod merge []"})
  {
    EXPECT_EQ(Text(text), "<null>") << text;
    EXPECT_EQ(Error(), EvalType) << text;
  }
  // The refused merges changed nothing.
  EXPECT_EQ(Text("[count lod, countPoints (lod getObject 0)]"), "[3,4]");
  // Every level takes the nearest level of the other; a missing resolution is made first.
  Run("other setResolution 5; lod merge [other, true, \"part\", false]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(Text("[getResolutions lod, countPoints (lod getObject 0), countPoints (lod getObject 2)]"),
            "[[1,2,5,200],8,4]");
  // A model merged into itself takes a copy of what it was.
  EXPECT_EQ(Text("_o = newLODObject; (_o getObject 0) addPoint [0,0,0]; _o merge [_o, false, \"\", false]; "
                 "countPoints (_o getObject 0)"),
            "2");
}

TEST_F(LodObjects, ListsOfLevelsAndTheOtherQuestions)
{
  BindStack("lod");
  // Levels inside a list show their text without quotes, unlike the result of str.
  EXPECT_EQ(Text("[getObjects lod, getResolutions lod, str getActiveObject lod, onProgressEvent \"x\"]"),
            "[[4/1/0,0/0/0,0/0/0],[1,2,200],\"4/1/0\",<null>]");
  EXPECT_EQ(Text("[typeName lod, typeName getActiveObject lod, typeName ((lod getObject 0) face 0)]"),
            "[\"LODObject\",\"ObjectData\",\"FaceT\"]");
}
} // namespace
