// The proxy graph of CreateProxyGroups: 200 proxies of 10 models of 2,000 points each,
// built by the library (each model loaded once, touching found through a grid) and by the
// plain form (models reloaded for every use, every point pair compared), timed in the same
// run. Counters: model loads of each (the library's must equal the distinct files) and
// the ratio of their times. Then the touching test of two placed models of 1e4 points (their
// boxes made once, as the graph makes them per node) against one pass over their points
// (computing those boxes). Then the welding of shadow levels, the double-polygon search
// and glue linking on growing inputs: each reports the exponent fitted to its times over
// the sizes (what grows faster than n log n shows above 1.1) and the pairwise forms'
// times beside, on the sizes they finish in.
#include "script/ObjectTools/partInstances.hpp"
#include "script/ObjectTools/polygonCleanup.hpp"
#include "script/ObjectTools/proxyGroups.hpp"
#include "script/ObjectTools/shadowLevel.hpp"
#include "script/tests/pairwiseDoublePolygons.hpp"
#include "script/tests/plainProxyGraph.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include <chrono>
#include <filesystem>
#include <random>

namespace
{
constexpr int32_t Models = 10, PointsPerModel = 2000;

// Random points in a cube of 2.2: neighbours placed 2.5 apart along x come within 0.3 and
// touch; those 2.9 apart along z stay 0.7 apart, close enough to be tested, and do not.
LODObject RandomModel(std::mt19937 &random, int32_t n)
{
  std::uniform_real_distribution<float> along(0, 2.2f);
  LODObject model(1);
  ObjectData &level = *model.Level(0);
  for (int32_t i = 0; i < n; ++i) level.NewPoint()->SetPosition(Vector3P(along(random), along(random), along(random)));
  return model;
}

struct Scene
{
  std::string folder;
  ObjectData level;
};

// 200 proxies on a 20 x 10 grid, above the ground.
Scene &MakeScene()
{
  static Scene scene;
  if (!scene.folder.empty()) return scene;
  std::filesystem::path root = std::filesystem::temp_directory_path() / "vx_object_tools_bench";
  std::filesystem::create_directories(root);
  std::mt19937 random(65);
  for (int32_t m = 0; m < Models; ++m)
  {
    LODObject model = RandomModel(random, PointsPerModel);
    LODObject::Save((root / ("part" + std::to_string(m) + ".p3d")).string().c_str(), model, true);
  }
  scene.folder = Pathname((root / "x").string().c_str()).GetDirectory();
  for (int32_t i = 0; i < 200; ++i)
  {
    Matrix4P at(M3IdentityP, Vector3P(float(i % 20) * 2.5f, 1, float(i / 20) * 2.9f));
    scene.level.CreateProxyFromMatrix(at, ("part" + std::to_string(i % Models)).c_str());
  }
  scene.level.GetSelection()->SelectAll();
  return scene;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ProxyGraph(benchmark::State &bench)
{
  Scene &scene = MakeScene();
  double cached = 0, plain = 0;
  int32_t loads = 0, plainLoads = 0, links = 0, plainLinks = 0;
  for (auto _ : bench)
  {
    auto start = std::chrono::steady_clock::now();
    Divider::Nodes nodes;
    Divider::GraphStats stats;
    Divider::BuildProxyGraph(scene.level, nodes, scene.folder.c_str(), &stats);
    cached += SecondsSince(start);
    loads = stats.modelLoads;
    links = 0;
    for (const auto &node : nodes) links += node->neighbours.Size();

    start = std::chrono::steady_clock::now();
    PlainGraph graph = BuildPlainGraph(scene.level, scene.folder.c_str());
    plain += SecondsSince(start);
    plainLoads = graph.modelLoads;
    plainLinks = 0;
    for (const auto &list : graph.links) plainLinks += int32_t(list.size());
  }
  double n = double(bench.iterations());
  bench.counters["ms_cached"] = cached / n * 1e3;
  bench.counters["ms_plain"] = plain / n * 1e3;
  bench.counters["plain_over_cached"] = plain / cached;
  bench.counters["loads_cached"] = loads;
  bench.counters["loads_plain"] = plainLoads;
  bench.counters["links"] = links;
  if (links != plainLinks) bench.SkipWithError("the two graphs differ");
}
BENCHMARK(ProxyGraph)->Iterations(2)->Unit(benchmark::kMillisecond);

void TouchingTest(benchmark::State &bench)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<float> along(0, 3);
  std::vector<Vector3P> a(10000), b(10000);
  for (Vector3P &p : a) p = Vector3P(along(random), along(random), along(random));
  for (Vector3P &p : b) p = Vector3P(along(random) + 3.3f, along(random), along(random));
  Divider::PlacedPoints placedA, placedB;
  placedA.Assign(a);
  placedB.Assign(b);
  double touch = 0, pass = 0;
  for (auto _ : bench)
  {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Divider::PointSetsTouch(placedA, placedB));
    touch += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    Vector3P low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (const auto *set : {&a, &b})
      for (const Vector3P &p : *set)
        for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
    benchmark::DoNotOptimize(low);
    benchmark::DoNotOptimize(high);
    pass += SecondsSince(start);
  }
  bench.counters["touch_over_pass"] = touch / pass;
  bench.counters["us_touch"] = touch / double(bench.iterations()) * 1e6;
}
BENCHMARK(TouchingTest);

