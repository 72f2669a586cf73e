#pragma once

#include "base/Common/compiler.hpp"
#include "base/Containers/compactBuf.hpp"
#include "base/Strings/asciiCase.hpp"

#include <cstdint>
#include <new>
#include <utility>

// Immutable text whose copies share one block; handing a name around costs one
// interlocked increment. The empty string has no block, so it costs nothing, and every
// read treats it as the empty text.
class RString
{
  CompactBuffer *_ref = nullptr;

public:
  constexpr RString() = default;
  // Null or empty text gives the empty string.
  RString(const char *text);
  // The first n bytes of the text (up to its zero), then a zero. A null text gives room
  // for n characters, the first of them 0, to be filled through CreateBuffer.
  RString(const char *text, int32_t n);
  // The two texts one after the other.
  RString(const char *a, const char *b);
  RString(const RString &source) : _ref(source._ref)
  {
    if (_ref) _ref->AddRef();
  }
  RString(RString &&source) noexcept : _ref(std::exchange(source._ref, nullptr)) {}
  ~RString() { Release(); }

  RString &operator=(const RString &source)
  {
    CompactBuffer *ref = source._ref;
    if (ref) ref->AddRef();
    CompactBuffer *old = std::exchange(_ref, ref);
    if (old) old->Release();
    return *this;
  }
  RString &operator=(RString &&source) noexcept
  {
    if (this != &source)
    {
      CompactBuffer *old = std::exchange(_ref, std::exchange(source._ref, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  // Constructs a copy that shares the block into raw storage; ConstructCopyAt does
  // nothing when the storage is null.
  static void CopyConstruct(void *storage, const RString &source) { ::new (storage) RString(source); }
  static void ConstructCopyAt(void *storage, const RString &source)
  {
    if (storage) CopyConstruct(storage, source);
  }

  // Release the block and become the empty string; each returns the count that is left
  // (0 for the empty string).
  int32_t Release()
  {
    CompactBuffer *old = std::exchange(_ref, nullptr);
    return old ? old->Release() : 0;
  }
  int32_t Reset() { return Release(); }
  // Becomes the empty string without releasing: the caller takes over the reference.
  CompactBuffer *Detach() { return std::exchange(_ref, nullptr); }
  // The reverse of Detach: an empty string holds the block with a reference that the
  // caller has counted (or counts, with CompactBuffer::AddRefs, before anything can
  // release this string).
  void Attach(CompactBuffer *block)
  {
    DiagAssert(!_ref);
    _ref = block;
  }
  int32_t Unref() { return Release(); }

  const char *Data() const { return _ref ? _ref->Data() : ""; }
  operator const char *() const { return Data(); }
  // The key of a string kept in a string-keyed map is its own text.
  const char *GetKey() const { return Data(); }
  CompactBuffer *GetRef() const { return _ref; }
  int32_t GetRefCount() const { return _ref ? _ref->GetRefCount() : 0; }
  int32_t GetLength() const;
  bool IsEmpty() const { return Data()[0] == 0; }

  bool operator==(const char *text) const;
  bool operator==(const RString &other) const;
  bool operator!=(const RString &other) const { return !(*this == other); }
  bool operator!=(const char *text) const { return !(*this == text); }
  // Compares with ASCII letters folded to lower case.
  bool EqualNoCase(const char *text) const;

  RString operator+(const RString &other) const;
  RString operator+(const char *text) const;

  // The characters from start, at most length of them (all when length is 0 or reaches
  // past the end); the empty string when the text is shorter than start.
  RString Mid(int32_t start, int32_t length = 0) const;

  // Makes the block private before it is written.
  void MakeMutable();
  // Gives the string a private block with room for n characters, cleared, and returns
  // it for writing; n = 0 gives the empty string and null.
  char *CreateBuffer(int32_t n);

  // True when no byte is an ASCII upper-case letter.
  bool IsLowerCaseOnly() const;
};

// The part of a path after its last backslash: the whole text when it has none, null
// when there is no text.
const char *GetFileNamePart(const char *text);

// printf-style formatting into 1024 bytes: at most 1023 characters, the rest is cut.
RString Format(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
// "%d" of the value.
RString FormatInt(int32_t value);
// A byte count for people: "999 B", "9.5 KB", "10 KB", "1.0 MB", "999 MB", "1.0 GB".
RString FormatByteSize(uint32_t size);
