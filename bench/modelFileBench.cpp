// Reading and writing model files against a memcpy of the same bytes (the memory limit)
// and a plain read of the same file (the file-system limit), on two models: a grid of
// about 100 000 faces with named selections, three UV sets and animation phases, and a
// model shaped like those in circulation (a dozen levels, many small named selections,
// several UV sets, a few texture and material names shared by thousands of faces).
// Each load and save reports its time over the time of a memcpy of the same bytes done
// beside it in every iteration (thread CPU time, so that a busy machine weighs on both
// alike), and each load the peak of the heap it used over the heap the finished model
// holds.
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include "bench/heapCounting.hpp"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Every block counts from the start: a load's peak is set against what the finished model
// holds.
const bool GCountFromStart = (GCount = true, true);

double ThreadSeconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Memory streams over a buffer that the benchmark keeps: the standard string streams
// grow and copy their string in ways that would be measured instead of the model code.
class MemoryWriteBuf : public std::streambuf
{
  std::vector<char> &_bytes;

public:
  explicit MemoryWriteBuf(std::vector<char> &bytes) : _bytes(bytes) { _bytes.clear(); }

protected:
  std::streamsize xsputn(const char *data, std::streamsize n) override
  {
    _bytes.insert(_bytes.end(), data, data + n);
    return n;
  }
  int_type overflow(int_type c) override
  {
    if (!traits_type::eq_int_type(c, traits_type::eof())) _bytes.push_back(char(c));
    return traits_type::not_eof(c);
  }
};

void AddPhases(ObjectData &level, int count)
{
  AnimationPhase phase(&level);
  phase.Validate();
  for (int t = 0; t < count; ++t)
  {
    phase.SetTime(float(t) * 0.25f);
    for (int i = 0; i < level.NPoints(); ++i) phase[i] = level.Point(i).Position() + Vector3P(0, float(t), 0);
    level.AddAnimation(phase);
  }
}

// A side x side grid of points with two triangles per square (quads instead when quads
// is set), the textures chosen in 16 x 16 tiles from the list.
void Grid(ObjectData &level, int side, bool quads, const std::vector<std::string> &textures, const char *material,
          int uvSets)
{
  std::mt19937 random{uint32_t(side)};
  std::uniform_real_distribution<float> height(0, 1);
  int first = level.ReservePoints(side * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) level.Point(first + y * side + x) = PointRecord(Vector3P(float(x), height(random), float(y)));
  int squares = (side - 1) * (side - 1);
  int firstFace = level.ReserveFaces(quads ? squares : 2 * squares);
  int f = firstFace;
  LockedRString names[64];
  for (size_t t = 0; t < textures.size() && t < 64; ++t) names[t].SetText(textures[t].c_str());
  LockedRString mat;
  mat.SetText(material);
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x)
    {
      int a = first + y * side + x, b = a + 1, c = a + side + 1, d = a + side;
      int corners[2][4] = {{a, b, c, d}, {a, c, d, 0}};
      for (int k = 0; k < (quads ? 1 : 2); ++k)
      {
        FaceRecord &face = level.Face(f++);
        face.n = quads ? 4 : 3;
        int (&points)[4] = quads ? corners[0] : (k == 0 ? corners[0] : corners[1]);
        for (int j = 0; j < face.n; ++j) face.vs[j].point = points[j];
        face.texture = names[size_t((x / 16 + y / 16)) % textures.size()];
        face.material = mat;
      }
    }
  level.RecalcNormals();
  for (int id = 0; id < uvSets; ++id)
  {
    UVSet *set = id == 0 ? level.GetUVSet(0) : level.AddUVSet(id);
    set->Validate();
    for (int i = 0; i < level.NFaces(); ++i)
      for (int j = 0; j < level.Face(i).n; ++j) set->SetUV(j, i, UVPair{float(i % 97) * 0.01f, float(j + id)});
  }
}

// Named selections of count points from start on, step apart, with their faces.
void Select(ObjectData &level, const std::string &name, int start, int count, int step)
{
  level.GetSelection()->Clear();
  for (int i = 0, p = start; i < count && p < level.NPoints(); ++i, p += step) level.GetSelection()->SetPointSelected(p, true);
  level.SelectFacesFromPoints();
  level.SaveNamedSel(name.c_str());
  level.GetSelection()->Clear();
}

