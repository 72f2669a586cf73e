#pragma once

#include "base/Containers/hashMap.hpp"
#include "base/Strings/rString.hpp"
#include "base/Threads/globalLocks.hpp"

// The string banks: hash sets of texts in which every banked text has one block, so
// banked names compare by their block. The bank holds one reference to each block; the
// holder that leaves the bank as the only other owner removes the text. A bank is
// shared by every thread that banks names, so every operation on it runs under the
// shared-string lock.
// One stored text of a bank with the hash of its text, which a lookup compares before
// the text and a rebuild reuses.
struct RStringBankEntry
{
  RString text;
  uint32_t hash = 0;
  const char *GetKey() const { return text.Data(); }
};

// The bank's key policy: the text policy of the bank over its entries.
template <class Traits>
struct RStringBankEntryTraits
{
  static const char *GetKey(const RStringBankEntry &entry) { return entry.text.Data(); }
  static uint32_t CalculateHashValue(const char *key) { return Traits::CalculateHashValue(key); }
  static int32_t CmpKey(const char *a, const char *b) { return Traits::CmpKey(a, b); }
};

// The string banks: hash sets of texts in which every banked text has one block, so
// banked names compare by their block. The bank holds one reference to each block; the
// holder that leaves the bank as the only other owner removes the text. A bank is
// shared by every thread that banks names, so every operation on it runs under the
// shared-string lock.
template <class Traits>
class RStringBankT
  : public MapStringToClass<RStringBankEntry, AutoArray<RStringBankEntry>, RStringBankEntryTraits<Traits>>
{
  using Map = MapStringToClass<RStringBankEntry, AutoArray<RStringBankEntry>, RStringBankEntryTraits<Traits>>;

public:
  constexpr RStringBankT() = default;
  // Reports the texts that somebody still holds, then drops the bank's references.
  ~RStringBankT();

  // The "not found" slot of Get and its tests.
  static const RString &Null() { return Map::Null().text; }
  static bool IsNull(const RString &text) { return &text == &Null(); }
  static bool NotNull(const RString &text) { return &text != &Null(); }

  // The operations of the map, each under the shared-string lock. The slot Get answers
  // stays valid while the caller holds the lock (or a reference to the text).
  const RString &Get(const char *text)
  {
    SharedStringLockScope lock;
    return Map::Get(text).text;
  }
  int32_t Add(const RString &text)
  {
    SharedStringLockScope lock;
    return Map::Add(RStringBankEntry{text});
  }
  const RString &AddAbsent(const RString &text)
  {
    SharedStringLockScope lock;
    int32_t index;
    return Map::AddAbsent(RStringBankEntry{text}, index).text;
  }
  // The stored text equal to the given one, stored first when absent (a block of its
  // own, so that no plain string shares it): one hash and one walk of its bucket.
  const RString &FindOrAdd(const char *text)
  {
    SharedStringLockScope lock;
    uint32_t hash = Traits::CalculateHashValue(text);
    const RStringBankEntry &found = Map::Find(text, hash);
    if (Map::NotNull(found)) return found.text;
    int32_t index;
    const RString &stored = Map::AddAbsent(RStringBankEntry{RString(text)}, hash, index).text;
    DiagAssert(NotNull(stored));
    return stored;
  }
  bool Remove(const char *text)
  {
    SharedStringLockScope lock;
    return Map::Remove(text);
  }
  // Removes the stored block the string holds, found by its hash and its block without
  // comparing texts; true when the bank held it.
  bool RemoveBlock(const RString &text)
  {
    SharedStringLockScope lock;
    const CompactBuffer *block = text.GetRef();
    uint32_t hash = Traits::CalculateHashValue(text.Data());
    return Map::RemoveIf(hash, [block](const RStringBankEntry &entry) { return entry.text.GetRef() == block; });
  }
  void Clear()
  {
    SharedStringLockScope lock;
    Map::Clear();
  }
};

using RStringBank = RStringBankT<MapClassTraits<RString>>;
// Compares and hashes with ASCII letters folded to lower case.
using RStringBankNoCase = RStringBankT<MapClassTraitsNoCase<RString>>;

extern constinit RStringBank GRStringBank;
extern constinit RStringBankNoCase GRStringBankNoCase;

