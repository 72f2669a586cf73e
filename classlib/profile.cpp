// Profile settings in the registry and the recent-file list kept there.
#include "classlib/profile.hpp"

#include "classlib/standardIds.hpp"

#include <algorithm>
#include <cstdio>

// Reads and writes typed values under the current user's registry key and keeps a list of recent
// paths as numbered text values there. SetKey comes first: with either name empty no key opens, so
// text and integer reads give their default and writes return FALSE. Values are not cached; a read
// or write walks down to the section's key and closes it before returning. The recent list works
// in memory between Load and Save, and UpdateMenu shows it.
void ProfileStore::SetKey(const char *registryKey, const char *appName)
{
  _registryKey = registryKey ? registryKey : "";
  _appName = appName ? appName : "";
}

HKEY ProfileStore::GetAppRegistryKey() const
{
  if (_registryKey.IsEmpty() || _appName.IsEmpty())
    return nullptr;
  HKEY software = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE | KEY_READ, &software) != ERROR_SUCCESS)
    return nullptr;
  HKEY company = nullptr;
  HKEY app = nullptr;
  DWORD disposition = 0;
  // Opens the key if it exists and makes it if not, so even a read adds missing keys. The child's
  // handle stays valid after its parent is closed.
  if (::RegCreateKeyExA(software, _registryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                        &company, &disposition) == ERROR_SUCCESS)
  {
    ::RegCreateKeyExA(company, _appName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &app,
                      &disposition);
    ::RegCloseKey(company);
  }
  ::RegCloseKey(software);
  return app;
}

