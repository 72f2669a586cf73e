// The frame's viewer menu and the settings behind it.
#include "shell/frame/viewerControl.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/app/progress.hpp"
#include "shell/bars/dlgInputFile.hpp"
#include "shell/res/resource.h"

#include "document/doc/morphek2Doc.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/messageMap.hpp"
#include "classlib/resources.hpp"
#include "classlib/window.hpp"
#include "platform/fileIo.hpp"

#include <cstdlib>

using namespace Viewer;

// Turns the viewer menu's commands into calls on the viewer link or into changes of one shared
// settings record. The link is given the record's address at construction, so a settings handler
// edits the record, asks the document for an update and saves the profile. The document's update
// comes back through DocumentPort, which fills in the centre and phase before handing the model to
// the link. Result codes are mostly shown through ShowViewerError, and the update handlers read
// the same record and the link's state to enable and check the menu items.
VX_MESSAGES(CViewerControl, CCmdTarget,
  Msg::Command(ID_VIEWER_START, &CViewerControl::OnStartRestart),
  Msg::Command(ID_VIEWER_NEW_INSTANCE, &CViewerControl::OnStartNewInstance),
  Msg::UpdateUI(ID_VIEWER_NEW_INSTANCE, &CViewerControl::OnUpdateNotConnected),
  Msg::Command(ID_VIEWER_ATTACH, &CViewerControl::OnAttach),
  Msg::UpdateUI(ID_VIEWER_ATTACH, &CViewerControl::OnUpdateNotConnected),
  Msg::Command(ID_VIEWER_DETACH, &CViewerControl::OnDetach),
  Msg::UpdateUI(ID_VIEWER_DETACH, &CViewerControl::OnUpdateConnected),
  Msg::Command(ID_VIEWER_STOP, &CViewerControl::OnStop),
  Msg::UpdateUI(ID_VIEWER_STOP, &CViewerControl::OnUpdateConnected),
  Msg::Command(ID_VIEWER_REFRESH, &CViewerControl::OnRefresh),
  Msg::UpdateUI(ID_VIEWER_REFRESH, &CViewerControl::OnUpdateConnected),
  Msg::Command(ID_VIEWER_RUN_SCRIPT, &CViewerControl::OnRunScript),
  Msg::UpdateUI(ID_VIEWER_RUN_SCRIPT, &CViewerControl::OnUpdateConnected),
  Msg::Command(ID_VIEWER_SET_RTM, &CViewerControl::OnSetRtm),
  Msg::UpdateUI(ID_VIEWER_SET_RTM, &CViewerControl::OnUpdateSetRtm),
  Msg::Command(ID_VIEWER_CLEAR_RTM, &CViewerControl::OnClearRtm),
  Msg::UpdateUI(ID_VIEWER_CLEAR_RTM, &CViewerControl::OnUpdateConnected),
  Msg::CommandRange(ID_VIEWER_HIDE_TEXTURES, ID_VIEWER_NO_MODEL_CONFIG, &CViewerControl::OnFlag),
  // Before the range: the markers' item has an update of its own.
  Msg::UpdateUI(ID_VIEWER_MARKERS_ENABLE, &CViewerControl::OnUpdateMarkers),
  Msg::UpdateUIRange(ID_VIEWER_HIDE_TEXTURES, ID_VIEWER_NO_MODEL_CONFIG, &CViewerControl::OnUpdateFlag),
  Msg::CommandRange(ID_VIEWER_AUTOCENTER, ID_VIEWER_CENTER_SELECTION, &CViewerControl::OnCenterMode),
  Msg::UpdateUIRange(ID_VIEWER_AUTOCENTER, ID_VIEWER_CENTER_SELECTION, &CViewerControl::OnUpdateCenterMode),
  Msg::CommandRange(ID_VIEWER_MASK_TEXTURE, ID_VIEWER_MASK_WIREFRAME, &CViewerControl::OnSelectionMode),
  Msg::UpdateUIRange(ID_VIEWER_MASK_TEXTURE, ID_VIEWER_MASK_WIREFRAME, &CViewerControl::OnUpdateSelectionMode),
  Msg::CommandRange(ID_VIEWER_GROUND_DEFAULT, ID_VIEWER_GROUND_DISABLED, &CViewerControl::OnGroundPos),
  Msg::UpdateUIRange(ID_VIEWER_GROUND_DEFAULT, ID_VIEWER_GROUND_DISABLED, &CViewerControl::OnUpdateGroundPos),
  Msg::Command(ID_VIEWER_INVERT_SELECTION, &CViewerControl::OnInvertSelection),
  Msg::UpdateUI(ID_VIEWER_INVERT_SELECTION, &CViewerControl::OnUpdateFlag),
  Msg::CommandRange(ID_VIEWER_MASK_TEXTURE_FILE, ID_VIEWER_WIREFRAME_FILE, &CViewerControl::OnMaskingFile),
  Msg::Command(ID_VIEWER_GROUND_BROWSE, &CViewerControl::OnGroundObject),
  Msg::Command(ID_VIEWER_MARKERS_BROWSE, &CViewerControl::OnMarkerObject),
  Msg::CommandRange(ID_VIEWER_MENU_VISTRAK, ID_VIEWER_MENU_OTHER, &CViewerControl::OnViewerMenu),
  Msg::Command(ID_VIEWER_ENVIRONMENT, &CViewerControl::OnEnvironmentEditor))

