// Linux loads none of the outside libraries (they are Windows libraries); tests bind fakes.
#include "links/loaders/outsideLibrary.hpp"

namespace OutsideLibrary {

namespace {
void* LoadNone(const char*) { return nullptr; }
void* FindNone(void*, const char*) { return nullptr; }
void ReleaseNone(void*) {}
uint32_t NotFound() { return ErrorModNotFound; }
const Ops GSystem{LoadNone, FindNone, ReleaseNone, NotFound};
} // namespace

const Ops& SystemOps() { return GSystem; }

} // namespace OutsideLibrary
