#include "base/Strings/cString.hpp"

#include "platform/resourceString.hpp"

#include <cstdio>

bool CString::LoadString(uint32_t id)
{
  // The loader cuts a text to the buffer, so a full buffer may hold a cut text: try
  // again with twice the room. Table texts are shorter than 64 K characters.
  int32_t size = 256;
  for (;;)
  {
    _text.resize(size_t(size));
    int32_t length = Platform::LoadResourceString(nullptr, id, _text.data(), size);
    if (length < size - 1 || size >= (1 << 17))
    {
      _text.resize(size_t(length > 0 ? length : 0));
      return length > 0;
    }
    size *= 2;
  }
}

void CString::Format(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const char *format, va_list args)
{
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0)
  {
    _text.clear();
    return;
  }
  _text.resize(size_t(length));
  std::vsnprintf(_text.data(), size_t(length) + 1, format, args);
}
