// Reads arbitrary bytes as a "textures.tlb" groups file: every record read keeps a
// terminated, lower-case name of at most 127 and group of at most 31 characters, and
// what was read writes and reads back to the same records.
#include "tools/texlib/texLibrary.hpp"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  TexFolderLibrary library;
  int32_t count = library.ReadLibraryBytes(data, size);
  if (count != library.Count()) std::abort();
  for (const TexLibEntry &entry : library.Entries())
  {
    if (strnlen(entry.name, TexLibEntry::NameSize) >= size_t(TexLibEntry::NameSize)) std::abort();
    if (strnlen(entry.group, TexLibEntry::GroupSize) >= size_t(TexLibEntry::GroupSize)) std::abort();
    for (const char *c = entry.name; *c; ++c)
      if (*c >= 'A' && *c <= 'Z') std::abort();
  }
  std::string bytes = library.LibraryBytes();
  TexFolderLibrary again;
  again.ReadLibraryBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  if (again.LibraryBytes() != bytes) std::abort();
  return 0;
}
