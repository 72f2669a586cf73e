// Every reorder of faces keeps each face's flag in every selection.
#include "geometry/order/alphaSort.hpp"
#include "geometry/order/faceSections.hpp"
#include "geometry/order/optimize.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace MeshFixtures;

namespace
{
// A random level whose face flags hold each face's identity (index + 1), with random
// textures (some alpha), random flags in the current, hidden and locked selections and
// in three named selections, and the face's identity in its first coordinate.
void RandomLevel(ObjectData &level, std::mt19937 &random, int32_t faces)
{
  // These six entries match pick's range of 0 to 5, so a name added here is never drawn until that
  // range grows with it.
  static const char *const textures[] = {"a_co.paa", "b_ca.tga", "c.tga", "d_nohq.paa", "e.tga", ""};
  std::uniform_real_distribution<float> at(-1, 1);
  std::uniform_int_distribution<int32_t> pick(0, 5), coin(0, 1);
  // Far fewer points than face corners, so faces share points: 5 faces give 3 + 2 = 5 points for
  // at least 15 corners.
  int32_t nPoints = 3 + faces / 2;
  for (int32_t i = 0; i < nPoints; ++i) Point(level, at(random), at(random), at(random));
  std::uniform_int_distribution<int32_t> point(0, nPoints - 1);
  for (int32_t f = 0; f < faces; ++f)
  {
    int32_t n = 3 + coin(random);
    int32_t g = Face(level, {});
    level.Face(g).n = n;
    for (int32_t k = 0; k < n; ++k) level.Face(g).vs[k].point = point(random);
    // The identity starts at 1 so that a face whose flags were lost, and read 0, turns into index
    // -1 in the test and fails there.
    level.Face(g).flags = uint32_t(f + 1);
    FaceT face(&level, g);
    face.SetTexture(RString(textures[pick(random)]));
    // The same number goes into the mapping, which lets the test see whether the texture
    // coordinates travelled with the face flags.
    face.SetUV(0, float(f + 1), 0);
  }
  for (int32_t s = 0; s < 3; ++s)
  {
    Selection named(&level);
    for (int32_t f = 0; f < faces; ++f) named.SetFaceFlag(f, uint8_t(coin(random)));
    level.SaveNamedSel(("part" + std::to_string(s)).c_str(), &named);
  }
  for (Selection *sel : {level.GetSelection(), level.GetHidden(), level.GetLocked()})
    for (int32_t f = 0; f < faces; ++f) sel->SetFaceFlag(f, uint8_t(coin(random)));
}

// The order is fixed (current, hidden, locked, part0 to part2), so one index names the same
// selection in two levels' lists.
std::vector<const Selection *> AllSelections(ObjectData &level)
{
  std::vector<const Selection *> all = {level.GetSelection(), level.GetHidden(), level.GetLocked()};
  for (int32_t s = 0; s < 3; ++s) all.push_back(level.GetNamedSelByName(("part" + std::to_string(s)).c_str()));
  return all;
}
} // namespace

TEST(FaceReorder, EveryFaceKeepsItsFlagsInEverySelectionThroughEveryReorder)
{
  const std::pair<const char *, std::function<void(ObjectData &)>> reorders[] = {
      {"texture order", [](ObjectData &l) { SortFacesByTexture(l); }},
      {"alpha sort", [](ObjectData &l) { SortAlphaFaces(l, ObjIsFaceAlphaDefault(), nullptr); }},
      {"alpha sort of the selected", [](ObjectData &l) { SortAlphaFaces(l, ObjIsFaceAlphaDefault(), l.GetSelection()); }},
      {"optimisation", [](ObjectData &l) { Optimize(l); }},
  };
  // A fixed seed repeats the same levels on each run of a build; the generator is carried on, so
  // each reorder gets a different level.
  std::mt19937 random(2028);
  for (int32_t round = 0; round < 20; ++round)
    for (const auto &[name, reorder] : reorders)
    {
      ObjectData level;
      RandomLevel(level, random, 5 + round * 3);
      // The copy must be taken before the reorder: it is the record of which flags each old face
      // index had.
      ObjectData before(level);
      reorder(level);
      auto was = AllSelections(before), now = AllSelections(level);
      for (int32_t f = 0; f < level.NFaces(); ++f)
      {
        // The stored identity leads back to the old index: a face now at 0 with flags 4 was face
        // 3, so its flags are compared with face 3's in the copy.
        int32_t old = int32_t(level.Face(f).flags) - 1;
        ASSERT_GE(old, 0);
        for (size_t s = 0; s < now.size(); ++s)
          ASSERT_EQ(now[s]->FaceFlag(f), was[s]->FaceFlag(old)) << name << ", round " << round << ", selection " << s;
        if (std::string(name) != "optimisation")
        {
          ASSERT_EQ(FaceT(&level, f).GetU(0), float(old + 1)) << name << ": the mapping went with the face";
        }
      }
    }
}
