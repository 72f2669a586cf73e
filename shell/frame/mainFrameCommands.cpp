// The main frame's message map and command table, the edit modes and the small commands.
// The document and the views take the commands about the model through the routing.
// Before the Windows headers, whose macros clash with names of the maths library.
#include "document/doc/morphek2Doc.hpp"

#include "shell/frame/mainFrame.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/console.hpp"
#include "shell/res/resource.h"
#include "shell/res/scriptManager.h"
#include "shell/res/scriptConsole.h"
#include "shell/res/propTools.h"
#include "shell/tools/calculatorCommand.hpp"
#include "shell/tools/allRenameDlg.hpp"
#include "shell/tools/colorizeDlg.hpp"
#include "shell/tools/copyWeightsDlg.hpp"
#include "shell/tools/propCommands.hpp"
#include "shell/tools/matchDirectionDlg.hpp"
#include "shell/tools/normalDirectionDlg.hpp"
#include "shell/tools/texMappingDlg.hpp"
#include "shell/view/morphek2View.hpp"

#include "classlib/cmdUI.hpp"
#include "classlib/document.hpp"
#include "classlib/view.hpp"

// Ties the frame's window messages and command ids to its methods and defines the short handlers
// behind them. A mode choice passes through OnMode into the EditModes base, and OnUpdateMode reads
// the result back as a check mark; the plain toggles work the same way on one flag each. Larger
// tools are handed on to functions that take the frame or the open document. OnCommand sees a
// command before this table does and diverts it while the short-cut dialog is open. VX_MODE enters
// one id both as a range of length one, so that OnMode receives the id, and for its check mark.
#define VX_MODE(id) Msg::CommandRange(id, id, &CMainFrame::OnMode), Msg::UpdateUI(id, &CMainFrame::OnUpdateMode)

