#pragma once
// Small shared functions of the application that need no window: texture paths relative
// to the texture root, the short form of a folder in the folder-history menu, the filter
// of the input dialog's Browse button and the header and footer of TGA files; the stored
// forms of bar sizes and of the main window's placement. The zero-terminated texts of
// command streams are document/commands/commandStream.hpp's.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class ObjectData;

// Appends one face of n vertices to the level: vertex i on the i-th point index given
// behind n, normal 0, texture coordinates (0, 0), no texture; answers the new face's
// index. A face holds 3 or 4 vertices on points of the level: any other n, or an index
// that names no point, adds nothing and answers -1.
int32_t AddFaceByPoints(ObjectData &level, int32_t n, ...);

// The rest of the path behind the root when the path starts with the whole root (case
// ignored) at a folder boundary (the root ends with '\' or the path goes on with '\'),
// else the path unchanged; null gives null.
const char *MakeTexturePathRelative(const char *path, const char *root);
// The rest of the path behind the prefix, one leading '\' skipped, when the path starts
// with the whole prefix (case ignored) at a folder boundary; null otherwise.
const char *StripPathPrefix(const char *prefix, const char *path);

// A folder of at most 30 characters whole; a longer one as its first three characters,
// "..." and its tail from the last backslash found at a position above 3, looking from
// position (length - 27) towards the start; whole when there is none.
std::string ShortenFolderText(const char *folder);
// The filter for the extension of a path or an extension (".*" for null or empty): the
// format (two "%s") filled with "*<extension>" twice.
std::string FileFilterFor(const char *extensionOrPath, const char *format);

// The 18-byte TGA header: uncompressed grey for 8 bits, uncompressed true colour
// otherwise; descriptor 0 for 24 bits and 8 alpha bits otherwise.
void WriteTgaHeader(int32_t bitsPerPixel, std::ostream &out, int32_t width, int32_t height);
// The TGA 2.0 footer: 8 zero bytes, "TRUEVISION-XFILE." and a zero byte.
void WriteTgaFooter(std::ostream &out);

// Bar sizes and the main window's placement live in the profile section "BarSizes". A
// dialog bar's floating size is the value named by its control id in decimal: the width
// and the height as two little-endian 32-bit integers. The placement is the value
// "MainFrame": the platform's window-placement record of 44 bytes.
constexpr const char *BarSizesSection = "BarSizes";
constexpr const char *MainFramePlacementEntry = "MainFrame";
constexpr size_t PlacementRecordSize = 44;
std::string BarSizeValueName(uint32_t controlId);
std::array<uint8_t, 8> EncodeBarSize(int32_t width, int32_t height);
// False (sizes untouched) unless the value holds exactly 8 bytes.
bool DecodeBarSize(const std::vector<uint8_t> &value, int32_t &width, int32_t &height);
