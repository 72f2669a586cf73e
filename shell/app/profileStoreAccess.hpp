#pragma once
// The options and the folder history read and write the application's profile through
// the class library's profile store (the registry under the application's key).

#include "shell/app/profileAccess.hpp"

class ProfileStore;

class ProfileStoreAccess final : public IProfileAccess
{
public:
  explicit ProfileStoreAccess(const ProfileStore *store = nullptr) : _store(store) {}
  void SetStore(const ProfileStore *store) { _store = store; }
  std::string GetProfileText(const char *section, const char *entry) override;
  bool WriteProfileText(const char *section, const char *entry, const char *value) override;

private:
  const ProfileStore *_store;
};
