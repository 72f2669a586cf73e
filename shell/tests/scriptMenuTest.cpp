// The Automation menu's script records: their stored bytes and a cut value, ids, the
// menu built from folders and separators, the list rebuilt from the manager's tree, where
// a dragged item lands, and the description of a script.
#include "shell/script/scriptMenuBuild.hpp"
#include "shell/script/scriptMenuItem.hpp"
#include "shell/script/scriptMenuTree.hpp"

#include "base/tests/support/recordingAppFrame.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// The defaults describe a plain script that has no id yet: id -1 is what AssignIds and Build
// replace with a free one, and flags 0 means neither a folder nor the last of its level. Command
// line and prompts are left alone, so a test that needs them sets them afterwards.
ScriptMenuItem Script(const std::string &name, const std::string &path, int32_t id = -1, uint32_t flags = 0)
{
  ScriptMenuItem item;
  item.name = name;
  item.path = path;
  item.id = id;
  item.flags = flags;
  return item;
}

// A separator is told by the name "-" together with an empty path, and keeps id -1 because it is
// never a command.
ScriptMenuItem Separator(uint32_t flags = 0) { return Script("-", "", -1, flags); }
// The Folder bit is added here, so callers pass only extra bits, such as 0x10 for the last item of
// a level.
ScriptMenuItem Folder(const std::string &name, uint32_t flags = 0) { return Script(name, "", -1, flags | ScriptMenuItem::Folder); }

// Each int is cut to its low byte, so characters and numbers can stand in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
  std::vector<uint8_t> out;
  for (int v : values)
    out.push_back(uint8_t(v));
  return out;
}

// Writes a text the way a record stores it, closed by a zero byte; an empty text is therefore one
// zero byte, not nothing.
void Append(std::vector<uint8_t> &out, const std::string &text)
{
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

TEST(ScriptMenuCodec, OneScriptKeepsEveryField)
{
  // InputFile and SaveFile have to be among the flags, since the prompts are stored only when
  // their flags ask for them and would otherwise come back empty.
  ScriptMenuItem item = Script("Bevel all", "C:\\scripts\\bevel.qzvxs", 7,
                               ScriptMenuItem::External | ScriptMenuItem::SaveFile | ScriptMenuItem::LogOutput |
                                   ScriptMenuItem::InputFile | ScriptMenuItem::LastInLevel);
  item.commandLine = "-x %1";
  item.inputPrompt = "Models|*.p3d";
  item.outputPrompt = "Logs|*.log";
  std::vector<uint8_t> bytes = ScriptMenu::Encode({item});
  ScriptMenuList back = ScriptMenu::Decode(bytes.data(), bytes.size());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, item.name);
  EXPECT_EQ(back[0].path, item.path);
  EXPECT_EQ(back[0].flags, item.flags);
  EXPECT_EQ(back[0].id, 7);
  EXPECT_EQ(back[0].commandLine, item.commandLine);
  EXPECT_EQ(back[0].inputPrompt, item.inputPrompt);
  EXPECT_EQ(back[0].outputPrompt, item.outputPrompt);
}

// Fixes the byte order of a record: name, path, flags and id as four bytes each with the low byte
// first, then command line, input prompt and output prompt. Values already stored depend on this
// order, so a change in Encode that still round-trips through Decode must fail here.
TEST(ScriptMenuCodec, InputPromptBeforeOutputPromptAndMinusOneAsFourFF)
{
  ScriptMenuItem item = Script("a", "C:\\a.qzvxs", -1, 0x60);
  item.commandLine = "c";
  item.inputPrompt = "in|*.i";
  item.outputPrompt = "out|*.o";
  std::vector<uint8_t> expected;
  Append(expected, "a");
  Append(expected, "C:\\a.qzvxs");
  for (int b : {0x60, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})
    expected.push_back(uint8_t(b));
  Append(expected, "c");
  Append(expected, "in|*.i");
  Append(expected, "out|*.o");
  EXPECT_EQ(ScriptMenu::Encode({item}), expected);
}

