// A general plug-in of our own for the tests: it journals every call the editor makes and
// uses the editor's services the way a real plug-in would. When the editor is up
// (Activate) it adds a submenu to the menu bar with a command, a separator, a checked and
// a greyed item and a command that changes the model inside an action; it adds a
// separator and two items to every bar's context menu; it offers a material editor.
//
// The environment steers it, read at every call:
//   VX_PLUGIN_STUB_LOG    a file every call appends a line to ("main", "module|<its own path>",
//                         "activate", "execute|run",
//                         "popup|1", "open|<path>", "shutdown", "release", ...)
//   VX_PLUGIN_STUB_MODE   words: "refuse" (the entry point gives null), "noshutdown" (Shutdown
//                         answers false), "noeditor" (no material editor), "window" (each
//                         OpenMaterial opens a window titled with the file; closing one calls
//                         the host's OnClose, as the material editor ends the editing)
//   VX_PLUGIN_STUB_SERVICES  host services the material editor calls, in order, once its
//                         first window is up; '|' between them, each journalled with its answer:
//                         "readonly=<path>" (CheckReadOnly with the window), "hostaction",
//                         "checkout=<path>" (GetSccProject()->CheckOut), "texturepath",
//                         "viewerupdate" (RequestViewerUpdate, then IsViewerConnected),
//                         "isfulleditor"
//   VX_PLUGIN_STUB_KEY    a virtual key (decimal) whose WM_KEYDOWN the plug-in consumes
//   VX_PLUGIN_STUB_MODEL  the address (hex) of a model in the editor's process that "Replace
//                         model" hands to SetLODObject after BeginAction
#include "links/plugins/pluginContract.hpp"

#include "links/stubs/stubLog.hpp"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "links/scc/sccFunctions.hpp"

namespace {

IPluginGeneralAppSide* GApp = nullptr;
IVuzAppSide* GAppSide = nullptr;
DWORD GMainThread = 0;

void Log(const std::string& line) { StubLog("VX_PLUGIN_STUB_LOG", line); }
bool Mode(const char* word) { return StubEnv("VX_PLUGIN_STUB_MODE").find(word) != std::string::npos; }

// A menu command: Execute journals its name and may run an action; Update greys or checks.
class StubCommand final : public IPluginMenuCommand {
public:
  enum class Kind { Plain, Checked, Greyed, ReplaceModel };
  StubCommand(const char* name, Kind kind) : _name(name), _kind(kind) {}

