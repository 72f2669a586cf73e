// The resource library's logic: folder listings with the parent rule, the merged refresh
// against a full rebuild on random lists, name sets, section texts ("By Count" order), the
// status-word table, the context-menu rules, proxy names, names kept under the root, and
// assigning a texture or material.
#include "tools/reslib/resLibrary.hpp"
#include "tools/reslib/resSections.hpp"
#include "tools/reslib/setTextureOrVuz.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>

namespace
{
// A tree of one group whose items are list nodes, as the bar's tree control holds them.
struct FakeItem
{
  // Checks the library's functions on small inputs with known answers. The merge runs on a fake
  // tree that numbers its items and counts insertions and deletions, so a test can tell a kept
  // item from one deleted and made again with the same key. Listing and material tests write real
  // files under a test folder, while menu, status, path and text tests only pass values. Section
  // and selection tests strip a level, name a few of its faces and compare the selection as a text
  // of points, a bar and faces.
  std::string key;
  int32_t image;
  bool expanded = false;
  // Taken from a counter that never goes back, so a serial names one inserted item and grows in
  // the order of insertion.
  int32_t serial;
};

// Offers the calls MergeChildren makes; the group is a plain int that is ignored, as there is only
// one list of children.
struct FakeTree
{
  using Item = FakeItem *;
  // A list rather than a vector: MergeChildren collects the item pointers first and then inserts
  // and deletes, so the remaining nodes must keep their addresses.
  std::list<FakeItem> items;
  int32_t serials = 0;
  int32_t deleted = 0, inserted = 0;

  Item FirstChild(int) { return items.empty() ? nullptr : &items.front(); }
  Item Next(Item item)
  {
    auto at = Find(item);
    return ++at == items.end() ? nullptr : &*at;
  }
  bool IsNull(Item item) const { return item == nullptr; }
  std::string KeyOf(Item item) const { return item->key; }
  void Delete(Item item)
  {
    ++deleted;
    items.erase(Find(item));
  }
  // A null item means the end. MergeChildren passes Item{}, which is null for a pointer, once its
  // cursor is past the last old child.
  Item InsertBefore(int, Item before, const ResListEntry &entry)
  {
    ++inserted;
    auto at = before ? Find(before) : items.end();
    return &*items.insert(at, FakeItem{entry.Key(), entry.image, false, serials++});
  }
  void SetImage(Item item, int32_t image) { item->image = image; }
  std::list<FakeItem>::iterator Find(Item item)
  {
    for (auto at = items.begin(); at != items.end(); ++at)
      if (&*at == item) return at;
    return items.end();
  }
};

// Makes a path item; its data stays 0, and the text keeps its case because only Key() lowers it.
ResListEntry Entry(const std::string &text, int32_t image)
{
  ResListEntry entry;
  entry.isPath = true;
  entry.text = text;
  entry.image = image;
  return entry;
}
} // namespace

// A filter is a sum of bits: 7 lacks bit 8 and so hides ".gif", and 11 (8 + 2 + 1) lacks bit 4 and
// hides the script. In "dir.paa\noext" the point belongs to the folder, so the file has no
// extension.
TEST(ResLibraryListing, KindsFollowTheExtensionAndTheFilterBits)
{
  struct Case
  {
    const char *name;
    int32_t filter, kind;
  } cases[] = {
      {"a.TGA", 15, LibraryPicture}, {"a.gif", 8, LibraryPicture},   {"a.gif", 7, LibraryNotListed},
      {"m.qvmat", 2, LibraryMaterial}, {"t.PAA", 1, LibraryTexture}, {"t.pac", 1, LibraryTexture},
      {"x.p3d", 4, LibraryModel},    {"s.qzvxs", 4, LibraryScript},  {"s.qzvxs", 11, LibraryNotListed},
      {"readme.txt", 15, LibraryNotListed}, {"dir.paa\\noext", 15, LibraryNotListed},
  };
  for (const Case &c : cases) EXPECT_EQ(LibraryKindOfFile(c.name, c.filter), c.kind) << c.name;
  EXPECT_EQ(LibraryKindImage(LibraryParentFolder), ImageParentFolder);
  EXPECT_EQ(LibraryKindImage(LibraryScript), ImageScript);
}

