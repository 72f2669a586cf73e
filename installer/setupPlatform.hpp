// The installer's seam to the operating system: registry, environment, special folders,
// drives, resources, processes, libraries, shell links, the temporary folder, free space,
// memory, the system code page, the restart and message boxes. The core calls only this, so it is tested natively against a fake; the Windows
// implementation (setupPlatform_win.cpp) is the real one, tested under Wine.
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class RegistryRoot : int32_t
{
  LocalMachine,
  CurrentUser,
  ClassesRoot
};

// Message box styles the installer uses; the Windows values, so they pass through.
enum SetupMessageStyle : uint32_t
{
  SetupMbOk = 0x0,
  SetupMbYesNo = 0x4,
  SetupMbIconError = 0x10,
  SetupMbIconQuestion = 0x20,
  SetupMbIconExclamation = 0x30
};
enum SetupMessageAnswer : int32_t
{
  SetupIdOk = 1,
  SetupIdCancel = 2,
  SetupIdYes = 6,
  SetupIdNo = 7
};

// Special folders by their shell ids.
enum class SpecialFolder : int32_t
{
  Programs = 2,
  CommonPrograms = 0x17,
  Desktop = 0x10,
  CommonDesktop = 0x19
};

// How starting a program went.
enum class SetupProcessStart : int32_t
{
  Started,
  // The program file does not exist.
  NotFound,
  Failed
};

// A registry value as the registry holds it: its type (1 a string, 2 an expandable string,
// 4 a 32-bit number, ...) and its bytes.
struct RegistryData
{
  uint32_t type = 0;
  std::string bytes;
};

class ISetupPlatform
{
public:
  virtual ~ISetupPlatform() = default;

  // A string value (REG_SZ or REG_EXPAND_SZ, unexpanded) of at most maxChars characters;
  // false when the key or value is missing, of another type or longer.
  virtual bool ReadRegistryString(RegistryRoot root, const WString &key, const WString &valueName, size_t maxChars,
                                  WString &value) = 0;
  // The number of subkeys of a key; false when the key does not open.
  virtual bool GetRegistrySubkeyCount(RegistryRoot root, const WString &key, uint32_t &count) = 0;
  // Deletes a key without subkeys, its values with it.
  virtual bool DeleteRegistryKey(RegistryRoot root, const WString &key) = 0;
  // Whether the key holds a value of that name, of any type (an empty name: the key's
  // default value); false when the key does not open.
  virtual bool HasRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) = 0;
  // Deletes one value of the key; false when it was not there or the key does not open.
  virtual bool DeleteRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) = 0;
  // Opens or creates the key (with the keys above it) and sets a string value (REG_SZ,
  // written with its terminating zero); an empty name sets the key's default value. False
  // when the key cannot be created or the value not set.
  virtual bool WriteRegistryString(RegistryRoot root, const WString &key, const WString &valueName,
                                   const WString &value) = 0;
  // A value of any type with its bytes; false when the key or the value is missing.
  virtual bool ReadRegistryData(RegistryRoot root, const WString &key, const WString &valueName,
                                RegistryData &data) = 0;
  // Sets a value of any type in a key that exists; never makes the key. False when the key
  // does not open or the value is not set.
  virtual bool WriteRegistryData(RegistryRoot root, const WString &key, const WString &valueName,
                                 const RegistryData &data) = 0;
  // Replaces every %NAME% that names an environment variable; false when the result does
  // not fit maxChars characters.
  virtual bool ExpandEnvironment(const WString &text, size_t maxChars, WString &expanded) = 0;
  // The folder of a shell id, without a trailing backslash; false when unknown.
  virtual bool GetSpecialFolder(SpecialFolder folder, WString &path) = 0;
  // Root folders of the drives present ("C:\"), and the volume label of one.
  virtual std::vector<WString> GetDriveRoots() = 0;
  virtual bool GetVolumeLabel(const WString &root, WString &label) = 0;
  // Bytes the caller may still write below the folder; false when it cannot be told.
  virtual bool GetFreeBytes(const WString &folder, uint64_t &bytes) = 0;
  // The system's folder for temporary files, with a trailing backslash; false when none.
  virtual bool GetTempFolder(WString &path) = 0;
  // The full path of the running program.
  virtual WString GetProgramPath() = 0;
  // Whether this user may write below the machine's program folder and under the machine's
  // software key: the process's own token checked against both access lists. False on any
  // failure along the way.
  virtual bool CanWriteMachineFiles() = 0;
  // The primary and sub language of the user's default language id.
  virtual uint16_t GetUserDefaultLanguageId() = 0;
  // Bytes of physical memory of the machine.
  virtual uint64_t GetPhysicalMemoryBytes() = 0;
  // The text in the system's single-byte code page; false when a character has no form
  // there (out then holds the system's replacement).
  virtual bool ToSystemCodePage(WStringView text, std::string &out) = 0;
  virtual WString FromSystemCodePage(std::string_view text) = 0;

  // A raw-data resource by its upper-cased name: from the module file when the path is
  // not empty (loaded as data, never run, and kept loaded for the process), else from the
  // program itself. The bytes stay owned by the module.
  virtual bool FindResourceData(const WString &modulePath, const WString &name, const void *&data, uint32_t &size) = 0;
  // Loads the library, calls the exported version query "DirectXSetupGetVersion"
  // (two 32-bit outputs, answer non-zero on success) and unloads it. False when the
  // library, the entry or the call fails.
  virtual bool QueryDirectXVersion(const WString &libraryPath, uint32_t &version, uint32_t &revision) = 0;

  // Loads the DirectX setup library, calls its "DirectXSetupA" with the window (null for
  // none), the root folder and the flags, and unloads it; result -1 when the entry is
  // missing. False when the library does not load.
  virtual bool RunDirectXSetup(const WString &libraryPath, void *window, const std::string &rootFolder, uint32_t flags,
                               int32_t &result) = 0;

  // Starts a program with the system's default error mode at normal priority; with wait,
  // waits for it (looking every 100 ms) and gives its exit code. The command line is passed
  // as it is (the caller quotes; empty for none); folder empty for the current one. A start
  // the system refuses for another reason than the file (Wine does so now and then when
  // many programs start at once) is tried again, up to three times in all.
  virtual SetupProcessStart StartProcess(const WString &program, const WString &commandLine, const WString &folder,
                                         bool wait, uint32_t &exitCode) = 0;
  // Opens a file with the shell verb "open".
  virtual bool ShellOpen(const WString &file, const WString &folder) = 0;
  // Saves a shell link at the link path to the target, with its description, arguments
  // and the target's folder as working folder; false when it could not be saved.
  virtual bool CreateShellLink(const WString &link, const WString &target, const WString &description,
                               const WString &arguments) = 0;
  // Restarts the machine; false when the system refused.
  virtual bool RestartSystem() = 0;

  // A modal message box without owner; answers the button pressed.
  virtual int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) = 0;
  // A picture from a bitmap file, as an opaque handle (null when it cannot be loaded).
  virtual void *LoadBitmapFile(const WString &path) = 0;
  virtual void FreeBitmap(void *bitmap) = 0;
};

// The default object of the running system; GSetupPlatform replaces it when not null (tests
// install a fake there).
ISetupPlatform *DefaultSetupPlatform();
extern constinit ISetupPlatform *GSetupPlatform;
inline ISetupPlatform &SetupPlatform() { return GSetupPlatform ? *GSetupPlatform : *DefaultSetupPlatform(); }
