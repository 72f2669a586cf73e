// setup.exe end to end under Wine, as its own process, driven by window messages the way
// a user's clicks and typing arrive: a whole installation from a container the test makes
// (script, table, file list and the embedded data bank with pictures as resources, a BANK
// trailer with banked and gzip files, plain and gzip files beside it, setup.crc), removed
// again by the uninstall program the registry names; a cancel during a large file rolled
// back; a missing second disc asked for and found once a drive of the prefix holds it.
// Our stand-ins take the DirectX, OpenAL, Game Explorer, firewall and uninstall calls.
#include "base/Debugging/crc32.hpp"
#include "base/tests/support/bankWriter.hpp"
#include "base/tests/support/startProcess_win.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupString.hpp"
#include "installer/tests/support/bitmapBytes.hpp"
#include "installer/tests/support/firewallStandin_win.hpp"
#include "installer/tests/support/gzipBytes.hpp"

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// Control ids of setup's windows (installer/app/res/setupResource.h).
constexpr int kNext = 0x3024;
// The ids also tell the windows apart. A sheet has kNext; its welcome page holds kAllUsers, its
// folder page kDirEdit and its copying page kProgress, with the current target in kCopyTo. A
// dialog with kResultMessage is the result and one with kDiscText the request for a disc. An id
// that turned up in a second kind of window would send the simulated user down the wrong branch.
constexpr int kCopyTo = 1010, kDirEdit = 1011, kDirPicture = 1015, kAllUsers = 1036, kWelcomePicture = 1038;
constexpr int kResultMessage = 1033, kDiscText = 1035, kProgress = 1008;
// The text of a message box.
constexpr int kMessageText = 0xFFFF;

std::string Utf8(const std::wstring &text)
{
  // wchar_t is 16 bits wide on Windows, so its buffer can be read as char16_t without converting a
  // character.
  return WideToUtf8(WString(reinterpret_cast<const char16_t *>(text.data()), text.size()));
}

// An unset variable gives an empty string. So does a value too long for the buffer: the call then
// returns the size it needs, which is at least MAX_PATH, and nothing of the buffer is used. SetUp
// tells a missing setting by that empty string.
std::wstring EnvironmentFolder(const wchar_t *name)
{
  wchar_t value[MAX_PATH] = {};
  DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  std::wstring folder(value, length < MAX_PATH ? length : 0);
  // The tests join paths with backslashes and compare them as text with what setup writes into the
  // registry and the log, so slashes from the build's environment are turned first.
  for (wchar_t &c : folder)
    if (c == L'/') c = L'\\';
  return folder;
}

