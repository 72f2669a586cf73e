// The UV editor window.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docCore.hpp"
#include "document/drawing/colourGroups.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/uvSet.hpp"
#include "shell/app/appUtil.hpp"
#include "tools/uv/uvClipboard.hpp"

#include "shell/uveditor/dlgUVEditor.hpp"
#include "shell/uveditor/dlgUVExport.hpp"
#include "shell/uveditor/uvEditorRes.h"
#include "shell/uveditor/uvLayoutExport.hpp"
#include "shell/view/morphek2View.hpp"
#include "shell/frame/mainFrame.hpp"

#include "classlib/application.hpp"
#include "classlib/controlBar.hpp"
#include "classlib/fileDialog.hpp"
#include "classlib/resources.hpp"
#include "classlib/standardIds.hpp"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The zoom of each percentage command.
struct ZoomCommand
{
  UINT id;
  // A scale factor, not a percentage: 0.25 stands for 25 percent.
  float zoom;
};
constexpr ZoomCommand ZoomCommands[] = {
  {ID_UV_ZOOM_100, 1.0f},  {ID_UV_ZOOM_75, 0.75f},  {ID_UV_ZOOM_50, 0.5f},  {ID_UV_ZOOM_25, 0.25f},
  {ID_UV_ZOOM_10, 0.1f},   {ID_UV_ZOOM_5, 0.05f},   {ID_UV_ZOOM_1, 0.01f},  {ID_UV_ZOOM_125, 1.25f},
  {ID_UV_ZOOM_150, 1.5f},  {ID_UV_ZOOM_200, 2.0f},  {ID_UV_ZOOM_300, 3.0f}, {ID_UV_ZOOM_500, 5.0f},
  {ID_UV_ZOOM_1000, 10.0f}};

// Texture and material names are compared without regard to ASCII case, so two spellings of one
// path match.
bool EqualNoCase(const char *a, const char *b) { return CompareNoCaseAscii(a, b) == 0; }

// The submenu of the menu (searched depth first) that holds the command, or null.
HMENU FindSubmenuHolding(HMENU menu, UINT id)
{
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
  {
    // An item that opens a submenu has no command id of its own, so it is searched instead of
    // compared. The result is the innermost menu holding the command, which is the one to pop up.
    if (HMENU sub = ::GetSubMenu(menu, i))
    {
      if (HMENU found = FindSubmenuHolding(sub, id)) return found;
    }
    else if (::GetMenuItemID(menu, i) == id)
      return menu;
  }
  return nullptr;
}

void ClearMenu(HMENU menu)
{
  while (::GetMenuItemCount(menu) > 0) ::DeleteMenu(menu, 0, MF_BYPOSITION);
}
} // namespace

// Makes the object without a window. CreateEditor has to succeed before the editor can be used,
// and the owner is told through Forget when the object goes.
DlgUVEditor::DlgUVEditor(UVEditorWindow *owner) : _owner(owner)
{
  // The editor does both jobs itself: OnInitPopup enables and greys the menu items, and
  // UpdateTitle writes the caption.
  _autoMenuEnable = false;
  _addToTitle = false;
  _defaultTable = ::LoadAcceleratorsA(GetResourceHandle(), MAKEINTRESOURCEA(IDR_UV_EDITOR_ACCEL));
}

DlgUVEditor::~DlgUVEditor()
{
  // The user table was created at run time and must be destroyed here; the default one came from
  // the resources, which the system frees itself.
  if (_userTable) ::DestroyAcceleratorTable(_userTable);
  if (_owner) _owner->Forget(this);
}

const char *DlgUVEditor::Option(int32_t id) const
{
  // A missing option becomes an empty text, so callers can look at its first character without a
  // null test.
  const char *text = GetDocumentHost()->GetOption(id);
  return text ? text : "";
}

const std::vector<RString> &DlgUVEditor::Filter() const
{
  // Gives callers a valid empty list before CreateEditor has made the session.
  static const std::vector<RString> none;
  return _session ? _session->filter : none;
}

