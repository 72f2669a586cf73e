// A platform that hands every call to another one: the base of a platform that changes a
// few of the system's answers (the program's message boxes through its window library, a
// test's recorded boxes or chosen drives) and leaves the rest to the system.
#pragma once

#include "installer/setupPlatform.hpp"

// Each method passes its arguments, output references included, straight to the platform held in
// _inner and returns that platform's answer unchanged, so failures and untouched outputs look the
// same through this layer as without it. A derived class overrides the calls it wants to answer
// itself and can still reach the wrapped platform through _inner. Forwarders can be stacked, since
// the wrapped object is known only by its interface. Calls the inner platform makes on itself stay
// inside it and do not come back through a derived class's overrides.
class ForwardingSetupPlatform : public ISetupPlatform
{
public:
  // Only a reference is kept, so the inner platform must outlive this object. It is explicit so
  // that a platform is never wrapped by a silent conversion.
  explicit ForwardingSetupPlatform(ISetupPlatform &inner) : _inner(inner) {}

  bool ReadRegistryString(RegistryRoot root, const WString &key, const WString &valueName, size_t maxChars,
                          WString &value) override
  {
    return _inner.ReadRegistryString(root, key, valueName, maxChars, value);
  }
  bool GetRegistrySubkeyCount(RegistryRoot root, const WString &key, uint32_t &count) override
  {
    return _inner.GetRegistrySubkeyCount(root, key, count);
  }
  bool DeleteRegistryKey(RegistryRoot root, const WString &key) override { return _inner.DeleteRegistryKey(root, key); }
  bool HasRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) override
  {
    return _inner.HasRegistryValue(root, key, valueName);
  }
  bool DeleteRegistryValue(RegistryRoot root, const WString &key, const WString &valueName) override
  {
    return _inner.DeleteRegistryValue(root, key, valueName);
  }
  bool WriteRegistryString(RegistryRoot root, const WString &key, const WString &valueName,
                           const WString &value) override
  {
    return _inner.WriteRegistryString(root, key, valueName, value);
  }
  bool ReadRegistryData(RegistryRoot root, const WString &key, const WString &valueName, RegistryData &data) override
  {
    return _inner.ReadRegistryData(root, key, valueName, data);
  }
  bool WriteRegistryData(RegistryRoot root, const WString &key, const WString &valueName,
                         const RegistryData &data) override
  {
    return _inner.WriteRegistryData(root, key, valueName, data);
  }
  bool ExpandEnvironment(const WString &text, size_t maxChars, WString &expanded) override
  {
    return _inner.ExpandEnvironment(text, maxChars, expanded);
  }
  bool GetSpecialFolder(SpecialFolder folder, WString &path) override { return _inner.GetSpecialFolder(folder, path); }
  std::vector<WString> GetDriveRoots() override { return _inner.GetDriveRoots(); }
  bool GetVolumeLabel(const WString &root, WString &label) override { return _inner.GetVolumeLabel(root, label); }
  bool GetFreeBytes(const WString &folder, uint64_t &bytes) override { return _inner.GetFreeBytes(folder, bytes); }
  bool GetTempFolder(WString &path) override { return _inner.GetTempFolder(path); }
  WString GetProgramPath() override { return _inner.GetProgramPath(); }
  bool CanWriteMachineFiles() override { return _inner.CanWriteMachineFiles(); }
  uint16_t GetUserDefaultLanguageId() override { return _inner.GetUserDefaultLanguageId(); }
  uint64_t GetPhysicalMemoryBytes() override { return _inner.GetPhysicalMemoryBytes(); }
  bool ToSystemCodePage(WStringView text, std::string &out) override { return _inner.ToSystemCodePage(text, out); }
  WString FromSystemCodePage(std::string_view text) override { return _inner.FromSystemCodePage(text); }
  // The data pointer comes from the inner platform as it is, with no copy made here, so it stays
  // valid for as long as that platform keeps it so.
  bool FindResourceData(const WString &modulePath, const WString &name, const void *&data, uint32_t &size) override
  {
    return _inner.FindResourceData(modulePath, name, data, size);
  }
  bool QueryDirectXVersion(const WString &libraryPath, uint32_t &version, uint32_t &revision) override
  {
    return _inner.QueryDirectXVersion(libraryPath, version, revision);
  }
  bool RunDirectXSetup(const WString &libraryPath, void *window, const std::string &rootFolder, uint32_t flags,
                       int32_t &result) override
  {
    return _inner.RunDirectXSetup(libraryPath, window, rootFolder, flags, result);
  }
  // With wait set, this call takes as long as the inner platform's wait does; nothing here adds a
  // thread or a time limit.
  SetupProcessStart StartProcess(const WString &program, const WString &commandLine, const WString &folder, bool wait,
                                 uint32_t &exitCode) override
  {
    return _inner.StartProcess(program, commandLine, folder, wait, exitCode);
  }
  bool ShellOpen(const WString &file, const WString &folder) override { return _inner.ShellOpen(file, folder); }
  bool CreateShellLink(const WString &link, const WString &target, const WString &description,
                       const WString &arguments) override
  {
    return _inner.CreateShellLink(link, target, description, arguments);
  }
  bool RestartSystem() override { return _inner.RestartSystem(); }
  int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) override
  {
    return _inner.ShowMessageBox(text, caption, style);
  }
  // The returned handle belongs to the inner platform's way of making bitmaps. A class that
  // overrides this must override FreeBitmap too, or its own handles would be passed to an inner
  // platform that did not make them.
  void *LoadBitmapFile(const WString &path) override { return _inner.LoadBitmapFile(path); }
  void FreeBitmap(void *bitmap) override { _inner.FreeBitmap(bitmap); }

protected:
  // Protected rather than private so that an override can change one case and hand the others on.
  // Being a reference, it can't be null or be pointed at another platform later, and it makes the
  // class non-assignable.
  ISetupPlatform &_inner;
};
