// callRuntime: routines by name, their answers and their effect on the level.
#include "geometry/topology/sharpEdges.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "platform/pages.hpp"
#include "script/Evaluator/valuePool.hpp"
#include "script/tests/modelScriptFixture.hpp"

#include <sstream>

namespace
{
class Runtime : public ModelScriptTest
{
protected:
  Runtime()
  {
    BindLevel("tris", BuildTwoTriangles);
    Run("t = getActiveObject tris");
  }
  ObjectData &Tris() { return *static_cast<GdObjectData *>(state.VarGet("t").GetData())->Level(); }

  // Four triangles in a row over the quad's points with the given textures.
  void SetFourFaces(const char *a, const char *b, const char *c, const char *d)
  {
    ObjectData &level = Tris();
    if (level.NFaces() < 4) level.ReserveFaces(4 - level.NFaces());
    const char *names[] = {a, b, c, d};
    for (int32_t f = 0; f < 4; ++f)
    {
      FaceT face(&level, f);
      face.SetN(3);
      for (int32_t k = 0; k < 3; ++k) face.SetPoint(k, (f + k) % 4);
      face.SetTexture(RString(names[f]));
    }
  }
};

TEST_F(Runtime, NamesMatchWithoutCaseAndOnlyWhole)
{
  EXPECT_EQ(Text("[t callRuntime \"FaceGraph\", (getActiveObject newLODObject) callRuntime \"facegraph\"]"), "[[[1],[0]],[]]");
  for (const char *name : {" facegraph", "autosharp", "facegraph ", "nothing", "cropsel2"})
  {
    EXPECT_EQ(Text(std::string("t callRuntime \"") + name + "\""), "<null>") << name;
    EXPECT_EQ(Error(), EvalForeign) << name;
    EXPECT_EQ(Tris().NFaces(), 2) << name;
    EXPECT_EQ(ErrorText(), "Run-time routine has not been found.") << name;
  }
  EXPECT_EQ(Text("str (t callRuntime \"CheckClosed\")"), "\"4/2/0\"");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(Tris().CountSelectedPoints(), 4);
}

// Hundreds of triangles stacked on one edge, half turned over: their face graph cannot
// fit into the memory at hand. The routines that need it stop the run with the error and
// leave the level as it was.
TEST_F(Runtime, RoutinesWhoseFaceGraphCannotBeHadStopTheRunAndChangeNothing)
{
  ObjectData &level = Tris();
  for (int32_t f = 0; f < 600; ++f)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face.n = 3;
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = f % 2 ? 2 - k : k;
  }
  level.GetSelection()->SetPointSelected(3, true);
  level.AddSharpEdge(1, 3);
  auto bytes = [&] {
    LODObject stack(0);
    stack.AddLevel(level, 1);
    std::ostringstream out(std::ios::binary);
    LODObject::SaveData(out, true, stack, false);
    return out.str();
  };
  std::string before = bytes();
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  for (const char *routine : {"checkconvexity", "facegraph"})
  {
    Run(std::string("t callRuntime \"") + routine + "\"; done = true");
    EXPECT_EQ(Error(), EvalForeign) << routine;
    EXPECT_EQ(ErrorText(), ObjectData::FaceGraphRefused) << routine;
    EXPECT_EQ(bytes(), before) << routine;
  }
  Platform::SetAvailableMemoryCeiling(0);
  EXPECT_EQ(Text("count (t callRuntime \"facegraph\")"), "602");
  EXPECT_EQ(Error(), EvalOK);
  Run("t callRuntime \"checkconvexity\"");
  EXPECT_EQ(Error(), EvalOK);
}

// A face graph that fits the memory at hand can still list more numbers than a run's
// values may hold: 600 triangles on one edge, half turned over, list 180,000. The answer is
// asked of the run's budget before it is made, and past it the run ends with the budget's
// error; the level stays as it was.
TEST_F(Runtime, AnAnswerPastTheRunsValueBudgetEndsTheRun)
{
  ObjectData &level = Tris();
  for (int32_t f = 0; f < 600; ++f)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face.n = 3;
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = f % 2 ? 2 - k : k;
  }
  const int64_t budget = state.GetValueBudget();
  state.SetValueBudget(ValueMemory::Held() + (int64_t(1) << 20));
  Run("g = t callRuntime \"facegraph\"; done = true");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(ErrorText(), ValueMemory::BudgetError);
  EXPECT_TRUE(Run("isNil \"done\"").GetBool()) << "the run ended there";
  EXPECT_EQ(level.NFaces(), 602);
  state.SetValueBudget(budget);
  EXPECT_EQ(Text("count (t callRuntime \"facegraph\")"), "602");
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(Runtime, SectionsSplitRunsOfAlphaTexturesOnly)
{
  SetFourFaces("x.paa", "x.paa", "y.tga", "x.paa");
  EXPECT_EQ(Text("[t callRuntime \"countsections\", t callRuntime \"getsections\"]"),
            "[3,[[\"x.paa\",\"\",\"0\",2,true,0],[\"x.paa\",\"\",\"0\",1,true,3],[\"y.tga\",\"\",\"0\",1,false,2]]]");
  SetFourFaces("x.tga", "x.tga", "y.tga", "x.tga");
  Tris().Face(0).flags = 0xF010;
  Tris().Face(1).flags = 0x10;
  Tris().Face(3).flags = 0x10;
  EXPECT_EQ(Text("t callRuntime \"getsections\""), "[[\"x.tga\",\"\",\"10\",3,false,0],[\"y.tga\",\"\",\"0\",1,false,2]]");
}

