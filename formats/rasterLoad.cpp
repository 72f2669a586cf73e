// The loader chain and loading pictures from files.
#include "formats/rasterLoad.hpp"

#include "formats/rasterReaders.hpp"
#include "formats/unipic.hpp"

#include <memory>
#include <new>
#include <string>

// Constant initialisation sets the pointer before any constructor of a global runs, so such code
// can already read or replace it.
constinit RasterLoader GRasterLoader = LoadRasterBmp;

namespace
{
std::string GFileName;

// Runs a reader over the whole file in memory; none when the file cannot be read.
Raster *DecodeFile(Platform::FileHandle file, Raster *(*decode)(const uint8_t *, size_t))
{
  uint64_t size = Platform::GetFileSizeOf(file);
  // UINT64_MAX is turned away as a failed size query. The upper limit also keeps the cast to
  // uint32_t in the read exact.
  if (size == UINT64_MAX || size > MaxRasterRecord) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size ? size_t(size) : 1]);
  // A short read counts as failure. The buffer is gone when this function returns, so a decoder's
  // picture must not point into it.
  if (!bytes || Platform::ReadFileAt(file, 0, bytes.get(), uint32_t(size)) != int64_t(size)) return nullptr;
  return decode(bytes.get(), size_t(size));
}

// The first bytes of the file, for a reader's magic test.
bool Starts(Platform::FileHandle file, bool (*test)(const uint8_t *, size_t))
{
  uint8_t magic[2];
  int64_t got = Platform::ReadFileAt(file, 0, magic, 2);
  // A one-byte file still reaches the test, which is told how many bytes are valid.
  return got > 0 && test(magic, size_t(got));
}
} // namespace

Raster *LoadRasterBmp(Platform::FileHandle file)
{
  if (Starts(file, IsBmpFile)) return DecodeFile(file, DecodeBmp);
  Platform::SeekFile(file, 0);
  return LoadRasterPcx(file);
}

Raster *LoadRasterPcx(Platform::FileHandle file)
{
  if (Starts(file, IsPcxFile)) return DecodeFile(file, DecodePcx);
  Platform::SeekFile(file, 0);
  return LoadRasterTga(file);
}

// Last in the chain, so there is no test and no one to pass the file to: whatever the others did
// not recognise is decoded as TGA or gives none.
Raster *LoadRasterTga(Platform::FileHandle file) { return DecodeFile(file, DecodeTga); }

Raster *LoadRasterFile(const char *name)
{
  // Stored before anything can fail, so a reader called below can already ask for it, and a failed
  // open still replaces the old name.
  GFileName = name ? name : "";
  if (!name) return nullptr;
  Platform::FileHandle file = Platform::OpenFileRead(name);
  if (file == Platform::InvalidFile) return nullptr;
  Raster *picture = LoadRasterFromHandle(file);
  Platform::CloseFile(file);
  return picture;
}

Raster *LoadRasterFromHandle(Platform::FileHandle file)
{
  uint8_t header[UnipicHeaderSize];
  // A file shorter than the header goes to the chain. Once the header matches, a failed UNIPIC
  // read is final and the chain is not tried.
  if (Platform::ReadFileAt(file, 0, header, UnipicHeaderSize) == int64_t(UnipicHeaderSize) && IsUnipicHeader(header))
    return ReadUnipicFile(file, header);
  Platform::SeekFile(file, 0);
  return GRasterLoader ? GRasterLoader(file) : nullptr;
}

// The pointer is good only until the next LoadRasterFile call, which changes the string.
const char *CurrentRasterFileName() { return GFileName.c_str(); }
