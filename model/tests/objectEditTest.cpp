/*
 * Checks edits that renumber or rebuild a level: deleting, permuting, merging, detaching,
 * splitting and joining faces, and selecting by view or plane. An index to a point, normal or face
 * appears in many places, such as faces, sharp edges, masses, selections, UV sets and phases, and
 * these must all follow one renumbering. The tests therefore mark a value at one index, make the
 * edit and look for it at its new index. The helpers return a face's points and the level's sharp
 * edges as plain lists, so whole results can be compared at once.
 */
#include "levelBuilder.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Reads only the first n vertices, so whatever lies in the unused fourth slot of a triangle does
// not affect a comparison.
std::vector<int> Points(const ObjectData &level, int f)
{
  std::vector<int> points;
  for (int i = 0; i < level.Face(f).n; ++i) points.push_back(level.Face(f).vs[i].point);
  return points;
}

// Lists the edges in stored order, so comparing with a literal list also checks that they remain
// sorted after renumbering.
std::vector<std::pair<int, int>> Edges(const ObjectData &level)
{
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < level.NSharpEdges(); ++i) edges.emplace_back(level.GetSharpEdge(i).a, level.GetSharpEdge(i).b);
  return edges;
}

// Each point's x equals its index, which lets a test recognise a point after it has moved.
void Grid(ObjectData &level, int points)
{
  for (int i = 0; i < points; ++i) AddPoint(level, float(i), float(i % 3), 0);
}
} // namespace

TEST(DeletePoint, DeletesItsFacesAndRenumbersTheRest)
{
  ObjectData level;
  Grid(level, 6);
  AddFace(level, {1, 2, 3});
  AddFace(level, {0, 1, 3});
  level.AddSharpEdge(2, 5);
  level.AddSharpEdge(4, 5);
  level.Mass()[3] = 7;
  level.GetSelection()->SetPointSelected(3, true);
  // Face {1, 2, 3} and edge 2-5 use point 2 and go with it. Indices above 2 drop by one: {0, 1, 3}
  // becomes {0, 1, 2}, edge 4-5 becomes 3-4, and the mass and selection of point 3 are found at 2.
  level.DeletePoint(2);
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(Points(level, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Edges(level), (std::vector<std::pair<int, int>>{{3, 4}}));
  EXPECT_EQ(level.Mass()[2], 7);
  EXPECT_TRUE(level.GetSelection()->PointSelected(2));
  EXPECT_EQ(level.GetSelection()->PointCount(), 5);
  EXPECT_EQ(level.GetSelection()->FaceCount(), 1);
}

TEST(DeleteNormal, DeletesItsFacesAndLowersHigherIndices)
{
  ObjectData level;
  Grid(level, 3);
  for (int k = 0; k < 3; ++k) level.AddNormal(Vector3P(0, 0, 1));
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 2, 1});
  level.Face(0).vs[1].normal = 1;
  level.Face(1).vs[1].normal = 2;
  // Face 0 uses normal 1 and is deleted. Face 1 moves to index 0, and its normal 2 becomes 1,
  // still the same vector.
  level.DeleteNormal(1);
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.Face(0).vs[1].normal, 1);
  EXPECT_EQ(level.NNormals(), 2);
}

TEST(SelectionDelete, AFaceAloneGoesAndTheOthersMoveDown)
{
  ObjectData level;
  Grid(level, 3);
  for (int f = 0; f < 3; ++f) AddFace(level, {0, 1, 2});
  level.GetActiveUVSet()->SetUV(0, 2, UVPair{5, 5});
  Selection marks(&level);
  marks.SetFaceFlag(2, 1);
  level.SaveNamedSel("marks", &marks);
  level.GetSelection()->SetFaceFlag(1, 1);
  // Only face 1 is marked and no point is, so the points stay. Face 2 becomes face 1 and takes its
  // pair and its flag in "marks" along.
  level.SelectionDelete();
  EXPECT_EQ(level.NPoints(), 3);
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_EQ(level.GetNamedSelByName("marks")->FaceFlag(1), 1) << "flags move with their faces";
  EXPECT_EQ(level.GetActiveUVSet()->GetUV(0, 1), (UVPair{5, 5}));
  EXPECT_TRUE(level.GetSelection()->IsEmpty()) << "the deleted current selection is cleared";
  EXPECT_TRUE(level.IsDirty());
}

