/*
 * Checks how a level in memory keeps its parts in step: points, faces, masses, selections, phases,
 * UV sets and sharp edges. The tests build levels through the helpers, make a few calls and read
 * the result back. Where a bulk operation has a plain step-by-step equivalent, both run on the
 * same input and are compared by field or by saved bytes, with the plain one as the reference. A
 * test that must show a call leaves the level unchanged clears the dirty flag first. Name counts
 * come from a string bank that outlives the levels, so those tests use texts of their own.
 */
#include "levelBuilder.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The phase is built from the level as it stands at the call, so tests that write into Values()
// add their points before calling this.
AnimationPhase PhaseAt(ObjectData &level, float time)
{
  AnimationPhase phase(&level);
  phase.SetTime(time);
  return phase;
}
} // namespace

TEST(ObjectData, ANewLevelIsEmptyWithUVSetZeroActive)
{
  ObjectData level;
  EXPECT_EQ(level.NPoints(), 0);
  EXPECT_EQ(level.NNormals(), 0);
  EXPECT_EQ(level.NFaces(), 0);
  EXPECT_EQ(level.NAnimations(), 0);
  EXPECT_EQ(level.NSharpEdges(), 0);
  // -1 means that no phase is in use; index 0 would already name a phase.
  EXPECT_EQ(level.CurrentAnimation(), -1);
  EXPECT_FALSE(level.IsDirty());
  // An ASSERT, because the next lines dereference the set at index 0.
  ASSERT_EQ(level.NUVSets(), 1);
  EXPECT_EQ(level.GetUVSetAt(0)->GetId(), 0);
  EXPECT_EQ(level.GetActiveUVSet(), level.GetUVSetAt(0));
  for (int i = 0; i < ObjectData::MaxNamedSel; ++i) ASSERT_EQ(level.NamedSelName(i), nullptr);
  for (int i = 0; i < ObjectData::MaxNamedProp; ++i) ASSERT_EQ(level.GetNamedPropName(i), nullptr);
}

TEST(ObjectData, ReservePointsGrowsEveryPerPointArray)
{
  ObjectData level;
  // The old points have non-zero coordinates, so a new point that merely repeated an old one would
  // fail the zero checks below.
  for (int i = 0; i < 5; ++i) AddPoint(level, 1, 2, 3, 7);
  level.SaveNamedSel("n");
  level.AddAnimation(PhaseAt(level, 0));
  // The return value is the index of the first new point: with 5 points before and 3 reserved, the
  // new ones are 5, 6 and 7.
  EXPECT_EQ(level.ReservePoints(3), 5);
  EXPECT_EQ(level.NPoints(), 8);
  for (int i = 5; i < 8; ++i)
  {
    EXPECT_EQ(level.Point(i).Position(), Vector3P(0, 0, 0));
    EXPECT_EQ(level.Point(i).flags, 0u);
  }
  // The casts give the list one element type, since the getters do not all return the same pointer
  // type.
  for (const Selection *sel : {static_cast<const Selection *>(level.GetSelection()), static_cast<const Selection *>(level.GetHidden()), static_cast<const Selection *>(level.GetLocked()),
                               static_cast<const Selection *>(level.GetNamedSel(0))})
    EXPECT_EQ(sel->PointCount(), 8);
  EXPECT_EQ(level.Mass().Size(), 8);
  EXPECT_EQ(level.Mass()[7], 0);
  // The phase was added while the level had 5 points, so it has to grow along with them; otherwise
  // its last positions would be missing when it is applied.
  EXPECT_EQ(level.GetAnimation(0)->Size(), 8);
}

TEST(ObjectData, ReserveFacesGrowsTheFlagsButNotTheUVSets)
{
  ObjectData level;
  for (int i = 0; i < 4; ++i) AddFace(level, {0, 0, 0});
  // Brings the set to four pairs for each of the 4 faces, 16 in all. After two more faces it would
  // need 24, and the last check shows that reserving alone leaves it at 16.
  level.GetActiveUVSet()->Validate();
  EXPECT_EQ(level.ReserveFaces(2), 4);
  EXPECT_EQ(level.Face(5).n, 0);
  EXPECT_EQ(level.GetSelection()->FaceCount(), 6);
  EXPECT_EQ(level.GetActiveUVSet()->Size(), 16) << "a set grows when it is next used";
}

