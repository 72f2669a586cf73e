// The calling thread's cache of compiled patterns: direct-mapped by a hash of the text,
// so a lookup is one hash, one comparison and no allocation, and a new pattern simply
// takes the place of the one in its slot. Programs are immutable, so a cached one gives
// exactly what a fresh compilation would; each thread keeps its own, and the plain
// reference counts of the programs never cross threads.
#include "platform/perThread.hpp"
#include "script/Services/regExp.hpp"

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
  Entry _entries[Slots];
};

// FNV-1a over the bytes of the text, and its length.
uint32_t HashText(const char *text, size_t &length)
{
  uint32_t hash = 2166136261u;
  const unsigned char *c = reinterpret_cast<const unsigned char *>(text);
  for (; *c; ++c) hash = (hash ^ *c) * 16777619u;
  length = size_t(c - reinterpret_cast<const unsigned char *>(text));
  return hash;
}
} // namespace

Ref<RegExpProgram> RegExpCompileCached(const char *pattern)
{
  RegExpCache *cache = pattern ? Platform::PerThread<RegExpCache>() : nullptr;
  // Late in a thread's end the cache is gone; compiling afresh gives the same program.
  if (!cache) return RegExpProgram::Compile(pattern);
  size_t length = 0;
  uint32_t hash = HashText(pattern, length);
  RegExpCache::Entry &entry = cache->_entries[hash % RegExpCache::Slots];
  if (entry.program && entry.hash == hash && entry.text.size() == length &&
      std::memcmp(entry.text.data(), pattern, length) == 0)
    return entry.program;
  entry.program = RegExpProgram::Compile(pattern);
  entry.hash = hash;
  entry.text.assign(pattern, length);
  return entry.program;
}
