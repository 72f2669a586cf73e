// The provider link against the stand-in provider library under Wine: the registry
// lookup, loading and refusing, and a project's calls as the provider sees them (its
// journal) and as the files show them (read-only or writable, the depot's content).
#include "links/scc/msSccProject.hpp"
#include "links/stubs/sccStubSetup_win.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The callback is a plain function without a context argument, so the messages it gathers have to
// live in a global; SetUp empties it before each test.
std::vector<std::string> GMessages;
int32_t CollectMessage(const char *text, uint32_t type)
{
  GMessages.push_back(std::to_string(type) + ":" + text);
  return 0;
}

// Paths are compared as text with the journal and with what the project returns, so the tests
// build them with one kind of separator.
std::string Windows(std::string path)
{
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

bool IsReadOnly(const std::string &path)
{
  // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first comparison a missing file
  // would pass for a read-only one.
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Gives each test an empty depot, an empty work folder and a new journal, and leaves registering a
// provider to the test itself. The registry entry, the switches and the text callback outlive a
// test, so they are reset on both sides of it.
class StubProvider : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(SccStubSetup::DllPath().empty()) << "VX_SCC_STUB_DLL names the stand-in";
    // Cleared here as well as in TearDown, since a run that was broken off may have left its entry
    // and switches behind.
    SccStubSetup::Unregister();
    SccStubSetup::ClearSwitches();
    std::string base = Windows(TestFolder("vx_sccstub"));
    // The old journal lies in this folder too, so removing it lets the first journal line belong
    // to the current test. It has to happen before the folders are created again.
    SccStubSetup::RemoveFolder(base);
    depot = base + "\\depot";
    local = base + "\\work";
    journal = base + "\\journal.txt";
    std::filesystem::create_directories(depot + "\\tex");
    std::filesystem::create_directories(local);
    SccStubSetup::Switch("VX_SCC_STUB_DEPOT", depot.c_str());
    SccStubSetup::Switch("VX_SCC_STUB_JOURNAL", journal.c_str());
    MsSccProvider::SetTextOutput(&CollectMessage);
    GMessages.clear();
  }
  void TearDown() override
  {
    MsSccProvider::SetTextOutput(nullptr);
    SccStubSetup::Unregister();
    SccStubSetup::ClearSwitches();
  }
  // Returns the lines that end in a newline; a last line without one is left out.
  std::vector<std::string> JournalLines()
  {
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(journal), line;
    for (char c : text)
    {
      if (c == '\n')
      {
        lines.push_back(line);
        line.clear();
      }
      else
        line += c;
    }
    return lines;
  }
  std::string depot, local, journal;
};
} // namespace

TEST_F(StubProvider, TheRegistryNamesTheProviderOrNothingLoads)
{
  MsSccProvider provider;
  EXPECT_EQ(provider.Load(), MsSccProvider::NoProvider) << "no registry entry";
  EXPECT_FALSE(provider.IsLoaded());

  ASSERT_TRUE(SccStubSetup::Register("scc-stub.dll"));
  // The library is registered by name without a folder, and Load refuses it rather than letting
  // the system look for it.
  EXPECT_EQ(provider.Load(), MsSccProvider::LibraryNotLoaded) << "a bare name is not searched for";

  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath() + ".missing"));
  EXPECT_EQ(provider.Load(), MsSccProvider::LibraryNotLoaded);

  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath(true)));
  MsSccProvider refused;
  EXPECT_EQ(refused.Load(), MsSccProvider::EntryMissing) << "a provider without SccWillCreateSccFile";
  EXPECT_FALSE(refused.IsLoaded());

  // The value as an installer may store it, without its terminating zero.
  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath(), true));
  MsSccProvider loaded;
  // The path has to be read by the length the registry reports, since the stored value brings no
  // terminating zero of its own.
  EXPECT_EQ(loaded.Load(), 0);
  EXPECT_TRUE(loaded.IsLoaded());
  EXPECT_STREQ(loaded.GetPath(), SccStubSetup::DllPath().c_str());
  EXPECT_EQ(loaded.Api().SccGetVersion(), 0x00010002);
  EXPECT_EQ(loaded.Load(), 0) << "loaded once for the process";

  // Unloaded and no longer named: the path read before is not used again.
  loaded.Unload();
  SccStubSetup::Unregister();
  EXPECT_EQ(loaded.Load(), MsSccProvider::NoProvider);
  EXPECT_STREQ(loaded.GetPath(), "");
  // A refused provider's library is not bound again once another one is named.
  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath(true)));
  // The same object goes from loaded to no provider, to refused and to loaded again, so a failed
  // Load must leave nothing behind that decides the next one.
  EXPECT_EQ(loaded.Load(), MsSccProvider::EntryMissing);
  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath()));
  EXPECT_EQ(loaded.Load(), 0);
}

