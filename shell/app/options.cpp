// The option table: types by the name's first character, strict number parsing, and the
// values with their profile section.
#include "shell/app/options.hpp"

#include "base/Common/pathname.hpp"
#include "base/Strings/stringRes.hpp"

#include <cstring>

// Holds the option values as texts and turns them into numbers or colours only when they are read.
// An id is checked, then mapped to a slot by subtracting 1000, so id 1020 is slot 20. Load and
// Save walk the same slots and take each entry name from the string table, which must be ready by
// then. The strict parsers leave their output alone on failure, and the getters then give a
// default.
constinit OptionStore *GOptions = nullptr;

namespace
{
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Skips blanks at both ends; false when nothing is left.
bool Trim(const char *text, const char *&begin, const char *&end)
{
  if (!text)
    return false;
  begin = text;
  end = text + std::strlen(text);
  while (begin < end && IsBlank(*begin))
    ++begin;
  while (end > begin && IsBlank(end[-1]))
    --end;
  return begin < end;
}
} // namespace

OptionType OptionTypeOfName(const char *name)
{
  // A null name and an empty one both give 0 here and so end as Unknown.
  switch (name ? name[0] : 0)
  {
  case '#': return OptionType::Check;
  case '0': return OptionType::Number;
  case '$': return OptionType::Text;
  case '\\': return OptionType::Folder;
  case 'C': return OptionType::Colour;
  case '%': return OptionType::Program;
  case 'S': return OptionType::SourceControl;
  default: return OptionType::Unknown;
  }
}

const char *OptionName(int32_t id)
{
  return IsOptionId(id) ? GStringRes.Get(id) : "";
}

bool ParseOptionInt(const char *text, int32_t &value)
{
  const char *p, *end;
  if (!Trim(text, p, end))
    return false;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  if (p == end)
    return false;
  int64_t result = 0;
  for (; p < end; ++p)
  {
    if (*p < '0' || *p > '9')
      return false;
    result = result * 10 + (*p - '0');
    // The bound lets 2147483648 through because "-2147483648" is valid; the same digits without a
    // minus are refused after the loop. Checking at each digit also keeps the 64-bit sum from
    // overflowing on long input.
    if (result > int64_t(INT32_MAX) + 1)
      return false;
  }
  result = negative ? -result : result;
  if (result > INT32_MAX)
    return false;
  value = int32_t(result);
  return true;
}

bool ParseOptionHex(const char *text, uint32_t &value)
{
  const char *p, *end;
  if (!Trim(text, p, end))
    return false;
  // More than two characters are required, so a bare "0x" keeps its prefix and fails at the 'x'.
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    p += 2;
  // Leading zeros count too, so nine digits are refused even when their value would fit.
  if (end - p > 8)
    return false;
  uint32_t result = 0;
  for (; p < end; ++p)
  {
    char c = *p;
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
    else return false;
    result = result << 4 | digit;
  }
  value = result;
  return true;
}

bool IsValidOptionText(OptionType type, const char *text)
{
  int32_t number;
  uint32_t colour;
  switch (type)
  {
  case OptionType::Number: return ParseOptionInt(text, number);
  case OptionType::Colour: return ParseOptionHex(text, colour);
  default: return true;
  }
}

const char *OptionStore::GetString(int32_t id) const
{
  return IsOptionId(id) ? _values[id - FirstOptionId].c_str() : "";
}

int32_t OptionStore::GetInt(int32_t id, int32_t defaultValue) const
{
  int32_t value = defaultValue;
  return ParseOptionInt(GetString(id), value) ? value : defaultValue;
}

uint32_t OptionStore::GetBackgroundColor() const
{
  uint32_t colour;
  return ParseOptionHex(GetString(OptBackgroundColor), colour) ? colour : 0xFFFFFFu;
}

bool OptionStore::SetString(const char *text, int32_t id, bool save)
{
  if (!IsOptionId(id))
    return false;
  // The new value stays in memory even when the save below fails, so for a valid id false does not
  // mean that nothing was set.
  _values[id - FirstOptionId] = text ? text : "";
  return !save || Save();
}

bool OptionStore::StoreLastFolder(int32_t id, const char *path)
{
  if (!IsOptionId(id))
    return false;
  Pathname name(path);
  return SetString(name.GetDirectory() ? name.GetDirectory() : "", id, true);
}

void OptionStore::Load()
{
  for (int32_t i = 0; i < OptionCount; ++i)
    _values[i] = _profile ? _profile->GetProfileText(OptionSection, OptionName(FirstOptionId + i)) : std::string();
}

bool OptionStore::Save() const
{
  if (!_profile)
    return false;
  bool written = true;
  // The write stands before the && so that one failed entry does not stop the others from being
  // written.
  for (int32_t i = 0; i < OptionCount; ++i)
    written = _profile->WriteProfileText(OptionSection, OptionName(FirstOptionId + i), _values[i].c_str()) && written;
  return written;
}
