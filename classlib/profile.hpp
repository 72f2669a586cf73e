#pragma once
// Profile settings: named values in sections of the application's registry key,
// HKEY_CURRENT_USER\Software\<registry key>\<application name>\<section>. Until a
// registry key is set nothing is stored and reads give the defaults.
//
// Integers are REG_DWORD, texts REG_SZ, binaries REG_BINARY. Writing a null text
// deletes the value; a null section is refused.

#include "classlib/windowsHeader.hpp"
#include "base/Strings/cString.hpp"

#include <cstdint>
#include <vector>

class ProfileStore
{
public:
  void SetKey(const char *registryKey, const char *appName);
  bool IsSet() const { return !_registryKey.IsEmpty(); }
  const char *GetRegistryKey() const { return _registryKey; }

  UINT GetProfileInt(const char *section, const char *entry, int defaultValue) const;
  BOOL WriteProfileInt(const char *section, const char *entry, int value) const;
  CString GetProfileString(const char *section, const char *entry, const char *defaultValue = nullptr) const;
  // A null value deletes the entry.
  BOOL WriteProfileString(const char *section, const char *entry, const char *value) const;
  // False when the entry is missing or not binary.
  BOOL GetProfileBinary(const char *section, const char *entry, std::vector<uint8_t> &data) const;
  BOOL WriteProfileBinary(const char *section, const char *entry, const void *data, UINT size) const;

  // The application's key (opened or created, for reading and writing), or null. The
  // caller closes it.
  HKEY GetAppRegistryKey() const;
  // The key of a section under the application's key, created if missing; null on failure.
  HKEY GetSectionKey(const char *section) const;

private:
  CString _registryKey;
  CString _appName;
};

// The most recently used files, newest first, kept in the section "Recent File List" as
// "File1", "File2", ... (the form the editor has always used).
class RecentFileList
{
public:
  explicit RecentFileList(int size = 4) : _size(size) {}
  void Load(const ProfileStore &profile);
  void Save(const ProfileStore &profile) const;
  // Puts the path first; an equal path (case ignored) further down is removed.
  void Add(const char *path);
  void Remove(int index);
  int GetCount() const { return int(_files.size()); }
  int GetSize() const { return _size; }
  const char *operator[](int index) const { return _files[size_t(index)]; }
  // Shows the list in a popup menu that holds its place holder (command 57616) or the
  // items of an earlier call: "&1 path", "&2 path", ... with commands 57616 onwards; an
  // empty list leaves the greyed place holder "Recent File".
  void UpdateMenu(HMENU popup) const;

private:
  int _size;
  std::vector<CString> _files;
};
