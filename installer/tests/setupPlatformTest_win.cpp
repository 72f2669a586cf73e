// The Windows platform of the installer under Wine: the registry, resources of the
// program and of a module loaded as data, drives and the library probe.
#include "installer/setupPlatform.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
// Runs the real Windows platform object against the live registry, the resources linked into this
// test program, the drives and real processes. The fixture writes three values of different types
// below HKEY_CURRENT_USER before each of its tests and removes them afterwards, so those tests may
// overwrite them freely. The other tests need no registry key. The tests spell this path again as
// char16_t text, so a change here must be repeated there.
const wchar_t *TestKey = L"Software\\Vorlix2Tests\\Setup";

class SetupPlatformWinTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    HKEY key;
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without its
    // key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TestKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    const wchar_t path[] = L"D:\\Games\\Tolvance";
    // sizeof counts the closing zero too, which the registry expects to be stored with string
    // types.
    RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE *>(path), sizeof(path));
    const wchar_t expand[] = L"%TEMP%\\x";
    RegSetValueExW(key, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(expand), sizeof(expand));
    DWORD number = 7;
    RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof(number));
    RegCloseKey(key);
  }
  // Only its own key: other test programs running beside use keys of their own below the
  // same parent, which goes only once it is empty.
  void TearDown() override
  {
    RegDeleteTreeW(HKEY_CURRENT_USER, TestKey);
    // RegDeleteKeyW refuses a key that still has subkeys, and that refusal is deliberately not
    // checked.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Vorlix2Tests");
  }
};

// Gives the test program's own path, so that it can also be opened as if it were another module.
// The cast relies on wchar_t having 16 bits on Windows, and the path has to be shorter than
// MAX_PATH.
WString ProgramPath()
{
  wchar_t buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return WString(reinterpret_cast<const char16_t *>(buffer), length);
}
} // namespace

TEST_F(SetupPlatformWinTest, RegistryStringsAreReadWithinTheirLimit)
{
  ISetupPlatform &platform = SetupPlatform();
  WString value;
  ASSERT_TRUE(platform.ReadRegistryString(RegistryRoot::CurrentUser, u"Software\\Vorlix2Tests\\Setup", u"Path", 260, value));
  EXPECT_EQ(value, u"D:\\Games\\Tolvance");
  ASSERT_TRUE(platform.ReadRegistryString(RegistryRoot::CurrentUser, u"Software\\Vorlix2Tests\\Setup", u"Expand", 260, value));
  EXPECT_EQ(value, u"%TEMP%\\x") << "read as stored, not expanded";
  // The path has 17 characters, so a limit of 5 makes the read fail instead of returning a
  // shortened path.
  EXPECT_FALSE(platform.ReadRegistryString(RegistryRoot::CurrentUser, u"Software\\Vorlix2Tests\\Setup", u"Path", 5, value));
  // The value exists but is a REG_DWORD, and a number is not turned into text.
  EXPECT_FALSE(platform.ReadRegistryString(RegistryRoot::CurrentUser, u"Software\\Vorlix2Tests\\Setup", u"Number", 260, value));
  EXPECT_FALSE(platform.ReadRegistryString(RegistryRoot::CurrentUser, u"Software\\Vorlix2Tests\\None", u"Path", 260, value));
  // The same path below the other root finds nothing, which shows that the root argument is
  // honoured.
  EXPECT_FALSE(platform.ReadRegistryString(RegistryRoot::LocalMachine, u"Software\\Vorlix2Tests\\Setup", u"Path", 260, value));
}

TEST_F(SetupPlatformWinTest, RegistryValuesOfAnyTypeComeBackWhole)
{
  ISetupPlatform &platform = SetupPlatform();
  const WString key = u"Software\\Vorlix2Tests\\Setup";
  RegistryData number, expand;
  ASSERT_TRUE(platform.ReadRegistryData(RegistryRoot::CurrentUser, key, u"Number", number));
  EXPECT_EQ(number.type, uint32_t(REG_DWORD));
  // The DWORD 7 comes back as its four stored bytes, lowest first, without any conversion.
  EXPECT_EQ(number.bytes, std::string("\7\0\0\0", 4));
  ASSERT_TRUE(platform.ReadRegistryData(RegistryRoot::CurrentUser, key, u"Expand", expand));
  EXPECT_EQ(expand.type, uint32_t(REG_EXPAND_SZ));
  // Written over, then put back with its type and bytes.
  ASSERT_TRUE(platform.WriteRegistryString(RegistryRoot::CurrentUser, key, u"Expand", u"plain"));
  // Both type and bytes come from the earlier read, so a REG_EXPAND_SZ value must not return as an
  // ordinary string.
  ASSERT_TRUE(platform.WriteRegistryData(RegistryRoot::CurrentUser, key, u"Expand", expand));
  RegistryData back;
  ASSERT_TRUE(platform.ReadRegistryData(RegistryRoot::CurrentUser, key, u"Expand", back));
  EXPECT_EQ(back.type, expand.type);
  EXPECT_EQ(back.bytes, expand.bytes);
  EXPECT_FALSE(platform.ReadRegistryData(RegistryRoot::CurrentUser, key, u"Missing", back));
  // Never into a key that is not there: a rollback must not make a deleted key again.
  EXPECT_FALSE(platform.WriteRegistryData(RegistryRoot::CurrentUser, key + u"\\Gone", u"Number", number));
  // A write could report failure and still have created the key. That the subkeys cannot be
  // counted shows that it is not there.
  uint32_t subkeys = 0;
  EXPECT_FALSE(platform.GetRegistrySubkeyCount(RegistryRoot::CurrentUser, key + u"\\Gone", subkeys));
}

