// Reading and writing a model file of about 100 000 faces with named selections, three
// UV sets and animation phases, against a memcpy of the same bytes (the memory limit)
// and a plain read of the same file (the file-system limit).
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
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


constexpr int Side = 224; // 2 x 223 x 223 = 99 458 triangles

LODObject &Model()
{
  static LODObject stack = [] {
    LODObject model(0);
    ObjectData &level = *model.Level(0);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> height(0, 1);
    level.ReservePoints(Side * Side);
    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x) level.Point(y * Side + x) = PointRecord(Vector3P(float(x), height(random), float(y)));
    const char *textures[] = {"data\\ground.paa", "data\\rock.paa", "data\\grass_detail.paa", "data\\road.paa"};
    for (int y = 0; y + 1 < Side; ++y)
      for (int x = 0; x + 1 < Side; ++x)
      {
        int a = y * Side + x, b = a + 1, c = a + Side + 1, d = a + Side;
        int faces[2][3] = {{a, b, c}, {a, c, d}};
        for (auto &t : faces)
        {
          int f = level.NewFace();
          FaceRecord &face = level.Face(f);
          face.n = 3;
          for (int k = 0; k < 3; ++k) face.vs[k].point = t[k];
          face.texture.SetText(textures[(x / 16 + y / 16) % 4]);
          face.material.SetText("data\\ground.rvmat");
        }
      }
    level.RecalcNormals();
    for (int id = 0; id < 3; ++id)
    {
      UVSet *set = id == 0 ? level.GetUVSet(0) : level.AddUVSet(id);
      set->Validate();
      for (int f = 0; f < level.NFaces(); ++f)
        for (int j = 0; j < 3; ++j) set->SetUV(j, f, UVPair{float(f % 97) * 0.01f, float(j + id)});
    }
    for (int s = 0; s < 20; ++s)
    {
      level.GetSelection()->Clear();
      for (int i = s; i < level.NPoints(); i += 7 + s) level.GetSelection()->SetPointSelected(i, true);
      level.SelectFacesFromPoints();
      level.SaveNamedSel(("component" + std::to_string(s)).c_str());
    }
    AnimationPhase phase(&level);
    phase.Validate();
    for (int t = 0; t < 5; ++t)
    {
      phase.SetTime(float(t) * 0.25f);
      for (int i = 0; i < level.NPoints(); ++i) phase[i] = level.Point(i).Position() + Vector3P(0, float(t), 0);
      level.AddAnimation(phase);
    }
    return model;
  }();
  return stack;
}

const std::string &ModelBytes()
{
  static const std::string bytes = [] {
    std::ostringstream out(std::ios::binary);
    LODObject::SaveData(out, true, Model(), false);
    return out.str();
  }();
  return bytes;
}

const std::string &ModelPath()
{
  static const std::string path = [] {
    std::string name = (std::filesystem::temp_directory_path() / "vx_model_bench.p3d").string();
    std::FILE *file = std::fopen(name.c_str(), "wb");
    std::fwrite(ModelBytes().data(), 1, ModelBytes().size(), file);
    std::fclose(file);
    return name;
  }();
  return path;
}

void Bytes(benchmark::State &state) { state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ModelBytes().size())); }

void WriteModelToMemory(benchmark::State &state)
{
  Model();
  std::vector<char> bytes;
  bytes.reserve(ModelBytes().size());
  for (auto _ : state)
  {
    MemoryWriteBuf buffer(bytes);
    std::ostream out(&buffer);
    if (LODObject::SaveData(out, true, Model(), false) != 0) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  Bytes(state);
}
BENCHMARK(WriteModelToMemory)->Unit(benchmark::kMillisecond);

void WriteModelFile(benchmark::State &state)
{
  Model();
  std::string path = (std::filesystem::temp_directory_path() / "vx_model_bench_out.p3d").string();
  for (auto _ : state)
    if (LODObject::Save(path.c_str(), Model(), true) != 0) state.SkipWithError("save failed");
  std::remove(path.c_str());
  Bytes(state);
}
BENCHMARK(WriteModelFile)->Unit(benchmark::kMillisecond);

void ReadModelFromMemory(benchmark::State &state)
{
  ModelBytes();
  for (auto _ : state)
  {
    ModelIo::MemoryReadBuffer buffer(ModelBytes().data(), ModelBytes().size());
    std::istream in(&buffer);
    LODObject stack(0);
    if (LODObject::LoadData(in, stack) != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(stack.Level(0)->NFaces());
  }
  Bytes(state);
}
BENCHMARK(ReadModelFromMemory)->Unit(benchmark::kMillisecond);

void ReadModelFile(benchmark::State &state)
{
  const std::string &path = ModelPath();
  for (auto _ : state)
  {
    LODObject stack(0);
    if (LODObject::Load(stack, path.c_str()) != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(stack.Level(0)->NFaces());
  }
  Bytes(state);
}
BENCHMARK(ReadModelFile)->Unit(benchmark::kMillisecond);

// The limits: copying the bytes in memory, and reading the file into memory.
void MemcpyOfTheBytes(benchmark::State &state)
{
  const std::string &bytes = ModelBytes();
  std::vector<char> target(bytes.size());
  for (auto _ : state)
  {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  Bytes(state);
}
BENCHMARK(MemcpyOfTheBytes)->Unit(benchmark::kMillisecond);

void PlainReadOfTheFile(benchmark::State &state)
{
  const std::string &path = ModelPath();
  std::vector<char> target(ModelBytes().size());
  for (auto _ : state)
  {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    size_t got = std::fread(target.data(), 1, target.size(), file);
    std::fclose(file);
    benchmark::DoNotOptimize(got);
  }
  Bytes(state);
}
BENCHMARK(PlainReadOfTheFile)->Unit(benchmark::kMillisecond);
} // namespace
