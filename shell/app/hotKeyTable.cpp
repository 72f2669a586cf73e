// The key names and the short-cut table rules of the short-cut configuration.
#include "shell/app/hotKeyTable.hpp"

namespace
{
// Codes 0-47 and 96-145.
const char *const LowNames[48] = {
  "<None>", "~Mouse Left", "~Mouse Right", "~Cancel", "~Mouse Middle", "~05 undefined", "~06 undefined",
  "~07 undefined", "Back", "Tab", "~0A undefined", "~0B undefined", "Clear", "Enter", "~0E undefined",
  "~0F undefined", "Shift", "Control", "Alt", "Pause", "Caps Lock", "~15 undefined", "~16 undefined",
  "~17 undefined", "~18 undefined", "~19 undefined", "~1A undefined", "Esc", "~1C undefined", "~1D undefined",
  "~1E undefined", "~1F undefined", "Space", "PageUp", "PageDown", "End", "Home", "Left", "Up", "Right", "Down",
  "Select", "~Print", "~Execute", "~SysRq", "Ins", "Del", "Help",
};
// Indexed by the code minus 96, so code 106 gives entry 10, "Num *". The fifty entries and the
// bounds 96 and 145 in KeyName must change together.
const char *const HighNames[50] = {
  "Num 0", "Num 1", "Num 2", "Num 3", "Num 4", "Num 5", "Num 6", "Num 7", "Num 8", "Num 9", "Num *", "Num +",
  "~Separator", "Num -", "Num Del", "Num /", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
  "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "~88h", "~89h",
  "~8ah", "~8bh", "~8ch", "~8dh", "~8eh", "~8fh", "Num Lock", "Scroll Lock",
};
} // namespace

const char *HotKeys::KeyName(int32_t code)
{
  if (code >= 0 && code <= 47)
    return LowNames[code];
  if (code >= 96 && code <= 145)
    return HighNames[code - 96];
  // Codes 48-95 end here too, although the digits and letters have a text; callers that may pass
  // them must test for null, as KeyText does.
  return nullptr;
}

std::string HotKeys::KeyText(int32_t code)
{
  if (const char *name = KeyName(code))
    return name;
  if (code >= 48 && code <= 90)
    return std::string(1, char(code));
  return {};
}

std::vector<HotKeys::KeyListItem> HotKeys::KeyListItems()
{
  std::vector<KeyListItem> items;
  // The name is read without a null test, so a range passed here must lie wholly inside one of the
  // two name tables.
  auto offer = [&items](int32_t first, int32_t last) {
    for (int32_t code = first; code <= last; ++code)
      if (KeyName(code)[0] != '~')
        items.push_back({KeyName(code), code});
  };
  // Code 0 makes "<None>" the first item, and AssignShortcut takes that same code as the order to
  // remove a short-cut.
  offer(0, 47);
  for (int32_t code = '0'; code <= '9'; ++code)
    items.push_back({std::string(1, char(code)), code});
  for (int32_t code = 'A'; code <= 'Z'; ++code)
    items.push_back({std::string(1, char(code)), code});
  offer(96, 145);
  return items;
}

std::string HotKeys::ShortcutText(const AccelEntry &entry)
{
  std::string text;
  // Flags 0x0D with key 83 give "Ctrl+Shift+S"; the virtual-key bit adds no text.
  if (entry.flags & Control)
    text += "Ctrl+";
  if (entry.flags & Alt)
    text += "Alt+";
  if (entry.flags & Shift)
    text += "Shift+";
  return text + KeyText(entry.key);
}

std::string HotKeys::MenuItemText(const std::string &text, int32_t command, const std::vector<AccelEntry> &table)
{
  // Without a tab, find returns npos and the whole text is kept. Cutting the old key text first
  // lets the function run repeatedly on the same item without piling up short-cuts.
  std::string result = text.substr(0, text.find('\t'));
  for (const AccelEntry &entry : table)
    if (entry.command == uint16_t(command))
    {
      if (entry.flags & VirtualKey)
        result += "\t" + ShortcutText(entry);
      // Leaving the loop here, outside the flag test, means that a first entry without the
      // virtual-key flag yields no short-cut, even if a later entry of the command has one.
      break;
    }
  return result;
}

uint8_t HotKeys::FlagsOf(bool shift, bool control, bool alt)
{
  return uint8_t(VirtualKey | (alt ? Alt : 0) | (control ? Control : 0) | (shift ? Shift : 0));
}

int32_t HotKeys::FindConflict(const std::vector<AccelEntry> &table, uint8_t flags, uint16_t key)
{
  // Bits outside the mask are ignored, so flags 0x8D and 0x0D count as equal. The command is not
  // compared: the entry found may already belong to the command being edited.
  for (size_t i = 0; i < table.size(); ++i)
    if ((table[i].flags & CompareMask) == (flags & CompareMask) && table[i].key == key)
      return int32_t(i);
  return -1;
}

void HotKeys::AssignShortcut(std::vector<AccelEntry> &table, uint16_t command, uint8_t flags, uint16_t key)
{
  size_t i = 0;
  while (i < table.size() && table[i].command != command)
    ++i;
  // No conflict test happens here; a caller that wants one runs FindConflict before this changes
  // the table.
  if (key == 0)
  {
    // When the search found nothing, i equals the table's size, and erasing at the end position
    // would be undefined.
    if (i < table.size())
      table.erase(table.begin() + std::ptrdiff_t(i));
    return;
  }
  AccelEntry entry;
  entry.flags = flags, entry.key = key, entry.command = command;
  if (i < table.size())
    table[i] = entry;
  else
    table.push_back(entry);
}
