// Writes TGA headers and footers, and whole files in one safe step.
#include "formats/tgaWriter.hpp"

#include "platform/fileIo.hpp"

#include <cstdio>
#include <fstream>

namespace TgaWriter
{
bool Header(std::string &out, int32_t width, int32_t height, int32_t bits, int32_t type, int32_t alphaBits)
{
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return false;
  uint8_t h[18] = {};
  h[2] = uint8_t(type);
  h[12] = uint8_t(width);
  h[13] = uint8_t(width >> 8);
  h[14] = uint8_t(height);
  h[15] = uint8_t(height >> 8);
  h[16] = uint8_t(bits);
  h[17] = uint8_t(alphaBits & 0x0F);
  out.append(reinterpret_cast<const char *>(h), sizeof(h));
  return true;
}

void Footer(std::string &out)
{
  out.append(8, '\0');
  out += "TRUEVISION-XFILE.";
  out += '\0';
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
  if (Platform::GetFileAttributesOf(path.c_str()) != 0xFFFFFFFFu && !Platform::RemoveFileAt(path.c_str()))
  {
    Platform::RemoveFileAt(temporary.c_str());
    return false;
  }
  if (std::rename(Platform::NativePath(temporary.c_str()).c_str(), Platform::NativePath(path.c_str()).c_str()) != 0)
  {
    Platform::RemoveFileAt(temporary.c_str());
    return false;
  }
  return true;
}
} // namespace TgaWriter