// CSIDL_FLAG_CREATE makes the folder when the prefix does not have it yet. If the call fails, the
// zeroed buffer gives an empty path.
std::wstring ShellFolder(int id)
{
  wchar_t path[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, id | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// A file that is missing or cannot be opened reads as an empty string. A comparison with known,
// non-empty contents therefore also proves that the file exists, and Journal has no lines as long
// as nothing was journalled.
std::string ReadBytes(const std::wstring &path)
{
  std::ifstream in(fs::path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes the parent folders as needed and replaces a file that is there, so a test can lay out deep
// paths in one call and write a second version over the first.
void WriteBytes(const std::wstring &path, const std::string &bytes)
{
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(fs::path(path), std::ios::binary | std::ios::trunc) << bytes;
}

// True for a file and for a folder; the tests use it for both.
bool Exists(const std::wstring &path)
{
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A null name reads the key's default value, as the file type test does. A missing key, a missing
// value, a number or a text longer than the buffer all give the marker, which makes a failed
// comparison show at once that there was no such text.
std::wstring RegistryText(HKEY root, const std::wstring &key, const wchar_t *name)
{
  wchar_t text[1024] = {};
  DWORD size = sizeof(text);
  if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return text;
}

bool KeyExists(HKEY root, const std::wstring &key)
{
  // A key that cannot be opened for reading counts as missing, whatever the reason.
  HKEY opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  ::RegCloseKey(opened);
  return true;
}

// Every key and value below the key (the key itself included), each value with its type
// and bytes; empty when the key is missing.
std::map<std::string, std::string> RegistryTree(HKEY root, const std::wstring &key)
{
  std::map<std::string, std::string> tree;
  HKEY opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return tree;
  // The key has an entry of its own, so a key without values still shows up in a comparison of two
  // trees.
  tree[Utf8(key)] = "<key>";
  for (DWORD i = 0;; ++i)
  {
    wchar_t name[16384];
    // Both lengths go in as the room in the buffers and come out as the lengths used, so they are
    // set afresh in each round. A value above 4096 bytes ends the loop just as the end of the list
    // does; the keys compared must hold short values.
    DWORD nameLength = 16384, type = 0, size = 4096;
    BYTE data[4096];
    if (::RegEnumValueW(opened, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    // The map's key is the registry path, a colon and the value's name; the map's value is the
    // type as a decimal number, a colon and the raw bytes. A text value Last below Software\X
    // gives the entry "Software\X:Last" starting with "1:", REG_SZ being 1. RegistryString builds
    // the same form for expected values.
    tree[Utf8(key) + ":" + Utf8(std::wstring(name, nameLength))] =
      std::to_string(type) + ":" + std::string(reinterpret_cast<const char *>(data), size);
  }
  // The names are gathered first and the key is closed before the recursion, so one key at a time
  // is open however deep the tree goes.
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i)
  {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (::RegEnumKeyExW(opened, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, nameLength);
  }
  ::RegCloseKey(opened);
  // The entries begin with the full path of their key, so the maps of two subkeys share no name
  // and merge loses nothing.
  for (const std::wstring &subkey : subkeys) tree.merge(RegistryTree(root, key + L"\\" + subkey));
  return tree;
}

// A string value as the registry holds it: its type and its bytes with the final zero.
std::string RegistryString(const std::wstring &text)
{
  // The length counts the final zero, as the registry's data does: "ab" gives "1:" and then 6
  // bytes, three characters of two bytes.
  return std::to_string(REG_SZ) + ":" +
         std::string(reinterpret_cast<const char *>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// The installer's fixtures in the test data.
std::wstring InstallerTestData()
{
  return EnvironmentFolder(L"VX_TESTDATA_DIR") + L"\\installer";
}

// The fixture's localisation table.
std::wstring TableFile()
{
  return InstallerTestData() + L"\\setup.csv";
}

std::string CrcLine(const std::string &name, const std::string &bytes)
{
  // The form is the name, a blank, the CRC as eight hexadecimal digits and a line end. The buffer
  // bounds the line to 299 characters, ample for the short names used here.
  char line[300];
  std::snprintf(line, sizeof(line), "%s %08X\r\n", name.c_str(), Crc32::Of(bytes.data(), bytes.size()));
  return line;
}

// Raw-data resources added to a program or library file.
bool AddResources(const std::wstring &module, const std::vector<std::pair<std::wstring, std::string>> &resources)
{
  // FALSE keeps the resources the module already has; setup.exe needs its own dialogs beside the
  // ones added.
  HANDLE update = ::BeginUpdateResourceW(module.c_str(), FALSE);
  if (!update) return false;
  // Once one resource fails the rest are skipped, and the end of the update is told to discard
  // everything. The file thus gets the whole set or stays as it was.
  bool ok = true;
  for (const auto &[name, bytes] : resources)
    ok = ok && ::UpdateResourceW(update, MAKEINTRESOURCEW(10), name.c_str(), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                 const_cast<char *>(bytes.data()), DWORD(bytes.size()));
  return ::EndUpdateResourceW(update, !ok) && ok;
}

// The text of a window of another process (its message, not the cached caption).
std::wstring TextOf(HWND window)
{
  // The messages to setup's windows go out with a time limit, so a setup that hangs cannot hang
  // the test with it; Drive can then still reach its own timeout.
  DWORD_PTR length = 0;
  if (!window || !::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return L"";
  // One character more than the reported length, for the final zero that WM_GETTEXT writes. The
  // text is cut afterwards to the count really copied, which also covers a text that changed
  // between the two messages; a timeout leaves that count at 0 and the result empty.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, length + 1, LPARAM(text.data()), SMTO_ABORTIFHUNG, 2000, &got);
  text.resize(got);
  return text;
}

// The visible dialog windows of the process.
std::vector<HWND> DialogsOf(DWORD process)
{
  // EnumWindows takes a plain function, so the lambda can capture nothing; the process looked for
  // and the list of finds travel through its LPARAM instead.
  struct Search
  {
    DWORD process;
    std::vector<HWND> found;
  } search{process, {}};
  ::EnumWindows(
    [](HWND window, LPARAM data) -> BOOL {
      auto *search = reinterpret_cast<Search *>(data);
      DWORD owner = 0;
      ::GetWindowThreadProcessId(window, &owner);
      wchar_t name[16] = {};
      ::GetClassNameW(window, name, 16);
      // #32770 is the system's class for dialogs, which message boxes and the wizard's sheet
      // share. EnumWindows lists top-level windows, so the pages inside the sheet do not appear
      // here; CurrentPage asks the sheet for them.
      if (owner == search->process && ::IsWindowVisible(window) && ::lstrcmpW(name, L"#32770") == 0)
        search->found.push_back(window);
      // TRUE keeps the enumeration going; FALSE would stop it at the first window.
      return TRUE;
    },
    LPARAM(&search));
  return search.found;
}

// Null when the sheet has no page yet or does not answer in time. Callers take that as a reason to
// look again in the next round, not as an error.
HWND CurrentPage(HWND sheet)
{
  DWORD_PTR page = 0;
  ::SendMessageTimeoutW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_ABORTIFHUNG, 2000, &page);
  return reinterpret_cast<HWND>(page);
}

bool HasImage(HWND dialog, int id)
{
  // Starts at 0, so a control that does not answer counts as one without a picture.
  DWORD_PTR image = 0;
  ::SendMessageTimeoutW(::GetDlgItem(dialog, id), STM_GETIMAGE, IMAGE_BITMAP, 0, SMTO_ABORTIFHUNG, 2000, &image);
  return image != 0;
}

// A click, posted as the user's arrives: the click may open a modal window there.
void Click(HWND dialog, int id)
{
  ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Drive letters of the prefix, made and taken back through Wine's mount manager the way its
// configuration program does it: the letter names a folder of the host, whose label is
// in the file ".windows-label" at its root.
struct WineUnixDrive
{
  // The request is this structure followed by its strings, and the offsets count bytes from the
  // start of the structure. The order and widths of the fields are the layout the mount manager
  // reads, 32 bytes in all, so they must not be rearranged.
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

bool DefineUnixDrive(wchar_t letter, const std::string &unixFolder)
{
  // Room for the structure, the path and its final zero. For "/mnt/disc", nine characters, that is
  // 32 + 9 + 1 = 42 bytes, with the path at offset 32. The zero fill supplies the terminator and
  // leaves the unused fields and offsets at 0.
  std::vector<char> request(sizeof(WineUnixDrive) + unixFolder.size() + 1, '\0');
  auto *drive = reinterpret_cast<WineUnixDrive *>(request.data());
  drive->size = ULONG(request.size());
  drive->letter = letter;
  // An empty folder leaves type and mount point at 0, which takes the letter back; TearDown calls
  // it that way.
  if (!unixFolder.empty())
  {
    drive->type = DRIVE_FIXED;
    drive->mountPointOffset = sizeof(WineUnixDrive);
    std::copy(unixFolder.begin(), unixFolder.end(), request.begin() + sizeof(WineUnixDrive));
  }
  HANDLE manager = ::CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  BOOL done = ::DeviceIoControl(manager, kDefineUnixDrive, request.data(), DWORD(request.size()), nullptr, 0, &returned,
                                nullptr);
  ::CloseHandle(manager);
  // The result says whether the manager accepted the request. Setup may notice the new drive
  // later, so the disc test goes on polling after this.
  return done != FALSE;
}

std::string UnixPath(const std::wstring &path)
{
  using Convert = char *(CDECL *)(const wchar_t *);
  // The function is an export of Wine's kernel32 and is missing on Windows itself, so it is looked
  // up at run time. Without it the path is empty, and the disc test stops with its own message.
  // The step through void * keeps the compiler from warning about the change of function type.
  auto convert = reinterpret_cast<Convert>(
    reinterpret_cast<void *>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return std::string();
  char *unix = convert(path.c_str());
  std::string text = unix ? unix : "";
  // Wine allocates the name on the process heap and leaves freeing it to the caller; the text has
  // been copied by then.
  if (unix) ::HeapFree(::GetProcessHeap(), 0, unix);
  return text;
}

// Every folder and file below the folder, each file with its bytes (a program by its size
// and CRC, so that a difference stays readable).
std::map<std::string, std::string> TreeOf(const std::wstring &folder)
{
  std::map<std::string, std::string> tree;
  std::error_code error;
  // With the error code given, the iterator does not throw: a folder that is missing yields an
  // empty map, which tests can compare with another tree.
  for (fs::recursive_directory_iterator it(fs::path(folder), error), end; !error && it != end; it.increment(error))
  {
    std::string bytes = it->is_directory() ? "<folder>" : ReadBytes(it->path().wstring());
    // Up to 4096 bytes the contents stand in the map as they are; a longer file is replaced by its
    // size and CRC. A folder has a marker in place of bytes, so an empty folder left behind makes
    // two trees differ.
    if (bytes.size() > 4096)
    {
      char text[64];
      std::snprintf(text, sizeof(text), "<%zu bytes, CRC %08X>", bytes.size(), Crc32::Of(bytes.data(), bytes.size()));
      bytes = text;
    }
    tree[Utf8(it->path().wstring())] = bytes;
  }
  return tree;
}

// A sparse file of that many bytes.
void MakeLargeFile(const std::wstring &path, int64_t bytes)
{
  HANDLE big = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A failed ASSERT leaves this helper, not the test that called it, so the caller goes on without
  // the file and its later checks fail too.
  ASSERT_NE(big, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  // Setting the end of the file behind the last byte written gives it its length without writing
  // any contents, so a file of hundreds of megabytes is there at once.
  size.QuadPart = bytes;
  ::SetFilePointerEx(big, size, nullptr, FILE_BEGIN);
  ::SetEndOfFile(big);
  ::CloseHandle(big);
}

// Runs setup as a child process and plays its user. SetUp makes a folder tree for the run, Start
// launches the program into _process, and Drive polls its dialogs and hands them to a callback,
// usually Wizard and then Result. These note what they saw in the fields for the test to check
// afterwards. TearDown ends what still runs and removes the files, keys and drive letter. A test
// that starts a second run must first close and clear _process.
class SetupEndToEndTest : public ::testing::Test
{
protected:
  // A game of one file beside setup, with the script given and the installer's table.
  void LayOutGame(const std::string &script)
  {
    WriteBytes(_source + L"\\game.exe", "the game");
    WriteBytes(_source + L"\\setup.dat", script);
    WriteBytes(_source + L"\\setup.csv", ReadBytes(TableFile()));
  }

  void SetUp() override
  {
    _setupBin = EnvironmentFolder(L"VX_SETUP_BIN");
    _standins = EnvironmentFolder(L"VX_STANDIN_BIN");
    ASSERT_FALSE(_setupBin.empty()) << "VX_SETUP_BIN names setup.exe's folder";
    ASSERT_FALSE(_standins.empty()) << "VX_STANDIN_BIN names the stand-ins' folder";
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders. The tests of one program share the name one after another, which works because
    // TearDown removes the folder.
    _root = std::wstring(temp) + L"vx_setup_e2e_" + std::to_wstring(::GetCurrentProcessId());
    _source = _root + L"\\source";
    _journal = _root + L"\\journal";
    // The blank in the name is wanted: it shows whether setup quotes the path in the uninstall
    // command. Tests may put another folder in _install before they start setup, since Wizard
    // types whatever it holds then.
    _install = _root + L"\\Install Folder";
    fs::create_directories(fs::path(_source));
    fs::create_directories(fs::path(_journal));
    ::SetEnvironmentVariableW(L"VX_STANDIN_DIR", _journal.c_str());
    _programs = ShellFolder(CSIDL_PROGRAMS);
    _desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    // The uninstall log removes the folders of the shortcuts when they are empty; these
    // files keep the prefix's own folders.
    for (const std::wstring &folder : {_programs, _desktop}) WriteBytes(folder + L"\\vx_keep.txt", "keep");
  }

  void TearDown() override
  {
    // A test that stops at a failed ASSERT can leave setup running. The programs are ended before
    // the folders go, because Windows does not delete the file of a running program. Handles a
    // test has already closed must have been cleared, or they would be closed twice here.
    if (_process.hProcess)
    {
      if (::WaitForSingleObject(_process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(_process.hProcess, 99);
      ::CloseHandle(_process.hProcess);
      ::CloseHandle(_process.hThread);
    }
    if (_game.hProcess)
    {
      ::TerminateProcess(_game.hProcess, 0);
      ::WaitForSingleObject(_game.hProcess, 30000);
      ::CloseHandle(_game.hProcess);
      ::CloseHandle(_game.hThread);
    }
    // The letter is set as soon as a test picks it, before the drive is mapped, so the mapping is
    // taken back even if the test stops in between.
    if (_driveLetter) DefineUnixDrive(_driveLetter, std::string());
    FirewallStandin::UnregisterFirewallServer();
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vorlix2Tests");
    // The cleanup names keys, groups and uninstall entries one by one. A test that brings a new
    // name must add it here or remove it itself, as the one with the Vorlix2 Hold group does.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      for (const wchar_t *key : {L"Software\\Vorlix2Tests Shared", L"Software\\Kestrel Example"})
        ::RegDeleteTreeW(root, key);
    for (const wchar_t *key : {L".vx2test", L"Vorlix2Tests.Map"}) ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
    for (const wchar_t *id : {L"Vorlix2TestsE2E", L"Vorlix2TestsCancel", L"Vorlix2TestsHold", L"Vorlix2TestsAgain",
                              L"Vorlix2TestsShared", L"Vorlix2TestsRunning", L"KestrelExample"})
      ::RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                       (std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + id).c_str());
    // With an error code the calls do not throw on something already gone, which is the normal
    // case after a successful uninstall.
    std::error_code ignored;
    fs::remove_all(fs::path(_programs + L"\\Vorlix2 E2E"), ignored);
    fs::remove_all(fs::path(_programs + L"\\Vorlix2 Again"), ignored);
    for (const wchar_t *group : {L"\\Vorlix2 Shared", L"\\Vorlix2 Running", L"\\Kestrel Example"})
      fs::remove_all(fs::path(_programs + group), ignored);
    fs::remove(fs::path(_desktop + L"\\Zephra E2E.lnk"), ignored);
    for (const std::wstring &folder : {_programs, _desktop}) fs::remove(fs::path(folder + L"\\vx_keep.txt"), ignored);
    fs::remove_all(fs::path(_root), ignored);
  }

  void Place(const wchar_t *standin, const std::wstring &target)
  {
    fs::create_directories(fs::path(target).parent_path());
    // FALSE lets the copy replace a file from an earlier step.
    ASSERT_TRUE(::CopyFileW((_standins + L"\\" + standin).c_str(), target.c_str(), FALSE)) << Utf8(target);
  }

  std::vector<std::string> Journal() const
  {
    std::istringstream text(ReadBytes(_journal + L"\\journal.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  bool Journalled(const std::string &part) const
  {
    // Looks for the part anywhere in a line, so a test can ask for "uninstalled " without knowing
    // the path that follows.
    for (const std::string &line : Journal())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  // Starts the program with the arguments in the folder.
  void Start(const std::wstring &program, const std::wstring &arguments, const std::wstring &folder)
  {
    // The program and its path are quoted because folders may contain blanks. Callers quote paths
    // in the arguments themselves, which gives a line such as "C:\a b\setup.exe" "C:\a
    // b\pack.exe".
    const std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::vector<DWORD> errors;
    if (StartProcess(program.c_str(), line, false, folder.c_str(), startup, _process, &errors)) return;
    std::string codes;
    for (DWORD error : errors) codes += " " + std::to_string(error);
    // FAIL leaves Start, not the test, and the message lists the error codes StartProcess
    // collected.
    FAIL() << Utf8(line) << " did not start; errors:" << codes;
  }

  // Offers every visible dialog of setup to the user every 50 ms until setup ends; its exit
  // code, or -1 when the time ran out. A message box the user does not take is written
  // down and closed.
  int Drive(const std::function<bool(HWND)> &user, DWORD timeoutMs = 120000)
  {
    const DWORD start = ::GetTickCount();
    // A box stays visible until setup has handled the posted click, so the next round may meet it
    // again. The set keeps it from being written down twice.
    std::set<HWND> closed;
    // The wait is both the test for setup's end and the pause of 50 ms between two looks at its
    // windows.
    while (::WaitForSingleObject(_process.hProcess, 50) == WAIT_TIMEOUT)
    {
      // The subtraction is unsigned, so the elapsed time stays right even when the tick counter
      // wraps round to 0 in between.
      if (::GetTickCount() - start > timeoutMs)
      {
        ADD_FAILURE() << "setup did not end in time";
        ::TerminateProcess(_process.hProcess, 99);
        break;
      }
      for (HWND dialog : DialogsOf(_process.dwProcessId))
      {
        // The callback comes first, so a test can claim a message box it expects. When it returns
        // false, a window with a message text is treated as unexpected and closed; other windows
        // are left alone.
        if (user(dialog) || closed.count(dialog)) continue;
        HWND text = ::GetDlgItem(dialog, kMessageText);
        if (!text) continue;
        closed.insert(dialog);
        _unexpected.push_back(Utf8(TextOf(text)));
        // Presses the first of these buttons the box has. A question with Yes and No is thus
        // answered No, so an unforeseen question about cancelling does not end the installation.
        for (int button : {IDOK, IDNO, IDCANCEL})
          if (::GetDlgItem(dialog, button))
          {
            Click(dialog, button);
            break;
          }
      }
    }
    DWORD code = DWORD(-1);
    ::GetExitCodeProcess(_process.hProcess, &code);
    // The tests expect 0 for a finished installation, 1 for an internal error such as an
    // unreadable script, 2 for a cancel by the user and 3 for an installation that failed.
    return int(code);
  }

  // The user of the wizard: Next on the welcome page, the folder typed and Next, and on the
  // pages after it what `later` does; true for a window it took.
  bool Wizard(HWND dialog, const std::function<void(HWND sheet, HWND page)> &later = nullptr)
  {
    // Next tells the sheet from the other dialogs. False passes the window on to the next handler,
    // while a sheet whose page is not known yet still counts as taken. `later` runs again in every
    // round spent on a later page, so it has to remember by itself what it has done.
    if (!::GetDlgItem(dialog, kNext)) return false;
    HWND page = CurrentPage(dialog);
    if (!page) return true;
    if (::GetDlgItem(page, kAllUsers))
    {
      // The click is posted, so the same page can still be current in the next round. Acting once
      // for each page window keeps a second Next from falling on the page that follows.
      if (_acted.insert(page).second)
      {
        // The picture is asked for before the click, while the page is certain to be there.
        _welcomePicture = HasImage(page, kWelcomePicture);
        Click(dialog, kNext);
      }
    }
    else if (::GetDlgItem(page, kDirEdit))
    {
      if (_acted.insert(page).second)
      {
        _folderPicture = HasImage(page, kDirPicture);
        // The folder is sent and not posted: the edit control has taken the text before the click
        // on Next is posted, so setup reads the new folder.
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(::GetDlgItem(page, kDirEdit), WM_SETTEXT, 0, LPARAM(_install.c_str()), SMTO_ABORTIFHUNG,
                              2000, &ignored);
        Click(dialog, kNext);
      }
    }
    else if (later)
      later(dialog, page);
    return true;
  }

  // The result dialog: its labels noted, OK pressed.
  bool Result(HWND dialog)
  {
    if (!::GetDlgItem(dialog, kResultMessage)) return false;
    // The title is read before OK is posted, since the dialog may be gone by the next round. Later
    // sightings of the same dialog still return true, which keeps Drive from looking at it.
    if (_acted.insert(dialog).second)
    {
      _resultTitle = Utf8(TextOf(dialog));
      Click(dialog, IDOK);
    }
    return true;
  }

  // A container of the installation: resources, then the BANK trailer with its parts.
  void MakeContainer(const std::wstring &path, const std::vector<std::pair<std::wstring, std::string>> &resources,
                     const std::vector<std::string> &parts)
  {
    // The order matters: updating the resources rewrites the program file, so the trailer, which
    // lies behind the program's end, is put on last.
    ASSERT_TRUE(::CopyFileW((_setupBin + L"\\setup.exe").c_str(), path.c_str(), FALSE));
    ASSERT_TRUE(AddResources(path, resources)) << "the resources written into " << Utf8(path);
    // The file is read whole before WriteBytes opens it for writing, because arguments are
    // evaluated before the call. Without parts the container carries resources alone and no
    // trailer.
    if (!parts.empty()) WriteBytes(path, BankContainer(ReadBytes(path), parts));
  }

  // setup.exe beside the source files run to its end by a user who only goes on; its exit code.
  int InstallFromSource()
  {
    // Windows may give a handle value of the first run to a window of the second. A value left in
    // the set would make Wizard skip that page and wait until the timeout.
    _acted.clear();
    Start(_setupBin + L"\\setup.exe", L"", _source);
    const int code = Drive([&](HWND dialog) { return Wizard(dialog) || Result(dialog); });
    ::CloseHandle(_process.hProcess);
    ::CloseHandle(_process.hThread);
    // Cleared after closing, so neither the next Start nor TearDown meets handles that are no
    // longer valid.
    _process = {};
    return code;
  }

  // Runs the uninstall program the registry names and waits until it has carried out its log.
  void Uninstall(const std::wstring &uninstallString)
  {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION uninstaller = {};
    // CreateProcessW may write into the command line, so it gets a copy it can change. No program
    // name is passed separately: Windows takes it from the line itself, which puts the quotes in
    // the registry value to the test as well.
    std::wstring commandLine = uninstallString;
    // The current folder lies outside the installation, because Windows cannot remove a folder
    // that a process has as its current one.
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, _root.c_str(),
                                 &startup, &uninstaller));
    ::WaitForSingleObject(uninstaller.hProcess, 30000);
    ::CloseHandle(uninstaller.hProcess);
    ::CloseHandle(uninstaller.hThread);
    // The end of the process started does not prove that the log has been carried out, so the
    // journal is polled as well, for up to 300 times 100 ms, that is 30 seconds.
    for (int wait = 0; wait < 300 && !Journalled("uninstalled "); ++wait) ::Sleep(100);
    ASSERT_TRUE(Journalled("uninstalled "));
  }

  std::wstring _setupBin, _standins, _root, _source, _journal, _install, _programs, _desktop;
  PROCESS_INFORMATION _process = {};
  // The installed game, while the user runs it.
  PROCESS_INFORMATION _game = {};
  // The pages and dialogs that have been answered. Wizard, Result and some of the tests' own
  // handlers share the set, which works because a window handle stands for one window at a time.
  std::set<HWND> _acted;
  // The texts of the message boxes no handler claimed, in the order they appeared. Tests check
  // that it is empty or holds exactly the errors they provoke.
  std::vector<std::string> _unexpected;
  bool _welcomePicture = false, _folderPicture = false;
  std::string _resultTitle;
  // 0 means that no letter was taken; TearDown leaves the drives alone then.
  wchar_t _driveLetter = 0;
};
} // namespace

TEST_F(SetupEndToEndTest, AUserInstallsTheGameAndTheUninstallerNamedInTheRegistryRemovesIt)
{
  // The files: plain beside setup, gzip beside it, banked in the trailer's two parts, one
  // gzip entry, and one in a resource of its own.
  const std::string game = "the game's program", readme = std::string(5000, 'r') + "read me";
  // The second text is 70010 bytes long when inflated, more than 64 KiB, while the one beside
  // setup has 5007.
  const std::string a = "entry a", b = std::string(70000, 'b') + "inflated b", c = "resource c";
  const std::string one = "map one", two = "map two";
  WriteBytes(_source + L"\\game.exe", game);
  WriteBytes(_source + L"\\readme.txt.gz", GzipMember(readme));
  Place(L"vxUninstallStandin.exe", _source + L"\\uninst.exe");
  Place(L"GameuxInstallHelper.dll", _source + L"\\GameuxInstallHelper.dll");
  Place(L"OpenALwEAX.exe", _source + L"\\OpenALwEAX.exe");
  Place(L"dsetup.dll", _source + L"\\DirectX\\dsetup.dll");
  FirewallStandin::RegisterFirewallServer(_standins + L"\\vxFirewallStandin.dll");

  // The first two banks become the trailer's parts and are files to install. The third goes into a
  // resource and holds what setup itself needs: pictures and the CRC list.
  BankWriter first, second, data;
  first.Add("data\\a.txt", a);
  first.Add("maps\\one.map", one);
  first.Add("maps\\deep\\two.map", two);
  second.Add("data\\b.txt.gz", GzipMember(b));
  data.Add("setup.bmp", BitmapBytes(200, 70, 1));
  data.Add("data\\setupWelcome.bmp", BitmapBytes(220, 80, 2));
  data.Add("pic1.bmp", BitmapBytes(150, 40, 3));
  data.Add("pic2.bmp", BitmapBytes(150, 40, 4));
  // The CRC of a gzip file is taken over its inflated contents, while the name keeps its .gz
  // ending. A CRC over the packed bytes would not match what setup checks.
  data.Add("setup.crc", CrcLine("game.exe", game) + CrcLine("data\\a.txt", a) + CrcLine("data\\b.txt.gz", b) +
                          CrcLine("readme.txt.gz", readme) + CrcLine("data\\c.txt", c));
  // The last number says where the bytes lie: 1 and 2 are the first and second part of the
  // trailer, 0 a resource of the file's own. The two maps stand in the script merely as the folder
  // maps, so setup can find them through this list alone.
  const std::string list = FileList({{"data\\a.txt", uint32_t(a.size()), 1},
                                     {"maps\\one.map", uint32_t(one.size()), 1},
                                     {"maps\\deep\\two.map", uint32_t(two.size()), 1},
                                     {"data\\b.txt.gz", uint32_t(b.size()), 2},
                                     {"data\\c.txt", uint32_t(c.size()), 0}});
  const std::string script = "L:" + std::to_string(game.size() + readme.size() + a.size() + b.size() + c.size() + 14) +
                             "\r\n"
                             "R:Software\\Vorlix2Tests\\E2E\r\n"
                             "G:Vorlix2 E2E\r\n"
                             "U:D:uninst.exe:Vorlix2TestsE2E:Zephra E2E\r\n"
                             "A:Zephra E2E\r\n"
                             "P:pic1.bmp:1\r\n"
                             "P:pic2.bmp:1\r\n"
                             "F:uninst.exe:uninst.exe\r\n"
                             "F:GameuxInstallHelper.dll:GameuxInstallHelper.dll\r\n"
                             "F:game.exe:game.exe\r\n"
                             "F:readme.txt.gz:readme.txt\r\n"
                             "F:data\\a.txt:data\\a.txt\r\n"
                             "F:data\\b.txt.gz:data\\b.txt\r\n"
                             "F:data\\c.txt:data\\c.txt\r\n"
                             "D:maps:maps\r\n"
                             "Q:directx:silent\r\n"
                             "Q:firewall:Zephra E2E:game.exe\r\n"
                             "Q:gameexplorer:game.gdf.dll\r\n"
                             "Q:geplaytask:Play:game.exe:-window\r\n"
                             "Q:registry:Path:string:hklm:Software\\Vorlix2Tests\\E2E\\Paths:%(install_path)\\bin\r\n"
                             "S:Zephra E2E:game.exe\r\n"
                             "SD:Zephra E2E:game.exe\r\n"
                             "E:+:A:createdesktop|Desktop icon\r\n";
  const std::wstring setup = _source + L"\\setup.exe";
  MakeContainer(setup,
                {{L"SETUP.DAT", script},
                 {L"SETUP.CSV", ReadBytes(TableFile())},
                 {L"SETUP_FILE_LIST", list},
                 {L"SETUP_3RD_PARTY_AND_DATA", data.Bytes()},
                 {L"DATA\\C.TXT", c}},
                {first.Bytes(), second.Bytes()});

  Start(setup, L"", _source);
  const int exitCode = Drive([&](HWND dialog) { return Wizard(dialog) || Result(dialog); });
  EXPECT_EQ(exitCode, 0);
  // The message is built only when the check fails, and then the list has a first entry, so
  // front() is not called on an empty list.
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  EXPECT_TRUE(_welcomePicture) << "the welcome picture of the embedded bank";
  EXPECT_TRUE(_folderPicture) << "the folder page's picture of the embedded bank";
  EXPECT_EQ(_resultTitle, "Zephra E2E is installed");

  const std::wstring folder = _install + L"\\";
  EXPECT_EQ(ReadBytes(folder + L"game.exe"), game);
  EXPECT_EQ(ReadBytes(folder + L"readme.txt"), readme) << "a plain gzip file, inflated";
  EXPECT_EQ(ReadBytes(folder + L"data\\a.txt"), a);
  EXPECT_EQ(ReadBytes(folder + L"data\\b.txt"), b) << "a banked gzip entry, inflated";
  EXPECT_EQ(ReadBytes(folder + L"data\\c.txt"), c) << "a file of its own resource";
  EXPECT_EQ(ReadBytes(folder + L"maps\\one.map"), one) << "a folder walked from the file list";
  EXPECT_EQ(ReadBytes(folder + L"maps\\deep\\two.map"), two);
  EXPECT_TRUE(Exists(folder + L"uninst.exe"));

  const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlix2TestsE2E";
  const std::wstring uninstallString = RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, L"UninstallString");
  EXPECT_EQ(uninstallString, L"\"" + folder + L"uninst.exe\"") << "quoted: the folder has a blank";
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, L"DisplayName"), L"Zephra E2E");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\E2E", L"MAIN"), _install);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\E2E\\Paths", L"Path"), _install + L"\\bin");
  const std::wstring startLink = _programs + L"\\Vorlix2 E2E\\Zephra E2E.lnk", desktopLink = _desktop + L"\\Zephra E2E.lnk";
  EXPECT_TRUE(Exists(startLink));
  EXPECT_TRUE(Exists(desktopLink)) << "the ticked finish action made it";

  // Read now, because the uninstall below deletes the log with the rest of the folder.
  const std::string log = ReadBytes(folder + L"uninst.log");
  const std::string installUtf8 = Utf8(folder);
  // rfind with position 0 can find the text only at the very start, so this checks that the log
  // begins with the name of the uninstall key.
  EXPECT_EQ(log.rfind("Vorlix2TestsE2E\r\n", 0), 0u) << log;
  // Each line is searched together with its line end, so an entry that merely begins the same does
  // not pass. The identifier in the G line is padded with blanks; after the uninstall the journal
  // shows the same one with zeros in their place.
  for (const std::string &line : std::vector<std::string>{
         "F:" + installUtf8 + "game.exe", "F:" + installUtf8 + "maps\\deep\\two.map", "K:" + Utf8(uninstallKey),
        std::string("K:Software\\Vorlix2Tests\\E2E"), "G:{    1234-  AB-   5- 123-456789ABCDEF}:" + installUtf8 + "GameuxInstallHelper.dll",
        "W:" + installUtf8 + "game.exe", "F:" + Utf8(startLink), "F:" + Utf8(desktopLink), "F:" + installUtf8 + "uninst.log"})
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;

  EXPECT_TRUE(Journalled("DirectXSetupA")) << "DirectX, silent";
  EXPECT_TRUE(Journalled("OpenALwEAX.exe cmdline=")) << "OpenAL";
  EXPECT_TRUE(Journalled("Add " + installUtf8 + "game.exe | Zephra E2E | enabled=1")) << "the firewall";
  EXPECT_TRUE(Journalled("AddToGameExplorerA " + installUtf8 + "game.gdf.dll")) << "the Game Explorer";
  EXPECT_TRUE(Journalled("CreateTaskA")) << "its play task";
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  EXPECT_FALSE(Exists(std::wstring(temp) + L"Zephra E2E - Installer")) << "the work folder is gone";

  // The uninstall program the registry names removes the game by its log.
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION uninstaller = {};
  std::wstring commandLine = uninstallString;
  // Started in the test's own root, so that no process has the installation as its current folder
  // and keeps it from being removed.
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, _root.c_str(), &startup,
                               &uninstaller));
  ::WaitForSingleObject(uninstaller.hProcess, 30000);
  ::CloseHandle(uninstaller.hProcess);
  ::CloseHandle(uninstaller.hThread);
  // The process started may end before the work is done, so the journal line is awaited, for 30
  // seconds at most.
  for (int wait = 0; wait < 300 && !Journalled("uninstalled "); ++wait) ::Sleep(100);
  EXPECT_TRUE(Journalled("uninstalled " + installUtf8 + "uninst.log"));
  EXPECT_FALSE(Exists(_install)) << "files and folders are gone";

  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, uninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\E2E"));
  EXPECT_FALSE(Exists(startLink));
  EXPECT_FALSE(Exists(_programs + L"\\Vorlix2 E2E")) << "the program group went with its last shortcut";
  EXPECT_FALSE(Exists(desktopLink));
  EXPECT_TRUE(Journalled("RemoveFromGameExplorer {00001234-00AB-0005-0123-456789ABCDEF}")) << "the Game Explorer entry";
  // SetUp's vx_keep.txt lies in both folders, so the uninstall finds them not empty and must leave
  // them.
  EXPECT_TRUE(Exists(_programs) && Exists(_desktop)) << "folders that hold others' files stay";
}

TEST_F(SetupEndToEndTest, CancelDuringALargeFileRollsBackAndEndsWithTwo)
{
  // A gibibyte without content: the copy is cancelled long before its end.
  {
    HANDLE big = ::CreateFileW((_source + L"\\big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = int64_t(1) << 30;
    ::SetFilePointerEx(big, size, nullptr, FILE_BEGIN);
    ::SetEndOfFile(big);
    ::CloseHandle(big);
  }
  WriteBytes(_source + L"\\game.exe", "the game");
  // The number is the big file and the game together: 1073741824 + 8 bytes.
  const std::string script = "L:1073741832\r\n"
                             "R:Software\\Vorlix2Tests\\Cancel\r\n"
                             "U:D:uninst.exe:Vorlix2TestsCancel:Zephra Cancel\r\n"
                             "A:Zephra Cancel\r\n"
                             "F:game.exe:game.exe\r\n"
                             "F:big.bin:data\\big.bin\r\n"
                             "Q:openAL:no\r\n"
                             "Q:directx:no\r\n";
  // The container has another name than setup.exe and is passed as its argument. Script and table
  // come from its resources, while game.exe and big.bin lie beside it as files.
  const std::wstring container = _source + L"\\pack.exe";
  MakeContainer(container, {{L"SETUP.DAT", script}, {L"SETUP.CSV", ReadBytes(TableFile())}}, {});

  std::wstring targetWhenCancelled;
  bool cancelled = false, answered = false;
  std::vector<std::string> boxes;
  Start(_setupBin + L"\\setup.exe", L"\"" + container + L"\"", _source);
  const int exitCode = Drive([&](HWND dialog) {
    if (Wizard(dialog, [&](HWND sheet, HWND page) {
          // Called in each round on the copying page. The cancel waits until the big file is shown
          // as the target, so that game.exe has been dealt with and there is something to roll
          // back.
          if (cancelled || !::GetDlgItem(page, kProgress)) return;
          const std::wstring target = TextOf(::GetDlgItem(page, kCopyTo));
          if (target.find(L"big.bin") == std::wstring::npos) return;
          targetWhenCancelled = target;
          cancelled = true;
          Click(sheet, IDCANCEL);
        }))
      return true;
    HWND text = ::GetDlgItem(dialog, kMessageText);
    // A box already answered is still claimed while it is closing, or Drive would write it down as
    // unexpected. A window without a message text is handed back.
    if (!text || !_acted.insert(dialog).second) return text != nullptr;
    boxes.push_back(Utf8(TextOf(text)));
    // The first box with a Yes button is the question and gets Yes; the notice that follows gets
    // OK.
    if (!answered && ::GetDlgItem(dialog, IDYES))
    {
      answered = true;
      Click(dialog, IDYES);
    }
    else
      Click(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(exitCode, 2) << "cancelled by the user";
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  // The exact list also proves that the question came once and that no error was reported during
  // the rollback.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Do you really want to cancel the installation of Zephra Cancel?",
                                             "The installation was cancelled."}));
  EXPECT_NE(targetWhenCancelled.find(L"data\\big.bin"), std::wstring::npos) << "cancelled during the large file";
  EXPECT_FALSE(Exists(_install)) << "nothing of the game is left";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Cancel"));
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  EXPECT_FALSE(Exists(std::wstring(temp) + L"Zephra Cancel - Installer"));
}

TEST_F(SetupEndToEndTest, AMissingSecondDiscIsAskedForUntilADriveHoldsIt)
{
  // The script and the table as files beside setup; the second disc is a folder of the
  // host that a new drive letter of the prefix will name.
  const std::wstring disc = _root + L"\\disc";
  // Wine takes the volume label of a mapped folder from this file, so the new drive answers to the
  // name DISC2 in the script's C line.
  WriteBytes(disc + L"\\.windows-label", "DISC2\n");
  WriteBytes(disc + L"\\disc2.txt", "disc two");
  WriteBytes(disc + L"\\game\\data2\\d.txt", "from the second disc");
  // The C line gives the disc's label, a file to know it by and the folder its files lie in. The F
  // line after it therefore finds data2\d.txt as \game\data2\d.txt on the disc and writes it to
  // data\d.txt.
  LayOutGame("L:100\r\n"
             "R:Software\\Vorlix2Tests\\Disc\r\n"
             "A:Zephra Disc\r\n"
             "Q:openAL:no\r\n"
             "Q:directx:no\r\n"
             "F:game.exe:game.exe\r\n"
             "C:DISC2:disc2.txt:game\r\n"
             "F:data2\\d.txt:data\\d.txt\r\n");
  const std::string unixDisc = UnixPath(disc);
  ASSERT_FALSE(unixDisc.empty()) << "the host's path of the disc folder";
  // Bit 0 stands for A, bit 1 for B and so on; P is bit 15. The first letter from P to Y whose bit
  // is clear is taken.
  const DWORD used = ::GetLogicalDrives();
  for (wchar_t letter = L'P'; letter <= L'Y' && !_driveLetter; ++letter)
    if (!(used & (1u << (letter - L'A')))) _driveLetter = letter;
  ASSERT_NE(_driveLetter, 0) << "a free drive letter";

  std::wstring prompt;
  DWORD mappedAt = 0;
  HWND promptWindow = nullptr;
  Start(_setupBin + L"\\setup.exe", L"", _source);
  const int exitCode = Drive([&](HWND dialog) {
    if (Wizard(dialog) || Result(dialog)) return true;
    if (!::GetDlgItem(dialog, kDiscText)) return false;
    // The drive is mapped when the request is first seen, so setup cannot have found the disc
    // beforehand. No button is pressed then or later: the installation can go on only because
    // setup itself keeps looking for the disc.
    if (!promptWindow)
    {
      promptWindow = dialog;
      prompt = TextOf(::GetDlgItem(dialog, kDiscText));
      EXPECT_TRUE(DefineUnixDrive(_driveLetter, unixDisc)) << "the drive mapped";
      mappedAt = ::GetTickCount();
    }
    return true;
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  EXPECT_EQ(prompt, L"Please insert the disc \"DISC2\".");
  // The tick count was set in the branch of the request, so a value other than 0 shows that setup
  // did ask.
  EXPECT_NE(mappedAt, 0u);
  EXPECT_EQ(ReadBytes(_install + L"\\data\\d.txt"), "from the second disc");
  EXPECT_EQ(ReadBytes(_install + L"\\game.exe"), "the game");
}

TEST_F(SetupEndToEndTest, StopInstallingHoldsTheInstallationWhileAskedAndNoGoesOnWhereItStood)
{
  WriteBytes(_source + L"\\game.exe", "the game");
  // 256 MiB, that is 268435456 bytes; with the 8 of game.exe this makes the 268435464 of the L
  // line.
  MakeLargeFile(_source + L"\\big.bin", int64_t(256) << 20);
  const std::string script = "L:268435464\r\n"
                             "R:Software\\Vorlix2Tests\\Hold\r\n"
                             "G:Vorlix2 Hold\r\n"
                             "U:D:uninst.exe:Vorlix2TestsHold:Zephra Hold\r\n"
                             "A:Zephra Hold\r\n"
                             "F:game.exe:game.exe\r\n"
                             "F:big.bin:data\\big.bin\r\n"
                             "S:Zephra Hold:game.exe\r\n"
                             "Q:openAL:no\r\n"
                             "Q:directx:no\r\n";
  const std::wstring container = _source + L"\\pack.exe";
  MakeContainer(container, {{L"SETUP.DAT", script}, {L"SETUP.CSV", ReadBytes(TableFile())}}, {});

  bool cancelled = false, answered = false, held = false, resultShown = false;
  DWORD copiedAt = 0;
  std::vector<std::string> boxes;
  std::map<std::string, bool> whileAsked;
  const std::wstring big = _install + L"\\data\\big.bin", log = _install + L"\\uninst.log";
  Start(_setupBin + L"\\setup.exe", L"\"" + container + L"\"", _source);
  const int exitCode = Drive([&](HWND dialog) {
    if (Wizard(dialog, [&](HWND sheet, HWND page) {
          if (cancelled || !::GetDlgItem(page, kProgress)) return;
          if (TextOf(::GetDlgItem(page, kCopyTo)).find(L"big.bin") == std::wstring::npos) return;
          cancelled = true;
          Click(sheet, IDCANCEL);
        }))
      return true;
    if (Result(dialog))
    {
      resultShown = true;
      return true;
    }
    HWND text = ::GetDlgItem(dialog, kMessageText);
    // Only a box with a No button is the question. Others go back to Drive, which writes them down
    // as unexpected.
    if (!text || !::GetDlgItem(dialog, IDNO)) return false;
    if (answered) return true;
    if (!held)
    {
      held = true;
      boxes.push_back(Utf8(TextOf(text)));
    }
    // The question stays up while the large file is copied whole, and two seconds more:
    // time enough for every later step of so small an installation, were any to run.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // The size comes in two halves of 32 bits that are put together before the comparison. The
    // file in progress may be finished while the question is up; what must not happen is a step
    // after it.
    const bool whole = ::GetFileAttributesExW(big.c_str(), GetFileExInfoStandard, &data) &&
                       ((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow) == uint64_t(256) << 20;
    if (whole && !copiedAt) copiedAt = ::GetTickCount();
    // Until the whole file has been there for two seconds the question is claimed but left
    // unanswered.
    if (!copiedAt || ::GetTickCount() - copiedAt < 2000) return true;
    // The three traces are looked for before No is posted. Afterwards setup goes on and makes
    // them, so a later look would prove nothing.
    whileAsked["the log written"] = Exists(log);
    whileAsked["the product key written"] = KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Hold");
    whileAsked["the shortcut made"] = Exists(_programs + L"\\Vorlix2 Hold\\Zephra Hold.lnk");
    answered = true;
    Click(dialog, IDNO);
    return true;
  });
  // TearDown does not name this group, so it is removed here, before the ASSERT below could leave
  // the test.
  fs::remove_all(fs::path(_programs + L"\\Vorlix2 Hold"));
  EXPECT_EQ(exitCode, 0) << "No goes on to a whole installation";
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  EXPECT_EQ(boxes, std::vector<std::string>{"Do you really want to cancel the installation of Zephra Hold?"});
  ASSERT_TRUE(answered) << "the question was asked while the large file was copied";
  // A map with named entries makes a failure show which step ran too early.
  EXPECT_EQ(whileAsked, (std::map<std::string, bool>{
                          {"the log written", false}, {"the product key written", false}, {"the shortcut made", false}}))
    << "nothing after the file in progress ran while the question was up";
  EXPECT_TRUE(resultShown);
  EXPECT_TRUE(Exists(log));
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Hold", L"MAIN"), _install);
}

TEST_F(SetupEndToEndTest, ASecondRunThatFailsLeavesTheFirstInstallationAndTheUninstallLeavesNothingOfIt)
{
  // The user's own empty folder, in which the game is installed.
  const std::wstring games = _root + L"\\Games";
  fs::create_directories(fs::path(games));
  _install = games + L"\\Test";
  const std::wstring folder = _install + L"\\";
  Place(L"vxUninstallStandin.exe", _source + L"\\uninst.exe");
  // Writes the game's files with the version in their contents, so old and new bytes can be told
  // apart. The CRC line is renewed with them, as setup checks the map against it.
  auto version = [&](const std::string &v) {
    WriteBytes(_source + L"\\game.exe", "the game, " + v);
    WriteBytes(_source + L"\\data\\First Level.map", "the first level, " + v);
    WriteBytes(_source + L"\\data\\b.txt", "data b, " + v);
    WriteBytes(_source + L"\\setup.crc", CrcLine("data\\First Level.map", "the first level, " + v));
  };
  version("first version");
  // The application, a registry line and a file type come before the log is declared.
  const std::string script = "A:Zephra Again\r\n"
                             "Q:registry:Last:string:hkcu:Software\\Vorlix2Tests\\Again:%(install_path)\r\n"
                             "Q:filetype:.vx2test:Vorlix2Tests.Map:game.exe:0\r\n"
                             "L:100\r\n"
                             "R:Software\\Vorlix2Tests\\Again\r\n"
                             "G:Vorlix2 Again\r\n"
                             "U:D:uninst.exe:Vorlix2TestsAgain:Zephra Again\r\n"
                             "F:uninst.exe:uninst.exe\r\n"
                             "F:data\\First Level.map:data\\First Level.map\r\n"
                             "F:data\\b.txt:data\\b.txt\r\n"
                             "F:game.exe:game.exe\r\n"
                             "S:Zephra Again:game.exe\r\n"
                             "Q:openAL:no\r\n"
                             "Q:directx:no\r\n";
  WriteBytes(_source + L"\\setup.dat", script);
  WriteBytes(_source + L"\\setup.csv", ReadBytes(TableFile()));

  Start(_setupBin + L"\\setup.exe", L"", _source);
  ASSERT_EQ(Drive([&](HWND dialog) { return Wizard(dialog) || Result(dialog); }), 0);
  ASSERT_TRUE(_unexpected.empty()) << _unexpected.front();
  ::CloseHandle(_process.hProcess);
  ::CloseHandle(_process.hThread);
  // The handles were closed just before; cleared, they cannot be closed again by TearDown should
  // the test stop before the second Start.
  _process = {};

  const std::string log = ReadBytes(folder + L"uninst.log");
  // Kept as narrow text for the comparison with the log. It is plain ASCII, so copying it
  // character by character gives the wide form for the registry calls.
  const std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlix2TestsAgain";
  // The log names the folders, keys and classes setup made. The value Last has a U line of its
  // own, though the registry line stands in the script before the log is declared.
  for (const std::string &line : std::vector<std::string>{"D:" + Utf8(_install), "K:Software\\Vorlix2Tests\\Again", "C:.vx2test",
                                  "C:Vorlix2Tests.Map\\shell\\open\\command",
                                  "U:Software\\Vorlix2Tests\\Again:Last", "K:" + uninstallKey,
                                  "D:" + Utf8(_programs) + "\\Vorlix2 Again"})
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;
  // A D line for one of these would have the uninstall remove a folder that setup did not make, as
  // soon as it was empty.
  for (const std::wstring &before : {games, _root, _programs})
    EXPECT_EQ(log.find("D:" + Utf8(before) + "\r\n"), std::string::npos) << "a folder that was there before\n" << log;

  // The second version, while the first one's game runs and holds its program.
  const auto tree = TreeOf(_install);
  ASSERT_EQ(tree.at(Utf8(folder) + "data\\First Level.map"), "the first level, first version");
  const std::wstring link = _programs + L"\\Vorlix2 Again\\Zephra Again.lnk";
  const std::string linkBytes = ReadBytes(link);
  // A missing link reads as empty, so without this check the comparison after the failed run could
  // hold for a link that was not there either time.
  ASSERT_FALSE(linkBytes.empty());
  version("second version");
  // Opened without any sharing, the file can be neither replaced nor renamed aside. That is
  // stricter than a running program, which can be renamed, and it forces the second run to fail.
  HANDLE running = ::CreateFileW((folder + L"game.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(running, INVALID_HANDLE_VALUE);
  _acted.clear();
  Start(_setupBin + L"\\setup.exe", L"", _source);
  const int failed = Drive([&](HWND dialog) { return Wizard(dialog) || Result(dialog); });
  ::CloseHandle(running);
  EXPECT_EQ(failed, 3) << "an error";
  // The file and the system's words for why it could not be replaced.
  EXPECT_EQ(_unexpected, (std::vector<std::string>{"The file " + Utf8(folder) + "game.exe cannot be made.\n\n" +
                                                     WideToUtf8(SystemErrorText(ERROR_SHARING_VIOLATION)),
                                                   "The installation failed."}));
  // The script names uninst.exe and the two data files before game.exe. New versions of them may
  // already be in place when game.exe fails, and they must be turned back to the old bytes.
  EXPECT_EQ(TreeOf(_install), tree) << "every file of the first installation with its old bytes, and nothing more";
  EXPECT_EQ(ReadBytes(link), linkBytes);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Again", L"MAIN"), _install);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, std::wstring(uninstallKey.begin(), uninstallKey.end()), L"DisplayName"),
            L"Zephra Again");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, L"Software\\Vorlix2Tests\\Again", L"Last"), _install);
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".vx2test", nullptr), L"Vorlix2Tests.Map");

  // The uninstall leaves nothing of the game, and the user's own folder.
  Uninstall(RegistryText(HKEY_LOCAL_MACHINE, std::wstring(uninstallKey.begin(), uninstallKey.end()), L"UninstallString"));
  EXPECT_FALSE(Exists(_install));
  EXPECT_TRUE(Exists(games)) << "the user's own folder stays, empty as it was";
  EXPECT_FALSE(Exists(link));
  EXPECT_FALSE(Exists(_programs + L"\\Vorlix2 Again"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Again"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::wstring(uninstallKey.begin(), uninstallKey.end())));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Vorlix2Tests\\Again")) << "the value and its key";
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L".vx2test"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Vorlix2Tests.Map")) << "the class with every level below it";
}

TEST_F(SetupEndToEndTest, AKeyAnotherProgramMadeKeepsItsValuesAndTheKeysTheGameMadeGoWithTheUninstall)
{
  // A key of its own: other test programs write below Software\Vorlix2Tests meanwhile.
  const std::wstring shared = L"Software\\Vorlix2Tests Shared", own = L"Software\\Vorlix2Tests Levels";
  // The key tree of the game is deleted first in both roots. Levels left by an earlier run would
  // count as made by someone else, and the uninstall would rightly leave them.
  const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlix2TestsShared";
  // Another program's key, in the machine's and the user's registry.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
  {
    ::RegDeleteTreeW(root, own.c_str());
    HKEY key;
    ASSERT_EQ(::RegCreateKeyW(root, shared.c_str(), &key), ERROR_SUCCESS);
    const std::wstring other = L"C:\\Other Game";
    ::RegSetValueExW(key, L"OtherGame", 0, REG_SZ, reinterpret_cast<const BYTE *>(other.c_str()),
                     DWORD((other.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
  // Both roots go into one map; the prefix keeps equal paths of the two apart.
  auto registry = [&] {
    std::map<std::string, std::string> all;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      for (const std::wstring &key : {shared, own, uninstallKey})
        for (auto &[name, data] : RegistryTree(root, key))
          all[(root == HKEY_LOCAL_MACHINE ? "HKLM\\" : "HKCU\\") + name] = data;
    return all;
  };
  const auto registryBefore = registry();
  const std::wstring games = _root + L"\\Games";
  fs::create_directories(fs::path(games));
  _install = games + L"\\Shared";
  const auto filesBefore = TreeOf(games);

  Place(L"vxUninstallStandin.exe", _source + L"\\uninst.exe");
  WriteBytes(_source + L"\\game.exe", "the game");
  WriteBytes(_source + L"\\setup.csv", ReadBytes(TableFile()));
  WriteBytes(_source + L"\\setup.dat", "A:Zephra Shared\r\n"
                                       "L:100\r\n"
                                       "R:Software\\Vorlix2Tests Levels\\Kestrel\\Shared Game\r\n"
                                       "G:Vorlix2 Shared\r\n"
                                       "U:D:uninst.exe:Vorlix2TestsShared:Zephra Shared\r\n"
                                       "F:uninst.exe:uninst.exe\r\n"
                                       "F:game.exe:game.exe\r\n"
                                       "Q:registry:Zephra:string:hklm:Software\\Vorlix2Tests Shared:%(install_path)\r\n"
                                       "Q:registry:Zephra:string:hkcu:Software\\Vorlix2Tests Shared:%(install_path)\r\n"
                                       "Q:registry:Maps:string:hklm:Software\\Vorlix2Tests Levels\\Kestrel\\Shared Game\\Paths:"
                                       "%(install_path)\\maps\r\n"
                                       "Q:registry:Last:string:hkcu:Software\\Vorlix2Tests Levels\\Kestrel\\Shared Game:"
                                       "%(install_path)\r\n"
                                       "Q:openAL:no\r\n"
                                       "Q:directx:no\r\n");
  ASSERT_EQ(InstallFromSource(), 0);
  ASSERT_TRUE(_unexpected.empty()) << _unexpected.front();
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, shared, L"Zephra"), _install);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, own + L"\\Kestrel\\Shared Game\\Paths", L"Maps"), _install + L"\\maps");
  const std::string log = ReadBytes(_install + L"\\uninst.log");
  EXPECT_EQ(log.find("K:" + Utf8(shared) + "\r\n"), std::string::npos) << "a key that was there before\n" << log;
  // A key path is logged level by level, one line for each level setup had to make, so the
  // uninstall can remove the parents too. In the shared key, which was there before, the log names
  // just the user's value.
  for (const char *line : {"K:Software\\Vorlix2Tests Levels", "K:Software\\Vorlix2Tests Levels\\Kestrel",
                           "K:Software\\Vorlix2Tests Levels\\Kestrel\\Shared Game",
                           "K:Software\\Vorlix2Tests Levels\\Kestrel\\Shared Game\\Paths", "U:Software\\Vorlix2Tests Levels:",
                           "U:Software\\Vorlix2Tests Levels\\Kestrel:", "U:Software\\Vorlix2Tests Levels\\Kestrel\\Shared Game:Last",
                           "U:Software\\Vorlix2Tests Shared:Zephra"})
    EXPECT_NE(log.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << log;

  Uninstall(RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, L"UninstallString"));
  EXPECT_EQ(TreeOf(games), filesBefore) << "no file or folder of the game";
  EXPECT_FALSE(Exists(_install));
  // The other program's keys keep their values. The machine's one keeps the game's value
  // too: the log has no line that names a single value of the machine's registry.
  auto expected = registryBefore;
  // The expected tree is the one from before with this single value added, so any other difference
  // in the three keys fails the comparison.
  expected["HKLM\\" + Utf8(shared) + ":Zephra"] = RegistryString(_install);
  EXPECT_EQ(registry(), expected) << "every key the game made is gone, the other program's keys stay";
}

TEST_F(SetupEndToEndTest, AnUpdateOverTheRunningGameLeavesNothingOfItAfterTheUninstall)
{
  const std::wstring games = _root + L"\\Games";
  fs::create_directories(fs::path(games));
  _install = games + L"\\Running";
  const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlix2TestsRunning";
  // A product key of its own: other test programs write below Software\Vorlix2Tests meanwhile.
  auto registry = [&] {
    auto all = RegistryTree(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests Running");
    all.merge(RegistryTree(HKEY_LOCAL_MACHINE, uninstallKey));
    return all;
  };
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests Running");
  const auto registryBefore = registry();
  const auto filesBefore = TreeOf(games);
  // The game is our stand-in program: started, it stays running until it is ended.
  WriteBytes(_journal + L"\\standins.cfg", "program.stay=1\n");
  Place(L"vxUninstallStandin.exe", _source + L"\\uninst.exe");
  Place(L"OpenALwEAX.exe", _source + L"\\game.exe");
  // The bytes are kept to make the next version from them and to check the installed file.
  const std::string program = ReadBytes(_source + L"\\game.exe");
  WriteBytes(_source + L"\\data.txt", "data, first version");
  WriteBytes(_source + L"\\setup.csv", ReadBytes(TableFile()));
  WriteBytes(_source + L"\\setup.dat", "A:Zephra Running\r\n"
                                       "L:100\r\n"
                                       "R:Software\\Vorlix2Tests Running\\Zephra\r\n"
                                       "G:Vorlix2 Running\r\n"
                                       "U:D:uninst.exe:Vorlix2TestsRunning:Zephra Running\r\n"
                                       "F:uninst.exe:uninst.exe\r\n"
                                       "F:game.exe:game.exe\r\n"
                                       "F:data.txt:data.txt\r\n"
                                       "S:Zephra Running:game.exe\r\n"
                                       "Q:openAL:no\r\n"
                                       "Q:directx:no\r\n");
  ASSERT_EQ(InstallFromSource(), 0);
  ASSERT_TRUE(_unexpected.empty()) << _unexpected.front();

  // The user starts the installed game and, while it runs, installs the next version.
  const std::wstring game = _install + L"\\game.exe", kept = game + L".setup-old~";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + game + L"\"";
  ASSERT_TRUE(::CreateProcessW(game.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, _install.c_str(),
                               &startup, &_game));
  for (int wait = 0; wait < 300 && !Journalled("program " + Utf8(game)); ++wait) ::Sleep(100);
  ASSERT_TRUE(Journalled("program " + Utf8(game))) << "the game runs";
  // A wait of 0 ms asks for the state at once: a timeout means the process has not ended.
  ASSERT_EQ(::WaitForSingleObject(_game.hProcess, 0), DWORD(WAIT_TIMEOUT));
  // Bytes added behind the program's end make the file differ from the first version and leave the
  // program itself as it was.
  WriteBytes(_source + L"\\game.exe", program + "second version");
  WriteBytes(_source + L"\\data.txt", "data, second version");
  EXPECT_EQ(InstallFromSource(), 0) << "the update succeeds over the running game";
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  EXPECT_EQ(ReadBytes(game), program + "second version");
  EXPECT_EQ(ReadBytes(_install + L"\\data.txt"), "data, second version");
  EXPECT_EQ(::WaitForSingleObject(_game.hProcess, 0), DWORD(WAIT_TIMEOUT)) << "the game still runs";
  // The running program's file could be renamed aside but not deleted: the log names it.
  EXPECT_TRUE(Exists(kept));
  const std::string log = ReadBytes(_install + L"\\uninst.log");
  EXPECT_NE(log.find("F:" + Utf8(kept) + "\r\n"), std::string::npos) << "the program that could not go\n" << log;

  // The user ends the game and uninstalls it.
  ::TerminateProcess(_game.hProcess, 0);
  // The wait is needed because ending a process is not immediate, and the uninstall could not
  // delete the kept file while the program still ran.
  ASSERT_EQ(::WaitForSingleObject(_game.hProcess, 30000), DWORD(WAIT_OBJECT_0));
  ::CloseHandle(_game.hProcess);
  ::CloseHandle(_game.hThread);
  _game = {};
  Uninstall(RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, L"UninstallString"));
  EXPECT_EQ(TreeOf(games), filesBefore) << "no file or folder of the game, the kept program neither";
  EXPECT_FALSE(Exists(_programs + L"\\Vorlix2 Running"));
  EXPECT_EQ(registry(), registryBefore);
}

namespace
{
// The screen's picture of the rectangle, written as a 24-bit bitmap file.
bool SaveScreenPicture(const RECT &rect, const std::wstring &path)
{
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  // A positive height makes the rows run from the bottom up, the order of a bitmap file, so the
  // bits can be written as they are. At 24 bits there is no colour table between header and
  // pixels.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The old object is kept to be selected back, because a bitmap must not be deleted while a
  // device context holds it.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::SelectObject(memory, old);
  // Rows are filled up to a multiple of four bytes, as the format asks. A width of 5 gives 15
  // bytes, and (15 + 3) & ~3 is 16; a width of 4 gives 12 and stays 12.
  const DWORD rowBytes = DWORD((width * 3 + 3) & ~3), imageBytes = rowBytes * DWORD(height);
  // 0x4D42 is the mark "BM". The two headers take 14 + 40 = 54 bytes, where the pixels begin; a
  // picture of 5 by 2 has 32 bytes of them and makes a file of 86.
  BITMAPFILEHEADER file = {0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes), 0, 0,
                           DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
  std::string bytes(reinterpret_cast<const char *>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char *>(&info.bmiHeader), sizeof info.bmiHeader);
  bytes.append(static_cast<const char *>(bits), imageBytes);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  WriteBytes(path, bytes);
  return true;
}

// The window's picture as it is on the screen.
bool SaveWindowPicture(HWND window, const std::wstring &path)
{
  RECT rect;
  return ::GetWindowRect(window, &rect) && SaveScreenPicture(rect, path);
}

// The path of a picture written beside the test program.
std::wstring BesideTest(const wchar_t *name)
{
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path().wstring() + L"\\" + name;
}

// The width the caption's text takes in the caption font.
int CaptionTextWidth(const std::wstring &caption)
{
  NONCLIENTMETRICSW metrics = {};
  // The system goes by this size to know the structure it is to fill, so it must be set before the
  // call.
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(screen, font);
  SIZE size = {};
  ::GetTextExtentPoint32W(screen, caption.c_str(), int(caption.size()), &size);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(font);
  return size.cx;
}
} // namespace

TEST_F(SetupEndToEndTest, AFolderOnAMissingDriveIsNamedInABoxWideEnoughForItsCaption)
{
  LayOutGame("L:100\r\n"
             "A:Zephra Missing Drive\r\n"
             "Q:openAL:no\r\n"
             "Q:directx:no\r\n"
             "F:game.exe:game.exe\r\n");
  const DWORD used = ::GetLogicalDrives();
  wchar_t letter = 0;
  // Looks from Y down to M for a letter without a drive, so the folder typed lies on a drive that
  // does not exist.
  for (wchar_t candidate = L'Y'; candidate >= L'M' && !letter; --candidate)
    if (!(used & (1u << (candidate - L'A')))) letter = candidate;
  ASSERT_NE(letter, 0) << "a drive letter no drive has";
  _install = std::wstring(1, letter) + L":\\Games\\Test";

  std::wstring text, caption;
  int boxWidth = 0, captionWidth = 0;
  HWND sheetWindow = nullptr;
  Start(_setupBin + L"\\setup.exe", L"", _source);
  Drive([&](HWND dialog) {
    if (Wizard(dialog))
    {
      sheetWindow = dialog;
      return true;
    }
    HWND message = ::GetDlgItem(dialog, kMessageText);
    // Notes the first box alone. What follows, such as the notice of the cancel, goes back to
    // Drive to be closed, which is why this test does not check _unexpected.
    if (!message || !text.empty()) return false;
    text = TextOf(message);
    caption = TextOf(dialog);
    RECT rect;
    ::GetWindowRect(dialog, &rect);
    // Text and sizes are taken before OK is posted, while the box is on the screen. The caption is
    // measured in the system's caption font to compare it with the real width.
    boxWidth = rect.right - rect.left;
    captionWidth = CaptionTextWidth(caption);
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_TRUE(SaveWindowPicture(dialog, fs::path(self).parent_path().wstring() + L"\\setup_missing_drive.bmp"));
    Click(dialog, IDOK);
    // The folder page stays; the user gives up there.
    if (sheetWindow) Click(sheetWindow, IDCANCEL);
    return true;
  });
  EXPECT_EQ(text.rfind(L"The drive of the folder \"" + _install + L"\" cannot be read:\n", 0), 0u) << Utf8(text);
  // Being longer than the fixed sentence is all that is asked of the rest, as the system's wording
  // may vary.
  EXPECT_GT(text.size(), (L"The drive of the folder \"" + _install + L"\" cannot be read:\n").size())
    << "the system's own text follows";
  EXPECT_EQ(caption, L"Zephra Missing Drive Setup");
  // The caption's text, its icon and the close box fit in the box.
  EXPECT_GT(boxWidth, captionWidth + 2 * ::GetSystemMetrics(SM_CXSIZE)) << Utf8(caption) << " in " << boxWidth;
  EXPECT_FALSE(Exists(_install));
}

TEST_F(SetupEndToEndTest, TheReadmesExampleGameInstallsFromBesideSetupAndItsUninstallLeavesNothing)
{
  // The example as a game maker lays it out: its folder with setup.exe and the maker's
  // uninstall program beside its files.
  std::error_code error;
  fs::copy(fs::path(InstallerTestData() + L"\\example"), fs::path(_source),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_TRUE(::CopyFileW((_setupBin + L"\\setup.exe").c_str(), (_source + L"\\setup.exe").c_str(), FALSE));
  Place(L"vxUninstallStandin.exe", _source + L"\\uninst.exe");
  // The tree includes SetUp's vx_keep.txt, which stays until TearDown, so it is the same before
  // and after.
  const auto programsBefore = TreeOf(_programs);
  const std::wstring productKey = L"Software\\Kestrel Example";
  const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestrelExample";
  // With a key left from earlier, its absence at the end would no longer follow from setup's log,
  // so the test stops here in that case.
  ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, productKey));
  ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, productKey));

  Start(_source + L"\\setup.exe", L"", _source);
  EXPECT_EQ(Drive([&](HWND dialog) { return Wizard(dialog) || Result(dialog); }), 0);
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  EXPECT_TRUE(_welcomePicture) << "data\\setupWelcome.bmp beside setup";
  EXPECT_TRUE(_folderPicture) << "setup.bmp beside setup";
  EXPECT_EQ(_resultTitle, "Kestrel Example is installed") << "the table's text with the A line's name";

  // Every file of the script with its bytes (setup.crc held for each), and nothing of setup's own.
  const std::wstring folder = _install + L"\\";
  for (const wchar_t *file : {L"game.exe", L"readme.txt", L"levels\\First Level.map", L"levels\\Second Level.map"})
    EXPECT_EQ(ReadBytes(folder + file), ReadBytes(_source + L"\\" + file)) << Utf8(file);
  // Setup's own script, lists and pictures lie among the game's files in the source folder and
  // must not be copied with them.
  for (const wchar_t *file : {L"setup.dat", L"setup.crc", L"setup.csv", L"setup.bmp", L"copying.bmp", L"data"})
    EXPECT_FALSE(Exists(folder + file)) << Utf8(file);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, productKey, L"MAIN"), _install);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, productKey, L"Path"), _install);
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, productKey, L"Volume"), L"80");
  const std::wstring uninstallString = RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, L"UninstallString");
  EXPECT_EQ(uninstallString, L"\"" + folder + L"uninst.exe\"");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, L"DisplayName"), L"Kestrel Example");
  const std::wstring group = _programs + L"\\Kestrel Example";
  EXPECT_TRUE(Exists(group + L"\\Kestrel Example.lnk"));
  EXPECT_TRUE(Exists(group + L"\\Kestrel Example (window).lnk"));

  // The log the README explains.
  const std::string log = ReadBytes(folder + L"uninst.log");
  const std::string installUtf8 = Utf8(folder);
  EXPECT_EQ(log.rfind("KestrelExample\r\n", 0), 0u) << log;
  for (const std::string &line : std::vector<std::string>{
         "D:" + Utf8(_install), "D:" + installUtf8 + "levels", "F:" + installUtf8 + "levels\\First Level.map",
         "F:" + installUtf8 + "game.exe", "K:" + Utf8(uninstallKey), "K:" + Utf8(productKey),
         "U:" + Utf8(productKey) + ":Volume", "D:" + Utf8(group), "F:" + Utf8(group) + "\\Kestrel Example.lnk",
         "F:" + installUtf8 + "uninst.log"})
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;

  Uninstall(uninstallString);
  EXPECT_FALSE(Exists(_install)) << "files and folders are gone";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, productKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, uninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, productKey)) << "the user's value and its key";
  EXPECT_EQ(TreeOf(_programs), programsBefore) << "the program group went with its shortcuts";
}

