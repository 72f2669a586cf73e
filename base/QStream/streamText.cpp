// Zero-terminated texts in byte streams.
#include "base/QStream/streamText.hpp"

#include <cstring>
#include <istream>
#include <ostream>

void WriteStreamString(const char *text, std::ostream &out)
{
  const char *value = text ? text : "";
  out.write(value, std::streamsize(std::strlen(value) + 1));
}

void ReadStreamString(int32_t size, std::istream &in, char *buffer)
{
  // Without room for a terminator, neither the buffer nor the stream position changes.
  if (size <= 0)
    return;
  int32_t count = 0;
  for (;;)
  {
    int c = in.get();
    if (c == std::char_traits<char>::eof() || c == 0)
      break;
    // With size 4, "abcdef" stores "abc"; the rest is still consumed, so the next read starts
    // after the zero byte.
    if (count < size - 1)
      buffer[count++] = char(c);
  }
  buffer[count] = 0;
}

bool ReadStreamString(std::istream &in, int32_t maxLength, std::string &out)
{
  out.clear();
  for (;;)
  {
    int c = in.get();
    // Characters gathered before the end of the stream stay in out.
    if (c == std::char_traits<char>::eof())
      return false;
    if (c == 0)
      return true;
    if (int32_t(out.size()) < maxLength)
      out += char(c);
  }
}