TEST(ResLibraryListing, SortedByKindThenPathAndTheParentNeverAboveTheRoot)
{
  std::string root = TestFolder("reslib");
  std::string sub = root + "\\sub";
  Platform::CreateFolderAt(sub.c_str());
  Platform::CreateFolderAt((sub + "\\Inner").c_str());
  for (const char *file : {"b.paa", "A.paa", "m.qvmat", "x.p3d", "p.tga", "note.txt"})
    WriteWholeFile(Platform::NativePath((sub + "\\" + file).c_str()), "x");
  std::vector<LibraryDirEntry> listed = ListLibraryFolder(sub, LibraryAllFilters, true, root);
  std::vector<std::string> got;
  // Each entry becomes its kind and its path without the root. The parent of sub is the root
  // itself, so nothing is left after its kind and the text is "1 ".
  for (const LibraryDirEntry &e : listed) got.push_back(std::to_string(e.kind) + " " + e.path.substr(root.size()));
  EXPECT_EQ(got, (std::vector<std::string>{"1 ", "2 \\sub\\Inner", "3 \\sub\\p.tga", "4 \\sub\\m.qvmat",
                                           "5 \\sub\\A.paa", "5 \\sub\\b.paa", "6 \\sub\\x.p3d"}));
  // The root is given with a trailing backslash here; the path above the folder is shorter than
  // the root, so the parent rule adds no entry.
  std::vector<LibraryDirEntry> atRoot = ListLibraryFolder(root, LibraryAllFilters, true, root + "\\");
  EXPECT_TRUE(std::none_of(atRoot.begin(), atRoot.end(), [](const LibraryDirEntry &e) { return e.kind == LibraryParentFolder; }))
      << "the texture root's own listing has no parent entry";
  std::vector<LibraryDirEntry> whole = ListLibraryFolder(sub, LibraryAllFilters, false, root);
  EXPECT_EQ(whole.size(), listed.size() - 1) << "no parent entry when none is wanted";
  // A folder that is not there gives an empty list, even though a parent entry is asked for.
  EXPECT_TRUE(ListLibraryFolder(root + "\\missing", 15, true, root).empty());
}

TEST(ResLibraryMerge, TheMergeGivesTheChildrenOfAFullRebuildAndKeepsItemsThatStay)
{
  // The fixed seed brings a failing round back on the next run, so the round number in the message
  // is enough to find it.
  std::mt19937 random(56);
  for (int round = 0; round < 300; ++round)
  {
    // Twelve possible names against lists of up to 14 entries make both repeated names within a
    // list and names shared by the two lists frequent.
    auto name = [&] { return "c:\\tex\\" + std::string(1, char('a' + random() % 12)) + ".paa"; };
    FakeTree tree;
    std::vector<ResListEntry> before, after;
    for (int i = int(random() % 15); i > 0; --i) before.push_back(Entry(name(), 2));
    // The image is 2 or 4 while the old items all have 2, so a kept item that did not take over
    // the new image would show.
    for (int i = int(random() % 15); i > 0; --i) after.push_back(Entry(name(), int32_t(random() % 2 ? 2 : 4)));
    // Merging into an empty tree appends each entry, so the serials 0, 1, 2 and so on follow the
    // order of the children.
    MergeChildren(tree, 0, before);
    for (FakeItem &item : tree.items) item.expanded = random() % 2 == 0;
    std::vector<std::pair<int32_t, bool>> expansion;
    // Expansion is recorded by serial and not by key, because a key can occur twice in one list.
    for (const FakeItem &item : tree.items) expansion.emplace_back(item.serial, item.expanded);

    MergeChildren(tree, 0, after);
    // Must stop the test on a mismatch, as the loop below indexes after by the position in the
    // tree.
    ASSERT_EQ(tree.items.size(), after.size());
    size_t i = 0;
    int32_t lastKept = -1;
    for (const FakeItem &item : tree.items)
    {
      EXPECT_EQ(item.key, after[i].Key()) << "round " << round << " child " << i;
      EXPECT_EQ(item.image, after[i].image);
      // A serial found here belongs to an item from before the second merge; newly inserted items
      // have higher serials that were not recorded.
      auto old = std::find_if(expansion.begin(), expansion.end(), [&](auto &e) { return e.first == item.serial; });
      if (old != expansion.end())
      {
        EXPECT_EQ(item.expanded, old->second) << "a kept item keeps its expansion";
        // Old serials rose from child to child, so kept ones must still rise; starting from -1
        // lets serial 0 pass.
        EXPECT_GT(item.serial, lastKept) << "kept items stay in their order";
        lastKept = item.serial;
      }
      ++i;
    }
  }
}