TEST_F(SetupEndToEndTest, AFolderWindowsWouldNotNameAsTypedIsRefusedOnTheFolderPageWithItsReason)
{
  LayOutGame("L:100\r\n"
             "A:Zephra Relative\r\n"
             "Q:openAL:no\r\n"
             "Q:directx:no\r\n"
             "F:game.exe:game.exe\r\n");
  // Typed on the folder page one after the other: a folder below setup's current folder,
  // one whose name ends with a blank (it cannot be made) and one whose name ends with a
  // full stop (it would be made without it).
  const std::wstring games = _root + L"\\Games";
  const std::vector<std::wstring> typed = {L"Games\\Kestrel", games + L"\\Kestrel ", games + L"\\Kestrel."};
  // In the order of the folders typed; the number of boxes seen so far picks the name.
  const wchar_t *const shots[] = {L"setup_relative_folder.bmp", L"setup_folder_blank.bmp", L"setup_folder_full_stop.bmp"};

  std::vector<std::wstring> texts, captions, pageAfter;
  std::vector<std::string> later;
  HWND sheetWindow = nullptr, box = nullptr;
  size_t tried = 0;
  int looks = 0;
  Start(_setupBin + L"\\setup.exe", L"", _source);
  const int exitCode = Drive([&](HWND dialog) {
    // Wizard cannot be used here: it acts once for each page, while this user types three folders
    // on the same one.
    if (::GetDlgItem(dialog, kNext))
    {
      sheetWindow = dialog;
      HWND page = CurrentPage(dialog);
      if (!page) return true;
      if (::GetDlgItem(page, kAllUsers))
      {
        if (_acted.insert(page).second) Click(dialog, kNext);
        return true;
      }
      HWND edit = ::GetDlgItem(page, kDirEdit);
      // The next folder once the box of the one before is gone; the page stays with each.
      if (!edit || (box && ::IsWindow(box)) || texts.size() != tried) return true;
      // The count tried and the number of texts agree once the box for the last folder has been
      // read, and the line above also waits until that box is gone. What the edit holds then is
      // what setup left there: after the first folder, typed[0] is expected.
      if (tried > 0 && pageAfter.size() < tried) pageAfter.push_back(TextOf(edit));
      if (tried < typed.size())
      {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(edit, WM_SETTEXT, 0, LPARAM(typed[tried].c_str()), SMTO_ABORTIFHUNG, 2000, &ignored);
        // Counted before the click, so the box that follows finds fewer texts than folders tried
        // and is taken as the answer to this one.
        ++tried;
        Click(dialog, kNext);
      }
      else if (looks++ % 20 == 0)
        Click(dialog, IDCANCEL);
      return true;
    }
    HWND message = ::GetDlgItem(dialog, kMessageText);
    if (!message) return false;
    if (!_acted.insert(dialog).second) return true;
    // While folders are being tried there is one text fewer than folders when a box comes up.
    // After the third both counts are 3, so the notice of the cancel goes to the other list.
    if (texts.size() < tried && tried <= typed.size() && pageAfter.size() < typed.size())
    {
      texts.push_back(TextOf(message));
      captions.push_back(TextOf(dialog));
      RECT sheetRect = {}, boxRect = {}, both = {};
      ::GetWindowRect(sheetWindow, &sheetRect);
      ::GetWindowRect(dialog, &boxRect);
      ::UnionRect(&both, &sheetRect, &boxRect);
      EXPECT_TRUE(SaveScreenPicture(both, BesideTest(shots[texts.size() - 1])));
      // Remembered so that the page is left alone until this box is really closed; until then a
      // click on Next would not reach a usable sheet.
      box = dialog;
    }
    else
      later.push_back(Utf8(TextOf(message)));
    Click(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(exitCode, 2) << "cancelled on the folder page";
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  const std::wstring prefix = L"The folder \"";
  EXPECT_EQ(texts, (std::vector<std::wstring>{
                     prefix + typed[0] + L"\" cannot be used: it is not a full path; give a drive and a backslash "
                                         L"(as C:\\Games) or a network folder (as \\\\server\\share).",
                     prefix + typed[1] + L"\" cannot be used: the folder name \"Kestrel \" ends with a blank, which "
                                         L"Windows drops from a folder's name.",
                     prefix + typed[2] + L"\" cannot be used: the folder name \"Kestrel.\" ends with a full stop, which "
                                         L"Windows drops from a folder's name."}));
  EXPECT_EQ(captions, std::vector<std::wstring>(3, L"Zephra Relative Setup"));
  EXPECT_EQ(pageAfter, typed) << "the page stays with each folder as typed";
  EXPECT_EQ(later, std::vector<std::string>{"The installation was cancelled."});
  // Setup was started with the source folder as its current one, so the relative folder
  // Games\Kestrel would have appeared here.
  EXPECT_FALSE(Exists(_source + L"\\Games")) << "nothing below setup's current folder";
  EXPECT_FALSE(Exists(games)) << "no folder was made for the folders refused";
}

TEST_F(SetupEndToEndTest, SetupStartedFromAnotherFolderInstallsFromTheFilesBesideIt)
{
  // setup.exe with its script, table, picture and files in one folder; the console that
  // starts it stands in another.
  const std::wstring setup = _source + L"\\setup.exe";
  ASSERT_TRUE(::CopyFileW((_setupBin + L"\\setup.exe").c_str(), setup.c_str(), FALSE));
  WriteBytes(_source + L"\\game.exe", "the game");
  WriteBytes(_source + L"\\data\\level.map", "the level");
  WriteBytes(_source + L"\\setup.bmp", BitmapBytes(200, 70, 7));
  WriteBytes(_source + L"\\setup.crc", CrcLine("game.exe", "the game"));
  WriteBytes(_source + L"\\setup.dat", "L:100\r\n"
                                       "R:Software\\Vorlix2Tests\\Beside\r\n"
                                       "A:Zephra Beside\r\n"
                                       "Q:openAL:no\r\n"
                                       "Q:directx:no\r\n"
                                       "F:game.exe:game.exe\r\n"
                                       "D:data:data\r\n");
  WriteBytes(_source + L"\\setup.csv", ReadBytes(TableFile()));
  // An empty folder as the current one: no file of the game can be found there, and anything setup
  // wrote relative to it would show up in the check at the end.
  const std::wstring console = _root + L"\\console";
  fs::create_directories(fs::path(console));

  Start(setup, L"", console);
  const int exitCode = Drive([&](HWND dialog) { return Wizard(dialog) || Result(dialog); });
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(_unexpected.empty()) << _unexpected.front();
  EXPECT_EQ(_resultTitle, "Zephra Beside is installed") << "the table beside setup";
  EXPECT_TRUE(_folderPicture) << "the folder page's picture beside setup";
  EXPECT_EQ(ReadBytes(_install + L"\\game.exe"), "the game");
  EXPECT_EQ(ReadBytes(_install + L"\\data\\level.map"), "the level");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Beside", L"MAIN"), _install);
  EXPECT_TRUE(fs::is_empty(fs::path(console))) << "nothing in the console's folder";

  // Without a script or a table anywhere the user reads which file is missing, in words.
  const std::wstring alone = _root + L"\\alone";
  fs::create_directories(fs::path(alone));
  ASSERT_TRUE(::CopyFileW((_setupBin + L"\\setup.exe").c_str(), (alone + L"\\setup.exe").c_str(), FALSE));
  ::CloseHandle(_process.hProcess);
  ::CloseHandle(_process.hThread);
  _process = {};
  // The second part expects its own two messages, so the list must not carry over texts of the
  // first run.
  _unexpected.clear();
  std::wstring caption;
  Start(alone + L"\\setup.exe", L"", console);
  const int failed = Drive([&](HWND dialog) {
    // Notes the caption of the first box and claims nothing, so Drive writes down the texts and
    // closes the boxes.
    if (::GetDlgItem(dialog, kMessageText) && caption.empty()) caption = TextOf(dialog);
    return false;
  });
  EXPECT_EQ(failed, 1) << "the internal error of a script that cannot be read";
  EXPECT_EQ(caption, L"Setup");
  // Both folders setup looked in are named: the console's and setup's own.
  EXPECT_EQ(_unexpected, (std::vector<std::string>{"The file " + Utf8(console) + "\\setup.dat is missing or cannot be read."
                                                   "\n\nsetup.dat is neither in the current folder " + Utf8(console) +
                                                     "\\ nor in the folder of setup, " + Utf8(alone) + "\\.",
                                                   "The installation failed: a file could not be read."}));
}