// The cylindric mapping id is entered without VX_MODE: it runs through OnMode like the other
// modes, but its menu state comes from OnUpdateMappingTool, which greys it as well as checking it.
// An id added inside one of the ranges (script menu, repeated macros) reaches that range's handler
// without an entry of its own, so these ids must stay contiguous and free of other commands.
VX_MESSAGES(CMainFrame, CFrameWnd,
  Msg::Create(&CMainFrame::OnCreate),
  Msg::Size(&CMainFrame::OnSize),
  Msg::Close(&CMainFrame::OnClose),
  Msg::QueryEndSession(&CMainFrame::OnQueryEndSession),
  Msg::EndSession(&CMainFrame::OnEndSession),
  Msg::InitMenuPopup(&CMainFrame::OnInitMenuPopup),
  Msg::Timer(&CMainFrame::OnTimer),
  Msg::HotKey(&CMainFrame::OnHotKey),
  Msg::Message(CMainFrame::MsgPumpMessages, &CMainFrame::OnPumpMessages),
  Msg::Message(CMainFrame::MsgSetAccelerators, &CMainFrame::OnSetAccelerators),
  Msg::Message(CMainFrame::MsgViewerPackage, &CMainFrame::OnViewerPackage),
  Msg::Message(CMainFrame::MsgViewerThreadHandshake, &CMainFrame::OnViewerThreadHandshake),
  Msg::Message(CMainFrame::MsgRefreshStatus, &CMainFrame::OnRefreshStatus),
  Msg::Message(CMainFrame::MsgPing, &CMainFrame::OnPing),
  Msg::Message(CMainFrame::MsgRebuildTextureLists, &CMainFrame::OnRebuildTextureLists),
  Msg::Message(CMainFrame::MsgStatusIndicator, &CMainFrame::OnStatusIndicator),
  Msg::Message(CMainFrame::MsgScriptMaterial, &CMainFrame::OnScriptMaterial),
  VX_MODE(ID_MODE_SELECT_OBJECT), VX_MODE(ID_MODE_SELECT_FACES), VX_MODE(ID_MODE_SELECT_VERTICES),
  VX_MODE(ID_MODE_SELECT_POLYGONS), VX_MODE(ID_MODE_MOVE_PIN), VX_MODE(ID_MODE_PAINT_VERTICES),
  VX_MODE(ID_MODE_TOUCH_FACES), VX_MODE(ID_MODE_TOUCH_EDGES), VX_MODE(ID_MODE_TURN_EDGE),
  VX_MODE(ID_MODE_TRIANGLE), VX_MODE(ID_MODE_QUAD), VX_MODE(ID_MODE_STRIP), VX_MODE(ID_MODE_FAN),
  VX_MODE(ID_MODE_POLYGON), VX_MODE(ID_MODE_EDIT_TEXTURE), VX_MODE(ID_MODE_ZOOM),
  Msg::CommandRange(ID_MODE_CYLINDRIC_MAPPING, ID_MODE_CYLINDRIC_MAPPING, &CMainFrame::OnMode),
  Msg::Command(ID_EDIT_LASSO, &CMainFrame::OnLasso),
  Msg::UpdateUI(ID_EDIT_LASSO, &CMainFrame::OnUpdateLasso),
  Msg::Command(ID_EDIT_UNIFORM_SCALE, &CMainFrame::OnUniformScale),
  Msg::UpdateUI(ID_EDIT_UNIFORM_SCALE, &CMainFrame::OnUpdateUniformScale),
  Msg::Command(ID_EDIT_MOVE_BY_NORMALS, &CMainFrame::OnMoveByNormals),
  Msg::UpdateUI(ID_EDIT_MOVE_BY_NORMALS, &CMainFrame::OnUpdateMoveByNormals),
  Msg::Command(ID_VIEW_SHOW_NORMALS, &CMainFrame::OnShowNormals),
  Msg::UpdateUI(ID_VIEW_SHOW_NORMALS, &CMainFrame::OnUpdateShowNormals),
  Msg::Command(ID_TOOLS_OPTIONS, &CMainFrame::OnOptions),
  Msg::Command(ID_VIEW_FOUR_VIEWS, &CMainFrame::OnFourViews),
  Msg::Command(ID_RESCAN_TEXTURES, &CMainFrame::OnRescanTextures),
  Msg::Command(ID_TOOLS_CALCULATOR, &CMainFrame::OnCalculator),
  Msg::Command(ID_FACE_PROPERTIES, &CMainFrame::OnFaceProperties),
  Msg::Command(ID_POINT_PROPERTIES, &CMainFrame::OnPointProperties),
  Msg::Command(ID_SPACE_WARP, &CMainFrame::OnSpaceWarp),
  Msg::Command(ID_COLORIZE_OBJECTS, &CMainFrame::OnColorize),
  Msg::Command(ID_COPY_WEIGHTS, &CMainFrame::OnCopyWeights),
  Msg::Command(ID_MASS_RENAME, &CMainFrame::OnMassRename),
  Msg::Command(ID_WEIGHTS_POPUP_WEIGHTS, &CMainFrame::OnWeights),
  Msg::UpdateUI(ID_FACE_PROPERTIES, &CMainFrame::OnUpdateSelectionTool),
  Msg::UpdateUI(ID_POINT_PROPERTIES, &CMainFrame::OnUpdateSelectionTool),
  Msg::Command(ID_MAPPING_LOCK_NORMALS, &CMainFrame::OnLockNormals),
  Msg::Command(ID_MAPPING_SPHERICAL, &CMainFrame::OnSphericalMapping),
  Msg::Command(ID_MAPPING_MERGE_TEXTURES, &CMainFrame::OnMergeTextures),
  Msg::UpdateUI(ID_MODE_CYLINDRIC_MAPPING, &CMainFrame::OnUpdateMappingTool),
  Msg::UpdateUI(ID_MAPPING_SPHERICAL, &CMainFrame::OnUpdateMappingTool),
  Msg::Command(ID_TOOLS_MATCH_DIRECTION, &CMainFrame::OnMatchDirection),
  Msg::Command(ID_TOOLS_SHORTCUTS, &CMainFrame::OnShortCuts),
  Msg::Command(ID_TOOLS_UV_EDITOR, &CMainFrame::OnUVEditor),
  Msg::UpdateUI(ID_TOOLS_UV_EDITOR, &CMainFrame::OnUpdateUVEditor),
  Msg::Command(ID_SCRIPT_RUN, &CMainFrame::OnRunScript),
  Msg::Command(ID_MANAGE_SCRIPTS, &CMainFrame::OnManageScripts),
  Msg::Command(ID_SCRIPT_EDIT, &CMainFrame::OnEditScript),
  Msg::Command(ID_SCRIPT_CONSOLE_FONT, &CMainFrame::OnConsoleFont),
  Msg::CommandRange(ID_SCRIPT_MENU_FIRST, ID_SCRIPT_MENU_LAST, &CMainFrame::OnScriptMenuItem),
  Msg::Command(ID_MACRO_RECORD, &CMainFrame::OnRecordMacro),
  Msg::UpdateUI(ID_MACRO_RECORD, &CMainFrame::OnUpdateRecordMacro),
  Msg::Command(ID_MACRO_ONCE, &CMainFrame::OnPlayMacroOnce),
  Msg::UpdateUI(ID_MACRO_ONCE, &CMainFrame::OnUpdateMacroCanPlay),
  Msg::Command(ID_MACRO_LOAD, &CMainFrame::OnLoadMacro),
  Msg::Command(ID_MACRO_SAVE, &CMainFrame::OnSaveMacro),
  Msg::UpdateUI(ID_MACRO_SAVE, &CMainFrame::OnUpdateMacroCanPlay),
  Msg::CommandRange(ID_MACRO_EACH_LOD, ID_MACRO_EACH_ANIMATION, &CMainFrame::OnPlayMacroRepeated),
  Msg::UpdateUIRange(ID_MACRO_EACH_LOD, ID_MACRO_EACH_ANIMATION, &CMainFrame::OnUpdateMacroCanPlay),
  Msg::Command(ID_ANIM_REDEFINE_FRAME, &CMainFrame::OnRedefineAnimation))