TEST(SelectionDelete, ANamedSelectionIsRenumberedLikeTheOthers)
{
  ObjectData level;
  Grid(level, 4);
  AddFace(level, {0, 1, 3});
  AddFace(level, {1, 2, 3});
  level.AddSharpEdge(0, 3);
  level.AddSharpEdge(2, 3);
  level.AddAnimation(AnimationPhase(&level));
  level.GetAnimation(0)->Values()[3] = Vector3P(9, 9, 9);
  level.GetSelection()->SetPointSelected(3, true);
  level.GetSelection()->SetPointSelected(2, true);
  Selection del(&level);
  del.SetPointSelected(0, true);
  level.SaveNamedSel("del", &del);
  // The argument is one of the level's own named selections. It says what to delete while also
  // being renumbered and shortened itself, and it ends empty because its only point is gone.
  level.SelectionDelete(level.GetNamedSelByName("del"));
  EXPECT_EQ(level.NPoints(), 3);
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(Points(level, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Edges(level), (std::vector<std::pair<int, int>>{{1, 2}}));
  // Old point 3 is now point 2, so its position in the phase has to be found there too.
  EXPECT_EQ(level.GetAnimation(0)->Values()[2], Vector3P(9, 9, 9));
  EXPECT_TRUE(level.GetSelection()->PointSelected(1));
  EXPECT_TRUE(level.GetSelection()->PointSelected(2));
  EXPECT_EQ(level.GetNamedSelByName("del")->PointCount(), 3);
  EXPECT_TRUE(level.GetNamedSelByName("del")->IsEmpty());
}

TEST(SelectionDelete, DeletingOnlyFacesKeepsEveryPointAndTheSelection)
{
  ObjectData level;
  Grid(level, 3);
  AddFace(level, {0, 1, 2});
  level.GetSelection()->SelectAll();
  // The points are selected as well, but this call looks only at the faces.
  level.SelectionDeleteFaces();
  EXPECT_EQ(level.NPoints(), 3);
  EXPECT_EQ(level.NFaces(), 0);
  // NPoints of a selection counts its selected points; PointCount is the number of points it
  // covers.
  EXPECT_EQ(level.GetSelection()->NPoints(), 3);
}

TEST(PermutePoints, MovesEveryPerPointValue)
{
  ObjectData level;
  Grid(level, 3);
  AddFace(level, {0, 1, 2});
  level.AddSharpEdge(0, 1);
  level.Mass()[0] = 1;
  level.GetSelection()->SetPointSelected(0, true);
  // The entry at an old index is the new index: point 0 goes to 2, 1 to 0 and 2 to 1. The edge 0-1
  // turns into 2-0 and is stored as 0-2, lower index first.
  int newIndex[] = {2, 0, 1};
  level.PermutePoints(newIndex);
  EXPECT_EQ(level.Point(2).x, 0);
  EXPECT_EQ(level.Mass()[2], 1);
  EXPECT_TRUE(level.GetSelection()->PointSelected(2));
  EXPECT_EQ(Points(level, 0), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(Edges(level), (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST(Merge, AppendsTheSourceAndSelectsExactlyTheMergedPart)
{
  ObjectData target, source;
  Grid(target, 2);
  AddFace(target, {0, 1, 0});
  target.AddNormal(Vector3P(0, 1, 0));
  target.GetSelection()->SetPointSelected(0, true);
  Grid(source, 3);
  AddFace(source, {0, 1, 2});
  source.AddNormal(Vector3P(1, 0, 0));
  source.Face(0).vs[2].normal = 0;
  source.AddSharpEdge(1, 2);
  source.Mass()[2] = 4;
  source.SetNamedProp("lodnoshadow", "1");
  // Source indices are shifted by what the target already holds: points by 2, faces and normals by
  // 1. Edge 1-2 becomes 3-4, mass 2 moves to 4, and normal 0 becomes 1.
  target.Merge(source, "merged");
  EXPECT_EQ(target.NPoints(), 5);
  EXPECT_EQ(Points(target, 1), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(target.Face(1).vs[2].normal, 1);
  EXPECT_EQ(Edges(target), (std::vector<std::pair<int, int>>{{3, 4}}));
  EXPECT_EQ(target.Mass()[4], 4);
  EXPECT_STREQ(target.GetNamedProp("lodnoshadow"), "1");
  const Selection &sel = *target.GetSelection();
  // Point 0 was selected before the merge and must not be afterwards: the new selection replaces
  // the old one.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sel.PointWeight(i), i >= 2 ? 255 : 0) << i;
  EXPECT_EQ(sel.FaceFlag(0), 0);
  EXPECT_EQ(sel.FaceFlag(1), 1);
  EXPECT_EQ(target.GetNamedSelByName("merged")->NPoints(), 3);
  EXPECT_TRUE(target.IsDirty());
}

TEST(Merge, NumberedSelectionNamesTakeTheNextFreeNumber)
{
  ObjectData target, source;
  Grid(target, 1);
  target.GetSelection()->SetPointSelected(0, true);
  target.SaveNamedSel("part.001");
  target.SaveNamedSel("plain");
  // The selection must be empty before the next save, or "part.002" would count as taken.
  target.ClearSelection();
  target.SaveNamedSel("part.002"); // empty: may be reused
  Grid(source, 2);
  source.GetSelection()->SetPointSelected(1, true);
  source.SaveNamedSel("part.1");
  source.SaveNamedSel("plain");
  source.SaveNamedSel("x.1y");
  // "part.1" stands for number 1, which "part.001" already holds with a point in it. The next
  // number belongs to an empty selection, so that one is filled, and the name arrives with three
  // digits.
  target.Merge(source);
  const NamedSelection *renamed = target.GetNamedSelByName("part.002");
  ASSERT_NE(renamed, nullptr);
  // Source point 1 comes after the target's single point, so it has index 2 here.
  EXPECT_EQ(renamed->PointWeight(2), 255);
  EXPECT_EQ(target.GetNamedSelByName("part.001")->NPoints(), 1);
  const NamedSelection *plain = target.GetNamedSelByName("plain");
  EXPECT_EQ(plain->PointWeight(0), 255) << "the merged part is added to the selection of that name";
  EXPECT_EQ(plain->PointWeight(2), 255);
  EXPECT_NE(target.GetNamedSelByName("x.1y"), nullptr) << "no number at the end: the name stays";
}

TEST(Merge, EmptySelectionsOfTheSourceStayBehind)
{
  ObjectData target, source;
  Grid(target, 1);
  Grid(source, 2);
  source.SaveNamedSel("empty");
  source.SaveNamedSel("empty.1");
  target.Merge(source);
  EXPECT_EQ(target.GetNamedSelByName("empty"), nullptr);
  EXPECT_EQ(target.GetNamedSelByName("empty.001"), nullptr);
  EXPECT_EQ(target.GetNamedSelByName("empty.1"), nullptr);
}

TEST(Merge, EveryUVSetOfTheSourceArrivesHoweverMany)
{
  ObjectData target, source;
  Grid(source, 3);
  AddFace(source, {0, 1, 2});
  // The pair is made from the id, so data that landed in the wrong set would show. None of these
  // ids exists in the target, so each set has to be created there.
  for (int id = 1; id <= 24; ++id) source.AddUVSet(id)->SetUV(1, 0, UVPair{float(id), float(-id)});
  Grid(target, 3);
  AddFace(target, {0, 1, 2});
  target.Merge(source);
  for (int id = 1; id <= 24; ++id)
  {
    const UVSet *set = target.GetUVSet(id);
    ASSERT_NE(set, nullptr) << id;
    // The target had one face, so the source's face 0 is face 1 after the merge.
    EXPECT_EQ(set->GetUV(1, 1), (UVPair{float(id), float(-id)})) << "ids " << id << " and " << id + 11
                                                                 << " share a slot of a detached face";
  }
}

// The sets go over in bulk; a face-by-face copy of the same faces is what they must equal:
// sets of the target short, long or missing, sets of the source short or empty.
TEST(Merge, UVSetsEqualAFaceByFaceCopy)
{
  auto fill = [](ObjectData &level, int points, int faces) {
    Grid(level, points);
    for (int f = 0; f < faces; ++f) AddFace(level, {f % points, (f + 1) % points, (f + 2) % points, (f + 3) % points});
  };
  ObjectData target, source;
  fill(target, 5, 3);
  fill(source, 6, 4);
  // After the merge there will be 3 + 4 = 7 faces, or 28 pairs. The sets below start with fewer
  // pairs than that, or with more, as set 4 does with 40.
  target.GetUVSet(0)->SetUV(2, 0, UVPair{7, 8}); // whole
  target.AddUVSet(2)->SetUV(1, 0, UVPair{1, 2}); // shorter than the faces
  target.AddUVSet(4)->Coords().Resize(10 * 4);   // longer than the faces after the merge: kept
  // Marks the last slot of the long set, so cutting it to 28 pairs or overwriting its tail would
  // be seen.
  target.GetUVSet(4)->Coords()[39] = UVPair{3, 3};
  for (int f = 0; f < 4; ++f)
    for (int j = 0; j < 4; ++j) source.GetUVSet(0)->SetUV(j, f, UVPair{float(f), float(j)});
  source.AddUVSet(4)->SetUV(3, 3, UVPair{5, 6});
  // The source adds its sets in a different order from the target's, so pairing them by position
  // instead of by id would mix them up.
  source.AddUVSet(2)->SetUV(0, 1, UVPair{9, 10}); // two faces of four
  source.AddUVSet(6);                              // empty
  source.AddUVSet(3)->SetUV(2, 0, UVPair{11, 12});

  // The reference is copied before the merge, so both start from the same target.
  ObjectData expected(target);
  const int first = expected.ReserveFaces(source.NFaces());
  for (int f = 0; f < source.NFaces(); ++f) CopyFaceBetweenLevels(source, f, expected, first + f);
  target.Merge(source);

  ASSERT_EQ(target.NUVSets(), expected.NUVSets());
  for (int s = 0; s < expected.NUVSets(); ++s)
  {
    const UVSet *want = expected.GetUVSetAt(s), *got = target.GetUVSetAt(s);
    ASSERT_EQ(got->GetId(), want->GetId()) << s;
    // Equal sizes are required before the loop below indexes both sets with one bound.
    ASSERT_EQ(got->Size(), want->Size()) << "set " << want->GetId();
    for (int i = 0; i < want->Size(); ++i) EXPECT_EQ(got->Coords()[i], want->Coords()[i]) << "set " << want->GetId() << " slot " << i;
  }
  // The reference received only faces, not points, so the point indices are checked separately
  // against the target's 5 earlier points.
  for (int f = 0; f < source.NFaces(); ++f)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(target.Face(first + f).vs[j].point, source.Face(f).vs[j].point + 5) << f << " " << j;
}

// A file may give a set a negative id; the set arrives once, under that same id, and not
// once per face.
TEST(Merge, ASetWithANegativeIdArrivesOnce)
{
  ObjectData target, source;
  Grid(source, 3);
  for (int f = 0; f < 3; ++f) AddFace(source, {0, 1, 2});
  UVSet *odd = source.AddUVSet(1);
  // AddUVSet makes an ordinary set first, and the negative id is put on it afterwards.
  odd->SetId(-5);
  odd->SetUV(2, 2, UVPair{4, 5});
  Grid(target, 3);
  AddFace(target, {0, 1, 2});
  const int before = target.NUVSets();
  target.Merge(source);
  ASSERT_EQ(target.NUVSets(), before + 1);
  // The former count is also the index of the one set that was added.
  const UVSet *arrived = target.GetUVSetAt(before);
  EXPECT_EQ(arrived->GetId(), -5);
  // Source face 2 follows the target's single face, so it is now face 3.
  EXPECT_EQ(arrived->GetUV(2, 3), (UVPair{4, 5}));
}

TEST(Merge, PhasesOfTheTargetTakeTheSourcePositions)
{
  ObjectData target, source;
  Grid(target, 1);
  target.AddAnimation(AnimationPhase(&target));
  AddPoint(source, 3, 4, 5);
  // The source has no phases, so the target's phase has to take the new point's position from the
  // source's points themselves.
  target.Merge(source);
  EXPECT_EQ(target.GetAnimation(0)->Values()[1], Vector3P(3, 4, 5));
}

TEST(DetachSelectedFaces, SplitsSharedPointsOnly)
{
  ObjectData level;
  Grid(level, 4);
  AddFace(level, {0, 1, 2});
  AddFace(level, {1, 3, 2});
  level.GetSelection()->SetFaceFlag(0, 1);
  level.SelectPointsFromFaces();
  // Copied before the split, then given the second face as well. With both faces selected, no
  // unselected face is left to share a point with.
  ObjectData alone(level);
  alone.GetSelection()->SetFaceFlag(1, 1);
  alone.SelectPointsFromFaces();
  EXPECT_FALSE(alone.DetachSelectedFaces()) << "nothing shared with an unselected face";
  EXPECT_EQ(alone.NPoints(), 4);

  // Points 1 and 2 are shared with the unselected face, so the selected face gets copies of them,
  // 4 and 5, while point 0 stays. The selection weight moves to the copies.
  EXPECT_TRUE(level.DetachSelectedFaces());
  EXPECT_EQ(level.NPoints(), 6);
  EXPECT_EQ(Points(level, 0), (std::vector<int>{0, 4, 5}));
  EXPECT_EQ(Points(level, 1), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(level.Point(4).Position(), level.Point(1).Position());
  EXPECT_EQ(level.GetSelection()->PointWeight(1), 0);
  EXPECT_EQ(level.GetSelection()->PointWeight(4), 255);
}

TEST(Triangulate, SplitsSelectedQuadsIntoTwoTriangles)
{
  ObjectData level;
  Grid(level, 4);
  AddFace(level, {0, 1, 2, 3});
  level.Triangulate(false);
  EXPECT_EQ(level.NFaces(), 1) << "nothing selected";
  level.GetSelection()->SetFaceFlag(0, 1);
  level.SaveNamedSel("quad");
  // Each corner's u is its own number, so the pair shows which old corner a new one came from.
  for (int k = 0; k < 4; ++k) FaceT(&level, 0).SetUV(k, float(k), 0);
  level.Triangulate(false);
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_EQ(Points(level, 0), (std::vector<int>{0, 1, 2}));
  // The second half is appended as face 1. Its third corner is old corner 3, hence u = 3 below,
  // and it takes its flags from the quad in each selection, including the unset one in the hidden
  // selection.
  EXPECT_EQ(Points(level, 1), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(FaceT(&level, 1).GetU(2), 3);
  EXPECT_EQ(level.GetSelection()->FaceFlag(1), 1);
  EXPECT_EQ(level.GetNamedSelByName("quad")->FaceFlag(1), 1);
  EXPECT_EQ(level.GetHidden()->FaceFlag(1), 0);
}

TEST(Squarize, JoinsCoplanarTrianglesWithMatchingVertices)
{
  ObjectData level;
  AddUnitSquare(level);
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 2, 3});
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetSelection()->SetFaceFlag(1, 1);
  ObjectData split(level);
  // Corner 1 of the second triangle is point 2, an end of the diagonal along which the two would
  // be joined.
  split.Face(1).vs[1].normal = 1;
  split.Squarize();
  EXPECT_EQ(split.NFaces(), 2) << "the shared points carry different normal indices";

  level.Squarize();
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.Face(0).n, 4);
  EXPECT_NEAR(FaceT(&level, 0).CalculateArea(), 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(level.NNormals(), 1) << "a level without normals gets one";
}

TEST(PinCull, MarksTheFacesTurnedTowardsTheLocationInEveryPhase)
{
  ObjectData level;
  MakeCube(level);
  level.PinCull(Vector3P(0.5f, 0.5f, 10));
  EXPECT_EQ(level.GetSelection()->FaceFlag(1), 1) << "the top faces the location";
  EXPECT_EQ(level.GetSelection()->FaceFlag(0), 0) << "the bottom faces away";
  EXPECT_EQ(level.CountSelectedFaces(), 1) << "the sides are seen almost edge on, above -0.05";
  EXPECT_EQ(level.CountSelectedPoints(), 4);

  AnimationPhase turned(&level);
  level.AddAnimation(turned);
  for (int i = 0; i < 8; ++i)
  {
    Vector3P p = level.Point(i).Position();
    // Turning both y and z rotates the cube. Changing z alone would leave the top's corners in the
    // same order seen from above, so it would still face the location.
    level.GetAnimation(0)->Values()[i] = Vector3P(p.x, 1 - p.y, -p.z);
  }
  level.PinCull(Vector3P(0.5f, 0.5f, 10));
  // In the phase the bottom faces the location instead, but in the level's own positions it faces
  // away, so it is not marked either.
  EXPECT_EQ(level.CountSelectedFaces(), 0) << "turned upside down in the phase, the top faces away";
}

TEST(SelectByFacePlane, SelectsWhatLiesInFront)
{
  ObjectData level;
  MakeCube(level);
  // Lies above the cube and belongs to no face, so it can be selected only by its position.
  AddPoint(level, 0.5f, 0.5f, 3);
  level.SelectByFacePlane(FaceT(&level, 1));
  EXPECT_EQ(level.CountSelectedPoints(), 5) << "the top's own four points and the one above";
  // The sides have their lower points behind the plane, so only the top itself counts as selected.
  EXPECT_EQ(level.CountSelectedFaces(), 1);
}