  void Execute() override {
    Log(std::string("execute|") + _name);
    if (_kind != Kind::ReplaceModel || !GApp) return;
    bool begun = GApp->BeginAction("Stub edit");
    Log(std::string("beginaction|") + (begun ? "1" : "0"));
    std::string address = StubEnv("VX_PLUGIN_STUB_MODEL");
    if (begun && !address.empty()) {
      auto* model = reinterpret_cast<const LODObject*>(uintptr_t(std::strtoull(address.c_str(), nullptr, 16)));
      Log(std::string("setlodobject|") + (GApp->SetLODObject(model) ? "1" : "0"));
    }
  }
  void AddRef() override { ++_refs; }
  void Release() override { --_refs; }
  void Update(IPluginMenuCommandUpdate* update) override {
    if (_kind == Kind::Checked) update->SetCheck(true);
    if (_kind == Kind::Greyed) update->Enable(false);
  }

private:
  const char* _name;
  Kind _kind;
  long _refs = 0;
};

StubCommand GRun("run", StubCommand::Kind::Plain);
StubCommand GChecked("checked", StubCommand::Kind::Checked);
StubCommand GGreyed("greyed", StubCommand::Kind::Greyed);
StubCommand GReplace("replace", StubCommand::Kind::ReplaceModel);
StubCommand GFileItem("file", StubCommand::Kind::Plain);
StubCommand GPopupSeparator("popupseparator", StubCommand::Kind::Plain);
StubCommand GPopupA("popupA", StubCommand::Kind::Checked);
StubCommand GPopupB("popupB", StubCommand::Kind::Plain);

// Asks the host for the services VX_PLUGIN_STUB_SERVICES names and journals the answers.
void CallServices(HWND window) {
  std::string list = StubEnv("VX_PLUGIN_STUB_SERVICES");
  size_t start = 0;
  while (start <= list.size() && !list.empty()) {
    size_t end = list.find('|', start);
    std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? list.size() + 1 : end + 1;
    size_t equals = item.find('=');
    std::string name = item.substr(0, equals);
    std::string argument = equals == std::string::npos ? std::string() : item.substr(equals + 1);
    if (name == "readonly") {
      Log("checkreadonly|" + std::to_string(GApp->CheckReadOnly(argument.c_str(), 0, window)));
    } else if (name == "hostaction") {
      if (IVuzAppSide* side = GAppSide) side->HostAction(0);
      Log("hostaction|done");
    } else if (name == "checkout") {
      SccFunctions* project = GApp->GetSccProject();
      Log("checkout|" + (project ? std::to_string(project->CheckOut(argument.c_str(), "")) : std::string("none")));
    } else if (name == "texturepath") {
      Log(std::string("texturepath|") + GApp->GetTexturePath());
    } else if (name == "viewerupdate") {
      GApp->RequestViewerUpdate();
      Log(std::string("viewerconnected|") + (GApp->IsViewerConnected() ? "1" : "0"));
    } else if (name == "isfulleditor") {
      Log(std::string("isfulleditor|") + (GApp->IsFullEditor() ? "1" : "0"));
    }
  }
}

constexpr UINT CallServicesMessage = WM_APP + 1;
bool GServicesCalled = false;

// One material's window: its title is the file; closing it ends the editing.
LRESULT CALLBACK MaterialWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case CallServicesMessage: CallServices(window); return 0;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    char title[512] = {};
    GetWindowTextA(window, title, sizeof title);
    std::string text = std::string("Stub material editor\n") + title;
    client.left += 12;
    client.top += 12;
    DrawTextA(dc, text.c_str(), -1, &client, DT_LEFT | DT_TOP);
    // A preview ball, so that the picture shows something of a material.
    HBRUSH ball = CreateSolidBrush(RGB(70, 130, 190));
    HGDIOBJ old = SelectObject(dc, ball);
    Ellipse(dc, 20, 60, 120, 160);
    SelectObject(dc, old);
    DeleteObject(ball);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_DESTROY:
    Log("windowclosed");
    if (GAppSide) GAppSide->OnClose();
    return 0;
  default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

void OpenWindow(const char* path) {
  static bool registered = false;
  // This library's own module, under whatever name the host loaded it.
  HMODULE instance = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&MaterialWindowProc), &instance);
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MaterialWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "VxStubMaterialEditor";
    registered = RegisterClassA(&windowClass) != 0;
  }
  HWND window = CreateWindowA("VxStubMaterialEditor", path, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 240,
                              nullptr, nullptr, instance, nullptr);
  Log(std::string("window|") + (window ? "1" : "0"));
  if (window && !GServicesCalled) {
    GServicesCalled = true;
    PostMessageA(window, CallServicesMessage, 0, 0);
  }
}

// The material editor: opens by journalling, creates "new.qvmat" in the folder it is given.
class StubMaterialEditor final : public IVuzPluginSide {
public:
  void SetAppSide(IVuzAppSide* appSide) override {
    GAppSide = appSide;
    Log(std::string("setappside|") + (appSide ? "1" : "0"));
  }
  void OpenMaterial(const char* path) override {
    Log(std::string("open|") + (path ? path : ""));
    if (Mode("window")) OpenWindow(path ? path : "");
  }
  bool CreateMaterial(const char* folder) override {
    std::string path = std::string(folder ? folder : "") + "\\new.qvmat";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Log("create|failed|" + path);
      return false;
    }
    const char text[] = "class StageTI {};\r\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
    _created = path;
    Log("create|" + path);
    return true;
  }
  const char* GetCreatedMaterial() override { return _created.c_str(); }
  void BeforeViewerUpdate(const ObjectData*, ObjectData*) override {
    Log(std::string("beforeviewerupdate|") + (GetCurrentThreadId() == GMainThread ? "ui" : "worker"));
  }