#undef VX_MODE

void CMainFrame::OnMode(UINT id)
{
  // KindOf sorts the id, and an id of neither kind leaves the mode as it is.
  switch (KindOf(int32_t(id)))
  {
  case ModeKind::Persistent:
    // The brush outline is drawn only in paint mode: leaving it, the view that drew it
    // paints once more without it.
    if (_mode == ID_MODE_PAINT_VERTICES && CMorphek2View::_paintView)
      CMorphek2View::_paintView->Invalidate(FALSE);
    // This has to follow the test above, which needs the mode being left. Invalidate only queues
    // the repaint, so the view paints after the new mode is set.
    ChoosePersistent(int32_t(id));
    // The brush's tool window comes with the paint mode.
    if (id == ID_MODE_PAINT_VERTICES)
      _paintSelColorDlg.Open();
    break;
  case ModeKind::Temporary:
    ChooseTemporary(int32_t(id));
    // The views draw the background images' outlines in this mode only: the document's
    // refresh of every view.
    if (id == ID_MODE_EDIT_TEXTURE)
    {
      // Without a document there is nothing to refresh through, so the frame redraws the views
      // itself.
      if (GDocument)
        GDocument->RefreshViews();
      else
        RedrawViews();
    }
    break;
  case ModeKind::None:
    break;
  }
}

void CMainFrame::OnUpdateMode(CCmdUI *ui) { ui->SetCheck(IsModeChecked(int32_t(ui->_id)) ? 1 : 0); }

// Only the flag changes here; the menu and the tool bar show it at their next update through
// OnUpdateLasso.
void CMainFrame::OnLasso() { _lasso = !_lasso; }

void CMainFrame::OnUpdateLasso(CCmdUI *ui)
{
  // Check and enabling are independent: a lasso left on stays checked while the current mode greys
  // it, and is still on when the item is enabled again.
  ui->SetCheck(_lasso ? 1 : 0);
  ui->Enable(IsLassoEnabled());
}

void CMainFrame::OnUniformScale() { _uniformScale = !_uniformScale; }

void CMainFrame::OnUpdateUniformScale(CCmdUI *ui) { ui->SetCheck(_uniformScale ? 1 : 0); }

void CMainFrame::OnMoveByNormals() { _moveByNormals = !_moveByNormals; }

void CMainFrame::OnUpdateMoveByNormals(CCmdUI *ui) { ui->SetCheck(_moveByNormals ? 1 : 0); }

// Option 1009 ("View normals") is on while its text is not empty.
void CMainFrame::OnShowNormals()
{
  if (!GConfig)
    return;
  // The new text is chosen from the present state, so each call flips the option. The views are
  // redrawn afterwards because nothing else here tells them of the change.
  GConfig->SetString(GConfig->GetBool(1009) ? "" : "On", 1009, false);
  RedrawViews();
}

// The conditional applies to the whole of the && expression, so the item is simply unchecked while
// there is no configuration.
void CMainFrame::OnUpdateShowNormals(CCmdUI *ui) { ui->SetCheck(GConfig && GConfig->GetBool(1009) ? 1 : 0); }

void CMainFrame::OnOptions()
{
  if (!GConfig)
    return;
  // The dialog's result is not looked at: everything below runs after a cancel too.
  GConfig->DoModal();
  _viewerControl.LoadViewerSettings();
  // The options change what the views draw and what the side bars list: views, bars
  // (from the level list on) and the status text all follow.
  if (GDocument)
    GDocument->RefreshAll();
  else
    RedrawViews();
  // Stands outside the branch above, so the message pane is rewritten with or without a document.
  RewriteStatusText();
  // Another source-control database may have been chosen.
  if (GDocument)
    GDocument->UpdateSccState();
}

// Null is accepted for either argument and shown as empty text. The call is modal: it returns once
// the console is closed, and the console object lives only that long.
void CMainFrame::ShowTextInConsole(const char *title, const char *text)
{
  CConsole console(this);
  console._title = title ? title : "";
  console._text = text ? text : "";
  console.DoModal();
}

