// Writes TGA headers and footers, and whole files in one safe step.
#include "formats/tgaWriter.hpp"

#include "base/Common/tgaBytes.hpp"
#include "platform/fileIo.hpp"

#include <fstream>

namespace TgaWriter
{
bool Header(std::string &out, int32_t width, int32_t height, int32_t bits, int32_t type, int32_t alphaBits)
{
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return false;
  uint8_t h[18];
  TgaBytes::Header(h, uint16_t(width), uint16_t(height), uint8_t(bits), uint8_t(type), uint8_t(alphaBits));
  out.append(reinterpret_cast<const char *>(h), sizeof(h));
  return true;
}

void Footer(std::string &out)
{
  out.append(TgaBytes::Footer, sizeof TgaBytes::Footer);
}

bool WriteWholeFile(const std::string &path, const std::string &bytes)
{
  std::string temporary = path + ".$wr";
  {
    std::ofstream file(Platform::NativePath(temporary.c_str()), std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    if (file.fail())
    {
      Platform::RemoveFileAt(temporary.c_str());
      return false;
    }
  }
  // Replaces the old file in one step: a failed move leaves it as it was.
  if (!Platform::MoveFileOver(temporary.c_str(), path.c_str()))
  {
    Platform::RemoveFileAt(temporary.c_str());
    return false;
  }
  return true;
}
} // namespace TgaWriter