// Fills a level point by point and face by face, as an importer does.
void FillElementByElement(ObjectData &level, int32_t side)
{
  // Makes side * side points but only (side - 1) * (side - 1) quads, since the last row and column
  // start no quad. A side of 20 gives 400 points and 361 faces.
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) AddPoint(level, float(x), float(x * y % 7), float(y), uint32_t(x));
  for (int32_t y = 0; y + 1 < side; ++y)
    for (int32_t x = 0; x + 1 < side; ++x)
    {
      // The quad's first corner is point a, and its neighbour in the next row is side further on.
      // With side 20, x = 1 and y = 1, a is 21 and the corners are 21, 22, 42, 41.
      int32_t a = y * side + x;
      int32_t f = level.NewFace();
      // The reference is taken after NewFace and dropped before the next one, because adding a
      // face may move the array it points into.
      FaceRecord &face = level.Face(f);
      face.n = 4;
      int32_t corners[4] = {a, a + 1, a + side + 1, a + side};
      for (int32_t j = 0; j < 4; ++j)
      {
        face.vs[j].point = corners[j];
        level.GetActiveUVSet()->SetUV(j, f, UVPair{float(j), float(f)});
      }
      face.texture.SetText(x % 2 ? "data\\a.paa" : "data\\b.paa");
    }
}

TEST(ObjectData, ReserveCapacityAddsNothingAndAFilledLevelEqualsOneFilledWithout)
{
  ObjectData reserved, plain;
  reserved.AddUVSet(1);
  plain.AddUVSet(1);
  // These are the exact counts that a fill with side 20 produces, so the later fill should need no
  // more room than was reserved.
  reserved.ReserveCapacity(400, 361);
  EXPECT_EQ(reserved.NPoints(), 0);
  EXPECT_EQ(reserved.NFaces(), 0);
  EXPECT_EQ(reserved.GetUVSetAt(0)->Size(), 0) << "the sets keep their pairs, only their room grows";
  EXPECT_GE(reserved.GetUVSetAt(1)->Coords().MaxSize(), 361 * 4);
  // Remembers where the pairs lie before the fill; the same address afterwards proves that no
  // reallocation took place.
  const UVPair *pairs = reserved.GetUVSetAt(1)->Coords().Data();
  FillElementByElement(reserved, 20);
  FillElementByElement(plain, 20);
  // Face 360 is the last of 361, so this write makes the second set cover all 361 * 4 = 1444 pairs
  // and uses the reserved room to its end.
  reserved.GetUVSetAt(1)->SetUV(3, 360, UVPair{1, 2});
  plain.GetUVSetAt(1)->SetUV(3, 360, UVPair{1, 2});
  EXPECT_EQ(reserved.GetUVSetAt(1)->Coords().Data(), pairs) << "the reserved set did not move when it filled";
  std::ostringstream a(std::ios::binary), b(std::ios::binary);
  ASSERT_EQ(reserved.SaveBinary(a, true, false, true), 0);
  ASSERT_EQ(plain.SaveBinary(b, true, false, true), 0);
  // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
  EXPECT_TRUE(a.str() == b.str()) << "the same level, byte for byte";
}

TEST(ObjectData, CopyKeepsTheCurrentPhaseAndAssignmentReplacesEverything)
{
  ObjectData source;
  AddPoint(source, 1, 0, 0);
  for (int i = 0; i < 3; ++i) source.AddAnimation(PhaseAt(source, float(i)));
  // Written before the phase is put to use, so that UseAnimation(2) loads these positions into the
  // points.
  source.GetAnimation(2)->Values()[0] = Vector3P(5, 5, 5);
  source.UseAnimation(2);
  source.SaveNamedSel("keep");
  source.SetNamedProp("lod", "1");
  AddFace(source, {0, 0, 0});
  source.AddUVSet(4)->SetUV(0, 0, UVPair{1, 2});
  source.SetActiveUVSet(4);

  ObjectData copy(source);
  EXPECT_EQ(copy.CurrentAnimation(), 2);
  EXPECT_EQ(copy.GetAnimation(2)->Values()[0], Vector3P(5, 5, 5));
  // Phases, UV sets and named selections each hold a pointer to their level. One copied unchanged
  // would still name source and dangle once source is gone.
  EXPECT_EQ(copy.GetAnimation(2)->GetOwner(), &copy);
  EXPECT_EQ(copy.GetActiveUVSet()->GetId(), 4);
  EXPECT_EQ(copy.GetActiveUVSet()->GetOwner(), &copy);
  EXPECT_EQ(copy.GetNamedSel(0)->GetOwner(), &copy);

  ObjectData target;
  AddPoint(target, 0, 0, 0);
  // Gives the target more phases than the source, at other times, so that leftovers would show: 3
  // phases must remain, not 5 or 8.
  for (int i = 0; i < 5; ++i) target.AddAnimation(PhaseAt(target, float(i) + 10));
  target.SaveNamedSel("gone");
  target = source;
  EXPECT_EQ(target.NAnimations(), 3);
  EXPECT_EQ(target.FindNamedSel("gone"), -1);
  EXPECT_STREQ(target.GetNamedProp("LOD"), "1");
}

