// Double polygons: plates over shared corners found, selected with a texture pattern and
// deleted, and the hashed search against the pairwise one.
#include "geometry/polygon/doublePolygons.hpp"
#include "script/ObjectTools/polygonCleanup.hpp"
#include "script/tests/objectToolsTestSupport.hpp"
#include "script/tests/pairwiseDoublePolygons.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Adds one face over points that already exist and returns its index. The list gives the corner
// order, its length becomes the corner count, and only the point index of each corner is filled
// in.
int32_t FaceOver(ObjectData &level, std::initializer_list<int32_t> points, const char *texture)
{
  int32_t f = level.ReserveFaces(1);
  FaceRecord &face = level.Face(f);
  face.n = int32_t(points.size());
  int32_t k = 0;
  for (int32_t p : points) face.vs[k++].point = p;
  face.texture.SetBanked(RString(texture));
  return f;
}

// A plate of one quad on each side over four shared points at x; the first face's index.
int32_t Plate(ObjectData &level, float x, const char *top, const char *bottom)
{
  // The two quads share their four points by index; they do not merely lie at equal positions.
  int32_t p = level.ReservePoints(4);
  level.Point(p).SetPosition(Vector3P(x, 0, 0));
  level.Point(p + 1).SetPosition(Vector3P(x + 1, 0, 0));
  level.Point(p + 2).SetPosition(Vector3P(x + 1, 0, 1));
  level.Point(p + 3).SetPosition(Vector3P(x, 0, 1));
  int32_t f = FaceOver(level, {p, p + 1, p + 2, p + 3}, top);
  // The same four corners in reverse order, so this quad faces the other way from the first.
  FaceOver(level, {p + 3, p + 2, p + 1, p}, bottom);
  return f;
}

// Lists the selected faces in ascending order, so two selections can be compared as plain vectors.
std::vector<int32_t> Flagged(const Selection &sel, int32_t n)
{
  std::vector<int32_t> out;
  for (int32_t f = 0; f < n; ++f)
    if (sel.FaceSelected(f)) out.push_back(f);
  return out;
}

Selection All(ObjectData &level)
{
  Selection all(&level);
  all.SelectAll();
  return all;
}
} // namespace

TEST(DoublePolygons, APlateOfTwoQuadsIsCleanedAwayAndItsPointsStay)
{
  ObjectData level;
  Plate(level, 0, "a.paa", "a.paa");
  AddQuad(level, 5, 0, 1, 0, "a.paa");
  // CleanDoublePolygons takes only the level, so the selection has to be set on the level first.
  level.UseSelection(0, All(level));
  CleanDoublePolygons(level);
  EXPECT_EQ(level.NFaces(), 1);
  // The plate's 4 points and the quad's 4: both faces of the plate go, but their points stay
  // behind.
  EXPECT_EQ(level.NPoints(), 8);
}

TEST(DoublePolygons, APatternKeepsOnlyPairsWhoseTexturesBothHoldIt)
{
  struct Case
  {
    const char *pattern;
    std::vector<int32_t> faces;
  };
  const Case cases[] = {
      {"wall", {}},            // only one side holds it
      {"", {0, 1, 2, 3}},      // every text holds the empty text
      {nullptr, {0, 1, 2, 3}}, // no test
      {".paa", {0, 1, 2, 3}},
      {"roof", {2, 3}},
      {"ROOF", {}}, // with case
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Plate(level, 0, "wall_co.paa", "glass_co.paa");
    Plate(level, 3, "roof_a.paa", "roof_b.paa");
    // Faces 0 and 1 are the wall plate, 2 and 3 the roof plate, and 4 this quad. It holds "roof"
    // but has no partner, so it is in none of the expected lists.
    AddQuad(level, 8, 0, 1, 0, "roof_a.paa");
    // Points start out selected too, so the zero point count below shows that the search clears
    // them.
    Selection sel = All(level);
    SelectDoublePolygons(sel, c.pattern);
    EXPECT_EQ(Flagged(sel, level.NFaces()), c.faces) << (c.pattern ? c.pattern : "(none)");
    EXPECT_EQ(sel.NPoints(), 0) << "no point weights";
  }
}

TEST(DoublePolygons, OnlyTheSelectionsFacesAreSearched)
{
  ObjectData level;
  Plate(level, 0, "a", "a");
  Selection one(&level);
  // Face 1 is the partner over the same points and stays unselected, so face 0 has nothing to pair
  // with.
  one.SetFaceFlag(0, 1);
  SelectDoublePolygons(one, nullptr);
  EXPECT_TRUE(one.IsEmpty()) << "the other side was not among the faces";
}

TEST(DoublePolygons, TheHashedSearchSelectsWhatThePairwiseOneDoesOn200RandomLevels)
{
  // The seed is fixed, so a round named in a failure can be run again.
  std::mt19937 random(118);
  const char *textures[] = {"a_co.paa", "b_co.paa", "a_nohq.paa"};
  const char *patterns[] = {nullptr, "", "a_", "co"};
  int32_t found = 0;
  for (int round = 0; round < 200; ++round)
  {
    ObjectData level;
    int32_t n = 1 + int32_t(random() % 25);
    for (int32_t i = 0; i < n; ++i)
    {
      // One of six places, 0 to 10 in steps of 2, so shapes often share a position while having
      // points of their own.
      float x = float(random() % 6) * 2;
      switch (random() % 3)
      {
      case 0: Plate(level, x, textures[random() % 3], textures[random() % 3]); break;
      case 1: AddQuad(level, x, 0, 1, 0, textures[random() % 3]); break;
      default:
      {
        // A triangle over a plate's corners when one lies there: three of its four points.
        int32_t p = int32_t(random() % uint32_t(std::max(1, level.NPoints() - 2)));
        // With N points p is at most N - 3, so p + 2 is still a valid index. In an empty level the
        // max keeps the modulus at 1 and no triangle is added.
        if (level.NPoints() >= 3) FaceOver(level, {p, p + 1, p + 2}, textures[random() % 3]);
        break;
      }
      }
    }
    Selection start(&level);
    for (int32_t f = 0; f < level.NFaces(); ++f) start.SetFaceFlag(f, random() % 5 != 0);
    const char *pattern = patterns[random() % 4];
    // Each search changes the selection it is given, so both start from a copy of the same one.
    Selection fast(start), literal(start);
    SelectDoublePolygons(fast, pattern);
    SelectDoublePolygonsPairwise(literal, pattern);
    ASSERT_EQ(Flagged(fast, level.NFaces()), Flagged(literal, level.NFaces())) << "round " << round;
    found += fast.NFaces();
  }
  // Without this the comparison could pass on levels where neither search finds anything.
  EXPECT_GT(found, 200) << "the levels hold doubles often enough to compare";
}