private:
  std::string _created;
};

StubMaterialEditor GEditor;

class StubPlugin final : public IPluginGeneralPluginSide {
public:
  IVuzPluginSide* GetMaterialEditor(int32_t which) override {
    Log("getmaterialeditor|" + std::to_string(which));
    return Mode("noeditor") ? nullptr : &GEditor;
  }
  bool Shutdown() override {
    Log("shutdown");
    return !Mode("noshutdown");
  }
  void Activate(void* window) override {
    Log(std::string("activate|") + (window ? "1" : "0"));
    if (_menusAdded) return;
    _menusAdded = true;
    void* menu = GApp->AddSubMenu(255, "&Stub Plug-in");
    Log(std::string("submenu|") + (menu ? "1" : "0"));
    Log(std::string("submenu99|") + (GApp->AddSubMenu(99, "Nowhere") ? "1" : "0"));
    if (menu) {
      GApp->AddMenuCommandTo(menu, "&Run stub command", &GRun);
      GApp->AddMenuCommandTo(menu, nullptr, &GRun);
      GApp->AddMenuCommandTo(menu, "&Checked item", &GChecked);
      GApp->AddMenuCommandTo(menu, "&Greyed item", &GGreyed);
      GApp->AddMenuCommandTo(menu, "Replace &model", &GReplace);
    }
    Log(std::string("filecommand|") + (GApp->AddMenuCommand(0, "Stub file item", &GFileItem) ? "1" : "0"));
  }
  void OnGetLatestVersion() override { Log("getlatest"); }
  bool CanReplaceDocument() override {
    Log("canreplace");
    return true;
  }
  void OnDocumentLoaded(const char* path) override { Log(std::string("loaded|") + (path ? path : "")); }
  void OnDocumentSaved(const char* path) override { Log(std::string("saved|") + (path ? path : "")); }
  void OnViewerUpdated() override { Log("viewerupdated"); }
  void Finish() override { Log("finish"); }
  void OnPopupMenu(int32_t menuKind, void* menu, void*) override {
    Log("popup|" + std::to_string(menuKind));
    GApp->AddPopupMenuCommand(menu, nullptr, &GPopupSeparator);
    GApp->AddPopupMenuCommand(menu, "Stub popup &A", &GPopupA);
    GApp->AddPopupMenuCommand(menu, "Stub popup &B", &GPopupB);
  }
  int32_t ListDependencies(const char*, const LODObject*, const char** texts) override {
    Log(std::string("dependencies|") + (texts ? "fill" : "size"));
    if (!texts) return int32_t(sizeof(const char*));
    texts[0] = "stub\\dependency.paa";
    return 1;
  }
  int32_t PreTranslateMessage(void* message) override {
    std::string key = StubEnv("VX_PLUGIN_STUB_KEY");
    const MSG* msg = static_cast<const MSG*>(message);
    if (key.empty() || !msg || msg->message != WM_KEYDOWN || msg->wParam != WPARAM(std::atoi(key.c_str()))) return 0;
    Log("key|" + key);
    // The answer a test asks for; 1 takes the key.
    std::string answer = StubEnv("VX_PLUGIN_STUB_KEY_ANSWER");
    return answer.empty() ? 1 : int32_t(std::atoi(answer.c_str()));
  }
  void Release() override { Log("release"); }

private:
  bool _menusAdded = false;
};

StubPlugin GPlugin;

} // namespace

extern "C" __declspec(dllexport) IPluginGeneralPluginSide* MorphekPluginMain(IPluginGeneralAppSide* appSide) {
  Log("main");
  // Which copy was loaded: the host must take the one beside its program.
  HMODULE self = nullptr;
  char path[MAX_PATH] = {};
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&MorphekPluginMain), &self);
  GetModuleFileNameA(self, path, sizeof path);
  Log(std::string("module|") + path);
  if (Mode("refuse")) return nullptr;
  GApp = appSide;
  GMainThread = GetCurrentThreadId();
  Log(std::string("isfulleditor|") + (appSide->IsFullEditor() ? "1" : "0"));
  return &GPlugin;
}
