// The folder history of the file dialogs and its profile section.
#include "shell/app/folderHistory.hpp"

#include "base/Strings/asciiCase.hpp"

#include <cstddef>
#include <cstdio>

namespace
{
// Keeps the recent folders as numbered profile values, index 7 being "Path07". AddFolder loads,
// changes and saves in one go, so values written since the last read are kept.
void EntryName(char (&name)[16], int32_t index) { std::snprintf(name, sizeof name, "Path%02d", int(index)); }
} // namespace

void FolderHistory::Load()
{
  _folders.clear();
  if (!_profile)
    return;
  for (int32_t i = 0; i < 100; ++i)
  {
    char name[16];
    EntryName(name, i);
    std::string folder = _profile->GetProfileText(Section, name);
    if (folder.empty())
      break;
    _folders.push_back(std::move(folder));
  }
}

void FolderHistory::Save() const
{
  if (!_profile)
    return;
  for (int32_t i = 0; i < GetCount() && i < MaxSaved; ++i)
  {
    char name[16];
    EntryName(name, i);
    _profile->WriteProfileText(Section, name, _folders[size_t(i)].c_str());
  }
}

void FolderHistory::AddFolder(const char *folder)
{
  if (!folder)
    return;
  Load();
  _folders.insert(_folders.begin(), folder);
  // Starts at 1 to spare the new entry. After an erase the index stays, because the next entry has
  // moved into its place.
  for (size_t i = 1; i < _folders.size();)
  {
    if (CompareNoCaseAscii(_folders[i].c_str(), folder) == 0)
      _folders.erase(_folders.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
  Save();
}

const char *FolderHistory::GetFolder(int32_t index)
{
  if (_folders.empty())
    Load();
  // The text belongs to the list, so the pointer is good only until the list next changes. A
  // negative index counts as past the end.
  if (index >= 0 && index < GetCount())
    return _folders[size_t(index)].c_str();
  _folders.clear();
  return nullptr;
}
