#pragma once

#include "model/objectData.hpp"

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ModelIo
{
// The texture and material names of one load: each distinct text is lower-cased and
// banked once, and every face that carries it shares that banked name.
class FaceNameCache
{
  struct Hash
  {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::unordered_map<std::string, LockedRString, Hash, std::equal_to<>> _names;
  std::string _lower;
  // The last text met in each of the two fields, as written: faces come in runs of one
  // texture, and a text equal to the last one needs neither folding nor lookup.
  std::string _lastText[2];
  const LockedRString *_lastName[2] = {};

  static const LockedRString Empty;

public:
  // The banked name of text as written in field 0 (texture) or 1 (material).
  const LockedRString &Get(std::string_view text, int32_t field, bool lower);
  // The name when the bytes at at are an empty text or the field's last text, each with
  // its zero; used is then the bytes taken. Null otherwise.
  const LockedRString *Repeat(const char *at, size_t available, int32_t field, size_t &used) const
  {
    if (available > 0 && at[0] == 0)
    {
      used = 1;
      return &Empty;
    }
    const std::string &last = _lastText[field];
    if (!_lastName[field] || available <= last.size() || at[last.size()] != 0 ||
        std::memcmp(at, last.data(), last.size()) != 0)
      return nullptr;
    used = last.size() + 1;
    return _lastName[field];
  }
};
} // namespace ModelIo

// Tag headers of a level's tag list. The variable form is the byte 1, the name and a
// zero; the fixed form is the name in a 64-byte field padded with zeros (cut to 64).
// Both end with the u32 payload size. Names longer than ModelIo::MaxNameLength are
// cut, so that every header written reads back.
void WriteTagHeader(std::ostream &out, const char *name, uint32_t size, bool fixedName);
// Reads a header of either form, told apart by its first byte; false when the stream
// failed or ended, or the name is longer than a reader accepts.
bool ReadTagHeader(std::istream &in, std::string &name, uint32_t &size);
// A 64-byte name of the old tag block, cut at its first zero.
bool ReadTagName64(std::istream &in, std::string &name);
// Passes over tags until one whose name equals name without regard to case; true with
// its payload size and the stream at its payload, false once the stream failed or ended.
bool FindTag(std::istream &in, const char *name, uint32_t &size);