TEST(ResLibraryMerge, TheSameListKeepsEveryItemAndAnInsertionTouchesNothingElse)
{
  FakeTree tree;
  std::vector<ResListEntry> list = {Entry("C:\\t\\a.paa", 2), Entry("c:\\t\\b.paa", 2), Entry("c:\\t\\c.paa", 2)};
  MergeChildren(tree, 0, list);
  // The first merge inserted three items; the counters are cleared so that only the following
  // merges count.
  tree.deleted = tree.inserted = 0;
  list[1].text = "C:\\T\\B.PAA";
  MergeChildren(tree, 0, list);
  EXPECT_EQ(tree.deleted + tree.inserted, 0) << "paths compare ignoring case";
  // The new entry has no old child, so it goes in before the cursor, which stands at b; b and c
  // are then found in place. The counters were still 0, so one insertion is the whole change.
  list.insert(list.begin() + 1, Entry("c:\\t\\new.paa", 4));
  MergeChildren(tree, 0, list);
  EXPECT_EQ(tree.inserted, 1);
  EXPECT_EQ(tree.deleted, 0);
}

TEST(ResLibraryNames, SetsListPathsMissingFilesNotMappedAndEmpty)
{
  auto exists = [](const std::string &path) { return path.find("gone") == std::string::npos; };
  // The unary plus turns the lambda, which captures nothing, into the plain function pointer
  // ListNameSet takes.
  std::vector<ResListEntry> listed = ListNameSet({"", "data\\gone.paa", "data\\wall.paa"}, "C:\\tex", 2, true, +exists);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_FALSE(listed[0].isPath);
  EXPECT_EQ(listed[0].text, "*Not mapped*");
  EXPECT_EQ(listed[0].data, 2u);
  EXPECT_EQ(listed[0].image, ImageMissing);
  EXPECT_EQ(listed[1].text, "C:\\tex\\data\\gone.paa");
  EXPECT_EQ(listed[1].image, ImageMissing);
  EXPECT_EQ(listed[2].image, 2);
  EXPECT_EQ(ListNameSet({""}, "C:\\tex\\", 3, false, +exists)[0].data, 1u) << "data 1 outside the texture list";
  // An empty set still gives one line, unlike a set holding the empty name, which is listed as not
  // mapped.
  std::vector<ResListEntry> none = ListNameSet({}, "C:\\tex", 3, false, +exists);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].text, "<Empty>");
  EXPECT_EQ(none[0].image, ImageNone);
}

// Of the four quoted names only the ".paa" and the ".qzsurf" are expected; the model and the
// picture are left out. The second material repeats the texture in capitals, so it adds nothing
// and the first spelling stays. The empty name and the file that was never written add nothing
// either.
TEST(ResLibraryNames, ExternalDependenciesAreTheTextureAndMaterialNamesTheMaterialsQuote)
{
  std::string root = TestFolder("reslibrefs");
  WriteWholeFile(Platform::NativePath((root + "\\m.qvmat").c_str()),
                 "texture=\"data\\wall.paa\";\nmodel=\"x.p3d\";\npicture=\"pic.gif\";\nsurface=\"s.qzsurf\";\n");
  WriteWholeFile(Platform::NativePath((root + "\\n.qvmat").c_str()), "texture=\"DATA\\WALL.PAA\";\n");
  EXPECT_EQ(MaterialReferences({"", "m.qvmat", "n.qvmat", "gone.qvmat"}, root),
            (std::vector<std::string>{"data\\wall.paa", "s.qzsurf"}));
}

// The first name shown follows the mode: texture, material, flags in hexadecimal without leading
// zeros, or count.
TEST(ResLibrarySections, TextsByModeAndByCountSortsNumerically)
{
  EXPECT_EQ(FormatSectionText(0, "data\\wall.paa", "data\\m.qvmat", 0x40, 12), "wall.paa [] m.qvmat (12)");
  EXPECT_EQ(FormatSectionText(1, "data\\wall.paa", "", 0, 3), "*Not mapped* [] wall.paa (3)");
  EXPECT_EQ(FormatSectionText(2, "", "m.qvmat", 0x1A0, 5), "1A0 [] m.qvmat [] *Not mapped* (5)");
  EXPECT_EQ(FormatSectionText(3, "t.paa", "m.qvmat", 0, 7), "       7 [] m.qvmat [] t.paa");
  std::vector<std::string> texts;
  for (int32_t count : {100, 7, 12345678, 30}) texts.push_back(FormatSectionText(3, "t", "m", 0, count));
  // A plain text sort orders the counts only because they are padded with spaces to eight places,
  // and a space sorts before a digit. Unpadded, 100, 12345678, 30 and 7 would come out in that
  // order.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts[0].substr(0, 8), "       7");
  EXPECT_EQ(texts[1].substr(0, 8), "      30");
  EXPECT_EQ(texts[2].substr(0, 8), "     100");
  EXPECT_EQ(texts[3].substr(0, 8), "12345678");
}