// Flags 0x10 ask for neither prompt, so the record ends after the command line: two bytes of name,
// one of empty path, four of flags, four of id and one of empty command line, 12 in all.
TEST(ScriptMenuCodec, PromptsOnlyWithTheirFlags)
{
  ScriptMenuItem item = Script("-", "", 3, 0x10);
  item.inputPrompt = "ignored";
  item.outputPrompt = "ignored";
  EXPECT_EQ(ScriptMenu::Encode({item}), Bytes({'-', 0, 0, 0x10, 0, 0, 0, 3, 0, 0, 0, 0}));
}

TEST(ScriptMenuCodec, ACutOrDamagedValueGivesTheRecordsBeforeIt)
{
  ScriptMenuList list = {Script("one", "C:\\1.qzvxs", 0), Script("two", "C:\\2.qzvxs", 1, 0x40)};
  list[1].inputPrompt = "in|*.i";
  std::vector<uint8_t> whole = ScriptMenu::Encode(list);
  // Records lie back to back with no count or header, so the first one encoded alone is as long as
  // it is inside the list, and its size is where the second begins.
  size_t firstSize = ScriptMenu::Encode({list[0]}).size();
  // Every cut inside the second record, down to its first byte, keeps the first alone.
  for (size_t cut = firstSize; cut < whole.size(); ++cut)
  {
    ScriptMenuList back = ScriptMenu::Decode(whole.data(), cut);
    ASSERT_EQ(back.size(), 1u) << "cut at " << cut;
    EXPECT_EQ(back[0].name, "one");
  }
  EXPECT_EQ(ScriptMenu::Decode(whole.data(), whole.size()).size(), 2u);
  // An absent value is an empty menu, not an error.
  EXPECT_TRUE(ScriptMenu::Decode(nullptr, 0).empty());

  // A text without its end within 2047 characters cannot be read: the records before it
  // stay, nothing after it is read out of step.
  std::vector<uint8_t> damaged = ScriptMenu::Encode({list[0]});
  // 2048 characters are one more than a text may have, so the zero byte that follows comes too
  // late.
  damaged.insert(damaged.end(), 2048, 'x');
  damaged.push_back(0);
  EXPECT_EQ(ScriptMenu::Decode(damaged.data(), damaged.size()).size(), 1u);
  std::vector<uint8_t> longest = ScriptMenu::Encode({list[0]});
  // The counterpart at the limit: 2047 characters and their zero byte still read, which pins the
  // border between the two cases.
  longest.insert(longest.end(), 2047, 'y');
  longest.push_back(0);
  Append(longest, "");
  // The rest of the record after its empty path: flags 0x10, id 1 and an empty command line. No
  // prompts follow because the flags ask for none.
  longest.insert(longest.end(), {0x10, 0, 0, 0, 1, 0, 0, 0, 0});
  ScriptMenuList back = ScriptMenu::Decode(longest.data(), longest.size());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].name.size(), 2047u);
}

TEST(ScriptMenuCodec, TextsPastTheLimitAreCutSoThatTheNextRecordsStillRead)
{
  // Encode has to shorten the 3000 characters to the 2047 that Decode accepts. Written in full,
  // the first record would be unreadable and would take "next" down with it.
  ScriptMenuList list = {Script(std::string(3000, 'n'), "C:\\a.qzvxs", 0), Script("next", "C:\\b.qzvxs", 1, 0x10)};
  std::vector<uint8_t> bytes = ScriptMenu::Encode(list);
  ScriptMenuList back = ScriptMenu::Decode(bytes.data(), bytes.size());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, std::string(2047, 'n'));
  EXPECT_EQ(back[1].name, "next");
}

TEST(ScriptMenuIds, NewScriptsTakeTheSmallestFreeIds)
{
  // Id 1 is taken from the start, so the free ids are handed out in list order as 0, 2 and 3. Ids
  // in use must not move, and the separator is passed over without using one up.
  ScriptMenuList list = {Script("kept", "C:\\k.qzvxs", 1), Script("a", "C:\\a.qzvxs"), Separator(),
                         Script("b", "C:\\b.qzvxs", -7), Script("c", "C:\\c.qzvxs", -1, 0x10)};
  ScriptMenu::AssignIds(list);
  EXPECT_EQ(list[0].id, 1);
  EXPECT_EQ(list[1].id, 0);
  EXPECT_EQ(list[2].id, -1) << "a separator needs no command";
  EXPECT_EQ(list[3].id, 2) << "a damaged negative id is given a new one";
  EXPECT_EQ(list[4].id, 3);
  EXPECT_EQ(ScriptMenu::FindByCommand(list, 2003), &list[4]);
  EXPECT_EQ(ScriptMenu::FindByCommand(list, 2004), nullptr);
  // Commands are 2000 plus the id, so 1999 would mean id -1, which the separator still holds. A
  // lookup by id alone would wrongly return it.
  EXPECT_EQ(ScriptMenu::FindByCommand(list, 1999), nullptr);
}

