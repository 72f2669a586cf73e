// The editor's document over the class library: its roads, its commands, the popup walk
// and the threaded proxy prompt.
#include "document/doc/morphek2Doc.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/docIds.h"
#include "document/doc/menuState.hpp"
#include "document/doc/asfImportDlg_win.hpp"
#include "document/doc/bvhImportDlg_win.hpp"
#include "document/doc/qzAnmImportDlg_win.hpp"
#include "document/doc/sccDialogs_win.hpp"
#include "model/lodObject.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/fileDialog.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"
#include "classlib/view.hpp"

#include <string>
#include <vector>

// Joins the document core to the class library and to Windows, with control running both ways.
// Menu commands and update requests enter through the message map and are passed to core
// functions, while the core's questions, messages, repaints and view updates come back through
// overridden virtuals and end in message boxes and redraws. Opening a file passes state between
// two library calls: OnOpenDocument leaves _loadFailed for the SetPathName that follows it. Popups
// are set item by item from the rules in menuState, except the UV-set popup, which is rebuilt. The
// missing-proxy prompt runs its dialog on a second thread while this one waits and answers sent
// messages.
CMorphek2Doc *GDocument = nullptr;

VX_IMPLEMENT_DYNCREATE(CMorphek2Doc)

namespace
{
// A handler of the core as a member of the document, for the message map.
constexpr void (CMorphek2Doc::*Core(void (DocumentCore::*handler)()))() { return handler; }
} // namespace

