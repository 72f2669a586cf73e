#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Builds byte fixtures field by field, little-endian, as the file tables list them.
class LeBytes
{
  std::string _bytes;

public:
  LeBytes &U32(uint32_t v)
  {
    for (int i = 0; i < 4; ++i) _bytes.push_back(char((v >> (8 * i)) & 0xFF));
    return *this;
  }
  LeBytes &F32(float f)
  {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  LeBytes &Byte(uint8_t b)
  {
    _bytes.push_back(char(b));
    return *this;
  }
  // The text's bytes without a terminator.
  LeBytes &Text(const char *text)
  {
    _bytes.append(text);
    return *this;
  }
  // The text and a zero.
  LeBytes &Z(const char *text)
  {
    _bytes.append(text);
    _bytes.push_back(0);
    return *this;
  }
  // The text in a field of size bytes, padded with zeros, cut to the field.
  LeBytes &Field(const char *text, size_t size)
  {
    std::string field(text, strnlen(text, size));
    field.resize(size, '\0');
    _bytes += field;
    return *this;
  }
  LeBytes &Raw(const std::string &bytes)
  {
    _bytes += bytes;
    return *this;
  }
  // A tag header in the variable form (fixed = false) or the 64-byte form.
  LeBytes &Tag(const char *name, uint32_t size, bool fixed = false)
  {
    if (fixed)
      Field(name, 64);
    else
      Byte(1).Z(name);
    return U32(size);
  }
  const std::string &Str() const { return _bytes; }
  size_t Size() const { return _bytes.size(); }
};