// A menu that writes what is built into it as a line of text, submenus in brackets.
class FakeMenu : public IScriptMenu
{
public:
  // One text per entry, so an index here is a menu position. A submenu is held as its name, '#'
  // and its key in the store.
  std::vector<std::string> entries;
  // The store belongs to the test and is shared by all the menus of one build, so submenus outlive
  // the handles the builder drops. It must outlive every FakeMenu that points to it.
  std::map<size_t, std::unique_ptr<FakeMenu>> *popups;
  // Every call is noted, even one that removes nothing, so a test can prove that a menu was never
  // cleared.
  std::vector<int32_t> deletedFrom;

  explicit FakeMenu(std::map<size_t, std::unique_ptr<FakeMenu>> *store) : popups(store) {}
  void DeleteFrom(int32_t position) override
  {
    deletedFrom.push_back(position);
    // A position at or past the end removes nothing, and neither does a negative one, which turns
    // into a huge size_t.
    if (size_t(position) < entries.size())
      entries.resize(size_t(position));
  }
  void AppendCommand(int32_t command, const std::string &name) override
  {
    entries.push_back(name + "=" + std::to_string(command));
  }
  void AppendSeparator() override { entries.push_back("|"); }
  std::unique_ptr<IScriptMenu> AppendPopup(const std::string &name) override
  {
    // Taken before the insertion, which makes the store grow: the first submenu gets key 0, the
    // next 1. Nothing is removed from the store, so keys do not repeat.
    size_t key = popups->size();
    (*popups)[key] = std::make_unique<FakeMenu>(popups);
    entries.push_back(name + "#" + std::to_string(key));
    // The builder keeps its handle only while it fills the submenu.
    struct Handle : IScriptMenu
    {
      // Not owned: the store keeps the menu, and its address stays put while more submenus are
      // added.
      FakeMenu *menu;
      explicit Handle(FakeMenu *m) : menu(m) {}
      void DeleteFrom(int32_t p) override { menu->DeleteFrom(p); }
      void AppendCommand(int32_t c, const std::string &n) override { menu->AppendCommand(c, n); }
      void AppendSeparator() override { menu->AppendSeparator(); }
      // Forwarding puts a nested submenu into the same store as its parent, so Text can find it by
      // key at any depth.
      std::unique_ptr<IScriptMenu> AppendPopup(const std::string &n) override { return menu->AppendPopup(n); }
    };
    return std::make_unique<Handle>((*popups)[key].get());
  }
  // Entries are joined by spaces and submenus are written out recursively: "F#0" with "b=2000" in
  // submenu 0 becomes "F[b=2000]". As '#' marks a submenu, command names in these tests must not
  // contain it.
  std::string Text() const
  {
    std::string out;
    for (const std::string &e : entries)
    {
      if (!out.empty())
        out += ' ';
      size_t hash = e.find('#');
      if (hash == std::string::npos)
        out += e;
      else
        out += e.substr(0, hash) + "[" + popups->at(std::stoul(e.substr(hash + 1)))->Text() + "]";
    }
    return out;
  }
};

