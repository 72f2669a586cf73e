// The external viewer update on grids of 1e4 to 1e6 faces. Each iteration times, on the
// thread's CPU clock, the link's steps beside the plain work they are held against:
// - blocked: what keeps the user-interface thread waiting (preparing the copy, which reads
//   the source), over a plain copy of the model; limit 2;
// - write: preparing plus writing the update section, over a plain copy plus the model
//   file writer into memory; limit 2;
// - peak: the section's size over the stream's length; limit 2.
// copy_faults and prepare_faults: the minor page faults of one copy and one preparation
// (new pages cost far more than the work on them on a virtual machine).
#include "links/viewer/viewerPrepare.hpp"
#include "links/viewer/viewerSection.hpp"
#include "model/lodObject.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
double ThreadSeconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long MinorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A grid of quads with a few shared texture and material names, half of it selected and a
// named selection over a quarter.
LODObject Grid(int32_t faces)
{
  LODObject model(1.0f);
  ObjectData &level = *model.Active();
  int32_t side = 1;
  while (side * side < faces) ++side;
  level.ReservePoints((side + 1) * (side + 1));
  for (int32_t y = 0; y <= side; ++y)
    for (int32_t x = 0; x <= side; ++x) level.Point(y * (side + 1) + x) = PointRecord(Vector3P(float(x), 0, float(y)));
  level.ReserveFaces(faces);
  int32_t made = 0;
  const char *textures[] = {"data\\a.paa", "data\\b.paa", "data\\c.tga", "data\\d.png"};
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side && made < faces; ++x)
    {
      FaceRecord &face = level.Face(made++);
      face.n = 4;
      int32_t p = y * (side + 1) + x;
      const int32_t corners[4] = {p, p + side + 1, p + side + 2, p + 1};
      for (int32_t k = 0; k < 4; ++k) face.vs[k].point = corners[k];
      face.texture.SetText(textures[(x / 16) % 4]);
      face.material.SetText("data\\m.qvmat");
    }
  level.RecalcNormals();
  Selection sel(&level);
  sel.Validate();
  for (int32_t f = 0; f < level.NFaces() / 2; ++f) sel.SetFaceFlag(f, 1);
  sel.SelectPointsFromFaces();
  level.UseSelection(0, sel);
  Selection quarter(&level);
  quarter.Validate();
  for (int32_t f = 0; f < level.NFaces() / 4; ++f) quarter.SetFaceFlag(f, 1);
  level.SaveNamedSel("quarter", &quarter);
  return model;
}

ExternalViewerConfig Config()
{
  ExternalViewerConfig config;
  config.selMode = Viewer::MaskTexture;
  config.selectTex = "#(argb,8,8,3)color(0.3,0,0,0.5)";
  config.displayFlags = Viewer::DropUnsupported;
  config.centre[0] = config.centre[1] = config.centre[2] = 0.5f;
  return config;
}

void BM_ViewerUpdate(benchmark::State &state)
{
  LODObject source = Grid(int32_t(state.range(0)));
  ExternalViewerConfig config = Config();
  std::vector<uint8_t> section;
  auto map = [](uint32_t size, void *context) -> uint8_t * {
    auto &memory = *static_cast<std::vector<uint8_t> *>(context);
    memory.assign(size, 0);
    return memory.data();
  };
  double copyTime = 0, saveTime = 0, prepareTime = 0, writeTime = 0;
  double peak = 0;
  long copyFaults = 0, prepareFaults = 0;
  for (auto _ : state)
  {
    long f0 = MinorFaults();
    double t0 = ThreadSeconds();
    LODObject plain(source);
    double t1 = ThreadSeconds();
    copyFaults += MinorFaults() - f0;
    std::ostringstream out;
    LODObject::SaveData(out, true, plain, true);
    std::string stream = out.str();
    double t2 = ThreadSeconds();
    LODObject copy(0.0f);
    long f2 = MinorFaults();
    Viewer::PrepareModel(config, source, copy);
    double t3 = ThreadSeconds();
    prepareFaults += MinorFaults() - f2;
    uint32_t n = 0;
    uint32_t size = Viewer::WriteGrowing(Viewer::SectionFirstSize, map, &section, copy, "C:\\model.p3d", n);
    double t4 = ThreadSeconds();
    benchmark::DoNotOptimize(size);
    copyTime += t1 - t0;
    saveTime += t2 - t1;
    prepareTime += t3 - t2;
    writeTime += t4 - t3;
    peak = double(size) / double(std::max<size_t>(n, 1));
  }
  state.counters["blocked"] = prepareTime / copyTime;
  state.counters["write"] = (prepareTime + writeTime) / (copyTime + saveTime);
  state.counters["peak"] = peak;
  const double runs = double(state.iterations());
  state.counters["copy_ms"] = copyTime * 1e3 / runs;
  state.counters["save_ms"] = saveTime * 1e3 / runs;
  state.counters["prepare_ms"] = prepareTime * 1e3 / runs;
  state.counters["section_ms"] = writeTime * 1e3 / runs;
  state.counters["copy_faults"] = double(copyFaults) / runs;
  state.counters["prepare_faults"] = double(prepareFaults) / runs;
}
// The small model runs often enough that one slow moment of a shared machine does not decide it.
BENCHMARK(BM_ViewerUpdate)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ViewerUpdate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