// Least-squares slope of log time over log size.
double FittedExponent(const std::vector<double> &sizes, const std::vector<double> &times)
{
  double mx = 0, my = 0;
  for (size_t i = 0; i < sizes.size(); ++i) mx += std::log(sizes[i]), my += std::log(times[i]);
  mx /= double(sizes.size()), my /= double(sizes.size());
  double num = 0, den = 0;
  for (size_t i = 0; i < sizes.size(); ++i)
  {
    double dx = std::log(sizes[i]) - mx;
    num += dx * (std::log(times[i]) - my), den += dx * dx;
  }
  return num / den;
}

// The fitted exponent and each size's time; the pairwise times of the first sizes beside.
void ReportGrowth(benchmark::State &bench, const std::vector<double> &sizes, const std::vector<double> &times,
                  const std::vector<double> &pairwise)
{
  bench.counters["exponent"] = FittedExponent(sizes, times);
  for (size_t i = 0; i < sizes.size(); ++i) bench.counters["ms_" + std::to_string(int(sizes[i]))] = times[i] * 1e3;
  for (size_t i = 0; i < pairwise.size(); ++i)
    bench.counters["ms_pairwise_" + std::to_string(int(sizes[i]))] = pairwise[i] * 1e3;
}

double Seconds(const std::function<void()> &work)
{
  auto start = std::chrono::steady_clock::now();
  work();
  return SecondsSince(start);
}

// A rough terrain of side x side quads, each over points of its own: every seam is open,
// and faces rarely share a facing.
ObjectData Terrain(int32_t side, std::mt19937 &random)
{
  std::uniform_real_distribution<float> height(0, 0.5f);
  std::vector<float> h(size_t(side + 1) * size_t(side + 1));
  for (float &v : h) v = height(random);
  auto at = [&](int32_t x, int32_t z) { return Vector3P(float(x), h[size_t(z) * size_t(side + 1) + size_t(x)], float(z)); };
  ObjectData level;
  for (int32_t z = 0; z < side; ++z)
    for (int32_t x = 0; x < side; ++x)
    {
      int32_t first = level.ReservePoints(4);
      const Vector3P corners[] = {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x + 1, z)};
      for (int32_t k = 0; k < 4; ++k) level.Point(first + k).SetPosition(corners[k]);
      FaceRecord &face = level.Face(level.ReserveFaces(1));
      face.n = 4;
      for (int32_t k = 0; k < 4; ++k) face.vs[k].point = first + k;
    }
  return level;
}

// Plates of a quad on each side over four shared points, each tilted its own way: n faces.
ObjectData Plates(int32_t n, std::mt19937 &random)
{
  std::uniform_real_distribution<float> tilt(0, 0.5f);
  ObjectData level;
  for (int32_t i = 0; i < n / 2; ++i)
  {
    float x = float(i % 300) * 2, z = float(i / 300) * 2, a = tilt(random), b = tilt(random);
    int32_t p = level.ReservePoints(4);
    level.Point(p).SetPosition(Vector3P(x, 0, z));
    level.Point(p + 1).SetPosition(Vector3P(x, b, z + 1));
    level.Point(p + 2).SetPosition(Vector3P(x + 1, a + b, z + 1));
    level.Point(p + 3).SetPosition(Vector3P(x + 1, a, z));
    for (int side = 0; side < 2; ++side)
    {
      FaceRecord &face = level.Face(level.ReserveFaces(1));
      face.n = 4;
      for (int32_t k = 0; k < 4; ++k) face.vs[k].point = p + (side ? 3 - k : k);
      face.texture.SetBanked(RString("plate_co.paa"));
    }
  }
  return level;
}

