// The shape tools at size:
// - the bevel of spheres of 1e3, 1e4 and 1e5 faces with every point and face selected,
//   against RecalcNormals on the same level (counter "normals": bevel time in normal
//   recalculations; the bevel runs one first), and its growth from 1e3 to 1e5 faces
//   (counter "exponent" of the time in the face count; "normalsExponent" of the normals
//   alone, "ownExponent" of the bevel's time beyond them);
// - a sphere of 1e6 faces from CreatePrimitive against a plain loop that reserves and fills
//   the same points and faces (counter "loops");
// - the extrusion of 1e3 and 1e5 selected faces of a plane, and its growth ("exponent").
#include "tools/shape/bevel.hpp"
#include "tools/shape/primitive.hpp"
#include "tools/shape/shapeCommands.hpp"

#include "model/objectData.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
template <class Work>
double Seconds(Work &&work)
{
  auto from = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double Median(std::vector<double> times)
{
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

G3dMatrix Identity()
{
  G3dMatrix m;
  g3dMatrixIdentity(m);
  return m;
}

// A sphere of segments x (vertical / 2) faces, every part selected.
ObjectData Sphere(uint32_t segments, uint32_t vertical)
{
  ObjectData level;
  PrimitiveParams p;
  p.kind = PrimitiveSphere;
  p.segmentsX = segments, p.segmentsY = vertical;
  CreatePrimitive(level, p, Identity());
  return level;
}

// Spheres of 1e3, 1e4 and 1e5 faces by the range argument 0, 1, 2.
ObjectData SphereOfRank(int64_t rank)
{
  static const uint32_t shapes[3][2] = {{40, 50}, {100, 200}, {400, 500}};
  return Sphere(shapes[rank][0], shapes[rank][1]);
}

double BevelSeconds(const ObjectData &source)
{
  ObjectData level(source);
  return Seconds([&] { BevelLevel(level, 0.01f); });
}

double NormalsSeconds(const ObjectData &source)
{
  ObjectData level(source);
  return Seconds([&] { level.RecalcNormals(); });
}

void BM_BevelSphere(benchmark::State &state)
{
  ObjectData sphere = SphereOfRank(state.range(0));
  std::vector<double> bevel, normals;
  for (auto _ : state)
  {
    bevel.push_back(BevelSeconds(sphere));
    normals.push_back(NormalsSeconds(sphere));
  }
  state.counters["faces"] = sphere.NFaces();
  state.counters["normals"] = Median(bevel) / Median(normals);
}
BENCHMARK(BM_BevelSphere)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BevelGrowth(benchmark::State &state)
{
  ObjectData small = SphereOfRank(0), large = SphereOfRank(2);
  std::vector<double> smallTimes, largeTimes, smallNormals, largeNormals;
  for (auto _ : state)
  {
    smallTimes.push_back(BevelSeconds(small));
    largeTimes.push_back(BevelSeconds(large));
    smallNormals.push_back(NormalsSeconds(small));
    largeNormals.push_back(NormalsSeconds(large));
  }
  double ratio = double(large.NFaces()) / double(small.NFaces());
  auto exponent = [&](double smallSeconds, double largeSeconds) { return std::log(largeSeconds / smallSeconds) / std::log(ratio); };
  state.counters["exponent"] = exponent(Median(smallTimes), Median(largeTimes));
  // The normals' share grows with the busiest point (the poles); the bevel's own work is
  // what remains.
  state.counters["normalsExponent"] = exponent(Median(smallNormals), Median(largeNormals));
  state.counters["ownExponent"] =
      exponent(Median(smallTimes) - Median(smallNormals), Median(largeTimes) - Median(largeNormals));
}
BENCHMARK(BM_BevelGrowth)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sphere of 2000 x 500 faces: the points on their rings and the faces' indices and
// UVs written straight into reserved arrays.
void PlainSphere(ObjectData &level)
{
  const uint32_t n = 2000, h = 500;
  int32_t first = level.ReservePoints(2 + int32_t(n * (h - 1)));
  int32_t face = level.ReserveFaces(int32_t(n * h));
  UVSet *uv = level.GetActiveUVSet();
  if (uv) uv->Validate();
  level.Point(first).SetPosition(Vector3P(0, 0, -0.5f));
  int32_t p = first + 1;
  for (uint32_t i = 1; i < h; ++i)
  {
    double z = -std::cos(3.14159265358979 * i / h), rho = std::sqrt(1 - z * z);
    for (uint32_t k = 0; k < n; ++k, ++p)
    {
      double a = 2 * 3.14159265358979 * k / n;
      level.Point(p).SetPosition(Vector3P(float(rho * std::cos(a) / 2), float(rho * std::sin(a) / 2), float(z / 2)));
    }
  }
  level.Point(p).SetPosition(Vector3P(0, 0, 0.5f));
  for (uint32_t i = 1; i <= h; ++i)
    for (uint32_t k = 0; k < n; ++k, ++face)
    {
      FaceRecord &f = level.Face(face);
      f.n = i == 1 || i == h ? 3 : 4;
      for (int32_t j = 0; j < f.n; ++j) f.vs[j] = FaceVertex{first + int32_t((i - 1) * n + k + uint32_t(j)) % level.NPoints(), 0};
      if (uv)
        for (int32_t j = 0; j < f.n; ++j) uv->SetUV(j, face, UVPair{float(k) / float(n), float(i) / float(h)});
    }
  Selection &sel = *level.GetSelection();
  sel.Clear();
  for (int32_t i = first; i < level.NPoints(); ++i) sel.SetWeightRaw(i, 255);
  for (int32_t i = 0; i < level.NFaces(); ++i) sel.SetFaceFlagRaw(i, 1);
}

ObjectData WithUVs()
{
  ObjectData level;
  level.AddUVSet(0);
  level.SetActiveUVSet(0);
  return level;
}

double PlainSphereSeconds()
{
  static const double seconds = [] {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
    {
      ObjectData level = WithUVs();
      times.push_back(Seconds([&] { PlainSphere(level); }));
    }
    return Median(times);
  }();
  return seconds;
}

void BM_PlainSphereLoop(benchmark::State &state)
{
  std::vector<double> times;
  for (auto _ : state)
  {
    ObjectData level = WithUVs();
    times.push_back(Seconds([&] { PlainSphere(level); }));
  }
  state.counters["loops"] = Median(times) / PlainSphereSeconds();
}
BENCHMARK(BM_PlainSphereLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateSphere(benchmark::State &state)
{
  PrimitiveParams p;
  p.kind = PrimitiveSphere;
  p.segmentsX = 2000, p.segmentsY = 1000;
  std::vector<double> times;
  int32_t faces = 0;
  for (auto _ : state)
  {
    ObjectData level = WithUVs();
    times.push_back(Seconds([&] { CreatePrimitive(level, p, Identity()); }));
    faces = level.NFaces();
  }
  state.counters["faces"] = faces;
  state.counters["loops"] = Median(times) / PlainSphereSeconds();
}
BENCHMARK(BM_CreateSphere)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plane of side x side quads, every part selected.
ObjectData Plane(uint32_t side)
{
  ObjectData level;
  PrimitiveParams p;
  p.kind = PrimitivePlane;
  p.segmentsX = p.segmentsY = side;
  CreatePrimitive(level, p, Identity());
  return level;
}

double ExtrudeSeconds(const ObjectData &source)
{
  ObjectData level(source);
  return Seconds([&] { ExtrudeLevel(level, 1); });
}

void BM_ExtrudeGrowth(benchmark::State &state)
{
  ObjectData small = Plane(32), large = Plane(316);
  std::vector<double> smallTimes, largeTimes;
  for (auto _ : state)
  {
    smallTimes.push_back(ExtrudeSeconds(small));
    largeTimes.push_back(ExtrudeSeconds(large));
  }
  state.counters["faces"] = large.NFaces();
  double ratio = double(large.NFaces()) / double(small.NFaces());
  state.counters["exponent"] = std::log(Median(largeTimes) / Median(smallTimes)) / std::log(ratio);
}
BENCHMARK(BM_ExtrudeGrowth)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
