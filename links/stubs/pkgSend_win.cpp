// pkg-send.exe: hands a text to another program the way the material editor host hands a
// material file to the editor. It finds the window with the title (taking its owner when it
// has one, as the editor's notifier window is owned by its frame) and sends the text, with
// its zero, as a package on message 0xA000 over shared memory, or on 0xA001 through a pipe.
//
//   pkg-send <title> <text> [shared|damaged|overlong|nosection|pipe] [timeout ms, default 500]
//
// The title "@host" names the material editor host's message-only window instead. "damaged"
// leaves the zero out; "overlong" sends a section whose length word claims far more than the
// section holds (and no zero in it); "nosection" sends, in place of a section, the handle of
// an event made in the receiver's process. Exit code: the receiver's answer (0 or 1) for shared
// memory, 1 when a pipe package was delivered, 2 when no window has the title, 3 when the
// send failed or timed out, 4 for a wrong command line.
#include "links/packages/pipePackage.hpp"
#include "links/packages/sharedMemPackage.hpp"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Packages;

namespace {
const char* GTitle = nullptr;
HWND GFound = nullptr;

BOOL CALLBACK FindTitled(HWND window, LPARAM) {
  char title[256] = {};
  if (GetWindowTextA(window, title, sizeof title) > 0 && std::strcmp(title, GTitle) == 0) {
    GFound = window;
    return FALSE;
  }
  return TRUE;
}
} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 4;
  GTitle = argv[1];
  std::string text = argv[2];
  std::string mode = argc > 3 ? argv[3] : "shared";
  int timeout = argc > 4 ? std::atoi(argv[4]) : 500;
  HWND target = nullptr;
  if (std::strcmp(GTitle, "@host") == 0) {
    target = FindWindowExA(HWND_MESSAGE, nullptr, "TintraExternalNotifierTINTRAKESTRAVO", nullptr);
  } else {
    EnumWindows(&FindTitled, 0);
    HWND owner = GFound ? GetWindow(GFound, GW_OWNER) : nullptr;
    target = owner ? owner : GFound;
  }
  if (!target) return 2;

  if (mode == "overlong" || mode == "nosection") {
    // Made here by hand: the transport itself never writes such a package.
    DWORD processId = 0;
    GetWindowThreadProcessId(target, &processId);
    HANDLE peer = OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId);
    if (!peer) return 3;
    HANDLE local = nullptr;
    if (mode == "overlong") {
      const DWORD size = 4096;
      local = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
      auto* view = local ? static_cast<uint8_t*>(MapViewOfFile(local, FILE_MAP_WRITE, 0, 0, size)) : nullptr;
      if (view) {
        const uint32_t claimed = 0x7FFFFFF0u;
        std::memcpy(view, &claimed, sizeof claimed);
        std::memset(view + sizeof claimed, 'x', size - sizeof claimed);
        UnmapViewOfFile(view);
      }
    } else {
      local = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    HANDLE remote = nullptr;
    bool duplicated = local && DuplicateHandle(GetCurrentProcess(), local, peer, &remote, 0, FALSE, DUPLICATE_SAME_ACCESS);
    if (local) CloseHandle(local);
    CloseHandle(peer);
    if (!duplicated) return 3;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(target, 0xA000, 0, LPARAM(remote), SMTO_NORMAL, UINT(timeout), &answer)) return 3;
    return int(answer);
  }

  if (mode == "pipe") {
    ConnectionPipe connection(Window(target), 0xA001);
    ISendPackage* package = connection.CreatePackage();
    // The first lock connects the pipe and tells the receiver; the unlock writes.
    uint32_t length = uint32_t(text.size() + 1);
    void* area = package->Lock(length);
    if (area) std::memcpy(area, text.c_str(), length);
    bool written = area && package->Unlock(0) && !package->IsFailed();
    return connection.Send(package) && written ? 1 : 3;
  }
  ConnectionSharedMem connection(Window(target), 0xA000);
  ISendPackage* package = connection.CreatePackage();
  uint32_t answer = 0;
  package->SetOption(OptionSendTimeout, timeout);
  package->SetOption(OptionReplyAddress, intptr_t(&answer));
  package->Write(text.c_str(), uint32_t(text.size() + (mode == "damaged" ? 0 : 1)), true);
  if (!connection.Send(package)) return 3;
  return int(answer);
}
