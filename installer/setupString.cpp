// Conversions and text rules of the installer's wide text.
#include "installer/setupString.hpp"

#include "base/Strings/leadingDecimal.hpp"

#include <algorithm>

namespace
{
constexpr char32_t Replacement = 0xFFFD;

bool IsHexDigit(char16_t c)
{
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Takes a code point, not a code unit, and picks the length from its size: the lead byte carries
// the top bits and each following byte six more. U+20AC takes the three-byte branch and gives E2
// 82 AC. It does not check for surrogates, so callers replace them first.
void AppendUtf8(std::string &out, char32_t c)
{
  if (c < 0x80)
    out += char(c);
  else if (c < 0x800)
  {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  else
  {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Appends the code units of UTF-16 text, given one unit at a time, as UTF-8.
struct Utf16Decoder
{
  std::string &out;
  // A high surrogate waiting for its partner. 0 can mark "none" because it is not a surrogate
  // itself.
  char16_t high = 0;

  void Put(char16_t unit)
  {
    if (high)
    {
      if (unit >= 0xDC00 && unit <= 0xDFFF)
      {
        // Each half carries ten bits of the value above 0x10000: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = U+1F600.
        AppendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
        high = 0;
        return;
      }
      // The waiting half had no partner. Only that half is replaced; the present unit goes on
      // below, where it may itself start a new pair.
      AppendUtf8(out, Replacement);
      high = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
      high = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
      AppendUtf8(out, Replacement);
    else
      AppendUtf8(out, unit);
  }
  // Must follow the last Put, or a high surrogate at the end of the text would vanish without a
  // replacement.
  void Finish()
  {
    if (high) AppendUtf8(out, Replacement);
    high = 0;
  }
};
} // namespace

WString Utf8ToWide(std::string_view text)
{
  WString out;
  // Enough for any input, since no sequence gives more units than it has bytes: four bytes make
  // two units at most.
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  while (i < n)
  {
    unsigned char b = byte(i);
    char32_t c;
    size_t length;
    if (b < 0x80)
    {
      out += char16_t(b);
      ++i;
      continue;
    }
    // C0 and C1 could only start overlong forms and F5 upwards only values beyond U+10FFFF, so
    // these fall to the last branch together with stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF)
      c = b & 0x1F, length = 2;
    else if (b >= 0xE0 && b <= 0xEF)
      c = b & 0x0F, length = 3;
    else if (b >= 0xF0 && b <= 0xF4)
      c = b & 0x07, length = 4;
    else
    {
      out += char16_t(Replacement);
      ++i;
      continue;
    }
    size_t k = 1;
    // Stops at the first byte that is not a continuation, leaving k as the number of bytes that
    // belonged to the sequence.
    for (; k < length && i + k < n && (byte(i + k) & 0xC0) == 0x80; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
    // The least value that needs this length: E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    const char32_t minimum = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (k < length || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    {
      out += char16_t(Replacement);
      // Skips only the bytes taken, so the one that broke the sequence is read afresh: E2 82 41
      // gives one U+FFFD and then "A".
      i += k;
      continue;
    }
    if (c >= 0x10000)
    {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    }
    else
      out += char16_t(c);
    i += length;
  }
  return out;
}

std::string WideToUtf8(WStringView text)
{
  std::string out;
  out.reserve(text.size());
  Utf16Decoder decoder{out};
  for (char16_t unit : text) decoder.Put(unit);
  decoder.Finish();
  return out;
}

std::string Utf16LeBytesToUtf8(const char *bytes, size_t size)
{
  std::string out;
  out.reserve(size / 2);
  Utf16Decoder decoder{out};
  for (size_t i = 0; i + 1 < size; i += 2)
    decoder.Put(char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  decoder.Finish();
  return out;
}

WString Wide(const char *ascii)
{
  WString out;
  for (; *ascii; ++ascii) out += char16_t(static_cast<unsigned char>(*ascii));
  return out;
}

char16_t ToUpperAscii(char16_t c)
{
  return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

char16_t ToLowerAscii(char16_t c)
{
  return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

WString UpperAscii(WStringView text)
{
  WString out(text);
  for (char16_t &c : out) c = ToUpperAscii(c);
  return out;
}

bool EqualNoCase(WStringView a, WStringView b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(WStringView text, WStringView prefix)
{
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

WString ReplaceAll(WStringView text, WStringView what, WStringView with)
{
  // An empty pattern is found at every position without moving `from` on, so the loop below would
  // not end.
  if (what.empty()) return WString(text);
  WString out;
  size_t from = 0;
  // The search resumes after the match in the source text, so inserted text is not searched again
  // and `with` may contain `what`.
  for (size_t at; (at = text.find(what, from)) != WStringView::npos; from = at + what.size())
  {
    out.append(text.substr(from, at - from));
    out.append(with);
  }
  out.append(text.substr(from));
  return out;
}

WString RemoveGzExtension(WStringView name)
{
  size_t dot = name.rfind(u'.');
  if (dot != WStringView::npos && EqualNoCase(name.substr(dot), u".gz")) return WString(name.substr(0, dot));
  return WString(name);
}

WString RemoveTrailingSeparator(WStringView path)
{
  if (path.size() >= 4 && (path.back() == u'\\' || path.back() == u'/')) return WString(path.substr(0, path.size() - 1));
  return WString(path);
}

WString AddTrailingBackslash(WStringView path)
{
  WString out(path);
  if (!out.empty() && out.back() != u'\\' && out.back() != u'/') out += u'\\';
  return out;
}

bool IsContainedRelativePath(WStringView path)
{
  if (path.empty()) return true;
  if (path[0] == u'\\' || path[0] == u'/') return false;
  if (path.find(u':') != WStringView::npos) return false; // a drive, or a stream name
  size_t start = 0;
  // The bound includes the end, so an empty text after a final separator is one more component; it
  // holds no dots and passes.
  while (start <= path.size())
  {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == WStringView::npos) end = path.size();
    WStringView part = path.substr(start, end - start);
    // Windows drops trailing dots and blanks from a component, so ". ." and "..." are ".." too.
    if (part.find_first_not_of(u". ") == WStringView::npos && std::count(part.begin(), part.end(), u'.') >= 2) return false;
    start = end + 1;
  }
  return true;
}

bool ParseCInteger64(WStringView text, int64_t &value)
{
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int base = 10;
  bool digits = false;
  if (i < text.size() && text[i] == u'0')
  {
    digits = true; // "0" alone, or the start of an octal number
    ++i;
    base = 8;
    // The prefix counts only with a hexadecimal digit after it. Otherwise "0x" is read as octal 0
    // that ends at the "x", and succeeds with 0.
    if (i + 1 < text.size() && (text[i] == u'x' || text[i] == u'X') && IsHexDigit(text[i + 1]))
    {
      base = 16;
      ++i;
    }
  }
  uint64_t magnitude = 0;
  // The negative side reaches one further, so that INT64_MIN can be read.
  const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  for (; i < text.size(); ++i)
  {
    char16_t c = text[i];
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      break;
    // A digit too large for the base ends the number without failing it: "08" gives 0.
    if (digit >= base) break;
    // Tested before multiplying, so the magnitude cannot wrap. For 9223372036854775808 without a
    // sign, the last digit meets 922337203685477580 > 922337203685477579 and the text is refused,
    // with `value` left untouched.
    if (magnitude > (limit - uint64_t(digit)) / uint64_t(base)) return false;
    magnitude = magnitude * uint64_t(base) + uint64_t(digit);
    digits = true;
  }
  if (!digits) return false;
  // Negated while unsigned, because 2^63 does not fit int64_t before the sign is applied.
  value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
  return true;
}

double ParseLeadingFloat(WStringView text)
{
  std::string narrow;
  for (char16_t c : text)
  {
    // Narrowing a wider unit could turn it into a digit: U+0130 would become "0".
    if (c >= 0x80) break;
    narrow += char(c);
  }
  return LeadingDecimal(narrow.c_str());
}
