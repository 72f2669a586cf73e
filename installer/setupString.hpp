// The installer's wide text: UTF-16 code units in memory on both builds, with the
// conversions at the file and platform boundaries and the small text rules the install
// script uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Wide text of the installer. wchar_t is 2 bytes on Windows and 4 on Linux; a 16-bit
// code unit type keeps the same text in both builds, and the Windows seams pass its data
// to the W functions as it is.
using WString = std::u16string;
using WStringView = std::u16string_view;

// UTF-8 to UTF-16: a byte that does not start a well-formed sequence (or a sequence for
// a surrogate or beyond U+10FFFF) becomes U+FFFD, so any bytes convert.
WString Utf8ToWide(std::string_view text);
// UTF-16 to UTF-8: an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(WStringView text);
// UTF-16 little-endian bytes (an odd last byte dropped) to UTF-8; pairs are kept together.
std::string Utf16LeBytesToUtf8(const char *bytes, size_t size);
// The text of an ASCII literal.
WString Wide(const char *ascii);

char16_t ToUpperAscii(char16_t c);
char16_t ToLowerAscii(char16_t c);
WString UpperAscii(WStringView text);
// Equality with ASCII letters folded; other units compare as they are.
bool EqualNoCase(WStringView a, WStringView b);
bool StartsWithNoCase(WStringView text, WStringView prefix);

// Replaces every occurrence of `what` by `with`.
WString ReplaceAll(WStringView text, WStringView what, WStringView with);
// The name less a final ".gz" (compared without regard to case), from its last '.'.
WString RemoveGzExtension(WStringView name);
// Takes a final '\' or '/' off texts of 4 characters or more, so a drive root keeps it.
WString RemoveTrailingSeparator(WStringView path);
// Adds a backslash unless the text is empty or already ends with '\' or '/'.
WString AddTrailingBackslash(WStringView path);

// A name that stays inside the folder it is joined to: relative (no drive, no leading
// '\' or '/', no "\\" server prefix), and none of its components is "..". Empty names
// pass; "." components are harmless.
bool IsContainedRelativePath(WStringView path);

// An integer in C notation after optional blanks and sign: decimal, 0x hexadecimal or
// leading-0 octal, read up to the first character that is not a digit of its base.
// False when there is no digit or the value does not fit 64 bits.
bool ParseCInteger64(WStringView text, int64_t &value);
// A decimal floating-point number at the start of the text, as "%f" reads one but
// without the hexadecimal, infinity and NaN forms; 0 when there is none.
double ParseLeadingFloat(WStringView text);