// Without bit 0x1 the state is 1, whatever else is set. The combined words fix the precedence: 0x3
// with 0x8 gives 3, so 0x2 goes before 0x8, and 0x1 with 0x4 and 0x40 gives 4, so 0x4 goes before
// 0x40.
TEST(ResLibraryScc, TheStateOfEveryStatusWord)
{
  struct Case
  {
    uint32_t status;
    int32_t state;
  } cases[] = {
      {0x0, 1}, {0x2, 1}, {0x40, 1}, {0x1, 2}, {0x3, 3}, {0x3 | 0x8, 3}, {0x1 | 0x8, 4}, {0x1 | 0x4, 4},
      {0x1 | 0x400, 4}, {0x1 | 0x1000, 4}, {0x1 | 0x40, 5}, {0x1 | 0x4 | 0x40, 4}, {0x1 | 0x80, 2},
  };
  for (const Case &c : cases) EXPECT_EQ(SccStateFromStatus(c.status), c.state) << std::hex << c.status;
}

// Each case changes a few facts of an item. Between states 2 and 3 of a model in a project, Check
// Out and Check In swap, while an item without a project loses Check Out but keeps Undo Check Out.
TEST(ResLibraryMenu, TheEnablingRules)
{
  auto menu = [](const char *path, bool folder, bool scc, int32_t state) {
    ResMenuItem item;
    item.hasPath = path != nullptr;
    item.path = path ? path : "";
    item.isExistingFolder = folder;
    item.sccProject = scc;
    item.sccState = state;
    return ComputeResMenu(item);
  };
  ResMenuState texture = menu("c:\\t\\a.paa", false, false, 0);
  EXPECT_FALSE(texture.Enabled(ResCreateProxy));
  EXPECT_TRUE(texture.Enabled(ResLoadUse));
  EXPECT_FALSE(texture.Enabled(ResCreateMaterial));
  EXPECT_FALSE(texture.Enabled(ResCheckOut)) << "no project";
  EXPECT_TRUE(texture.Enabled(ResUndoCheckOut)) << "only the five listed are disabled without a project";
  ResMenuState model = menu("c:\\t\\a.p3d", false, true, 2);
  EXPECT_TRUE(model.Enabled(ResCreateProxy));
  EXPECT_TRUE(model.Enabled(ResCheckOut));
  EXPECT_FALSE(model.Enabled(ResCheckIn));
  ResMenuState checkedOut = menu("c:\\t\\a.p3d", false, true, 3);
  EXPECT_FALSE(checkedOut.Enabled(ResCheckOut));
  EXPECT_TRUE(checkedOut.Enabled(ResCheckIn));
  EXPECT_TRUE(checkedOut.Enabled(ResUndoCheckOut));
  ResMenuState hash = menu("c:\\t\\#temp", true, true, 2);
  for (int32_t id : {ResOpen, ResSelectInObject, ResExplore, ResCreateMaterial})
    EXPECT_TRUE(hash.Enabled(id)) << id << ": a name with # offers Open, Select, Explore and Create Material";
  for (int32_t id : {ResLoadUse, ResRename, ResCreateProxy, ResCheckOut, ResHistory}) EXPECT_FALSE(hash.Enabled(id)) << id;
  ResMenuState other = menu("c:\\t\\readme.txt", false, false, 0);
  for (int32_t id : {ResLoadUse, ResSelectInObject, ResRename, ResCreateProxy}) EXPECT_FALSE(other.Enabled(id)) << id;
  EXPECT_TRUE(other.Enabled(ResOpen));

  // The item has no path and keeps the default of no project, yet Check Out stays enabled for a
  // root.
  ResMenuItem root;
  root.isLevelOrModelRoot = true;
  ResMenuState rootMenu = ComputeResMenu(root);
  EXPECT_FALSE(rootMenu.Enabled(ResOpen));
  EXPECT_TRUE(rootMenu.Enabled(ResCheckOut)) << "the roots' children are checked out one by one";
  EXPECT_FALSE(rootMenu.Enabled(ResSortByCount));
  ResMenuItem sections;
  sections.isSectionsRoot = true;
  ResMenuState sectionMenu = ComputeResMenu(sections);
  EXPECT_TRUE(sectionMenu.Enabled(ResSortByCount));
  EXPECT_FALSE(sectionMenu.Enabled(ResCheckIn));
}