// Core handlers without arguments are wired directly through Core; a command that needs its id, a
// fixed argument or a dialog goes through a member of this class. A CommandRange handler receives
// the id, so one member serves the whole range. The last update range covers just two ids,
// matching the two transformSwitches that MenuFacts carries.
VX_MESSAGES(CMorphek2Doc, CDocument,
  Msg::Command(ID_FILE_OPEN, &CMorphek2Doc::OnFileOpen),
  Msg::Command(ID_FILE_SAVE, &CMorphek2Doc::OnFileSave),
  Msg::Command(ID_FILE_SAVE_AS, &CMorphek2Doc::OnFileSaveAs),
  Msg::Command(57602, &CMorphek2Doc::OnFileClose),
  Msg::Command(ID_EDIT_UNDO, &CMorphek2Doc::OnEditUndo),
  Msg::Command(ID_EDIT_REDO, &CMorphek2Doc::OnEditRedo),
  Msg::UpdateUI(ID_EDIT_UNDO, &CMorphek2Doc::OnUpdateEditUndo),
  Msg::UpdateUI(ID_EDIT_REDO, &CMorphek2Doc::OnUpdateEditRedo),
  Msg::Command(ID_VIEW_REFRESH, &CMorphek2Doc::OnRefresh),
  Msg::Command(ID_DOC_VIEWS_CHANGED, &CMorphek2Doc::OnViewsChanged),
  Msg::Command(ID_DOC_CHANGE_NOTICE, &CMorphek2Doc::OnChangeNoticeCommand),
  Msg::Command(ID_DOC_NOTHING_1, &CMorphek2Doc::OnNothing),
  Msg::Command(ID_DOC_NOTHING_2, &CMorphek2Doc::OnNothing),
  Msg::Command(ID_VIEWER_UPDATE_NOW, &CMorphek2Doc::OnViewerUpdateNow),
  Msg::UpdateUI(0, &CMorphek2Doc::OnUpdateStatusPane),
  Msg::Command(ID_SCC_GET_LATEST, &CMorphek2Doc::OnSccGetLatest),
  Msg::Command(ID_SCC_SAVE_CHECK_IN, &CMorphek2Doc::OnSccSaveCheckIn),
  Msg::Command(ID_SCC_UNDO_CHECK_OUT, &CMorphek2Doc::OnSccUndoCheckOut),
  Msg::Command(ID_SCC_CHECK_OUT, &CMorphek2Doc::OnSccCheckOut),
  Msg::Command(ID_SCC_SHOW_HISTORY, &CMorphek2Doc::OnSccShowHistory),
  Msg::Command(ID_SCC_OPEN, &CMorphek2Doc::OnSccOpen),
  Msg::Command(ID_SCC_REDO_CHECK_OUT, &CMorphek2Doc::OnSccRedoCheckOut),
  // The imports and exports (the copy into the preset folder has no menu item).
  Msg::Command(ID_FILE_IMPORT_WEIGHT_MAPS, Core(&DocumentCore::ImportWeightMapList)),
  Msg::Command(ID_FILE_IMPORT_OBJ, &CMorphek2Doc::OnImportObj),
  Msg::Command(ID_FILE_IMPORT_ANIMATION, &CMorphek2Doc::OnImportAnimation),
  Msg::Command(ID_FILE_IMPORT_ASF_AMC, &CMorphek2Doc::OnImportMotionCapture),
  Msg::Command(ID_FILE_IMPORT_BVH, &CMorphek2Doc::OnImportBvh),
  Msg::Command(ID_FILE_EXPORT_MDA, &CMorphek2Doc::OnExportMda),
  Msg::Command(ID_FILE_EXPORT_OLD_VERSION, &CMorphek2Doc::OnExportOldVersion),
  Msg::Command(ID_FILE_SAVE_TO_PRESET, &CMorphek2Doc::OnSaveToPreset),
  Msg::Command(ID_FILE_EXPORT_TEXT_MODEL, &CMorphek2Doc::OnExportQzTXT),
  Msg::Command(ID_FILE_IMPORT_3DS, Core(&DocumentCore::Import3ds)),
  Msg::Command(ID_FILE_EXPORT_3DS, Core(&DocumentCore::Export3ds)),
  Msg::Command(ID_FILE_IMPORT_TEXT_MODEL, &CMorphek2Doc::OnImportQzTXT),
  Msg::UpdateUI(ID_FILE_SAVE_TO_PRESET, &CMorphek2Doc::OnUpdateSaveToPreset),
  Msg::UpdateUI(ID_SCC_GET_LATEST, &CMorphek2Doc::OnUpdateScc),
  Msg::UpdateUI(ID_SCC_SAVE_CHECK_IN, &CMorphek2Doc::OnUpdateScc),
  Msg::UpdateUI(ID_SCC_UNDO_CHECK_OUT, &CMorphek2Doc::OnUpdateScc),
  Msg::UpdateUI(ID_SCC_CHECK_OUT, &CMorphek2Doc::OnUpdateScc),
  Msg::UpdateUI(ID_SCC_SHOW_HISTORY, &CMorphek2Doc::OnUpdateScc),
  Msg::UpdateUI(ID_SCC_OPEN, &CMorphek2Doc::OnUpdateScc),
  Msg::UpdateUI(ID_SCC_REDO_CHECK_OUT, &CMorphek2Doc::OnUpdateScc),
  // The editing commands.
  Msg::Command(ID_FRAME_SHOW_LOCAL_AXIS, Core(&DocumentCore::ShowLocalAxis)),
  Msg::Command(ID_FRAME_EDIT_LOCAL_AXIS, Core(&DocumentCore::EditLocalAxis)),
  Msg::Command(ID_FRAME_SHOW_GIZMO, Core(&DocumentCore::ShowGizmo)),
  Msg::Command(ID_FRAME_EDIT_GIZMO, Core(&DocumentCore::EditGizmo)),
  Msg::Command(ID_FRAME_RESET_GIZMO, Core(&DocumentCore::ResetGizmo)),
  Msg::Command(ID_FRAME_UNDO_GIZMO, Core(&DocumentCore::UndoGizmo)),
  Msg::Command(ID_FRAME_USE_PIN, Core(&DocumentCore::ToggleUsePin)),
  Msg::Command(ID_FRAME_DIRECTION_FROM_FACES, Core(&DocumentCore::DirectionFromFaces)),
  Msg::Command(ID_FRAME_FROM_PROXY, Core(&DocumentCore::FrameFromProxy)),
  Msg::Command(ID_FRAME_SELECTION_WITH_AXIS, &CMorphek2Doc::OnSelectionWithLocalAxis),
  Msg::Command(ID_FRAME_LOCAL_AXIS_POPUP, &CMorphek2Doc::OnLocalAxisPopup),
  Msg::Command(ID_FRAME_GIZMO_MAPPING, Core(&DocumentCore::GizmoMapping)),
  Msg::CommandRange(ID_FACES_MOVE_TOP, ID_FACES_MOVE_PREV_ALPHA, &CMorphek2Doc::OnMoveFaces),
  Msg::Command(ID_EDIT_COPY, Core(&DocumentCore::CopySelection)),
  Msg::Command(ID_EDIT_CUT, Core(&DocumentCore::CutSelection)),
  Msg::Command(ID_EDIT_PASTE, Core(&DocumentCore::Paste)),
  Msg::Command(ID_EDIT_MERGE, &CMorphek2Doc::OnMerge),
  Msg::Command(ID_EDIT_MERGE_AS_SELECTION, &CMorphek2Doc::OnMergeAsSelection),
  Msg::Command(ID_EDIT_MERGE_NEAR, Core(&DocumentCore::MergeNear)),
  Msg::Command(ID_EDIT_SPLIT_HOLE, Core(&DocumentCore::SplitHole)),
  Msg::Command(ID_RETOPO_CARVE, Core(&DocumentCore::Carve)),
  Msg::Command(ID_RETOPO_FIND_NON_CONVEX, Core(&DocumentCore::FindNonConvexPoints)),
  Msg::Command(ID_RETOPO_MAKE_CONVEX, Core(&DocumentCore::MakeConvex)),
  Msg::Command(ID_RETOPO_CONVEXITY_FINE_TUNE, Core(&DocumentCore::ConvexityFineTune)),
  Msg::Command(ID_RETOPO_REMOVE_POINTS, Core(&DocumentCore::RemovePoints)),
  Msg::CommandRange(ID_TRANSFORM2D_ROTATE, ID_TRANSFORM2D_MIRROR_Y, &CMorphek2Doc::OnTransform2D),
  Msg::CommandRange(ID_TRANSFORM_MOVE, ID_TRANSFORM_SCALE, &CMorphek2Doc::OnTransformPoints),
  Msg::Command(ID_CREATE_PROXY, &CMorphek2Doc::OnCreateProxy),
  Msg::Command(ID_NORMALIZE_ANIMATION, Core(&DocumentCore::NormalizeAnimation)),
  Msg::Command(ID_ADAPT_ANIMATION, Core(&DocumentCore::AdaptAnimation)),
  Msg::Command(ID_PROXY_LEVEL, Core(&DocumentCore::ShowProxyLevel)),
  Msg::Command(ID_RECORD_TRANSFORM, Core(&DocumentCore::ToggleRecording)),
  Msg::Command(ID_USE_RECORDED_TRANSFORM, Core(&DocumentCore::UseRecordedTransform)),
  Msg::Command(ID_SAVE_RECORDED_TRANSFORM, Core(&DocumentCore::SaveRecordedTransform)),
  Msg::Command(ID_LOAD_RECORDED_TRANSFORM, Core(&DocumentCore::LoadRecordedTransform)),
  Msg::CommandRange(ID_TRANSFORM_SWITCH_FIRST, ID_TRANSFORM_SWITCH_LAST, &CMorphek2Doc::OnTransformSwitch),
  Msg::CommandRange(ID_MESH_SIMPLE_FIRST, ID_MESH_SIMPLE_LAST, &CMorphek2Doc::OnSimpleCommand),
  Msg::Command(ID_SELECT_ONE_SIDE, Core(&DocumentCore::SelectOneSide)),
  Msg::Command(ID_UNSELECT_TRIANGLES, Core(&DocumentCore::UnselectTriangles)),
  Msg::Command(ID_SQUARIZE_ALL_LODS, Core(&DocumentCore::SquarizeAllLods)),
  Msg::Command(ID_FIND_MANY_WEIGHTS, Core(&DocumentCore::FindPointsInManySelections)),
  Msg::Command(ID_FIND_FLAGS, Core(&DocumentCore::FindFlags)),
  Msg::Command(ID_MULTIPLE_PIN_CULL, Core(&DocumentCore::MultiplePinCull)),
  Msg::Command(ID_TEXEL_STATISTICS, Core(&DocumentCore::TexelStatistics)),
  Msg::Command(ID_WEIGHT_AUTOMATION, Core(&DocumentCore::WeightAutomation)),
  Msg::CommandRange(ID_SELECTION_STORE_FIRST, ID_SELECTION_STORE_LAST, &CMorphek2Doc::OnSelectionStore),
  Msg::CommandRange(ID_SELECTION_HIDE, ID_SELECTION_INVERT, &CMorphek2Doc::OnSelectionOperation),
  Msg::Command(ID_EDIT_SELECT_ALL, &CMorphek2Doc::OnSelectAll),
  Msg::Command(ID_CENTER_PIN, Core(&DocumentCore::CenterPin)),
  Msg::Command(ID_SHAPE_EXTRUDE, &CMorphek2Doc::OnExtrude),
  Msg::Command(ID_SHAPE_SHAPE, &CMorphek2Doc::OnShape),
  Msg::Command(ID_SHAPE_FLATTEN_POINTS, Core(&DocumentCore::FlattenPoints)),
  Msg::Command(ID_SHAPE_UNWRAP, Core(&DocumentCore::UnwrapStructure)),
  Msg::Command(ID_UVSET_ADD, Core(&DocumentCore::AddUVSet)),
  Msg::Command(ID_UVSET_DELETE_ACTIVE, Core(&DocumentCore::DeleteActiveUVSet)),
  Msg::Command(ID_UVSET_CHANGE_ID, Core(&DocumentCore::ChangeUVSetId)),
  Msg::CommandRange(ID_UVSET_ACTIVATE_FIRST, ID_UVSET_ACTIVATE_LAST, &CMorphek2Doc::OnActivateUVSet),
  Msg::UpdateUI(ID_UVSET_DELETE_ACTIVE, &CMorphek2Doc::OnUpdateUVSetEdit),
  Msg::UpdateUI(ID_UVSET_CHANGE_ID, &CMorphek2Doc::OnUpdateUVSetEdit),
  Msg::Command(ID_FREEZE_ANIMATION, Core(&DocumentCore::ToggleFreezeAnimation)),
  Msg::UpdateUI(ID_FREEZE_ANIMATION, &CMorphek2Doc::OnUpdateFreezeAnimation),
  Msg::Command(ID_CHECK_TEXTURES, Core(&DocumentCore::CheckTextures)),
  Msg::Command(ID_VIEW_AUTO_CENTER_ZOOM, &CMorphek2Doc::OnAutoCenterZoom),
  Msg::UpdateUI(ID_FRAME_SHOW_LOCAL_AXIS, &CMorphek2Doc::OnUpdateDocumentSwitch),
  Msg::UpdateUI(ID_FRAME_EDIT_LOCAL_AXIS, &CMorphek2Doc::OnUpdateDocumentSwitch),
  Msg::UpdateUI(ID_FRAME_SELECTION_WITH_AXIS, &CMorphek2Doc::OnUpdateDocumentSwitch),
  Msg::UpdateUI(ID_FRAME_USE_PIN, &CMorphek2Doc::OnUpdateDocumentSwitch),
  Msg::UpdateUI(ID_RECORD_TRANSFORM, &CMorphek2Doc::OnUpdateDocumentSwitch),
  Msg::UpdateUIRange(ID_TRANSFORM_SWITCH_FIRST, ID_TRANSFORM_SWITCH_FIRST + 1, &CMorphek2Doc::OnUpdateDocumentSwitch))

