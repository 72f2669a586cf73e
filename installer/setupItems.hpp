// The install data model: the items that the install script's lines become, the
// registry record of 'Q:registry', discs and the lines of the CRC list.
#pragma once

#include "installer/setupPlatform.hpp"
#include "installer/setupString.hpp"

#include <cstdint>
#include <unordered_set>
#include <vector>

using SetupStringList = std::vector<WString>;

// A disc of a multi-disc installation ('C' lines).
class CCdRom
{
public:
  WString _volumeLabel;
  // A file that must exist on the disc, relative to the drive root.
  WString _checkFile;
  // The folder on the disc that source names are relative to.
  WString _folder;
};

// One file, queued folder, run-app program or shortcut.
class CSetupFileItem
{
public:
  CSetupFileItem() = default;
  explicit CSetupFileItem(const SetupStringList *logs)
  {
    if (logs) _logs = *logs;
  }

  // Source name relative to the source or disc folder, or the bank entry name; for a
  // shortcut its name.
  WString _source;
  // Target relative to the install folder; for a shortcut what it points at.
  WString _target;
  WString _arguments;
  uint32_t _expectedCrc = 0;
  bool _hasCrc = false;
  // The uninstall logs the item is recorded in; empty for none.
  SetupStringList _logs;
  // The disc that holds the source; null for the source folder.
  CCdRom *_disc = nullptr;
  // A queued folder line to be walked when copying reaches it.
  bool _folder = false;
  // -1 plain file, 0 embedded resource, 1 and above a numbered data part.
  int8_t _part = -1;
  uint32_t _entrySize = 0;
};

// A picture shown while copying ('P' lines).
class CPictureItem
{
public:
  CPictureItem() = default;
  ~CPictureItem();
  CPictureItem(const CPictureItem &) = delete;
  CPictureItem &operator=(const CPictureItem &) = delete;

  // Loads the bitmap from the file of that name in the work folder (when given), else
  // from the path; a missing file keeps a null bitmap.
  void LoadPicture(const WString &workFolder);

  WString _path;
  void *_bitmap = nullptr;
  double _weight = 0;
  // Copied bytes from which the picture is shown.
  int64_t _threshold = 0;
};

// One uninstall log ('U' lines).
class CSetupLogFileItem
{
public:
  SetupStringList _logs;
  // File name relative to the install folder.
  WString _name;
  // "K:text" lines in the order added, without duplicates.
  SetupStringList _entries;
  bool _inInstallFolder = false;
  WString _program;
  WString _productId;
  WString _displayName;
  // The lines of the logs an earlier installation of the product left (first lines
  // dropped), which this log takes over.
  SetupStringList _earlier;

  // Appends the line kind:text unless that exact line is already there.
  void AddEntry(char16_t kind, WStringView text);
  // Puts the lines not there yet before every other line, in their order.
  void PrependEntries(const SetupStringList &lines);

private:
  // The lines of _entries, so that a log of many files finds a duplicate at once.
  std::unordered_set<WString> _index;
};

// A line of setup.crc.
class CCrcFile
{
public:
  WString _name;
  uint32_t _crc = 0;
  // A file item of the installation took this line's CRC.
  bool _matched = false;
};

// A parsed 'Q:registry' value: value name, "string", root, key, data.
struct RegistryRecord
{
  RegistryRoot _root = RegistryRoot::LocalMachine;
  WString _key;
  WString _valueName;
  // 1: a string value, the only type written.
  int32_t _type = 1;
  WString _data;

  // False (the record unchanged) unless the type word is "string" and the root one of
  // "hklm", "hkcu", "hkcr", all five parts present.
  bool Parse(WStringView value);
};