TEST(ObjectData, CopyWithPhaseLeavesThePhasePositionsAndNoAnimation)
{
  ObjectData source;
  AddPoint(source, 1, 0, 0);
  source.AddAnimation(PhaseAt(source, 0));
  source.AddAnimation(PhaseAt(source, 1));
  source.GetAnimation(1)->Values()[0] = Vector3P(3, 4, 5);
  ObjectData target;
  ObjectData::CopyWithPhase(source, target, 1);
  EXPECT_EQ(target.NAnimations(), 0);
  EXPECT_EQ(target.CurrentAnimation(), -1);
  // The source's point was added at (1, 0, 0), so (3, 4, 5) shows that the target took its
  // positions from phase 1.
  EXPECT_EQ(target.Point(0).Position(), Vector3P(3, 4, 5));
}

TEST(NamedProperties, NamesCompareWithoutCaseAndTheTableHolds128)
{
  ObjectData level;
  EXPECT_TRUE(level.SetNamedProp("autocenter", "0"));
  EXPECT_STREQ(level.GetNamedProp("AUTOCENTER"), "0");
  EXPECT_TRUE(level.SetNamedProp("AutoCenter", "1"));
  EXPECT_STREQ(level.GetNamedProp("autocenter"), "1");
  EXPECT_STREQ(level.GetNamedPropName(0), "autocenter") << "the first spelling stays";
  EXPECT_EQ(level.GetNamedPropName(1), nullptr);
  // With "autocenter" in the table already, 127 more names, p1 to p127, bring it to exactly 128.
  for (int i = 1; i < 128; ++i) ASSERT_TRUE(level.SetNamedProp(("p" + std::to_string(i)).c_str(), "v"));
  // Cleared here so that the flag tells only about the refused call that follows.
  level.ClearDirty();
  EXPECT_FALSE(level.SetNamedProp("one too many", "v"));
  EXPECT_FALSE(level.IsDirty());
  EXPECT_EQ(level.GetNamedProp("one too many"), nullptr);
}

TEST(NamedProperties, TextsAreCutTo64Characters)
{
  ObjectData level;
  std::string value(70, 'v'), name(70, 'n');
  level.SetNamedProp("long", value.c_str());
  EXPECT_EQ(std::string(level.GetNamedProp("long")), value.substr(0, 64));
  level.SetNamedProp(name.c_str(), "1");
  // The name has 70 characters but is stored with 64, so the search has to cut it in the same way.
  // If it compared the full text, this call would add a third entry and leave "1" at index 1.
  level.SetNamedProp(name.c_str(), "2");
  EXPECT_STREQ(level.GetNamedPropValue(1), "2") << "the cut name is found again";
  EXPECT_EQ(std::string(level.GetNamedPropName(1)), name.substr(0, 64));
  // Refused because the new name, once cut, is the one already held by the other property.
  EXPECT_FALSE(level.RenameNamedProp("long", name.c_str()));
  EXPECT_TRUE(level.RenameNamedProp("long", "short"));
  EXPECT_TRUE(level.DeleteNamedProp("SHORT"));
  EXPECT_FALSE(level.DeleteNamedProp("short"));
}

