// pkg-recv.exe: a program that takes packages as the editor does. Its window has the title
// given and is owned by a hidden window that receives: message 0xA000 over shared memory
// (answer 1 for a text ending in ".qvmat", else 0) and 0xA001 through a pipe (read to its
// end). Every text received is appended to VX_PKGRECV_LOG as "shared|<text>" or
// "pipe|<text>" ("shared|" alone for a package without its zero). WM_CLOSE to the titled
// window ends it.
//
//   pkg-recv <title> [silent|refuse|late]
//
// "silent" takes 3 s before it answers a shared-memory package, longer than a sender waits;
// "late" takes 600 ms, just past the material editor host's 500 ms; "refuse" answers 0 to
// every package, as an editor without a material editor does.
#include "links/packages/pipePackage.hpp"
#include "links/packages/sharedMemPackage.hpp"

#include "links/stubs/stubLog.hpp"

#include <windows.h>

#include <cstring>
#include <string>

using namespace Packages;

namespace {
DWORD GAnswerDelayMs = 0;
bool GRefuse = false;
ConnReceiverSharedMem GShared;
ConnReceiverPipe GPipe;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0xA000) {
    if (GAnswerDelayMs) Sleep(GAnswerDelayMs);
    IReceivedPackage* package = GShared.Receive(Handle(lParam), true);
    const char* text = PackageText(*package);
    std::string name = text ? text : "";
    GShared.Dispose(package);
    StubLog("VX_PKGRECV_LOG", "shared|" + name);
    return !GRefuse && name.size() > 6 && name.compare(name.size() - 6, 6, ".qvmat") == 0 ? 1 : 0;
  }
  if (message == 0xA001) {
    IReceivedPackage* stream = GPipe.Receive(Handle(lParam), true);
    std::string data;
    char buffer[256];
    while (uint32_t got = stream->Read(buffer, sizeof buffer, true)) data.append(buffer, got);
    GPipe.Dispose(stream);
    StubLog("VX_PKGRECV_LOG", "pipe|" + std::string(data.c_str()));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TitledProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 4;
  std::string mode = argc > 2 ? argv[2] : "";
  GAnswerDelayMs = mode == "silent" ? 3000 : mode == "late" ? 600 : 0;
  GRefuse = mode == "refuse";
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA owner{};
  owner.lpfnWndProc = OwnerProc;
  owner.hInstance = instance;
  owner.lpszClassName = "VxPkgRecvOwner";
  WNDCLASSA titled{};
  titled.lpfnWndProc = TitledProc;
  titled.hInstance = instance;
  titled.lpszClassName = "VxPkgRecvTitled";
  if (!RegisterClassA(&owner) || !RegisterClassA(&titled)) return 5;
  HWND ownerWindow = CreateWindowA("VxPkgRecvOwner", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  HWND titledWindow = CreateWindowA("VxPkgRecvTitled", argv[1], WS_POPUP, 0, 0, 0, 0, ownerWindow, nullptr, instance, nullptr);
  if (!ownerWindow || !titledWindow) return 5;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  DestroyWindow(titledWindow);
  DestroyWindow(ownerWindow);
  return 0;
}
