#pragma once
// The class library's text value, kept in the base library because the string-resource
// cache formats into it.

#include <cstdarg>
#include <cstdint>
#include <string>

// The class library's text value: an owned, growable text that converts to a C text.
// It holds what the programs use of it so far.
class CString
{
  std::string _text;

public:
  CString() = default;
  CString(const char *text) : _text(text ? text : "") {}

  int GetLength() const { return int(_text.size()); }
  bool IsEmpty() const { return _text.empty(); }
  operator const char *() const { return _text.c_str(); }
  bool operator==(const char *text) const { return _text == (text ? text : ""); }

  // Loads the text of the id from the program's string table, whole whatever its
  // length; false (and an empty text) for an id the table does not hold. Win32 units
  // include the class library's Windows header, which keeps the system headers from
  // renaming this member, so every unit calls the one defined here.
  bool LoadString(uint32_t id);

  void Format(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void FormatV(const char *format, va_list args);
};
