// The calling thread's cache of compiled patterns: direct-mapped by a hash of the text,
// so a lookup is one hash, one comparison and no allocation, and a new pattern simply
// takes the place of the one in its slot. Callers mostly pass the same texts from the
// same places, so the address of a text leads to its slot first, confirmed by comparing
// the text. Programs are immutable, so a cached one gives
// exactly what a fresh compilation would; each thread keeps its own, and the plain
// reference counts of the programs never cross threads.
#include "platform/perThread.hpp"
#include "script/Services/regExp.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
class RegExpCache
{
public:
  static constexpr uint32_t Slots = 64;

  struct Entry
  {
    uint32_t hash = 0;
    std::string text;
    Ref<RegExpProgram> program;
  };
  // Where the text at an address was last found.
  struct Recent
  {
    const char *pattern = nullptr;
    uint32_t entry = 0;
  };
  Entry _entries[Slots];
  Recent _recent[Slots];
};

// A hash of the text taken eight bytes at a time: a lookup comes before every test of a
// stream, so it must cost little beside the match itself.
uint32_t HashText(const char *text, size_t length)
{
  uint64_t hash = uint64_t(length) * 0x9E3779B97F4A7C15u;
  size_t at = 0;
  for (; at + 8 <= length; at += 8)
  {
    uint64_t word;
    std::memcpy(&word, text + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, text + at, length - at);
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53u;
  return uint32_t(hash >> 32);
}
} // namespace

Ref<RegExpProgram> RegExpCompileCached(const char *pattern)
{
  RegExpCache *cache = pattern ? Platform::PerThread<RegExpCache>() : nullptr;
  // Late in a thread's end the cache is gone; compiling afresh gives the same program.
  if (!cache) return RegExpProgram::Compile(pattern);
  RegExpCache::Recent &recent = cache->_recent[(reinterpret_cast<uintptr_t>(pattern) >> 3) % RegExpCache::Slots];
  if (recent.pattern == pattern)
  {
    RegExpCache::Entry &entry = cache->_entries[recent.entry];
    if (entry.program && std::strcmp(entry.text.c_str(), pattern) == 0) return entry.program;
  }
  size_t length = std::strlen(pattern);
  uint32_t hash = HashText(pattern, length);
  uint32_t slot = hash % RegExpCache::Slots;
  recent = {pattern, slot};
  RegExpCache::Entry &entry = cache->_entries[slot];
  if (entry.program && entry.hash == hash && entry.text.size() == length &&
      std::memcmp(entry.text.data(), pattern, length) == 0)
    return entry.program;
  entry.program = RegExpProgram::Compile(pattern);
  entry.hash = hash;
  entry.text.assign(pattern, length);
  return entry.program;
}