void ShadowLodGrowth(benchmark::State &bench)
{
  std::vector<double> sizes{1e3, 1e4, 1e5}, times, pairwise;
  for (auto _ : bench)
  {
    times.clear(), pairwise.clear();
    for (double n : sizes)
    {
      std::mt19937 random(117);
      ObjectData level = Terrain(int32_t(std::lround(std::sqrt(n))), random);
      ObjectData literal(level);
      times.push_back(Seconds([&] { WeldShadowLevel(level, false); }));
      if (n <= 1e4) pairwise.push_back(Seconds([&] { WeldShadowLevelPairwise(literal, false); }));
    }
  }
  ReportGrowth(bench, sizes, times, pairwise);
}
BENCHMARK(ShadowLodGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void SelectDoublePolyGrowth(benchmark::State &bench)
{
  std::vector<double> sizes{1e3, 1e4, 1e5}, times, pairwise;
  for (auto _ : bench)
  {
    times.clear(), pairwise.clear();
    for (double n : sizes)
    {
      std::mt19937 random(118);
      ObjectData level = Plates(int32_t(n), random);
      Selection all(&level), literal(&level);
      all.SelectAll();
      literal.SelectAll();
      times.push_back(Seconds([&] { SelectDoublePolygons(all, nullptr); }));
      if (n <= 1e4) pairwise.push_back(Seconds([&] { SelectDoublePolygonsPairwise(literal, nullptr); }));
      if (all.NFaces() != level.NFaces()) bench.SkipWithError("a plate was not found double");
    }
  }
  ReportGrowth(bench, sizes, times, pairwise);
}
BENCHMARK(SelectDoublePolyGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// n connectors: quads in pairs running opposite ways over the same points, scattered.
GlueConnectors Connectors(int32_t n, std::mt19937 &random)
{
  std::uniform_real_distribution<float> along(0, 100);
  GlueConnectors connectors;
  for (int32_t i = 0; i < n / 2; ++i)
  {
    Vector3P o(along(random), along(random), along(random));
    Vector3P q[4] = {o, o + Vector3P(1, 0, 0), o + Vector3P(1, 1, 0), o + Vector3P(0, 1, 0)};
    for (int side = 0; side < 2; ++side)
    {
      GlueConnector &c = connectors[connectors.Add(GlueConnector())];
      c.piece = 2 * i + side;
      for (int k = 0; k < 4; ++k) c.outline.Add(q[side ? 3 - k : k]);
      c.centroid = o + Vector3P(0.5f, 0.5f, 0);
    }
  }
  return connectors;
}

void GlueLinkingGrowth(benchmark::State &bench)
{
  std::vector<double> sizes{1e3, 3e3, 1e4}, times, pairwise;
  for (auto _ : bench)
  {
    times.clear(), pairwise.clear();
    for (double n : sizes)
    {
      std::mt19937 random(114);
      GlueConnectors connectors = Connectors(int32_t(n), random);
      PartPieces fast, literal;
      for (int32_t i = 0; i < connectors.Size(); ++i) fast.Add(PartPiece()), literal.Add(PartPiece());
      times.push_back(Seconds([&] { LinkAllGlueConnectors(connectors, fast); }));
      pairwise.push_back(Seconds([&] {
        for (int32_t i = 0; i < connectors.Size(); ++i)
          for (int32_t j = i + 1; j < connectors.Size(); ++j) LinkGlueConnectors(connectors[i], connectors[j], literal);
      }));
      for (int32_t i = 0; i < fast.Size(); ++i)
        if (fast[i].neighbours.Size() != 1 || literal[i].neighbours.Size() != 1) bench.SkipWithError("links differ");
    }
  }
  ReportGrowth(bench, sizes, times, pairwise);
  bench.counters["exponent_pairwise"] = FittedExponent(sizes, pairwise);
}
BENCHMARK(GlueLinkingGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