namespace
{
// The display flag of each flag command (33329-33339) and of Invert Selection.
uint32_t FlagOf(UINT id)
{
  // An id without a flag gives 0, and toggling with 0 in OnFlag changes no bit.
  switch (id)
  {
  case ID_VIEWER_HIDE_TEXTURES: return HideTextures;
  case ID_VIEWER_HIDE_MATERIALS: return HideMaterials;
  case ID_VIEWER_HIDE_PROXIES: return HideProxies;
  case ID_VIEWER_HIDE_HIDDEN: return HideHiddenFaces;
  case ID_VIEWER_MULTIPLE_LODS: return MultipleLods;
  case ID_VIEWER_BEWARE_TEXTURES: return DropUnsupported;
  case ID_VIEWER_SHOW_SHADOW: return ShowShadow;
  case ID_VIEWER_BRING_TO_TOP: return BringToTop;
  case ID_VIEWER_MARKERS_ENABLE: return ShowMarkers;
  case ID_VIEWER_WIREFRAME: return Wireframe;
  case ID_VIEWER_NO_MODEL_CONFIG: return NoModelText;
  case ID_VIEWER_INVERT_SELECTION: return InvertSelection;
  default: return 0;
  }
}

// The report a start keeps open: the viewer's input-idle time-out as its time estimate and
// string 449, shown by the busy watchdog while the start holds the editor.
class StartProgress
{
public:
  // The report lasts as long as this object, so callers hold it in a block of its own around the
  // blocking call.
  explicit StartProgress(uint32_t estimateMs)
  {
    _bar.SetMessage(VxProgressBarFunctions::MessageEstimate, int(estimateMs));
    _bar.SetMessage(449);
  }

private:
  ProgressBar<int> _bar{1};
};

// Returns its own copy of the text, and an empty one while no options object exists.
CString Option(int32_t id) { return CString(GOptions ? GOptions->GetString(id) : ""); }

// The popup whose first item is the command, searched through the menu's popups.
HMENU FindPopupStartingWith(HMENU menu, UINT id)
{
  // The count is -1 for an invalid handle, which skips both the test and the loop. The search goes
  // depth first and compares only the first item of each popup; GetSubMenu gives null for plain
  // items, which are passed over.
  int n = ::GetMenuItemCount(menu);
  if (n > 0 && ::GetMenuItemID(menu, 0) == id) return menu;
  for (int i = 0; i < n; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i))
      if (HMENU found = FindPopupStartingWith(sub, id)) return found;
  return nullptr;
}
} // namespace

