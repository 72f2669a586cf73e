// The texture library's data: "textures.tlb" read and written, the folder scan keeping the
// file's groups, Cut and Paste, the object library, the thumbnail slots.
#include "tools/texlib/texLibrary.hpp"
#include "tools/texlib/thumbnailSlots.hpp"

#include "document/tests/levelFixtures.hpp"
#include "platform/fileIo.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace
{
// Checks the texture library's record format, its folder scan, its groups, the list of textures
// used by a model, and the slots for thumbnails. Record builds the stored form of one entry, name
// and group each closed by a zero, and Read turns such bytes into a library without touching the
// disk. Tests that need real files work in a test folder, whose paths are joined in Windows form
// and converted by FileIn for native file access.
std::string Record(const std::string &name, const std::string &group)
{
  return name + '\0' + group + '\0';
}

// An empty folder of the running test, in the Windows form the library takes.
std::string EmptyFolder()
{
  std::string folder = TestFolder("texlib");
  // Only the library file is removed here. The write test depends on it, as it checks that an
  // unchanged library leaves no file behind.
  Platform::RemoveFileAt(JoinLibraryPath(folder, TexLibFileName).c_str());
  return folder;
}

std::string FileIn(const std::string &folder, const char *name)
{
  return Platform::NativePath(JoinLibraryPath(folder, name).c_str());
}

TexFolderLibrary Read(const std::string &bytes)
{
  TexFolderLibrary library;
  library.ReadLibraryBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  return library;
}
} // namespace

TEST(TexLibraryFile, RecordsAreReadLowerCasedAndACutRecordIsIgnored)
{
  // The cuts fall inside the name, right after its zero, and inside the group. The explicit
  // lengths 6 and 9 keep the zero within the string, which would otherwise end there.
  const std::string cuts[] = {std::string("c.paa"), std::string("c.paa\0", 6), std::string("c.paa\0grp", 9)};
  for (const std::string &cut : cuts)
  {
    TexFolderLibrary library = Read(Record("A.PAA", "Walls") + Record("b.tga", "*default") + cut);
    ASSERT_EQ(library.Count(), 2) << "a record the file's end cuts off is dropped";
    EXPECT_STREQ(library.Entries()[0].name, "a.paa");
    EXPECT_STREQ(library.Entries()[0].group, "walls");
    EXPECT_STREQ(library.Entries()[1].group, "*default");
  }
}

TEST(TexLibraryFile, LongNamesAndGroupsAreCutAndTheNextRecordStaysIntact)
{
  // The limits are 127 characters for a name and 31 for a group; what lies beyond is skipped up to
  // the closing zero.
  std::string longName(200, 'n'), longGroup(40, 'g');
  TexFolderLibrary library = Read(Record(longName, longGroup) + Record("next.paa", "x"));
  ASSERT_EQ(library.Count(), 2);
  EXPECT_EQ(std::string(library.Entries()[0].name), std::string(127, 'n'));
  EXPECT_EQ(std::string(library.Entries()[0].group), std::string(31, 'g'));
  EXPECT_STREQ(library.Entries()[1].name, "next.paa") << "the next record starts after the long one's zero";
  EXPECT_STREQ(library.Entries()[1].group, "x");
}

TEST(TexLibraryFile, WrittenOnlyWhenChangedAndReadBackTheSame)
{
  std::string folder = EmptyFolder();
  // Reading keeps a name that occurs in two groups, and even an empty record, so the bytes can be
  // written back unchanged.
  TexFolderLibrary library = Read(Record("a.paa", "walls") + Record("a.paa", "floors") + Record("", ""));
  // Success is reported even though nothing is written, so the next check looks at the file
  // itself.
  EXPECT_TRUE(library.WriteLibraryFile(folder));
  EXPECT_TRUE(ReadFileBytes(FileIn(folder, TexLibFileName)).empty())
      << "an unchanged library writes nothing";
  library.SetChanged(true);
  ASSERT_TRUE(library.WriteLibraryFile(folder));
  EXPECT_EQ(ReadFileBytes(FileIn(folder, TexLibFileName)),
            Record("a.paa", "walls") + Record("a.paa", "floors") + Record("", ""));
  TexFolderLibrary again;
  // Set beforehand, so that the check after reading can tell whether the flag was cleared.
  again.SetChanged(true);
  ASSERT_TRUE(again.ReadLibraryFile(folder));
  EXPECT_FALSE(again.IsChanged()) << "reading clears the changed flag";
  EXPECT_EQ(again.LibraryBytes(), library.LibraryBytes());
  TexFolderLibrary missing;
  EXPECT_FALSE(missing.ReadLibraryFile(folder + "\\none"));
  EXPECT_EQ(missing.Count(), 0);
}

