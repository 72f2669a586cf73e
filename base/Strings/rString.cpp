/*
 * Builds, joins, cuts and compares texts held in reference-counted blocks, and formats numbers
 * into them. The CompactBuffer functions make a block, and Hold adds the reference that the
 * RString then owns. A string without a block reads as "" through Data(), so the readers need no
 * null test. Code that writes characters must first get a private block from MakeMutable or
 * CreateBuffer.
 */
#include "base/Strings/rString.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// ---- CompactBuffer ----

CompactBuffer *CompactBuffer::Alloc(int32_t n)
{
  DiagAssert(n>0);
  DiagAssert(n<=0x7FFFFFFE);
  // The header and its n bytes share one allocation. The nothrow form returns null on failure, so
  // DiagFatal reports it instead of an exception.
  void *mem = ::operator new[](sizeof(CompactBuffer) + size_t(n), std::nothrow);
  if (!mem) DiagFatal("Out of memory");
  return ::new (mem) CompactBuffer(n);
}

CompactBuffer *CompactBuffer::New(int32_t len, const char *bytes)
{
  DiagAssert(len>0);
  CompactBuffer *block = Alloc(len);
  std::memcpy(block->Data(), bytes, size_t(len));
  return block;
}

CompactBuffer *CompactBuffer::NewConcat(const char *a, const char *b)
{
  size_t lengthA = a ? std::strlen(a) : 0;
  size_t lengthB = b ? std::strlen(b) : 0;
  // Two empty texts need no block; the null passes through Hold and the string stays empty.
  if (lengthA + lengthB == 0) return nullptr;
  DiagAssert(lengthA + lengthB < 0x7FFFFFFE);
  CompactBuffer *block = Alloc(int32_t(lengthA + lengthB + 1));
  if (lengthA) std::memcpy(block->Data(), a, lengthA);
  if (lengthB) std::memcpy(block->Data() + lengthA, b, lengthB);
  block->Data()[lengthA + lengthB] = 0;
  return block;
}

void CompactBuffer::Free(CompactBuffer *block)
{
  // The block was built by placement new in raw storage, so its destructor and the release of the
  // storage are two separate steps.
  block->~CompactBuffer();
  ::operator delete[](static_cast<void *>(block));
}

// ---- RString ----

namespace
{
CompactBuffer *Hold(CompactBuffer *block)
{
  if (block) block->AddRef();
  return block;
}
} // namespace

RString::RString(const char *text)
{
  if (!text || !*text) return;
  size_t length = std::strlen(text);
  DiagAssert(length < 0x7FFFFFFE);
  // The extra byte makes New copy the text's own zero as well.
  _ref = Hold(CompactBuffer::New(int32_t(length + 1), text));
}

RString::RString(const char *text, int32_t n)
{
  if (n <= 0) return;
  if (!text)
  {
    CreateBuffer(n);
    return;
  }
  if (!*text) return;
  // Never reads past the zero of a text shorter than n.
  size_t length = strnlen(text, size_t(n));
  // A text cut at n has no zero there to copy, so the zero is written separately.
  _ref = Hold(CompactBuffer::Alloc(int32_t(length + 1)));
  std::memcpy(_ref->Data(), text, length);
  _ref->Data()[length] = 0;
}

RString::RString(const char *a, const char *b) : _ref(Hold(CompactBuffer::NewConcat(a, b))) {}

int32_t RString::GetLength() const
{
  // Counts up to the first zero, because a block from CreateBuffer can have more room than text.
  return _ref ? int32_t(std::strlen(_ref->Data())) : 0;
}

bool RString::operator==(const char *text) const
{
  return std::strcmp(Data(), text ? text : "") == 0;
}

bool RString::operator==(const RString &other) const
{
  return _ref == other._ref || std::strcmp(Data(), other.Data()) == 0;
}

bool RString::EqualNoCase(const char *text) const
{
  return CompareNoCaseAscii(Data(), text ? text : "") == 0;
}

RString RString::operator+(const RString &other) const
{
  return RString(Data(), other.Data());
}

RString RString::operator+(const char *text) const
{
  return RString(Data(), text);
}

RString RString::Mid(int32_t start, int32_t length) const
{
  int32_t total = GetLength();
  if (start < 0 || start >= total) return RString();
  int32_t left = total - start;
  // On "abcde", Mid(2) has total 5 and left 3, so the length 0 becomes 3 and gives "cde".
  if (length <= 0 || length > left) length = left;
  return RString(Data() + start, length);
}

void RString::MakeMutable()
{
  // A sole holder may write in place; only a shared block needs the copy.
  if (!_ref || _ref->GetRefCount() <= 1) return;
  CompactBuffer *copy = Hold(CompactBuffer::New(_ref->Size(), _ref->Data()));
  std::exchange(_ref, copy)->Release();
}

char *RString::CreateBuffer(int32_t n)
{
  if (n <= 0)
  {
    Release();
    return nullptr;
  }
  DiagAssert(n < 0x7FFFFFFE);
  CompactBuffer *block = Hold(CompactBuffer::Alloc(n + 1));
  block->Data()[0] = 0;
  // The first zero makes the text empty now; this one ends it once the caller has filled all n
  // characters.
  block->Data()[n] = 0;
  CompactBuffer *old = std::exchange(_ref, block);
  if (old) old->Release();
  return block->Data();
}

bool RString::IsLowerCaseOnly() const
{
  for (const char *c = Data(); *c; ++c)
    if (*c >= 'A' && *c <= 'Z') return false;
  return true;
}

const char *GetFileNamePart(const char *text)
{
  if (!text) return nullptr;
  const char *slash = std::strrchr(text, '\\');
  return slash ? slash + 1 : text;
}

// ---- formatting ----

RString Format(const char *format, ...)
{
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return RString(buffer);
}

RString FormatInt(int32_t value)
{
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), "%d", value);
  return RString(buffer);
}

RString FormatByteSize(uint32_t size)
{
  char buffer[64];
  // The limits lie at 9.5 and 999.5 units, where rounding would need another digit: 9728 / 1024 is
  // 9.5 and prints as "10 KB", while 1023488 bytes, 999.5 KB, print as "1.0 MB".
  if (size < 1000)
    std::snprintf(buffer, sizeof(buffer), "%u B", size);
  else if (size < 9728)
    std::snprintf(buffer, sizeof(buffer), "%.1f KB", size / 1024.0);
  else if (size < 1023488)
    std::snprintf(buffer, sizeof(buffer), "%.0f KB", size / 1024.0);
  else if (size < 9961472)
    std::snprintf(buffer, sizeof(buffer), "%.1f MB", size / 1048576.0);
  else if (size < 1048051712)
    std::snprintf(buffer, sizeof(buffer), "%.0f MB", size / 1048576.0);
  else
    std::snprintf(buffer, sizeof(buffer), "%.1f GB", size / 1073741824.0);
  return RString(buffer);
}
