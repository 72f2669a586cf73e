// A platform for the installer's tests: a registry, environment, resources, language,
// memory and special folders set by the test; message boxes, processes, shell links, the
// DirectX call and restarts recorded with chosen answers. Shell links are written as small
// files into the installer's file system, so that what a rollback removes can be seen.
#pragma once

#include "installer/setupFileSystem.hpp"
#include "installer/setupPlatform.hpp"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Replaces the system behind GSetupPlatform for as long as it lives, answering from public fields
// that the test fills and recording what the installer asks for. Registry strings lie in
// `registry` and other types in `otherValues`; each write removes the value from the other map, so
// a name written through here has one type at a time. Existing keys are tracked separately in
// `registryKeys`. Programs and shell links go through the installer's file system, so that must be
// set up first for calls that use it. The destructor restores the earlier platform.
class FakePlatform final : public ISetupPlatform
{
public:
  struct Shown
  {
    WString text;
    WString caption;
    uint32_t style;
  };

  // Root, key and value name must match exactly, including case, for a lookup to succeed.
  std::map<std::tuple<RegistryRoot, WString, WString>, WString> registry;
  // Values of other types than a plain string (an expandable string, a number, bytes).
  std::map<std::tuple<RegistryRoot, WString, WString>, RegistryData> otherValues;
  // Registry keys that exist (keys as written); values of a deleted key go with it.
  std::set<std::pair<RegistryRoot, WString>> registryKeys;
  std::map<WString, WString> environment; // names in upper case
  std::map<std::pair<WString, WString>, std::string> resources; // (module, upper-cased name)
  uint16_t languageId = 0x0409;
  bool machineWritable = true;
  std::vector<WString> drives{u"C:\\"};
  std::map<WString, WString> volumeLabels;
  WString temp = u"C:\\Temp\\";
  WString program = u"C:\\Setup\\setup.exe";
  std::vector<Shown> shown;
  // The answer to every message box when `answers` is empty.
  int32_t answer = SetupIdOk;
  bool directX = false;
  uint32_t directXVersion = 0, directXRevision = 0;
  std::vector<WString> directXQueries;
  std::vector<WString> bitmapsTried;
  std::vector<WString> bitmapsFound;
  // Answers of the next message boxes, in order; `answer` once they are used up.
  std::deque<int32_t> answers;
  // 4 GiB, or 4,294,967,296 bytes; the cast comes before the shift because the result does not fit
  // in 32 bits.
  uint64_t physicalMemory = uint64_t(4) << 30;
  // The system code page: UTF-8, or Latin-1 (characters above U+00FF have no form).
  bool latin1CodePage = false;
  std::map<SpecialFolder, WString> specialFolders;
  // Registry keys whose creation fails.
  std::set<WString> failingKeys;
  // After that many more registry writes every one fails; -1 for never.
  int64_t registryWritesLeft = -1;

  struct DirectXCall
  {
    WString library;
    std::string root;
    uint32_t flags;
  };
  // Libraries that load, whether they export the entry, and what the entry answers.
  std::set<WString> directXLibraries;
  bool directXEntry = true;
  int32_t directXResult = 0;
  std::vector<DirectXCall> directXCalls;

  struct Process
  {
    WString program, commandLine, folder;
    bool wait;
  };
  std::vector<Process> processes;
  // Exit codes by program; a program file missing from the file system is not found.
  std::map<WString, uint32_t> exitCodes;
  // Applies only to programs whose file exists; a missing one is reported as not found first.
  bool processesFail = false;
  std::vector<std::pair<WString, WString>> opened; // file, folder

  struct Link
  {
    WString link, target, description, arguments;
  };
  std::vector<Link> links;
  int32_t restarts = 0;

  FakePlatform() : _previous(GSetupPlatform) { GSetupPlatform = this; }
  ~FakePlatform() override { GSetupPlatform = _previous; }

  // Plain strings are tried first, then expandable ones (type 2), which are returned with their
  // %names% still in place. Values of other types count as absent. A text of exactly maxChars
  // characters is accepted; a longer one fails and leaves `value` unchanged.
  bool ReadRegistryString(RegistryRoot root, const WString &key, const WString &valueName, size_t maxChars,
                          WString &value) override
  {
    auto found = registry.find({root, key, valueName});
    if (found == registry.end())
    {
      auto other = otherValues.find({root, key, valueName});
      if (other == otherValues.end() || other->second.type != 2) return false;
      WString text = FromBytes(other->second.bytes);
      if (text.size() > maxChars) return false;
      value = text;
      return true;
    }
    if (found->second.size() > maxChars) return false;
    value = found->second;
    return true;
  }

