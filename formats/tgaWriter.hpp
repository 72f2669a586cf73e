// Writing uncompressed TGA pictures: the 18-byte header, rows bottom-up, and the
// optional TGA 2.0 footer.
#pragma once

#include <cstdint>
#include <string>

namespace TgaWriter
{
// The 18-byte header of an uncompressed picture: type 2 (true colour) or 3 (grey), no
// colour map, origin 0, the size, the bits per pixel and the alpha bits in the
// descriptor (rows bottom-up). False when the size does not fit the 16-bit fields.
[[nodiscard]] bool Header(std::string &out, int32_t width, int32_t height, int32_t bits, int32_t type, int32_t alphaBits);
// The TGA 2.0 footer: no extension or developer area, then "TRUEVISION-XFILE.".
void Footer(std::string &out);
// Writes the bytes to the file (Windows path form) through a new file beside it that
// then takes its name, so that a failed write never leaves a broken file in its place.
// False when it cannot be written.
[[nodiscard]] bool WriteWholeFile(const std::string &path, const std::string &bytes);
} // namespace TgaWriter