void CMainFrame::OnFourViews()
{
  // Only a missing split is made, at half the client area: 800 by 600 gives a row split at 300 and
  // a column split at 400. A direction that is already split keeps its position.
  RECT client;
  _splitter.GetClientRect(&client);
  if (_splitter.GetRowCount() < 2)
    _splitter.SplitRow(client.bottom / 2);
  if (_splitter.GetColumnCount() < 2)
    _splitter.SplitColumn(client.right / 2);
  // A split may not have come about; the loop below needs all four panes, so the projections are
  // then left alone.
  if (_splitter.GetRowCount() < 2 || _splitter.GetColumnCount() < 2)
    return;
  // Each pane's projection: front, left, top and the projected view.
  static const UINT projections[2][2] = {{ID_VIEW_FRONT, ID_VIEW_LEFT}, {ID_VIEW_TOP, ID_VIEW_PROJECTED}};
  // The command is sent straight to each pane rather than through the frame, whose routing would
  // not pick out a particular pane. Row 1, column 0, for example, gets ID_VIEW_TOP.
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      if (CWnd *pane = _splitter.GetPane(row, column))
        pane->SendMessage(WM_COMMAND, projections[row][column]);
}

void CMainFrame::OnCalculator() { RunCalculatorCommand(this); }
void CMainFrame::OnMatchDirection() { RunMatchDirection(this); }

void CMainFrame::OnFaceProperties() { RunFacePropertiesCommand(this); }

void CMainFrame::OnPointProperties() { RunVertexPropertiesCommand(this); }

void CMainFrame::OnSpaceWarp() { RunSpaceWarpCommand(this); }

void CMainFrame::OnColorize() { RunColorizeCommand(this); }

void CMainFrame::OnCopyWeights() { RunCopyWeightsCommand(this); }

void CMainFrame::OnMassRename() { RunMassRenameCommand(this); }

void CMainFrame::OnWeights() { RunWeightsCommand(); }

// Shared by the face and the point properties, so both items follow one rule.
void CMainFrame::OnUpdateSelectionTool(CCmdUI *ui) { UpdateSelectionCommand(ui); }
void CMainFrame::OnLockNormals()
{
  // The mapping tools take the document by reference, so null has to be stopped here; the command
  // then does nothing.
  if (GDocument)
    RunLockNormals(*GDocument);
}

void CMainFrame::OnSphericalMapping()
{
  if (GDocument)
    RunSphericalMapping(*GDocument);
}

void CMainFrame::OnMergeTextures()
{
  if (GDocument)
    RunMergeTextures(*GDocument);
}

bool CMainFrame::MappingDialogIsUp()
{
  // A handle alone is not enough, as it may outlast its window; IsWindow confirms that the window
  // still exists.
  HWND dialog = CylindricMappingDialog()._hWnd;
  return dialog && ::IsWindow(dialog);
}

void CMainFrame::OnUpdateMappingTool(CCmdUI *ui)
{
  // Both mapping items share this handler. The id test below keeps the spherical item from getting
  // the check mark of the cylindric tool.
  ui->Enable(!MappingDialogIsUp());
  if (ui->_id == ID_MODE_CYLINDRIC_MAPPING)
    ui->SetCheck(_mode == ID_MODE_CYLINDRIC_MAPPING ? 1 : 0);
}

void CMainFrame::OnShortCuts() { _hotKeyCfgDlg.Open(this); }

// A constant initial value is in place before any constructor of a global object runs, so an
// editor installed that early is not overwritten with null.
IUVEditorWindow *GUVEditorWindow = nullptr;

void CMainFrame::OnUVEditor()
{
  // Open gets the current document as it is, which may be null when none is open.
  if (GUVEditorWindow)
    GUVEditorWindow->Open(GDocument);
}

void CMainFrame::OnUpdateUVEditor(CCmdUI *ui) { ui->Enable(GUVEditorWindow != nullptr); }

// While the short-cut dialog is open a command is shown there and reported as handled, so the base
// class never routes it: choosing uniform scaling then leaves _uniformScale unchanged. Commands
// sent directly to a pane, as OnFourViews does, do not pass through here.
BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // The low word is the id; the high word tells a menu, an accelerator or a control's notification
  // apart and plays no part in the choice below.
  UINT id = LOWORD(wParam);
  // The interpreter's change notice and the texture rescan are the frame's own posts,
  // not the user's commands: they keep running, so that no change goes unnoticed.
  if (_hotKeyCfgDlg.IsOpen() && id != ID_CHANGE_NOTICE && id != ID_RESCAN_TEXTURES)
  {
    _hotKeyCfgDlg.ShowCommand(this, id);
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}