  bool ReadRegistryData(RegistryRoot root, const WString &key, const WString &valueName, RegistryData &data) override
  {
    auto found = registry.find({root, key, valueName});
    if (found != registry.end())
    {
      data.type = 1;
      // The terminating zero is part of the data: "AB" gives (2 + 1) * 2 = 6 bytes.
      data.bytes.assign(reinterpret_cast<const char *>(found->second.c_str()), (found->second.size() + 1) * 2);
      return true;
    }
    auto other = otherValues.find({root, key, valueName});
    if (other == otherValues.end()) return false;
    data = other->second;
    return true;
  }
  bool WriteRegistryData(RegistryRoot root, const WString &key, const WString &valueName,
                         const RegistryData &data) override
  {
    // The key must already exist, as this call does not create it; WriteRegistryString does.
    if (!registryKeys.count({root, key})) return false;
    // Both maps are emptied of the name before storing, so a value that changes its type does not
    // leave its old form behind for the readers.
    otherValues.erase({root, key, valueName});
    registry.erase({root, key, valueName});
    if (data.type == 1)
      registry[{root, key, valueName}] = FromBytes(data.bytes);
    else
      otherValues[{root, key, valueName}] = data;
    return true;
  }

  // Counts keys at every depth below the given one: with A, A\B and A\B\C present, A has 2. The
  // backslash added to the prefix keeps a sibling such as AB from counting as a child of A.
  bool GetRegistrySubkeyCount(RegistryRoot root, const WString &key, uint32_t &count) override
  {
    if (!registryKeys.count({root, key})) return false;
    count = 0;
    for (const auto &[r, k] : registryKeys)
      if (r == root && k.size() > key.size() && StartsWithNoCase(k, key + u"\\")) ++count;
    return true;
  }
  // Removes this key and its own values; keys below it stay. An unknown key gives false and
  // changes nothing.
  bool DeleteRegistryKey(RegistryRoot root, const WString &key) override
  {
    if (!registryKeys.erase({root, key})) return false;
    // Erasing invalidates the iterator, so the loop continues from the one that erase returns and
    // steps forward by itself only past values it keeps.
    for (auto value = registry.begin(); value != registry.end();)
      value = std::get<0>(value->first) == root && std::get<1>(value->first) == key ? registry.erase(value) : std::next(value);
    for (auto value = otherValues.begin(); value != otherValues.end();)
      value = std::get<0>(value->first) == root && std::get<1>(value->first) == key ? otherValues.erase(value)
                                                                                   : std::next(value);
    return true;
  }

