// A platform for the installer's tests: a registry, environment, resources and language
// set by the test, message boxes recorded with a chosen answer.
#pragma once

#include "installer/setupPlatform.hpp"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class FakePlatform final : public ISetupPlatform
{
public:
  struct Shown
  {
    WString text;
    WString caption;
    uint32_t style;
  };

  std::map<std::tuple<RegistryRoot, WString, WString>, WString> registry;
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
  int32_t answer = SetupIdOk;
  bool directX = false;
  uint32_t directXVersion = 0, directXRevision = 0;
  std::vector<WString> directXQueries;
  std::vector<WString> bitmapsTried;
  std::vector<WString> bitmapsFound;

  FakePlatform() : _previous(GSetupPlatform) { GSetupPlatform = this; }
  ~FakePlatform() override { GSetupPlatform = _previous; }

  bool ReadRegistryString(RegistryRoot root, const WString &key, const WString &valueName, size_t maxChars,
                          WString &value) override
  {
    auto found = registry.find({root, key, valueName});
    if (found == registry.end() || found->second.size() > maxChars) return false;
    value = found->second;
    return true;
  }

  bool GetRegistrySubkeyCount(RegistryRoot root, const WString &key, uint32_t &count) override
  {
    if (!registryKeys.count({root, key})) return false;
    count = 0;
    for (const auto &[r, k] : registryKeys)
      if (r == root && k.size() > key.size() && StartsWithNoCase(k, key + u"\\")) ++count;
    return true;
  }
  bool DeleteRegistryKey(RegistryRoot root, const WString &key) override
  {
    if (!registryKeys.erase({root, key})) return false;
    for (auto value = registry.begin(); value != registry.end();)
      value = std::get<0>(value->first) == root && std::get<1>(value->first) == key ? registry.erase(value) : std::next(value);
    return true;
  }

  bool ExpandEnvironment(const WString &text, size_t maxChars, WString &expanded) override
  {
    WString out;
    for (size_t i = 0; i < text.size();)
    {
      size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : WString::npos;
      if (close != WString::npos)
      {
        auto found = environment.find(UpperAscii(text.substr(i + 1, close - i - 1)));
        if (found != environment.end())
        {
          out += found->second;
          i = close + 1;
          continue;
        }
      }
      out += text[i++];
    }
    if (out.size() >= maxChars) return false;
    expanded = out;
    return true;
  }

  bool GetSpecialFolder(SpecialFolder, WString &) override { return false; }
  std::vector<WString> GetDriveRoots() override { return drives; }
  bool GetVolumeLabel(const WString &root, WString &label) override
  {
    auto found = volumeLabels.find(root);
    if (found == volumeLabels.end()) return false;
    label = found->second;
    return true;
  }
  bool GetFreeBytes(const WString &, uint64_t &) override { return false; }
  bool GetTempFolder(WString &path) override
  {
    path = temp;
    return !temp.empty();
  }
  bool CanWriteMachineFiles() override { return machineWritable; }
  uint16_t GetUserDefaultLanguageId() override { return languageId; }
  WString GetProgramPath() override { return program; }

  bool FindResourceData(const WString &module, const WString &name, const void *&data, uint32_t &size) override
  {
    auto found = resources.find({module, name});
    if (found == resources.end()) return false;
    data = found->second.data();
    size = uint32_t(found->second.size());
    return true;
  }

  bool QueryDirectXVersion(const WString &path, uint32_t &version, uint32_t &revision) override
  {
    directXQueries.push_back(path);
    if (!directX) return false;
    version = directXVersion;
    revision = directXRevision;
    return true;
  }

  bool StartProcess(const WString &, const WString &, const WString &, bool, uint32_t &) override { return false; }
  bool ShellOpen(const WString &, const WString &) override { return false; }

  int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) override
  {
    shown.push_back({text, caption, style});
    return answer;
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
  ISetupPlatform *_previous;
};
