// The short-cut configuration's portable rules: the names of the keys, the items the key
// list offers, the key text written behind a tab into a menu item, and the changes the
// Save button makes to a short-cut table (with its conflict test). The dialog
// (hotKeyCfgDlg_win) and the frame apply them to the platform's accelerator tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One short-cut: the platform's accelerator record (6 bytes: flags, a padding byte, key,
// command).
struct AccelEntry
{
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};
static_assert(sizeof(AccelEntry) == 6, "a short-cut is the 6-byte accelerator record");

namespace HotKeys
{
// The flag bits of an entry.
constexpr uint8_t VirtualKey = 0x01;
constexpr uint8_t Shift = 0x04;
constexpr uint8_t Control = 0x08;
constexpr uint8_t Alt = 0x10;
// The bits the conflict test compares.
constexpr uint8_t CompareMask = 0x1D;

// The table's name of a key code (codes 0-47 and 96-145, a leading tilde included);
// null for the other codes.
const char *KeyName(int32_t code);
// What a menu shows for the key: the table's name, or the character itself for the
// digits and letters (48-90); empty for codes without a name (91-95, above 145).
std::string KeyText(int32_t code);

// The key list of the dialog, in order: the names of codes 0-47 without a tilde, the
// digits, the letters, the names of codes 96-145 without a tilde; each with its code.
struct KeyListItem
{
  std::string name;
  int32_t code;
};
std::vector<KeyListItem> KeyListItems();

// The key text of a short-cut as a menu shows it: "Ctrl+", "Alt+", "Shift+" for the flags
// in this order, then the key's text.
std::string ShortcutText(const AccelEntry &entry);
// The item text with the short-cut of its command: the text up to its first tab, then a
// tab and the short-cut text of the table's first entry for the command when that entry
// has the virtual-key flag.
std::string MenuItemText(const std::string &text, int32_t command, const std::vector<AccelEntry> &table);

// The flags the dialog's check boxes give (the virtual-key flag always set).
uint8_t FlagsOf(bool shift, bool control, bool alt);
// The entry holding the short-cut (flags compared under CompareMask, and the key), -1
// when none does.
int32_t FindConflict(const std::vector<AccelEntry> &table, uint8_t flags, uint16_t key);
// Save without a conflict: the command's first entry takes the short-cut, or a new entry
// is appended when it has none; key 0 ("<None>") removes its first entry instead.
void AssignShortcut(std::vector<AccelEntry> &table, uint16_t command, uint8_t flags, uint16_t key);
} // namespace HotKeys