LODObject GridModel()
{
  LODObject model(0);
  ObjectData &level = *model.Level(0);
  Grid(level, 224, false, {"data\\ground.paa", "data\\rock.paa", "data\\grass_detail.paa", "data\\road.paa"},
       "data\\ground.rvmat", 3);
  for (int s = 0; s < 20; ++s) Select(level, "component" + std::to_string(s), s, level.NPoints(), 7 + s);
  AddPhases(level, 5);
  return model;
}

// Visual levels from fine to coarse, then the special levels a game model carries.
LODObject RealShapedModel()
{
  const std::vector<std::string> textures = {"data\\house_wall_co.paa", "data\\house_roof_co.paa", "data\\glass_ca.paa",
                                             "data\\house_detail_co.paa", "data\\wood_co.paa"};
  const float resolutions[] = {1, 2, 3, 4, 6, 8, 12, 16, 1e13f, 2e13f, 4e13f, 1e15f};
  const int sides[] = {120, 90, 70, 55, 40, 30, 22, 16, 40, 30, 25, 20};
  LODObject model(0);
  for (int l = 0; l < 12; ++l)
  {
    ObjectData level;
    bool visual = resolutions[l] < 1000;
    Grid(level, sides[l], l % 3 == 1, visual ? textures : std::vector<std::string>{""},
         visual ? (l % 2 ? "data\\house.rvmat" : "data\\house_glass.rvmat") : "", visual ? 3 : 1);
    // Most named selections are small (a door, a window, a proxy), a few are large.
    for (int s = 0; s < 36; ++s)
    {
      bool large = s % 12 == 0;
      std::string name = s % 5 == 0 ? "proxy:data\\proxies\\lamp." + std::to_string(s) : "component" + std::to_string(s);
      Select(level, name, s * 7, large ? level.NPoints() : 12 + s, large ? 3 : 1);
    }
    level.SetNamedProp("class", "house");
    level.SetNamedProp("damage", "building");
    if (resolutions[l] == 1e13f)
    {
      level.Mass().Validate();
      for (int i = 0; i < level.NPoints(); ++i) level.Mass()[i] = 10;
    }
    if (l == 0) AddPhases(level, 3);
    model.AddLevel(level, resolutions[l]);
  }
  model.DeleteLevel(0);
  return model;
}

struct Fixture
{
  LODObject model;
  std::string bytes;
  std::string path;
  mutable std::vector<char> copy;

  explicit Fixture(LODObject &&built, const char *file) : model(std::move(built))
  {
    std::ostringstream out(std::ios::binary);
    LODObject::SaveData(out, true, model, false);
    bytes = out.str();
    path = (std::filesystem::temp_directory_path() / file).string();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    copy.assign(bytes.size(), 0);
  }

  // The limit, timed beside each measured operation: a copy of the same bytes into a
  // buffer that is already touched.
  double MemcpySeconds() const
  {
    double start = ThreadSeconds();
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
    return ThreadSeconds() - start;
  }
};

Fixture &Model(int64_t which)
{
  static Fixture grid(GridModel(), "vx_model_bench_grid.p3d");
  static Fixture real(RealShapedModel(), "vx_model_bench_real.p3d");
  return which == 0 ? grid : real;
}

void Report(benchmark::State &state, const Fixture &fixture, double seconds, double memcpySeconds)
{
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
  state.counters["x_memcpy"] = seconds / memcpySeconds;
  state.counters["MB"] = double(fixture.bytes.size()) / (1 << 20);
}