// The link gets a pointer to a sibling member. _viewerConfig is declared before _viewer and is
// therefore destroyed after it; keep that order so that the pointer stays valid for the link's
// whole life.
CViewerControl::CViewerControl() { _viewer.SetConfig(&_viewerConfig); }

// Defined here because the header only forward-declares CDlgInputFile, and the unique_ptr to it
// needs the complete type to delete it.
CViewerControl::~CViewerControl() = default;

void CViewerControl::Attach(CWnd *frame)
{
  _frame = frame;
  // The handle is read once, at this moment. If the frame had no window yet, the record would keep
  // a null handle.
  _viewerConfig.progressWindow = FrameWindow();
  _viewerConfig.progressMessage = ProgressMessage;
}

HWND CViewerControl::FrameWindow() const { return _frame ? _frame->_hWnd : nullptr; }

// The profile supplies the values that SaveViewerSettings writes back under the same keys. The
// command line, folder and LOD bias come from the options instead and are not saved here, and the
// phase is only a starting value.
void CViewerControl::LoadViewerSettings()
{
  _viewerConfig.selectTex = RString(theApp.GetProfileString(Section, "selectTex", "#(argb,8,8,3)color(0.3,0,0,0.5)"));
  _viewerConfig.selectVuz = RString(theApp.GetProfileString(Section, "selectVuz", "DATA\\SELECT.QVMAT"));
  _viewerConfig.wframeTex = RString(theApp.GetProfileString(Section, "wframeTex", "DATA\\WIREFRAME.PAA"));
  _viewerConfig.commandLine = RString(Option(OptExternalViewer));
  _viewerConfig.folder = RString(Option(OptTexturePath));
  // The option is text in tenths: "15" gives 1.5, and text that is not a number gives 0.
  _viewerConfig.lodBias = float(std::atoi(Option(1032))) / 10.0f;
  // DocumentPort::Update overwrites this with the document's phase before each model is sent.
  _viewerConfig.phase = -1;
  _viewerConfig.groundObj = RString(theApp.GetProfileString(Section, "groundObj", ""));
  _viewerConfig.groundPos = int32_t(theApp.GetProfileInt(Section, "groundPos", 0));
  _viewerConfig.selMode = int32_t(theApp.GetProfileInt(Section, "selMode", 0));
  // Without a profile entry the mode is 1, the command whose id is one above ID_VIEWER_AUTOCENTER.
  _viewerConfig.centerMode = int32_t(theApp.GetProfileInt(Section, "centerMode", 1));
  _viewerConfig.markerObj = RString(theApp.GetProfileString(Section, "markerObj", ""));
  _viewerConfig.displayFlags = theApp.GetProfileInt(Section, "displayFlags", 0);
}

void CViewerControl::SaveViewerSettings()
{
  theApp.WriteProfileString(Section, "selectTex", _viewerConfig.selectTex.Data());
  theApp.WriteProfileString(Section, "selectVuz", _viewerConfig.selectVuz.Data());
  theApp.WriteProfileString(Section, "wframeTex", _viewerConfig.wframeTex.Data());
  theApp.WriteProfileInt(Section, "selMode", _viewerConfig.selMode);
  theApp.WriteProfileInt(Section, "centerMode", _viewerConfig.centerMode);
  // The profile call takes an int, so the flags pass through a cast here and are converted back to
  // unsigned on loading.
  theApp.WriteProfileInt(Section, "displayFlags", int(_viewerConfig.displayFlags));
  theApp.WriteProfileString(Section, "groundObj", _viewerConfig.groundObj.Data());
  theApp.WriteProfileInt(Section, "groundPos", _viewerConfig.groundPos);
  theApp.WriteProfileString(Section, "markerObj", _viewerConfig.markerObj.Data());
}

