// OBJ import of generated grids of about 1e4, 1e5 and 1e6 triangles with texture
// coordinates and normals: our reader (parse and the finished level) against Assimp and
// tinyobjloader on the same files. Each run reports the points and faces it produced:
// ours joins equal points of a group, Assimp without post-processing keeps one vertex per
// face corner, tinyobjloader keeps the file's vertices.
#include "formats/objImport.hpp"
#include "objPeers.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{
// A wavy grid of (n + 1)^2 vertices and 2 n^2 triangles.
std::string MakeFile(int64_t faces)
{
  static std::map<int64_t, std::string> made;
  auto found = made.find(faces);
  if (found != made.end()) return found->second;
  int32_t n = 1;
  while (2 * int64_t(n) * n < faces) ++n;
  std::string path = (std::filesystem::temp_directory_path() / ("vx_objBench_" + std::to_string(faces) + ".obj")).string();
  std::ofstream out(path, std::ios::binary);
  char line[160];
  out << "# generated grid\ng grid\nusemtl grid\n";
  for (int32_t y = 0; y <= n; ++y)
    for (int32_t x = 0; x <= n; ++x)
    {
      std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn 0 1 0\n", x * 0.01, 0.05 * ((x * 7 + y * 3) % 11),
                    y * 0.01, double(x) / n, double(y) / n);
      out << line;
    }
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x)
    {
      int32_t a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 1, d = c + 1;
      std::snprintf(line, sizeof(line), "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d,
                    d, a, a, a, d, d, d, c, c, c);
      out << line;
    }
  return made[faces] = path;
}

void Report(benchmark::State &state, size_t points, size_t faces)
{
  state.counters["points"] = double(points);
  state.counters["faces"] = double(faces);
}

void BM_ObjOurs(benchmark::State &state)
{
  std::string path = MakeFile(state.range(0));
  size_t points = 0, faces = 0;
  for (auto _ : state)
  {
    COBJFileImport reader;
    if (reader.ReadFile(path.c_str()) != 0) state.SkipWithError("read failed");
    points = size_t(reader.Level().NPoints());
    faces = size_t(reader.Level().NFaces());
    benchmark::DoNotOptimize(points);
  }
  Report(state, points, faces);
}

void BM_ObjAssimp(benchmark::State &state)
{
  if (!AssimpAvailable())
  {
    state.SkipWithError("Assimp (libassimp-dev) is not installed");
    return;
  }
  std::string path = MakeFile(state.range(0));
  PeerCounts counts;
  for (auto _ : state)
    if (!AssimpLoad(path.c_str(), counts)) state.SkipWithError("Assimp failed");
  Report(state, counts.points, counts.faces);
}

void BM_ObjTinyObj(benchmark::State &state)
{
  if (!TinyObjAvailable())
  {
    state.SkipWithError("tinyobjloader (libtinyobjloader-dev) is not installed");
    return;
  }
  std::string path = MakeFile(state.range(0));
  PeerCounts counts;
  for (auto _ : state)
    if (!TinyObjLoad(path.c_str(), counts)) state.SkipWithError("tinyobjloader failed");
  Report(state, counts.points, counts.faces);
}
} // namespace

BENCHMARK(BM_ObjOurs)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjAssimp)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjTinyObj)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
