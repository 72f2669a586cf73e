// Picture decoding: TGA (stored and run-length) and BMP (24-bit and 8-bit palette) files
// decoded by our readers and by stb_image from the same bytes in memory, in MB/s of the
// pixels each produces and in pixels per second (the peer expands palettes to 3 bytes);
// and the UNIPIC LZW coder's encoding and decoding speed over picture
// records.
#include "formats/leRead.hpp"
#include "formats/lzw.hpp"
#include "formats/rasterReaders.hpp"
#include "stbPeer.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Width must stay a multiple of 16, because the run-length file is written in whole runs of 16
// along a row, and both must fit the 16-bit size fields of a TGA header.
constexpr int32_t Width = 2048, Height = 1536;

// A photograph-like picture: smooth colour fields with grain, the kind textures hold.
uint32_t Colour(int32_t x, int32_t y)
{
  // The top three bits of the hash give a grain of 0 to 7; red and green then stay within 28 to
  // 235, so the mask never wraps them.
  uint32_t grain = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 29;
  uint32_t r = uint32_t(128 + 100 * std::sin(x * 0.011) + grain) & 0xFF;
  uint32_t g = uint32_t(128 + 100 * std::cos(y * 0.007) + grain) & 0xFF;
  uint32_t b = uint32_t((x + y) / 16 + grain) & 0xFF;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Lowest byte first: 2048 in 4 bytes becomes 00 08 00 00. A colour comes out as blue, green, red,
// alpha, the order both formats store, and 3 bytes drop the alpha.
void Put(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The order matters: the BMP kinds come last, since Ours picks the decoder by kind >= Bmp24, and
// the values index the five slots in File.
enum Kind
{
  Tga24,
  Tga32,
  Tga24RunLength,
  Bmp24,
  Bmp8
};

// Row runs of equal colour compress; every 16 pixels share one colour here.
std::vector<uint8_t> MakeFile(Kind kind)
{
  std::vector<uint8_t> f;
  if (kind == Bmp24 || kind == Bmp8)
  {
    int bytes = kind == Bmp24 ? 3 : 1;
    // BMP rows are padded to a multiple of 4 bytes. Here 2048 * 3 = 6144 needs none; a width of
    // 2047 would give 6141, rounded up to 6144.
    uint32_t pitch = (uint32_t(Width) * bytes + 3) & ~3u;
    // 14 bytes of file header and 40 of info header, then for the palette 256 entries of 4 bytes:
    // the pixels start at 54 or 1078.
    uint32_t offset = 54 + (kind == Bmp8 ? 1024 : 0);
    f.push_back('B');
    f.push_back('M');
    Put(f, offset + pitch * Height, 4);
    Put(f, 0, 4);
    Put(f, offset, 4);
    Put(f, 40, 4);
    Put(f, Width, 4);
    Put(f, Height, 4);
    Put(f, 1, 2);
    Put(f, uint32_t(bytes * 8), 2);
    Put(f, 0, 4);
    Put(f, pitch * Height, 4);
    for (int i = 0; i < 4; ++i) Put(f, 0, 4);
    if (kind == Bmp8)
      for (uint32_t i = 0; i < 256; ++i) Put(f, Colour(int32_t(i) * 8, int32_t(i)), 4);
    for (int32_t y = 0; y < Height; ++y)
    {
      // Put keeps only the low byte of x ^ y, so the index stays within the palette: x = 300, y =
      // 5 gives 297, stored as 41.
      for (int32_t x = 0; x < Width; ++x) Put(f, kind == Bmp24 ? Colour(x, y) : uint32_t(x ^ y), bytes);
      f.resize(f.size() + pitch - uint32_t(Width) * bytes, 0);
    }
    return f;
  }
  int bytes = kind == Tga32 ? 4 : 3;
  uint8_t header[18] = {0, 0, uint8_t(kind == Tga24RunLength ? 10 : 2)};
  PutU16(header + 12, Width);
  PutU16(header + 14, Height);
  header[16] = uint8_t(bytes * 8);
  f.assign(header, header + 18);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; x += kind == Tga24RunLength ? 16 : 1)
    {
      if (kind == Tga24RunLength)
      {
        // The high bit marks a run and the low seven bits hold its length less one, so 16 pixels
        // take 4 bytes instead of 48.
        f.push_back(0x80 | 15);
        Put(f, Colour(x, y), 3);
      }
      else
        Put(f, Colour(x, y), bytes);
    }
  return f;
}

const std::vector<uint8_t> &File(Kind kind)
{
  static std::vector<uint8_t> files[5];
  if (files[kind].empty()) files[kind] = MakeFile(kind);
  return files[kind];
}

void Ours(benchmark::State &state)
{
  Kind kind = Kind(state.range(0));
  const std::vector<uint8_t> &file = File(kind);
  size_t pixels = 0;
  for (auto _ : state)
  {
    Raster *picture = kind >= Bmp24 ? DecodeBmp(file.data(), file.size()) : DecodeTga(file.data(), file.size());
    if (!picture)
    {
      state.SkipWithError("the file did not decode");
      return;
    }
    // Despite the name this counts bytes: size / height / width is the bytes per pixel, so a size
    // of 3145728 gives 1 for this picture.
    pixels = size_t(picture->width) * size_t(picture->height) * (picture->size / picture->height / picture->width);
    benchmark::DoNotOptimize(picture->Pixels()[0]);
    std::free(picture);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels));
  state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
}