TEST(ScriptMenuBuild, FoldersNestAsTheEndMarksSay)
{
  std::map<size_t, std::unique_ptr<FakeMenu>> popups;
  FakeMenu menu(&popups);
  // Clearing from position 3 must keep the first three entries and drop the two old ones, as when
  // a menu is built again.
  menu.entries = {"Run Script", "Edit Script", "-", "old entry", "older entry"};
  ScriptMenuList list = {
      Script("a", "C:\\a.qzvxs", 5),
      Folder("F"),
      Script("b", "C:\\b.qzvxs", 0),
      Folder("G", 0x10),
      Separator(),
      Script("c", "C:\\c.qzvxs", -1, 0x10),
      Separator(),
      Script("d", "C:\\d.qzvxs", 2, 0x10),
      Script("after the end", "C:\\e.qzvxs", 3),
  };
  // The arguments after the menu are the command base, the index of the first record and the
  // position to clear from. G is the last item of F, yet its own content still follows; c then
  // ends G and, with it, F, so the separator at index 6 is back on the top level. There d carries
  // 0x10, and the record behind it is not reached.
  int32_t last = ScriptMenu::Build(list, menu, 2000, 0, 3);
  EXPECT_EQ(menu.deletedFrom, std::vector<int32_t>{3});
  EXPECT_EQ(menu.Text(), "Run Script Edit Script - a=2005 F[b=2000 G[| c=2001]] | d=2002");
  EXPECT_EQ(last, 7) << "the top level ends at d";
  // Ids 5, 0, 2 and 3 are in use, which leaves 1 as the smallest free one.
  EXPECT_EQ(list[5].id, 1) << "the new id is kept in the record";
  for (const auto &[key, popup] : popups)
    EXPECT_TRUE(popup->deletedFrom.empty()) << "submenus are filled, not cleared";

  // From the index after a folder's content the caller goes on with the next record.
  std::map<size_t, std::unique_ptr<FakeMenu>> innerPopups;
  FakeMenu inner(&innerPopups);
  // Starting at index 4 builds only G's content, and -1 clears nothing. The result is the index of
  // the last record used, so a caller goes on at 6. The record of c kept id 1 from the first
  // build, hence 2001 again.
  EXPECT_EQ(ScriptMenu::Build(list, inner, 2000, 4, -1), 5) << "G's content ends at c";
  EXPECT_EQ(inner.Text(), "| c=2001");
  EXPECT_TRUE(inner.deletedFrom.empty());
}

TEST(ScriptMenuBuild, ADeepStoredListBuildsWithoutALimit)
{
  // The flat store also lets 100000 nested submenus be freed without one destructor calling the
  // next.
  std::map<size_t, std::unique_ptr<FakeMenu>> popups;
  FakeMenu menu(&popups);
  // Each folder is the only content of the one before it and none has the end mark. After s ends
  // the innermost level, the outer ones end because the list runs out.
  ScriptMenuList list(100000, Folder("f"));
  list.push_back(Script("s", "C:\\s.qzvxs", 0, 0x10));
  EXPECT_EQ(ScriptMenu::Build(list, menu, 2000, 0, -1), int32_t(list.size()) - 1);
  // Counted instead of compared as text, because Text calls itself once per level.
  EXPECT_EQ(popups.size(), 100000u);
}

TEST(ScriptMenuBuild, IdsPastTheCommandRangeGetNoEntryAndALogLine)
{
  // Build is not handed this frame, so it has to exist before the call to catch the report.
  RecordingAppFrame reports;
  std::map<size_t, std::unique_ptr<FakeMenu>> popups;
  FakeMenu menu(&popups);
  // Id 1000 gives command 3000, the last that gets an entry; 1001 would give 3001 and is left out,
  // while its name goes into the report.
  ScriptMenuList list = {Script("top", "C:\\t.qzvxs", 1000), Script("over", "C:\\o.qzvxs", 1001, 0x10)};
  ScriptMenu::Build(list, menu, 2000, 0, 0);
  EXPECT_EQ(menu.Text(), "top=3000");
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_NE(reports.Reports()[0].text.find("\"over\""), std::string::npos) << reports.Reports()[0].text;
}

// The manager's tree in memory: items are numbered from 1 in creation order.
class FakeTree : public IScriptTree
{
public:
  struct Node
  {
    Item parent = NoItem;
    std::vector<Item> children;
    std::string label;
    // Empty for a folder made in the manager, which has only a label; a loaded separator does have
    // a record, and that difference decides what is kept when childless.
    std::optional<ScriptMenuItem> record;
    bool expanded = false;
  };
  // A map keeps its nodes in place as it grows, so pointers given out by Record stay valid while
  // items are added.
  std::map<Item, Node> nodes;
  std::vector<Item> top;