TEST_F(Runtime, NameLists)
{
  SetFourFaces("b.paa", "a.paa", "b.paa", "b.paa");
  EXPECT_EQ(Text("[t callRuntime \"texlist\", t callRuntime \"matlist\"]"), "[[\"a.paa\",\"b.paa\"],[\"\"]]");
  Run("t createProxy [\"data\\tree.p3d\", [0,0,0]]; t createProxy [\"data\\tree.p3d\", [1,0,0]]");
  EXPECT_EQ(Text("t callRuntime \"proxylist\""), "[\"data\\tree.p3d\"]");
  // One mask per face, as the geometry library gives them.
  ObjectData copy(Tris());
  AutoArray<uint32_t> groups;
  GetSmoothGroups(copy, groups);
  std::string expected = "[";
  for (int32_t f = 0; f < groups.Size(); ++f) expected += (f ? "," : "") + std::to_string(groups[f]);
  EXPECT_EQ(Text("t callRuntime \"smoothgroups\""), expected + "]");
  EXPECT_EQ(groups.Size(), 6);
}

TEST_F(Runtime, SelectionHousekeeping)
{
  Tris().GetSelection()->SetPointSelected(1, true);
  Run("t callRuntime \"hidesel\"; t callRuntime \"locksel\"");
  EXPECT_TRUE(Tris().GetHidden()->PointSelected(1));
  EXPECT_TRUE(Tris().GetLocked()->PointSelected(1));
  Tris().GetSelection()->Clear();
  Run("t callRuntime \"selhidden\"");
  EXPECT_TRUE(Tris().GetSelection()->PointSelected(1));
  Run("t callRuntime \"unhidesel\"; t callRuntime \"unlocksel\"");
  EXPECT_FALSE(Tris().GetHidden()->PointSelected(1));
  EXPECT_FALSE(Tris().GetLocked()->PointSelected(1));
  Run("t addPoint [5,5,5]; t callRuntime \"isolatedpts\"");
  EXPECT_EQ(Tris().CountSelectedPoints(), 1);
  EXPECT_TRUE(Tris().GetSelection()->PointSelected(4));
}

TEST_F(Runtime, SharpEdgesByAngleAndBySelection)
{
  // Fold the second triangle up by 90 degrees about the shared edge.
  Tris().Point(3).SetPosition(Vector3P(0.5f, 1, 0.5f));
  Tris().GetSelection()->SetFaceFlag(0, 1);
  Tris().GetSelection()->SetFaceFlag(1, 1);
  EXPECT_EQ(Text("t callRuntime \"autosharp 80\"; t testSharpEdges [0,2]"), "1");
  EXPECT_EQ(Text("t smoothEdges [0,2]; t callRuntime \"AutoSharp 100\"; t testSharpEdges [0,2]"), "-1");
  EXPECT_EQ(Text("t callRuntime \"autosharp x\""), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(Text("t testSharpEdges [0,2]"), "-1");
  Tris().GetSelection()->Clear();
  Tris().GetSelection()->SetPointSelected(2, true);
  Tris().GetSelection()->SetPointSelected(3, true);
  EXPECT_EQ(Text("t callRuntime \"makesharp\"; [t testSharpEdges [2,3], t testSharpEdges [0,2]]"), "[1,-1]");
}

TEST_F(Runtime, AnimationRetiming)
{
  for (float time : {0.0f, 0.25f, 0.5f, 0.75f}) AddPhase(Tris(), time);
  EXPECT_EQ(Text("t callRuntime \"halfrateanim\"; countAnimations t"), "3");
  // Reversed in time: 1 - 1/3 down to 0 (within rounding).
  EXPECT_EQ(Text("t callRuntime \"mirroranim\"; [abs (t TimeFromFrame 0) < 1e-6, t TimeFromFrame 1, t TimeFromFrame 2]"),
            "[true,0.333333,0.666667]");
}

TEST_F(Runtime, RepairsAndComponents)
{
  Run("t callRuntime \"createcompo\"");
  EXPECT_GE(Tris().FindNamedSel("Component01"), 0);
  Run("t callRuntime \"removecompo\"");
  EXPECT_LT(Tris().FindNamedSel("Component01"), 0);
  // Two triangles made one quad and back.
  Tris().GetSelection()->SetFaceFlag(0, 1);
  Tris().GetSelection()->SetFaceFlag(1, 1);
  EXPECT_EQ(Text("t callRuntime \"squarizesel\"; countFaces t"), "1");
  Tris().GetSelection()->SetFaceFlag(0, 1);
  EXPECT_EQ(Text("t callRuntime \"triangulatesel\"; countFaces t"), "2");
  EXPECT_EQ(Text("t addPoint [0,0,0]; t callRuntime \"optimize\"; str t"), "\"5/2/0\"");
  for (const char *name : {"recalcnorms", "sortanims", "closetopo", "compoconvexhull", "checkconvexcompo",
                           "checkconvexity", "chkmapping", "chkstvects", "chkfaces", "repairfaces", "degfaces"})
  {
    Run(std::string("t callRuntime \"") + name + "\"");
    EXPECT_EQ(Error(), EvalOK) << name;
  }
}
} // namespace
