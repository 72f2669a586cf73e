// Reads arbitrary bytes as a universal text model file, formats its error, and writes
// and reads back what it read: counts, indices, names and numbers from the file must be
// refused or read, never crash, read outside the bytes or grow without bound.
#include "formats/qzTxtExport.hpp"
#include "formats/qzTxtImport.hpp"
#include "model/lodObject.hpp"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  LODObject model(0);
  CQzTXTImportVx reader;
  reader.SetSortFaces(size % 2 == 0);
  reader.ImportText(model, reinterpret_cast<const char *>(data), size);
  char message[512];
  if (reader.Failed()) reader.FormatError(message, sizeof(message));
  std::string text = QzTXT::WriteText(int32_t(size % 3) + 1, model);
  LODObject back(0);
  CQzTXTImportVx again;
  again.ImportText(back, text.data(), text.size());
  return 0;
}