TEST(Phases, AddRefusesATimeWithinOneTenThousandth)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  EXPECT_TRUE(level.AddAnimation(PhaseAt(level, 0.5f)));
  // The distance to 0.5 is 0.00005, below the limit of 0.0001, so this counts as the same time;
  // 0.5002 on the next line is 0.0002 away and is accepted.
  EXPECT_FALSE(level.AddAnimation(PhaseAt(level, 0.50005f)));
  EXPECT_TRUE(level.AddAnimation(PhaseAt(level, 0.5002f)));
  EXPECT_FLOAT_EQ(level.GetAnimation(1)->GetTime(), 0.5002f);
  EXPECT_TRUE(level.AddAnimation(PhaseAt(level, 0.1f)));
  // The earliest time was added last and sits at index 2, so the array may be out of order until
  // SortAnimations runs.
  EXPECT_EQ(level.AnimationIndex(0.1f), 2) << "adding does not sort";
}

TEST(Phases, SortKeepsTheCurrentPhase)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  level.AddAnimation(PhaseAt(level, 1));
  level.AddAnimation(PhaseAt(level, 0));
  level.UseAnimation(0);
  // The return value tells whether the order changed. The current phase, at time 1, moves from
  // index 0 to index 1, and the current index has to follow it.
  EXPECT_TRUE(level.SortAnimations());
  EXPECT_EQ(level.GetAnimation(0)->GetTime(), 0);
  EXPECT_EQ(level.CurrentAnimation(), 1);
  EXPECT_FALSE(level.SortAnimations()) << "already in order";
}

TEST(Phases, DeleteMovesTheCurrentIndex)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  for (int i = 0; i < 3; ++i) level.AddAnimation(PhaseAt(level, float(i)));
  level.UseAnimation(2);
  // The argument is a time, not an index. Deleting time 0 leaves times 1 and 2, so the current
  // phase slides from index 2 to index 1.
  EXPECT_TRUE(level.DeleteAnimation(0));
  EXPECT_EQ(level.CurrentAnimation(), 1);
  // Time 2 is the current phase itself, so afterwards no phase is current. As an index, 2 would
  // already be out of range here.
  EXPECT_TRUE(level.DeleteAnimation(2));
  EXPECT_EQ(level.CurrentAnimation(), -1);
  EXPECT_FALSE(level.DeleteAnimation(7));
  // The phase found near the target time is the very one being moved, and even that blocks the
  // change.
  EXPECT_FALSE(level.ChangeAnimationTime(1, 1.00001f)) << "a phase at the target time exists";
  EXPECT_TRUE(level.ChangeAnimationTime(1, 4));
}

TEST(Phases, UseStoresTheCurrentPositionsThenApplies)
{
  ObjectData level;
  AddPoint(level, 1, 1, 1);
  level.AddAnimation(PhaseAt(level, 0));
  level.AddAnimation(PhaseAt(level, 1));
  level.GetAnimation(0)->Values()[0] = Vector3P(2, 0, 0);
  level.GetAnimation(1)->Values()[0] = Vector3P(3, 0, 0);
  level.ClearDirty();
  // No phase is current yet, so there is nowhere to store the level's positions: phase 0 simply
  // overwrites them.
  level.UseAnimation(0);
  EXPECT_TRUE(level.IsDirty()) << "applying over the level's own positions changes it";
  level.ClearDirty();
  level.Point(0).x = 9;
  // The points are saved into phase 0 before phase 1 is loaded over them. In the reverse order the
  // edit x = 9 would be lost.
  level.UseAnimation(1);
  EXPECT_FALSE(level.IsDirty()) << "switching phases does not";
  EXPECT_EQ(level.GetAnimation(0)->Values()[0].x, 9) << "the edited positions went into the old phase";
  EXPECT_EQ(level.Point(0).x, 3);
  level.DeleteAllAnimations();
  // The points keep the positions of the phase last applied; deleting the phases does not bring
  // back the x = 1 from before.
  EXPECT_EQ(level.Point(0).x, 3);
  EXPECT_EQ(level.NAnimations(), 0);
}

