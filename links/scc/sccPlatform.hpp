#pragma once
// What the source-control link needs of the system: the provider named in the registry,
// its library and entry points, and the user's name. Windows only in substance: on Linux
// no provider is ever found, and the tests bind fake entry points instead.

#include <string>

namespace SccPlatform
{
// HKLM "Software\SourceCodeControlProvider" value "ProviderRegKey" names a key under
// HKLM whose value "SCCServerPath" is the provider library; empty when any step fails.
std::string FindProviderPath();
// Loads the library from exactly that path (its own folder first for what it needs);
// null when it cannot be loaded.
void *LoadProviderLibrary(const char *path);
void *FindEntry(void *module, const char *name);
void FreeProviderLibrary(void *module);
// The Windows user name, at most 31 characters; empty when unknown.
std::string UserName();
} // namespace SccPlatform