CMorphek2Doc::CMorphek2Doc()
{
  // The conversion to IDocumentUi has to be made inside the class, because that base is private.
  // From here on the core reaches Ask and Tell through this pointer.
  _services.ui = this;
  GDocument = this;
}

CMorphek2Doc::~CMorphek2Doc()
{
  // The constructor lets the newest document take the pointer, so an older one being destroyed
  // must not clear a pointer that already names its successor.
  if (GDocument == this)
    GDocument = nullptr;
}

// The library's own reset is not called here; BaseNewDocument offers it to the core as a separate
// step.
BOOL CMorphek2Doc::OnNewDocument() { return NewModel(); }

// The current model is given up before the file is read, so a refusal in NewModel leaves with
// FALSE and no load is tried. _loadDeferred is read after LoadModel has returned true, and a
// deferred file is then treated like a failed one as far as the name is concerned.
BOOL CMorphek2Doc::OnOpenDocument(const char *path)
{
  if (!NewModel())
    return FALSE;
  // A file kept for later is not named yet: until it is loaded, a save must not write
  // the empty model over it.
  _loadFailed = !LoadModel(path) || _loadDeferred;
  // TRUE even after a failed load, since the old document has already been replaced. The template
  // then goes on to name the document, and SetPathName drops that name.
  return TRUE;
}