  bool HasRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) override
  {
    return registry.count({root, key, valueName}) + otherValues.count({root, key, valueName}) > 0;
  }
  // Both maps are tried, and the result is true if either held the value.
  bool DeleteRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) override
  {
    return registry.erase({root, key, valueName}) + otherValues.erase({root, key, valueName}) > 0;
  }

  bool WriteRegistryString(RegistryRoot root, const WString &key, const WString &valueName,
                           const WString &value) override
  {
    // Refused writes return before any key or value is added. A failing key is refused without
    // using up the counter: with 2 writes left, two others still succeed, and from the third on
    // all fail because the counter stays at 0.
    if (failingKeys.count(key) || registryWritesLeft == 0) return false;
    if (registryWritesLeft > 0) --registryWritesLeft;
    // The keys above it are made too, as the system's call does.
    for (size_t at = 0; (at = key.find(u'\\', at)) != WString::npos; ++at) registryKeys.insert({root, key.substr(0, at)});
    // The loop above stops at the last backslash, so for Software\A\B it adds Software and
    // Software\A; the full key is added here.
    registryKeys.insert({root, key});
    otherValues.erase({root, key, valueName});
    registry[{root, key, valueName}] = value;
    return true;
  }

  bool ExpandEnvironment(const WString &text, size_t maxChars, WString &expanded) override
  {
    WString out;
    for (size_t i = 0; i < text.size();)
    {
      // A name runs from one percent sign to the next. If it is unknown, only the first sign is
      // copied and scanning resumes right after it, so in "%A%TEMP%" with just TEMP defined the
      // second sign can still open %TEMP%.
      size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : WString::npos;
      if (close != WString::npos)
      {
        auto found = environment.find(UpperAscii(text.substr(i + 1, close - i - 1)));
        if (found != environment.end())
        {
          // The inserted value is not scanned again, so percent signs inside it stay as they are.
          out += found->second;
          i = close + 1;
          continue;
        }
      }
      out += text[i++];
    }
    // The result must be shorter than maxChars, which leaves room for a terminating zero; with a
    // limit of 4, "abc" passes and "abcd" fails. On failure `expanded` is left alone.
    if (out.size() >= maxChars) return false;
    expanded = out;
    return true;
  }

  bool GetSpecialFolder(SpecialFolder folder, WString &path) override
  {
    auto found = specialFolders.find(folder);
    if (found == specialFolders.end()) return false;
    path = found->second;
    return true;
  }
  std::vector<WString> GetDriveRoots() override { return drives; }
  bool GetVolumeLabel(const WString &root, WString &label) override
  {
    auto found = volumeLabels.find(root);
    if (found == volumeLabels.end()) return false;
    label = found->second;
    return true;
  }
  // Free space is always unavailable here, so callers follow their path for a failed query.
  bool GetFreeBytes(const WString &, uint64_t &) override { return false; }
  bool GetTempFolder(WString &path) override
  {
    path = temp;
    return !temp.empty();
  }
  bool CanWriteMachineFiles() override { return machineWritable; }
  uint16_t GetUserDefaultLanguageId() override { return languageId; }
  uint64_t GetPhysicalMemoryBytes() override { return physicalMemory; }
  bool ToSystemCodePage(WStringView text, std::string &out) override
  {
    if (!latin1CodePage)
    {
      out = WideToUtf8(text);
      return true;
    }
    out.clear();
    bool all = true;
    for (char16_t c : text)
    {
      all = all && c <= 0xFF;
      out += c <= 0xFF ? char(c) : '?';
    }
    return all;
  }
  WString FromSystemCodePage(std::string_view text) override
  {
    if (!latin1CodePage) return Utf8ToWide(text);
    WString out;
    // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise widen to
    // 0xFFE9 instead of U+00E9.
    for (char c : text) out += char16_t(static_cast<unsigned char>(c));
    return out;
  }
  WString GetProgramPath() override { return program; }

  bool FindResourceData(const WString &module, const WString &name, const void *&data, uint32_t &size) override
  {
    auto found = resources.find({module, name});
    if (found == resources.end()) return false;
    // The pointer refers to the string held in `resources`, so it is good only until the test
    // changes or removes that entry.
    data = found->second.data();
    size = uint32_t(found->second.size());
    return true;
  }

  bool QueryDirectXVersion(const WString &path, uint32_t &version, uint32_t &revision) override
  {
    // Recorded before the answer, so a test sees the query even when DirectX is reported as
    // absent.
    directXQueries.push_back(path);
    if (!directX) return false;
    version = directXVersion;
    revision = directXRevision;
    return true;
  }

  // False means that the library did not load, and such a call is not recorded. A library that
  // loads without the entry gives true with a result of -1.
  bool RunDirectXSetup(const WString &library, void *, const std::string &root, uint32_t flags, int32_t &result) override
  {
    bool loads = false;
    for (const WString &known : directXLibraries) loads = loads || EqualNoCase(known, library);
    if (!loads) return false;
    directXCalls.push_back({library, root, flags});
    result = directXEntry ? directXResult : -1;
    return true;
  }

  SetupProcessStart StartProcess(const WString &program, const WString &commandLine, const WString &folder, bool wait,
                                 uint32_t &exitCode) override
  {
    // Every attempt is recorded, including those that then fail. Nothing is run: `wait` is only
    // noted, and the exit code is set just for a started program, 0 unless `exitCodes` names it.
    processes.push_back({program, commandLine, folder, wait});
    if (!SetupFileSystem().FileExists(program)) return SetupProcessStart::NotFound;
    if (processesFail) return SetupProcessStart::Failed;
    auto found = exitCodes.find(program);
    exitCode = found == exitCodes.end() ? 0 : found->second;
    return SetupProcessStart::Started;
  }
  bool ShellOpen(const WString &file, const WString &folder) override
  {
    opened.push_back({file, folder});
    // Opening counts as successful when the file exists in the installer's file system.
    return SetupFileSystem().FileExists(file);
  }
  bool CreateShellLink(const WString &link, const WString &target, const WString &description,
                       const WString &arguments) override
  {
    // The link is recorded even if writing its file then fails; the result is that of the write.
    links.push_back({link, target, description, arguments});
    const std::string bytes = "link";
    return SetupFileSystem().WriteWholeFile(link, bytes.data(), bytes.size());
  }
  bool RestartSystem() override
  {
    ++restarts;
    return true;
  }

  // Queued answers are used up one per box; after the last, each further box gets `answer`.
  int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) override
  {
    shown.push_back({text, caption, style});
    if (answers.empty()) return answer;
    int32_t next = answers.front();
    answers.pop_front();
    return next;
  }

  void *LoadBitmapFile(const WString &path) override
  {
    bitmapsTried.push_back(path);
    for (const WString &found : bitmapsFound)
      if (EqualNoCase(found, path)) return reinterpret_cast<void *>(uintptr_t(1));
    return nullptr;
  }
  void FreeBitmap(void *) override {}

private:
  // UTF-16LE bytes as text, up to the first zero.
  static WString FromBytes(const std::string &bytes)
  {
    WString text;
    // Stops while a whole pair of bytes remains, so an odd last byte is ignored and empty data
    // gives an empty text.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
      // The low byte comes first: 0x41 0x00 makes 'A'. The casts to uint8_t keep a byte of 0x80 or
      // more from spreading its sign into the upper half.
      const char16_t c = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
      if (c == 0) break;
      text += c;
    }
    return text;
  }

  ISetupPlatform *_previous;
};
