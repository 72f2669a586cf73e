// Reads arbitrary bytes as a skeleton definition and, when they read, runs the whole
// automation against a small skeleton (point bones and a pyramid) and a textured target:
// the results are the usable bones in order and "BASE", and no point's weights add up to
// more than 255 beyond the rounding of one step per bone.
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "tools/weights/weightAutomation.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace
{
struct Levels
{
  ObjectData target, skeleton;

  Levels()
  {
    // The target: a quad and a triangle with UVs in and out of the tile, and a lone point.
    const Vector3P points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 2}, {3, 0, 0}, {9, 9, 9}};
    int32_t p = target.ReservePoints(7);
    for (const Vector3P &at : points) target.Point(p++).SetPosition(at);
    const int32_t faces[2][4] = {{0, 1, 2, 3}, {1, 4, 5, -1}};
    for (const auto &face : faces)
    {
      int32_t f = target.NewFace();
      target.Face(f).n = face[3] < 0 ? 3 : 4;
      for (int32_t k = 0; k < target.Face(f).n; ++k) target.Face(f).vs[k].point = face[k];
      for (int32_t k = 0; k < target.Face(f).n; ++k) FaceT(&target, f).SetUV(k, 1.5f * float(k) - 1.2f, -0.3f * float(k));
    }
    target.GetSelection()->Validate();

    // The skeleton: "arm" and "leg" point bones, "pyr" a pyramid along x.
    const Vector3P bones[] = {{0, 0, 0}, {1, 0, 1}, {0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, -0.5f, 0.5f},
                              {2, 0, 0}};
    p = skeleton.ReservePoints(7);
    for (const Vector3P &at : bones) skeleton.Point(p++).SetPosition(at);
    const int32_t pyramid[5][4] = {{2, 3, 4, 5}, {2, 3, 6, -1}, {3, 4, 6, -1}, {4, 5, 6, -1}, {5, 2, 6, -1}};
    for (const auto &face : pyramid)
    {
      int32_t f = skeleton.NewFace();
      skeleton.Face(f).n = face[3] < 0 ? 3 : 4;
      for (int32_t k = 0; k < skeleton.Face(f).n; ++k) skeleton.Face(f).vs[k].point = face[k];
    }
    Selection sel(&skeleton);
    sel.Validate();
    sel.SetWeightRaw(0, 255);
    skeleton.SaveNamedSel("arm", &sel);
    sel.Clear();
    sel.SetWeightRaw(0, 100);
    sel.SetWeightRaw(1, 255);
    skeleton.SaveNamedSel("leg", &sel);
    sel.Clear();
    for (int32_t i = 2; i < 7; ++i) sel.SetWeightRaw(i, 255);
    for (int32_t f = 0; f < 5; ++f) sel.SetFaceFlagRaw(f, 1);
    skeleton.SaveNamedSel("pyr", &sel);
  }
};

// A 2 x 3 mask (rows of 4 bytes) for every non-empty texture name, none for the empty one.
bool FakeMask(const char *name, MaskPicture &picture)
{
  if (!*name) return false;
  picture.width = 2, picture.height = 3, picture.pitch = 4;
  picture.pixels.resize(12);
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint8_t(i * 37 + uint8_t(name[0]));
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static Levels levels;
  std::vector<WeightBoneDef> defs;
  WeightDefResult read = ReadWeightDefinition(std::string_view(reinterpret_cast<const char *>(data), size), defs);
  if (read.error != WeightDefError::None)
  {
    if (read.errorLine < 1) std::abort();
    return 0;
  }
  for (const WeightBoneDef &def : defs)
    if (def.texture.size() > MaxTextureName || def.name.find('\n') != std::string::npos) std::abort();
  for (bool findBones : {false, true})
  {
    std::vector<NamedSelection> results;
    ComputeWeightAutomation(levels.target, levels.skeleton, defs, findBones, FakeMask, results);
    if (results.empty() || std::string_view(results.back().Name()) != "BASE") std::abort();
    for (int32_t p = 0; p < levels.target.NPoints(); ++p)
    {
      uint32_t total = 0;
      for (const NamedSelection &sel : results) total += sel.PointWeight(p);
      if (total > 255 + results.size()) std::abort();
    }
  }
  return 0;
}