TEST(Mass, SetSelectionMassKeepsTheTotalWhenItCan)
{
  ObjectData level;
  for (int i = 0; i < 4; ++i) AddPoint(level, 0, 0, 0);
  float masses[] = {1, 2, 3, 2};
  for (int i = 0; i < 4; ++i) level.Mass()[i] = masses[i];
  level.GetSelection()->SetPointSelected(0, true);
  level.GetSelection()->SetPointSelected(2, true);
  // The selected masses 1 and 3 sum to 4, so both are scaled by 10 / 4: 1 becomes 2.5 and 3
  // becomes 7.5. The others sum to 4 and cannot give up the 6 gained, so the total rises from 8 to
  // 14.
  level.SetSelectionMass(10, true);
  EXPECT_FLOAT_EQ(level.Mass()[0], 2.5f);
  EXPECT_FLOAT_EQ(level.Mass()[2], 7.5f);
  EXPECT_EQ(level.Mass()[1], 2) << "(4 - 6) / 4 is negative: the others stay";
  EXPECT_DOUBLE_EQ(level.GetSelectedMass(), 10);
  EXPECT_DOUBLE_EQ(level.GetMaxMass(), 7.5);

  level.Mass()[0] = level.Mass()[2] = 0;
  // With the selected masses at zero there are no proportions to scale, so the 10 is shared
  // evenly, 5 to each point.
  level.SetSelectionMass(10, true);
  EXPECT_EQ(level.Mass()[0], 5);
  EXPECT_EQ(level.Mass()[2], 5);
  EXPECT_EQ(level.Mass()[3], 2);

  level.Mass()[1] = level.Mass()[3] = 10;
  // The selected sum goes from 10 to 20. The others hold 20 and must give up 10, so they are
  // scaled by (20 - 10) / 20 and each falls from 10 to 5.
  level.SetSelectionMass(20, true);
  EXPECT_DOUBLE_EQ(level.GetTotalMass(), 30) << "doubling the selected 10 takes 10 from the others";
  EXPECT_EQ(level.Mass()[1], 5);
}

TEST(Mass, CentreIsTheMassWeightedMean)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 4, 0, 0);
  level.Mass()[0] = 3;
  level.Mass()[1] = 1;
  Vector3P centre;
  // The flag chooses between the whole level and the selected points. For all points, (3 * 0 + 1 *
  // 4) / 4 = 1; for point 1 alone, its own x of 4.
  level.GetMassCentre(centre, false);
  EXPECT_FLOAT_EQ(centre.x, 1);
  level.GetSelection()->SetPointSelected(1, true);
  level.GetMassCentre(centre, true);
  EXPECT_FLOAT_EQ(centre.x, 4);
}

TEST(SharpEdges, AreKeptSortedAndFoundInEitherOrder)
{
  ObjectData level;
  // Edges are stored with the lower index first and sorted, so (9, 2), (1, 5), (2, 3) become (1,
  // 5), (2, 3), (2, 9), and this one ends up at index 2.
  level.AddSharpEdge(9, 2);
  level.AddSharpEdge(1, 5);
  level.AddSharpEdge(2, 3);
  EXPECT_EQ(level.FindSharpEdge(2, 9), 2);
  EXPECT_EQ(level.FindSharpEdge(9, 2), 2);
  level.AddSharpEdge(2, 9);
  EXPECT_EQ(level.NSharpEdges(), 3);
  // The cursor has to start at 0; EnumSharpEdges advances it and returns false after the last
  // edge.
  int cursor = 0, a, b;
  std::vector<std::pair<int, int>> edges;
  while (level.EnumSharpEdges(cursor, a, b)) edges.emplace_back(a, b);
  EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{1, 5}, {2, 3}, {2, 9}}));
  level.RemoveSharpEdgeAB(5, 1);
  EXPECT_EQ(level.FindSharpEdge(1, 5), -1);
  // The edges were added while the level had no points. The table is sized by the point count, so
  // point 9 must exist before the table can hold its edge.
  level.ReservePoints(10);
  CEdges table;
  level.GetSharpEdges(table);
  // The table lists this edge at one end only, so just one order of the arguments finds it, unlike
  // FindSharpEdge, which accepts both.
  EXPECT_TRUE(table.IsEdge(9, 2));
  EXPECT_FALSE(table.IsEdge(2, 9));
}

