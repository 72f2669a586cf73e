#pragma once
// The recent folders of the file dialogs, newest first, kept in the profile section
// "HistoryPaths" as "Path00", "Path01", ... Adding a folder reads the list afresh, puts
// the folder first and drops later entries equal to it without regard to case; only the
// first 20 entries are written. Reading past the end forgets the list, so that the next
// reader (the next menu the file dialog opens) loads it afresh.

#include "shell/app/profileAccess.hpp"

#include <cstdint>
#include <string>
#include <vector>

class FolderHistory
{
public:
  static constexpr int32_t MaxSaved = 20;
  static constexpr const char *Section = "HistoryPaths";

  void SetProfile(IProfileAccess *profile) { _profile = profile; }

  // Reads the values until the first missing or empty one.
  void Load();
  void Save() const;
  void AddFolder(const char *folder);
  // The folder at the index, or null past the end (which forgets the list).
  const char *GetFolder(int32_t index);
  int32_t GetCount() const { return int32_t(_folders.size()); }

private:
  IProfileAccess *_profile = nullptr;
  std::vector<std::string> _folders;
};
