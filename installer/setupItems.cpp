// The install data model's own operations: bitmap loading, log entries, registry records.
#include "installer/setupItems.hpp"

#include "installer/setupFileSystem.hpp"

#include <algorithm>

// The item owns its bitmap, so copying is deleted: two items holding the same handle would free it
// twice.
CPictureItem::~CPictureItem()
{
  if (_bitmap) SetupPlatform().FreeBitmap(_bitmap);
}

void CPictureItem::LoadPicture(const WString &workFolder)
{
  if (_bitmap) return;
  if (!workFolder.empty())
  {
    // Only the name after the last separator counts here: D:\Setup\pics\one.bmp is looked for as
    // one.bmp directly in the work folder.
    size_t slash = _path.find_last_of(u"\\/");
    WString name = slash == WString::npos ? _path : _path.substr(slash + 1);
    _bitmap = SetupPlatform().LoadBitmapFile(AddTrailingBackslash(workFolder) + name);
  }
  if (!_bitmap) _bitmap = SetupPlatform().LoadBitmapFile(_path);
}

void CSetupLogFileItem::AddEntry(char16_t kind, WStringView text)
{
  WString line(1, kind);
  line += u':';
  line += text;
  // Lines put into _entries directly (as tests do) join the index first.
  if (_index.size() != _entries.size()) _index = std::unordered_set<WString>(_entries.begin(), _entries.end());
  // The index compares whole lines exactly, case included, so F:a.txt and F:A.TXT are two entries.
  // The line is moved only after the index has its own copy.
  if (_index.insert(line).second) _entries.push_back(std::move(line));
}

void CSetupLogFileItem::PrependEntries(const SetupStringList &lines)
{
  if (_index.size() != _entries.size()) _index = std::unordered_set<WString>(_entries.begin(), _entries.end());
  SetupStringList added;
  // Each line joins the index as it is taken, so one that occurs twice in the list is added once.
  for (const WString &line : lines)
    if (_index.insert(line).second) added.push_back(line);
  _entries.insert(_entries.begin(), added.begin(), added.end());
}

// Cuts four parts off the front; what remains is the data and may hold colons itself.
// Path:string:hklm:Software\X:C:\Games gives the data C:\Games.
bool RegistryRecord::Parse(WStringView value)
{
  WStringView parts[4];
  for (WStringView &part : parts)
  {
    size_t colon = value.find(u':');
    if (colon == WStringView::npos) return false;
    part = value.substr(0, colon);
    value.remove_prefix(colon + 1);
  }
  if (!EqualNoCase(parts[1], u"string")) return false;
  RegistryRoot root;
  if (EqualNoCase(parts[2], u"hklm"))
    root = RegistryRoot::LocalMachine;
  else if (EqualNoCase(parts[2], u"hkcu"))
    root = RegistryRoot::CurrentUser;
  else if (EqualNoCase(parts[2], u"hkcr"))
    root = RegistryRoot::ClassesRoot;
  else
    return false;
  _valueName = WString(parts[0]);
  _type = 1;
  _root = root;
  _key = WString(parts[3]);
  _data = WString(value);
  return true;
}
