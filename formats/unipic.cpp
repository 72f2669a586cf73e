// Reading and writing UNIPIC picture files.
#include "formats/unipic.hpp"

#include "formats/leRead.hpp"
#include "formats/lzw.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

namespace
{
// An LZW code of at least 9 bits unpacks to at most this many bytes, so a packed stream
// of n bytes cannot honestly claim a record much above n x 3414; the limit guards the
// allocation against headers that claim more.
constexpr uint64_t MaxUnpackRatio = 4096;

struct Header
{
  bool packed;
  int16_t version;
  uint32_t unpacked;
  uint32_t stored;
};

// Bytes 10 and 11 are reserved and skipped. The caller must supply all 20 header bytes, since
// nothing is checked here.
Header ParseHeader(const uint8_t *h)
{
  return {h[7] != 0, int16_t(GetU16(h + 8)), GetU32(h + 12), GetU32(h + 16)};
}

// Whether the header's sizes can be honoured with `available` bytes after the header.
bool SizesFit(const Header &header, uint64_t available)
{
  if (header.version > UnipicVersion || header.unpacked < 32 || header.unpacked > MaxRasterRecord) return false;
  // An unpacked record ignores the stored count; only its own size must fit in the bytes present.
  if (!header.packed) return header.unpacked <= available;
  // The product is taken in 64 bits so that a large stored count cannot wrap: 10 stored bytes
  // allow a record of up to 40960, and 0 allow none.
  return header.stored <= available && header.unpacked <= uint64_t(header.stored) * MaxUnpackRatio;
}

// Unpacks or copies the stored bytes into a new record and checks it.
Raster *MakeRecord(const Header &header, const uint8_t *stored)
{
  // On success this block itself is returned as the picture, so it came from malloc and the caller
  // owns it.
  auto *record = static_cast<uint8_t *>(std::malloc(header.unpacked));
  if (!record) return nullptr;
  bool ok;
  if (header.packed)
    ok = ThreadLzwCoder().Decode(stored, header.stored, record, header.unpacked) == int64_t(header.unpacked);
  else
  {
    std::memcpy(record, stored, header.unpacked);
    ok = true;
  }
  // The record is inspected only after it was filled completely, so a short unpack never exposes
  // uninitialised bytes.
  if (!ok || !IsRasterRecordSound(record, header.unpacked))
  {
    std::free(record);
    return nullptr;
  }
  return reinterpret_cast<Raster *>(record);
}
} // namespace

bool IsUnipicHeader(const uint8_t *header) { return std::memcmp(header, "UNIPIC", 7) == 0; }

Raster *DecodeUnipic(const uint8_t *data, size_t size)
{
  // The size test comes first: it keeps the magic comparison inside the data and the subtraction
  // below from wrapping.
  if (size < UnipicHeaderSize || !IsUnipicHeader(data)) return nullptr;
  Header header = ParseHeader(data);
  if (!SizesFit(header, size - UnipicHeaderSize)) return nullptr;
  return MakeRecord(header, data + UnipicHeaderSize);
}

// The magic is not tested again here; the caller must have matched it.
Raster *ReadUnipicFile(Platform::FileHandle file, const uint8_t *headerBytes)
{
  Header header = ParseHeader(headerBytes);
  uint64_t fileSize = Platform::GetFileSizeOf(file);
  if (fileSize == UINT64_MAX || fileSize < UnipicHeaderSize || !SizesFit(header, fileSize - UnipicHeaderSize))
    return nullptr;
  // SizesFit has already bounded this count by the file's length, so the buffer cannot outgrow the
  // file.
  uint32_t count = header.packed ? header.stored : header.unpacked;
  std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[count ? count : 1]);
  if (!stored || Platform::ReadFileAt(file, UnipicHeaderSize, stored.get(), count) != int64_t(count)) return nullptr;
  return MakeRecord(header, stored.get());
}

bool EncodeUnipic(const Raster *picture, std::vector<uint8_t> *file)
{
  if (!picture) return false;
  size_t size = picture->RecordSize();
  const auto *record = reinterpret_cast<const uint8_t *>(picture);
  if (!IsRasterRecordSound(record, size)) return false;
  file->resize(UnipicHeaderSize + size + 1);
  uint8_t *body = file->data() + UnipicHeaderSize;
  int64_t packed = ThreadLzwCoder().Encode(record, body, size);
  // A negative result or no gain falls back to the plain record: 1000 bytes that pack to 1000 are
  // stored as they are.
  bool pack = packed >= 0 && uint64_t(packed) < size;
  if (!pack)
  {
    // Overwrites whatever the encoder left in the body.
    std::memcpy(body, record, size);
    packed = int64_t(size);
  }
  file->resize(UnipicHeaderSize + size_t(packed));
  uint8_t *h = file->data();
  std::memcpy(h, "UNIPIC", 7);
  h[7] = pack ? 1 : 0;
  PutU16(h + 8, uint16_t(UnipicVersion));
  PutU16(h + 10, 0);
  PutU32(h + 12, uint32_t(size));
  // For a plain record both size fields hold the same number.
  PutU32(h + 16, uint32_t(packed));
  return true;
}

bool SaveUnipicFile(const char *name, const Raster *picture)
{
  std::vector<uint8_t> bytes;
  if (!name || !EncodeUnipic(picture, &bytes)) return false;
  std::string temporary = std::string(name) + ".$$$";
  Platform::FileHandle file = Platform::OpenFileWrite(temporary.c_str());
  if (file == Platform::InvalidFile) return false;
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size();)
  {
    // Pieces of at most 1 GiB keep the length within 32 bits; a short write ends the loop as a
    // failure.
    uint32_t chunk = uint32_t(std::min<size_t>(bytes.size() - at, 1u << 30));
    ok = Platform::WriteFileData(file, bytes.data() + at, chunk) == int64_t(chunk);
    at += chunk;
  }
  // Closing comes first in the expression so that the handle is released even after a failed
  // write, and before the move.
  ok = Platform::CloseFile(file) && ok;
  if (!ok || !Platform::MoveFileOver(temporary.c_str(), name))
  {
    Platform::RemoveFileAt(temporary.c_str());
    return false;
  }
  return true;
}