// An RString whose block, when it has one, is the bank's block for its text.
template <auto &Bank>
class BankedRStringT
{
protected:
  RString _text;

public:
  constexpr BankedRStringT() = default;
  // A null text gives the empty string without touching the bank.
  BankedRStringT(const char *text)
  {
    if (text) Bank_(text);
  }
  // Banks the text of the string.
  BankedRStringT(const RString &text) { Bank_(text.Data()); }
  BankedRStringT(const BankedRStringT &source) : _text(source._text) {}
  BankedRStringT(BankedRStringT &&source) noexcept : _text(std::move(source._text)) {}
  // The empty test stays inline: arrays of faces whose names were released in runs die
  // without a call per name.
  ~BankedRStringT()
  {
    if (_text.GetRef()) Release();
  }

  BankedRStringT &operator=(const BankedRStringT &source)
  {
    // A holder of nothing releases nothing: taking the text is a copy, as in the copy
    // constructor, and needs no lock (readers fill whole arrays of new faces this way).
    if (!_text.GetRef())
    {
      _text = source._text;
      return *this;
    }
    SharedStringLockScope lock;
    RString copy(source._text);
    Release();
    _text = std::move(copy);
    return *this;
  }
  BankedRStringT &operator=(BankedRStringT &&source) noexcept
  {
    // As in the copy: a holder of nothing gives nothing back to the bank.
    if (!_text.GetRef())
    {
      _text = std::move(source._text);
      return *this;
    }
    if (this != &source)
    {
      SharedStringLockScope lock;
      Release();
      _text = std::move(source._text);
    }
    return *this;
  }

  // Removes the text from the bank when only the bank and this holder own it, then
  // releases this holder's reference.
  void Release()
  {
    CompactBuffer *block = _text.GetRef();
    if (!block) return;
    // While somebody besides the bank and this holder owns the block, dropping this
    // reference cannot leave the bank as its only owner, and the bank is not touched:
    // no lock is needed. The count only reaches 2 through such a decrement, and the
    // holder that then finds 2 takes the locked path below.
    if (block->ReleaseAbove(2))
    {
      _text.Detach();
      return;
    }
    SharedStringLockScope lock;
    if (block->GetRefCount() == 2) Bank.RemoveBlock(_text);
    _text.Release();
  }

  // An empty holder holds the source's block without adding a reference: for a reader
  // that fills many holders and adds their references at once (CompactBuffer::AddRefs)
  // while the source still holds the block, before any of them can be released.
  void ShareUncounted(const BankedRStringT &source) { _text.Attach(source._text.GetRef()); }
  // The reverse: forgets the block without releasing this holder's reference, which the
  // caller has released along with others (CompactBuffer::ReleaseAbove over a run of
  // holders), leaving the bank and at least one other owner.
  void DropUncounted() { _text.Detach(); }

  const char *Data() const { return _text.Data(); }
  operator const char *() const { return _text.Data(); }
  const RString &GetRString() const { return _text; }
  operator const RString &() const { return _text; }
  CompactBuffer *GetRef() const { return _text.GetRef(); }
  int32_t GetLength() const { return _text.GetLength(); }
  bool IsEmpty() const { return _text.IsEmpty(); }

  // Banked texts are equal exactly when they share the block.
  bool operator==(const BankedRStringT &other) const { return _text.GetRef() == other._text.GetRef(); }
  bool operator!=(const BankedRStringT &other) const { return _text.GetRef() != other._text.GetRef(); }
  bool operator==(const char *text) const { return _text == text; }
  bool operator!=(const char *text) const { return !(_text == text); }

protected:
  // Holds the bank's block of the text; when the bank lacks it, the bank first stores a
  // block of its own, so that no plain string shares it and keeps it in the bank.
  void Bank_(const char *text)
  {
    SharedStringLockScope lock;
    RString held(Bank.FindOrAdd(text));
    Release();
    _text = std::move(held);
  }
};

using BankedRString = BankedRStringT<GRStringBank>;
using BankedRStringNoCase = BankedRStringT<GRStringBankNoCase>;

// The texture and material names of faces: banked strings that several threads copy,
// assign and release.
class LockedRString : public BankedRString
{
public:
  constexpr LockedRString() = default;
  LockedRString(const char *text) : BankedRString(text) {}
  LockedRString(const RString &text) : BankedRString(text) {}
  LockedRString(const LockedRString &source) = default;
  LockedRString(LockedRString &&source) noexcept = default;
  LockedRString &operator=(const LockedRString &source) = default;
  LockedRString &operator=(LockedRString &&source) noexcept = default;

  // Banks the text of the string and holds it.
  void SetBanked(const RString &text) { Bank_(text.Data()); }
  void SetText(const char *text)
  {
    if (text)
      Bank_(text);
    else
      Release();
  }
};