TEST(SetupPlatformWin, ResourcesComeFromTheProgramOrAModuleLoadedAsData)
{
  ISetupPlatform &platform = SetupPlatform();
  const void *data = nullptr;
  uint32_t size = 0;
  // An empty module name means the running program. The data carry no closing zero, so the text is
  // built from the pointer together with the size.
  ASSERT_TRUE(platform.FindResourceData(u"", u"SETUP.DAT", data, size));
  EXPECT_EQ(std::string(static_cast<const char *>(data), size), "L:256\r\nA:Resource game\r\n");
  EXPECT_FALSE(platform.FindResourceData(u"", u"SETUP.NONE", data, size));

  // Naming the program by its path takes the route for other modules, with a file that is sure to
  // exist.
  ASSERT_TRUE(platform.FindResourceData(ProgramPath(), u"SETUP.CSV", data, size));
  EXPECT_EQ(std::string(static_cast<const char *>(data), size).substr(0, 8), "LANGUAGE");
  EXPECT_FALSE(platform.FindResourceData(u"C:\\no\\such\\pack.exe", u"SETUP.DAT", data, size));
}

TEST(SetupPlatformWin, DrivesLanguageAndTheLibraryProbe)
{
  ISetupPlatform &platform = SetupPlatform();
  std::vector<WString> roots = platform.GetDriveRoots();
  ASSERT_FALSE(roots.empty());
  EXPECT_NE(std::find(roots.begin(), roots.end(), u"C:\\"), roots.end());
  WString label;
  platform.GetVolumeLabel(u"C:\\", label); // any answer, no crash
  EXPECT_NE(platform.GetUserDefaultLanguageId(), 0);
  // Starting at 1, not 0, lets the last check on version show that a failed probe leaves it
  // untouched.
  uint32_t version = 1, revision = 1;
  EXPECT_FALSE(platform.QueryDirectXVersion(u"C:\\no\\such\\dsetup.dll", version, revision));
  // This library does load, unlike the one before, so the failure has to come from looking up the
  // entry.
  EXPECT_FALSE(platform.QueryDirectXVersion(u"kernel32.dll", version, revision)) << "a library without the entry";
  EXPECT_EQ(version, 1u);
  WString folder;
  EXPECT_TRUE(platform.GetSpecialFolder(SpecialFolder::CommonPrograms, folder));
  EXPECT_FALSE(folder.empty());
}

TEST(SetupPlatformWin, ProcessesStartAndAreWaitedFor)
{
  uint32_t exitCode = 0;
  WString command = u"cmd /c exit 3";
  // With no program given, the command line alone names what to start. The true asks for the wait,
  // without which the exit code 3 could not be known yet.
  ASSERT_EQ(SetupPlatform().StartProcess(u"", command, u"", true, exitCode), SetupProcessStart::Started)
    << "error " << GetLastError();
  EXPECT_EQ(exitCode, 3u);
  // A missing program has a result of its own, so a caller can tell it from other failures to
  // start.
  EXPECT_EQ(SetupPlatform().StartProcess(u"C:\\no\\such.exe", u"", u"", true, exitCode), SetupProcessStart::NotFound);
}

TEST(SetupPlatformWin, TheMachineAccessCheckAnswersAndLeavesTheThreadItsOwn)
{
  bool writable = SetupPlatform().CanWriteMachineFiles();
  // Wine's user belongs to the administrators, who may write both places.
  EXPECT_TRUE(writable);
  // A second call must agree with the first, which it might not if the first had left the thread
  // with another identity.
  EXPECT_EQ(SetupPlatform().CanWriteMachineFiles(), writable);
  HANDLE token = nullptr;
  // A thread that impersonates nobody has no token of its own, so the open must fail with
  // ERROR_NO_TOKEN. Keep the check of GetLastError directly after it, as another system call could
  // replace the code.
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) << "the impersonation was reverted";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_TOKEN));
  // Reached with a handle only when the expectation above has failed; it keeps that case from
  // leaking the token.
  if (token) CloseHandle(token);
}
