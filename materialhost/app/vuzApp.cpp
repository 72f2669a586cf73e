// Pigmora's answers to the plug-in's requests, and the loading of the plug-in.
#include "materialhost/app/vuzApp.hpp"

#include "materialhost/app/res/pigmoraResource.h"

#include "base/Strings/stringRes.hpp"
#include "links/rocheck/winROCheck_win.hpp"
#include "platform/fileIo.hpp"

namespace
{
// Answers the plug-in's calls with a "not supported" box, through the viewer link, or through a
// file guard wired to the on-demand source control. Construction loads the provider; LoadPlugin
// then loads the library, gives its material editor this object as host and only afterwards
// activates the plug-in. The window passed to CheckReadOnly is kept and becomes the parent of
// later boxes.
void *ActiveWindow() { return GetActiveWindow(); }
} // namespace

std::string ProgramFolder()
{
  std::string path = Platform::GetExecutablePath();
  size_t slash = path.find_last_of("\\/");
  // The separator stays, so a file name can be appended directly: "C:\apps\host.exe" gives
  // "C:\apps\".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

CVuzApp::CVuzApp() : _scc(_provider, &ActiveWindow)
{
  // Without a provider only the opening requests fail; nothing to tell the user here.
  (void)_provider.Load();
}

CVuzApp::~CVuzApp()
{
  _plugin.Unload(false);
  _viewer.Detach();
}

bool CVuzApp::LoadPlugin(const char *name)
{
  // A plug-in kept from an attempt without a material editor is replaced, not told.
  _plugin.Unload(false);
  // The old pointer came from the library just unloaded; clearing it here keeps a failed load from
  // leaving it dangling.
  _editor = nullptr;
  std::string path = ProgramFolder() + (name ? name : "tintra.dll");
  if (!_plugin.Load(path.c_str()))
    return false;
  _editor = _plugin.Plugin()->GetMaterialEditor(0);
  if (!_editor)
    return false;
  _editor->SetAppSide(this);
  _plugin.Plugin()->Activate(nullptr);
  return true;
}

int32_t CVuzApp::NotSupported()
{
  return MessageBoxA(_owner, GStringRes.Get(IDS_NOT_SUPPORTED), GStringRes.Get(IDS_TINTRA_CAPTION),
                     MB_OK | MB_ICONERROR);
}

void CVuzApp::HostAction(int32_t) { NotSupported(); }

ObjectData *CVuzApp::CreatePrimitivePreview(int32_t, int32_t, float, const char *, const char *)
{
  NotSupported();
  return nullptr;
}

ObjectData *CVuzApp::LoadPreviewModel(const char *, const char *, const char *)
{
  NotSupported();
  return nullptr;
}

void CVuzApp::OnClose() { PostQuitMessage(0); }

bool CVuzApp::RedrawViewer() { return _viewer.Redraw() == 0; }

void CVuzApp::RequestViewerUpdate()
{
  // Any state but NotConnected is recorded as the result, and the link is left as it is.
  int32_t busy = _viewer.CheckBusy();
  if (busy != Viewer::NotConnected)
  {
    _lastViewerRequest = busy;
    return;
  }
  _viewer.SetConfig(&_viewerConfig);
  _lastViewerRequest = _viewer.Attach();
}

bool CVuzApp::IsViewerConnected()
{
  // A busy viewer counts as connected too.
  if (_viewer.CheckBusy() == Viewer::Ok)
    return true;
  return _viewer.CheckBusy() == Viewer::Busy;
}

void CVuzApp::ShowOptions() { NotSupported(); }

void CVuzApp::SelectFacesByMaterial(const char *, bool) { NotSupported(); }

int32_t CVuzApp::CheckReadOnly(const char *path, int32_t flags, void *window)
{
  _owner = static_cast<HWND>(window);
  WinROCheck guard;
  guard._project = &_scc;
  guard._window = _owner;
  return guard.Check(path, flags);
}
