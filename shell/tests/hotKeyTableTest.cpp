// The short-cut configuration's rules: key names, the offered key list, the key texts of
// the menu items and the table changes of the Save button.
#include "shell/app/hotKeyTable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace HotKeys;

namespace
{
AccelEntry Entry(uint8_t flags, uint16_t key, uint16_t command)
{
  AccelEntry e;
  e.flags = flags, e.key = key, e.command = command;
  return e;
}
} // namespace

TEST(HotKeyTable, NamesCoverTheTwoRangesWithTheirExactTexts)
{
  struct Case
  {
    int32_t code;
    const char *name;
  };
  const Case cases[] = {
    {0, "<None>"}, {1, "~Mouse Left"}, {5, "~05 undefined"}, {10, "~0A undefined"}, {13, "Enter"},
    {21, "~15 undefined"}, {26, "~1A undefined"}, {27, "Esc"}, {31, "~1F undefined"}, {33, "PageUp"},
    {44, "~SysRq"}, {47, "Help"}, {96, "Num 0"}, {106, "Num *"}, {108, "~Separator"}, {110, "Num Del"},
    {112, "F1"}, {135, "F24"}, {136, "~88h"}, {143, "~8fh"}, {145, "Scroll Lock"},
  };
  for (const Case &c : cases)
  {
    ASSERT_NE(KeyName(c.code), nullptr) << c.code;
    EXPECT_STREQ(KeyName(c.code), c.name) << c.code;
  }
  for (int32_t code : {-1, 48, 65, 90, 91, 95, 146, 255})
    EXPECT_EQ(KeyName(code), nullptr) << code;
  int32_t named = 0;
  for (int32_t code = 0; code < 256; ++code)
    named += KeyName(code) != nullptr;
  EXPECT_EQ(named, 98);
}

TEST(HotKeyTable, KeyListHidesTheTildeNamesAndKeepsItsOrder)
{
  std::vector<KeyListItem> items = KeyListItems();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().name, "<None>");
  EXPECT_EQ(items.front().code, 0);
  for (const KeyListItem &item : items)
    EXPECT_NE(item.name[0], '~') << item.name;
  // Digits and letters between the two ranges, in code order.
  std::vector<int32_t> codes;
  for (const KeyListItem &item : items)
    codes.push_back(item.code);
  auto at = [&codes](int32_t code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
  EXPECT_LT(at(47), at('0'));
  EXPECT_LT(at('9'), at('A'));
  EXPECT_LT(at('Z'), at(96));
  EXPECT_EQ(items[size_t(at('Q'))].name, "Q");
  EXPECT_EQ(codes.size(), size_t(std::is_sorted(codes.begin(), codes.end()) ? codes.size() : 0))
      << "the list keeps the code order";
  EXPECT_EQ(at(108), std::ptrdiff_t(codes.size())) << "~Separator is not offered";
}

TEST(HotKeyTable, MenuTextsCarryTheShortCutBehindOneTab)
{
  std::vector<AccelEntry> table = {Entry(VirtualKey | Shift, 116, 100), Entry(VirtualKey | Control, 0x5B, 101),
                                   Entry(VirtualKey | Control | Alt | Shift, 'S', 102), Entry(0, 'K', 103),
                                   Entry(VirtualKey, 108, 104)};
  struct Case
  {
    const char *text;
    int32_t command;
    const char *expected;
  };
  const Case cases[] = {
    // An old short-cut behind the tab is replaced.
    {"&Refresh\tCtrl+R", 100, "&Refresh\tShift+F5"},
    // A key without a name leaves the modifier alone.
    {"Item", 101, "Item\tCtrl+"},
    {"All", 102, "All\tCtrl+Alt+Shift+S"},
    // An entry without the virtual-key flag writes nothing, and a stale text goes.
    {"Plain\tF9", 103, "Plain"},
    // Names are written as the table holds them, tilde included.
    {"Sep", 104, "Sep\t~Separator"},
    {"Other\tX", 999, "Other"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MenuItemText(c.text, c.command, table), c.expected) << c.text;
}

TEST(HotKeyTable, ConflictTestComparesOnlyTheFlagBitsThatMatter)
{
  std::vector<AccelEntry> table = {Entry(VirtualKey | Control, 'S', 57603), Entry(0x80 | VirtualKey | Shift, 'S', 7)};
  EXPECT_EQ(FindConflict(table, FlagsOf(false, true, false), 'S'), 0);
  EXPECT_EQ(FindConflict(table, FlagsOf(true, false, false), 'S'), 1) << "bit 0x80 is not compared";
  EXPECT_EQ(FindConflict(table, FlagsOf(false, true, true), 'S'), -1);
  EXPECT_EQ(FindConflict(table, FlagsOf(false, true, false), 'T'), -1);
}

TEST(HotKeyTable, AssignmentOverwritesAppendsOrRemovesTheCommandsFirstEntry)
{
  std::vector<AccelEntry> table = {Entry(VirtualKey, 'A', 1), Entry(VirtualKey, 'B', 2), Entry(VirtualKey, 'C', 2)};
  AssignShortcut(table, 2, FlagsOf(false, true, false), 'D');
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[1].key, 'D');
  EXPECT_EQ(table[1].flags, VirtualKey | Control);
  EXPECT_EQ(table[2].key, 'C') << "only the first entry of the command changes";
  AssignShortcut(table, 9, FlagsOf(false, false, false), 'E');
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[3].command, 9);
  AssignShortcut(table, 2, VirtualKey, 0);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[1].key, 'C') << "the following entries move up";
  // "<None>" for a command without a key changes nothing.
  std::vector<AccelEntry> before = table;
  AssignShortcut(table, 77, VirtualKey, 0);
  ASSERT_EQ(table.size(), before.size());
}
