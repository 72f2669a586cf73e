#pragma once
// The member names of one read, banked once each: a direct-mapped cache from a name's
// text to its banked string, so that the many members that share a name take the
// shared-string lock once instead of once each. It lives while the outermost read of the
// thread runs (the text parser and the binarized reader each open a scope).
#include "base/Containers/hashMap.hpp"
#include "base/Strings/bankedRString.hpp"
#include "config/ParamFile/paramFile.hpp"

#include <cstring>
#include <memory>

class ParamNameCache
{
public:
  // A banked name with what its readers test of it.
  struct Slot
  {
    uint32_t hash = 0;
    uint32_t noCaseHash = 0;
    bool word = true;
    BankedRString name;
  };

private:
  static constexpr uint32_t Slots = 4096;
  std::unique_ptr<Slot[]> _slots{new Slot[Slots]};
  Slot _empty;
  static inline thread_local ParamNameCache *_current = nullptr;

public:
  ParamNameCache() { _empty.noCaseHash = MapClassTraitsNoCase<RString>::CalculateHashValue(""); }

  // The cache of the running read, made by the outermost one.
  class Scope
  {
    std::unique_ptr<ParamNameCache> _own;
    ParamNameCache *_names;

  public:
    Scope() : _names(_current)
    {
      if (_names) return;
      _own.reset(new ParamNameCache);
      _names = _current = _own.get();
    }
    ~Scope()
    {
      if (_own) _current = nullptr;
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    ParamNameCache &operator*() const { return *_names; }
  };

  // The banked name of the text (an empty text gives the empty name, as an entry made
  // with it would have), whether it is a word, and its hash with letters folded.
  const Slot &Find(const char *text)
  {
    if (!*text) return _empty;
    uint32_t hash = MapClassTraits<RString>::CalculateHashValue(text);
    Slot &slot = _slots[hash & (Slots - 1)];
    if (slot.hash != hash || !slot.name.GetRef() || std::strcmp(slot.name.Data(), text) != 0)
    {
      slot.name = BankedRString(text);
      slot.hash = hash;
      slot.noCaseHash = MapClassTraitsNoCase<RString>::CalculateHashValue(text);
      slot.word = IsWordName(text);
    }
    return slot;
  }
  BankedRString Get(const char *text) { return Find(text).name; }
};
