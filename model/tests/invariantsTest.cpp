/*
 * Runs long random sequences of edits on a level and checks it after every step. RunSequence sets
 * up a level, then alternates Step with CheckCounts and, in identity mode, CheckIdentities, and
 * also checks a fresh copy of the level each time. New points and faces come from Levels, which
 * tags them with running ids. The named selections "ids" and "odd" must exist before the first of
 * them is added, because the tags are written there only if the selection is found.
 */
#include "levelBuilder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// Random sequences of editing operations. Every point carries its identity in its x,
// its mass, its position in every phase and its weight in the named selection "ids";
// every face in its texture name, its first u in set 0 and its flag in "odd". After
// each step every per-point and per-face array must have the counts, and every value
// must still belong to its point or face.
namespace
{
// One random source and one pair of id counters per sequence. A level built for merging draws from
// the same counters, so its ids do not clash with those already in use.
struct Levels
{
  std::mt19937 random;
  int nextPoint = 0;
  int nextFace = 0;

  explicit Levels(uint32_t seed) : random(seed) {}
  // Gives 0 for an empty range, where the modulo would divide by zero. 0 is no valid index then,
  // so callers check the count before they use it as one.
  int Below(int n) { return n <= 0 ? 0 : int(random() % uint32_t(n)); }

  void AddTrackedPoints(ObjectData &level, int n)
  {
    int first = level.ReservePoints(n);
    NamedSelection *ids = level.GetNamedSelByName("ids");
    for (int i = first; i < first + n; ++i)
    {
      int id = nextPoint++;
      level.Point(i) = PointRecord(Vector3P(float(id), float(Below(5)), 0), 0);
      level.Mass()[i] = float(id);
      for (int k = 0; k < level.NAnimations(); ++k) level.GetAnimation(k)->Values()[i] = Vector3P(float(id), float(k), 1);
      // Stays within 1 to 255 and so never reads as unselected: id 254 gives 255 and id 255 starts
      // again at 1.
      if (ids) ids->SetWeightRaw(i, uint8_t(id % 255 + 1));
    }
  }

  void AddTrackedFace(ObjectData &level)
  {
    if (level.NPoints() < 3) return;
    int id = nextFace++;
    int n = Below(2) && level.NPoints() >= 4 ? 4 : 3;
    int f = level.NewFace();
    FaceRecord &face = level.Face(f);
    face.n = n;
    std::vector<int> points(level.NPoints());
    std::iota(points.begin(), points.end(), 0);
    for (int k = 0; k < n; ++k)
    {
      // A partial shuffle: position k takes one of the points not yet used, so a face never names
      // a point twice. With 5 points and k = 2 the choice is among positions 2 to 4.
      std::swap(points[k], points[k + Below(int(points.size()) - k)]);
      face.vs[k].point = points[k];
    }
    // CheckIdentities skips the letter and reads the number after it, so "f12" gives 12.
    face.texture.SetText(("f" + std::to_string(id)).c_str());
    FaceT(&level, f).SetUV(0, float(id), 0);
    NamedSelection *odd = level.GetNamedSelByName("odd");
    if (odd) odd->SetFaceFlagRaw(f, uint8_t(id & 1));
  }