TEST(TexLibraryFile, PathsJoinWithOneBackslash)
{
  EXPECT_EQ(JoinLibraryPath("C:\\tex", "a.paa"), "C:\\tex\\a.paa");
  EXPECT_EQ(JoinLibraryPath("C:\\tex\\", "a.paa"), "C:\\tex\\a.paa");
  // An empty folder adds no backslash, which keeps the name relative.
  EXPECT_EQ(JoinLibraryPath("", "a.paa"), "a.paa");
}

TEST(TexLibraryScan, AFileKeepsTheGroupTheFileGaveAndNewFilesTakeTheDefault)
{
  TexFolderLibrary library = Read(Record("wall.paa", "walls") + Record("gone.paa", "walls"));
  // The scanned name finds its old entry regardless of case and so keeps its group, while the
  // repeated new file is entered once.
  library.Rebuild({"Wall.PAA", "floor.tga", "floor.tga"}, "*default");
  ASSERT_EQ(library.Count(), 2) << "one entry per name; a file no longer there is gone";
  EXPECT_STREQ(library.Entries()[0].name, "wall.paa");
  EXPECT_STREQ(library.Entries()[0].group, "walls");
  EXPECT_STREQ(library.Entries()[1].name, "floor.tga");
  EXPECT_STREQ(library.Entries()[1].group, "*default");
}

TEST(TexLibraryScan, AFolderListsEveryFileAndAMissingFolderNone)
{
  std::string folder = EmptyFolder();
  WriteWholeFile(FileIn(folder, "only.tga"), "x");
  // The subfolder must not be listed: the scan below counts 2, not 3.
  Platform::CreateFolderAt(JoinLibraryPath(folder, "sub").c_str());
  WriteWholeFile(FileIn(folder, "Second.paa"), "x");
  TexFolderLibrary library;
  std::vector<int32_t> counts;
  // The lambda captures nothing, so the vector it fills travels through the context pointer.
  auto progress = [](void *context, int32_t count) { static_cast<std::vector<int32_t> *>(context)->push_back(count); };
  EXPECT_EQ(library.ScanFolder(folder, "*default", progress, &counts), 2);
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2})) << "told after each file";
  ASSERT_EQ(library.Count(), 2);
  // Files of any kind are listed, the library's own file among them.
  WriteWholeFile(FileIn(folder, "editor.log"), "x");
  WriteWholeFile(FileIn(folder, "textures.tlb"), "");
  WriteWholeFile(FileIn(folder, "noextension"), "x");
  // The two files from before and the three new ones; the second scan replaces the entries instead
  // of adding to them.
  EXPECT_EQ(library.ScanFolder(folder, "*default"), 5);
  std::vector<std::string> names;
  for (const TexLibEntry &entry : library.Entries()) names.emplace_back(entry.name);
  // Sorted first, because the order in which a folder lists its files is not fixed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"editor.log", "noextension", "only.tga", "second.paa", "textures.tlb"}));
  for (const char *gone : {"Second.paa", "editor.log", "textures.tlb", "noextension"})
    Platform::RemoveFileAt(FileIn(folder, gone).c_str());
  EXPECT_EQ(library.ScanFolder(folder, "*default"), 1);
  ASSERT_EQ(library.Count(), 1);
  EXPECT_STREQ(library.Entries()[0].name, "only.tga");
  // A folder that does not exist still empties the library, so no entries of the previous folder
  // remain.
  EXPECT_EQ(library.ScanFolder(folder + "\\none", "*default"), 0);
  EXPECT_EQ(library.Count(), 0);
}

