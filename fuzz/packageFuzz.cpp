// Receives arbitrary bytes as a shared-memory package from another process: the first four
// bytes give the size of the mapped region (at most the bytes that follow), the rest is the
// region with its length word. No crash or read outside the region; the size never passes
// the region, reads add up to the size, and a text is only taken with its zero inside.
#include "links/packages/packageOs.hpp"
#include "links/packages/sharedMemPackage.hpp"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Packages;
  if (size < 4) return 0;
  uint32_t region = 0;
  std::memcpy(&region, data, 4);
  size_t rest = size - 4;
  region = uint32_t(rest ? region % (rest + 1) : 0);
  Handle section = Os::CreateSection(region);
  if (!section) return 0;
  if (region) {
    void* view = Os::MapSection(section, 0, true);
    if (!view) std::abort();
    std::memcpy(view, data + 4, region);
    Os::UnmapView(view);
  }
  ConnReceiverSharedMem receiver;
  IReceivedPackage* package = receiver.Receive(section, true);
  uint32_t total = package->GetSize();
  if (region < 4 ? total != 0 : total > region - 4) std::abort();
  if (const char* text = PackageText(*package)) {
    if (std::strlen(text) >= total) std::abort();
  }
  char buffer[97];
  uint32_t got = 0;
  for (uint32_t n; (n = package->Read(buffer, sizeof buffer, true)) != 0;) got += n;
  if (got != total || !package->IsEnd()) std::abort();
  bool mapped = package->GetData() != nullptr;
  if (!receiver.Dispose(package)) std::abort();
  if (!mapped) Os::CloseHandle(section); // not taken as a section: left to its owner
  if (Os::LoopbackObjectCount() != 0) std::abort();
  return 0;
}