BOOL CMorphek2Doc::OnSaveDocument(const char *path) { return SaveDocument(path); }

// Since the answer comes from the model, setting the class library's own modified flag has no
// effect on it.
BOOL CMorphek2Doc::IsModified() { return GetModel()->IsDirty(); }

BOOL CMorphek2Doc::SaveModified() { return MayDropModel(); }

// _loadFailed works once: it swallows the one name that follows a failed or deferred open and is
// cleared at the same time. If it stayed set, the next real name, for instance after a save, would
// be lost too.
void CMorphek2Doc::SetPathName(const char *path, bool addToMRU)
{
  if (_loadFailed)
  {
    _loadFailed = false;
    return;
  }
  CDocument::SetPathName(path, addToMRU);
}

bool CMorphek2Doc::BaseNewDocument()
{
  // The qualified call is needed: a plain OnNewDocument() would reach the override above and start
  // NewModel again.
  if (!CDocument::OnNewDocument())
    return false;
  // A document created without a template has nothing to take a default title from and keeps the
  // title it has.
  if (_template)
    _template->SetDefaultTitle(this);
  return true;
}

// Calls the base directly and so passes by the _loadFailed check: a name given by the core takes
// effect even while a failed open is still waiting for the template's call. The true also puts the
// file in the recent list.
void CMorphek2Doc::SetBasePathName(const char *path) { CDocument::SetPathName(path, true); }