// Two names pass: three digits, and two digits with the optional backslash and other case. The
// rest each break one rule: one digit, four digits, a longer name, no "proxy:" prefix, and a
// letter after the digits.
TEST(ResLibraryProxies, OnlyTheLevelsProxiesOfTheNameWithTwoOrThreeDigits)
{
  LODObject model{0};
  ObjectData &level = *model.Active();
  StripLevel(level);
  Selection one(&level);
  SetSel(one, "#..........", "");
  for (const char *name : {"proxy:data\\tree.001", "proxy:\\Data\\Tree.02", "proxy:data\\tree.1",
                           "proxy:data\\tree.0001", "proxy:data\\treehouse.001", "tree.001", "proxy:data\\tree.01x"})
    level.SaveNamedSel(name, &one);
  std::vector<std::string> found = ProxySelectionsOf(level, "data\\tree");
  // Sorting makes the comparison independent of the order the selections are stored in; a
  // backslash sorts before 'd', which puts "\Data" first.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"proxy:\\Data\\Tree.02", "proxy:data\\tree.001"}));
}

// In "data\.\b\..\a.paa" the point is dropped and ".." takes back b, leaving "data\a.paa". In
// "data\..\..\a.paa" the first ".." takes back data and the second would leave the root.
// "C:\texture" shares the letters of "C:\tex" but is another folder.
TEST(ResLibraryPaths, NamesFromTheModelStayUnderTheRoot)
{
  struct Case
  {
    const char *name;
    bool under;
    const char *full;
  } cases[] = {
      {"data\\a.paa", true, "C:\\tex\\data\\a.paa"},
      {"data\\.\\b\\..\\a.paa", true, "C:\\tex\\data\\a.paa"},
      {"..\\windows\\a.paa", false, ""},
      {"data\\..\\..\\a.paa", false, ""},
      {"C:\\TEX\\data\\a.paa", true, "C:\\TEX\\data\\a.paa"},
      {"D:\\tex\\a.paa", false, ""},
      {"C:\\texture\\a.paa", false, ""},
  };
  for (const Case &c : cases)
  {
    std::string full;
    EXPECT_EQ(NormalizeUnderRoot("C:\\tex\\", c.name, full), c.under) << c.name;
    // The result string is compared only for accepted names; for a refused one the test asks
    // nothing of it.
    if (c.under)
    {
      EXPECT_EQ(full, c.full) << c.name;
    }
  }
}

// Faces 0 and 1 differ only in case and form one section, face 2 has the same name but flags 0x20,
// and face 3 has only a material: three sections, in the order of their first faces.
TEST(ResLibrarySections, SectionsCountFacesOfEqualNamesAndFlagsAndTheirKeysSelectThem)
{
  LODObject model{0};
  ObjectData &level = *model.Active();
  StripLevel(level);
  level.Face(0).texture.SetText("data\\Wall.paa");
  level.Face(1).texture.SetText("DATA\\wall.paa");
  level.Face(2).texture.SetText("data\\wall.paa");
  level.Face(2).flags = 0x20;
  level.Face(3).material.SetText("m.qvmat");
  std::vector<ResSection> sections = ComputeSections(level);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].texture, "data\\Wall.paa");
  EXPECT_EQ(sections[0].count, 2) << "names compare ignoring case";
  EXPECT_EQ(sections[1].flags, 0x20u);
  EXPECT_EQ(sections[2].texture, "");
  EXPECT_EQ(sections[2].material, "m.qvmat");

  std::string key = MakeSectionKey(sections[1]);
  EXPECT_EQ(key[0], '\0') << "a key is never taken for a path";
  ResSection back;
  // Only a pointer is passed, without the length, so the parser finds the parts by the zero bytes
  // between them.
  ASSERT_TRUE(ParseSectionKey(key.c_str(), back));
  EXPECT_EQ(back.texture, sections[1].texture);
  EXPECT_EQ(back.flags, 0x20u);
  EXPECT_FALSE(ParseSectionKey("C:\\a.paa", back));

  Selection selection(&level);
  SelectSectionFaces(level, sections[0], selection);
  // Faces 0 and 1 bring in the first six points. The next call uses the same selection, so face 3
  // and its last three points join them.
  EXPECT_EQ(SelText(selection, level), "######.....|##..");
  SelectSectionFaces(level, sections[2], selection);
  EXPECT_EQ(SelText(selection, level), "######..###|##.#") << "a section adds to what is selected";
}

