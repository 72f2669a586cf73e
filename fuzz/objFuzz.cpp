// Reads arbitrary bytes as an OBJ file (auto-sharp edges on for odd sizes), then writes
// the level in the universal text format and reads that back: references, numbers and
// polygons from the file must be refused or read, never crash, read outside the bytes or
// grow without bound, and what was read must write and read again without harm.
#include "formats/objImport.hpp"
#include "formats/qzTxtExport.hpp"
#include "formats/qzTxtImport.hpp"
#include "model/lodObject.hpp"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ObjImportOptions options;
  options.autoSharpAngle = size % 2 ? 30.0f : -1.0f;
  COBJFileImport reader(options);
  int32_t lines = 0;
  (void)reader.Read(reinterpret_cast<const char *>(data), size, &lines);

  LODObject model(0);
  *model.Level(0) = reader.Level();
  std::string text = QzTXT::WriteText(int32_t(size % 3) + 1, model);
  LODObject back;
  CQzTXTImportVx again;
  again.ImportText(back, text.data(), text.size());
  return 0;
}
