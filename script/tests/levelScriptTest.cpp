// Mesh level and face values: properties, points, mass, flags, sharp edges, the loops,
// faces, whole levels, proxies and UV sets.
#include "model/faceT.hpp"
#include "script/tests/modelScriptFixture.hpp"

namespace
{
// Gives each test two models, bound to the script names quad and tris, and two script variables, q
// and t, that hold their active levels. Tests change a level by script or straight through its
// ObjectData and then read it back the other way. Variables last from one script call to the next
// within a test, so the order of the statements matters.
class Levels : public ModelScriptTest
{
protected:
  Levels()
  {
    BindLevel("quad", BuildQuad);
    BindLevel("tris", BuildTwoTriangles);
    Run("q = getActiveObject quad; t = getActiveObject tris");
  }
  ObjectData &QuadLevel() { return *LevelValue("q"); }
  // The cast is unchecked, so the named variable must hold a level value. The variable is looked
  // up anew at each call.
  ObjectData *LevelValue(const char *name)
  {
    return static_cast<GdObjectData *>(state.VarGet(name).GetData())->Level();
  }
};

TEST_F(Levels, TextAndCounts)
{
  // The level's text is points/faces/animations, as the three counts beside it show. A face with
  // neither texture nor material leaves only the comma.
  EXPECT_EQ(Text("[str q, countPoints q, countFaces q, countAnimations q, str (q face 0)]"),
            "[\"4/1/0\",4,1,0,\",\"]");
  // The face's text drops the folders: "data\wall_co.paa" shows as "wall_co.paa".
  EXPECT_EQ(Text("(q face 0) setTexture \"data\\wall_co.paa\"; (q face 0) setMaterial \"m\\x.qvmat\"; str (q face 0)"),
            "\"wall_co.paa,x.qvmat\"");
}

TEST_F(Levels, PropertiesAreSetDeletedAndListed)
{
  // Names are found whatever their case, and the number 1 is stored as the text "1".
  EXPECT_EQ(Text("[q setProperty [\"lodnoshadow\", 1], q setProperty [\"class\", \"house\"], q getProperty \"CLASS\", "
                 "properties q]"),
            "[true,true,\"house\",[\"lodnoshadow\",\"1\",\"class\",\"house\"]]");
  // A nil value deletes the property. A list without a value answers false rather than raising an
  // error.
  EXPECT_EQ(Text("[q setProperty [\"class\", nil], q getProperty \"class\", q setProperty [\"x\"]]"), "[true,<null>,false]");
  // The level has 128 slots: a property that finds none is not set.
  for (int32_t i = 0; i < ObjectData::MaxNamedProp; ++i) QuadLevel().SetNamedProp(("p" + std::to_string(i)).c_str(), "v");
  // "lodnoshadow" still holds one slot, so the loop above filled the other 127 before this name
  // was tried.
  EXPECT_EQ(Text("[q setProperty [\"more\", 1], q getProperty \"more\"]"), "[false,<null>]");
}

TEST_F(Levels, Points)
{
  // The rows share one level and run in order: "getPoint 4" must come before the row that adds
  // point 4. An index outside the points gives nil or false with no error, while a list of the
  // wrong length is a type error.
  struct Case
  {
    const char *text, *result;
    int32_t error;
  } cases[] = {
      {"q getPoint 2", "[1,0,1]", EvalOK},
      {"q getPoint 4", "<null>", EvalOK},
      {"q getPoint -1", "<null>", EvalOK},
      {"[q setPoint [1, [5,6,7]], q getPoint 1]", "[true,[5,6,7]]", EvalOK},
      {"q setPoint [9, [5,6,7]]", "false", EvalOK},
      {"q setPoint [1, [5,6]]", "<null>", EvalType},
      {"q setPoint [1, [5,6,7], 0]", "<null>", EvalType},
      {"[q addPoint [1,1,1], countPoints q]", "[4,5]", EvalOK},
      {"q addPoint [1,1]", "<null>", EvalType},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(Text(c.text), c.result) << c.text;
    EXPECT_EQ(Error(), c.error) << c.text;
  }
}

TEST_F(Levels, MassGrowsToThePointsBeforeItIsSet)
{
  // With one mass left for four points, point 3 still reads as 0, but point 4 is refused because
  // the level has no such point.
  QuadLevel().Mass().Values().Resize(1);
  QuadLevel().Mass()[0] = 0;
  EXPECT_EQ(Text("q getPointMass 3"), "0");
  EXPECT_EQ(Text("q getPointMass 4"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  // The centre is weighted by mass: the total is 1.5 + 2.5 = 4, so x is 1.5 / 4 = 0.375 from point
  // 1 and z is 2.5 / 4 = 0.625 from point 3.
  EXPECT_EQ(Text("q setPointMass [3, 2.5]; q setPointMass [1, 1.5]; [q getPointMass 3, massCenterOf q]"),
            "[2.5,[0.375,0,0.625]]");
  EXPECT_EQ(QuadLevel().Mass().Size(), 4);
  EXPECT_EQ(Text("q setPointMass [7, 1]"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(ErrorText(), "Index out of range");
  EXPECT_EQ(Text("q setPointMass [1]"), "<null>");
  EXPECT_EQ(Error(), EvalType);
}

TEST_F(Levels, FlagSelectorsReadAndWriteBitRanges)
{
  QuadLevel().Face(0).flags = 0x1F0;
  // 0x1F0 has bits 4 to 8 set, so bits 4 to 7 read as 15. Writing 2 there gives 0x20 and leaves
  // bit 8 alone, hence 0x120.
  EXPECT_EQ(Text("(q face 0) getFaceFlags [4,7]"), "15");
  EXPECT_EQ(Text("(q face 0) setFaceFlags [[4,7], 2]; q getFaceFlagsStr 0"), "\"00000120\"");
  // Bit 40 answers as bit 8 does (40 - 32), and a range given high to low reads as 0.
  EXPECT_EQ(Text("[(q face 0) getFaceFlags 8, (q face 0) getFaceFlags 40, (q face 0) getFaceFlags [7,4]]"), "[1,1,0]");
  // 3430008 is 0x345678, whose bits 4 to 11 are 0x67, or 103.
  EXPECT_EQ(Text("q setPointFlags [2, [0,31], 3430008]; [q getPointFlagsStr 2, q getPointFlags [2, [4,11]]]"),
            "[\"00345678\",103]");
  EXPECT_EQ(Text("q setPointFlags [2, 31, 1]; q getPointFlagsStr 2"), "\"80345678\"");
  // A selector of another kind selects nothing and says so.
  EXPECT_EQ(Text("(q face 0) getFaceFlags \"x\""), "<null>");
  EXPECT_EQ(Error(), EvalType);
  for (const char *text : {"q getPointFlags [9, 0]", "q getPointFlagsStr 4", "q getFaceFlagsStr 1"})
  {
    EXPECT_EQ(Text(text), "<null>") << text;
    EXPECT_EQ(Error(), EvalForeign) << text;
  }
}

TEST_F(Levels, SharpEdgesInPairs)
{
  EXPECT_EQ(Text("q testSharpEdges []"), "0");
  // The answer is 1 when every pair is sharp, -1 when none is, and 0 when they are mixed or there
  // is no whole pair. The order within a pair does not matter, and an odd last index is ignored,
  // so only two edges are stored.
  EXPECT_EQ(Text("q sharpEdges [0,1, 2,1, 3]; [q testSharpEdges [1,0, 1,2], q testSharpEdges [0,1, 0,3], "
                 "q testSharpEdges [0,2], q testSharpEdges [3]]"),
            "[1,0,-1,0]");
  EXPECT_EQ(QuadLevel().NSharpEdges(), 2);
  // A pair naming a point the level does not have is left out.
  EXPECT_EQ(Text("q sharpEdges [0,4, -1,2]; q testSharpEdges [0,4]"), "-1");
  EXPECT_EQ(QuadLevel().NSharpEdges(), 2);
  EXPECT_EQ(Text("q smoothEdges [1,0]; q testSharpEdges [0,1]"), "-1");
}

TEST_F(Levels, ForEachPointWalksForwardBackwardAndOverAddedPoints)
{
  // The first string is the condition and the second the action; _this is the level and _x the
  // index. A third element of true walks backward.
  EXPECT_EQ(Text("q forEachPoint [\"true\", \"_this setPoint [_x, [0,0,0]]\"]"), "<null>");
  EXPECT_EQ(Text("[q getPoint 0, q getPoint 3]"), "[[0,0,0],[0,0,0]]");
  EXPECT_EQ(Text("_seen = []; q forEachPoint [\"true\", \"_seen set [count _seen, _x]\", true]; _seen"), "[3,2,1,0]");
  EXPECT_EQ(Text("_seen = []; q forEachPoint [\"_x < 2\", \"_seen set [count _seen, _x]\"]; _seen"), "[0,1]");
  // A point added by the action is visited too.
  EXPECT_EQ(Text("_seen = []; q forEachPoint [\"true\", \"_seen set [count _seen, _x]; if (_x == 0) then {_this addPoint "
                 "[1,1,1]}\"]; _seen"),
            "[0,1,2,3,4]");
  EXPECT_EQ(Text("q forEachPoint [\"true\"]"), "<null>");
  EXPECT_EQ(Error(), EvalType);
  // With nil for a condition the action runs for no face.
  EXPECT_EQ(Text("_n = 0; t forEachFace [nil, \"_n = _n + 1\"]; _n"), "0");
}

TEST_F(Levels, AThrowOutOfAForEachFaceActionEndsTheLoopAndReachesTheCatch)
{
  // The throw comes at face 0, so _n stops at 1; had the loop gone on to the second triangle it
  // would be 2.
  EXPECT_EQ(Text("_n = 0; _r = try { t forEachFace [\"true\", \"_n = _n + 1; throw _x\"] } catch { [_exception, _n] }; _r"),
            "[0,1]");
}

TEST_F(Levels, AnActionThatDeletesItsLevelEndsTheLoop)
{
  // The extra level is needed because deleteLevel keeps a model's only level. It goes in above q's
  // level, which therefore stays at index 0, the one the action deletes.
  Run("addLevel quad; _seen = []; q forEachPoint [\"true\", \"_seen set [count _seen, _x]; quad deleteLevel 0\"]");
  EXPECT_EQ(Text("_seen"), "[0]");
}

TEST_F(Levels, FacesAndTheirVertices)
{
  EXPECT_EQ(Text("[getVertices (q face 0), q face 1, q face -1]"), "[[0,1,2,3],<null>,<null>]");
  // addFace answers the new face's index, which is why it can be passed to face. The new face has
  // no vertices yet.
  EXPECT_EQ(Text("_f = q face (addFace q); [countFaces q, getVertices _f]"), "[2,[]]");
  EXPECT_EQ(Text("_f setVertices [3,2,1]; getVertices _f"), "[3,2,1]");
  // Every index is checked before any is written.
  EXPECT_EQ(Text("_f setVertices [0,1,9,2]"), "<null>");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_EQ(Text("[getVertices _f, _f setVertices [0,1]]"), "[[3,2,1],<null>]");
  // setMaterial answers the face itself, so commands can be chained on it.
  EXPECT_EQ(Text("[getTexture _f, getMaterial ((q face 0) setMaterial \"m.qvmat\")]"), "[\"\",\"m.qvmat\"]");
}

TEST_F(Levels, FaceValuesAreCheckedAtEveryCommand)
{
  // f remembers face index 1, and g is a second value for the same level as t, so a selection made
  // through g is the one "cropsel" uses on t.
  Run("f = t face 1; g = getActiveObject tris");
  // The current selection keeps the first triangle only: the face value's index is past
  // the faces now.
  LevelValue("g")->GetSelection()->SetFaceFlag(0, 1);
  LevelValue("g")->GetSelection()->SelectPointsFromFaces();
  Run("t callRuntime \"cropsel\"");
  ASSERT_EQ(Text("countFaces t"), "1");
  for (const char *text : {"getVertices f", "f setTexture \"x\"", "f getFaceFlags 1", "getUVSet f"})
  {
    EXPECT_EQ(Text(text), "<null>") << text;
    EXPECT_EQ(Error(), EvalForeign) << text;
  }
  EXPECT_EQ(ErrorText(), "Face no longer exists");
  EXPECT_EQ(Text("str f"), "\"<no face>\"");
  // A face value made by the type's creator names no level.
  state.VarSet("loose", state.CreateGameValue(GameFaceT));
  EXPECT_EQ(Text("getTexture loose"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(ErrorText(), "Face belongs to no level");
}

TEST_F(Levels, TextureCoordinatesOfAFaceInTheActiveSet)
{
  // The numbers are u, v pairs in vertex order. The fifth sets only u of the third vertex, and
  // what is not given stays 0.
  EXPECT_EQ(Text("(q face 0) setUVSet [0,1, 0.5,0.5, 1]; getUVSet (q face 0)"), "[0,1,0.5,0.5,1,0,0,0]");
  // Set 3 did not exist: activating it makes it with zeros, and the values written above stay in
  // set 0.
  EXPECT_EQ(Text("q setActiveUVSet 3; getUVSet (q face 0)"), "[0,0,0,0,0,0,0,0]");
}

TEST_F(Levels, WholeLevelsAreAssignedMergedAndCopied)
{
  Run("q setProperty [\"a\", 1]; t setProperty [\"b\", 2]");
  // Assignment replaces the properties along with the geometry, so "a" is gone.
  EXPECT_EQ(Text("q := t; [str q, properties q]"), "[\"4/2/0\",[\"b\",\"2\"]]");
  EXPECT_EQ(Text("q := q; str q"), "\"4/2/0\"");
  EXPECT_EQ(Text("q mergeObject t; str q"), "\"8/4/0\"");
  // The list form also saves the merged part as a named selection. Each merge adds t's 4 points
  // and 2 faces.
  EXPECT_EQ(Text("q mergeObject [t, \"part\"]; str q"), "\"12/6/0\"");
  EXPECT_EQ(Text("q mergeObject [t]"), "<null>");
  EXPECT_EQ(Error(), EvalType);
  ASSERT_GE(QuadLevel().FindNamedSel("part"), 0);
  // The copy lives in a new model of its own, so the added point does not reach t and its owner is
  // not tris.
  EXPECT_EQ(Text("_c = + t; _c addPoint [0,0,0]; [str t, str _c, getResolutions ownerOf _c, (ownerOf _c) in [tris]]"),
            "[\"4/2/0\",\"5/2/0\",[1],false]");
}

TEST_F(Levels, ProxiesAreMadeAndCutOut)
{
  // A proxy is one triangle: three points and a face are added, the first point at the given
  // position. Its selection name gains a leading backslash, loses the extension and ends in a
  // number.
  EXPECT_EQ(Text("q createProxy [\"data\\tree.p3d\", [1,2,3]]; [str q, q getPoint 4]"), "[\"7/2/0\",[1,2,3]]");
  EXPECT_GE(QuadLevel().FindNamedSel("proxy:\\data\\tree.001"), 0);
  EXPECT_EQ(Text("q createProxy [\"x\", [1,2]]"), "<null>");
  EXPECT_EQ(Error(), EvalType);

  Selection part(LevelValue("t"));
  part.SetFaceFlag(1, 1);
  part.SelectPointsFromFaces();
  LevelValue("t")->SaveNamedSel("door", &part);
  // The door's points go with both faces that use them; the proxy's triangle is added.
  EXPECT_EQ(Text("_p = t selectionToProxy [\"door\", \"data\\door.p3d\", [1,0,0]]; [str t, str _p, _p getPoint 0]"),
            "[\"4/1/0\",\"3/1/0\",[-1,0,0]]");
  EXPECT_LT(LevelValue("t")->FindNamedSel("door"), 0);
  EXPECT_EQ(Text("t selectionToProxy [\"none\", \"x\", [0,0,0]]"), "<null>");
  EXPECT_EQ(ErrorText(), "Selection was not found");
}

TEST_F(Levels, UVSets)
{
  EXPECT_EQ(Text("[getUVSetList q, getActiveUVSet q, q isUVSet 0, q isUVSet -1]"), "[[0],0,true,false]");
  // -1 takes the first free id; below -1 is refused.
  EXPECT_EQ(Text("[q setActiveUVSet 2, q setActiveUVSet -1, getActiveUVSet q, q setActiveUVSet -2, getUVSetList q]"),
            "[true,true,1,false,[0,2,1]]");
  // The active set takes the id; the set that had it takes the old one.
  EXPECT_EQ(Text("[q changeIdOfActiveUVSet 2, getActiveUVSet q, getUVSetList q]"), "[true,2,[0,1,2]]");
  // Set 0 is active here, and its id cannot be changed.
  EXPECT_EQ(Text("[q setActiveUVSet 0, q changeIdOfActiveUVSet 5, q changeIdOfActiveUVSet -1]"), "[true,false,false]");
  // Set 0 is never deleted; a deleted active set falls back to it.
  EXPECT_EQ(Text("[q deleteUVSet 0, q setActiveUVSet 2, q deleteUVSet 2, getActiveUVSet q, getUVSetList q]"),
            "[false,true,true,0,[0,1]]");
}
} // namespace