// Builds the window, menu, tool bar, tabs and view, then the session over them. It returns false
// at the first essential piece that fails, possibly with the window already made, so the caller
// must look at the window handle when cleaning up.
bool DlgUVEditor::CreateEditor()
{
  if (!GComInt) return false;
  _firstCaption = GStringRes.Get(CaptionId);
  const char *windowClass = RegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                             reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  CWinApp *app = GetApp();
  // A bottom of -1 is both the initial value here and the profile's default, so UVEditorPlacement
  // gets the same rectangle with no application and with nothing stored.
  UVWindowRect stored{0, 0, 0, -1};
  if (app)
    stored = {int32_t(app->GetProfileInt(Section, "Window.left", 0)), int32_t(app->GetProfileInt(Section, "Window.top", 0)),
              int32_t(app->GetProfileInt(Section, "Window.right", 0)),
              int32_t(app->GetProfileInt(Section, "Window.bottom", -1))};
  UVWindowRect placed = UVEditorPlacement(stored, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  RECT rect{placed.left, placed.top, placed.right, placed.bottom};
  HMENU menu = LoadMenuResource(IDR_UV_EDITOR_MENU);
  // Owned by the main frame, so that it goes (storing its placement) when the editor closes.
  if (!CreateEx(0, windowClass, _firstCaption.c_str(), WS_OVERLAPPEDWINDOW, rect, GMainFrame, 0))
  {
    // A menu belongs to a window only once it is set there, so after a failed creation it must be
    // destroyed by hand.
    if (menu) ::DestroyMenu(menu);
    return false;
  }
  if (menu) ::SetMenu(_hWnd, menu);
  ::SetWindowLongPtrA(_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrA(_hWnd, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_CLIENTEDGE));
  // A check option holds a text ("On", "Yes") when set and nothing when not.
  _backgroundLevelShown = *Option(OptShowBackgroundInUV) != 0;
  _alphaChecker = app && app->GetProfileInt(Section, "Checker", 0) != 0;

  EnableDocking(kBarAlignAny);
  // A tool bar that cannot be made does not stop the editor: the same commands are in the menu,
  // and UpdateToolBar does nothing without its window.
  if (_toolBar.Create(this, WS_CHILD | WS_VISIBLE | kBarAlignTop | kBarBorderBottom, kIdToolBar) &&
      _toolBar.LoadToolBar(IDR_UV_EDITOR_TOOLBAR))
  {
    _toolBar.SetBarStyle(_toolBar.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
    _toolBar.EnableDocking(kBarAlignAny);
    DockControlBar(&_toolBar, DockSide::Top);
  }
  _tabs = ::CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | TCS_MULTILINE | TCS_RAGGEDRIGHT,
                            0, 0, 0, 0, _hWnd, reinterpret_cast<HMENU>(UINT_PTR(kIdPaneFirst)), GetResourceHandle(),
                            nullptr);
  // The view lies inside the tab control, so the tabs have to exist first.
  if (!_tabs || !_view.Create(CWnd::FromHandle(_tabs), this)) return false;
  ::SendMessageA(_tabs, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // The session works on the view's state and on the command interface, hence it comes after the
  // view and relies on the test of GComInt at the top.
  _session = std::make_unique<UVEditorSession>(_view.State(), *GComInt);
  // This rewrites the shortcut texts in the menu, so the menu must already be attached to the
  // window.
  LoadStoredHotkeys();
  LayOut();
  return true;
}

// Restores the user's shortcuts from the profile. When they are absent or unreadable, the table
// and the menu texts from the resources stay in use.
void DlgUVEditor::LoadStoredHotkeys()
{
  std::vector<uint8_t> bytes;
  std::vector<UVAccelEntry> entries;
  CWinApp *app = GetApp();
  if (!app || !app->GetProfileBinary(Section, "Hotkeys", bytes) || !ReadUVHotkeys(bytes.data(), bytes.size(), entries))
    return;
  std::vector<ACCEL> table;
  for (const UVAccelEntry &e : entries) table.push_back({BYTE(e.flags), WORD(e.key), WORD(e.command)});
  _userTable = ::CreateAcceleratorTableA(table.data(), int(table.size()));
  UpdateMenuShortcutTexts(GetDefaultAccelerator(), ::GetMenu(_hWnd));
}

// Replaces the user's shortcuts, in use and in the profile. Passing null or a count of zero drops
// them, which brings back the default table.
void DlgUVEditor::SetShortcutTable(const ACCEL *entries, int count)
{
  if (_userTable) ::DestroyAcceleratorTable(_userTable);
  _userTable = entries && count > 0 ? ::CreateAcceleratorTableA(const_cast<ACCEL *>(entries), count) : nullptr;
  UpdateMenuShortcutTexts(GetDefaultAccelerator(), ::GetMenu(_hWnd));
  CWinApp *app = GetApp();
  if (!app) return;
  if (!_userTable)
  {
    // Writing a null value deletes the profile entry, so the next LoadStoredHotkeys finds nothing
    // to restore.
    app->WriteProfileString(Section, "Hotkeys", nullptr);
    return;
  }
  std::vector<UVAccelEntry> stored;
  for (int i = 0; i < count; ++i) stored.push_back({uint8_t(entries[i].fVirt), uint16_t(entries[i].key), uint16_t(entries[i].cmd)});
  std::vector<uint8_t> bytes = WriteUVHotkeys(stored);
  app->WriteProfileBinary(Section, "Hotkeys", bytes.data(), UINT(bytes.size()));
}

// Brings the whole editor in line with the document: tabs, layout, records. It is also the general
// refresh, called again with the same document after a change to its UV sets, and it tolerates a
// null document or a missing window.
void DlgUVEditor::SetDocument(DocumentCore *document)
{
  _document = document;
  if (!_hWnd || !_document) return;
  FillTabs();
  // The tabs can wrap into more or fewer rows after refilling, which moves the area left for the
  // view.
  LayOut();
  LoadRecords();
}

// Rebuilds one tab per UV set of the active level. Without a model or a level the row of tabs
// stays empty.
void DlgUVEditor::FillTabs()
{
  ObjectData *level = _document->GetModel() ? _document->GetModel()->Active() : nullptr;
  TabCtrl_DeleteAllItems(_tabs);
  if (!level) return;
  // Sorting comes before the tabs are made, so that a tab's position equals its set's index;
  // ActivateTab passes that position straight to the document.
  level->SortUVSets();
  const char *format = GStringRes.Get(SetTabId);
  for (int32_t i = 0; i < level->NUVSets(); ++i)
  {
    char text[64];
    std::snprintf(text, sizeof text, format, int(level->GetUVSetAt(i)->GetId()));
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    TabCtrl_InsertItem(_tabs, i, &item);
    if (level->GetUVSetAt(i) == level->GetActiveUVSet()) TabCtrl_SetCurSel(_tabs, i);
  }
}

void DlgUVEditor::LayOut()
{
  if (!_hWnd || !_tabs) return;
  RecalcLayout();
  RECT area;
  ::GetClientRect(_tabs, &area);
  // Turns the control's full area into the part below the tabs, where the view goes.
  TabCtrl_AdjustRect(_tabs, FALSE, &area);
  if (_view._hWnd) _view.MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// Hands the session its inputs, lets it read the records again and repaints. Everything that
// changes the filter, the background level or the colours has to end up here.
void DlgUVEditor::LoadRecords()
{
  if (!_session || !_document) return;
  // The document's groups as its views show them (Colorize may have changed them): the pen
  // colours, the light ones while the view draws black on white.
  const ColourGroupPalette &palette = _document->_colourGroups;
  for (int32_t g = 0; g < ColourGroupCount; ++g)
    _groupColours[g] = _view.State().blackOnWhite ? palette.Fill(g) : palette.Pen(g);
  // The colours and the background level are set before the session loads, so that the loading
  // already sees the new values.
  _session->groupColours = _groupColours;
  _session->backgroundLevel = _backgroundLevelShown ? _document->GetBackgroundLevel() : nullptr;
  _session->LoadRecords();
  _view.Invalidate();
  UpdateToolBar();
}

void DlgUVEditor::ActivateTab(int32_t index)
{
  if (!_document) return;
  _document->ActivateUVSet(index);
  SetDocument(_document);
}

// Collects the textures and materials offered by the filter menus. An entry's position is also its
// command's offset from UVFilterFirstCommand, so the menus made from an older list must be
// refilled after this call.
void DlgUVEditor::BuildFilterList()
{
  ObjectData *level = _session ? _session->Level() : nullptr;
  if (level)
    _entries = BuildUVFilterList(*level, TextureRoot().c_str());
  else
    _entries.clear();
}

// Reads a picture with the current brightness, contrast and alpha checker and shows it behind the
// UVs. If it cannot be read, a message appears and the view keeps its present background.
void DlgUVEditor::LoadBackgroundTexture(const char *path)
{
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
  // Remembered before the load, so a later RefreshBackground tries this same file again.
  _backgroundPath = path;
  uint8_t *dib = LoadUVBackground(path, _brightness, _contrast, _alphaChecker);
  ::SetCursor(previous);
  if (!dib)
  {
    ShowMessageBox(BadBitmapId, MB_OK | MB_ICONEXCLAMATION, _hWnd);
    return;
  }
  const auto *header = reinterpret_cast<const BITMAPINFO *>(dib);
  // The pixels follow the 40 byte header directly, except with 32 bits a pixel, where 4 more bytes
  // lie between: they start at 44 instead of 40.
  size_t offset = 40 + (header->bmiHeader.biBitCount == 32 ? 4 : 0);
  _view.SetBackground(header, dib + offset);
  // The loader's buffer belongs to this method and is released with free, not delete.
  std::free(dib);
}

void DlgUVEditor::RefreshBackground()
{
  // A copy is passed because the loader assigns to _backgroundPath while it still uses the text it
  // was given.
  if (!_backgroundPath.empty())
    LoadBackgroundTexture(std::string(_backgroundPath).c_str());
  else
    _view.ClearBackground();
}

void DlgUVEditor::UpdateTitle()
{
  if (_hWnd) ::SetWindowTextA(_hWnd, UVEditorTitle(_firstCaption, Filter()).c_str());
}

void DlgUVEditor::OnSelectionChanged()
{
  if (_session) _session->OnSelectionChanged();
  UpdateToolBar();
}

void DlgUVEditor::OnRecordsEdited(const UVRecords &records)
{
  if (_session) _session->OnRecordsEdited(records);
}

void DlgUVEditor::OnVerticesEdited(const UVRecords &records, const int32_t *vertexRefs, int32_t count)
{
  if (_session) _session->OnVerticesEdited(records, vertexRefs, count);
}

// The lightness is applied while the picture is read, so a new value means loading the file again.
void DlgUVEditor::SetBrightness(int32_t value)
{
  _brightness = value;
  RefreshBackground();
}

void DlgUVEditor::SetContrast(int32_t value)
{
  _contrast = value;
  RefreshBackground();
}

void DlgUVEditor::ResetLightness()
{
  // Both values are set before the refresh, so the picture is loaded once rather than twice.
  _brightness = _contrast = 50;
  RefreshBackground();
}

void DlgUVEditor::SetBlackOnWhite(bool on)
{
  _view.SetBlackOnWhite(on);
  // The group colours depend on this mode, so the records are reloaded after the view has
  // switched, not before.
  SetDocument(_document);
}

void DlgUVEditor::ApplyManualTransform(const UVManualTransform &parameters, bool preview)
{
  UVAffine m;
  const UVViewState &state = _view.State();
  // Parameters that give no matrix leave the UVs untouched.
  if (!UVManualTransformMatrix(parameters, state.GetBounds(true), state.texW, state.texH, m)) return;
  _view.ApplyTransform(m, false, preview);
}

// The one gate for a command: the menus and the tool bar grey by it, and OnCommand asks it before
// running anything, so a shortcut key cannot reach a disabled command. RunCommand relies on it for
// a valid session.
bool DlgUVEditor::IsEnabled(UINT id) const
{
  const UVEditorSession *session = _session.get();
  if (!session) return false;
  const ObjectData *level = session->Level();
  switch (id)
  {
  case ID_UV_DELETE_SET:
  case ID_UV_CHANGE_SET_ID:
    // The set with id 0 can be neither deleted nor renumbered.
    return level && level->GetActiveUVSet() && level->GetActiveUVSet()->GetId() != 0;
  case ID_UV_UNDO:
    return GComInt && GComInt->CanUndo();
  case ID_UV_REDO:
    return GComInt && GComInt->CanRedo();
  case ID_UV_COPY:
  case ID_UV_MIRROR_H:
  case ID_UV_MIRROR_V:
    return session->SomeVertexSelected();
  case ID_UV_CUT:
  case ID_UV_DELETE:
  case ID_UV_UNDEFORM:
  case ID_UV_UNWRAP:
    return session->SomeFaceFullySelected();
  case ID_UV_PASTE:
    return UVPasteAvailable();
  case ID_UV_SELECTION_TO_UV:
    return !session->LevelSelectionEmpty();
  case ID_UV_CREATE_MATERIAL:
    // Creating a material needs a running material editor and a saved model, since the new file
    // goes into a folder beside the model.
    return GMainFrame && GMainFrame->_pigmora.Editor() && _document && *_document->_pathname.GetDirectory();
  case ID_UV_CURRENT_SELECTION:
  case ID_UV_SELECT_OBJECT:
    return false;
  default:
    if (id >= ID_UV_ALIGN_FIRST && id <= ID_UV_ALIGN_LAST) return session->SomeVertexSelected();
    return true;
  }
}

bool DlgUVEditor::IsChecked(UINT id) const
{
  const UVViewState &state = _view.State();
  switch (id)
  {
  case ID_UV_AUTO_SELECT:
    return _session && _session->autoSelect;
  case ID_UV_AUTO_SNAP:
    return state.autoSnap;
  case ID_UV_ZOOM_MODE:
    return state.zoomMode;
  case ID_UV_TEXTURE_LIGHTNESS:
    return _textureProp.IsOpen();
  case ID_UV_ALPHA_CHECKER:
    return _alphaChecker;
  case ID_UV_BACKGROUND_LOD:
    return _backgroundLevelShown;
  case ID_UV_BLACK_ON_WHITE:
    return state.blackOnWhite;
  default:
    return false;
  }
}

void DlgUVEditor::UpdateToolBar()
{
  if (!_toolBar._hWnd) return;
  for (int i = 0, n = _toolBar.GetCount(); i < n; ++i)
  {
    UINT id = _toolBar.GetItemID(i);
    // Separators have the id 0 and no state to set.
    if (id == 0) continue;
    _toolBar.SendMessage(TB_ENABLEBUTTON, id, MAKELONG(IsEnabled(id), 0));
    _toolBar.SendMessage(TB_CHECKBUTTON, id, MAKELONG(IsChecked(id), 0));
  }
}

// Sends a command to one of three places: the open shortcuts window, a filter entry, or
// RunCommand.
BOOL DlgUVEditor::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  // Notices of the tab control and other children are not commands.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CFrameWnd::OnCommand(wParam, lParam);
  // While the shortcuts window is open, a chosen command is shown there instead of being carried
  // out.
  if (_hotKeys.IsOpen())
  {
    _hotKeys.ShowCommand(this, id);
    return TRUE;
  }
  // Ids in this range are positions in _entries, so the upper bound moves with the list and keeps
  // the index valid.
  if (id >= UINT(UVFilterFirstCommand) && id < UINT(UVFilterFirstCommand) + _entries.size())
    ChooseEntry(int32_t(id - UVFilterFirstCommand));
  else if (IsEnabled(id))
    RunCommand(id);
  // Almost any command can change what is enabled or checked, so the buttons are brought up to
  // date after each one.
  UpdateToolBar();
  return TRUE;
}

// Carries out a command that IsEnabled has let through. Zoom and alignment are ranges or tables
// handled first; the rest are cases that end in a repaint of the view.
void DlgUVEditor::RunCommand(UINT id)
{
  UVEditorSession &session = *_session;
  for (const ZoomCommand &z : ZoomCommands)
    if (z.id == id)
    {
      // The middle of the client area is the fixed point of the zoom.
      _view.ZoomAt(z.zoom, _view.State().clientW / 2, _view.State().clientH / 2);
      return;
    }
  if (id >= ID_UV_ALIGN_FIRST && id <= ID_UV_ALIGN_LAST)
  {
    session.Align(int32_t(id - ID_UV_ALIGN_FIRST));
    _view.Invalidate();
    return;
  }
  switch (id)
  {
  case ID_UV_ADD_SET:
    _document->AddUVSet();
    SetDocument(_document);
    break;
  case ID_UV_DELETE_SET:
    _document->DeleteActiveUVSet();
    SetDocument(_document);
    break;
  case ID_UV_CHANGE_SET_ID:
    _document->ChangeUVSetId();
    SetDocument(_document);
    break;
  case ID_UV_NEXT_SET:
  case ID_UV_PREVIOUS_SET:
  {
    int32_t count = TabCtrl_GetItemCount(_tabs);
    // With no tabs there is nothing to step to, and the remainder below would divide by zero.
    if (count <= 0) break;
    // Going back is done as count - 1 steps forward, which keeps the sum from turning negative.
    // With three sets, previous from tab 0 gives (0 + 2) % 3 = 2, and next from tab 2 gives 3 % 3
    // = 0.
    int32_t step = id == ID_UV_NEXT_SET ? 1 : count - 1;
    ActivateTab((TabCtrl_GetCurSel(_tabs) + step) % count);
    break;
  }
  case ID_UV_EXPORT:
    Export();
    break;
  case ID_UV_SHORTCUTS:
    _hotKeys.Open(this);
    break;
  case ID_UV_EXIT:
    // Closed once the command has returned: the window's object goes with its window.
    PostMessage(WM_CLOSE);
    break;
  case ID_UV_UNDO:
  case ID_UV_REDO:
    if (id == ID_UV_UNDO)
      GComInt->Undo();
    else
      GComInt->Redo();
    // The undone step may have touched the model outside the UVs, so the document refreshes as
    // well, and the tabs and records are read again.
    _document->RefreshAll();
    SetDocument(_document);
    break;
  case ID_UV_COPY:
  case ID_UV_CUT:
  {
    const char *failure = nullptr;
    if (id == ID_UV_COPY)
      session.Copy(&failure);
    else
      session.Cut(&failure);
    // Nothing changed; the user learns which step of the clipboard failed.
    if (failure)
      ShowMessageBox(failure, MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
    break;
  }
  case ID_UV_PASTE:
    session.Paste();
    break;
  case ID_UV_DELETE:
    session.Delete();
    break;
  case ID_UV_SELECT_ALL:
    _view.SelectAll();
    break;
  case ID_UV_GET_SELECTION:
    session.GetSelectionFromObject();
    break;
  case ID_UV_AUTO_SELECT:
    session.SetAutoSelect(!session.autoSelect);
    break;
  case ID_UV_BREAK:
    _view.Break();
    break;
  case ID_UV_MERGE:
    session.Merge();
    break;
  case ID_UV_SNAP:
  {
    HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
    session.SnapToNearPoint();
    ::SetCursor(previous);
    break;
  }
  case ID_UV_AUTO_SNAP:
    _view.SetAutoSnap(!_view.State().autoSnap);
    break;
  case ID_UV_MIRROR_H:
    _view.MirrorHorizontal();
    break;
  case ID_UV_MIRROR_V:
    _view.MirrorVertical();
    break;
  case ID_UV_TRANSFORM:
    _manualTransform.Open(this);
    break;
  case ID_UV_SELECTION_TO_UV:
    if (CMorphek2View *view3d = CMorphek2View::GetActiveView())
    {
      // The matrices are updated first, so that the projection matches what the 3D view shows now.
      view3d->UpdateMatrices();
      session.SelectionToUV(view3d->_matrices.combined);
      _document->RefreshViews();
    }
    break;
  case ID_UV_UNDEFORM:
    session.Undeform();
    break;
  case ID_UV_UNWRAP:
    session.Unwrap();
    break;
  case ID_UV_ALIGN_MENU:
  case ID_UV_ZOOM_MENU:
    PopUpSubmenuHolding(id);
    break;
  case ID_UV_SHOW_ALL:
  case ID_UV_FILTER_NONE:
    ClearFilter();
    break;
  case ID_UV_BROWSE_NEW_TEXTURE:
  case ID_UV_BROWSE_NEW_MATERIAL:
    BrowseNewFilter(id == ID_UV_BROWSE_NEW_TEXTURE);
    break;
  case ID_UV_CREATE_MATERIAL:
    CreateMaterial();
    break;
  case ID_UV_MAIN_TEXTURE_MENU:
  case ID_UV_MATERIAL_MENU:
  case ID_UV_MATERIAL_TEXTURE_MENU:
  {
    int32_t kind = id == ID_UV_MAIN_TEXTURE_MENU ? 0 : id == ID_UV_MATERIAL_MENU ? 1 : 2;
    BuildFilterList();
    // The submenus are refilled before one is looked up, because the search below goes by the
    // command id of an entry.
    HMENU filter = FindSubmenuHolding(::GetMenu(_hWnd), ID_UV_SHOW_ALL);
    if (filter)
      for (int32_t k = 0; k < 3; ++k)
        if (HMENU sub = ::GetSubMenu(filter, 2 + k)) FillFilterSubmenu(sub, k);
    // The first entry of the kind leads to its submenu. If there is none of that kind, no menu
    // appears.
    for (size_t i = 0; i < _entries.size(); ++i)
      if (_entries[i].kind == kind)
      {
        PopUpSubmenuHolding(UINT(UVFilterFirstCommand + int32_t(i)));
        break;
      }
    break;
  }
  case ID_UV_ZOOM_MODE:
    _view.SetZoomMode(!_view.State().zoomMode);
    break;
  case ID_UV_FIT_BITMAP:
    _view.FitBitmap();
    break;
  case ID_UV_FIT_UVS:
    _view.FitUVs(false);
    break;
  case ID_UV_FIT_SELECTION:
    _view.FitUVs(true);
    break;
  case ID_UV_TEXTURE_LIGHTNESS:
    _textureProp.Toggle(this);
    break;
  case ID_UV_ALPHA_CHECKER:
    _alphaChecker = !_alphaChecker;
    // The checker is put into the picture as it loads, so the file has to be read again.
    RefreshBackground();
    break;
  case ID_UV_BACKGROUND_LOD:
    _backgroundLevelShown = !_backgroundLevelShown;
    LoadRecords();
    break;
  case ID_UV_BROWSE_TEXTURE:
    BrowseTexture();
    break;
  case ID_UV_BLACK_ON_WHITE:
    SetBlackOnWhite(!_view.State().blackOnWhite);
    break;
  case ID_UV_REFRESH:
    SetDocument(_document);
    break;
  default:
    break;
  }
  _view.Invalidate();
}

// Acts on a clicked texture or material, taking the state of Ctrl into account. The index must lie
// within _entries, which OnCommand has checked.
void DlgUVEditor::ChooseEntry(int32_t index)
{
  const UVFilterEntry entry = _entries[size_t(index)];
  bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  std::string root = TextureRoot();
  // The call updates the session's filter and tells whether the entry's picture should become the
  // background. Entry names are relative to the texture root, so the root goes in front.
  if (ChooseUVFilterEntry(_entries, index, ctrl, _session->filter, root.c_str()))
    LoadBackgroundTexture((root + static_cast<const char *>(entry.name)).c_str());
  // A background entry changes only the picture, so the records and the zoom stay as they are.
  if (entry.kind != UVFilterEntry::Background)
  {
    LoadRecords();
    _view.FitUVs(false);
  }
  UpdateTitle();
}

void DlgUVEditor::ClearFilter()
{
  _session->filter.clear();
  LoadRecords();
  // The path is cleared with the picture; otherwise the next change of lightness would load the
  // old background again.
  _backgroundPath.clear();
  _view.ClearBackground();
  UpdateTitle();
  _view.FitUVs(false);
}

// Lets the user pick a file as the sole filter name, in place of the names there were. Cancelling
// leaves the filter alone.
void DlgUVEditor::BrowseNewFilter(bool texture)
{
  std::string root = TextureRoot();
  std::string initial = _session->filter.empty() ? std::string() : root + static_cast<const char *>(_session->filter[0]);
  CFileDialogEx dialog(true, nullptr, initial.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       GStringRes.Get(texture ? TextureFilterId : MaterialFilterId), this);
  if (dialog.DoModal() != IDOK) return;
  CString chosen = dialog.GetPathName();
  _session->filter.clear();
  // Filter names are kept relative to the texture root, while the loader below needs the full
  // path.
  _session->filter.push_back(RString(MakeTexturePathRelative(chosen, root.c_str())));
  if (texture) LoadBackgroundTexture(chosen);
  LoadRecords();
  UpdateTitle();
}

void DlgUVEditor::CreateMaterial()
{
  // An untitled model has no folder: nothing is made in the current one.
  if (!GMainFrame || !_document || !*_document->_pathname.GetDirectory()) return;
  std::string folder = _document->_pathname.GetDirectory();
  // A separator is added only where it is missing, so a folder of "p:\car" and one of "p:\car\"
  // both give "p:\car\data".
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  folder += "data";
  // When no material was made, the filter stays as it was.
  if (!GMainFrame->_pigmora.CreateMaterial(folder.c_str())) return;
  std::string root = TextureRoot();
  _session->filter.clear();
  _session->filter.push_back(RString(MakeTexturePathRelative(GMainFrame->_pigmora.CreatedMaterial(), root.c_str())));
  LoadRecords();
  UpdateTitle();
}

// Changes the background alone; the filter keeps its names.
void DlgUVEditor::BrowseTexture()
{
  CFileDialogEx dialog(true, nullptr, _backgroundPath.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       GStringRes.Get(TextureFilterId), this);
  if (dialog.DoModal() == IDOK) LoadBackgroundTexture(dialog.GetPathName());
}

void DlgUVEditor::Export()
{
  std::string initial;
  // The proposed name is the first filter name with the extension added, not replaced: "car.paa"
  // gives "car.paa.emf" under the texture root.
  if (!_session->filter.empty()) initial = TextureRoot() + static_cast<const char *>(_session->filter[0]) + ".emf";
  const UVViewState &state = _view.State();
  // The dialog gets the picture's width to height ratio, 2.0 for 1024 by 512. A height of zero
  // would divide by zero, so it counts as square.
  DlgUVExport dialog(initial.c_str(), state.texH > 0 ? double(state.texW) / state.texH : 1.0, this);
  if (dialog.DoModal() != IDOK) return;
  int32_t w = 0, h = 0;
  const UVExportSettings &settings = DlgUVExport::Settings();
  UVExportSize(settings, state.texW, state.texH, w, h);
  WriteUVLayoutMetafile(dialog.GetPathName(), state.records, w, h, settings.addOutline);
}

// Shows the submenu with the given command at the window's top left corner. A choice in it arrives
// as an ordinary command in OnCommand.
void DlgUVEditor::PopUpSubmenuHolding(UINT id)
{
  HMENU menu = FindSubmenuHolding(::GetMenu(_hWnd), id);
  if (!menu) return;
  RECT rect;
  GetWindowRect(&rect);
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, rect.left, rect.top, 0, _hWnd, nullptr);
}

void DlgUVEditor::FillFilterSubmenu(HMENU menu, int32_t kind)
{
  ClearMenu(menu);
  // The text shows just the file name, but the id carries the position in the whole list, so
  // entries with equal file names stay distinct.
  for (size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].kind == kind)
      ::AppendMenuA(menu, MF_STRING, UVFilterFirstCommand + i, UVFileNamePart(_entries[i].name).c_str());
}

// Refills the menus whose content depends on the model just before they open, then sets the state
// of each item. A popup is recognised by a command at a known place in it, so moving those items
// in the resource breaks the filling.
void DlgUVEditor::OnInitPopup(HMENU popup)
{
  int count = ::GetMenuItemCount(popup);
  if (count > 0 && ::GetMenuItemID(popup, 0) == ID_UV_SHOW_ALL)
  {
    BuildFilterList();
    // The submenus for the three kinds stand at positions 2, 3 and 4 of this menu.
    for (int32_t k = 0; k < 3; ++k)
      if (HMENU sub = ::GetSubMenu(popup, 2 + k)) FillFilterSubmenu(sub, k);
  }
  else if (count > 1 && ::GetMenuItemID(popup, 1) == ID_UV_TEXTURE_LIGHTNESS)
  {
    BuildFilterList();
    // The first four items are fixed. What follows them, up to the next separator, is left from
    // the last opening and is removed before new entries go in.
    while (::GetMenuItemCount(popup) > 4 && !(::GetMenuState(popup, 4, MF_BYPOSITION) & MF_SEPARATOR))
      ::DeleteMenu(popup, 4, MF_BYPOSITION);
    UINT at = 4;
    for (size_t i = 0; i < _entries.size(); ++i)
      if (_entries[i].kind == UVFilterEntry::Background)
        ::InsertMenuA(popup, at++, MF_BYPOSITION | MF_STRING, UVFilterFirstCommand + i,
                      UVFileNamePart(_entries[i].name).c_str());
  }
  else if (count > 0 && ::GetMenuItemID(popup, count - 1) == ID_UV_FILTER_NONE)
  {
    while (::GetMenuItemCount(popup) > 2) ::DeleteMenu(popup, 0, MF_BYPOSITION);
    // The last two items stay, and the names of the current filter are put above them. A name with
    // no matching entry is left out, as it would have no command id.
    UINT at = 0;
    for (const RString &name : Filter())
      for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].kind != UVFilterEntry::Background && EqualNoCase(_entries[i].name, name))
        {
          ::InsertMenuA(popup, at++, MF_BYPOSITION | MF_STRING, UVFilterFirstCommand + i,
                        UVFileNamePart(_entries[i].name).c_str());
          break;
        }
  }
  for (int i = 0, n = ::GetMenuItemCount(popup); i < n; ++i)
  {
    UINT id = ::GetMenuItemID(popup, i);
    // Separators give 0 and submenus give -1; neither is a command to enable or check.
    if (id == 0 || id == UINT(-1)) continue;
    bool dynamic = id >= UINT(UVFilterFirstCommand) && id < UINT(UVFilterFirstCommand) + _entries.size();
    ::EnableMenuItem(popup, UINT(i), MF_BYPOSITION | (dynamic || IsEnabled(id) ? MF_ENABLED : MF_GRAYED));
    ::CheckMenuItem(popup, UINT(i), MF_BYPOSITION | (IsChecked(id) ? MF_CHECKED : MF_UNCHECKED));
  }
}

