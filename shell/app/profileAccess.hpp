#pragma once
// Named texts in sections of the application's profile, as the options and the folder
// history keep them. The editor reads and writes the registry through the class
// library's profile functions; tests keep the values in memory.

#include <string>

class IProfileAccess
{
public:
  // The text of the entry; empty when it is missing.
  virtual std::string GetProfileText(const char *section, const char *entry) = 0;
  // False when it could not be written.
  virtual bool WriteProfileText(const char *section, const char *entry, const char *value) = 0;

protected:
  ~IProfileAccess() = default;
};
