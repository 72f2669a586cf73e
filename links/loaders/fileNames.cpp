// Path parts and plain-ASCII file names.
#include "links/loaders/fileNames.hpp"

#include <cstring>

// Splits paths into parts and rewrites file names in plain ASCII. PathParts runs Take twice, for
// the current folder and then for the given path, so a part the second pass does not find keeps
// its earlier value. FileNameToAscii copies the folder part untouched and sends blanks and bytes
// above 127 through PlainLetter.
PathParts::PathParts(const char* path, const char* currentFolder) {
  std::string current = currentFolder ? currentFolder : "";
  if (!current.empty() && current.back() != '\\') current += '\\';
  Take(current, false);
  _name = "*";
  _extension = ".*";
  Take(path ? path : "", true);
}

void PathParts::Take(const std::string& path, bool file) {
  size_t slash = path.find_last_of('\\');
  if (slash != std::string::npos) {
    _folder = path.substr(0, slash + 1);
    _drive = path.size() > 1 && path[1] == ':' ? path.substr(0, 2) : std::string();
  } else if (path.size() > 1 && path[1] == ':') {
    _folder = _drive = path.substr(0, 2);
    // The colon now stands in for the backslash, so D:a.txt leaves a.txt as the rest.
    slash = 1;
  }
  std::string rest = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!file || rest.empty()) return;
  size_t dot = rest.find_last_of('.');
  _name = rest.substr(0, dot);
  _extension = dot == std::string::npos ? std::string() : rest.substr(dot);
}

namespace {

// Code page 1250's Czech letters and their plain forms.
constexpr unsigned char Accented[] = {0xEC, 0x9A, 0xE8, 0xF8, 0x9E, 0xFD, 0xE1, 0xED, 0xE9, 0xF9,
                                      0xFA, 0xF2, 0x9D, 0xEF, 0xF3, 0xCC, 0x8A, 0xC8, 0xD8, 0x8E,
                                      0xDD, 0xC1, 0xCD, 0xC9, 0xD9, 0xDA, 0xD2, 0x8D, 0xCF, 0xD3};
constexpr char Plain[] = "escrzyaieuuntdoESCRZYAIEUUNTDO";
static_assert(sizeof Accented + 1 == sizeof Plain);

char PlainLetter(unsigned char c) {
  // The two tables pair by position: 0xEC is entry 0 and gives 'e'. A blank matches no entry and
  // becomes '_'.
  for (size_t i = 0; i < sizeof Accented; ++i)
    if (Accented[i] == c) return Plain[i];
  return '_';
}

} // namespace

AsciiNameResult FileNameToAscii(const char* path, char* output, size_t capacity) {
  if (!output || capacity == 0) return AsciiNameResult::TooLong;
  output[0] = 0;
  if (!path) return AsciiNameResult::Unchanged;
  const char* name = std::strrchr(path, '\\');
  name = name ? name + 1 : path;
  std::string out(path, size_t(name - path));
  int kept = 0;
  for (const char* p = name; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '.' || c == ':' || c == '\\') {
      out += char(c);
      kept = 0;
    } else if (c == '&' || kept >= 20) {
      continue;
    } else {
      out += c == ' ' || c > 127 ? PlainLetter(c) : char(c);
      ++kept;
    }
  }
  // The extra byte is the terminator; output was already emptied above, so it stays an empty
  // string here.
  if (out.size() + 1 > capacity) return AsciiNameResult::TooLong;
  std::memcpy(output, out.c_str(), out.size() + 1);
  return out == path ? AsciiNameResult::Unchanged : AsciiNameResult::Changed;
}
