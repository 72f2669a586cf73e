// The application's small shared functions that need no window.
#include "shell/app/appUtil.hpp"

#include "base/Common/tgaBytes.hpp"
#include "base/Strings/asciiCase.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace
{
// The length of the prefix when the path starts with it (case ignored) at a folder
// boundary; -1 otherwise.
int64_t MatchAtBoundary(const char *prefix, const char *path)
{
  size_t length = std::strlen(prefix);
  // The loop ends at the path's terminating zero at the latest, so a path shorter than the prefix
  // is not read past its end.
  for (size_t i = 0; i < length; ++i)
    if (ToLowerAscii(prefix[i]) != ToLowerAscii(path[i]) || path[i] == 0)
      return -1;
  // With the prefix "p:\tex", the path "p:\tex\a.paa" matches with length 6, but
  // "p:\texture\a.paa" does not, as 't' follows the prefix. An empty prefix matches every path
  // with length 0.
  bool boundary = length == 0 || prefix[length - 1] == '\\' || path[length] == '\\' || path[length] == 0;
  return boundary ? int64_t(length) : -1;
}
} // namespace

const char *MakeTexturePathRelative(const char *path, const char *root)
{
  if (!path)
    return nullptr;
  int64_t length = MatchAtBoundary(root ? root : "", path);
  // The result points into the caller's path and lives no longer than it. A separator behind the
  // root stays: "p:\tex" leaves "\a.paa".
  return length < 0 ? path : path + length;
}

const char *StripPathPrefix(const char *prefix, const char *path)
{
  if (!path)
    return nullptr;
  int64_t length = MatchAtBoundary(prefix ? prefix : "", path);
  if (length < 0)
    return nullptr;
  const char *rest = path + length;
  // A path equal to the prefix gives an empty string, which callers must tell apart from the null
  // of a mismatch.
  return *rest == '\\' ? rest + 1 : rest;
}

std::string ShortenFolderText(const char *folder)
{
  std::string text = folder ? folder : "";
  int64_t length = int64_t(text.size());
  if (length <= 30)
    return text;
  // For 40 characters the search starts at 13; a backslash at 10 gives three characters, the dots
  // and the 30 from there on. Stopping above 3 keeps the head and the tail from overlapping.
  for (int64_t p = length - 27; p > 3; --p)
    if (text[size_t(p)] == '\\')
      return text.substr(0, 3) + "..." + text.substr(size_t(p));
  return text;
}

std::string FileFilterFor(const char *extensionOrPath, const char *format)
{
  const char *text = extensionOrPath && *extensionOrPath ? extensionOrPath : ".*";
  // The extension of the file-name part, from its last dot.
  const char *name = text;
  // Dots in folder names must not count: "c:\a.b\file" has the name "file", hence no extension and
  // the pattern "*".
  for (const char *c = text; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':')
      name = c + 1;
  const char *dot = std::strrchr(name, '.');
  std::string pattern = std::string("*") + (dot ? dot : "");
  // The first call only measures. The format must take exactly the two strings given here, in both
  // calls.
  int length = std::snprintf(nullptr, 0, format, pattern.c_str(), pattern.c_str());
  if (length < 0)
    return {};
  // snprintf also writes a terminating zero, so the buffer is one byte longer for the call and is
  // cut back afterwards.
  std::string filter(size_t(length) + 1, '\0');
  std::snprintf(filter.data(), filter.size(), format, pattern.c_str(), pattern.c_str());
  filter.resize(size_t(length));
  return filter;
}

void WriteTgaHeader(int32_t bitsPerPixel, std::ostream &out, int32_t width, int32_t height)
{
  uint8_t header[18];
  // TGA stores sizes in 16 bits, so width and height must lie between 0 and 65535 to arrive
  // unchanged.
  TgaBytes::Header(header, uint16_t(width), uint16_t(height), uint8_t(bitsPerPixel), bitsPerPixel == 8 ? 3 : 2,
                   bitsPerPixel == 24 ? 0 : 8);
  out.write(reinterpret_cast<const char *>(header), sizeof header);
}

void WriteTgaFooter(std::ostream &out)
{
  out.write(TgaBytes::Footer, sizeof TgaBytes::Footer);
}

// The id is written as a signed number: 0xFFFFFFFF becomes "-1". Saving and loading both take the
// name from here, so a change would orphan stored sizes.
std::string BarSizeValueName(uint32_t controlId) { return std::to_string(int32_t(controlId)); }

std::array<uint8_t, 8> EncodeBarSize(int32_t width, int32_t height)
{
  std::array<uint8_t, 8> bytes;
  for (int i = 0; i < 4; ++i)
  {
    // The lowest byte goes first: 300 is stored as 2C 01 00 00 in hexadecimal. Shifting the
    // unsigned value keeps negative sizes intact as well.
    bytes[size_t(i)] = uint8_t(uint32_t(width) >> (8 * i));
    bytes[size_t(4 + i)] = uint8_t(uint32_t(height) >> (8 * i));
  }
  return bytes;
}

bool DecodeBarSize(const std::vector<uint8_t> &value, int32_t &width, int32_t &height)
{
  if (value.size() != 8)
    return false;
  auto word = [&value](size_t at) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
    // would run into the sign bit.
    return int32_t(uint32_t(value[at]) | uint32_t(value[at + 1]) << 8 | uint32_t(value[at + 2]) << 16 |
                   uint32_t(value[at + 3]) << 24);
  };
  width = word(0);
  height = word(4);
  return true;
}

int32_t AddFaceByPoints(ObjectData &level, int32_t n, ...)
{
  // Checked before the face exists: a face record has room for four vertices, and a
  // vertex on a missing point would break every reader of the level.
  if (n < 3 || n > 4)
    return -1;
  // The count is already checked, so the array cannot overflow. The arguments behind n must be
  // 32-bit integers, at least n of them, as nothing here can verify that.
  int32_t points[4] = {};
  va_list args;
  va_start(args, n);
  for (int32_t i = 0; i < n; ++i)
    points[i] = va_arg(args, int32_t);
  va_end(args);
  for (int32_t i = 0; i < n; ++i)
    if (points[i] < 0 || points[i] >= level.NPoints())
      return -1;
  // From here on nothing is refused, so a rejected call leaves the level without a half-filled
  // face.
  int32_t index = level.ReserveFaces(1);
  FaceT face(&level, index);
  face.SetN(n);
  for (int32_t i = 0; i < n; ++i)
  {
    face.SetPoint(i, points[i]);
    face.SetNormal(i, 0);
    face.SetUV(i, 0, 0);
  }
  return index;
}
