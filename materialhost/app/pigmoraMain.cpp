// Pigmora's entry: a material file named on the command line goes to a running editor whose
// material editor takes it, else to a running Pigmora, else this process loads the plug-in
// and runs it until the material editor closes. Later instances reach this one through a
// hidden message-only window.
#include "materialhost/app/pigmoraMain.hpp"

#include "materialhost/app/res/pigmoraResource.h"
#include "materialhost/app/vuzApp.hpp"
#include "materialhost/hostFileName.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/stringRes.hpp"
#include "links/packages/sharedMemPackage.hpp"

#include <cstring>
#include <string>

namespace
{
HINSTANCE GInstance = nullptr;

// Hands the name, with its terminating zero, to the peer over the connection.
bool SendName(Packages::IConnection &connection, const std::string &name, uint32_t *reply)
{
  Packages::ISendPackage *package = connection.CreatePackage();
  if (!package)
    return false;
  if (reply)
  {
    package->SetOption(Packages::OptionSendTimeout, intptr_t(EditorAnswerTimeoutMs));
    package->SetOption(Packages::OptionReplyAddress, reinterpret_cast<intptr_t>(reply));
  }
  package->Write(name.c_str(), uint32_t(name.size() + 1), true);
  return connection.Send(package);
}

// What the enumeration of the editors learns.
struct EditorSearch
{
  const std::string *name;
  bool taken = false;
};
std::u16string ToU16(const std::wstring &text) { return std::u16string(text.begin(), text.end()); }

// The text in the system code page, the one the plug-in and the peers read names in; false
// when a character has no form there. A look-alike is no form: "\u0141\u00f3d\u017a.qvmat" must
// not become "L\u00f3dz.qvmat", which names another file (or none), so the system's best-fit
// letters are refused and the caller falls back to the short name.
bool ToSystemCodePage(const std::u16string &text, std::string &out)
{
  out.clear();
  if (text.empty())
    return true;
  const std::wstring wide(text.begin(), text.end());
  // A UTF-8 system code page says every name, and takes neither the flag nor the question.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL lossy = FALSE;
  BOOL *asked = utf8 ? nullptr : &lossy;
  int size = WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, asked);
  if (size <= 0)
    return false;
  out.resize(size_t(size));
  if (WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), out.data(), size, nullptr, asked) != size)
    return false;
  return !lossy;
}

// One of the system's path forms (GetFullPathNameW, GetShortPathNameW, GetLongPathNameW).
template <class Form> PathOf PathForm(Form form)
{
  return [form](const std::u16string &path, std::u16string &other) {
    const std::wstring wide(path.begin(), path.end());
    DWORD size = form(wide.c_str(), 0, nullptr);
    if (size == 0)
      return false;
    std::wstring out(size, L'\0');
    size = form(wide.c_str(), size, out.data());
    if (size == 0 || size >= out.size())
      return false;
    out.resize(size);
    other = ToU16(out);
    return true;
  };
}

const PathOf FullPathOf = PathForm([](LPCWSTR path, DWORD size, LPWSTR out) {
  return GetFullPathNameW(path, size, out, nullptr);
});
const PathOf ShortPathForm = PathForm([](LPCWSTR path, DWORD size, LPWSTR out) {
  return GetShortPathNameW(path, out, size);
});
const PathOf LongPathOf = PathForm([](LPCWSTR path, DWORD size, LPWSTR out) {
  return GetLongPathNameW(path, out, size);
});

std::string PigmoraFileNameFromCommandLine()
{
  const std::u16string line = ToU16(GetCommandLineW());
  const std::u16string name = PigmoraFileNameWide(CommandTextAfterProgram(line.c_str()).c_str());
  return PigmoraPluginFileName(PigmoraFullFileName(name, FullPathOf, LongPathOf), ToSystemCodePage, ShortPathForm);
}
} // namespace

BOOL CALLBACK FindEditorNotifier(HWND window, LPARAM search)
{
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(title, EditorNotifierTitle) != 0)
    return TRUE;
  // The notifier is owned by the editor's main frame, which reads the packages.
  HWND frame = GetWindow(window, GW_OWNER);
  if (!frame)
    return TRUE;
  auto *editors = reinterpret_cast<EditorSearch *>(search);
  Packages::ConnectionSharedMem connection(Packages::Window(frame), FileMessage);
  uint32_t reply = 0;
  SendName(connection, *editors->name, &reply);
  if (reply != 1)
    return TRUE;
  // Taken: the search ends here and so does the program, with 0.
  editors->taken = true;
  return FALSE;
}

ATOM RegisterHostNotifierClass(HINSTANCE instance)
{
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &HostNotifierWndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PIGMORA));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDI_PIGMORA_SMALL), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // the standard arrow
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = HostNotifierClass;
  return RegisterClassExA(&windowClass);
}

int CreateHostNotifierWindow(HINSTANCE instance, int)
{
  GInstance = instance;
  // A host without its window still edits its own file; only later instances miss it.
  CreateWindowExA(0, HostNotifierClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, HWND_MESSAGE, nullptr, instance, nullptr);
  return 1;
}

LRESULT CALLBACK HostNotifierWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_CREATE: return 1;
  case FileMessage:
  {
    // Any process can post this message with any handle: the receiver maps only a section,
    // and the name counts only with its zero inside the package.
    Packages::IReceivedPackage *package = GReceiver.Receive(Packages::Handle(lParam), true);
    if (!package)
      return 1;
    const char *name = Packages::PackageText(*package);
    if (name && theApp.MaterialEditor())
      theApp.MaterialEditor()->OpenMaterial(name);
    else if (!name)
      DiagLog("Pigmora: a package without a terminated file name was ignored");
    GReceiver.Dispose(package);
    return 1;
  }
  default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

int PigmoraWinMain(HINSTANCE instance, HINSTANCE, const char *commandText, int showMode)
{
  GStringRes.SetModule(instance);
  // The command line is read in its wide form: its single-byte form has lost every letter
  // outside the system code page. The plug-in and the peers take single-byte names in that
  // code page, so the file's full long name goes where the code page says it, else its short
  // form, which opens the same file. A peer has a current folder of its own, hence the full
  // path.
  (void)commandText;
  const std::string name = PigmoraFileNameFromCommandLine();

  EditorSearch editors{&name};
  EnumWindows(&FindEditorNotifier, reinterpret_cast<LPARAM>(&editors));
  if (editors.taken)
    return 0;

  if (HWND host = FindWindowExA(HWND_MESSAGE, nullptr, HostNotifierClass, nullptr))
  {
    // Posted: the running host opens the file when it gets to it; nothing comes back.
    Packages::ConnectionSharedMem connection(Packages::Window(host), FileMessage);
    SendName(connection, name, nullptr);
    return 0;
  }

  if (!RegisterHostNotifierClass(instance))
  {
    DiagLog("Pigmora: the window class %s cannot be registered (error %lu)", HostNotifierClass, GetLastError());
    return -1;
  }
  CreateHostNotifierWindow(instance, showMode);

  if (!theApp.LoadPlugin(PluginName) && !theApp.LoadPlugin(PluginFallbackName))
  {
    MessageBoxA(nullptr, GStringRes.Get(IDS_CANNOT_LOAD_TINTRA), GStringRes.Get(IDS_TINTRA_CAPTION),
                MB_OK | MB_ICONWARNING);
    return -1;
  }
  theApp.MaterialEditor()->OpenMaterial(name.c_str());

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0)
  {
    if (theApp.Plugin()->PreTranslateMessage(&message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  theApp.Plugin()->Shutdown();
  theApp.Plugin()->Finish();
  return int(message.wParam);
}