  Item Add(Item parent, const std::string &label, std::optional<ScriptMenuItem> record, bool expanded = false)
  {
    // Counting from 1 leaves 0 free, which the tests pass for the top level. The parent must have
    // been added before: looking up an unknown one would create a blank node and upset the
    // numbering.
    Item id = nodes.size() + 1;
    nodes[id] = {parent, {}, label, std::move(record), expanded};
    (parent == NoItem ? top : nodes[parent].children).push_back(id);
    return id;
  }
  const std::vector<Item> &Children(Item item) { return item == NoItem ? top : nodes[item].children; }

  Item Parent(Item item) override { return nodes[item].parent; }
  Item FirstChild(Item item) override { return Children(item).empty() ? NoItem : Children(item).front(); }
  // Searches the level of the item's parent. The bound i + 1 < size also holds for an empty level,
  // where size - 1 would wrap around.
  Item NextSibling(Item item) override
  {
    const std::vector<Item> &level = Children(nodes[item].parent);
    for (size_t i = 0; i + 1 < level.size(); ++i)
      if (level[i] == item)
        return level[i + 1];
    return NoItem;
  }
  bool IsExpanded(Item item) override { return nodes[item].expanded; }
  std::string Label(Item item) override { return nodes[item].label; }
  // Null tells the caller that the item has no stored record; otherwise the pointer leads into the
  // node itself.
  const ScriptMenuItem *Record(Item item) override { return nodes[item].record ? &*nodes[item].record : nullptr; }
};

TEST(ScriptMenuTree, OkKeepsALoadedSeparatorAndDropsAnEmptyNewFolder)
{
  FakeTree tree;
  // Both the record's name and its end mark are stale on purpose: the label must win, and 0x10
  // must go because other items follow.
  tree.Add(0, "one", Script("old name", "C:\\1.qzvxs", 4, ScriptMenuItem::SaveFile | ScriptMenuItem::LastInLevel));
  tree.Add(0, "-", Separator(ScriptMenuItem::LastInLevel));
  IScriptTree::Item folder = tree.Add(0, "Tools", std::nullopt);
  tree.Add(folder, "two", Script("two", "C:\\2.qzvxs", 0));
  // It comes last in the tree but is dropped, so the end mark can be placed only once it is known
  // which items stay.
  tree.Add(0, "New empty", std::nullopt);
  // A folder is followed directly by its content, which gives the order one, separator, Tools,
  // two.
  ScriptMenuList list = ScriptMenu::ListFromTree(tree);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].name, "one") << "the label names the record";
  EXPECT_EQ(list[0].flags, ScriptMenuItem::SaveFile) << "0x10 recomputed";
  EXPECT_EQ(list[0].id, 4);
  EXPECT_TRUE(list[1].IsSeparator());
  EXPECT_EQ(list[1].flags, 0u);
  EXPECT_EQ(list[2].name, "Tools");
  EXPECT_EQ(list[2].flags, ScriptMenuItem::Folder | ScriptMenuItem::LastInLevel)
      << "the dropped empty folder leaves the level's end to the last folder kept";
  EXPECT_EQ(list[3].flags, ScriptMenuItem::LastInLevel);
}

TEST(ScriptMenuTree, AFolderOfEmptyFoldersIsDroppedAndTheLevelStillEnds)
{
  FakeTree tree;
  IScriptTree::Item outer = tree.Add(0, "Outer", std::nullopt);
  tree.Add(outer, "a", Script("a", "C:\\a.qzvxs", 0));
  // Hollow has a child, but that child is dropped, so whether a folder is empty can be decided
  // only after its content has been gone through.
  IScriptTree::Item hollow = tree.Add(outer, "Hollow", std::nullopt);
  tree.Add(hollow, "Empty", std::nullopt);
  tree.Add(0, "b", Script("b", "C:\\b.qzvxs", 1));
  ScriptMenuList list = ScriptMenu::ListFromTree(tree);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].flags, ScriptMenuItem::LastInLevel) << "a ends Outer's content";

  // Built into a menu, b stays on the top level.
  std::map<size_t, std::unique_ptr<FakeMenu>> popups;
  FakeMenu menu(&popups);
  // If a had no end mark because Hollow once followed it, Build would take b for more of Outer's
  // content and give "Outer[a=2000 b=2001]".
  ScriptMenu::Build(list, menu, 2000, 0, -1);
  EXPECT_EQ(menu.Text(), "Outer[a=2000] b=2001");
}

