// The weight and rename tools: space warp over 1e4 to 1e6 points with every tenth one
// selected (the nearest selected point by a k-d tree; counter "exponent" is the fitted
// growth of the time from 1e4 to 1e6 points, "plain" the time of the plain nearest search
// in tree times on 1e4 points and "same" 1 when both give the same distances there), mass
// renaming over 1e6 faces against a plain loop reading and writing the same names
// (counter "loops"), and copy weights, target by source points by nature.
#include "bench/benchTiming.hpp"
#include "tools/props/massRename.hpp"
#include "tools/weights/spaceWarp.hpp"
#include "tools/weights/weightCommands.hpp"

#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
// n points in a box, every tenth one selected.
LODObject &Cloud(int32_t n)
{
  static std::map<int32_t, std::unique_ptr<LODObject>> clouds;
  auto &model = clouds[n];
  if (model) return *model;
  model = std::make_unique<LODObject>(0);
  ObjectData &level = *model->Active();
  std::mt19937 random{uint32_t(n)};
  std::uniform_real_distribution<float> at(-10, 10);
  level.ReservePoints(n);
  for (int32_t i = 0; i < n; ++i) level.Point(i).SetPosition(Vector3P(at(random), at(random), at(random)));
  level.GetSelection()->Validate();
  for (int32_t i = 0; i < n; i += 10) level.GetSelection()->SetPointWeight(i, 255);
  return *model;
}

SpaceWarpSettings Settings()
{
  SpaceWarpSettings settings;
  settings.distance = 1.5f;
  settings.start = 2;
  settings.end = 1;
  return settings;
}

// One space warp on a fresh copy of the cloud's selection.
double WarpSeconds(int32_t n)
{
  ObjectData &level = *Cloud(n).Active();
  Selection keep(*level.GetSelection());
  double seconds = Seconds([&] { ComputeSpaceWarpWeights(Settings(), level); });
  *level.GetSelection() = keep;
  return seconds;
}

void BM_SpaceWarp(benchmark::State &state)
{
  int32_t n = int32_t(state.range(0));
  double seconds = 0;
  for (auto _ : state) seconds += WarpSeconds(n);
  state.SetIterationTime(seconds / double(state.iterations()));
}
BENCHMARK(BM_SpaceWarp)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SpaceWarpGrowth(benchmark::State &state)
{
  std::vector<double> small, large;
  for (auto _ : state)
  {
    small.push_back(WarpSeconds(10000));
    large.push_back(WarpSeconds(1000000));
  }
  std::sort(small.begin(), small.end());
  std::sort(large.begin(), large.end());
  state.counters["exponent"] = std::log(large[large.size() / 2] / small[small.size() / 2]) / std::log(100.0);
}
BENCHMARK(BM_SpaceWarpGrowth)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_NearestTreeAgainstPlain(benchmark::State &state)
{
  const ObjectData &level = *Cloud(10000).Active();
  std::vector<Vector3P> selected, others;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    (level.GetSelection()->PointSelected(i) ? selected : others).push_back(level.Point(i).Position());
  double tree = 0, plain = 0;
  bool same = true;
  for (auto _ : state)
  {
    std::vector<float> a(others.size()), b(others.size());
    tree += Seconds([&] {
      NearestPoints nearest(selected);
      for (size_t i = 0; i < others.size(); ++i) a[i] = nearest.NearestSquared(others[i]);
    });
    plain += Seconds([&] {
      for (size_t i = 0; i < others.size(); ++i) b[i] = NearestSquaredPlain(selected, others[i]);
    });
    same = same && a == b;
  }
  state.counters["plain"] = plain / tree;
  state.counters["same"] = same ? 1 : 0;
}
BENCHMARK(BM_NearestTreeAgainstPlain)->Unit(benchmark::kMillisecond);

// 1e6 triangles over few points, with 64 texture and 16 material names.
LODObject &Faces()
{
  static LODObject model = [] {
    LODObject m(0);
    ObjectData &level = *m.Active();
    level.ReservePoints(3);
    level.ReserveFaces(1000000);
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      FaceT face(&level, f);
      face.SetN(3);
      face.SetPoint(1, 1);
      face.SetPoint(2, 2);
      face.SetTexture(RString(("data\\wall_" + std::to_string(f % 64) + ".paa").c_str()));
      face.SetMaterial(RString(("data\\mat_" + std::to_string(f % 16) + ".qvmat").c_str()));
    }
    return m;
  }();
  return model;
}

void PlainRename()
{
  ObjectData &level = *Faces().Active();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    face.SetTexture(face.GetTexture());
    face.SetMaterial(face.GetMaterial());
  }
}

double PlainRenameSeconds()
{
  static const double seconds = [] {
    Faces();
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) times.push_back(Seconds(PlainRename));
    return Median(times);
  }();
  return seconds;
}

void BM_PlainRenameLoop(benchmark::State &state)
{
  PlainRenameSeconds(); // builds the faces outside the timing
  double seconds = 0;
  for (auto _ : state) seconds += Seconds(PlainRename);
  state.counters["loops"] = seconds / double(state.iterations()) / PlainRenameSeconds();
}
BENCHMARK(BM_PlainRenameLoop)->Unit(benchmark::kMillisecond);

void BM_MassRename(benchmark::State &state)
{
  PlainRenameSeconds();
  double seconds = 0;
  for (auto _ : state)
  {
    // Renames every other name and back, so each run starts from the same names.
    seconds += Seconds([] { CIMassRenameTextures("*_1*", "*_X*", true).Execute(&Faces()); });
    CIMassRenameTextures("*_X*", "*_1*", true).Execute(&Faces());
  }
  state.counters["loops"] = seconds / double(state.iterations()) / PlainRenameSeconds();
}
BENCHMARK(BM_MassRename)->Unit(benchmark::kMillisecond);

void BM_CopyWeights(benchmark::State &state)
{
  int32_t targets = int32_t(state.range(0)), sources = int32_t(state.range(1));
  std::mt19937 random(7);
  std::uniform_real_distribution<float> at(-10, 10);
  std::vector<Vector3P> source(static_cast<size_t>(sources));
  std::vector<uint8_t> weights(static_cast<size_t>(sources));
  for (int32_t i = 0; i < sources; ++i)
  {
    source[size_t(i)] = {at(random), at(random), at(random)};
    weights[size_t(i)] = uint8_t(i);
  }
  std::vector<Vector3P> target(static_cast<size_t>(targets));
  for (auto &p : target) p = {at(random), at(random), at(random)};
  for (auto _ : state)
    for (const Vector3P &p : target) benchmark::DoNotOptimize(CopiedWeight(p, source.data(), weights.data(), sources));
  state.counters["pairs/s"] = benchmark::Counter(double(targets) * sources * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyWeights)->Args({1000, 1000})->Args({1000, 10000})->Unit(benchmark::kMillisecond);
} // namespace
