// The UV editor's hot paths on square grids of 1e4 to 1e6 faces:
// - selection by rectangle against a plain loop projecting the same vertices ("loops");
// - the Snap to near point pair by the 2-d tree, its growth ("exponent", fitted over the
//   sizes) and its agreement with the full scan where the scan is affordable;
// - Unwrap from a centre seed on a flat and on a curved grid (1e4 and 1.6e5 faces), its
//   fitted growth;
// - the 6 x 6 and 20 x 20 determinants against Eigen's partial-pivot LU (libeigen3-dev,
//   headers only, outside the build), the 6 x 6 agreeing to 1e-12 relative.
#include "base/Math/determinant.hpp"
#include "bench/randomMatrix.hpp"
#include "tools/uv/uvOperations.hpp"
#include "tools/uv/uvView.hpp"
#include "tools/uv/tests/uvFixtures.hpp"

#include "model/objectData.hpp"

#include <benchmark/benchmark.h>

#ifdef VX_HAVE_EIGEN
#include <Eigen/LU>
#endif

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
template <class Work>
double SecondsOf(Work &&work)
{
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// side x side squares of UVs covering 0..1, every third record fully selected.
UVRecords GridRecords(int32_t side, bool selectSome)
{
  UVRecords records;
  records.reserve(size_t(side) * size_t(side));
  float step = 1.0f / float(side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
    {
      int32_t face = y * side + x;
      records.push_back(UVSquare(face, float(x) * step, float(y) * step, step, selectSome && face % 3 == 0 ? 15 : 0));
    }
  return records;
}

int32_t SideOf(int64_t faces) { return int32_t(std::lround(std::sqrt(double(faces)))); }

void SelectInRectVsLoop(benchmark::State &state)
{
  UVViewState view;
  view.clientW = 1024;
  view.clientH = 768;
  view.SetRecords(GridRecords(SideOf(state.range(0)), false), false);
  view.FitBitmap();
  UVRect rect{200, 100, 700, 600};
  double ours = 0, plain = 0;
  for (auto _ : state)
  {
    ours += SecondsOf([&] { view.SelectInRect(rect, true, false); });
    // The floor: project every vertex and test it against the rectangle.
    plain += SecondsOf([&] {
      int64_t inside = 0;
      float w = float(view.Wz()), h = float(view.Hz());
      for (const UVFaceRecord &r : view.records)
        for (int32_t k = 0; k < r.n; ++k)
        {
          int32_t x = int32_t(std::lround((r.uv[k][0] + view.offU) * w));
          int32_t y = int32_t(std::lround((r.uv[k][1] + view.offV) * h));
          inside += rect.Contains(x, y);
        }
      benchmark::DoNotOptimize(inside);
    });
  }
  state.counters["loops"] = ours / plain;
}
BENCHMARK(SelectInRectVsLoop)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

double SnapSeconds(int64_t faces)
{
  UVViewState view;
  UVRecords records = GridRecords(SideOf(faces), true);
  // The selection shifted off the grid a little, so that no pair is at distance 0.
  for (UVFaceRecord &r : records)
    if (r.selMask)
      for (int32_t k = 0; k < 4; ++k) r.uv[k][0] += 0.3f / float(SideOf(faces));
  view.SetRecords(records, false);
  UVPoint s, t;
  return SecondsOf([&] { benchmark::DoNotOptimize(FindNearestSnapPair(view, s, t)); });
}

// The fitted exponent of a time in the size between two sizes ratio apart, and the larger
// size's time in milliseconds.
template <class Seconds>
void Growth(benchmark::State &state, Seconds seconds, double ratio, const char *largeName)
{
  double small = 0, large = 0;
  for (auto _ : state)
  {
    small += seconds(false);
    large += seconds(true);
  }
  state.counters["exponent"] = std::log(large / small) / std::log(ratio);
  state.counters[largeName] = large * 1e3 / double(state.iterations());
}

void SnapPairGrowth(benchmark::State &state)
{
  Growth(state, [](bool large) { return SnapSeconds(large ? 1000000 : 10000); }, 100.0, "ms_1e6");
}
BENCHMARK(SnapPairGrowth)->Iterations(3)->Unit(benchmark::kMillisecond);

void SnapPairAgainstScan(benchmark::State &state)
{
  UVViewState view;
  view.SetRecords(GridRecords(SideOf(state.range(0)), true), false);
  double ours = 0, scan = 0;
  bool same = true;
  for (auto _ : state)
  {
    UVPoint s1, t1, s2, t2;
    ours += SecondsOf([&] { FindNearestSnapPair(view, s1, t1); });
    scan += SecondsOf([&] { FindNearestSnapPairByScan(view, s2, t2); });
    same = same && s1.u == s2.u && s1.v == s2.v && t1.u == t2.u && t1.v == t2.v;
  }
  state.counters["scan_ratio"] = scan / ours;
  state.counters["same_pair"] = same;
}
BENCHMARK(SnapPairAgainstScan)->Arg(2500)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

// A side x side grid of unit quads, flat or curved, with the seed in the middle mapped.
double UnwrapSeconds(int32_t side, bool curved = false)
{
  ObjectData level;
  // Curved: a bumpy surface whose faces all have normals of their own.
  UVQuadGridLevel(level, side, [curved](int32_t x, int32_t y) {
    return curved ? 5 * std::sin(float(x) * 0.1f) * std::cos(float(y) * 0.13f) : 0.0f;
  });
  UVViewState view;
  view.SetRecords({UVRecordOf((side / 2) * side + side / 2, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 15)}, false);
  return SecondsOf([&] { benchmark::DoNotOptimize(UnwrapRecords(view, level)); });
}

void UnwrapGrowth(benchmark::State &state)
{
  Growth(state, [](bool large) { return UnwrapSeconds(large ? 400 : 100); }, 16.0, "ms_1.6e5");
}
BENCHMARK(UnwrapGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void UnwrapCurvedGrowth(benchmark::State &state)
{
  Growth(state, [](bool large) { return UnwrapSeconds(large ? 400 : 100, true); }, 16.0, "ms_1.6e5");
}
BENCHMARK(UnwrapCurvedGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void DeterminantVsEigen(benchmark::State &state)
{
  int32_t n = int32_t(state.range(0));
  std::vector<float> a = RandomMatrix(n);
  double ours = 0, peer = 0, value = 0, peerValue = 0;
  for (auto _ : state)
  {
    ours += SecondsOf([&] { value = n == 6 ? Determinant6x6(a.data()) : DeterminantByMinors(a.data(), n); });
#ifdef VX_HAVE_EIGEN
    peer += SecondsOf([&] {
      Eigen::MatrixXd m = Eigen::Map<const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
                              a.data(), n, n)
                              .cast<double>();
      peerValue = m.partialPivLu().determinant();
    });
#endif
  }
#ifdef VX_HAVE_EIGEN
  state.counters["ratio_to_eigen"] = ours / peer;
  state.counters["relative_difference"] = std::fabs(value - peerValue) / std::fabs(peerValue);
#else
  (void)peer;
  (void)peerValue;
  state.SetLabel("Eigen (libeigen3-dev) not found: its side is not measured");
#endif
}
BENCHMARK(DeterminantVsEigen)->Arg(6)->Arg(20)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
