#pragma once
// The frame's side of the external viewer: the settings record it fills from the profile
// ("ExternalViewer") and the options, the link (ControlledExternalViewer), the viewer
// menu's commands and their enabling, the messages of the link's result codes, and the
// port through which the document's one-second update reaches the link. The frame routes
// its commands here before its own map.
#include "document/doc/docServices.hpp"
#include "shell/frame/dlgViewerEnvironment.hpp"
#include "links/viewer/externalViewer_win.hpp"

#include "classlib/cmdTarget.hpp"
#include "base/Strings/cString.hpp"

#include <memory>

class CCmdUI;
class CDlgInputFile;
class CWnd;

// Told of each model the viewer is about to get (the material editor bridge).
class IViewerUpdateHook
{
public:
  virtual void BeforeViewerUpdate(const ObjectData *source, ObjectData *prepared) = 0;

protected:
  ~IViewerUpdateHook() = default;
};

// The frame's link: the prepared model goes to the material editor first.
class ControlledExternalViewer : public ExternalViewer
{
public:
  IViewerUpdateHook *_materialEditor = nullptr;
  bool BeforeUpdate(const ObjectData *source, ObjectData *prepared) override
  {
    if (_materialEditor) _materialEditor->BeforeViewerUpdate(source, prepared);
    return true;
  }
};

class CViewerControl : public CCmdTarget
{
  VX_DECLARE_MESSAGES();

public:
  static constexpr const char *Section = "ExternalViewer";
  static constexpr UINT ProgressMessage = 0x84C2;

  CViewerControl();
  ~CViewerControl() override;

  // The frame's window receives the progress states; called once it exists.
  void Attach(CWnd *frame);
  void LoadViewerSettings();
  void SaveViewerSettings();
  // True for 0; otherwise a warning with the code's text, false.
  bool ShowViewerError(int32_t code);
  // The text of a code's warning (empty for 0).
  static CString ViewerErrorText(int32_t code);
  // Connected: the link answers CheckBusy with 0 or 2.
  bool IsConnected();
  // The document's way to the link.
  IExternalViewer &Port() { return _port; }

  ExternalViewerConfig _viewerConfig;
  ControlledExternalViewer _viewer;
  CString _rtmPath;
  // The environment editor, one for the frame's life, shown modeless.
  CDlgViewerEnvironment _environmentDialog;

  // Commands.
  void OnStartRestart();
  void OnStartNewInstance();
  void OnAttach();
  void OnDetach();
  void OnStop();
  void OnRefresh();
  void OnRunScript();
  void OnSetRtm();
  void OnClearRtm();
  void OnFlag(UINT id);
  void OnCenterMode(UINT id);
  void OnSelectionMode(UINT id);
  void OnGroundPos(UINT id);
  void OnInvertSelection();
  void OnMaskingFile(UINT id);
  void OnGroundObject();
  void OnMarkerObject();
  void OnViewerMenu(UINT id);
  void OnEnvironmentEditor();
  // Enabling.
  void OnUpdateNotConnected(CCmdUI *ui);
  void OnUpdateConnected(CCmdUI *ui);
  void OnUpdateFlag(CCmdUI *ui);
  void OnUpdateCenterMode(CCmdUI *ui);
  void OnUpdateSelectionMode(CCmdUI *ui);
  void OnUpdateGroundPos(CCmdUI *ui);
  void OnUpdateMarkers(CCmdUI *ui);
  void OnUpdateSetRtm(CCmdUI *ui);

private:
  // The document's viewer: busy while the link is not free (not connected included, so
  // that a pending update waits instead of reporting), and the pin and phase copied in.
  class DocumentPort final : public IExternalViewer
  {
  public:
    explicit DocumentPort(CViewerControl &owner) : _owner(owner) {}
    bool IsBusy() override;
    int32_t Update(const LODObject &model, const char *path, const float center[3], int32_t phase,
                   int32_t timeoutMs) override;
    void ReportResult(int32_t code) override;
    int32_t Restart() override;

  private:
    CViewerControl &_owner;
  };

  // Runs the input dialog; true on OK with the text in text.
  bool AskFile(UINT caption, UINT filter, CString &text);
  void RefreshAndSave();
  HWND FrameWindow() const;

  DocumentPort _port{*this};
  CWnd *_frame = nullptr;
  std::unique_ptr<CDlgInputFile> _scriptDialog;
};
