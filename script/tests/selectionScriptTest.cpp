// The Selection type and its commands: sharing and copies, storing in the level, single
// points and faces with their weights, lists, set algebra, moving points, proxies, and
// values whose data or level is missing.
#include "model/proxy.hpp"
#include "model/weightFloat.hpp"
#include "script/Model/selectionValue.hpp"
#include "script/tests/modelScriptFixture.hpp"

#include <cmath>

namespace
{
// Fixture for script commands on selections. A test starts with q on a quad level, t on a level of
// two triangles and s, an empty selection of t's level. Scripts run in one state, so variables,
// selections and level edits carry over from one call to the next. Results are compared as text,
// while Data, Tris and Quad reach the C++ objects behind the script variables.
class Selections : public ModelScriptTest
{
protected:
  struct Case
  {
    // The script to run, the text its value must give and the error code it must leave.
    const char *text, *result;
    int32_t error;
  };

  Selections()
  {
    // Both levels are bound before the script line runs, because that line refers to them as quad
    // and tris.
    BindLevel("quad", BuildQuad);
    BindLevel("tris", BuildTwoTriangles);
    Run("q = getActiveObject quad; t = getActiveObject tris; s = newSelection t");
  }
  // The cast is unchecked, so t must still hold a level value when this is called.
  ObjectData &Tris() { return *static_cast<GdObjectData *>(state.VarGet("t").GetData())->Level(); }
  ObjectData &Quad() { return *static_cast<GdObjectData *>(state.VarGet("q").GetData())->Level(); }
  // Gives the stored data, so that a test can read weight bytes which the script shows as
  // fractions.
  const Selection &Data(const char *name) { return *ModelScript::SelectionValueOf(state.VarGet(name)).Data(); }

