// The installer's platform on Linux, where the core is tested: the environment, the
// temporary folder, free space and memory are real, the system code page is UTF-8 (the
// locale's text); the Windows-only services answer that they have nothing, and message
// boxes go to the log.
#include "installer/setupPlatform.hpp"

#include "base/Debugging/diag.hpp"
#include "platform/fileIo.hpp"

#include <cstdlib>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// The class keeps no state: an answer is worked out from the process and the system at the time of
// the call, or is a fixed one. The services refused outright return false without touching their
// output parameters, so a caller keeps whatever it had put there. Text comes in and goes out as
// WString and is turned to UTF-8 just around the system calls. DefaultSetupPlatform hands out the
// single instance.
class PosixSetupPlatform final : public ISetupPlatform
{
public:
  bool ReadRegistryString(RegistryRoot, const WString &, const WString &, size_t, WString &) override { return false; }

  bool GetRegistrySubkeyCount(RegistryRoot, const WString &, uint32_t &) override { return false; }
  bool DeleteRegistryKey(RegistryRoot, const WString &) override { return false; }
  bool HasRegistryValue(RegistryRoot, const WString &, const WString &) override { return false; }
  bool DeleteRegistryValue(RegistryRoot, const WString &, const WString &) override { return false; }
  bool WriteRegistryString(RegistryRoot, const WString &, const WString &, const WString &) override { return false; }
  bool ReadRegistryData(RegistryRoot, const WString &, const WString &, RegistryData &) override { return false; }
  bool WriteRegistryData(RegistryRoot, const WString &, const WString &, const RegistryData &) override { return false; }

  // Replaces %NAME% with the variable's value in one pass; a value put in is not searched for
  // further names. With HOME=/home/u, "%HOME%/x" gives "/home/u/x".
  bool ExpandEnvironment(const WString &text, size_t maxChars, WString &expanded) override
  {
    WString out;
    size_t i = 0;
    while (i < text.size())
    {
      // A percent sign with no partner later in the text gives npos and is copied as an ordinary
      // character, as in "100%".
      size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : WString::npos;
      if (close != WString::npos)
      {
        std::string name = WideToUtf8(text.substr(i + 1, close - i - 1));
        // An empty name, from "%%", is not looked up and counts as unset.
        const char *value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value)
        {
          out += Utf8ToWide(value);
          i = close + 1;
          continue;
        }
      }
      // After an unset name only the opening percent sign is copied, so the closing one may still
      // open the next name: in "%NOPE%HOME%" the part "%NOPE" is kept and "%HOME%" is expanded.
      out += text[i++];
    }
    // One place is reserved for a terminating zero, as in the Windows call: with maxChars 4, three
    // characters pass and four fail. On failure expanded keeps its old value.
    if (out.size() >= maxChars) return false;
    expanded = std::move(out);
    return true;
  }

  bool GetSpecialFolder(SpecialFolder, WString &) override { return false; }
  std::vector<WString> GetDriveRoots() override { return {u"C:\\"}; }
  bool GetVolumeLabel(const WString &, WString &) override { return false; }

  bool GetFreeBytes(const WString &folder, uint64_t &bytes) override
  {
    struct statvfs info;
    if (statvfs(Platform::NativePath(WideToUtf8(folder).c_str()).c_str(), &info) != 0) return false;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The count is
    // widened first so that the product is formed in 64 bits.
    bytes = uint64_t(info.f_bavail) * info.f_frsize;
    return true;
  }

  bool GetTempFolder(WString &path) override
  {
    path = Utf8ToWide(Platform::GetTempFolder());
    return !path.empty();
  }

  // There is no machine-wide program folder to write here.
  bool CanWriteMachineFiles() override { return false; }
  uint16_t GetUserDefaultLanguageId() override { return 0x0409; }
  uint64_t GetPhysicalMemoryBytes() override
  {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for what it can't tell, so both numbers are checked before the cast to
    // unsigned; 0 stands for an unknown size.
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
  }
  bool ToSystemCodePage(WStringView text, std::string &out) override
  {
    out = WideToUtf8(text);
    return true;
  }
  WString FromSystemCodePage(std::string_view text) override { return Utf8ToWide(text); }
  WString GetProgramPath() override { return Utf8ToWide(Platform::GetExecutablePath()); }

  bool FindResourceData(const WString &, const WString &, const void *&, uint32_t &) override { return false; }
  bool QueryDirectXVersion(const WString &, uint32_t &, uint32_t &) override { return false; }
  bool RunDirectXSetup(const WString &, void *, const std::string &, uint32_t, int32_t &) override { return false; }
  SetupProcessStart StartProcess(const WString &, const WString &, const WString &, bool, uint32_t &) override
  {
    return SetupProcessStart::Failed;
  }
  bool ShellOpen(const WString &, const WString &) override { return false; }
  bool CreateShellLink(const WString &, const WString &, const WString &, const WString &) override { return false; }
  bool RestartSystem() override
  {
    DiagLog("The machine is not restarted on this system");
    return false;
  }

  // Returns at once, so a run without a user never waits. A style with the yes/no bits gets No and
  // any other gets Ok.
  int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) override
  {
    DiagLog("%s: %s", WideToUtf8(caption).c_str(), WideToUtf8(text).c_str());
    return (style & SetupMbYesNo) ? SetupIdNo : SetupIdOk;
  }

  void *LoadBitmapFile(const WString &) override { return nullptr; }
  void FreeBitmap(void *) override {}
};
} // namespace

ISetupPlatform *DefaultSetupPlatform()
{
  // Built on the first call and kept until the process ends; callers must not delete it.
  static PosixSetupPlatform platform;
  return &platform;
}
// constinit makes this null before any dynamic initialiser runs. DefaultSetupPlatform does not set
// it, so it has to be assigned before it is used.
constinit ISetupPlatform *GSetupPlatform = nullptr;
