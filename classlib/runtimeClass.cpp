// The process's registry of run-time classes.
#include "classlib/runtimeClass.hpp"

#include <cstring>
#include <vector>

namespace
{
// Filled while static objects are built, read afterwards: no lock needed.
std::vector<const CRuntimeClass *> &Registry()
{
  static std::vector<const CRuntimeClass *> classes;
  return classes;
}
} // namespace

RuntimeClassEntry::RuntimeClassEntry(const CRuntimeClass *runtimeClass) { Registry().push_back(runtimeClass); }

const CRuntimeClass *CRuntimeClass::FromName(const char *name)
{
  if (!name)
    return nullptr;
  for (const CRuntimeClass *c : Registry())
    if (std::strcmp(c->_className, name) == 0)
      return c;
  return nullptr;
}
