#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes bank files byte by byte from their layout, independent of the reader under
// test: an optional version block with properties, the entry headers, the terminator,
// then the data of every entry back to back.
class BankWriter
{
public:
  struct Entry
  {
    std::string name;
    uint32_t method;
    uint32_t unpacked;
    uint32_t time;
    std::string data;
  };

  std::vector<std::pair<std::string, std::string>> properties;
  bool versionBlock = false;
  std::vector<Entry> entries;
  uint32_t terminatorSize = 0;

  void Add(std::string name, std::string data, uint32_t method = 0, uint32_t unpacked = 0, uint32_t time = 0)
  {
    entries.push_back({std::move(name), method, unpacked, time, std::move(data)});
  }

  std::string Bytes() const
  {
    std::string out;
    if (versionBlock || !properties.empty())
    {
      Header(out, "", 0x56657273, 0, 0, 0);
      for (auto &[name, value] : properties)
      {
        out += name;
        out += '\0';
        out += value;
        out += '\0';
      }
      out += '\0';
    }
    for (const Entry &e : entries) Header(out, e.name, e.method, e.unpacked, e.time, uint32_t(e.data.size()));
    Header(out, "", 0, 0, 0, terminatorSize);
    for (const Entry &e : entries) out += e.data;
    return out;
  }

  static void U32(std::string &out, uint32_t value)
  {
    for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xFF);
  }

private:
  static void Header(std::string &out, const std::string &name, uint32_t method, uint32_t unpacked, uint32_t time,
                     uint32_t size)
  {
    out += name;
    out += '\0';
    U32(out, method);
    U32(out, unpacked);
    U32(out, 0xDEADBEEF); // reserved: the reader ignores it
    U32(out, time);
    U32(out, size);
  }
};