HKEY ProfileStore::GetSectionKey(const char *section) const
{
  if (!section)
    return nullptr;
  HKEY app = GetAppRegistryKey();
  if (!app)
    return nullptr;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (::RegCreateKeyExA(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
    key = nullptr;
  ::RegCloseKey(app);
  return key;
}

namespace
{
// Closes the key when the scope ends.
struct KeyHolder
{
  // May be null, so callers wrap the result of GetSectionKey first and test it afterwards.
  HKEY key;
  ~KeyHolder()
  {
    if (key)
      ::RegCloseKey(key);
  }
};
} // namespace

UINT ProfileStore::GetProfileInt(const char *section, const char *entry, int defaultValue) const
{
  if (!entry)
    return UINT(defaultValue);
  KeyHolder key{GetSectionKey(section)};
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  // A value of another type or length counts as missing. A written -1 is stored as 0xFFFFFFFF and
  // gives -1 again when the result is cast to int.
  if (!key.key || ::RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) !=
                    ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
    return UINT(defaultValue);
  return UINT(value);
}

BOOL ProfileStore::WriteProfileInt(const char *section, const char *entry, int value) const
{
  KeyHolder key{GetSectionKey(section)};
  if (!key.key || !entry)
    return FALSE;
  DWORD data = DWORD(value);
  return ::RegSetValueExA(key.key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&data), sizeof data) ==
         ERROR_SUCCESS;
}

CString ProfileStore::GetProfileString(const char *section, const char *entry, const char *defaultValue) const
{
  CString fallback(defaultValue);
  KeyHolder key{GetSectionKey(section)};
  DWORD type = 0;
  DWORD size = 0;
  if (!key.key || !entry || ::RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return fallback;
  // One spare byte leaves room for the zero: an unterminated "abcd" has size 4 and a buffer of 5,
  // so the zero lands at index 4. A value that grew since the first query fails the second one and
  // gives the fallback.
  std::vector<char> text(size_t(size) + 1, 0);
  if (::RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE *>(text.data()), &size) !=
      ERROR_SUCCESS)
    return fallback;
  // A stored text need not end with a zero; the buffer's last byte always is one.
  text[std::min<size_t>(size, text.size() - 1)] = 0;
  return CString(text.data());
}

BOOL ProfileStore::WriteProfileString(const char *section, const char *entry, const char *value) const
{
  KeyHolder key{GetSectionKey(section)};
  if (!key.key || !entry)
    return FALSE;
  if (!value)
  {
    // Deleting a missing value counts as success, which lets Save clear names that were never
    // written.
    LONG status = ::RegDeleteValueA(key.key, entry);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  return ::RegSetValueExA(key.key, entry, 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                          DWORD(lstrlenA(value) + 1)) == ERROR_SUCCESS;
}

BOOL ProfileStore::GetProfileBinary(const char *section, const char *entry, std::vector<uint8_t> &data) const
{
  data.clear();
  KeyHolder key{GetSectionKey(section)};
  DWORD type = 0;
  DWORD size = 0;
  if (!key.key || !entry || ::RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_BINARY)
    return FALSE;
  // Sized from the first query, then cut below to what the second one reports. An empty value
  // gives TRUE with an empty vector.
  data.resize(size);
  if (::RegQueryValueExA(key.key, entry, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
  {
    data.clear();
    return FALSE;
  }
  data.resize(size);
  return TRUE;
}

BOOL ProfileStore::WriteProfileBinary(const char *section, const char *entry, const void *data, UINT size) const
{
  KeyHolder key{GetSectionKey(section)};
  if (!key.key || !entry || (!data && size))
    return FALSE;
  return ::RegSetValueExA(key.key, entry, 0, REG_BINARY, static_cast<const BYTE *>(data), size) == ERROR_SUCCESS;
}

namespace
{
const char *const kRecentSection = "Recent File List";

// Paths compare without regard to case, folding ASCII letters only.
bool SamePath(const char *a, const char *b)
{
  for (;; ++a, ++b)
  {
    char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
    if (x != y)
      return false;
    if (!x)
      return true;
  }
}
} // namespace

void RecentFileList::Load(const ProfileStore &profile)
{
  _files.clear();
  // Gaps close up: with File1 and File3 stored but no File2, the list holds two paths, which the
  // next Save writes as File1 and File2.
  for (int i = 1; i <= _size; ++i)
  {
    char name[16];
    std::snprintf(name, sizeof name, "File%d", i);
    CString path = profile.GetProfileString(kRecentSection, name, nullptr);
    if (!path.IsEmpty())
      _files.push_back(path);
  }
}

void RecentFileList::Save(const ProfileStore &profile) const
{
  if (!profile.IsSet())
    return;
  // Runs over the full size, not the count: with size 4 and two paths, File3 and File4 get null
  // and are deleted, so dropped paths do not return at the next Load.
  for (int i = 1; i <= _size; ++i)
  {
    char name[16];
    std::snprintf(name, sizeof name, "File%d", i);
    profile.WriteProfileString(kRecentSection, name, i <= GetCount() ? (const char *)_files[size_t(i - 1)] : nullptr);
  }
}

void RecentFileList::Add(const char *path)
{
  if (!path || !*path)
    return;
  // The path may be a pointer got from this list's own operator[], so it is taken into entry
  // before the erase destroys the text it points to.
  CString entry(path);
  for (size_t i = 0; i < _files.size(); ++i)
  {
    if (SamePath(_files[i], path))
    {
      _files.erase(_files.begin() + std::ptrdiff_t(i));
      break;
    }
  }
  _files.insert(_files.begin(), entry);
  if (int(_files.size()) > _size)
    _files.resize(size_t(_size));
}

void RecentFileList::Remove(int index)
{
  if (index >= 0 && index < GetCount())
    _files.erase(_files.begin() + index);
}

void RecentFileList::UpdateMenu(HMENU popup) const
{
  constexpr UINT first = kIdFileMruFirst, last = kIdFileMruLast;
  int count = ::GetMenuItemCount(popup);
  int place = -1;
  // Goes backwards because a deletion shifts the items after it; place ends as the lowest position
  // removed.
  for (int i = count - 1; i >= 0; --i)
  {
    UINT id = ::GetMenuItemID(popup, i);
    if (id >= first && id <= last)
    {
      ::DeleteMenu(popup, UINT(i), MF_BYPOSITION);
      place = i;
    }
  }
  if (place < 0)
    return;
  if (_files.empty())
  {
    ::InsertMenuA(popup, UINT(place), MF_BYPOSITION | MF_STRING | MF_GRAYED, first, "Recent File");
    return;
  }
  // With place 5, a second path "R&D.txt" goes to position 6 as "&2 R&&D.txt" with command first +
  // 1.
  for (size_t i = 0; i < _files.size() && first + i <= last; ++i)
  {
    // An ampersand of the path would become a mnemonic; it is doubled.
    std::string text = "&" + std::to_string(i + 1) + " ";
    for (const char *c = _files[i]; *c; ++c)
      text += *c == '&' ? std::string("&&") : std::string(1, *c);
    ::InsertMenuA(popup, UINT(place) + UINT(i), MF_BYPOSITION | MF_STRING, first + UINT(i), text.c_str());
  }
}