void Stb(benchmark::State &state)
{
  if (!StbAvailable())
  {
    state.SkipWithError("stb_image not installed (Debian's libstb-dev): the peer side is not measured");
    for (auto _ : state) {}
    return;
  }
  const std::vector<uint8_t> &file = File(Kind(state.range(0)));
  size_t pixels = 0;
  for (auto _ : state)
  {
    pixels = StbDecode(file.data(), file.size());
    if (pixels == 0)
    {
      state.SkipWithError("the peer did not decode the file");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels));
  state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
}

void Kinds(benchmark::internal::Benchmark *b)
{
  b->ArgNames({"tga24/tga32/tgaRle/bmp24/bmp8"});
  for (int k = Tga24; k <= Bmp8; ++k) b->Arg(k);
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(Ours)->Apply(Kinds);
BENCHMARK(Stb)->Apply(Kinds);

// A picture record as UNIPIC packs it: the 32-bit picture above, or the 8-bit one.
const std::vector<uint8_t> &Record(int kind)
{
  static std::vector<uint8_t> records[2];
  if (records[kind].empty())
  {
    Raster *picture = kind == 0 ? DecodeTga(File(Tga32).data(), File(Tga32).size())
                                : DecodeBmp(File(Bmp8).data(), File(Bmp8).size());
    // The header and pixels lie in one block, so a record is copied from the object's own address,
    // and one free releases it.
    const auto *bytes = reinterpret_cast<const uint8_t *>(picture);
    records[kind].assign(bytes, bytes + picture->RecordSize());
    std::free(picture);
  }
  return records[kind];
}

void LzwEncode(benchmark::State &state)
{
  const std::vector<uint8_t> &record = Record(int(state.range(0)));
  std::vector<uint8_t> out(record.size() + 1);
  int64_t packed = 0;
  for (auto _ : state)
  {
    packed = ThreadLzwCoder().Encode(record.data(), out.data(), record.size());
    benchmark::DoNotOptimize(packed);
  }
  // Packed over raw, so smaller is better; a result of zero or less from Encode is reported as
  // 1.0, no gain.
  state.counters["ratio"] = packed > 0 ? double(packed) / double(record.size()) : 1.0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
}

void LzwDecode(benchmark::State &state)
{
  const std::vector<uint8_t> &record = Record(int(state.range(0)));
  std::vector<uint8_t> packed(record.size() + 1), out(record.size());
  // Packed once before the timed loop; a negative size means the record did not pack, and there is
  // nothing to decode.
  int64_t size = ThreadLzwCoder().Encode(record.data(), packed.data(), record.size());
  if (size < 0)
  {
    state.SkipWithError("the record does not pack");
    for (auto _ : state) {}
    return;
  }
  for (auto _ : state)
  {
    int64_t n = ThreadLzwCoder().Decode(packed.data(), size_t(size), out.data(), out.size());
    benchmark::DoNotOptimize(n);
  }
  // The rate counts unpacked bytes, as in LzwEncode, so the two can be compared.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
}

void Records(benchmark::internal::Benchmark *b)
{
  b->ArgNames({"argb32/pal8"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(LzwEncode)->Apply(Records);
BENCHMARK(LzwDecode)->Apply(Records);
} // namespace