// Adding many at once, sorted or not, with repeats, reversed pairs and edges already
// there, leaves the list that adding them one by one leaves.
TEST(SharpEdges, AddingManyEqualsAddingOneByOne)
{
  // A fixed seed repeats the same cases in every run, so a failing round can be reproduced from
  // its number.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round)
  {
    ObjectData many, single;
    for (int i = 0, n = int(random() % 6); i < n; ++i)
    {
      int32_t a = int32_t(random() % 12), b = int32_t(random() % 12);
      many.AddSharpEdge(a, b);
      single.AddSharpEdge(a, b);
    }
    // The size may be 0, so an empty batch is tested too.
    std::vector<SharpEdge> edges(random() % 20);
    for (SharpEdge &e : edges) e = SharpEdge{int32_t(random() % 12), int32_t(random() % 12)};
    // Odd rounds pass pairs with the lower index first, in sorted order but with repeats left in;
    // even rounds pass them raw. Both kinds of input must give the same list.
    if (round % 2)
    {
      for (SharpEdge &e : edges) e = SharpEdge{std::min(e.a, e.b), std::max(e.a, e.b)};
      std::sort(edges.begin(), edges.end());
    }
    many.AddSharpEdges(edges.data(), int32_t(edges.size()));
    for (const SharpEdge &e : edges) single.AddSharpEdge(e.a, e.b);
    // Stops on different counts, because the loop below uses one count to index both lists.
    ASSERT_EQ(many.NSharpEdges(), single.NSharpEdges()) << round;
    for (int32_t i = 0; i < many.NSharpEdges(); ++i) EXPECT_EQ(many.GetSharpEdge(i), single.GetSharpEdge(i)) << round;
  }
}

// The table as the level made it before: each edge added in turn, its list searched.
void FormerSharpTable(const ObjectData &level, CEdges &table)
{
  table.SetVertices(level.NPoints());
  for (int32_t i = 0; i < level.NSharpEdges(); ++i) table.SetEdge(level.GetSharpEdge(i).a, level.GetSharpEdge(i).b);
}

// Levels with few and many sharp edges, poles among them, edges past the last point and
// points deleted under them: the table lists what adding the edges one by one listed, in
// the same order.
TEST(SharpEdges, TheTableListsWhatAddingThemOneByOneListed)
{
  std::mt19937 random(89);
  for (int round = 0; round < 300; ++round)
  {
    ObjectData level;
    int32_t points = 1 + int32_t(random() % 40);
    level.ReservePoints(points);
    // None, one or two poles, at points 0 and 7. When there are any, about three edges in four
    // start from one of them. A small level may not reach point 7, so a pole can itself lie past
    // the last point.
    int32_t poles = int32_t(random() % 3);
    for (int32_t i = 0, n = int32_t(random() % 120); i < n; ++i)
    {
      // Most edges from a pole when there is one: lists longer than the layers.
      int32_t a = poles && random() % 4 ? int32_t(random() % uint32_t(poles)) * 7 : int32_t(random() % uint32_t(points + 5));
      // Adding 5 lets an index run up to five places beyond the last point.
      int32_t b = int32_t(random() % uint32_t(points + 5));
      if (random() % 2)
        level.AddSharpEdge(a, b);
      else
      {
        SharpEdge one{a, b};
        level.AddSharpEdges(&one, 1);
      }
    }
    if (random() % 3 == 0 && level.NPoints() > 2) level.DeletePoint(int32_t(random() % uint32_t(level.NPoints())));
    CEdges ours, former;
    ASSERT_TRUE(level.GetSharpEdges(ours));
    FormerSharpTable(level, former);
    ASSERT_EQ(ours.Size(), former.Size());
    for (int32_t i = 0; i < ours.Size(); ++i)
      for (int32_t j = 0;; ++j)
      {
        ASSERT_EQ(ours.GetEdge(i, j), former.GetEdge(i, j)) << "round " << round << " point " << i << " entry " << j;
        if (ours.GetEdge(i, j) < 0) break;
      }
  }
}

TEST(SharpEdges, ThePoleOfAFanOfSharpSpokesListsThemAll)
{
  ObjectData level;
  // One pole with all the spokes: 20001 points times 20000 layers of four bytes is the 1.6 GB
  // mentioned below.
  const int32_t spokes = 20000;
  level.ReservePoints(spokes + 1);
  std::vector<SharpEdge> edges;
  for (int32_t k = 1; k <= spokes; ++k) edges.push_back(SharpEdge{0, k});
  level.AddSharpEdges(edges.data(), spokes);
  CEdges table;
  // Far less than a layer of the point count per spoke (1.6 GB here) would need.
  table.LimitMemory(uint64_t(8) << 20);
  ASSERT_TRUE(level.GetSharpEdges(table));
  // The spokes were added in rising order from 1, and the list keeps that order, so entry k is
  // point k + 1.
  for (int32_t k = 0; k < spokes; ++k) ASSERT_EQ(table.GetEdge(0, k), k + 1);
  EXPECT_EQ(table.GetEdge(0, spokes), -1);
  // A spoke's outer point lists nothing; the edge is held by the pole, its lower index.
  EXPECT_EQ(table.GetEdge(spokes, 0), -1);
}

