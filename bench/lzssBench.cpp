// LZSS decoding of 64 MiB of text-like, incompressible and repetitive data, measured
// against a memcpy of the same output (the physical limit), and the file input stream
// against plain reads of the same file.
#include "base/QStream/fileBuffer.hpp"
#include "base/QStream/lzss.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// Every block decodes to exactly this many bytes, and each benchmark reports it as the bytes
// processed per iteration, so all the rates are per byte of output and can be compared with one
// another.
constexpr size_t Size = 64u << 20;

// The seed is fixed and the draws are reduced with plain %, so a kind gives the same bytes in
// every run and its ratio stays comparable.
std::vector<unsigned char> Make(int kind)
{
  std::vector<unsigned char> data(Size);
  std::mt19937 random(17);
  if (kind == 0)
  {
    // Text: words of a 2000-word vocabulary, Zipf-like, with spaces and line ends.
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i)
    {
      std::string word;
      // Words are 2 to 10 letters long.
      int length = 2 + int(random() % 9);
      for (int j = 0; j < length; ++j) word += char('a' + random() % 26);
      words.push_back(word);
    }
    size_t at = 0;
    while (at < Size)
    {
      uint32_t r = random() % 2000;
      // Squaring favours low indices: r = 1000 picks word 500, so half of the draws fall on the
      // first 500 words. The largest r, 1999, squares to 3996001, which fits in 32 bits, and gives
      // index 1998.
      const std::string &word = words[(r * r) / 2000];
      // The bound is tested per character, since the last word may be cut off by the end of the
      // buffer.
      for (char c : word)
        if (at < Size) data[at++] = (unsigned char)c;
      if (at < Size) data[at++] = random() % 12 == 0 ? '\n' : ' ';
    }
  }
  else if (kind == 1)
  {
    for (auto &b : data) b = (unsigned char)random();
  }
  else
  {
    const char *pattern = "vertex 0.000 1.000 0.500;";
    size_t length = std::strlen(pattern);
    // The pattern is 25 bytes long, so the last copy is cut after 14 bytes.
    for (size_t i = 0; i < Size; ++i) data[i] = (unsigned char)pattern[i % length];
  }
  return data;
}

struct Block
{
  std::vector<unsigned char> plain;
  std::vector<unsigned char> coded;
};

// Builds and encodes a kind on its first use and keeps it for the whole program. Callers fetch it
// before their timing loop, so generation and encoding are not measured. The kind indexes the
// array and must be 0, 1 or 2; the filling takes no lock.
const Block &Data(int kind)
{
  static std::unique_ptr<Block> blocks[3];
  if (!blocks[kind])
  {
    blocks[kind] = std::make_unique<Block>();
    blocks[kind]->plain = Make(kind);
    static LzssEncoder encoder;
    QOStrStream out;
    encoder.Encode(out, blocks[kind]->plain.data(), QFileSize(Size));
    blocks[kind]->coded.assign(out.GetData(), out.GetData() + out.GetWrittenSize());
  }
  return *blocks[kind];
}

const char *KindName(int kind)
{
  return kind == 0 ? "text" : kind == 1 ? "incompressible" : "repetitive";
}

void BM_LzssDecodeMemory(benchmark::State &state)
{
  const Block &block = Data(int(state.range(0)));
  std::vector<unsigned char> out(Size);
  for (auto _ : state)
  {
    bool ok = LzssDecode(block.coded.data(), block.coded.size(), out.data(), QFileSize(Size));
    benchmark::DoNotOptimize(ok);
  }
  // Coded size over plain size: 0.25 would mean a quarter of the output, and smaller is better.
  state.SetLabel(std::string(KindName(int(state.range(0)))) + " ratio " +
                 std::to_string(double(block.coded.size()) / double(Size)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size));
}
BENCHMARK(BM_LzssDecodeMemory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LzssDecodeStream(benchmark::State &state)
{
  const Block &block = Data(int(state.range(0)));
  std::vector<unsigned char> out(Size);
  for (auto _ : state)
  {
    // Decoding uses up the stream, so each iteration needs a new one; making it is part of the
    // time.
    QIStrStream in(block.coded.data(), QFileSize(block.coded.size()));
    bool ok = LzssDecode(in, out.data(), QFileSize(Size));
    benchmark::DoNotOptimize(ok);
  }
  state.SetLabel(KindName(int(state.range(0))));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size));
}
BENCHMARK(BM_LzssDecodeStream)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_MemcpyOutput(benchmark::State &state)
{
  // Any kind would do, as the copy's cost does not depend on the byte values.
  const Block &block = Data(2);
  std::vector<unsigned char> out(Size);
  for (auto _ : state)
  {
    std::memcpy(out.data(), block.plain.data(), Size);
    // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size));
}
BENCHMARK(BM_MemcpyOutput)->Unit(benchmark::kMillisecond);

// Writes the file on the first call only; the non-empty name marks it as done for later callers.
const std::string &BigFile()
{
  static std::string name;
  if (name.empty())
  {
    name = "/tmp/vx_bench_stream.bin";
    const Block &block = Data(1);
    std::FILE *file = std::fopen(name.c_str(), "wb");
    std::fwrite(block.plain.data(), 1, Size, file);
    std::fclose(file);
  }
  return name;
}

void BM_QIFStreamRead(benchmark::State &state)
{
  const std::string &name = BigFile();
  std::vector<char> chunk(65536);
  for (auto _ : state)
  {
    // Opening and closing are timed here, as they are in BM_PlainRead, which also uses the same
    // chunk size, so the two differ only in the reading layer.
    QIFStream in;
    in.Open(name.c_str());
    uint64_t total = 0;
    while (QFileSize got = in.Read(chunk.data(), QFileSize(chunk.size()))) total += got;
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size));
}
BENCHMARK(BM_QIFStreamRead)->Unit(benchmark::kMillisecond);

void BM_QIFStreamGet(benchmark::State &state)
{
  const std::string &name = BigFile();
  for (auto _ : state)
  {
    QIFStream in;
    in.Open(name.c_str());
    uint32_t sum = 0;
    // One call per byte, against one per 65536 in BM_QIFStreamRead, shows the per-call cost. A
    // negative value ends the loop; the sum may wrap, which is harmless for unsigned.
    for (int c; (c = in.Get()) >= 0;) sum += uint32_t(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size));
}
BENCHMARK(BM_QIFStreamGet)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State &state)
{
  const std::string &name = BigFile();
  std::vector<char> chunk(65536);
  for (auto _ : state)
  {
    std::FILE *file = std::fopen(name.c_str(), "rb");
    uint64_t total = 0;
    while (size_t got = std::fread(chunk.data(), 1, chunk.size(), file)) total += got;
    std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
} // namespace
