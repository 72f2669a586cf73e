// A second program that hands the editor a material file the way the material editor
// host does: it finds the notifier window by its title, takes its owner (the main
// frame), puts the name into an unnamed shared section, duplicates the section into the
// editor and sends message 0xA000. "damaged" leaves out the terminating zero. The exit
// code is the editor's answer (0 or 1), 2 when there was no editor, 3 when sending failed.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace
{
const char *const NotifierTitle = "ExternalNotifierWindow@Morphek2@KESTRAVO";
HWND GFound = nullptr;

BOOL CALLBACK FindNotifier(HWND window, LPARAM)
{
  char title[64] = {};
  if (::GetWindowTextA(window, title, sizeof title) > 0 && std::strcmp(title, NotifierTitle) == 0)
  {
    GFound = window;
    return FALSE;
  }
  return TRUE;
}
} // namespace

int main(int argc, char **argv)
{
  if (argc < 3)
    return 4;
  bool damaged = std::strcmp(argv[1], "damaged") == 0;
  const char *path = argv[2];
  ::EnumWindows(&FindNotifier, 0);
  HWND frame = GFound ? ::GetWindow(GFound, GW_OWNER) : nullptr;
  if (!frame)
    return 2;
  uint32_t length = uint32_t(std::strlen(path)) + (damaged ? 0 : 1);
  HANDLE section = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length + 4, nullptr);
  auto *view = static_cast<uint8_t *>(::MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  if (!view)
    return 3;
  std::memcpy(view, &length, 4);
  std::memcpy(view + 4, path, std::strlen(path));
  if (damaged)
  {
    // Fill the rest of the page so that no zero follows the name.
    MEMORY_BASIC_INFORMATION info = {};
    ::VirtualQuery(view, &info, sizeof info);
    std::memset(view + 4 + length, 'x', info.RegionSize - 4 - length);
  }
  ::UnmapViewOfFile(view);
  DWORD process = 0;
  ::GetWindowThreadProcessId(frame, &process);
  HANDLE peer = ::OpenProcess(PROCESS_DUP_HANDLE, FALSE, process);
  HANDLE remote = nullptr;
  if (!peer || !::DuplicateHandle(::GetCurrentProcess(), section, peer, &remote, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return 3;
  ::CloseHandle(peer);
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(frame, 0xA000, 0, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 10000, &answer))
    return 3;
  ::CloseHandle(section);
  return int(answer);
}
