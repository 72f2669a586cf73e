// Profile texts through the class library's profile store.
#include "shell/app/profileStoreAccess.hpp"

#include "classlib/profile.hpp"

// Passes profile reads and writes on to the store set at the time; without a store a read gives
// the empty text and a write fails.
std::string ProfileStoreAccess::GetProfileText(const char *section, const char *entry)
{
  return _store ? std::string(static_cast<const char *>(_store->GetProfileString(section, entry, ""))) : std::string();
}

bool ProfileStoreAccess::WriteProfileText(const char *section, const char *entry, const char *value)
{
  return _store && _store->WriteProfileString(section, entry, value ? value : "");
}