TEST_F(StubProvider, AProjectWorksTheDepotThroughTheProvider)
{
  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath()));
  MsSccProvider provider;
  ASSERT_EQ(provider.Load(), 0);
  // Set before Open, because the message is expected by the time Open returns.
  SccStubSetup::Switch("VX_SCC_STUB_MESSAGE", "2:Depot is local");
  MsSccProject project(provider, nullptr);
  EXPECT_STREQ(project.GetProviderName(), "Vorlix test depot");
  ASSERT_EQ(project.Open("$/models", local.c_str(), depot.c_str(), "anna"), 0);
  EXPECT_EQ(GMessages, std::vector<std::string>{"2:Depot is local"}) << "the provider's text reaches the callback";

  std::string model = local + "\\house.p3d";
  WriteWholeFile(model, "version 1");
  EXPECT_FALSE(project.IsControlled(model.c_str()));
  // No bit set stands for a file the provider does not know.
  EXPECT_EQ(project.GetStatus(model.c_str()), 0);
  EXPECT_FALSE(project.IsDeleted(model.c_str())) << "a file the provider does not know";

  // Adding copies the file to the depot and makes the local one read-only, so that a later write
  // first needs a check-out.
  ASSERT_EQ(project.Add(model.c_str(), nullptr), 0);
  EXPECT_EQ(ReadFileBytes(depot + "\\house.p3d"), "version 1");
  EXPECT_TRUE(IsReadOnly(model));
  EXPECT_EQ(project.GetStatus(model.c_str()), SccStatusControlled);

  ASSERT_EQ(project.CheckOut(model.c_str(), nullptr), 0);
  EXPECT_FALSE(IsReadOnly(model)) << "a checked-out file can be written";
  // Compared as a whole and not bit by bit, which also shows that no further status bit is set.
  EXPECT_EQ(project.GetStatus(model.c_str()), SccStatusControlled | SccStatusCheckedOut | SccStatusOutByUser);
  EXPECT_TRUE(project.IsCheckedOut(model.c_str()));
  EXPECT_EQ(project.CheckOut(model.c_str(), nullptr), -13) << "checked out already: the provider's own code";

  // This write can work because the check-out took the read-only attribute away.
  WriteWholeFile(model, "version 2");
  ASSERT_EQ(project.CheckIn(model.c_str(), "roof"), 0);
  EXPECT_EQ(ReadFileBytes(depot + "\\house.p3d"), "version 2");
  EXPECT_TRUE(IsReadOnly(model));

  ASSERT_EQ(project.CheckOut(model.c_str(), nullptr), 0);
  WriteWholeFile(model, "discarded");
  ASSERT_EQ(project.UndoCheckOut(model.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(model), "version 2") << "undoing the check-out restores the depot's file";
  EXPECT_TRUE(IsReadOnly(model));

  // Get of files and of a folder.
  WriteWholeFile(depot + "\\tex\\wall.paa", "wall");
  WriteWholeFile(depot + "\\tex\\roof.paa", "roof");
  // SetUp creates "tex" in the depot but not in the work folder, so getting the file also has to
  // create the local folder.
  std::string wall = local + "\\tex\\wall.paa";
  ASSERT_EQ(project.GetFile(wall.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(wall), "wall");
  EXPECT_TRUE(IsReadOnly(wall));
  ASSERT_EQ(project.GetFolder((local + "\\tex").c_str(), false), 0);
  // This file was never got by its own name, so its presence shows that the folder call brought
  // it.
  EXPECT_EQ(ReadFileBytes(local + "\\tex\\roof.paa"), "roof");
  EXPECT_EQ(project.GetFile((local + "\\tex\\none.paa").c_str()), -11);

  ASSERT_EQ(project.Remove(wall.c_str(), "old"), 0);
  EXPECT_TRUE(project.IsDeleted(wall.c_str()));

  SccStubSetup::Switch("VX_SCC_STUB_HISTORY", "5");
  EXPECT_EQ(project.History(model.c_str()), 5);
  SccStubSetup::Switch("VX_SCC_STUB_FAIL", "SccCheckout=-42");
  // The check-out was undone above and would succeed now; -42 can come just from the switch, which
  // names the call and the code it is to return.
  EXPECT_EQ(project.CheckOut(model.c_str(), nullptr), -42);
  EXPECT_FALSE(project.IsCheckedOut(model.c_str()));

  std::vector<std::string> lines = JournalLines();
  // Stops the test here when the journal is too short, since the lines below index into it.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0].rfind("SccInitialize|", 0), 0u) << lines[0];
  // A journal line holds the call, its arguments, the comment and a last number, with files named
  // relative to the work folder.
  EXPECT_EQ(lines[1], "SccOpenProject|$/models," + local + "," + depot + ",anna||0");
  // Searched for rather than indexed, because status queries between the calls may add lines of
  // their own and shift the positions.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SccAdd|house.p3d||0"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SccCheckin|house.p3d|roof|0"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SccGet|tex|" + std::string("|1")), lines.end());
  // Second from the end, as the IsCheckedOut query after it leaves one more line. The last field
  // is not the call's result: it is 0 here although the call returned -42.
  EXPECT_EQ(lines[lines.size() - 2], "SccCheckout|house.p3d||0") << "a failing call is journalled too";
}

TEST_F(StubProvider, TheProjectPickerChoosesOrIsCancelled)
{
  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath()));
  MsSccProvider provider;
  ASSERT_EQ(provider.Load(), 0);
  MsSccProject project(provider, nullptr);
  // The switch holds the chosen project and local path, parted by a bar; both replace the starting
  // values passed to SelectProjectEx.
  SccStubSetup::Switch("VX_SCC_STUB_PICK", ("$/picked|" + local).c_str());
  ASSERT_EQ(project.SelectProjectEx("$/start", "C:\\start", nullptr, "anna"), 0);
  EXPECT_TRUE(project.IsOpen());
  EXPECT_STREQ(project.GetProjectName(), "$/picked");
  EXPECT_STREQ(project.GetLocalPath(), local.c_str());
  // No auxiliary path was passed in, so this one was filled in by the provider.
  EXPECT_STREQ(project.GetAuxPath(), depot.c_str());

  SccStubSetup::Switch("VX_SCC_STUB_PICK", "cancel");
  EXPECT_EQ(project.SelectProjectDefault(), 2);
  // The project picked above was still open, so a cancelled selection also closes what was open
  // before.
  EXPECT_FALSE(project.IsOpen());
  EXPECT_TRUE(project.SelectProject("$/a", nullptr, nullptr, nullptr)) << "true: the selection was cancelled";
}
