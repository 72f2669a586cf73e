// BVH import of a generated take (60 joints in five limbs with End Sites, 10,000 frames)
// into the phases of a level, against Assimp's BVH loader on the same file; frames per
// second of the whole import (file read, parse, pose, bone meshes and phases).
#include "formats/bvhImport.hpp"
#include "formats/motionCommon.hpp"
#include "model/objectData.hpp"
#include "objPeers.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr int32_t Frames = 10000;
constexpr int32_t Limbs = 5;
// The 59 joints besides the root, shared among the limbs and rounded up: 59 / 5 + 1 = 12.
constexpr int32_t LimbJoints = 59 / Limbs + 1;

// Writes the file at the first call and returns the same path after that, so both benchmarks read
// the same take. The stream closes on return, before a benchmark opens the file.
std::string MakeTake()
{
  static std::string path;
  if (!path.empty()) return path;
  path = (std::filesystem::temp_directory_path() / "vx_bvhBench.bvh").string();
  std::ofstream out(path, std::ios::binary);
  out << "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
  int32_t joints = 1, channels = 6;
  for (int32_t limb = 0; limb < Limbs; ++limb)
  {
    int32_t depth = 0;
    // `joints` counts the root, so four limbs get 12 joints each (49 in all) and the last gets 11,
    // which makes 60. The channels come to 6 + 59 * 3 = 183.
    for (; depth < LimbJoints && joints < 60; ++depth, ++joints, channels += 3)
      out << std::string(size_t(depth + 1), '\t') << "JOINT limb" << limb << "_" << depth << "\n"
          << std::string(size_t(depth + 1), '\t') << "{\n"
          << std::string(size_t(depth + 2), '\t') << "OFFSET " << (limb - 2) * 0.5 << " " << 1 + depth * 0.1 << " 0.25\n"
          << std::string(size_t(depth + 2), '\t') << "CHANNELS 3 Zrotation Xrotation Yrotation\n";
    // `depth` is now the number of joints still open in this limb, which puts the End Site inside
    // the last of them.
    out << std::string(size_t(depth + 1), '\t') << "End Site\n"
        << std::string(size_t(depth + 1), '\t') << "{\n"
        << std::string(size_t(depth + 2), '\t') << "OFFSET 0 1 0\n"
        << std::string(size_t(depth + 1), '\t') << "}\n";
    // Closes the limb's joints from the innermost out; the root's own brace follows after the last
    // limb.
    for (; depth > 0; --depth) out << std::string(size_t(depth), '\t') << "}\n";
  }
  out << "}\nMOTION\nFrames: " << Frames << "\nFrame Time: 0.033333\n";
  char number[32];
  for (int32_t f = 0; f < Frames; ++f)
  {
    for (int32_t c = 0; c < channels; ++c)
    {
      // The values run from -180.0 to 179.9: frame 0 starts with -180.0000 and -178.3000, frame 1
      // with -176.9000. Only the first number of a line goes without a leading space.
      std::snprintf(number, sizeof(number), c ? " %.4f" : "%.4f", ((f * 31 + c * 17) % 3600) * 0.1 - 180.0);
      out << number;
    }
    out << "\n";
  }
  return path;
}

void BM_BvhOurs(benchmark::State &state)
{
  std::string path = MakeTake();
  BVHImportOptions options;
  options.masterScale = 1;
  int32_t phases = 0, points = 0;
  for (auto _ : state)
  {
    std::string data;
    if (!Motion::ReadWholeFile(path.c_str(), data)) state.SkipWithError("read failed");
    // A new level each time, so that every import starts from the same empty state.
    ObjectData level;
    // Zero is the importer's success result.
    if (ImportBVH(level, data.data(), data.size(), &options) != 0) state.SkipWithError("import failed");
    phases = level.NAnimations();
    points = level.NPoints();
    benchmark::DoNotOptimize(phases);
  }
  state.counters["phases"] = phases;
  state.counters["points"] = points;
  // The rate multiplies the frames by the iterations and divides by the time: 10 iterations in 2
  // seconds give 50000 frames/s.
  state.counters["frames/s"] = benchmark::Counter(Frames, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BvhAssimp(benchmark::State &state)
{
  // Asked before the take is made, so a machine without the library skips at once.
  if (!AssimpAvailable())
  {
    state.SkipWithError("Assimp (libassimp-dev) is not installed");
    return;
  }
  std::string path = MakeTake();
  PeerCounts counts;
  // The loader opens the file itself, so reading it is timed here as it is in the other benchmark.
  for (auto _ : state)
    if (!AssimpLoad(path.c_str(), counts)) state.SkipWithError("Assimp failed");
  state.counters["frames/s"] = benchmark::Counter(Frames, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK(BM_BvhOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BvhAssimp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
