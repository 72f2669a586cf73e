// 3DS import of generated files of about 1e4, 1e5 and 1e6 triangles: our whole import
// (reading the tree, evaluating the nodes, welding, smoothing groups, quads, normals),
// the same without joining quads, and the load alone (tree and scene), against Assimp's
// reader without post-processing on the same files. The files are our
// own exports of a wavy grid with texture coordinates, with a keyframe node per object;
// before timing, a check loads each in Assimp with identical vertices joined and
// compares its face and vertex counts with the objects we wrote.
#include "formats/export3ds.hpp"
#include "formats/import3ds.hpp"
#include "model/lodObject.hpp"
#include "threeDsPeer.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{
struct Made
{
  std::string path;
  size_t vertices = 0, faces = 0;
  bool peerAgrees = true;
};

// A wavy grid of (n + 1)^2 points and 2 n^2 triangles, exported, with one node per object.
const Made &MakeFile(int64_t faces)
{
  static std::map<int64_t, Made> made;
  auto found = made.find(faces);
  if (found != made.end()) return found->second;
  Made &out = made[faces];
  int32_t n = 1;
  while (2 * int64_t(n) * n < faces) ++n;
  ObjectData level;
  level.ReservePoints((n + 1) * (n + 1));
  for (int32_t y = 0; y <= n; ++y)
    for (int32_t x = 0; x <= n; ++x)
      level.Point(y * (n + 1) + x) = PointRecord(Vector3P(x * 0.01f, 0.05f * float((x * 7 + y * 3) % 11), y * 0.01f));
  int32_t first = level.ReserveFaces(2 * n * n);
  UVSet *uvs = level.GetActiveUVSet() ? level.GetActiveUVSet() : level.AddUVSet(-1);
  uvs->Validate();
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x)
    {
      int32_t a = y * (n + 1) + x, corners[2][3] = {{a, a + 1, a + n + 2}, {a, a + n + 2, a + n + 1}};
      for (int32_t t = 0; t < 2; ++t)
      {
        int32_t f = first + 2 * (y * n + x) + t;
        FaceRecord &face = level.Face(f);
        face.n = 3;
        for (int32_t j = 0; j < 3; ++j)
        {
          int32_t p = corners[t][j];
          face.vs[j].point = p;
          uvs->Coords()[4 * f + j] = UVPair{float(p % (n + 1)) / float(n), float(p / (n + 1)) / float(n)};
        }
      }
    }
  Export3dsOptions options;
  options.createMaterials = false;
  options.masterScale = 100;
  std::vector<std::string> messages;
  std::unique_ptr<C3dsMaster> root = C3dsExport().Build(level, "bench.3ds", "", options, nullptr, messages);
  auto keyframes = std::make_unique<C3dsData>(C3dsKeyframes);
  for (C3dsChunk *c = root->Find(C3dsMeshData)->FindBelow(C3dsNamedObj); c; c = c->FindNext(C3dsNamedObj))
  {
    auto node = std::make_unique<C3dsData>(C3dsObjectNode);
    auto header = std::make_unique<C3dsNodeHdr>(C3dsNodeHeader);
    header->_name = static_cast<C3dsNamedObject *>(c)->Text();
    node->AddChild(std::move(header));
    keyframes->AddChild(std::move(node));
    out.vertices += size_t(static_cast<C3dsPointArr *>(c->FindBelow(C3dsVertexList))->Count());
    out.faces += size_t(static_cast<C3dsFaceArr *>(c->FindBelow(C3dsFaceList))->Count());
  }
  root->AddChild(std::move(keyframes));
  out.path = (std::filesystem::temp_directory_path() / ("vx_threeDsBench_" + std::to_string(faces) + ".3ds")).string();
  std::string bytes = root->WriteFile();
  std::ofstream(out.path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  ThreeDsPeerCounts joined;
  if (ThreeDsPeerAvailable())
    out.peerAgrees = ThreeDsPeerLoad(out.path.c_str(), true, joined) && joined.faces == out.faces && joined.vertices == out.vertices;
  return out;
}

// Ours: the tree read and the scene evaluated, then (with import) the nodes imported.
void Ours(benchmark::State &state, bool import, bool squarize)
{
  const Made &file = MakeFile(state.range(0));
  size_t points = 0, faces = 0;
  for (auto _ : state)
  {
    C3dsScene scene;
    std::string error;
    if (!scene.LoadFile(file.path.c_str(), error)) state.SkipWithError(error.c_str());
    if (!import) continue;
    LODObject model;
    Import3dsOptions options;
    options.scaleDenominator = 1;
    options.noSquarize = !squarize;
    std::vector<std::string> messages;
    if (!scene.Import(model, options, nullptr, messages)) state.SkipWithError("import failed");
    points = size_t(model.Level(0)->NPoints());
    faces = size_t(model.Level(0)->NFaces());
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = double(points);
  state.counters["faces"] = double(faces);
}
void BM_ThreeDsOurs(benchmark::State &state) { Ours(state, true, true); }
void BM_ThreeDsOursNoSquarize(benchmark::State &state) { Ours(state, true, false); }
void BM_ThreeDsOursLoadOnly(benchmark::State &state) { Ours(state, false, false); }

void BM_ThreeDsAssimp(benchmark::State &state)
{
  if (!ThreeDsPeerAvailable())
  {
    state.SkipWithError("Assimp (libassimp-dev) is not installed");
    return;
  }
  const Made &file = MakeFile(state.range(0));
  if (!file.peerAgrees)
  {
    state.SkipWithError("Assimp does not load our export with its face and vertex counts");
    return;
  }
  ThreeDsPeerCounts counts;
  for (auto _ : state)
    if (!ThreeDsPeerLoad(file.path.c_str(), false, counts)) state.SkipWithError("Assimp failed");
  state.counters["vertices"] = double(counts.vertices);
  state.counters["faces"] = double(counts.faces);
  state.counters["joinedVertices"] = double(file.vertices);
}
} // namespace

BENCHMARK(BM_ThreeDsOurs)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeDsOursNoSquarize)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeDsOursLoadOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeDsAssimp)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