  void RandomSelection(ObjectData &level, Selection &sel, int percent)
  {
    sel.Validate();
    // Points and faces are drawn independently, so a face can be selected while its points are
    // not, and the other way round.
    for (int i = 0; i < level.NPoints(); ++i) sel.SetWeightRaw(i, Below(100) < percent ? uint8_t(1 + Below(255)) : 0);
    for (int f = 0; f < level.NFaces(); ++f) sel.SetFaceFlagRaw(f, Below(100) < percent ? 1 : 0);
  }
};

void CheckCounts(const ObjectData &level)
{
  int nPoints = level.NPoints(), nFaces = level.NFaces();
  // A failed ASSERT leaves only the function it is in, here the lambda; CheckCounts goes on, and
  // RunSequence notices the failure afterwards.
  auto check = [&](const Selection &sel, const char *what) {
    ASSERT_EQ(sel.PointCount(), nPoints) << what;
    ASSERT_EQ(sel.FaceCount(), nFaces) << what;
  };
  check(*level.GetSelection(), "current");
  check(*level.GetHidden(), "hidden");
  check(*level.GetLocked(), "locked");
  for (int i = 0; i < ObjectData::MaxNamedSel; ++i)
    if (level.GetNamedSelConst(i)) check(*level.GetNamedSelConst(i), level.NamedSelName(i));
  ASSERT_EQ(level.Mass().Size(), nPoints);
  for (int k = 0; k < level.NAnimations(); ++k) ASSERT_EQ(level.GetAnimation(k)->Size(), nPoints);
  for (int f = 0; f < nFaces; ++f)
  {
    const FaceRecord &face = level.Face(f);
    ASSERT_TRUE(face.n == 3 || face.n == 4) << "face " << f;
    for (int k = 0; k < face.n; ++k)
    {
      ASSERT_GE(face.vs[k].point, 0);
      ASSERT_LT(face.vs[k].point, nPoints);
      ASSERT_GE(face.vs[k].normal, 0);
      ASSERT_LT(face.vs[k].normal, level.NNormals()) << "every vertex names a normal that exists";
    }
  }
  for (int i = 0; i < level.NSharpEdges(); ++i)
  {
    const SharpEdge &edge = level.GetSharpEdge(i);
    ASSERT_LT(edge.a, edge.b);
    ASSERT_LT(edge.b, nPoints);
    if (i > 0) { ASSERT_TRUE(level.GetSharpEdge(i - 1) < edge) << "sorted without duplicates"; }
  }
  // A set may be shorter than four pairs per face, since it grows when written, but pairs of
  // deleted faces must not linger past the end.
  for (int s = 0; s < level.NUVSets(); ++s) ASSERT_LE(level.GetUVSetAt(s)->Size(), 4 * nFaces);
}

void CheckIdentities(const ObjectData &level)
{
  const NamedSelection *ids = level.GetNamedSelConst(level.FindNamedSel("ids"));
  const NamedSelection *odd = level.GetNamedSelConst(level.FindNamedSel("odd"));
  for (int i = 0; i < level.NPoints(); ++i)
  {
    // The id is read from x and all other values are measured against it, so a step that changes x
    // has no place in identity mode.
    int id = int(level.Point(i).x);
    ASSERT_EQ(level.Mass()[i], float(id)) << "mass of point " << i;
    ASSERT_EQ(ids->PointWeight(i), id % 255 + 1) << "weight of point " << i;
    for (int k = 0; k < level.NAnimations(); ++k)
      ASSERT_EQ(level.GetAnimation(k)->Values()[i].x, float(id)) << "phase " << k << " of point " << i;
  }
  for (int f = 0; f < level.NFaces(); ++f)
  {
    int id = std::atoi(level.Face(f).texture.Data() + 1);
    ASSERT_EQ(level.GetUVSet(0)->GetUV(0, f).u, float(id)) << "coordinates of face " << f;
    ASSERT_EQ(odd->FaceFlag(f), id & 1) << "flag of face " << f;
  }
}

// One random step; identity keeps to the steps whose results are fixed per point.
void Step(Levels &g, ObjectData &level, bool identity)
{
  // Operations 12 to 14 split and join faces or merge points, after which an id no longer belongs
  // to one point or face; they run only when counts alone are checked.
  int op = g.Below(identity ? 12 : 15);
  switch (op)
  {
  case 0: g.AddTrackedPoints(level, 1 + g.Below(20)); break;
  case 1:
    for (int i = g.Below(10); i >= 0; --i) g.AddTrackedFace(level);
    break;
  case 2:
    if (level.NPoints()) level.DeletePoint(g.Below(level.NPoints()));
    break;
  case 3:
    if (level.NFaces()) level.DeleteFace(g.Below(level.NFaces()));
    break;
  case 4: g.RandomSelection(level, *level.GetSelection(), 20); level.SelectionDelete(); break;
  case 5:
  {
    Selection sel(&level);
    g.RandomSelection(level, sel, 15);
    if (g.Below(2))
      level.SelectionDeleteFaces(&sel);
    else
      level.SelectionDelete(&sel);
    break;
  }
  case 6:
  {
    std::vector<int> order(level.NPoints());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), g.random);
    // A shuffled 0 to n - 1 is a true permutation. The checks hold whichever way the array is
    // read, as each value only has to move with its point.
    level.PermutePoints(order.data());
    break;
  }
  case 7:
  {
    ObjectData other;
    // CheckCounts wants every vertex to name an existing normal, so the source has one before it
    // gets faces.
    other.AddNormal(Vector3P(0, 1, 0));
    other.SaveNamedSel("ids");
    other.SaveNamedSel("odd");
    // Phases come before points, so that AddTrackedPoints can write the ids into each of them.
    for (int k = 0; k < level.NAnimations(); ++k) other.AddAnimation(*level.GetAnimation(k));
    g.AddTrackedPoints(other, 3 + g.Below(10));
    for (int i = g.Below(6); i >= 0; --i) g.AddTrackedFace(other);
    int before = level.NPoints();
    level.Merge(other, g.Below(2) ? "merged" : nullptr);
    // The level's phases take the source's current positions: the identities still hold.
    for (int i = before; i < level.NPoints(); ++i)
      for (int k = 0; k < level.NAnimations(); ++k) ASSERT_EQ(level.GetAnimation(k)->Values()[i].x, level.Point(i).x);
    break;
  }
  case 8:
  {
    int before = level.NPoints();
    g.RandomSelection(level, *level.GetSelection(), 30);
    // Replaces the random choice of points with the points of the selected faces before these are
    // detached.
    level.SelectPointsFromFaces();
    level.DetachSelectedFaces();
    // A split point starts without mass.
    for (int i = before; i < level.NPoints(); ++i) level.Mass()[i] = level.Point(i).x;
    break;
  }
  case 9:
    if (level.NPoints() > 1)
    {
      int a = g.Below(level.NPoints()), b = g.Below(level.NPoints());
      // An edge from a point to itself would break the a < b that CheckCounts asks for; the order
      // of the two does not matter.
      if (a != b) level.AddSharpEdge(a, b);
    }
    break;
  case 10: level.RecalcNormals(); break;
  case 11:
  {
    if (level.NAnimations() < 3)
    {
      AnimationPhase phase(&level);
      phase.SetTime(float(level.NAnimations()));
      level.AddAnimation(phase);
      // The ids go into the phase the level holds, which is the one the checks read, and not into
      // the local one.
      AnimationPhase *added = level.GetAnimation(level.NAnimations() - 1);
      for (int i = 0; i < level.NPoints(); ++i) added->Values()[i] = Vector3P(level.Point(i).x, 0, 1);
    }
    level.AddUVSet(-1);
    break;
  }
  case 12: g.RandomSelection(level, *level.GetSelection(), 40); level.Triangulate(g.Below(2)); break;
  case 13:
    level.GetSelection()->SelectAll();
    level.Squarize();
    break;
  case 14:
  {
    level.UseAnimation(-1);
    Selection sel(&level);
    g.RandomSelection(level, sel, 50);
    level.MergePoints(g.Below(2), &sel, 0.5 + g.Below(3));
    break;
  }
  }
}

