// The texture and resource libraries' speed: the background rasteriser filling a
// 1024 x 768 quadrilateral against a plain loop copying as many texels ("loops", at most
// 3); the merged refresh of 1e3 to 1e5 children with the fitted exponent of its growth
// ("exponent", at most 1.2); reading "textures.tlb" against reading the file's bytes
// ("reads", at most 2).
#include "benchTiming.hpp"

#include "document/texdraw/textureRaster.hpp"
#include "platform/fileIo.hpp"
#include "tools/reslib/resLibrary.hpp"
#include "tools/texlib/texLibrary.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int32_t FrameW = 1024, FrameH = 768;

// Rows copied into a frame, as a device would take them.
class FrameRows : public ITextureRowTarget
{
public:
  std::vector<uint8_t> frame = std::vector<uint8_t>(size_t(FrameW) * FrameH * 3);
  void GetClipBox(int32_t &l, int32_t &t, int32_t &r, int32_t &b) const override { l = 0, t = 0, r = FrameW, b = FrameH; }
  void PutRow(const TextureRow &row) override
  {
    std::memcpy(frame.data() + (size_t(row.y) * FrameW + size_t(row.x)) * 3, row.bgr + 3 * row.sourceX, size_t(row.width) * 3);
  }
};

void BM_RasteriseQuad(benchmark::State &state)
{
  CTextureMapping mapping;
  auto image = std::make_unique<TexImage>();
  image->width = FrameW, image->height = FrameH;
  image->pixels.resize(size_t(FrameW) * FrameH);
  for (size_t i = 0; i < image->pixels.size(); ++i) image->pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u);
  mapping.SetImage(std::move(image));
  const float x[4] = {0, FrameW, FrameW, 0}, y[4] = {0, 0, FrameH, FrameH};
  for (int i = 0; i < 4; ++i) mapping.SetCorner(i, x[i], y[i]);
  TextureDrawOptions options;
  options.renderMemoryKB = 1 << 20;
  FrameRows rows;
  const TexImage &texels = *mapping._image;
  std::vector<uint8_t> plain(rows.frame.size());
  double fastestDraw = 1e9, fastestLoop = 1e9;
  for (auto _ : state)
  {
    fastestDraw = std::min(fastestDraw, Seconds([&] { DrawMappingTexture(mapping, rows, options); }));
    benchmark::DoNotOptimize(rows.frame.data());
    state.PauseTiming();
    fastestLoop = std::min(fastestLoop, Seconds([&] {
      uint8_t *out = plain.data();
      for (uint32_t p : texels.pixels) out[0] = uint8_t(p), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p >> 16), out += 3;
    }));
    benchmark::DoNotOptimize(plain.data());
    state.ResumeTiming();
  }
  state.counters["loops"] = fastestDraw / fastestLoop;
}
BENCHMARK(BM_RasteriseQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tree of one group: nodes in a vector linked in order, an item is a node's index + 1
// (0 is none), every operation in constant time.
struct ListTree
{
  struct Node
  {
    std::string key;
    int32_t image;
    size_t previous, next;
  };
  using Item = size_t;
  std::vector<Node> nodes;
  size_t first = 0, last = 0;

  Item FirstChild(int) { return first; }
  Item Next(Item item) { return nodes[item - 1].next; }
  bool IsNull(Item item) const { return item == 0; }
  const std::string &KeyOf(Item item) const { return nodes[item - 1].key; }
  void Delete(Item item)
  {
    Node &node = nodes[item - 1];
    (node.previous ? nodes[node.previous - 1].next : first) = node.next;
    (node.next ? nodes[node.next - 1].previous : last) = node.previous;
  }
  Item InsertBefore(int, Item before, const ResListEntry &entry)
  {
    size_t previous = before ? nodes[before - 1].previous : last;
    nodes.push_back(Node{entry.Key(), entry.image, previous, before});
    Item item = nodes.size();
    (previous ? nodes[previous - 1].next : first) = item;
    (before ? nodes[before - 1].previous : last) = item;
    return item;
  }
  void SetImage(Item item, int32_t image) { nodes[item - 1].image = image; }
};

std::vector<ResListEntry> Names(int32_t n, int32_t shift)
{
  std::vector<ResListEntry> entries(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
  {
    entries[size_t(i)].isPath = true;
    // Every tenth name changes between the two lists.
    int32_t id = i % 10 == 0 ? i + shift : i;
    entries[size_t(i)].text = "c:\\tex\\data\\texture" + std::to_string(id) + ".paa";
    entries[size_t(i)].image = 2;
  }
  return entries;
}

// The median time of merging one list into the children of the other, back and forth, on
// one tree (the children made once, as the bar's tree keeps them).
double MergeSeconds(int32_t n, int32_t merges)
{
  ListTree tree;
  std::vector<ResListEntry> lists[2] = {Names(n, 0), Names(n, 1)};
  tree.nodes.reserve(size_t(n) * size_t(merges + 2));
  ResMergeScratch<ListTree::Item> scratch;
  MergeChildren(tree, 0, lists[0], scratch);
  std::vector<double> times;
  for (int32_t i = 0; i < merges; ++i)
    times.push_back(Seconds([&] { MergeChildren(tree, 0, lists[(i + 1) % 2], scratch); }));
  return Median(times);
}

void BM_MergedRefresh(benchmark::State &state)
{
  for (auto _ : state) state.SetIterationTime(MergeSeconds(int32_t(state.range(0)), 5));
}
BENCHMARK(BM_MergedRefresh)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_MergedRefreshGrowth(benchmark::State &state)
{
  double small = 0, large = 0;
  for (auto _ : state)
  {
    small = MergeSeconds(1000, 21);
    large = MergeSeconds(100000, 5);
  }
  state.counters["exponent"] = 1 + std::log(large / (100 * small)) / std::log(100.0);
}
BENCHMARK(BM_MergedRefreshGrowth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLibraryFile(benchmark::State &state)
{
  std::string folder = Platform::GetTempFolder() + "vx_texlib_bench";
  Platform::CreateFolderAt(folder.c_str());
  TexFolderLibrary library;
  std::vector<std::string> files;
  for (int32_t i = 0; i < 100000; ++i) files.push_back("data\\texture" + std::to_string(i) + ".paa");
  library.Rebuild(files, "*default");
  library.SetChanged(true);
  library.WriteLibraryFile(folder);
  std::string path = JoinLibraryPath(folder, TexLibFileName);
  double fastestRead = 1e9, fastestBytes = 1e9;
  for (auto _ : state)
  {
    fastestRead = std::min(fastestRead, Seconds([&] {
      TexFolderLibrary read;
      read.ReadLibraryFile(folder);
      benchmark::DoNotOptimize(read.Count());
    }));
    state.PauseTiming();
    fastestBytes = std::min(fastestBytes, Seconds([&] {
      Platform::FileHandle file = Platform::OpenFileReadShared(path.c_str());
      std::string bytes;
      char buffer[65536];
      for (int64_t got; (got = Platform::ReadFileData(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(got));
      Platform::CloseFile(file);
      benchmark::DoNotOptimize(bytes.data());
    }));
    state.ResumeTiming();
  }
  state.counters["reads"] = fastestRead / fastestBytes;
  Platform::RemoveFileAt(path.c_str());
}
BENCHMARK(BM_ReadLibraryFile)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
