#pragma once

#include "base/BTree/bTree.hpp"
#include "base/Common/pathname.hpp"
#include "base/Strings/rString.hpp"
#include "model/faceT.hpp"

#include <cstdint>
#include <cstring>

// A proxy places another model file in a level: one triangle of three new points that
// encodes a position, an orientation and a uniform scale, and a named selection called
// prefix + path of the model without its extension + "." + a three-digit index.

// The process-wide prefix of proxy names, "proxy:" unless set again (once, by the main
// window, before any proxy operation).
const char *GetProxyPrefix();
void SetProxyPrefix(const char *prefix);
// Whether the name begins with the prefix, compared without regard to case.
bool IsProxyName(const char *name);

// The name of proxy number index (0 to 999) of the path: 0, writing nothing, for an
// index outside that range; otherwise the size the name needs, its terminating zero
// included, and the name is written to out when that size is at most size.
int32_t MakeProxyName(const char *path, char out[], int32_t index, int32_t size);
// The path of a proxy name: without the prefix (a name without it is taken whole) and
// cut at its last dot. out holds at least strlen(name) + 1 bytes.
void ProxyNameToPath(char out[], const char *name);
// The path of a proxy name relative to the directory of base.
void ProxyNameToPathname(const char *name, const Pathname &base, Pathname &out);

// The name of the selection that holds the proxies whose models the editor draws.
inline constexpr const char *ShownProxiesName = "!Shown proxies";

// One model file a level places through proxies; sets of them are keyed by the path.
struct ProxyFileItem
{
  uint8_t flag = 1;
  RString path;

  bool operator<(const ProxyFileItem &other) const { return std::strcmp(path, other.path) < 0; }
};