CString CViewerControl::ViewerErrorText(int32_t code)
{
  CString text;
  if (code == Ok) return text;
  int32_t id = ResultStringId(code);
  CString format;
  format.LoadString(uint32_t(id));
  // Only string 419 is used as a format and receives the code. The others are copied unformatted,
  // so a percent sign in them would be harmless.
  if (id == 419)
    text.Format(format, int(code));
  else
    text = format;
  return text;
}

bool CViewerControl::ShowViewerError(int32_t code)
{
  if (code == Ok) return true;
  ShowMessageBox(ViewerErrorText(code), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool CViewerControl::IsConnected()
{
  // A busy viewer still counts as connected, so Detach and Stop stay enabled while it works. Any
  // other code means there is no usable connection.
  int32_t state = _viewer.CheckBusy();
  return state == Ok || state == Busy;
}

void CViewerControl::OnRefresh()
{
  // This only files a request with the document; the model is sent later through DocumentPort.
  // Without a document nothing happens.
  if (GDocument) GDocument->RequestViewerUpdate();
}

void CViewerControl::RefreshAndSave()
{
  OnRefresh();
  SaveViewerSettings();
}

void CViewerControl::OnStartRestart()
{
  int32_t code;
  {
    // The block ends the progress report before ShowViewerError can open its message box, so the
    // report does not stay up while the user reads the warning.
    StartProgress progress(_viewerConfig.idleTimeoutMs);
    code = _viewer.Restart();
  }
  ShowViewerError(code);
  OnRefresh();
}

void CViewerControl::OnStartNewInstance()
{
  // The flag shares the word with the saved display flags but is meant for this one Start. It is
  // cleared afterwards, whatever the result, so that it does not reach the profile with the next
  // save.
  _viewerConfig.displayFlags |= StartNewInstance;
  int32_t code;
  {
    StartProgress progress(_viewerConfig.idleTimeoutMs);
    code = _viewer.Start();
  }
  ShowViewerError(code);
  _viewerConfig.displayFlags &= ~uint32_t(StartNewInstance);
}

void CViewerControl::OnAttach()
{
  ShowViewerError(_viewer.Attach());
  OnRefresh();
}

void CViewerControl::OnDetach() { ShowViewerError(_viewer.Detach()); }

void CViewerControl::OnStop() { ShowViewerError(_viewer.Stop()); }

bool CViewerControl::AskFile(UINT caption, UINT filter, CString &text)
{
  // text is both the initial value and the result. It is written only on OK, so a cancelled dialog
  // leaves the caller's value alone.
  CDlgInputFile dialog(_frame);
  dialog._caption.LoadString(caption);
  dialog._filter.LoadString(filter);
  dialog._text = text;
  if (dialog.DoModal() != IDOK) return false;
  text = dialog._text;
  return true;
}

void CViewerControl::OnRunScript()
{
  // One dialog serves the whole run, so that it keeps the last script.
  if (!_scriptDialog) _scriptDialog = std::make_unique<CDlgInputFile>(_frame);
  _scriptDialog->_filter.LoadString(420);
  _scriptDialog->_caption.LoadString(421);
  if (_scriptDialog->DoModal() == IDOK) ShowViewerError(_viewer.SendAtomString(_scriptDialog->_text));
}

void CViewerControl::OnSetRtm()
{
  // Works on a copy, so that cancelling or naming an unusable file keeps the current animation
  // path.
  CString path = _rtmPath;
  if (!AskFile(457, 232, path)) return;
  uint32_t attributes = Platform::GetFileAttributesOf(path);
  // 0xFFFFFFFF is the Windows answer for a path whose attributes cannot be read, and bit 0x10
  // marks a directory. Either one is refused before the link sees the path.
  if (attributes == 0xFFFFFFFFu || (attributes & 0x10))
  {
    ShowMessageBox(458, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  ShowViewerError(_viewer.SetAnimationFile(path));
  _rtmPath = path;
}

void CViewerControl::OnClearRtm()
{
  // Null stands for no animation. Emptying the path as well removes the check mark that
  // OnUpdateSetRtm derives from it.
  _viewer.SetAnimationFile(nullptr);
  _rtmPath = "";
}

void CViewerControl::OnFlag(UINT id)
{
  uint32_t flag = FlagOf(id);
  // XOR toggles the bit, so the same command switches the display option on and off.
  _viewerConfig.displayFlags ^= flag;
  // Multiple LODs and Show Shadow exclude each other; switching either clears the other.
  if (flag == MultipleLods) _viewerConfig.displayFlags &= ~uint32_t(ShowShadow);
  if (flag == ShowShadow) _viewerConfig.displayFlags &= ~uint32_t(MultipleLods);
  RefreshAndSave();
}

void CViewerControl::OnInvertSelection()
{
  _viewerConfig.displayFlags ^= InvertSelection;
  SaveViewerSettings();
  OnRefresh();
}

void CViewerControl::OnCenterMode(UINT id)
{
  // The mode is the command's distance from the first id of its range: ID_VIEWER_AUTOCENTER gives
  // 0, the next id 1. The ids must stay consecutive and in order, because this number is also what
  // the profile stores. The selection and ground modes work the same way.
  _viewerConfig.centerMode = int32_t(id - ID_VIEWER_AUTOCENTER);
  RefreshAndSave();
}

void CViewerControl::OnSelectionMode(UINT id)
{
  _viewerConfig.selMode = int32_t(id - ID_VIEWER_MASK_TEXTURE);
  RefreshAndSave();
}

void CViewerControl::OnGroundPos(UINT id)
{
  _viewerConfig.groundPos = int32_t(id - ID_VIEWER_GROUND_DEFAULT);
  RefreshAndSave();
}

void CViewerControl::OnMaskingFile(UINT id)
{
  // A reference, so that the assignment at the end reaches the chosen setting directly. Any id in
  // the range other than the first two named here falls to the wireframe texture.
  RString &field = id == ID_VIEWER_MASK_TEXTURE_FILE    ? _viewerConfig.selectTex
                   : id == ID_VIEWER_MASK_MATERIAL_FILE ? _viewerConfig.selectVuz
                                                        : _viewerConfig.wframeTex;
  CString text = field.Data();
  // A setting equal to the texture folder names no file, so the dialog starts empty instead of
  // showing the folder.
  if (text == static_cast<const char *>(Option(OptTexturePath))) text = "";
  // The material gets its own file filter; the selection and wireframe textures share the other
  // one.
  if (!AskFile(422, id == ID_VIEWER_MASK_MATERIAL_FILE ? 326 : 244, text)) return;
  field = RString(text);
  RefreshAndSave();
}

void CViewerControl::OnGroundObject()
{
  CString text = _viewerConfig.groundObj.Data();
  if (!AskFile(446, 150, text)) return;
  _viewerConfig.groundObj = RString(text);
  RefreshAndSave();
}

void CViewerControl::OnMarkerObject()
{
  CString text = _viewerConfig.markerObj.Data();
  // Its own caption: the ground object's would name the wrong object.
  if (!AskFile(447, 150, text)) return;
  _viewerConfig.markerObj = RString(text);
  RefreshAndSave();
}

void CViewerControl::OnViewerMenu(UINT id)
{
  // This is a separate copy of the main menu, owned by this method. It is attached to no window,
  // so it has to be destroyed here once the popup has closed.
  HMENU loaded = ::LoadMenuA(GetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  if (!loaded) return;
  // The popup is found by its first command and not by position, so moving the viewer menu within
  // the main menu does no harm, but Start must remain its first item.
  HMENU viewerMenu = FindPopupStartingWith(loaded, ID_VIEWER_START);
  HMENU shown = viewerMenu;
  // Position 1 has to be a popup; for a plain item GetSubMenu returns null and no menu is shown.
  if (viewerMenu && id == ID_VIEWER_MENU_OTHER) shown = ::GetSubMenu(viewerMenu, 1);
  // "Selection Masking" is named by the command; it stands at position 14.
  if (viewerMenu && id == ID_VIEWER_MENU_MASKING) shown = ::GetSubMenu(viewerMenu, 14);
  if (shown)
  {
    // The popup opens where the cursor was at the last message, in screen coordinates. The halves
    // are read as signed shorts because a monitor left of or above the primary one has negative
    // coordinates: 65526 must become -10. The chosen command goes to the frame's window.
    DWORD pos = ::GetMessagePos();
    ::TrackPopupMenu(shown, TPM_LEFTALIGN | TPM_LEFTBUTTON, short(LOWORD(pos)), short(HIWORD(pos)), 0, FrameWindow(),
                     nullptr);
  }
  ::DestroyMenu(loaded);
}

void CViewerControl::OnEnvironmentEditor() { _environmentDialog.Open(_viewer, _frame); }

void CViewerControl::OnUpdateNotConnected(CCmdUI *ui) { ui->Enable(!IsConnected()); }

void CViewerControl::OnUpdateConnected(CCmdUI *ui) { ui->Enable(IsConnected()); }

// Also serves Invert Selection, whose id lies outside the flag range but is known to FlagOf.
void CViewerControl::OnUpdateFlag(CCmdUI *ui) { ui->SetCheck(_viewerConfig.Has(FlagOf(ui->_id)) ? 1 : 0); }

void CViewerControl::OnUpdateMarkers(CCmdUI *ui)
{
  // The item is available only once a marker object has been chosen. The check mark follows the
  // flag even while the item is disabled.
  ui->Enable(!_viewerConfig.markerObj.IsEmpty());
  ui->SetCheck(_viewerConfig.Has(ShowMarkers) ? 1 : 0);
}

void CViewerControl::OnUpdateCenterMode(CCmdUI *ui)
{
  // Reverses the subtraction in OnCenterMode, so the mark lands on the item whose offset equals
  // the stored mode.
  ui->SetRadio(_viewerConfig.centerMode == int32_t(ui->_id - ID_VIEWER_AUTOCENTER));
}

void CViewerControl::OnUpdateSelectionMode(CCmdUI *ui)
{
  ui->SetRadio(_viewerConfig.selMode == int32_t(ui->_id - ID_VIEWER_MASK_TEXTURE));
}

void CViewerControl::OnUpdateGroundPos(CCmdUI *ui)
{
  // A ground position has no use without a ground object, so the whole group is disabled until one
  // is set.
  ui->Enable(!_viewerConfig.groundObj.IsEmpty());
  ui->SetRadio(_viewerConfig.groundPos == int32_t(ui->_id - ID_VIEWER_GROUND_DEFAULT));
}

void CViewerControl::OnUpdateSetRtm(CCmdUI *ui)
{
  ui->Enable(IsConnected());
  ui->SetCheck(_rtmPath.IsEmpty() ? 0 : 1);
}

// Stricter than IsConnected: for the Busy code both answer true, and for a lost connection only
// this one does.
bool CViewerControl::DocumentPort::IsBusy() { return _owner._viewer.CheckBusy() != Ok; }

int32_t CViewerControl::DocumentPort::Update(const LODObject &model, const char *path, const float center[3], int32_t phase,
                                     int32_t timeoutMs)
{
  // The centre and phase are not arguments of the link's Update, so they must be in the shared
  // record before it is called.
  for (int i = 0; i < 3; ++i) _owner._viewerConfig.centre[i] = center[i];
  _owner._viewerConfig.phase = phase;
  // The time-out becomes unsigned here, so a negative value would turn into a very long wait: -1
  // becomes 4294967295 ms.
  return _owner._viewer.Update(model, path, uint32_t(timeoutMs));
}

void CViewerControl::DocumentPort::ReportResult(int32_t code) { _owner.ShowViewerError(code); }

// Unlike OnStartRestart, this shows neither progress nor a warning; the code goes back to the
// document, which can pass it to ReportResult.
int32_t CViewerControl::DocumentPort::Restart() { return _owner._viewer.Restart(); }