TEST(ResLibrarySections, SelectionsByNameAndTheLibraryNameOfAPath)
{
  LODObject model{0};
  ObjectData &level = *model.Active();
  StripLevel(level);
  level.Face(0).texture.SetText("a.paa");
  level.Face(1).material.SetText("A.PAA");
  level.Face(2).material.SetText("m.qvmat");
  // Face 0 has only a texture, faces 1 and 2 only a material and face 3 neither. So the empty
  // texture name picks 1, 2 and 3, and the empty material name picks 0 and 3.
  struct Case
  {
    const char *name;
    int32_t fields;
    const char *faces;
  } cases[] = {{"a.paa", ResFieldEither, "##.."}, {"a.paa", ResFieldTexture, "#..."},
               {"", ResFieldTexture, ".###"},     {"", ResFieldMaterial, "#..#"}};
  for (const Case &c : cases)
  {
    Selection selection(&level);
    SelectFacesNamed(level, c.name, c.fields, selection);
    std::string text = SelText(selection, level);
    EXPECT_EQ(text.substr(text.find('|') + 1), c.faces) << c.name << " " << c.fields;
  }
  EXPECT_EQ(LibraryNameOf("C:\\TEX\\data\\a.paa", "c:\\tex\\"), "data\\a.paa");
  EXPECT_EQ(LibraryNameOf("C:\\texture\\a.paa", "C:\\tex"), "C:\\texture\\a.paa");
  EXPECT_EQ(ExploreCommandLine("C:\\a b\\c.paa"), "explorer.exe /select,\"C:\\a b\\c.paa\"");
}

class SetTextureOrVuzTest : public ComIntTest
{
};

TEST_F(SetTextureOrVuzTest, SetsTheSelectedFacesAndIsRefusedWhileRecording)
{
  ObjectData &level = *model.Active();
  while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
  StripLevel(level);
  SetSel(*level.GetSelection(), "", "#.#.");
  interp.Reset(&model);
  // Two commands run in one action on faces 0 and 2: flag 0 writes the texture and flag 1 the
  // material, so neither may overwrite the other. Face 1 is unselected and must stay empty.
  EXPECT_EQ(Action("Set Material", {new CISetTextureOrVuz("data\\wall.paa", 0), new CISetTextureOrVuz("m.qvmat", 1)}), 0);
  EXPECT_STREQ(model.Active()->Face(0).texture.Data(), "data\\wall.paa");
  EXPECT_STREQ(model.Active()->Face(2).material.Data(), "m.qvmat");
  EXPECT_STREQ(model.Active()->Face(1).texture.Data(), "");
  CISetTextureOrVuz command("x", 0);
  EXPECT_FALSE(command.IsRecordable());
  EXPECT_EQ(command.GetMacroTypeId(), -1);
}

// The status line counts what the game draws: every run of an alpha texture apart, other
// textures once wherever their faces lie.
TEST(ResLibrarySections, TheDrawnSectionsCountEachRunOfAnAlphaTexture)
{
  LODObject model{0};
  ObjectData &level = *model.Active();
  StripLevel(level);
  // The names alternate over faces 0 to 3, so each has two separate runs. The alpha texture counts
  // twice and the other once, 2 + 1 = 3, while grouping by name gives 2.
  for (int32_t f : {0, 2}) level.Face(f).texture.SetText("a.paa");
  for (int32_t f : {1, 3}) level.Face(f).texture.SetText("b.pac");
  EXPECT_EQ(CountDrawnSections(level), 3);
  EXPECT_EQ(ComputeSections(level).size(), 2u) << "the tree groups them by name";
  ObjectData empty;
  EXPECT_EQ(CountDrawnSections(empty), 0);
}