TEST(TexLibraryGroups, CutThenPasteMovesTheMarkedEntriesAndCutsALongGroup)
{
  TexFolderLibrary library = Read(Record("a", "*default") + Record("b", "*default") + Record("c", "Walls"));
  // Cutting moves the entries into the marker group, where the paste finds them; they stay in the
  // library meanwhile.
  CutEntries(library.EntriesOfGroup("*default"));
  EXPECT_FALSE(library.IsChanged()) << "Cut does not touch the changed flag";
  EXPECT_EQ(library.EntriesOfGroup(TexLibCutMarker).size(), 2u);
  EXPECT_EQ(library.PasteInto(std::string(40, 'q').c_str()), 2);
  EXPECT_TRUE(library.IsChanged());
  // The pasted group is looked up by its cut form of 31 characters, since that is what the entries
  // hold.
  EXPECT_EQ(library.EntriesOfGroup(std::string(31, 'q').c_str()).size(), 2u);
  const std::vector<std::string> groups = library.Groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], std::string(31, 'q'));
  EXPECT_EQ(groups[1], "walls");
}

TEST(TexObjectLibraryTest, EveryTextureOnceAndTheEmptyNameForUntexturedFaces)
{
  LODObject model{0};
  ObjectData &level = *model.Active();
  StripLevel(level);
  // Faces 0 and 1 differ only in case and share one entry; with the untextured face 2 and the long
  // name of face 3 that makes three.
  level.Face(0).texture.SetText("Data\\Wall.paa");
  level.Face(1).texture.SetText("data\\wall.PAA");
  level.Face(3).texture.SetText((std::string(150, 'x')).c_str());
  TexObjectLibrary library;
  // This entry has to disappear, which shows that passing true empties the library before loading.
  library.Insert("stale");
  library.LoadFromLevel(level, true);
  ASSERT_EQ(library.Entries().size(), 3u);
  EXPECT_STREQ(library.Entries()[0].name, "data\\wall.paa");
  EXPECT_STREQ(library.Entries()[1].name, "") << "face 2 has no texture";
  EXPECT_EQ(std::string(library.Entries()[2].name), std::string(127, 'x'));
  // The long name must match its stored 127 characters here; compared at full length it would add
  // a fourth entry.
  library.LoadFromLevel(level, false);
  EXPECT_EQ(library.Entries().size(), 3u) << "a name already present is ignored";
}

TEST(ThumbnailSlotsTest, TheLastEmptySlotIsTakenElseTheOldest)
{
  ThumbnailSlots slots;
  TexLibEntry entries[ThumbnailSlots::SlotCount + 1];
  // With every slot empty the highest index is chosen, not the first.
  EXPECT_EQ(slots.ChooseVictim(), ThumbnailSlots::SlotCount - 1);
  // Filling in index order gives slot 0 the oldest stamp.
  for (int32_t i = 0; i < ThumbnailSlots::SlotCount; ++i) slots.Fill(i, &entries[i], 1, 1, "RGB888");
  EXPECT_EQ(slots.ChooseVictim(), 0) << "all full: the smallest stamp";
  // Renewing slots 0 and 1 leaves slot 2 as the oldest.
  slots.Touch(0);
  slots.Touch(1);
  EXPECT_EQ(slots.ChooseVictim(), 2);
  // Filling with a null entry empties a slot. Of the empty slots 7 and 20 the higher one is taken,
  // ahead of any full slot however old.
  slots.Fill(7, nullptr, 0, 0, "");
  slots.Fill(20, nullptr, 0, 0, "");
  EXPECT_EQ(slots.ChooseVictim(), 20) << "the last empty slot";
  entries[32].SetName("wall.paa");
  // A size of 0 x 0 still occupies the slot, because the entry pointer decides whether it is
  // empty.
  slots.Fill(20, &entries[32], 0, 0, "???");
  EXPECT_EQ(slots.Find(&entries[32]), 20);
  EXPECT_EQ(slots.Line(20), "wall.paa 0x0 ???");
  slots.Clear();
  EXPECT_EQ(slots.Find(&entries[32]), -1);
}
