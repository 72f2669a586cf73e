// Ear clipping against its step-by-step transcription, the alpha sort, and the level
// optimisation and texture order with their fitted growth.
#include "geometry/order/alphaSort.hpp"
#include "geometry/order/faceSections.hpp"
#include "geometry/order/optimize.hpp"
#include "geometry/polygon/polygonBuild.hpp"
#include "geometry/polygon/retessellate.hpp"
#include "geometry/tests/literalPolygon.hpp"
#include "model/faceT.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Appends one point and returns its index. Calls in a row give consecutive indexes, which the
// builders below count on when they compute corner numbers instead of storing them.
int32_t AddPoint(ObjectData &level, float x, float y, float z)
{
  int32_t i = level.ReservePoints(1);
  level.Point(i) = PointRecord(Vector3P(x, y, z));
  return i;
}

// A ragged outline of n points around a circle: many reflex corners, like a traced
// shape.
void Outline(ObjectData &level, int32_t n, std::vector<int32_t> &points)
{
  // The seed is fixed and restarts with each call, so both triangulators get the same outline for
  // the same n.
  std::mt19937 random(106);
  std::uniform_real_distribution<float> radius(0.6f, 1.0f);
  points.clear();
  for (int32_t k = 0; k < n; ++k)
  {
    // The angle grows by 2 pi / n and stops one step short of the full turn, so no closing point
    // is repeated: n = 10 gives 0, 0.628 and so on up to 5.65. As the angle only rises, the
    // outline does not cross itself, however the radius jumps.
    float angle = 6.2831853f * float(k) / float(n), r = radius(random);
    points.push_back(AddPoint(level, r * std::cos(angle), r * std::sin(angle), 0));
  }
}

template <class Build>
void Triangulate(benchmark::State &state, Build build)
{
  int32_t n = int32_t(state.range(0));
  ObjectData base;
  std::vector<int32_t> points;
  Outline(base, n, points);
  for (auto _ : state)
  {
    // The build adds faces to the level, so each iteration starts from a fresh copy, made while
    // the clock is stopped. The indexes in points come from base and hold for the copy too.
    state.PauseTiming();
    ObjectData level(base);
    state.ResumeTiming();
    build(level, n, points.data(), nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(level.NFaces());
  }
  state.SetComplexityN(n);
}

void BuildPolygonFast(benchmark::State &state) { Triangulate(state, BuildPolygon); }
BENCHMARK(BuildPolygonFast)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond)->Complexity();
void BuildPolygonLiteral(benchmark::State &state) { Triangulate(state, Literal::BuildPolygon); }
// The sizes 10, 100 and 1000 are shared with the fast build and can be compared directly; 10000
// runs for the fast one alone.
BENCHMARK(BuildPolygonLiteral)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMillisecond)->Complexity();

// n small alpha quads scattered through a box, one in eight opaque. Level quads (tilt 0)
// stack in one order; tilted ones cross each other's planes in cycles, which the sort
// walks again and again.
void Foliage(ObjectData &level, int32_t n, float slope)
{
  std::mt19937 random(108);
  std::uniform_real_distribution<float> at(0, 100), tilt(-slope, slope);
  for (int32_t f = 0; f < n; ++f)
  {
    // Declarators are evaluated from left to right, so the order of the five draws is fixed and
    // the scene is repeatable.
    float x = at(random), y = at(random), z = at(random), tx = tilt(random), ty = tilt(random);
    int32_t o = AddPoint(level, x, y, z);
    // The far corner takes the sum of both tilts, which keeps the quad flat: tx = 0.2 and ty =
    // -0.1 raise the corners by 0, 0.2, 0.1 and -0.1.
    AddPoint(level, x + 1, y, z + tx), AddPoint(level, x + 1, y + 1, z + tx + ty), AddPoint(level, x, y + 1, z + ty);
    FaceT face(&level, level.NewFace());
    face.SetN(4);
    for (int32_t k = 0; k < 4; ++k) face.SetPoint(k, o + k);
    // Faces 0, 8, 16 and so on get the opaque texture.
    face.SetTexture(RString(f % 8 ? "data\\leaf_ca.paa" : "data\\bark_co.paa"));
  }
}

