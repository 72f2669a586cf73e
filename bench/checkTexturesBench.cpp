// Check Textures over 1e5 faces that use 500 distinct texture names, half of whose files
// exist in a temporary root, against the floor of looking up those 500 files once each
// (counter "ratio": the command's time in floors; the limit is 2).
#include "document/doc/checkTextures.hpp"

#include "base/Common/pathname.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include "bench/benchTiming.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Each timed round runs the command's search over a prebuilt model, then probes every name
// directly through the same path join and existence test, so the two times differ by the walk over
// the faces and the handling of repeated names. Model and folder are function statics, built once
// before the timing loop. The ratio divides the medians of the two sample lists.
constexpr int32_t Faces = 100000, Names = 500;

std::string Name(int32_t i) { return "data\\t" + std::to_string(i) + ".paa"; }

const std::string &Root()
{
  static std::string root = [] {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vx_check_textures_bench";
    std::filesystem::create_directories(folder / "data");
    // Even numbers only: t0, t2 up to t498 are created empty, so 250 names exist and the odd 250
    // are missing.
    for (int32_t i = 0; i < Names; i += 2)
    {
      std::string file = "t";
      file += std::to_string(i);
      file += ".paa";
      std::fclose(std::fopen((folder / "data" / file).string().c_str(), "wb"));
    }
    return folder.string();
  }();
  return root;
}

LODObject &Model()
{
  static LODObject model = [] {
    LODObject built;
    ObjectData &level = *built.Active();
    int32_t p = level.ReservePoints(3);
    // Gives the points (0,0,0), (1,1,0) and (2,0,0), which all the faces share, since only their
    // textures matter here.
    for (int32_t k = 0; k < 3; ++k) level.Point(p + k).SetPosition(Vector3P(float(k), float(k % 2), 0));
    for (int32_t f = 0; f < Faces; ++f)
    {
      FaceRecord &rec = level.Face(level.NewFace());
      rec.n = 3;
      for (int32_t k = 0; k < 3; ++k) rec.vs[k].point = p + k;
      // Names repeat every 500 faces, so each is used by 200 faces; face 501 gets t1 again.
      FaceT(&level, f).SetTexture(Name(f % Names).c_str());
    }
    return built;
  }();
  return model;
}

bool Exists(const std::string &path) { return Pathname::FileExistsText(path.c_str()); }

void CheckTextures(benchmark::State &state)
{
  const std::string &root = Root();
  LODObject &model = Model();
  std::vector<double> ours, floor;
  for (auto _ : state)
  {
    size_t missing = 0;
    ours.push_back(Seconds([&] { missing = FindMissingTextures(model, root, Exists).size(); }));
    benchmark::DoNotOptimize(missing);
    floor.push_back(Seconds([&] {
      int32_t found = 0;
      for (int32_t i = 0; i < Names; ++i) found += Exists(JoinTexturePath(root, Name(i).c_str()));
      benchmark::DoNotOptimize(found);
    }));
    // Holds only if each missing name is reported once, however many faces use it: 250, not 50000.
    if (missing != size_t(Names / 2)) state.SkipWithError("wrong count of missing names");
  }
  state.counters["ratio"] = Median(ours) / Median(floor);
}
BENCHMARK(CheckTextures)->Unit(benchmark::kMillisecond)->Iterations(9);
} // namespace

BENCHMARK_MAIN();
