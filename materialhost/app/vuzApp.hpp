#pragma once
// The application object of Pigmora: what the material editor plug-in sees as its host.
// Without a model editor behind it, most requests get the "not supported" box or an empty
// answer; it does give a real viewer link, the read-only guard and source control, the last
// opening its project only when the plug-in first needs one (SccAtRequest).
#include "materialhost/sccAtRequest.hpp"

#include "links/plugins/pluginHost.hpp"
#include "links/scc/msSccProvider.hpp"
#include "links/viewer/externalViewer_win.hpp"

#include <string>

class CVuzApp final : public IVuzAppSide, public IPluginGeneralAppSide
{
public:
  // The provider named in the registry is loaded here; one that is missing only means that
  // source control asks for no project and every opening request fails.
  CVuzApp();
  // Frees the plug-in library (nothing else is called on the plug-in), then detaches the
  // viewer link.
  ~CVuzApp();
  CVuzApp(const CVuzApp &) = delete;
  CVuzApp &operator=(const CVuzApp &) = delete;

  // The library of the name, resolved against the program's own folder and never against
  // the current one, its "MorphekPluginMain", the material editor and its activation. True
  // when the material editor is ready; a plug-in without one stays loaded until the next
  // attempt replaces it.
  bool LoadPlugin(const char *name);
  IPluginGeneralPluginSide *Plugin() const { return _plugin.Plugin(); }
  IVuzPluginSide *MaterialEditor() const { return _editor; }

  // IVuzAppSide.
  void HostAction(int32_t value) override;
  bool HostQuery() override { return false; }
  ObjectData *CreatePrimitivePreview(int32_t kind, int32_t segments, float size, const char *texture,
                                     const char *material) override;
  ObjectData *LoadPreviewModel(const char *path, const char *texture, const char *material) override;
  void FreePreviewModel(ObjectData *) override {}
  // Ends the host's message loop with code 0.
  void OnClose() override;
  // The slot after the interface's own, kept for plug-ins built against it.
  virtual int32_t ExtraSlot() { return 0; }

  // IPluginGeneralAppSide.
  void ShowInViewer(const ObjectData *) override {}
  bool RedrawViewer() override;
  // A link that is not connected gets the host's viewer settings and attaches to a
  // running viewer; it never starts one.
  void RequestViewerUpdate() override;
  SccFunctions *GetSccProject() override { return &_scc; }
  const char *GetTexturePath() override { return "p:\\"; }
  bool IsViewerConnected() override;
  Viewer::IExternalViewer *GetExternalViewer() override { return &_viewer; }
  void ShowOptions() override;
  void *AddSubMenu(int32_t, const char *) override { return nullptr; }
  bool AddMenuCommand(int32_t, const char *, IPluginMenuCommand *) override { return false; }
  bool AddMenuCommandTo(void *, const char *, IPluginMenuCommand *) override { return false; }
  bool AddPopupMenuCommand(void *, const char *, IPluginMenuCommand *) override { return false; }
  void SelectFacesByMaterial(const char *name, bool refreshOnly) override;
  // The window becomes the owner of the host's boxes; the guard made for this call offers
  // the check-out through the host's source control.
  int32_t CheckReadOnly(const char *path, int32_t flags, void *window) override;
  LODObject *GetLODObject() override { return nullptr; }
  ObjectData *GetActiveObjectData() override { return nullptr; }
  bool SetLODObject(const LODObject *) override { return false; }
  bool SetActiveObjectData(const ObjectData *) override { return false; }
  bool ReplaceSelection(const ObjectData *, const Selection *) override { return false; }
  bool BeginAction(const char *) override { return false; }
  bool IsFullEditor() override { return false; }
  const char *GetConfigString(int32_t) override { return ""; }

  // The result of the last RequestViewerUpdate (the contract gives the plug-in none).
  int32_t LastViewerRequest() const { return _lastViewerRequest; }

private:
  // "Client doesn't support this function." under the owner window; the box's result.
  int32_t NotSupported();

  MsSccProvider _provider;
  SccAtRequest _scc;
  ExternalViewer _viewer;
  ExternalViewerConfig _viewerConfig;
  PluginGeneralAppSide _plugin{this};
  IVuzPluginSide *_editor = nullptr;
  HWND _owner = nullptr;
  int32_t _lastViewerRequest = 0;
};

// The folder of the running program, with its closing backslash.
std::string ProgramFolder();