void AlphaSortRun(benchmark::State &state, float slope)
{
  int32_t n = int32_t(state.range(0));
  ObjectData base;
  Foliage(base, n, slope);
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(base);
    state.ResumeTiming();
    SortAlphaFaces(level, ObjIsFaceAlphaDefault(), nullptr);
  }
  state.SetComplexityN(n);
}
void AlphaSortStacked(benchmark::State &state) { AlphaSortRun(state, 0); }
BENCHMARK(AlphaSortStacked)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
void AlphaSortCrossing(benchmark::State &state) { AlphaSortRun(state, 0.4f); }
BENCHMARK(AlphaSortCrossing)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();

// A grid of about n faces, every face repeated once and rotated, with 40 textures.
void Messy(ObjectData &level, int32_t n)
{
  // Half of n is the number of distinct quads, and the root is cut to a whole number: n = 10000
  // gives side 70, so 4900 quads and 9800 faces with the copies.
  int32_t side = int32_t(std::sqrt(double(n) / 2));
  for (int32_t y = 0; y <= side; ++y)
    for (int32_t x = 0; x <= side; ++x) AddPoint(level, float(x), float((x * 7 + y * 3) % 11), float(y));
  std::mt19937 random(121);
  std::uniform_int_distribution<int32_t> texture(0, 39);
  char name[32];
  for (int32_t copy = 0; copy < 2; ++copy)
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
      {
        // Points lie in rows of side + 1, in the order of the loop above, so the level must be
        // empty on entry. With side 70 the first quad is 0, 1, 72, 71.
        int32_t p = y * (side + 1) + x;
        int32_t q[4] = {p, p + 1, p + side + 2, p + side + 1};
        FaceT face(&level, level.NewFace());
        face.SetN(4);
        // The second copy starts one corner later, 1, 72, 71, 0, and keeps the same winding.
        for (int32_t k = 0; k < 4; ++k) face.SetPoint(k, q[(k + copy) % 4]);
        // The suffix depends on the copy, so the two copies of a quad never share a texture name,
        // whatever numbers are drawn.
        std::snprintf(name, sizeof(name), "data\\t%02d_%s.paa", texture(random), copy ? "co" : "nohq");
        face.SetTexture(RString(name));
      }
  level.GetSelection()->SelectAll();
}

template <class Run>
void OnMessy(benchmark::State &state, Run run)
{
  int32_t n = int32_t(state.range(0));
  ObjectData base;
  Messy(base, n);
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(base);
    state.ResumeTiming();
    run(level);
  }
  // The fit uses the real face count, which the rounding in Messy leaves a little below n.
  state.SetComplexityN(base.NFaces());
}

void OptimizeLevel(benchmark::State &state) { OnMessy(state, [](ObjectData &l) { Optimize(l); }); }
// Naming the curve makes the library fit n log n itself instead of choosing the best match, so a
// poor fit shows in the reported RMS.
BENCHMARK(OptimizeLevel)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
void TextureOrder(benchmark::State &state) { OnMessy(state, [](ObjectData &l) { SortFacesByTexture(l); }); }
BENCHMARK(TextureOrder)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
void Sections(benchmark::State &state)
{
  OnMessy(state, [](ObjectData &l) {
    SectionMap map;
    GetSections(l, map);
    benchmark::DoNotOptimize(map.Size());
  });
}
BENCHMARK(Sections)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A bumpy n x n grid of quads, every quad its own flat polygon, all selected: the polygon
// tools search the whole level once.
void BumpyGrid(ObjectData &level, int32_t n)
{
  // A step in x moves the remainder by 2 and a step in y by 3, so points joined by a grid edge
  // never have equal heights. The first quad has 0, 0.6, 0 and 0.9 around its corners.
  for (int32_t y = 0; y <= n; ++y)
    for (int32_t x = 0; x <= n; ++x) AddPoint(level, float(x), float(y), float((x * 7 + y * 13) % 5) * 0.3f);
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x)
    {
      int32_t p = y * (n + 1) + x;
      FaceT face(&level, level.NewFace());
      face.SetN(4);
      const int32_t q[4] = {p, p + 1, p + n + 2, p + n + 1};
      for (int32_t k = 0; k < 4; ++k) face.SetPoint(k, q[k]);
    }
  level.GetSelection()->SelectAll();
}

void SimplifyBumpy(benchmark::State &state)
{
  int32_t n = int32_t(state.range(0));
  ObjectData base;
  BumpyGrid(base, n);
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(base);
    state.ResumeTiming();
    SimplifyPolygons(level);
  }
  state.SetComplexityN(base.NFaces());
}
// The argument is the side of the grid: 32, 100 and 316 give 1024, 10000 and 99856 faces, about
// ten times more at each step.
BENCHMARK(SimplifyBumpy)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
} // namespace