LRESULT DlgUVEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_INITMENUPOPUP:
    // A non-zero high word marks the window's own system menu, whose items are not the editor's.
    if (!HIWORD(lParam)) OnInitPopup(reinterpret_cast<HMENU>(wParam));
    return 0;
  case WM_ENTERSIZEMOVE:
    _sizing = true;
    break;
  case WM_EXITSIZEMOVE:
    _sizing = false;
    LayOut();
    break;
  case WM_SIZE:
    // During a drag of the border the sizes are skipped, and the layout is done once at its end.
    // Maximizing and restoring come without a drag and are laid out here at once.
    if (_sizing) return 0;
    {
      LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      LayOut();
      return result;
    }
  case WM_ACTIVATE:
    // The model may have changed while another window was in front, so the editor reads it again
    // on activation, unless it is minimized.
    if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetDocument(_document);
    break;
  case WM_NOTIFY:
  {
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header->hwndFrom == _tabs && header->code == TCN_SELCHANGE)
    {
      ActivateTab(TabCtrl_GetCurSel(_tabs));
      return 0;
    }
    break;
  }
  case WM_DESTROY:
    // The window still has its handle at this message, so its position can still be read.
    StorePlacement();
    break;
  default:
    break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

// Saves the window's place and the checker setting to the profile, where CreateEditor reads them
// at the next opening.
void DlgUVEditor::StorePlacement()
{
  CWinApp *app = GetApp();
  if (!app) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(_hWnd, &placement);
  // The normal position is in workspace coordinates, which start at the work area's corner:
  // stored as they are, the window would move at every opening with the task bar at the top
  // or left.
  const RECT &normal = placement.rcNormalPosition;
  RECT window;
  ::GetWindowRect(_hWnd, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  int32_t workX = 0, workY = 0;
  // The offset is the work area's corner relative to the monitor's. With a task bar 40 pixels high
  // at the top it is 0 and 40; with the bar at the bottom both stay 0.
  if (::GetMonitorInfoA(::MonitorFromWindow(_hWnd, MONITOR_DEFAULTTONEAREST), &monitor))
    workX = monitor.rcWork.left - monitor.rcMonitor.left, workY = monitor.rcWork.top - monitor.rcMonitor.top;
  // A minimized or maximized window has no useful rectangle of its own, so both rectangles are
  // passed along with that state.
  UVWindowRect r = UVStoredPlacement(::IsIconic(_hWnd) || ::IsZoomed(_hWnd),
                                     {window.left, window.top, window.right, window.bottom},
                                     {normal.left, normal.top, normal.right, normal.bottom}, workX, workY);
  app->WriteProfileInt(Section, "Window.left", r.left);
  app->WriteProfileInt(Section, "Window.top", r.top);
  app->WriteProfileInt(Section, "Window.right", r.right);
  app->WriteProfileInt(Section, "Window.bottom", r.bottom);
  app->WriteProfileInt(Section, "Checker", _alphaChecker ? 1 : 0);
}

void DlgUVEditor::PostNcDestroy()
{
  // The next opening starts from a fresh object: no filter, no background, lightness 50.
  delete this;
}

// Brings the existing editor to the front or makes a new one, then gives it the document in either
// case.
void UVEditorWindow::Open(DocumentCore *document)
{
  if (_window && _window->_hWnd)
  {
    if (::IsIconic(_window->_hWnd)) _window->ShowWindow(SW_RESTORE);
    ::SetForegroundWindow(_window->_hWnd);
    ::BringWindowToTop(_window->_hWnd);
  }
  else
  {
    auto *window = new DlgUVEditor(this);
    if (!window->CreateEditor())
    {
      // A window made but not completed deletes its object when it goes.
      if (window->_hWnd)
        window->DestroyWindow();
      else
        delete window;
      return;
    }
    // Stored only once the editor is complete, so Refresh and Destroy do not meet a half made
    // window.
    _window = window;
    _window->ShowWindow(SW_SHOW);
  }
  _window->SetDocument(document);
}

// Updates an editor that is already open; it does not open one.
void UVEditorWindow::Refresh(DocumentCore *document)
{
  if (_window && _window->_hWnd) _window->SetDocument(document);
}

void UVEditorWindow::Destroy()
{
  // The window's own end deletes it and forgets it here.
  if (_window && _window->_hWnd) _window->DestroyWindow();
}

UVEditorWindow &GetUVEditorWindow()
{
  // One holder for the whole program, made at the first call, so there is at most one editor that
  // Open reuses.
  static UVEditorWindow window;
  return window;
}

// Until this has run, GUVEditorWindow does not point to this holder.
void InstallUVEditor() { GUVEditorWindow = &GetUVEditorWindow(); }