void WriteModelToMemory(benchmark::State &state)
{
  Fixture &fixture = Model(state.range(0));
  std::vector<char> bytes;
  bytes.reserve(fixture.bytes.size());
  double seconds = 0, limit = 0;
  for (auto _ : state)
  {
    limit += fixture.MemcpySeconds();
    double start = ThreadSeconds();
    MemoryWriteBuf buffer(bytes);
    std::ostream out(&buffer);
    if (LODObject::SaveData(out, true, fixture.model, false) != 0) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(bytes.data());
    seconds += ThreadSeconds() - start;
  }
  Report(state, fixture, seconds, limit);
}
BENCHMARK(WriteModelToMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void WriteModelFile(benchmark::State &state)
{
  Fixture &fixture = Model(state.range(0));
  std::string path = (std::filesystem::temp_directory_path() / "vx_model_bench_out.p3d").string();
  double seconds = 0, limit = 0;
  for (auto _ : state)
  {
    limit += fixture.MemcpySeconds();
    double start = ThreadSeconds();
    if (LODObject::Save(path.c_str(), fixture.model, true) != 0) state.SkipWithError("save failed");
    seconds += ThreadSeconds() - start;
  }
  std::remove(path.c_str());
  Report(state, fixture, seconds, limit);
}
BENCHMARK(WriteModelFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loads into a new stack; the stack is destroyed outside the measured time. The peak is
// the most heap the load held at once, over what the loaded model keeps.
template <class Load>
void MeasureLoad(benchmark::State &state, const Fixture &fixture, Load &&load)
{
  double seconds = 0, limit = 0, peakRatio = 0;
  for (auto _ : state)
  {
    limit += fixture.MemcpySeconds();
    auto *stack = new LODObject(0);
    int64_t before = GLive.load();
    GPeak = before;
    double start = ThreadSeconds();
    if (load(*stack) != 0) state.SkipWithError("load failed");
    seconds += ThreadSeconds() - start;
    int64_t kept = GLive.load() - before, peak = GPeak.load() - before;
    peakRatio = std::max(peakRatio, double(peak) / double(std::max<int64_t>(kept, 1)));
    state.PauseTiming();
    delete stack;
    state.ResumeTiming();
  }
  Report(state, fixture, seconds, limit);
  state.counters["peak_x_model"] = peakRatio;
}

void ReadModelFromMemory(benchmark::State &state)
{
  const Fixture &fixture = Model(state.range(0));
  MeasureLoad(state, fixture, [&](LODObject &stack) {
    ModelIo::MemoryReadBuffer buffer(fixture.bytes.data(), fixture.bytes.size());
    std::istream in(&buffer);
    return LODObject::LoadData(in, stack);
  });
}
BENCHMARK(ReadModelFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ReadModelFile(benchmark::State &state)
{
  const Fixture &fixture = Model(state.range(0));
  MeasureLoad(state, fixture, [&](LODObject &stack) { return LODObject::Load(stack, fixture.path.c_str()); });
}
BENCHMARK(ReadModelFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The limits: copying the bytes in memory, and reading the file into memory.
void MemcpyOfTheBytes(benchmark::State &state)
{
  const Fixture &fixture = Model(state.range(0));
  std::vector<char> target(fixture.bytes.size());
  for (auto _ : state)
  {
    std::memcpy(target.data(), fixture.bytes.data(), fixture.bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(MemcpyOfTheBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PlainReadOfTheFile(benchmark::State &state)
{
  const Fixture &fixture = Model(state.range(0));
  std::vector<char> target(fixture.bytes.size());
  double seconds = 0, limit = 0;
  for (auto _ : state)
  {
    limit += fixture.MemcpySeconds();
    double start = ThreadSeconds();
    std::FILE *file = std::fopen(fixture.path.c_str(), "rb");
    size_t got = std::fread(target.data(), 1, target.size(), file);
    std::fclose(file);
    benchmark::DoNotOptimize(got);
    seconds += ThreadSeconds() - start;
  }
  Report(state, fixture, seconds, limit);
}
BENCHMARK(PlainReadOfTheFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of a file write: the same bytes written whole, with the same x_memcpy.
void PlainWriteOfTheFile(benchmark::State &state)
{
  const Fixture &fixture = Model(state.range(0));
  std::string path = (std::filesystem::temp_directory_path() / "vx_model_bench_plain.p3d").string();
  double seconds = 0, limit = 0;
  for (auto _ : state)
  {
    limit += fixture.MemcpySeconds();
    double start = ThreadSeconds();
    std::FILE *file = std::fopen(path.c_str(), "wb");
    std::fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), file);
    std::fclose(file);
    seconds += ThreadSeconds() - start;
  }
  std::remove(path.c_str());
  Report(state, fixture, seconds, limit);
}
BENCHMARK(PlainWriteOfTheFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
