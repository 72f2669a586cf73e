/*
 * Checks which texture names count as alpha and how the sort reorders faces among the slots that
 * alpha faces hold. The sort tests build small levels from textured quads, run SortAlphaFaces and
 * read the faces back slot by slot. Each quad has its own height, so the list from Heights tells
 * which quad sits in which slot. The test with crossing triangles marks its faces through their
 * flags instead.
 */
#include "base/Common/progressBar.hpp"
#include "geometry/order/alphaSort.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace MeshFixtures;

namespace
{
// A unit quad in the plane z, facing +z, with the texture; returns its face.
int32_t QuadAt(ObjectData &level, float z, const char *texture, float x = 0)
{
  // The face uses o to o + 3, so the four points must be added one after another; the comma
  // expressions keep that order.
  int32_t o = Point(level, x, 0, z);
  Point(level, x + 1, 0, z), Point(level, x + 1, 1, z), Point(level, x, 1, z);
  int32_t f = Face(level, {o, o + 1, o + 2, o + 3});
  FaceT(&level, f).SetTexture(RString(texture));
  return f;
}

// The z of each face's first vertex, in slot order. It identifies a quad from QuadAt because all
// four corners share one z.
std::vector<float> Heights(const ObjectData &level)
{
  std::vector<float> z;
  for (int32_t f = 0; f < level.NFaces(); ++f) z.push_back(level.Point(level.Face(f).vs[0].point).z);
  return z;
}
} // namespace

TEST(ObjIsFaceAlphaDefault, ReadsTheTextureFileName)
{
  struct Case
  {
    const char *texture;
    bool alpha;
  };
  // A .pac name needs _ca with something before it, so _ca.pac fails with or without a directory,
  // while leaf_CA.pac passes in either case. The dot in the directory a.b starts no extension:
  // that entry is judged by wall.tga.
  const Case cases[] = {{"glass.paa", true},       {"GLASS.PAA", true},        {"x\\y\\glass.paa", true},
                        {"leaf_ca.pac", true},     {"data\\leaf_CA.pac", true}, {"wall.pac", false},
                        {"_ca.pac", false},        {"data\\_ca.pac", false},    {"leaf_ca", true},
                        {"leafca", false},         {"", false},                 {"a.b\\wall.tga", false}};
  ObjectData level;
  QuadAt(level, 0, "");
  ObjIsFaceAlphaDefault test;
  for (const Case &c : cases)
  {
    FaceT(&level, 0).SetTexture(RString(c.texture));
    EXPECT_EQ(test.IsFaceAlpha(FaceT(&level, 0)), c.alpha) << c.texture;
  }
}

TEST(SortAlphaFaces, TheFaceBehindTheOtherGivesWayAndOtherFacesKeepTheirSlots)
{
  ObjectData level;
  QuadAt(level, 0, "a.paa");
  QuadAt(level, 5, "wall.tga");
  QuadAt(level, 1, "b.paa");
  SortAlphaFaces(level, ObjIsFaceAlphaDefault(), nullptr);
  // The alpha quads hold slots 0 and 2 and trade places; the wall at z 5 keeps slot 1 between
  // them.
  EXPECT_EQ(Heights(level), (std::vector<float>{1, 5, 0}))
      << "the quad at z 0 lies behind the one at z 1 and moves to the later alpha slot";
}

// A named selection keeps naming the faces it named: its flags move with them rather than
// staying with the slots, where they would name whatever face the sort put there.
TEST(SortAlphaFaces, NamedSelectionsFollowTheirFaces)
{
  ObjectData level;
  QuadAt(level, 0, "a.paa");
  QuadAt(level, 5, "wall.tga");
  QuadAt(level, 1, "b.paa");
  Selection glass(&level);
  glass.Validate();
  glass.SetFaceFlag(0, 1);
  ASSERT_TRUE(level.SaveNamedSel("glass", &glass));
  SortAlphaFaces(level, ObjIsFaceAlphaDefault(), nullptr);
  const Selection *named = level.GetNamedSelByName("glass");
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(named->FaceSelected(0));
  EXPECT_TRUE(named->FaceSelected(2)) << "the quad at z 0 moved to slot 2 and its flag with it";
}

TEST(SortAlphaFaces, NothingMovesWithoutAlphaFacesOrWhenTheSelectionHasNone)
{
  ObjectData level;
  QuadAt(level, 0, "a.tga");
  QuadAt(level, 1, "b.tga");
  SortAlphaFaces(level, ObjIsFaceAlphaDefault(), nullptr);
  EXPECT_EQ(Heights(level), (std::vector<float>{0, 1}));

  ObjectData alpha;
  QuadAt(alpha, 0, "a.paa");
  QuadAt(alpha, 1, "b.paa");
  QuadAt(alpha, 2, "c.tga");
  Selection none(&alpha);
  // Only the plain face is selected, so the two alpha quads stay put, although a sort of the whole
  // level would swap them.
  none.SetFaceFlag(2, 1);
  SortAlphaFaces(alpha, ObjIsFaceAlphaDefault(), &none);
  EXPECT_EQ(Heights(alpha), (std::vector<float>{0, 1, 2}));
}

TEST(SortAlphaFaces, CrossingFacesEndAndKeepTheSameSlots)
{
  // Random triangles through a small box cross each other's planes in cycles.
  std::mt19937 random(108);
  std::uniform_real_distribution<float> at(-1, 1);
  ObjectData level;
  for (int32_t f = 0; f < 60; ++f)
  {
    int32_t o = Point(level, at(random), at(random), at(random));
    Point(level, at(random), at(random), at(random)), Point(level, at(random), at(random), at(random));
    Face(level, {o, o + 1, o + 2});
    FaceT(&level, f).SetTexture(RString(f % 4 == 0 ? "wall.tga" : "glass.paa"));
    // The flags carry the index the face was made with, so it can be recognised in whatever slot
    // it ends.
    level.Face(f).flags = uint32_t(f);
  }
  SortAlphaFaces(level, ObjIsFaceAlphaDefault(), nullptr);
  std::vector<uint32_t> ids;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    ids.push_back(level.Face(f).flags);
    if (f % 4 == 0)
    {
      EXPECT_EQ(level.Face(f).flags, uint32_t(f)) << "a plain face keeps its slot";
    }
  }
  // Once sorted, the ids must be 0 to 59 again, which means no face was lost or written twice. The
  // order among the alpha faces is left open, since a cycle has no right one.
  std::sort(ids.begin(), ids.end());
  for (int32_t f = 0; f < level.NFaces(); ++f) EXPECT_EQ(ids[f], uint32_t(f));
}

TEST(SortAlphaFaces, AStopRequestWritesTheOrderReachedSoFar)
{
  ObjectData level;
  QuadAt(level, 0, "a.paa");
  QuadAt(level, 1, "b.paa");
  ProgressBar<int> outer(1);
  GetProgressFunctions()->RequestStop();
  SortAlphaFaces(level, ObjIsFaceAlphaDefault(), nullptr);
  // A completed sort would give 1, 0 here, so the unchanged order shows that the stop took effect.
  EXPECT_EQ(Heights(level), (std::vector<float>{0, 1})) << "stopped before the first slot was filled";
}