  void ExpectCases(std::initializer_list<Case> cases)
  {
    for (const Case &c : cases)
    {
      // Text runs the script and Error reads the code that run left, so this order matters. A
      // later case sees what earlier ones changed.
      EXPECT_EQ(Text(c.text), c.result) << c.text;
      EXPECT_EQ(Error(), c.error) << c.text;
    }
  }
};

TEST_F(Selections, ANewSelectionIsEmptyAndNamedByAs)
{
  ExpectCases({
      {"[typeName s, nameOf s, str s, countPoints s, countFaces s]", "[\"Selection\",\"\",\"\",0,0]", EvalOK},
      {"getPointWeights s", "[0,0,0,0]", EvalOK},
      {"_n = s as \"door\"; [nameOf _n, str _n, nameOf s]", "[\"door\",\"door\",\"\"]", EvalOK},
      {"ownerOf s", "4/2/0", EvalOK},
  });
}

TEST_F(Selections, ValuesMadeByAsShareTheDataAndCopiesDoNot)
{
  // The selection made through _a shows in s, because both values hold the same data. The results
  // of copy and of unary plus were taken earlier and stay at 0.
  EXPECT_EQ(Text("_a = s as \"a\"; _c = copy s; _p = +s; selectAll _a; [countPoints s, countFaces s, countPoints _c, "
                 "countPoints _p]"),
            "[4,2,0,0]");
  EXPECT_EQ(Text("[s in [_a], s in [_c]]"), "[true,false]");
  EXPECT_EQ(Text("unselectAll s; countPoints _a"), "0");
}

TEST_F(Selections, WeightsAreStoredAsBytesRoundedToEven)
{
  // A weight is kept as a byte and read back as byte / 255: 0.5 becomes 128 and reads as 0.501961.
  // Weights beyond 0 to 1 are clamped, so 2 gives 255 and -1 gives 0. An index without a weight
  // means full weight. Between two numbers, weight just builds the pair [index, weight].
  ExpectCases({
      {"s selectPoint [3, 0.5]; s weight 3", "0.501961", EvalOK},
      {"s selectPoint (1 weight 2); s weight 1", "1", EvalOK},
      {"s selectPoint [2, -1]; s weight 2", "0", EvalOK},
      {"s selectPoint 0; [s weight 0, s isPointSelected 0, s isPointSelected 2]", "[1,true,false]", EvalOK},
      {"2 weight 0.5", "[2,0.5]", EvalOK},
  });
  EXPECT_EQ(Data("s").PointWeight(3), 128) << "127.5 rounds to the even 128";
  EXPECT_EQ(Data("s").PointWeight(1), 255);
  // The list is shorter than the level: it sets points 0 and 1, and point 3 keeps its 128. 0.2
  // reads back unchanged because 0.2 x 255 is 51.
  EXPECT_EQ(Text("s setPointsWeights [0.2, 1]; getPointWeights s"), "[0.2,1,0,0.501961]");
  EXPECT_EQ(Data("s").PointWeight(0), 51);
  // A pair without its weight is a type error. Indexes must be 0 to 3 for points and 0 to 1 for
  // faces.
  ExpectCases({
      {"s selectPoint [1]", "<null>", EvalType},
      {"s selectPoint 4", "<null>", EvalForeign},
      {"s unselectFace 2", "<null>", EvalForeign},
      {"s weight 4", "<null>", EvalForeign},
      {"s isPointSelected -1", "<null>", EvalForeign},
      {"s isFaceSelected 2", "<null>", EvalForeign},
  });
  EXPECT_EQ(ErrorText(), "Face index out of range");
  Run("s weight 1e9");
  EXPECT_EQ(ErrorText(), "Point index out of range");
  Run("s selectPoint 4");
  EXPECT_EQ(ErrorText(), "Index out of range");
  EXPECT_EQ(Text("getPointWeights s"), "[0.2,1,0,0.501961]") << "nothing changed";
  // One weight is one byte wherever it is set: the script rounds the float it was given as
  // the tools do, not its float product (0.3 x 255 is 76.500003, not the tie 76.5).
  Text("s selectPoint [2, 0.3]; s selectPoint [3, 0.9]");
  EXPECT_EQ(Data("s").PointWeight(2), WeightFromFloat(0.3f));
  EXPECT_EQ(Data("s").PointWeight(2), 77);
  // 0.9 as a float is a little below 0.9, so its product with 255 is just under 229.5 and gives
  // 229. A true tie would go to the even 230.
  EXPECT_EQ(Data("s").PointWeight(3), 229);
  Text("s setPointsWeights [0.3, 0.9]");
  EXPECT_EQ(Data("s").PointWeight(0), 77);
  EXPECT_EQ(Data("s").PointWeight(1), 229);
}

TEST_F(Selections, ListsSelectOnlyIndexesTheLevelHas)
{
  // Lists drop the indexes -1, 4 and 1e9 silently, where the single selectPoint 4 is an error. The
  // index 0.4 becomes face 0.
  ExpectCases({
      {"s selectPoints [-1, 0, 1e9, 4]; getSelectedPoints s", "[0]", EvalOK},
      {"s selectFaces [1, 2, 0.4]; getSelectedFaces s", "[0,1]", EvalOK},
      {"s unselectFace 0; s selectFace 1; [s isFaceSelected 0, s isFaceSelected 1]", "[false,true]", EvalOK},
      {"s unselectPoint 0; countPoints s", "0", EvalOK},
  });
}

TEST_F(Selections, PointsFromFacesAndFacesFromPoints)
{
  EXPECT_EQ(Text("s selectFace 1; selectPointsFromFaces s; getSelectedPoints s"), "[0,2,3]");
  // Points 0, 1 and 2 are all the corners of face 0. Face 1 also needs point 3, so it stays
  // unselected.
  EXPECT_EQ(Text("_b = newSelection t; _b selectPoints [0,1,2]; selectFacesFromPoints _b; getSelectedFaces _b"), "[0]");
}

TEST_F(Selections, SetAlgebraByWeights)
{
  // Point 0 gets the byte 100 in _a and 200 in _b, so each operator below gives a different weight
  // there.
  Run("_a = newSelection t; _b = newSelection t; _a selectPoint [0, 100/255]; _b selectPoint [0, 200/255]; "
      "_a selectPoint 1; _b selectFace 0; _a selectFace 0; _a selectFace 1");
  // 100 - 200 stops at 0 instead of wrapping. Point 1 and face 1 are not in _b and stay.
  EXPECT_EQ(Text("_x = copy _a; _x -= _b; [_x weight 0, _x weight 1, getSelectedFaces _x]"), "[0,1,[1]]");
  EXPECT_EQ(Data("_x").PointWeight(0), 0);
  EXPECT_EQ(Text("_x = copy _a; _x += _b; getSelectedFaces _x"), "[0,1]");
  // 100 + 200 is 300, held at 255.
  EXPECT_EQ(Data("_x").PointWeight(0), 255);
  EXPECT_EQ(Text("_x = copy _a; _x &= _b; [getSelectedPoints _x, getSelectedFaces _x]"), "[[0],[0]]");
  // The intersection takes the smaller weight and the union below the larger, 200.
  EXPECT_EQ(Data("_x").PointWeight(0), 100);
  EXPECT_EQ(Text("_x = copy _b; _x |= _a; getSelectedPoints _x"), "[0,1]");
  EXPECT_EQ(Data("_x").PointWeight(0), 200);
  // Selections of two levels do not combine.
  EXPECT_EQ(Text("_q = newSelection q; _q += _a"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
}

TEST_F(Selections, AnOlderSelectionCombinesWithOneMadeAfterPointsWereAdded)
{
  // _old is made while the level has 4 points, _new after 100 more were reserved.
  Run("_old = newSelection t; _old selectPoint 1");
  for (int i = 0; i < 100; ++i) Tris().ReservePoints(1);
  Run("_new = newSelection t; selectAll _new");
  // The newer one is longer: its missing entries on the right count as 0, and the left
  // one is brought to the level's counts before it is written.
  EXPECT_EQ(Text("_old |= _new; countPoints _old"), "104");
  EXPECT_EQ(Text("_new2 = newSelection t; _old2 = copy _new2; " // both at 104 points
                 "t addPoint [0,0,0]; _new2 selectPoint 104; _old2 += _new2; getSelectedPoints _old2"),
            "[104]");
  // _short is made at 105 points and the level then grows to 106. Nothing is selected in _short,
  // so _new keeps all 106.
  EXPECT_EQ(Text("_short = newSelection t; t addPoint [1,1,1]; selectAll _new; _new -= _short; countPoints _new"), "106");
}

TEST_F(Selections, StoringUnderReservedAndOtherNames)
{
  // Saving as "_current" writes the level's own current selection. The match is case sensitive:
  // "_Current" below is an ordinary named selection.
  EXPECT_EQ(Text("s selectPoint 2; t save (s as \"_current\"); getSelectedPoints (t loadSelection \"_current\")"), "[2]");
  EXPECT_TRUE(Tris().GetSelection()->PointSelected(2));
  EXPECT_EQ(Text("t save (s as \"_Current\"); [t checkSelectionName \"_Current\", getSelections t]"),
            "[true,[\"_Current\"]]");
  // checkSelectionName does not report the reserved names, although loadSelection finds them.
  EXPECT_EQ(Text("t save (s as \"_hidden\"); t save (s as \"_locked\"); [t checkSelectionName \"_hidden\", "
                 "countPoints (t loadSelection \"_locked\")]"),
            "[false,1]");
  EXPECT_TRUE(Tris().GetHidden()->PointSelected(2));
  EXPECT_TRUE(Tris().GetLocked()->PointSelected(2));
  // A loaded selection has its own data and no name.
  EXPECT_EQ(Text("_l = t loadSelection \"_Current\"; selectAll _l; [nameOf _l, countPoints (t loadSelection \"_Current\")]"),
            "[\"\",1]");
  // Loading took the name from _l, so it cannot be saved. A missing name loads as null without an
  // error, and the second delete finds nothing.
  ExpectCases({
      {"t save _l", "<null>", EvalForeign},
      {"t loadSelection \"missing\"", "<null>", EvalOK},
      {"[t deleteSelection \"_Current\", t deleteSelection \"_Current\", getSelections t]", "[true,false,[]]", EvalOK},
  });
  Run("t save s");
  EXPECT_EQ(ErrorText(), "Unnamed selection cannot be saved");
  // A selection of another level stored in this one is cut to its points.
  Run("_big = newSelection t; t addPoint [2,2,2]; _big selectPoint 4; q save (_big as \"from tris\")");
  // The quad has points 0 to 3 and _big held just point 4, so 4 entries are stored and none is
  // selected.
  const NamedSelection *stored = Quad().GetNamedSelByName("from tris");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->PointCount(), 4);
  EXPECT_EQ(stored->NPoints(), 0);
}

TEST_F(Selections, CenterOfWeighsThePoints)
{
  Run("_l = newSelection t");
  EXPECT_TRUE(std::isnan(Run("centerOf _l").GetArray()[0].GetScalar())) << "nothing selected";
  // The weighted sum is not divided by the total weight: point 2 at [1,0,1] with 128/255 gives
  // 0.501961, not 1.
  ExpectCases({
      {"_l selectPoint 2; centerOf _l", "[1,0,1]", EvalOK},
      {"_l selectPoint [2, 0.5]; centerOf _l", "[0.501961,0,0.501961]", EvalOK},
  });
}

TEST_F(Selections, TransformMovesThePointsByTheirWeight)
{
  // A point goes the part of the way its weight gives: point 2 rises 10 x 128/255 = 5.01961.
  EXPECT_EQ(Text("s selectPoint 1; s selectPoint [2, 0.5]; s transform (mxMove [0,10,0]); "
                 "[t getPoint 0, t getPoint 1, t getPoint 2]"),
            "[[0,0,0],[1,10,0],[1,5.01961,1]]");
  EXPECT_EQ(Text("s transform (mxScale 1); t getPoint 1"), "[1,10,0]");
}

TEST_F(Selections, TransformFrameMovesOnePhase)
{
  // Two phases are needed to see that phase 1 moves while phase 0 and the level's own point stay.
  AddPhase(Tris(), 0);
  AddPhase(Tris(), 1);
  EXPECT_EQ(Text("s selectPoint 3; s transformFrame [1, mxMove [0,0,5]]; [t getAnimPoint [1, 3], t getAnimPoint [0, 3], "
                 "t getPoint 3]"),
            "[[0,0,6],[0,0,1],[0,0,1]]");
  ExpectCases({
      {"s transformFrame [2, mxMove [0,0,5]]", "<null>", EvalForeign},
      {"s transformFrame [-1, mxMove [0,0,5]]", "<null>", EvalForeign},
      {"s transformFrame [1]", "<null>", EvalType},
      {"s transformFrame [1, 2]", "<null>", EvalType},
  });
}

TEST_F(Selections, MergeAndDelete)
{
  // Point 3 is put 0.001 away from point 2, within the distance 0.01, so the two merge and 4
  // points become 3.
  Run("t setPoint [3, [1,0,1.001]]; _m = newSelection t; _m selectPoints [2,3]; _m mergePoints 0.01");
  EXPECT_EQ(Text("countPoints t"), "3");
  EXPECT_EQ(Text("_d = newSelection t; _d selectPoint 1; deleteSelected _d; [countPoints t, countFaces t, countPoints _d]"),
            "[2,0,0]");
}

TEST_F(Selections, ProxyFaceAndMatrix)
{
  Run("t createProxy [\"data\\tree.p3d\", [1,2,3]]");
  // The proxy's selection is the first one stored in this level, so its generated name is read
  // from slot 0.
  const char *name = Tris().NamedSelName(0);
  ASSERT_NE(name, nullptr);
  state.VarSet("proxyName", GameValue(name));
  // getProxyFace goes by the value's name, which loading leaves empty, so as puts it back. The
  // level had points 0 to 3, hence the new corners 4, 5 and 6.
  EXPECT_EQ(Text("_p = (t loadSelection proxyName) as proxyName; _f = getProxyFace _p; getVertices _f"), "[4,5,6]");
  EXPECT_EQ(Text("(getProxyMatrix _f) transform [0,0,0]"), "[1,2,3]");
  EXPECT_EQ(Text("(getProxyMatrix _f) transform [0,0,1]"), "[1,2,4]");
  // Unnamed, or named after no selection of the level: no face.
  ExpectCases({
      {"getProxyFace s", "<null>", EvalOK},
      {"getProxyFace (s as \"nothing\")", "<null>", EvalOK},
  });
}

TEST_F(Selections, AValueWithoutDataOrLevelIsRefused)
{
  // A value created from the type alone has no selection behind it.
  state.VarSet("_none", state.CreateGameValue(GameSelection));
  for (const char *text : {"countPoints _none", "_none selectPoint 0", "_none as \"x\"", "ownerOf _none", "s += _none",
                           "t save (_none)"})
  {
    EXPECT_EQ(Text(text), "<null>") << text;
    EXPECT_EQ(Error(), EvalForeign) << text;
  }
  // The name belongs to the value itself, so asking for it needs no data.
  EXPECT_EQ(Text("nameOf _none"), "\"\"");
  Run("_keep = s as \"keep\"; tris deleteLevel 0");
  // The only level of a model cannot go: a second one is added first.
  Run("addLevel tris; tris deleteLevel 0");
  // _keep outlives its level; using it then gives an error with its own message.
  EXPECT_EQ(Text("countPoints _keep"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(ErrorText(), "Level no longer exists");
}
} // namespace
