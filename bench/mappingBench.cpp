// Texture mapping of selected faces: the gizmo mapping and the spherical mapping of grids
// of 1e4 to 1e6 quads, all selected, with the fitted growth of each (counter "exponent"
// of the time in the face count, from 1e4 to 1e6) and the gizmo mapping against a plain
// loop that projects each point once and writes each vertex's coordinates (counter
// "loops": the mapping's time in plain loops, at 1e6 faces).
#include "tools/mapping/gizmoMap.hpp"
#include "tools/mapping/texMapping.hpp"

#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include "bench/benchTiming.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
// A grid of side x side quads on a wavy surface, every face selected.
LODObject &Grid(int32_t faces)
{
  static std::map<int32_t, std::unique_ptr<LODObject>> grids;
  auto &slot = grids[faces];
  if (slot) return *slot;
  slot = std::make_unique<LODObject>(0);
  ObjectData &level = *slot->Active();
  int32_t side = int32_t(std::lround(std::sqrt(double(faces))));
  int32_t row = side + 1;
  level.ReservePoints(row * row);
  for (int32_t j = 0; j < row; ++j)
    for (int32_t i = 0; i < row; ++i)
      level.Point(j * row + i).SetPosition(Vector3P(i * 0.01f, j * 0.01f, std::sin(i * 0.05f) * 0.3f));
  for (int32_t j = 0; j < side; ++j)
    for (int32_t i = 0; i < side; ++i)
    {
      FaceRecord &rec = level.Face(level.NewFace());
      rec.n = 4;
      int32_t p = j * row + i;
      rec.vs[0].point = p;
      rec.vs[1].point = p + 1;
      rec.vs[2].point = p + 1 + row;
      rec.vs[3].point = p + row;
    }
  level.GetSelection()->Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f) level.GetSelection()->SetFaceFlagRaw(f, 1);
  FaceT(&level, 0).SetUV(0, 0, 0); // the UV set exists before timing
  return *slot;
}

G3dMatrix Gizmo()
{
  G3dMatrix turn, shift;
  g3dMatrixRotationX(turn, 0.3f);
  g3dMatrixTranslation(shift, 5, 5, 0);
  g3dMatrixMultiply(turn, shift, turn);
  return turn;
}

void GizmoMapping(int32_t faces)
{
  GizmoMapParams params;
  params._uTo = params._vTo = 1;
  params._wrapU = 1;
  params.SetTexture("map.paa");
  std::unique_ptr<CIGizmoMap> command(CIGizmoMap::Create(Gizmo(), params));
  command->Execute(&Grid(faces));
}

void SphericalMapping(int32_t faces)
{
  TexMappingParams params;
  params.kind = TexMappingSpherical;
  params.texture = "map.paa";
  params.centre[0] = 5;
  params.centre[1] = 5;
  ApplySpherical(params, *Grid(faces).Active());
}

// Each point projected once by the same cylinder, each vertex's pair written.
void PlainLoop(int32_t faces)
{
  ObjectData &level = *Grid(faces).Active();
  G3dMatrix inverse;
  g3dMatrixInvert(Gizmo(), inverse);
  const float *m = inverse.m;
  std::vector<float> u(size_t(level.NPoints())), v(size_t(level.NPoints()));
  for (int32_t p = 0; p < level.NPoints(); ++p)
  {
    const PointRecord &pt = level.Point(p);
    float x = pt.x * m[0] + pt.y * m[4] + pt.z * m[8] + m[12];
    float y = pt.x * m[1] + pt.y * m[5] + pt.z * m[9] + m[13];
    float z = pt.x * m[2] + pt.y * m[6] + pt.z * m[10] + m[14];
    GizmoProject(0, x, y, z, u[size_t(p)], v[size_t(p)]);
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    for (int32_t i = 0; i < face.N(); ++i) face.SetUV(i, u[size_t(face.GetPoint(i))], v[size_t(face.GetPoint(i))]);
  }
}

void Sized(benchmark::State &state, void (*work)(int32_t))
{
  int32_t faces = int32_t(state.range(0));
  Grid(faces);
  for (auto _ : state) work(faces);
  state.SetComplexityN(faces);
}

void BM_GizmoMapping(benchmark::State &state) { Sized(state, GizmoMapping); }
BENCHMARK(BM_GizmoMapping)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
void BM_SphericalMapping(benchmark::State &state) { Sized(state, SphericalMapping); }
BENCHMARK(BM_SphericalMapping)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

// The exponent k of n^k from 1e4 to 1e6 faces (the small grid run 100 times per timing).
void Growth(benchmark::State &state, void (*work)(int32_t))
{
  Grid(10000);
  Grid(1000000);
  std::vector<double> small, large;
  for (auto _ : state)
  {
    small.push_back(Seconds([&] {
      for (int i = 0; i < 100; ++i) work(10000);
    }));
    large.push_back(Seconds([&] { work(1000000); }));
  }
  state.counters["exponent"] = 1 + std::log(Median(large) / Median(small)) / std::log(100.0);
}
void BM_GizmoMappingGrowth(benchmark::State &state) { Growth(state, GizmoMapping); }
BENCHMARK(BM_GizmoMappingGrowth)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_SphericalMappingGrowth(benchmark::State &state) { Growth(state, SphericalMapping); }
BENCHMARK(BM_SphericalMappingGrowth)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GizmoAgainstPlainLoop(benchmark::State &state)
{
  Grid(1000000);
  std::vector<double> mapping, plain;
  for (auto _ : state)
  {
    plain.push_back(Seconds([] { PlainLoop(1000000); }));
    mapping.push_back(Seconds([] { GizmoMapping(1000000); }));
  }
  state.counters["loops"] = Median(mapping) / Median(plain);
}
BENCHMARK(BM_GizmoAgainstPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