TEST(ScriptMenuTree, DropRules)
{
  FakeTree tree;
  IScriptTree::Item outer = tree.Add(0, "Outer", std::nullopt, true);
  IScriptTree::Item inner = tree.Add(outer, "Inner", std::nullopt, true);
  IScriptTree::Item innerChild = tree.Add(inner, "x", Script("x", "C:\\x.qzvxs", 0));
  IScriptTree::Item collapsed = tree.Add(0, "Collapsed", std::nullopt, false);
  tree.Add(collapsed, "y", Script("y", "C:\\y.qzvxs", 1));
  IScriptTree::Item emptyFolder = tree.Add(0, "Empty", std::nullopt, false);
  IScriptTree::Item script = tree.Add(0, "z", Script("z", "C:\\z.qzvxs", 2));
  using Place = ScriptMenu::DropPlace;
  struct Case
  {
    const char *what;
    IScriptTree::Item dragged, target;
    bool ctrl;
    Place::Kind kind;
    // Which of the two counts depends on the kind: FirstChild uses parent, where 0 is the top
    // level, and After uses after. The unused one must stay 0.
    IScriptTree::Item parent, after;
  } cases[] = {
      {"onto its own child", inner, innerChild, false, Place::None, 0, 0},
      {"onto itself", script, script, false, Place::None, 0, 0},
      {"Ctrl onto its own child: the target is itself", inner, innerChild, true, Place::None, 0, 0},
      {"onto a collapsed folder with children", script, collapsed, false, Place::After, 0, collapsed},
      {"onto an expanded folder", script, inner, false, Place::FirstChild, inner, 0},
      {"onto an empty folder", script, emptyFolder, false, Place::FirstChild, emptyFolder, 0},
      {"onto a script", innerChild, script, false, Place::After, 0, script},
      {"Ctrl on a folder in an expanded one", script, inner, true, Place::FirstChild, outer, 0},
      {"Ctrl on a top-level item", innerChild, script, true, Place::FirstChild, 0, 0},
      {"nothing under the mouse", script, 0, false, Place::None, 0, 0},
  };
  for (const Case &c : cases)
  {
    // Ctrl puts the target's parent in the target's place before the other rules apply. With x as
    // the target that is Inner, so dragging Inner there is a drop onto itself and is refused; with
    // z it is the top level.
    Place place = ScriptMenu::ChooseDrop(tree, c.dragged, c.target, c.ctrl);
    EXPECT_EQ(place.kind, c.kind) << c.what;
    EXPECT_EQ(place.parent, c.parent) << c.what;
    EXPECT_EQ(place.after, c.after) << c.what;
  }
}

TEST(ScriptMenuTree, DescriptionIsTheLeadingComment)
{
  // White space before the comment is skipped, but the text between its marks is kept exactly,
  // with its outer spaces and line breaks.
  EXPECT_EQ(ScriptMenu::Description(" \r\n\t/* Bevels\r\nevery edge */\r\nx = 1;"), " Bevels\r\nevery edge ");
  EXPECT_EQ(ScriptMenu::Description("/*open to the end"), "open to the end");
  // Code ahead of the comment means there is no description at all, which callers can tell from an
  // empty one.
  EXPECT_FALSE(ScriptMenu::Description("x = 1; /* late */"));
  EXPECT_FALSE(ScriptMenu::Description("// line comment"));
  EXPECT_FALSE(ScriptMenu::Description(""));
  EXPECT_EQ(ScriptMenu::DescriptionTitle("C:\\scripts\\bevel.qzvxs"), "bevel.qzvxs");
  // Without a backslash the whole path is the title.
  EXPECT_EQ(ScriptMenu::DescriptionTitle("bevel.qzvxs"), "bevel.qzvxs");
}

// Both paths contain spaces, so without the quotes the command line would be split in the middle
// of each.
TEST(ScriptMenuTree, EditCommandLineQuotesBothPaths)
{
  EXPECT_EQ(ScriptMenu::EditCommandLine("C:\\Program Files\\ed.exe", "C:\\my scripts\\a b.qzvxs"),
            "\"C:\\Program Files\\ed.exe\" \"C:\\my scripts\\a b.qzvxs\"");
}
} // namespace