std::string CMorphek2Doc::QuestionName() const
{
  if (_pathname.IsEmpty())
    return static_cast<const char *>(GetTitle());
  return static_cast<const char *>(_pathname);
}

void CMorphek2Doc::OnViewsUpdate(void *sender, intptr_t hint)
{
  // The cast from void* neither checks nor adjusts the pointer, so a sender must have been passed
  // as a CView pointer or as null. Passing a pointer to another base of the view would give a
  // wrong address here.
  CDocument::UpdateAllViews(static_cast<CView *>(sender), LPARAM(hint));
}

// RDW_UPDATENOW paints the frame and its children before the call returns, so the change shows
// even if the caller goes on working without returning to the message loop.
void CMorphek2Doc::RepaintNow()
{
  if (CFrameWnd *frame = GetFirstFrame())
    ::RedrawWindow(frame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The cursor lasts as long as the object held in _waitCursor. Calls do not nest: after two calls
// with true, a single false already ends it.
void CMorphek2Doc::ShowWaitCursor(bool on)
{
  if (on)
    _waitCursor = std::make_unique<WaitCursor>();
  else
    _waitCursor.reset();
}

IDocumentUi::Answer CMorphek2Doc::Ask(int32_t stringId, const char *argument, Kind kind)
{
  CString text = FormatResourceString(uint32_t(stringId), argument ? argument : "");
  UINT type = MB_ICONQUESTION | (kind == YesNo ? MB_YESNO : MB_YESNOCANCEL);
  // Any result other than Yes or No, including a box that could not be shown, becomes the most
  // cautious answer the kind allows: No for YesNo, Cancel otherwise. It is never taken as consent.
  switch (ShowMessageBox(text, type))
  {
  case IDYES:
    return Yes;
  case IDNO:
    return No;
  default:
    return kind == YesNo ? No : Cancel;
  }
}

void CMorphek2Doc::Tell(int32_t stringId, const char *argument, const char *detail, Kind kind)
{
  // The detail is appended after formatting, so percent signs in it, as in a file name, are not
  // read as format codes.
  std::string text = static_cast<const char *>(FormatResourceString(uint32_t(stringId), argument ? argument : ""));
  if (detail)
    text += detail;
  ShowMessageBox(text.c_str(), MB_OK | (kind == Information ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

void CMorphek2Doc::FocusActiveView()
{
  if (CFrameWnd *frame = GetFirstFrame())
    if (CView *view = frame->GetActiveView())
      ::SetFocus(view->_hWnd);
}

void CMorphek2Doc::OnFileOpen() { OpenFile(); }

void CMorphek2Doc::OnFileSave() { SaveModel(); }

void CMorphek2Doc::OnFileSaveAs() { SaveModelAs(); }

// Closing makes a new empty document; the question is the one of the new-document road.
void CMorphek2Doc::OnFileClose() { NewModel(); }

// The refresh runs even without a command interpreter, so the views are brought up to date whether
// or not anything was undone.
void CMorphek2Doc::OnEditUndo()
{
  if (GComInt)
    GComInt->Undo();
  RefreshAll();
}

void CMorphek2Doc::OnEditRedo()
{
  if (GComInt)
    GComInt->Redo();
  RefreshAll();
}

// The null test comes first, so the item is simply grey while no interpreter exists.
void CMorphek2Doc::OnUpdateEditUndo(CCmdUI *ui) { ui->Enable(GComInt && GComInt->CanUndo()); }

void CMorphek2Doc::OnUpdateEditRedo(CCmdUI *ui) { ui->Enable(GComInt && GComInt->CanRedo()); }

void CMorphek2Doc::OnRefresh()
{
  UpdateEdges();
  RefreshViews();
  UpdateBars(1);
  FocusActiveView();
  OnChangeNotice();
}

// A shorter relative of OnRefresh: the bars are not updated and no change notice is sent from
// here.
void CMorphek2Doc::OnViewsChanged()
{
  RefreshViews();
  FocusActiveView();
  UpdateEdges();
}

void CMorphek2Doc::OnChangeNoticeCommand() { OnChangeNotice(); }

void CMorphek2Doc::OnViewerUpdateNow() { RestartViewer(); }

// Registered under id 0 in the message map. The status text has no timer of its own here; it is
// recomputed whenever the library asks for the state of that item.
void CMorphek2Doc::OnUpdateStatusPane(CCmdUI *ui)
{
  UpdateStatusText();
  ui->Enable(TRUE);
}

void CMorphek2Doc::OnUpdateScc(CCmdUI *ui)
{
  MenuItemRule rule = SccMenuRule(ui->_id);
  // Enable is called without looking at setsEnabled, so a rule that leaves the field alone enables
  // the item through its default of true. Apply, used for the UV-set items, would leave such an
  // item untouched.
  ui->Enable(rule.enabled);
  if (rule.setsCheck)
    ui->SetCheck(rule.checked ? 1 : 0);
}

namespace
{
// The options dialogs of the imports that are built; the others answer Cancel.
class ImportDialogs final : public IImportDialogs
{
public:
  // The options are copied back only after OK, so a cancelled dialog leaves the caller's values as
  // they were.
  bool AnimationOptions(AnimationImportOptions &options, bool objMode) override
  {
    CQZANMImportDlg dialog(objMode);
    if (dialog.DoModal() != IDOK)
      return false;
    options = dialog._options;
    return true;
  }
  bool AsfBones(CASFHierarchy &hierarchy) override { return CASFImportDlg(hierarchy).DoModal() == IDOK; }
  // One joint dialog for the program's run: its scale and check boxes stay.
  bool BvhJoints(const BVHJoint *joints, int32_t count, BVHImportOptions &options) override
  {
    static CBVHImportDlg dialog;
    return dialog.Run(joints, count, options);
  }
};
} // namespace

// The dialogs object lives on the stack for the length of the call, so the import must not keep a
// reference to it. The other import commands follow the same pattern.
void CMorphek2Doc::OnImportObj()
{
  ImportDialogs dialogs;
  ImportObjFile(dialogs);
}

void CMorphek2Doc::OnImportMotionCapture()
{
  ImportDialogs dialogs;
  ImportMotionCapture(dialogs);
}

void CMorphek2Doc::OnImportBvh()
{
  ImportDialogs dialogs;
  ImportBvhFile(dialogs);
}

void CMorphek2Doc::OnImportAnimation()
{
  ImportDialogs dialogs;
  ImportAnimation(dialogs);
}

void CMorphek2Doc::OnUpdateSaveToPreset(CCmdUI *ui) { ui->Enable(PresetFolderExists()); }

// The choice is written only after OK; on cancel the caller's structure is unchanged. The dialog's
// check boxes are BOOL values, and comparing them with FALSE turns any nonzero value into true.
bool CMorphek2Doc::AskSccCheckIn(SccCheckInChoice &choice)
{
  CDlgSccCheckInOut dialog(GetFirstFrame());
  dialog._enableChecks = true;
  if (dialog.DoModal() != IDOK)
    return false;
  choice.comment = static_cast<const char *>(dialog._comment);
  choice.keepCheckedOut = dialog._keepCheckedOut != FALSE;
  choice.withDependencies = dialog._withDependencies != FALSE;
  return true;
}

void CMorphek2Doc::ShowGetLatestQuestion()
{
  CFrameWnd *frame = GetFirstFrame();
  if (!frame)
    return;
  // The view list may be empty, and front() on an empty list is undefined, so the frame stands in.
  // The frame's handle is passed to the dialog in either case; the view only decides what it opens
  // over.
  CWnd *over = GetViews().empty() ? static_cast<CWnd *>(frame) : GetViews().front();
  auto *question = new DlgGetLatestVer(frame->_hWnd);
  question->Open(over);
}

void CMorphek2Doc::OnSccWalkEnded(bool completed)
{
  // Unlike RepaintNow, this only marks the windows as invalid; the painting itself follows when
  // the message loop gets to it.
  if (CFrameWnd *frame = GetFirstFrame())
    ::RedrawWindow(frame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  ::MessageBeep(completed ? MB_ICONEXCLAMATION : MB_ICONHAND);
}

void CMorphek2Doc::UpdateMenuPopup(HMENU popup)
{
  MenuFacts facts;
  facts.frameMode = _frameMode;
  facts.frameIsLocalAxis = _frameIsLocalAxis != 0;
  // A format id of 0 means there is no registered format, and the test keeps it from being asked
  // about, leaving Paste disabled.
  uint32_t modelFormat = ModelClipboardFormat();
  facts.clipboardHasModel = modelFormat && ::IsClipboardFormatAvailable(modelFormat);
  // LevelFacts returns the given facts with only the three counts replaced, so the frame and
  // clipboard values set above survive. Counting once before the loop avoids going through the
  // selection again for each item.
  facts = LevelFacts(GetModel(), facts);
  // The count may be read once because the loop changes states, not the number of items. If the
  // call fails it gives -1 and the loop does not run.
  int count = ::GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i)
  {
    UINT id = ::GetMenuItemID(popup, i);
    // GetMenuItemID gives -1 for an item that opens a submenu and 0 for a separator; neither has a
    // command to look up.
    if (id == UINT(-1) || id == 0)
      continue;
    // The Add item identifies the UV-set popup. The rebuild deletes and inserts items, which makes
    // i and count stale, so the walk has to end here.
    if (id == ID_UVSET_ADD)
    {
      RebuildUVSetPopup(popup);
      return;
    }
    MenuItemRule rule = DocumentMenuRule(id, facts);
    // Items are addressed by position, the same index the id was read from. Example: with four
    // points selected, id 32941 passes the test for three or four and is enabled; with five it is
    // greyed.
    if (rule.setsEnabled)
      ::EnableMenuItem(popup, UINT(i), MF_BYPOSITION | (rule.enabled ? MF_ENABLED : MF_GRAYED));
    if (rule.setsCheck)
      ::CheckMenuItem(popup, UINT(i), MF_BYPOSITION | (rule.checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

// The sets' items stand above the popup's first separator; what follows it (Add, Delete,
// Change ID) is left as it is. A popup without a separator gets one below the sets, so
// that the next rebuild finds where they end.
void CMorphek2Doc::RebuildUVSetPopup(HMENU popup)
{
  // Holds the position of the first separator, which is also the number of set items above it; -1
  // means none was found and ends up deleting nothing below.
  int separator = -1;
  for (int i = 0, count = ::GetMenuItemCount(popup); i < count && separator < 0; ++i)
  {
    MENUITEMINFOA info{};
    // GetMenuItemInfo needs the structure's size filled in beforehand and returns only the fields
    // named in the mask, here the item type.
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    if (::GetMenuItemInfoA(popup, UINT(i), TRUE, &info) && (info.fType & MFT_SEPARATOR))
      separator = i;
  }
  if (separator < 0)
    ::InsertMenuA(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  // Position 0 is deleted each time because the remaining items move up. With the separator at 3,
  // three deletions remove the old sets and leave the separator at 0.
  for (int i = 0; i < separator; ++i)
    ::DeleteMenu(popup, 0, MF_BYPOSITION);
  std::vector<UVSetMenuItem> items = UVSetMenuItems(GetModel()->Active());
  // Inserting at 0, 1, 2 and so on keeps the order of the sets and pushes the separator down.
  // After three sets it stands at 3, where the next rebuild looks for it. Without an active level
  // the list is empty and only the separator and the items below it remain.
  for (size_t n = 0; n < items.size(); ++n)
    ::InsertMenuA(popup, UINT(n), MF_BYPOSITION | MF_STRING | (items[n].checked ? MF_CHECKED : MF_UNCHECKED),
                  items[n].commandId, items[n].text.c_str());
}

namespace
{
// The worker's in-out value: the missing file in, the chosen one (or nothing) out.
struct ProxyPrompt
{
  // Written by the worker and read by the waiting thread without a lock; this works because the
  // waiting thread does not touch it until the worker has ended.
  std::string path;
};

// Runs the file dialog, offering the missing file's name without its folder. Cancelling stores an
// empty path, which the caller returns unchanged.
DWORD WINAPI ProxyPromptThread(void *parameter)
{
  auto *prompt = static_cast<ProxyPrompt *>(parameter);
  CString filter = GStringRes.Get(IDS_DOC_SAVE_FILTER);
  CFileDialog dialog(true, nullptr, Pathname::GetFileNamePart(prompt->path.c_str()),
                     OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
  // lpstrTitle stores only a pointer, so the title has to stay in a local that outlives DoModal; a
  // temporary would leave it dangling.
  CString title = GStringRes.Get(IDS_PROXY_NOT_FOUND);
  dialog._ofn.lpstrTitle = title;
  prompt->path = dialog.DoModal() == IDOK ? std::string(dialog.GetPathName()) : std::string();
  return 0;
}
} // namespace

std::string CMorphek2Doc::AskForProxyFile(const std::string &path)
{
  // The prompt is on this function's stack while the worker writes to it, so the function must not
  // return before the thread has ended. The wait loop has no other way out.
  ProxyPrompt prompt{path};
  // If no thread can be created the result is an empty path, the same as when the user cancels, so
  // callers cannot tell the two apart.
  HANDLE thread = ::CreateThread(nullptr, 0, &ProxyPromptThread, &prompt, CREATE_SUSPENDED, nullptr);
  if (!thread)
    return {};
  ::ResumeThread(thread);
  // Sent messages are answered while waiting (the dialog's owner is this thread's
  // window); posted ones stay queued for the loop, so no input, quit or change notice
  // is lost.
  for (;;)
  {
    // Wakes when the worker ends, when another thread sends a message, or after 1000 ms. The
    // timeout keeps BumpUiActivity being called about once a second even when nothing arrives.
    DWORD wait = ::MsgWaitForMultipleObjects(1, &thread, FALSE, 1000, QS_SENDMESSAGE);
    if (wait == WAIT_OBJECT_0)
      break;
    // The peek is made for its side effect: while looking at the queue, PeekMessage delivers the
    // waiting sent messages to their window procedures. The structure it fills is not used, and
    // PM_NOREMOVE takes nothing out of the queue.
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (_services.host)
      _services.host->BumpUiActivity();
  }
  ::CloseHandle(thread);
  return prompt.path;
}
