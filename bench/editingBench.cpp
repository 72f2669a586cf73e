// The document's editing commands where their size grows: the face order on 1e5 faces
// with 100 named selections against one copy of the faces and the selections ("copies",
// at most 3), and the merge-near Detect over 1e3 to 1e5 selected points with the
// exponent of its growth fitted between the sizes ("exponent", at most 1.2).
#include "document/handlers/faceOrder.hpp"
#include "model/lodObject.hpp"
#include "shell/bars/mergeNearDetect.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace
{
constexpr int32_t Faces = 100000;
constexpr int32_t NamedSelections = 100;

// A strip of Faces quads; every third face selected; 100 named selections, each of a
// stretch of faces; textures alternate with alpha ones.
LODObject &Strip()
{
  static LODObject model = [] {
    LODObject stack(0);
    ObjectData &level = *stack.Active();
    level.ReservePoints(2 * (Faces + 1));
    for (int32_t i = 0; i <= Faces; ++i)
    {
      level.Point(2 * i).SetPosition(Vector3P(float(i), 0, 0));
      level.Point(2 * i + 1).SetPosition(Vector3P(float(i), 1, 0));
    }
    level.ReserveFaces(Faces);
    LockedRString alpha("data\\leaf_ca.paa"), plain("data\\wall_co.paa");
    for (int32_t f = 0; f < Faces; ++f)
    {
      FaceRecord &face = level.Face(f);
      face.n = 4;
      face.vs[0].point = 2 * f, face.vs[1].point = 2 * f + 2, face.vs[2].point = 2 * f + 3, face.vs[3].point = 2 * f + 1;
      face.texture = f % 7 == 0 ? alpha : plain;
    }
    Selection &sel = *level.GetSelection();
    sel.Validate();
    for (int32_t f = 0; f < Faces; f += 3) sel.SetFaceFlagRaw(f, 1);
    for (int32_t s = 0; s < NamedSelections; ++s)
    {
      Selection named(&level);
      named.Validate();
      for (int32_t f = s * 997 % Faces; f < Faces && f < s * 997 % Faces + 2000; ++f) named.SetFaceFlagRaw(f, 1);
      char name[32];
      std::snprintf(name, sizeof name, "part%d", s);
      level.SaveNamedSel(name, &named);
    }
    level.GetHidden()->Validate();
    level.GetLocked()->Validate();
    return stack;
  }();
  return model;
}

// One copy of the faces and of the face flags and point weights of every selection, at
// the speed of a plain copy of bytes, into storage made beforehand: the least a reorder
// must move.
class PlainCopy
{
public:
  explicit PlainCopy(ObjectData &level) : _level(level), _faces(static_cast<size_t>(level.NFaces()))
  {
    _selections = {level.GetSelection(), level.GetHidden(), level.GetLocked()};
    for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
      if (const NamedSelection *named = level.GetNamedSelConst(s)) _selections.push_back(named);
    for (const Selection *sel : _selections)
    {
      _bytes.emplace_back(size_t(sel->Weights().Size()));
      _bytes.emplace_back(size_t(sel->FaceFlags().Size()));
    }
  }
  void Run()
  {
    for (int32_t f = 0; f < _level.NFaces(); ++f) _faces[size_t(f)] = _level.Face(f);
    for (size_t k = 0; k < _selections.size(); ++k)
    {
      std::copy_n(_selections[k]->Weights().Data(), _bytes[2 * k].size(), _bytes[2 * k].data());
      std::copy_n(_selections[k]->FaceFlags().Data(), _bytes[2 * k + 1].size(), _bytes[2 * k + 1].data());
    }
    benchmark::DoNotOptimize(_faces.data());
    benchmark::DoNotOptimize(_bytes.data());
  }

private:
  ObjectData &_level;
  std::vector<FaceRecord> _faces;
  std::vector<const Selection *> _selections;
  std::vector<std::vector<uint8_t>> _bytes;
};

template <class Work>
double Seconds(Work &&work)
{
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MoveTopOnAStrip(benchmark::State &state)
{
  LODObject &model = Strip();
  PlainCopy copy(*model.Active());
  // The copy runs beside each reorder, outside the measured time; both are taken by their
  // fastest run, so that the other work of the machine shows in neither.
  double fastestMove = 1e9, fastestCopy = 1e9;
  int64_t runs = 0;
  for (auto _ : state)
  {
    // Top and bottom in turn, so that every run moves every face.
    fastestMove = std::min(fastestMove, Seconds([&] { CIMoveFaces(runs % 2 ? FaceOrderBottom : FaceOrderTop).Execute(&model); }));
    state.PauseTiming();
    fastestCopy = std::min(fastestCopy, Seconds([&] { copy.Run(); }));
    state.ResumeTiming();
    ++runs;
  }
  state.counters["copies"] = fastestMove / fastestCopy;
}
BENCHMARK(MoveTopOnAStrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Points in clusters of ten about 0.01 apart, the clusters spread through a box: what a
// model with doubled points gives Detect.
std::vector<Vector3P> Cloud(int32_t n)
{
  std::mt19937 random(5168);
  std::uniform_real_distribution<float> box(-50, 50), near(-0.01f, 0.01f);
  std::vector<Vector3P> points;
  Vector3P centre;
  for (int32_t i = 0; i < n; ++i)
  {
    if (i % 10 == 0) centre = Vector3P(box(random), box(random), box(random));
    points.push_back(centre + Vector3P(near(random), near(random), near(random)));
  }
  return points;
}

void Detect(benchmark::State &state)
{
  // The fastest run of each size, so that the other work of the machine does not bend
  // the fitted growth.
  static std::map<int64_t, double> fastest;
  int32_t n = int32_t(state.range(0));
  std::vector<Vector3P> points = Cloud(n);
  double best = 1e9;
  for (auto _ : state)
  {
    float suggestion = 0;
    best = std::min(best, Seconds([&] { DetectMergeDistance(points.data(), n, suggestion); }));
    benchmark::DoNotOptimize(suggestion);
  }
  fastest[n] = best;
  // The growth from the smallest size measured so far.
  auto smallest = fastest.begin();
  if (smallest->first < n)
    state.counters["exponent"] = std::log(best / smallest->second) / std::log(double(n) / double(smallest->first));
  state.SetComplexityN(n);
}
BENCHMARK(Detect)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
} // namespace
