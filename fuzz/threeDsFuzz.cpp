// Reads arbitrary bytes as a 3D Studio file: the chunk tree is read, dumped, written and
// read again, then the scene is evaluated and imported. Lengths, counts, names, indices,
// nesting and frame ranges from the file must be refused or read within the bytes, and
// nothing may crash, hang or grow without bound; what was imported is exported again.
#include "formats/export3ds.hpp"
#include "formats/import3ds.hpp"
#include "model/lodObject.hpp"

#include <string>

namespace
{
void DumpAll(const C3dsChunk *c, std::string &out)
{
  for (; c; c = c->Next())
  {
    c->Dump(out);
    DumpAll(c->FirstChild(), out);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  C3dsMaster root;
  if (root.ReadFile(data, size))
  {
    std::string text;
    DumpAll(&root, text);
    std::string written = root.WriteFile();
    C3dsMaster again;
    (void)again.ReadFile(reinterpret_cast<const uint8_t *>(written.data()), written.size());
  }
  C3dsScene scene;
  std::string error;
  if (!scene.Load(data, size, error)) return 0;
  LODObject model;
  Import3dsOptions options;
  options.onlyFirstFrame = size % 2 == 0;
  options.lastFrame = scene.SegmentFirst() + std::min<int64_t>(scene.FrameCount() - 1, 3);
  options.firstFrame = scene.SegmentFirst();
  options.noMerge = size % 3 == 0;
  options.noSquarize = size % 5 == 0;
  for (size_t i = 0; i < scene.Nodes().size(); ++i) scene.Nodes()[i].createSelection = i % 2 == 0;
  std::vector<std::string> messages;
  if (!scene.Import(model, options, nullptr, messages)) return 0;
  // What was imported exports to a tree that reads again.
  Export3dsOptions exportOptions;
  exportOptions.exportTextures = false;
  exportOptions.separateObjects = size % 7 == 0;
  std::string bytes = C3dsExport().Build(*model.Level(0), "fuzz.3ds", "", exportOptions, nullptr, messages)->WriteFile();
  C3dsMaster back;
  (void)back.ReadFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  return 0;
}
