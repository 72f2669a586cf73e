// Parsing a generated 50 MB configuration text and loading its binarized form, against
// the floor of reading the same bytes and counting their lines. Two more runs of each read
// report its peak heap over the heap the finished tree keeps (peak_x_tree), with the
// heap counted, which the timed runs leave out.
#include "config/ParamFile/paramFile.hpp"

#include "bench/heapCounting.hpp"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The heap a read keeps and its peak on the way, from the state before the read.
// Blocks made before and freed during the read make the kept heap look smaller, never
// the ratio better.
struct HeapWatch
{
  int64_t before;
  HeapWatch()
  {
    GLive = GPeak = before = 0;
    GCount = true;
  }
  ~HeapWatch() { GCount = false; }
  double KeptMB() const { return double(GLive.load() - before) / (1 << 20); }
  double PeakOverKept() const
  {
    int64_t kept = GLive.load() - before, peak = GPeak.load() - before;
    return double(peak) / double(std::max<int64_t>(kept, 1));
  }
};

class QuietFrame : public AppFrameFunctions
{
public:
  QuietFrame() { GAppFrameFunctions = this; }
  void Log(const char *, va_list) override {}
  void Warning(const char *, va_list) override {}
};

// Classes nested eight deep, each with numbers, quoted texts and arrays.
void AddClass(std::string &out, int depth, int &serial, size_t target)
{
  std::string indent(size_t(depth), '\t');
  out += indent + "class C" + std::to_string(serial++) + (depth > 0 ? ": Base" : "") + "\n" + indent + "{\n";
  for (int i = 0; i < 6; ++i)
  {
    out += indent + "\tvalue" + std::to_string(i) + "=" + std::to_string(serial * 7 + i) + ";\n";
    out += indent + "\tscale" + std::to_string(i) + "=" + std::to_string(i) + ".250000;\n";
    out += indent + "\ttext" + std::to_string(i) + "=\"some \"\"quoted\"\" text " + std::to_string(serial) + "\";\n";
  }
  out += indent + "\tlist[]={1,2,3,4.5,6,7,8};\n";
  out += indent + "\tnames[]=\n" + indent + "\t{\n" + indent + "\t\t\"alpha\",\n" + indent + "\t\t{1,2},\n" + indent +
         "\t\t\"beta\"\n" + indent + "\t};\n";
  if (depth < 8 && out.size() < target)
    for (int i = 0; i < 2; ++i) AddClass(out, depth + 1, serial, target);
  out += indent + "};\n";
}

const std::string &Text()
{
  static std::string text = [] {
    std::string out = "class Base\n{\n\tx=1;\n};\n";
    size_t target = size_t(50) << 20;
    int serial = 0;
    while (out.size() < target) AddClass(out, 0, serial, target);
    return out;
  }();
  return text;
}

const std::string &Binary()
{
  static std::string bytes = [] {
    QuietFrame quiet;
    ParamFile file;
    QIStrStream in(Text().data(), QFileSize(Text().size()));
    file.ParseStream(in);
    QOStrStream out;
    file.SaveBinStream(out);
    return std::string(out.GetData(), out.GetWrittenSize());
  }();
  return bytes;
}

void BM_CountLinesFloor(benchmark::State &state)
{
  const std::string &text = Text();
  for (auto _ : state)
  {
    QIStrStream in(text.data(), QFileSize(text.size()));
    std::string copy(text.size(), '\0');
    in.Read(copy.data(), QFileSize(copy.size()));
    size_t lines = 0;
    for (const char *p = copy.data(), *end = p + copy.size(); (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CountLinesFloor)->Unit(benchmark::kMillisecond);

void BM_ParseText(benchmark::State &state)
{
  const std::string &text = Text();
  QuietFrame quiet;
  for (auto _ : state)
  {
    ParamFile file;
    QIStrStream in(text.data(), QFileSize(text.size()));
    if (file.ParseStream(in) != 0) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

// The heap's peak during one read of the bytes, against the tree it keeps.
template <class Read>
void ReadPeak(benchmark::State &state, const std::string &bytes, Read read)
{
  QuietFrame quiet;
  double peak = 0, kept = 0;
  for (auto _ : state)
  {
    ParamFile file;
    QIStrStream in(bytes.data(), QFileSize(bytes.size()));
    HeapWatch watch;
    if (read(file, in) != 0) state.SkipWithError("read failed");
    peak = std::max(peak, watch.PeakOverKept());
    kept = watch.KeptMB();
  }
  state.counters["peak_x_tree"] = peak;
  state.counters["tree_MB"] = kept;
}

void BM_ParseTextPeak(benchmark::State &state)
{
  ReadPeak(state, Text(), [](ParamFile &file, QIStream &in) { return file.ParseStream(in); });
}
BENCHMARK(BM_ParseTextPeak)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LoadBinarized(benchmark::State &state)
{
  const std::string &bytes = Binary();
  QuietFrame quiet;
  for (auto _ : state)
  {
    ParamFile file;
    QIStrStream in(bytes.data(), QFileSize(bytes.size()));
    if (file.LoadBinStream(in) != 0) state.SkipWithError("load failed");
  }
  // Measured against the text's size, so that the two rates compare the same content.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
  state.counters["binarized_MB"] = double(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_LoadBinarized)->Unit(benchmark::kMillisecond);

void BM_LoadBinarizedPeak(benchmark::State &state)
{
  ReadPeak(state, Binary(), [](ParamFile &file, QIStream &in) { return file.LoadBinStream(in); });
}
BENCHMARK(BM_LoadBinarizedPeak)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

namespace
{
// One class of n members (values, and every tenth a class with a base), parsed: with the
// name index each member costs the same however many came before it.
std::string WideClass(int64_t n)
{
  std::string out = "class Wide\n{\n\tclass B0 {};\n";
  for (int64_t i = 0; i < n; ++i)
  {
    if (i % 10 == 0) out += "\tclass C" + std::to_string(i) + ": B0 {};\n";
    else out += "\tmember" + std::to_string(i) + "=" + std::to_string(i) + ";\n";
  }
  return out + "};\n";
}

void BM_ParseWideClass(benchmark::State &state)
{
  std::string text = WideClass(state.range(0));
  QuietFrame quiet;
  for (auto _ : state)
  {
    ParamFile file;
    QIStrStream in(text.data(), QFileSize(text.size()));
    if (file.ParseStream(in) != 0) state.SkipWithError("parse failed");
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseWideClass)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadWideClassBinarized(benchmark::State &state)
{
  QuietFrame quiet;
  std::string bytes;
  {
    std::string text = WideClass(state.range(0));
    ParamFile file;
    QIStrStream in(text.data(), QFileSize(text.size()));
    file.ParseStream(in);
    QOStrStream out;
    file.SaveBinStream(out);
    bytes.assign(out.GetData(), out.GetWrittenSize());
  }
  for (auto _ : state)
  {
    ParamFile file;
    QIStrStream in(bytes.data(), QFileSize(bytes.size()));
    if (file.LoadBinStream(in) != 0) state.SkipWithError("load failed");
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoadWideClassBinarized)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();
} // namespace
