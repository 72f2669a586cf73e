// Gzip members and BANK containers built in the tests with zlib's deflate, independent of
// the readers under test.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// One gzip member of the bytes (header without optional fields).
inline std::string GzipMember(const std::string &bytes)
{
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline void AppendU32(std::string &out, uint32_t value)
{
  for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// The container: the program's bytes, the parts back to back, then the BANK record with
// the part sizes and its length.
inline std::string BankContainer(const std::string &program, const std::vector<std::string> &parts)
{
  std::string out = program;
  for (const std::string &part : parts) out += part;
  std::string record("BANK\0", 5);
  AppendU32(record, uint32_t(parts.size()));
  for (const std::string &part : parts) AppendU32(record, uint32_t(part.size()));
  out += record;
  AppendU32(out, uint32_t(record.size()));
  return out;
}

// The file list resource: count, then name, size and part of each entry.
struct FileListEntry
{
  std::string name;
  uint32_t size;
  int8_t part;
};
inline std::string FileList(const std::vector<FileListEntry> &entries)
{
  std::string out;
  AppendU32(out, uint32_t(entries.size()));
  for (const FileListEntry &e : entries)
  {
    out += e.name;
    out += '\0';
    AppendU32(out, e.size);
    out += char(e.part);
  }
  return out;
}
