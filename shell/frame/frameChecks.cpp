// The checks of the main frame's messages from other threads and programs.
#include "shell/frame/frameChecks.hpp"

#include <cstring>

bool MaterialRequestPath(const uint8_t *section, size_t sectionSize, std::string &path)
{
  if (!section || sectionSize < 4)
    return false;
  uint32_t length = uint32_t(section[0]) | uint32_t(section[1]) << 8 | uint32_t(section[2]) << 16 |
                    uint32_t(section[3]) << 24;
  // sectionSize is at least 4 here, so the subtraction cannot wrap, while length + 4 could where
  // size_t has 32 bits.
  if (length > sectionSize - 4)
    return false;
  const uint8_t *data = section + 4;
  // A length of 0 finds no zero byte and is refused below.
  const void *end = std::memchr(data, 0, length);
  if (!end || end == data)
    return false;
  path.assign(reinterpret_cast<const char *>(data), size_t(static_cast<const uint8_t *>(end) - data));
  return true;
}

bool IsMaterialRequestName(const char *text)
{
  size_t length = text ? std::strlen(text) : 0;
  if (length <= 6)
    return false;
  const char *extension = text + length - 6;
  const char *wanted = ".qvmat";
  // Setting bit 0x20 lowers a letter, so 'Q' (0x51) matches 'q' (0x71); the dot is compared
  // exactly, as 0x0E would otherwise pass for it.
  for (int i = 0; i < 6; ++i)
    if ((extension[i] | (i ? 0x20 : 0)) != wanted[i])
      return false;
  // The length check above guarantees this character exists; a bare extension after a folder is
  // refused.
  return extension[-1] != '\\';
}

int32_t StoredAcceleratorCount(size_t bytes)
{
  constexpr size_t RecordSize = 6;
  if (bytes == 0 || bytes % RecordSize != 0 || bytes / RecordSize > 0x7FFF)
    return 0;
  return int32_t(bytes / RecordSize);
}
