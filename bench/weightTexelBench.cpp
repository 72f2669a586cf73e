// Texel measuring of 1e5 faces over 1..1000 textures against a plain pass computing both
// triangle areas of every face ("plain", at most 3), with the growth fitted over the faces
// ("exponent", at most 1.2) and over the textures ("textures", about 1); the weight
// automation with 50 point bones against a plain loop over the same bone-point pairs
// ("plain", at most 2) and its growth over the target points ("exponent", at most 1.1).
#include "bench/benchTiming.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "tools/texel/texelMeasure.hpp"
#include "tools/weights/weightAutomation.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

namespace
{
// A grid of quads with UVs, the textures dealt round.
ObjectData TexturedGrid(int32_t faces, int32_t textures)
{
  ObjectData level;
  // Rounded up so that the grid has room for all the faces: 100000 give a side of 317 and 318 x
  // 318 points, and the last cells stay without a face.
  int32_t side = int32_t(std::ceil(std::sqrt(double(faces))));
  level.ReservePoints((side + 1) * (side + 1));
  for (int32_t y = 0; y <= side; ++y)
    for (int32_t x = 0; x <= side; ++x) level.Point(y * (side + 1) + x).SetPosition({float(x), float(y), 0.01f * float(x % 7)});
  level.ReserveFaces(faces);
  for (int32_t f = 0; f < faces; ++f)
  {
    int32_t x = f % side, y = f / side, p = y * (side + 1) + x;
    FaceRecord &face = level.Face(f);
    face.n = 4;
    // Corners go row by row, not round the quad: with a side of 317, face 0 has points 0, 1, 318
    // and 319. Corners 1 and 2 are thus the diagonal shared by both triangles in PlainAreas, and
    // the UVs below follow the same order.
    face.vs[0].point = p, face.vs[1].point = p + 1, face.vs[2].point = p + side + 1, face.vs[3].point = p + side + 2;
    FaceT t(&level, f);
    // Neighbours in a row differ in texture unless there is only one; 1000 textures over 100000
    // faces leave 100 faces to each.
    t.SetTexture(RString(("tex\\t" + std::to_string(f % textures) + ".tga").c_str()));
    t.SetUV(0, 0, 0), t.SetUV(1, 0.1f, 0), t.SetUV(2, 0, 0.1f), t.SetUV(3, 0.1f, 0.1f);
  }
  level.GetSelection()->Validate();
  return level;
}

// Both triangle areas of every face, model and texture, with the sizes at hand.
float PlainAreas(const ObjectData &level)
{
  const UVSet *uvs = level.GetActiveUVSet();
  float total = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    static constexpr int32_t Tri[2][3] = {{0, 1, 2}, {3, 1, 2}};
    for (const auto &t : Tri)
    {
      const Vector3P &a = level.Point(face.vs[t[0]].point), &b = level.Point(face.vs[t[1]].point),
                     &c = level.Point(face.vs[t[2]].point);
      UVPair ua = uvs->GetUV(t[0], f), ub = uvs->GetUV(t[1], f), uc = uvs->GetUV(t[2], f);
      float m = TriangleArea(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
      // 256 is the size that the callback in TexelMeasuring reports. UV steps of 0.1 make
      // triangles with legs of 25.6 texels, so the divisor is not zero on this grid.
      float x = TriangleArea(ua.u * 256, ua.v * 256, 0, ub.u * 256, ub.v * 256, 0, uc.u * 256, uc.v * 256, 0);
      total += m / x;
    }
  }
  return total;
}

void TexelMeasuring(benchmark::State &state)
{
  // Static because the library calls this function anew for each argument pair, while a growth
  // figure needs the times of earlier calls.
  static std::map<int64_t, double> byFaces;
  static std::map<int64_t, double> byTextures;
  int32_t faces = int32_t(state.range(0)), textures = int32_t(state.range(1));
  ObjectData level = TexturedGrid(faces, textures);
  TexelSettings settings;
  ResetTexelRange(settings);
  // A constant answer keeps the cost of finding a texture's size out of the measured time.
  TextureSizeFn cached = [](const char *, int32_t &w, int32_t &h) { w = h = 256; };
  double best = 1e9, plain = 1e9;
  for (auto _ : state)
  {
    TexelResult result;
    // The fastest iteration is kept rather than the mean, so a busy moment of the machine hardly
    // moves the ratio.
    best = std::min(best, Seconds([&] { MeasureTexels(level, settings, cached, result); }));
    benchmark::DoNotOptimize(result.totals.count);
    state.PauseTiming();
    plain = std::min(plain, Seconds([&] { benchmark::DoNotOptimize(PlainAreas(level)); }));
    state.ResumeTiming();
  }
  state.counters["plain"] = best / plain;
  // Only single-texture runs enter this map, so the exponent reflects the faces alone. Ten times
  // the faces taking twelve times as long gives log 12 / log 10, about 1.08.
  if (textures == 1)
  {
    byFaces[faces] = best;
    auto smallest = byFaces.begin();
    // The smallest size has nothing to be compared with, and its log 1 would be a zero divisor.
    if (smallest->first < faces)
      state.counters["exponent"] = std::log(best / smallest->second) / std::log(double(faces) / double(smallest->first));
  }
  if (faces == 100000)
  {
    byTextures[textures] = best;
    // The map is ordered, so the base is the fewest textures timed so far; the one-texture run
    // itself gives 1.
    state.counters["textures"] = best / byTextures.begin()->second;
  }
}
BENCHMARK(TexelMeasuring)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 10})
    ->Args({100000, 100})
    ->Args({100000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 50 bones of one point each through a cloud of target points in faces.
struct Skinning
{
  ObjectData target, skeleton;
  std::vector<WeightBoneDef> defs;

  explicit Skinning(int32_t points)
  {
    // A fixed seed, so repeated calls with one size measure the same points and bones.
    std::mt19937 random(53);
    std::uniform_real_distribution<float> box(-10, 10);
    target.ReservePoints(points);
    for (int32_t i = 0; i < points; ++i) target.Point(i).SetPosition({box(random), box(random), box(random)});
    // One or two points left over join no face: 1000 points make 333 triangles and leave out point
    // 999.
    for (int32_t i = 0; i + 2 < points; i += 3)
    {
      int32_t f = target.NewFace();
      target.Face(f).n = 3;
      for (int32_t k = 0; k < 3; ++k) target.Face(f).vs[k].point = i + k;
    }
    target.GetSelection()->Validate();
    skeleton.ReservePoints(50);
    Selection sel(&skeleton);
    sel.Validate();
    for (int32_t b = 0; b < 50; ++b)
    {
      skeleton.Point(b).SetPosition({box(random), box(random), box(random)});
      // The selection object is reused, so it is emptied to keep the previous bone's point out of
      // this one.
      sel.Clear();
      sel.SetWeightRaw(b, 255);
      std::string name = "bone" + std::to_string(b);
      skeleton.SaveNamedSel(name.c_str(), &sel);
      WeightBoneDef def;
      // PlainPairs repeats this 4 as its factor 0.25; the two must change together for the ratio
      // to stay fair.
      def.gradient[0] = def.gradient[1] = def.gradient[2] = 4;
      def.name = name;
      defs.push_back(def);
    }
  }
};

// The distance of every bone to every point and the largest falloff, nothing else.
uint32_t PlainPairs(const Skinning &s)
{
  // 32 bits are enough: 50 bones, 100000 points and a weight of 255 add up to at most 1.275e9.
  uint32_t sum = 0;
  std::vector<uint8_t> weights(size_t(s.target.NPoints()));
  for (int32_t b = 0; b < s.skeleton.NPoints(); ++b)
  {
    const Vector3P &at = s.skeleton.Point(b);
    std::fill(weights.begin(), weights.end(), 0);
    for (int32_t p = 0; p < s.target.NPoints(); ++p)
    {
      const Vector3P &q = s.target.Point(p);
      float dx = (q.x - at.x) * 0.25f, dy = (q.y - at.y) * 0.25f, dz = (q.z - at.z) * 0.25f;
      float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // A point 2 away from the bone has d = 0.5 and gets 127.5, rounded to 128; from 4 away the
      // weight stays 0. The test also keeps the value within a byte.
      if (d < 1) weights[size_t(p)] = std::max(weights[size_t(p)], uint8_t(std::lround((1 - d) * 255)));
    }
    for (uint8_t w : weights) sum += w;
  }
  return sum;
}

void WeightAutomation(benchmark::State &state)
{
  static std::map<int64_t, double> fastest;
  int32_t n = int32_t(state.range(0));
  Skinning skinning(n);
  double best = 1e9, plain = 1e9;
  for (auto _ : state)
  {
    // Declared outside the timed lambda, so freeing the results does not count in best.
    std::vector<NamedSelection> results;
    best = std::min(best, Seconds([&] {
                      ComputeWeightAutomation(skinning.target, skinning.skeleton, skinning.defs, false, nullptr, results);
                    }));
    benchmark::DoNotOptimize(results.data());
    state.PauseTiming();
    plain = std::min(plain, Seconds([&] { benchmark::DoNotOptimize(PlainPairs(skinning)); }));
    state.ResumeTiming();
  }
  state.counters["plain"] = best / plain;
  fastest[n] = best;
  auto smallest = fastest.begin();
  if (smallest->first < n)
    state.counters["exponent"] = std::log(best / smallest->second) / std::log(double(n) / double(smallest->first));
}
// Sizes ascend so that the run of 1000 is stored first and serves as the base of the later
// exponents.
BENCHMARK(WeightAutomation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