// Appending points and faces sizes every named selection, whichever slot it holds: made,
// deleted and made again, copied with the level, or read from a file.
TEST(ObjectData, AppendingSizesTheNamedSelectionsOfEverySlot)
{
  LODObject stack(1.0f);
  ObjectData &level = *stack.Active();
  MakeCube(level);
  level.GetSelection()->SelectAll(); // empty named selections are not written
  for (const char *name : {"a", "b", "c", "d"}) ASSERT_TRUE(level.SaveNamedSel(name));
  // The names fill slots 0 to 3. Deleting "a" and "d" frees 0 and 3, and "e" then takes 0, so a
  // reused slot, two untouched ones and an empty one are covered.
  ASSERT_TRUE(level.DeleteNamedSel("a"));
  ASSERT_TRUE(level.DeleteNamedSel("d"));
  ASSERT_TRUE(level.SaveNamedSel("e")); // takes the first free slot
  std::stringstream file;
  ASSERT_EQ(LODObject::SaveData(file, true, stack, false), 0);
  LODObject read(1.0f);
  ASSERT_EQ(LODObject::LoadData(file, read), 0);
  ObjectData copy(level);
  for (ObjectData *target : {&level, &copy, read.Active()})
  {
    target->NewPoint();
    target->NewFace();
    int32_t named = 0;
    // Goes through all the slots rather than stopping at the first empty one, because deletions
    // can leave gaps.
    for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
      if (const NamedSelection *sel = target->GetNamedSelConst(i))
      {
        ++named;
        // The cube has 8 points and 6 faces, so after one of each is added the sizes must be 9 and
        // 7.
        EXPECT_EQ(sel->Weights().Size(), 9) << sel->Name();
        EXPECT_EQ(sel->FaceFlags().Size(), 7) << sel->Name();
      }
    EXPECT_EQ(named, 3) << (target == &level ? "level" : target == &copy ? "copy" : "read");
  }
}

namespace
{
// A level whose faces name their texts in long runs, in runs of one face, alternately
// and not at all, with flags and vertices that differ per face.
void AddNamedFaces(ObjectData &level, const std::vector<const char *> &textures, const std::vector<const char *> &materials)
{
  for (int i = 0; i < 3; ++i) AddPoint(level, float(i), 0, 0);
  for (size_t f = 0; f < textures.size(); ++f)
  {
    int32_t index = level.NewFace();
    FaceRecord &face = level.Face(index);
    // Corner counts alternate between 3 and 4, yet all four vertices are filled, so a copy that
    // dropped a triangle's unused fourth vertex would be noticed.
    face.n = int32_t(f % 2) + 3;
    for (int k = 0; k < 4; ++k) face.vs[k] = FaceVertex{int32_t((f + k) % 3), 0};
    face.flags = uint32_t(f * 0x101);
    if (textures[f]) face.texture.SetText(textures[f]);
    if (materials[f]) face.material.SetText(materials[f]);
  }
}

int32_t Count(const char *text)
{
  // Bound by reference, because a copied RString would count as one more holder. A text in the
  // bank counts at least 1, for the bank itself.
  const RString &stored = GRStringBank.Get(text);
  return RStringBank::IsNull(stored) ? 0 : stored.GetRefCount();
}
} // namespace

