// The installer's platform on Windows: the registry, environment, shell folders, drives,
// resources, libraries, processes, shell links and message boxes through the wide Win32
// calls.
#include "installer/setupPlatform.hpp"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <map>
#include <mutex>
#include <vector>

namespace
{
// Carries the installer's requests to Win32 and turns the results back into the program's own
// types. Text crosses through W and FromW, which reinterpret the characters without converting
// them because both types hold 16-bit UTF-16 units on Windows; a pointer from W lasts only as long
// as its unchanged string. The registry methods open a key with just the rights they need, act,
// close it, and fill their outputs only on success. CanWriteMachineFiles feeds one token to the
// two helpers that check a folder and a key. The one state shared between calls is the table of
// modules opened for their resources, guarded by a lock.
const wchar_t *W(const WString &text)
{
  return reinterpret_cast<const wchar_t *>(text.c_str());
}

// Copies exactly length characters, so the text needs no terminating zero.
WString FromW(const wchar_t *text, size_t length)
{
  return WString(reinterpret_cast<const char16_t *>(text), length);
}

WString FromW(const wchar_t *text)
{
  return FromW(text, wcslen(text));
}

HKEY RootKey(RegistryRoot root)
{
  switch (root)
  {
  case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
  case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
  // Any root other than the two above is taken as the local machine.
  default: return HKEY_LOCAL_MACHINE;
  }
}

// Whether the token is granted the rights asked by the security descriptor.
bool TokenGrants(HANDLE token, PSECURITY_DESCRIPTOR descriptor, DWORD desired, GENERIC_MAPPING mapping)
{
  // AccessCheck does not accept generic rights, so they are first mapped to the object's own:
  // GENERIC_WRITE becomes FILE_GENERIC_WRITE for the folder. KEY_WRITE holds no generic bits and
  // passes through unchanged.
  MapGenericMask(&desired, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesLength = sizeof(privileges);
  DWORD granted = 0;
  BOOL status = FALSE;
  // The return value tells only that the check could be made; status tells whether the rights were
  // granted. Both must hold. The token must be an impersonation token, or the call fails.
  return AccessCheck(descriptor, token, desired, &mapping, &privileges, &privilegesLength, &granted, &status) &&
         status;
}

// AccessCheck needs the owner and the group in the descriptor as well as the access list.
const SECURITY_INFORMATION DescriptorParts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                             DACL_SECURITY_INFORMATION;

// Judges by the folder's access list alone and writes no trial file. The folder is created if it
// is missing, so there is a descriptor to read.
bool ProgramFolderGrantsWrite(HANDLE token)
{
  wchar_t folder[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE, nullptr, 0, folder))) return false;
  DWORD needed = 0;
  // This first call is expected to fail; it is made for the size it leaves in needed. A zero there
  // means that not even the size could be had.
  GetFileSecurityW(folder, DescriptorParts, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> descriptor(needed);
  if (!GetFileSecurityW(folder, DescriptorParts, descriptor.data(), needed, &needed)) return false;
  return TokenGrants(token, descriptor.data(), GENERIC_WRITE,
                     {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS});
}

bool SoftwareKeyGrantsWrite(HANDLE token)
{
  HKEY key;
  // Opened for reading only, which includes the right to read the descriptor. Asking for write
  // access here would fail for the very users whose rights are being tested.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD needed = 0;
  std::vector<BYTE> descriptor;
  // The registry call returns its error directly, so the too-small buffer is the expected answer
  // here, and any other status skips the second read.
  LONG status = RegGetKeySecurity(key, DescriptorParts, nullptr, &needed);
  if (status == ERROR_INSUFFICIENT_BUFFER && needed > 0)
  {
    descriptor.resize(needed);
    status = RegGetKeySecurity(key, DescriptorParts, descriptor.data(), &needed);
  }
  RegCloseKey(key);
  // The descriptor must also be non-empty, since a status of success from the size query alone
  // would leave nothing to check.
  return status == ERROR_SUCCESS && !descriptor.empty() &&
         TokenGrants(token, descriptor.data(), KEY_WRITE, {KEY_READ, KEY_WRITE, KEY_EXECUTE, KEY_ALL_ACCESS});
}

class WinSetupPlatform final : public ISetupPlatform
{
public:
  bool ReadRegistryString(RegistryRoot root, const WString &key, const WString &valueName, size_t maxChars,
                          WString &value) override
  {
    HKEY opened;
    if (RegOpenKeyExW(RootKey(root), W(key), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    std::wstring buffer(maxChars + 1, L'\0');
    DWORD type = 0;
    // Only maxChars characters are offered, counting any stored zero. With maxChars 4, "abc" and
    // its zero take 8 bytes and fit; a longer value gives an error and false, never a shortened
    // text.
    DWORD bytes = DWORD(maxChars * sizeof(wchar_t));
    LONG status = RegQueryValueExW(opened, W(valueName), nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &bytes);
    RegCloseKey(opened);
    // An expandable string is returned as stored, with its %NAME% parts untouched.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // The registry does not promise a terminating zero. "ab" may come back as 6 bytes or as 4,
    // that is 3 or 2 characters; dropping the zeros at the end gives 2 either way.
    size_t length = bytes / sizeof(wchar_t);
    while (length > 0 && buffer[length - 1] == 0) --length;
    value = FromW(buffer.data(), length);
    return true;
  }

  bool GetRegistrySubkeyCount(RegistryRoot root, const WString &key, uint32_t &count) override
  {
    HKEY opened;
    if (RegOpenKeyExW(RootKey(root), W(key), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0;
    // Counts the direct subkeys only, not those further down.
    LONG status = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return false;
    count = subkeys;
    return true;
  }

  bool DeleteRegistryKey(RegistryRoot root, const WString &key) override
  {
    // The system refuses to delete a key that still has subkeys, so a tree must be removed from
    // the bottom up.
    return RegDeleteKeyW(RootKey(root), W(key)) == ERROR_SUCCESS;
  }

  bool HasRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) override
  {
    HKEY opened;
    if (RegOpenKeyExW(RootKey(root), W(key), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
    // Asked for its type only: a value too long for any buffer still counts.
    DWORD type = 0;
    // An empty name stands for the key's default value, here and in the methods below.
    LONG status = RegQueryValueExW(opened, valueName.empty() ? nullptr : W(valueName), nullptr, &type, nullptr, nullptr);
    RegCloseKey(opened);
    return status == ERROR_SUCCESS;
  }

  // False covers a missing key or value as well as a refusal, so a caller can't tell "already
  // gone" from "not allowed".
  bool DeleteRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) override
  {
    HKEY opened;
    if (RegOpenKeyExW(RootKey(root), W(key), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return false;
    LONG status = RegDeleteValueW(opened, valueName.empty() ? nullptr : W(valueName));
    RegCloseKey(opened);
    return status == ERROR_SUCCESS;
  }

  bool WriteRegistryString(RegistryRoot root, const WString &key, const WString &valueName,
                           const WString &value) override
  {
    HKEY opened;
    // Creates the key, with any missing parents, or opens the one that exists.
    if (RegCreateKeyW(RootKey(root), W(key), &opened) != ERROR_SUCCESS) return false;
    // The length in bytes counts the terminating zero.
    LONG status = RegSetValueExW(opened, valueName.empty() ? nullptr : W(valueName), 0, REG_SZ,
                                 reinterpret_cast<const BYTE *>(W(value)), DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
    return status == ERROR_SUCCESS;
  }

  bool ReadRegistryData(RegistryRoot root, const WString &key, const WString &valueName, RegistryData &data) override
  {
    HKEY opened;
    if (RegOpenKeyExW(RootKey(root), W(key), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
    const wchar_t *name = valueName.empty() ? nullptr : W(valueName);
    LONG status;
    DWORD type = 0, size = 0;
    std::string bytes;
    // The value may grow between the size query and the read.
    do
    {
      // The size is asked afresh on each round, because a failed read means that the earlier one
      // no longer holds.
      status = RegQueryValueExW(opened, name, nullptr, &type, nullptr, &size);
      if (status != ERROR_SUCCESS) break;
      bytes.resize(size);
      status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE *>(bytes.data()), &size);
    } while (status == ERROR_MORE_DATA);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return false;
    // The value may also have shrunk since the query; size now holds what was really read, so the
    // rest is cut off.
    bytes.resize(size);
    data.type = type;
    // The bytes are kept exactly as stored, with any terminating zeros, so WriteRegistryData can
    // put back the same value with the same type.
    data.bytes = std::move(bytes);
    return true;
  }

  bool WriteRegistryData(RegistryRoot root, const WString &key, const WString &valueName,
                         const RegistryData &data) override
  {
    HKEY opened;
    // Unlike WriteRegistryString, this opens an existing key and does not create one; a missing
    // key gives false.
    if (RegOpenKeyExW(RootKey(root), W(key), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return false;
    LONG status = RegSetValueExW(opened, valueName.empty() ? nullptr : W(valueName), 0, data.type,
                                 reinterpret_cast<const BYTE *>(data.bytes.data()), DWORD(data.bytes.size()));
    RegCloseKey(opened);
    return status == ERROR_SUCCESS;
  }

  bool ExpandEnvironment(const WString &text, size_t maxChars, WString &expanded) override
  {
    std::wstring buffer(maxChars, L'\0');
    DWORD needed = ExpandEnvironmentStringsW(W(text), buffer.data(), DWORD(maxChars));
    // needed counts the terminating zero, so with maxChars 4 a three-character result needs 4 and
    // passes. A larger count means that the buffer was too small and its content can't be used.
    if (needed == 0 || needed > maxChars) return false;
    expanded = FromW(buffer.c_str());
    return true;
  }

  bool GetSpecialFolder(SpecialFolder folder, WString &path) override
  {
    wchar_t buffer[MAX_PATH];
    // The enum's number goes to the shell as the folder's CSIDL, so the SpecialFolder values must
    // stay equal to those constants.
    if (FAILED(SHGetFolderPathW(nullptr, int(folder), nullptr, SHGFP_TYPE_CURRENT, buffer))) return false;
    path = FromW(buffer);
    return true;
  }

  std::vector<WString> GetDriveRoots() override
  {
    std::vector<WString> roots;
    wchar_t buffer[512];
    DWORD length = GetLogicalDriveStringsW(DWORD(std::size(buffer)), buffer);
    // A length above the buffer's size is the size wanted, with no usable list written. Twenty-six
    // roots of four characters each and the last zero make 105, well within 512.
    if (length == 0 || length > std::size(buffer)) return roots;
    // The roots lie one after another, each with its own zero, and an empty one ends the list.
    // From "C:\" the step is 3 + 1 characters to the next root.
    for (const wchar_t *root = buffer; *root; root += wcslen(root) + 1) roots.push_back(FromW(root));
    return roots;
  }

  // The root needs its closing backslash, the form GetDriveRoots returns. A volume without a label
  // gives true and an empty text.
  bool GetVolumeLabel(const WString &root, WString &label) override
  {
    wchar_t buffer[MAX_PATH + 1];
    if (!GetVolumeInformationW(W(root), buffer, DWORD(std::size(buffer)), nullptr, nullptr, nullptr, nullptr, 0))
      return false;
    label = FromW(buffer);
    return true;
  }

  bool GetFreeBytes(const WString &folder, uint64_t &bytes) override
  {
    wchar_t volume[MAX_PATH + 1];
    // The volume's root is asked about rather than the folder itself, so the folder need not exist
    // yet, as before an installation.
    if (!GetVolumePathNameW(W(folder), volume, DWORD(std::size(volume)))) return false;
    ULARGE_INTEGER available;
    // The first number is what this user may still use, which a quota can make smaller than the
    // disk's free space.
    if (!GetDiskFreeSpaceExW(volume, &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
  }

  bool GetTempFolder(WString &path) override
  {
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(DWORD(std::size(buffer)), buffer);
    // A length above MAX_PATH would not have fitted in the buffer with its zero.
    if (length == 0 || length > MAX_PATH) return false;
    path = FromW(buffer, length);
    return true;
  }

  bool CanWriteMachineFiles() override
  {
    // The access check needs an impersonation token; the process's own context gives one
    // to this thread just long enough to open it.
    if (!ImpersonateSelf(SecurityImpersonation)) return false;
    HANDLE token = nullptr;
    // TRUE has the right to open the token judged by the process's own context instead of the
    // impersonated one.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) token = nullptr;
    // Reverted before any return that follows, so the thread never leaves here still
    // impersonating. The token stays usable after that.
    RevertToSelf();
    if (!token) return false;
    // Both places must be writable; the registry is not asked when the folder already refuses.
    bool granted = ProgramFolderGrantsWrite(token) && SoftwareKeyGrantsWrite(token);
    CloseHandle(token);
    return granted;
  }

  uint16_t GetUserDefaultLanguageId() override { return GetUserDefaultLangID(); }

  uint64_t GetPhysicalMemoryBytes() override
  {
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is filled in first.
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
  }

  // False means that some character has no place in the code page. In that case out still holds
  // the converted text with default characters in the gaps.
  bool ToSystemCodePage(WStringView text, std::string &out) override
  {
    out.clear();
    // The system call treats a zero length as an error, so empty text is answered here.
    if (text.empty()) return true;
    // The UTF-8 code page holds every character and takes no default-character question.
    const bool utf8 = GetACP() == CP_UTF8;
    BOOL usedDefault = FALSE;
    // Called without a buffer, it only measures. The flag stops look-alike replacements, such as a
    // plain letter for an accented one, which would otherwise pass without setting usedDefault.
    int n = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(text.data()),
                                int(text.size()), nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
    if (n <= 0) return false;
    out.resize(size_t(n));
    WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(text.data()),
                        int(text.size()), out.data(), n, nullptr, utf8 ? nullptr : &usedDefault);
    // With UTF-8 the flag was never handed over and is still FALSE, so the answer is true.
    return !usedDefault;
  }

  WString FromSystemCodePage(std::string_view text) override
  {
    if (text.empty()) return WString();
    // The length is given, so the count has no terminating zero and the result has exactly n
    // characters. A failure gives an empty text.
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return WString();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    return FromW(wide.data(), wide.size());
  }

  WString GetProgramPath() override
  {
    std::wstring buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    // A length equal to the buffer's size means that the path was cut, and a cut path is not
    // returned.
    if (length == 0 || length >= buffer.size()) return WString();
    return FromW(buffer.data(), length);
  }

  bool FindResourceData(const WString &modulePath, const WString &name, const void *&data, uint32_t &size) override
  {
    HMODULE module = nullptr;
    // An empty path leaves the module null, which stands for the running program's own file.
    if (!modulePath.empty())
    {
      module = LoadedModule(modulePath);
      if (!module) return false;
    }
    HRSRC found = FindResourceW(module, W(name), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void *bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    // This points into the mapped module, so there is nothing to free. It stays valid because
    // LoadedModule never unloads what it opened.
    data = bytes;
    size = SizeofResource(module, found);
    return true;
  }

  bool QueryDirectXVersion(const WString &libraryPath, uint32_t &version, uint32_t &revision) override
  {
    HMODULE library = LoadLibraryW(W(libraryPath));
    if (!library) return false;
    using VersionQuery = int(WINAPI *)(DWORD *, DWORD *);
    auto query = reinterpret_cast<VersionQuery>(reinterpret_cast<void *>(GetProcAddress(library, "DirectXSetupGetVersion")));
    DWORD v = 0, r = 0;
    // A missing entry point and a zero answer both count as failure. The outputs are set only
    // after the library has been released.
    bool done = query && query(&v, &r) != 0;
    FreeLibrary(library);
    if (!done) return false;
    version = v;
    revision = r;
    return true;
  }

  bool RunDirectXSetup(const WString &libraryPath, void *window, const std::string &rootFolder, uint32_t flags,
                       int32_t &result) override
  {
    HMODULE library = LoadLibraryW(W(libraryPath));
    if (!library) return false;
    using Setup = INT(WINAPI *)(HWND, LPSTR, DWORD);
    auto setup = reinterpret_cast<Setup>(reinterpret_cast<void *>(GetProcAddress(library, "DirectXSetupA")));
    // The entry point takes a writable string, so it gets a copy and the caller's text can't be
    // changed.
    std::string root = rootFolder;
    // A library without the entry point still returns true, with -1 in result; false means only
    // that the library did not load. The caller has to look at both.
    result = setup ? setup(static_cast<HWND>(window), root.data(), flags) : -1;
    FreeLibrary(library);
    return true;
  }

  SetupProcessStart StartProcess(const WString &program, const WString &commandLine, const WString &folder, bool wait,
                                 uint32_t &exitCode) override
  {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring line(reinterpret_cast<const wchar_t *>(commandLine.c_str()), commandLine.size());
    line.push_back(L'\0');
    // When many programs start at once, Wine now and then refuses a start before any code
    // of the program runs, with no fault of the program's. A start is tried again then, up
    // to three times, two seconds apart; what the system says of the file itself (missing,
    // not a program, not allowed) is its answer at once.
    constexpr int tries = 3;
    for (int attempt = 1;; ++attempt)
    {
      std::wstring copy = line; // CreateProcessW may write into the command line
      // With no program given, the system takes it from the first word of the command line; with
      // no command line, the program's name serves as one. An empty folder means the current one.
      if (CreateProcessW(program.empty() ? nullptr : W(program), commandLine.empty() ? nullptr : copy.data(), nullptr,
                         nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr,
                         folder.empty() ? nullptr : W(folder), &startup, &process))
        break;
      // Read at once, before another call can replace it.
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return SetupProcessStart::NotFound;
      if (attempt == tries || error == ERROR_ACCESS_DENIED || error == ERROR_BAD_EXE_FORMAT ||
          error == ERROR_DIRECTORY || error == ERROR_INVALID_PARAMETER)
      {
        // Puts the error back for a caller that asks for it after Failed.
        SetLastError(error);
        return SetupProcessStart::Failed;
      }
      // Reached only after the first and second refusals, so the waits add at most four seconds.
      Sleep(2000);
    }
    // Without wait the exit code is 0 and says nothing about how the program ended.
    exitCode = 0;
    if (wait)
    {
      DWORD code = STILL_ACTIVE;
      while (GetExitCodeProcess(process.hProcess, &code) && code == STILL_ACTIVE)
        WaitForSingleObject(process.hProcess, 100);
      exitCode = code;
    }
    // Closing the handles does not end the program; it only gives up this process's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return SetupProcessStart::Started;
  }

  bool ShellOpen(const WString &file, const WString &folder) override
  {
    HINSTANCE result =
      ShellExecuteW(nullptr, L"open", W(file), nullptr, folder.empty() ? nullptr : W(folder), SW_SHOWNORMAL);
    // The result is not a real handle: the call reports success with a value above 32 and an error
    // with a smaller one.
    return reinterpret_cast<INT_PTR>(result) > 32;
  }

  bool CreateShellLink(const WString &link, const WString &target, const WString &description,
                       const WString &arguments) override
  {
    // COM for this call; a thread that already has it keeps its own.
    HRESULT initialised = CoInitialize(nullptr);
    bool saved = false;
    IShellLinkW *shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&shellLink))))
    {
      // The link starts its program in the target's own folder: "C:\Games\Run.exe" gives
      // "C:\Games".
      size_t slash = target.find_last_of(u"\\/");
      WString folder = slash == WString::npos ? target : target.substr(0, slash);
      shellLink->SetPath(W(target));
      shellLink->SetDescription(W(description));
      shellLink->SetArguments(W(arguments));
      shellLink->SetWorkingDirectory(W(folder));
      IPersistFile *file = nullptr;
      // The link object writes itself to disk through a second interface, which holds its own
      // reference and is released separately.
      if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))))
      {
        saved = SUCCEEDED(file->Save(W(link), TRUE));
        file->Release();
      }
      shellLink->Release();
    }
    // Both interfaces are released by now, as they must be before COM closes. A thread that
    // already had COM in the same mode also reports success and needs this matching call; one in
    // another mode reports failure and must not make it.
    if (SUCCEEDED(initialised)) CoUninitialize();
    return saved;
  }

  bool RestartSystem() override
  {
    // Restarting needs the shutdown privilege in the process's token.
    HANDLE token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    {
      TOKEN_PRIVILEGES privileges{};
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      // The outcome is not tested here, since a privilege that was not gained shows up as a
      // failure of the restart call below.
      if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
      CloseHandle(token);
    }
    // True means that the restart has begun, not that it is complete; the program goes on running
    // until the system closes it.
    return ExitWindowsEx(EWX_REBOOT, 0) != 0;
  }

  int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) override
  {
    // The style goes through unchanged and the pressed button's Win32 number comes back, so the
    // program's own constants must equal the system's. The box has no owner window, so no window
    // is disabled while it is open.
    return MessageBoxW(nullptr, W(text), W(caption), style);
  }

  void *LoadBitmapFile(const WString &path) override
  {
    // Zero sizes keep the picture's own dimensions. The caller owns the handle and gives it back
    // through FreeBitmap; a file that can't be loaded gives null.
    return LoadImageW(nullptr, W(path), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  }

  void FreeBitmap(void *bitmap) override
  {
    if (bitmap) DeleteObject(static_cast<HBITMAP>(bitmap));
  }

private:
  // A module named on the command line is loaded as data only, so none of its code runs,
  // and stays loaded for the rest of the process.
  HMODULE LoadedModule(const WString &path)
  {
    // Held across both the search and the load, so two threads asking for one path can't both load
    // it.
    std::lock_guard<std::mutex> hold(_modulesLock);
    auto found = _modules.find(path);
    if (found != _modules.end()) return found->second;
    HMODULE module = LoadLibraryExW(W(path), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A failure is not remembered, so a later call tries the file again.
    if (module) _modules.emplace(path, module);
    return module;
  }

  std::mutex _modulesLock;
  // Keyed by the path as written: two spellings of one file make two entries.
  std::map<WString, HMODULE> _modules;
};
} // namespace

ISetupPlatform *DefaultSetupPlatform()
{
  // Made on the first call, even if several threads make it together, and kept until the process
  // ends, with its module table.
  static WinSetupPlatform platform;
  return &platform;
}
// Null from the start of the process, before any dynamic initialiser, until a platform is assigned
// to it.
constinit ISetupPlatform *GSetupPlatform = nullptr;
