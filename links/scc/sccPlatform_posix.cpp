// Linux has no source-control provider: nothing is found and nothing loads.
#include "links/scc/sccPlatform.hpp"

#include <cstdlib>

std::string SccPlatform::FindProviderPath() { return {}; }

void *SccPlatform::LoadProviderLibrary(const char *) { return nullptr; }

void *SccPlatform::FindEntry(void *, const char *) { return nullptr; }

void SccPlatform::FreeProviderLibrary(void *) {}

std::string SccPlatform::UserName()
{
  const char *user = std::getenv("USER");
  std::string name = user ? user : "";
  if (name.size() > 31)
    name.resize(31);
  return name;
}