// A copied level shares its face names a run at a time; the result must be the one the
// face-by-face copy of the array gives, in every field and in every name's count.
TEST(ObjectData, ACopyHoldsTheFaceNamesAFaceByFaceCopyWould)
{
  const char *a = "copyRuns\\a.paa", *b = "copyRuns\\b.paa", *m = "copyRuns\\m.rvmat";
  std::vector<const char *> textures, materials;
  for (int i = 0; i < 40; ++i)
  {
    // Faces 0 to 9 name a, 10 to 19 switch between b and a, 20 to 24 name nothing, 25 to 29 name b
    // and 30 to 39 name a.
    textures.push_back(i < 10 ? a : i < 20 ? (i % 2 ? a : b) : i < 25 ? nullptr : i < 30 ? b : a);
    materials.push_back(i % 3 == 0 ? nullptr : m);
  }
  struct Case
  {
    const char *name;
    int32_t from, to; // the faces of the source level
  };
  // The ranges exclude their end. In faces 20 to 24 no texture is set, though 20, 22 and 23 still
  // name the material.
  const Case cases[] = {{"runs, single faces, gaps", 0, 40}, {"one face", 0, 1}, {"no names", 20, 25}, {"no faces", 0, 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ObjectData source;
    AddNamedFaces(source, std::vector<const char *>(textures.begin() + c.from, textures.begin() + c.to),
                  std::vector<const char *>(materials.begin() + c.from, materials.begin() + c.to));
    AutoArray<FaceRecord> oracle;
    for (int32_t f = 0; f < source.NFaces(); ++f) oracle.Add(source.Face(f));
    // Counted after the source and the oracle have taken their references, so any later difference
    // belongs to the copy alone.
    int32_t before[3] = {Count(a), Count(b), Count(m)};
    {
      ObjectData copy(source);
      ASSERT_EQ(copy.NFaces(), oracle.Size());
      for (int32_t f = 0; f < copy.NFaces(); ++f)
      {
        const FaceRecord &got = copy.Face(f), &want = oracle[f];
        // Compares the shared string objects, not the characters: a copy that made its own equal
        // text would fail.
        EXPECT_EQ(got.texture.GetRef(), want.texture.GetRef()) << "face " << f;
        EXPECT_EQ(got.material.GetRef(), want.material.GetRef()) << "face " << f;
        EXPECT_EQ(got.n, want.n);
        EXPECT_EQ(got.flags, want.flags);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(got.vs[k].point == want.vs[k].point && got.vs[k].normal == want.vs[k].normal);
      }
      // The oracle's faces and the copy's hold one reference each.
      int32_t faces[3] = {0, 0, 0};
      for (int32_t f = 0; f < oracle.Size(); ++f)
      {
        // Each comparison adds 0 or 1. For all 40 faces the sums are 25 for a, 10 for b and 26 for
        // m.
        faces[0] += oracle[f].texture == a;
        faces[1] += oracle[f].texture == b;
        faces[2] += oracle[f].material == m;
      }
      EXPECT_EQ(Count(a), before[0] + faces[0]) << "the copy's references to a";
      EXPECT_EQ(Count(b), before[1] + faces[1]) << "the copy's references to b";
      EXPECT_EQ(Count(m), before[2] + faces[2]) << "the copy's references to m";
      std::ostringstream x, y;
      ASSERT_EQ(source.SaveBinary(x, true, false, true), 0);
      ASSERT_EQ(copy.SaveBinary(y, true, false, true), 0);
      EXPECT_TRUE(x.str() == y.str()) << "the copy saves the source's bytes";
    }
    EXPECT_EQ(Count(a), before[0]) << "the released copy gave back its references to a";
    EXPECT_EQ(Count(b), before[1]);
    EXPECT_EQ(Count(m), before[2]);
  }
}

// Faces released a run at a time still leave the bank without a text nobody holds: the
// last holders of a text, whether one face or a run, take it out of the bank.
TEST(ObjectData, ReleasedFacesTakeTheirLastTextsOutOfTheBank)
{
  const char *run = "releaseRuns\\run.paa", *single = "releaseRuns\\single.paa", *kept = "releaseRuns\\kept.paa";
  // Keeps one reference outside the level, so this text must survive when the faces let go of
  // theirs.
  LockedRString holder(kept);
  {
    ObjectData level;
    // The text run is named by three textures and one material, and kept by two of each. A count
    // therefore has to add up both fields.
    AddNamedFaces(level, {run, run, run, single, kept, kept}, {nullptr, kept, kept, nullptr, nullptr, run});
    EXPECT_EQ(Count(run), 1 + 4);
    EXPECT_EQ(Count(kept), 1 + 1 + 4);
    {
      ObjectData copy(level);
      // The copy doubles the four face references, while the bank still holds just one.
      EXPECT_EQ(Count(run), 1 + 8);
    }
    EXPECT_EQ(Count(run), 1 + 4) << "a released copy leaves the source's names";
    EXPECT_EQ(Count(single), 1 + 1);
  }
  EXPECT_EQ(Count(run), 0) << "no face holds it any more: out of the bank";
  EXPECT_EQ(Count(single), 0);
  EXPECT_EQ(Count(kept), 2) << "the bank and the holder outside the level";
}
