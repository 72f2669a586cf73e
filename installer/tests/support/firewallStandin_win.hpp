// The firewall stand-in as the in-process server of the firewall's two classes, for the
// current user, as on Windows, and in the machine's classes of the test's prefix, which is
// where Wine's COM looks. What the prefix had there is put back afterwards.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace FirewallStandin
{
inline const wchar_t *const ManagerClass = L"{304CE942-6E39-40D8-943A-B913C40C9CD4}";
inline const wchar_t *const ApplicationClass = L"{EC9846B3-2762-4A6B-A214-6ACB603462D2}";

struct SavedClass
{
  HKEY root;
  std::wstring key, server, model;
  bool existed;
};
inline std::vector<SavedClass> GSavedClasses;

inline std::wstring ReadText(HKEY root, const std::wstring &key, const wchar_t *name, bool &found)
{
  wchar_t text[MAX_PATH] = {};
  DWORD size = sizeof(text);
  found = RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS;
  return text;
}

inline void SetText(HKEY root, const std::wstring &key, const wchar_t *name, const std::wstring &value)
{
  HKEY opened;
  if (RegCreateKeyW(root, key.c_str(), &opened) != ERROR_SUCCESS) return;
  RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

inline void RegisterFirewallServer(const std::wstring &library)
{
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    for (const wchar_t *id : {ManagerClass, ApplicationClass})
    {
      SavedClass saved{root, std::wstring(L"Software\\Classes\\CLSID\\") + id + L"\\InprocServer32", L"", L"", false};
      bool model = false;
      saved.server = ReadText(root, saved.key, nullptr, saved.existed);
      saved.model = ReadText(root, saved.key, L"ThreadingModel", model);
      GSavedClasses.push_back(saved);
      SetText(root, saved.key, nullptr, library);
      SetText(root, saved.key, L"ThreadingModel", L"Both");
    }
}

inline void UnregisterFirewallServer()
{
  for (const SavedClass &saved : GSavedClasses)
    if (saved.existed)
    {
      SetText(saved.root, saved.key, nullptr, saved.server);
      SetText(saved.root, saved.key, L"ThreadingModel", saved.model);
    }
    else
      RegDeleteTreeW(saved.root, saved.key.substr(0, saved.key.rfind(L'\\')).c_str());
  GSavedClasses.clear();
}
} // namespace FirewallStandin