void RunSequence(uint32_t seed, bool identity, int steps)
{
  Levels g(seed);
  ObjectData level;
  level.AddNormal(Vector3P(0, 1, 0));
  level.SaveNamedSel("ids");
  level.SaveNamedSel("odd");
  for (int step = 0; step < steps; ++step)
  {
    Step(g, level, identity);
    // A step can leave the level without normals, and faces added later need one to name.
    if (!level.NNormals()) level.AddNormal(Vector3P(0, 1, 0));
    CheckCounts(level);
    if (identity) CheckIdentities(level);
    // The flag stays set for the rest of the test, so later seeds stop after their first step too;
    // the first seed and step reported are the ones to replay.
    if (testing::Test::HasFatalFailure())
    {
      ADD_FAILURE() << "seed " << seed << ", step " << step;
      return;
    }
    ObjectData copy(level);
    CheckCounts(copy);
  }
}
} // namespace

TEST(LevelInvariants, ValuesFollowTheirPointsAndFacesThroughRandomEdits)
{
  // Seeds are fixed, so a failing sequence can be run again.
  for (uint32_t seed = 1; seed <= 30; ++seed) RunSequence(seed, true, 200);
}

TEST(LevelInvariants, CountsHoldThroughEveryOperation)
{
  for (uint32_t seed = 100; seed <= 130; ++seed) RunSequence(seed, false, 200);
}
