// Joining triangles into quads: the indexed walk against the plain all-pairs walk.
#include "levelBuilder.hpp"
#include "squarizeAllPairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Random levels of the shapes that pair up or nearly do: flat grids and fans of
// triangles in any vertex order, bent pairs, edges whose two sides differ in normal or
// UV, degenerate triangles, lines and quads, with selections partly set and UV sets and
// selections of other lengths than the face count.
struct LevelMaker
{
  std::mt19937 rng;
  explicit LevelMaker(uint32_t seed) : rng(seed) {}
  int32_t Below(int32_t n) { return int32_t(rng() % uint32_t(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }

  void Triangle(ObjectData &level, int32_t p, int32_t q, int32_t r)
  {
    int32_t c[3] = {p, q, r};
    if (Chance(30)) std::swap(c[1], c[2]);
    int32_t turn = Below(3);
    AddFace(level, {c[turn], c[(turn + 1) % 3], c[(turn + 2) % 3]});
  }

  void Grid(ObjectData &level, bool bent)
  {
    int32_t w = 2 + Below(5), h = 1 + Below(4), base = level.NPoints();
    float z0 = float(Below(3));
    for (int32_t j = 0; j <= h; ++j)
      for (int32_t i = 0; i <= w; ++i)
        AddPoint(level, float(i), float(j), z0 + (bent && Chance(30) ? 0.3f * float(Below(3)) : 0.0f));
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
      {
        int32_t p = base + j * (w + 1) + i, q = p + 1, r = p + w + 2, s = p + w + 1;
        if (Chance(10))
          AddFace(level, {p, q, r, s});
        else if (Chance(50))
          Triangle(level, p, q, r), Triangle(level, p, r, s);
        else
          Triangle(level, p, q, s), Triangle(level, q, r, s);
      }
  }

  void Fan(ObjectData &level)
  {
    int32_t n = 3 + Below(8), hub = AddPoint(level, 0, 0, 5);
    int32_t first = level.NPoints();
    for (int32_t i = 0; i < n; ++i)
    {
      float angle = 6.2831853f * float(i) / float(n);
      AddPoint(level, std::cos(angle), std::sin(angle), 5);
    }
    for (int32_t i = 0; i < n; ++i) Triangle(level, hub, first + i, first + (i + 1) % n);
  }

  void Odd(ObjectData &level)
  {
    int32_t n = level.NPoints();
    if (n < 3) return;
    switch (Below(4))
    {
    case 0: AddFace(level, {Below(n), Below(n)}); break;
    case 1:
    {
      int32_t p = Below(n);
      AddFace(level, {p, p, Below(n)});
      break;
    }
    case 2: AddFace(level, {Below(n)}); break;
    default: Triangle(level, Below(n), Below(n), Below(n)); break;
    }
  }

  void Flags(ObjectData &level, Selection &sel, int32_t percent)
  {
    int32_t faces = level.NFaces() + Below(3) - 1;
    sel.ValidateFaces(std::max(faces, 0));
    for (int32_t f = 0; f < sel.FaceCount(); ++f) sel.SetFaceFlagRaw(f, Chance(percent) ? uint8_t(1 + Below(2)) : 0);
  }

  ObjectData Make()
  {
    ObjectData level;
    int32_t shapes = 1 + Below(4);
    for (int32_t s = 0; s < shapes; ++s)
    {
      int32_t kind = Below(4);
      if (kind == 0)
        Fan(level);
      else
        Grid(level, kind == 1);
    }
    for (int32_t k = Below(4); k > 0; --k) Odd(level);
    // Faces in random order, so the pairs meet at any distance.
    std::vector<FaceRecord> faces;
    for (int32_t f = 0; f < level.NFaces(); ++f) faces.push_back(level.Face(f));
    std::shuffle(faces.begin(), faces.end(), rng);
    for (int32_t f = 0; f < level.NFaces(); ++f) level.Face(f) = faces[size_t(f)];

    int32_t normals = Below(3);
    for (int32_t k = 0; k < normals; ++k) level.AddNormal(Vector3P(0, 0, 1));
    for (int32_t f = 0; f < level.NFaces() && normals > 1; ++f)
      for (int32_t k = 0; k < level.Face(f).n; ++k) level.Face(f).vs[k].normal = Chance(10) ? 1 : 0;

    int32_t sets = Below(3);
    for (int32_t s = 0; s < sets; ++s)
    {
      UVSet *set = level.GetUVSet(s) ? level.GetUVSet(s) : level.AddUVSet(s);
      // Short sets end before the last faces; their missing pairs read as zero.
      int32_t upTo = Chance(30) ? Below(level.NFaces() + 1) : level.NFaces();
      for (int32_t f = 0; f < upTo; ++f)
        for (int32_t k = 0; k < std::min(level.Face(f).n, 4); ++k)
        {
          const PointRecord &p = level.Point(level.Face(f).vs[k].point);
          float jitter = Chance(5) ? 0.5f : 0.0f;
          set->SetUV(k, f, UVPair{p.x * 0.25f + jitter, p.y * 0.25f});
        }
    }
    if (sets > 0) level.SetActiveUVSet(Below(sets));

    Flags(level, *level.GetSelection(), Chance(20) ? 100 : 80);
    Flags(level, *level.GetHidden(), 20);
    Flags(level, *level.GetLocked(), 10);
    for (int32_t k = Below(3); k > 0; --k)
    {
      Selection sel(&level);
      Flags(level, sel, 40);
      level.SaveNamedSel(("part" + std::to_string(k)).c_str(), &sel);
    }
    if (Chance(50)) level.SetDirty();
    return level;
  }
};

std::string Bytes(ObjectData &level)
{
  std::ostringstream out;
  level.SaveBinary(out, false, false, false);
  return out.str();
}

// Every field the walk can touch, before the writer validates anything.
void ExpectSameLevel(const ObjectData &fast, const ObjectData &slow, uint32_t seed)
{
  ASSERT_EQ(fast.NFaces(), slow.NFaces()) << "seed " << seed;
  ASSERT_EQ(fast.NNormals(), slow.NNormals()) << "seed " << seed;
  EXPECT_EQ(fast.IsDirty(), slow.IsDirty()) << "seed " << seed;
  for (int32_t f = 0; f < fast.NFaces(); ++f)
  {
    const FaceRecord &x = fast.Face(f), &y = slow.Face(f);
    ASSERT_EQ(x.n, y.n) << "seed " << seed << " face " << f;
    for (int32_t k = 0; k < 4; ++k)
    {
      EXPECT_EQ(x.vs[k].point, y.vs[k].point) << "seed " << seed << " face " << f << " vertex " << k;
      EXPECT_EQ(x.vs[k].normal, y.vs[k].normal) << "seed " << seed << " face " << f << " vertex " << k;
    }
    EXPECT_EQ(x.flags, y.flags);
  }
  ASSERT_EQ(fast.NUVSets(), slow.NUVSets());
  for (int32_t s = 0; s < fast.NUVSets(); ++s)
  {
    const AutoArray<UVPair> &x = fast.GetUVSetAt(s)->Coords(), &y = slow.GetUVSetAt(s)->Coords();
    ASSERT_EQ(x.Size(), y.Size()) << "seed " << seed << " UV set " << s;
    for (int32_t i = 0; i < x.Size(); ++i) EXPECT_TRUE(x[i] == y[i]) << "seed " << seed << " UV slot " << i;
  }
  auto sameFlags = [&](const Selection &x, const Selection &y, const char *what) {
    ASSERT_EQ(x.FaceCount(), y.FaceCount()) << "seed " << seed << " " << what;
    for (int32_t f = 0; f < x.FaceCount(); ++f) EXPECT_EQ(x.FaceFlag(f), y.FaceFlag(f)) << "seed " << seed << " " << what;
  };
  sameFlags(*fast.GetSelection(), *slow.GetSelection(), "selection");
  sameFlags(*fast.GetHidden(), *slow.GetHidden(), "hidden");
  sameFlags(*fast.GetLocked(), *slow.GetLocked(), "locked");
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
  {
    const NamedSelection *x = fast.GetNamedSelConst(i), *y = slow.GetNamedSelConst(i);
    ASSERT_EQ(x == nullptr, y == nullptr);
    if (x) sameFlags(*x, *y, "named selection");
  }
}
// Sets a file may bring that do not each fit a slot of their own in a detached face: more
// sets than it has slots, two sets of one id, a negative id. Each set's pairs differ from
// every other's, so a pair written to the wrong set shows.
enum class OddSets
{
  Many,
  SharedId,
  NegativeId
};

void AddOddSets(ObjectData &level, OddSets kind, int32_t active)
{
  int32_t first = level.NUVSets(), wanted = kind == OddSets::Many ? 13 : first + 2;
  for (int32_t id = 20; level.NUVSets() < wanted; ++id) level.AddUVSet(id);
  for (int32_t s = first; s < level.NUVSets(); ++s)
  {
    UVSet *set = level.GetUVSetAt(s);
    for (int32_t f = 0; f < level.NFaces(); ++f)
      for (int32_t k = 0; k < std::min(level.Face(f).n, 4); ++k)
      {
        const PointRecord &p = level.Point(level.Face(f).vs[k].point);
        set->SetUV(k, f, UVPair{p.x * 0.25f + 0.125f * float(s), p.y * 0.25f});
      }
  }
  if (kind == OddSets::SharedId) level.GetUVSetAt(wanted - 1)->SetId(level.GetUVSetAt(wanted - 2)->GetId());
  if (kind == OddSets::NegativeId) level.GetUVSetAt(wanted - 1)->SetId(-3);
  level.SetActiveUVSet(level.GetUVSetAt(active % level.NUVSets())->GetId());
}

// Squarize and the all-pairs walk over the levels of seeds 1 to `seeds`, each made twice
// (a copy would validate the selections' lengths) and changed alike by `adjust`: the
// levels must come out the same; the count of faces joined.
template <class Adjust>
int32_t JoinedAlike(uint32_t seeds, Adjust adjust)
{
  int32_t joined = 0;
  for (uint32_t seed = 1; seed <= seeds; ++seed)
  {
    ObjectData fast = LevelMaker(seed).Make(), slow = LevelMaker(seed).Make();
    adjust(fast, seed), adjust(slow, seed);
    int32_t before = fast.NFaces();
    fast.Squarize();
    SquarizeAllPairs(slow);
    joined += before - fast.NFaces();
    ExpectSameLevel(fast, slow, seed);
    if (testing::Test::HasFailure()) break;
    EXPECT_EQ(Bytes(fast), Bytes(slow)) << "seed " << seed;
  }
  return joined;
}
} // namespace

TEST(Squarize, JoinsTheSamePairsInTheSameWayAsTheAllPairsWalk)
{
  EXPECT_GT(JoinedAlike(400, [](ObjectData &, uint32_t) {}), 1000)
      << "the random levels must pair up often to test anything";
}

TEST(Squarize, JoinsTheSameWayWhateverIdsTheUVSetsHave)
{
  for (OddSets kind : {OddSets::Many, OddSets::SharedId, OddSets::NegativeId})
  {
    int32_t joined = JoinedAlike(60, [&](ObjectData &level, uint32_t seed) { AddOddSets(level, kind, int32_t(seed)); });
    if (testing::Test::HasFailure()) return;
    EXPECT_GT(joined, 100) << "kind " << int(kind);
  }
}

TEST(Squarize, KeepsLinesAndPointsAndLeavesAnUnselectedLevelAlone)
{
  ObjectData level;
  level.AddNormal(Vector3P(0, 0, 1));
  AddUnitSquare(level);
  AddFace(level, {0, 1});
  AddFace(level, {2});
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 2, 3});
  ObjectData untouched(level);
  level.Squarize();
  EXPECT_EQ(Bytes(level), Bytes(untouched)) << "nothing selected: nothing joined";

  level.GetSelection()->SelectAll();
  level.Squarize();
  ASSERT_EQ(level.NFaces(), 3);
  EXPECT_EQ(level.Face(0).n, 2);
  EXPECT_EQ(level.Face(1).n, 1);
  EXPECT_EQ(level.Face(2).n, 4);
}
