// Another program with a window a macro could be steered into: a top-level window of the
// class "VxMacroTarget" titled "Macro target". Every click it receives is appended to the
// file named by the first argument; it ends when the window is closed.
#include <windows.h>

#include <cstdio>

namespace
{
const char *GLog = nullptr;

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    if (FILE *file = std::fopen(GLog, "ab"))
    {
      std::fprintf(file, "click %u\n", message);
      std::fclose(file);
    }
    return 0;
  case WM_DESTROY:
    ::PostQuitMessage(0);
    return 0;
  default:
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
}
} // namespace

int main(int argc, char **argv)
{
  if (argc < 2)
    return 2;
  GLog = argv[1];
  WNDCLASSA cls = {};
  cls.lpfnWndProc = &TargetProc;
  cls.hInstance = ::GetModuleHandleA(nullptr);
  cls.lpszClassName = "VxMacroTarget";
  cls.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  if (!::RegisterClassA(&cls))
    return 3;
  // Shown without taking the activation: the editor stays in front.
  HWND window = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "VxMacroTarget", "Macro target",
                                  WS_POPUP | WS_BORDER, 600, 400, 200, 150, nullptr, nullptr, cls.hInstance, nullptr);
  if (!window)
    return 4;
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0)
  {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return 0;
}
