// The resource library bar's commands: its context menu, the double-click, the sections
// and dragging a file onto the views.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"
#include "tools/props/massRename.hpp"
#include "tools/reslib/setTextureOrVuz.hpp"
#include "tools/selUse.hpp"
#include "tools/texlib/texLibrary.hpp"

#include "shell/bars/vuzLibTree.hpp"

#include "links/scc/sccFunctions.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/app/shellOpen.hpp"
#include "shell/bars/dlgInputFile.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/view/morphek2View.hpp"

#include "base/Strings/asciiCase.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/resources.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
enum : UINT
{
  IdsNoAssociation = 400,
  IdsSetMaterial = 401,
  IdsReading = 405,
  IdsRenameReference = 408,
  IdsGetFolder = 429,
  IdsSelectUsing = 10004,
  IdsReplaceWith = 10099,
};
// An item's lParam is either a small mark or a pointer to a character block. The lowest 64 KB of
// the address space hold no heap blocks, so a value above this limit is taken as a pointer.
constexpr LPARAM MaxMark = 0xFFFF;

// Trailing separators are dropped, so the root has the same form however the option was typed; it
// is empty when there are no options.
std::string TextureRoot()
{
  std::string root = GOptions ? GOptions->GetString(OptTexturePath) : "";
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  return root;
}

// Compares the end of the path without regard to ASCII case. The extension includes its dot, and a
// path shorter than it does not match.
bool HasExtension(const std::string &path, const char *extension)
{
  size_t length = std::strlen(extension);
  return path.size() >= length && CompareNoCaseAscii(path.c_str() + path.size() - length, extension) == 0;
}

std::string FileNameOf(const std::string &path)
{
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name too long for the buffer is cut by snprintf; this affects only the action's label.
std::string SelectUsing(const std::string &name)
{
  char action[600];
  std::snprintf(action, sizeof action, GStringRes.Get(IdsSelectUsing), name.c_str());
  return action;
}

// The explorer is started and given up to 30 seconds to come up, as a click in the shell would.
bool StartExplorer(const char *commandLine)
{
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcess takes the command line through a non-const pointer, so it gets a copy.
  std::string line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process))
    return false;
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  ::WaitForInputIdle(process.hProcess, 30000);
  ::SetCursor(old);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

CVuzLibTreeToolbar::ExploreLauncher GExploreLauncher = &StartExplorer;

// Null without a document, a model or any level; callers test this before they build a selection.
ObjectData *ActiveLevel()
{
  LODObject *model = GDocument ? GDocument->GetModel() : nullptr;
  return model && model->NLevels() > 0 ? model->Active() : nullptr;
}

void RefreshDocumentViews()
{
  if (GDocument) GDocument->RefreshViews();
}
} // namespace

// Returns the launcher in use before, so that a caller can put it back; null restores
// StartExplorer.
CVuzLibTreeToolbar::ExploreLauncher CVuzLibTreeToolbar::SetExploreLauncher(ExploreLauncher launcher)
{
  ExploreLauncher before = GExploreLauncher;
  GExploreLauncher = launcher ? launcher : &StartExplorer;
  return before;
}

bool CVuzLibTreeToolbar::IsExpanded(HTREEITEM item) const
{
  return (TreeView_GetItemState(Tree(), item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// ---- Sections --------------------------------------------------------------------------

void CVuzLibTreeToolbar::RequestSections()
{
  HTREEITEM sections = _roots[RootSections];
  DeleteChildren(sections);
  // The sections are computed after "Reading..." is drawn.
  InsertItem(sections, TVI_LAST, ImageNone, GStringRes.Get(IdsReading), nullptr, 0, false);
  ::UpdateWindow(Tree());
  // Posted rather than sent, so this method returns before the frame handles the request.
  if (GMainFrame) ::PostMessageA(GMainFrame->_hWnd, CMainFrame::MsgRebuildTextureLists, 0, 0);
}

// Replaces the children of the sections root, but only while it is expanded. The old items are
// collected before any insertion, so the deletion at the end removes exactly them, and the
// placeholder from RequestSections goes the same way.
void CVuzLibTreeToolbar::ListDocumentTextures(const std::vector<ResSection> &sections)
{
  if (!_hWnd) return;
  HTREEITEM root = _roots[RootSections];
  if (!IsExpanded(root)) return;
  HWND tree = Tree();
  std::vector<HTREEITEM> old;
  for (HTREEITEM child = TreeView_GetChild(tree, root); child; child = TreeView_GetNextSibling(tree, child))
    old.push_back(child);
  for (const ResSection &section : sections)
  {
    std::string text =
        FormatSectionText(_sortMode, section.texture.c_str(), section.material.c_str(), section.flags, section.count);
    std::string key = MakeSectionKey(section);
    // The block belongs to the item once it is inserted; only a failed insertion frees it here. It
    // is copied by length, because ActivateItem recognises a section by a zero first byte, where a
    // string copy would stop.
    char *block = new char[key.size()];
    std::memcpy(block, key.data(), key.size());
    if (!InsertItem(root, TVI_SORT, ImageSection, text.c_str(), nullptr, LPARAM(block), false)) delete[] block;
  }
  for (HTREEITEM item : old) TreeView_DeleteItem(tree, item);
}

// With add, the faces of the section join the level's current selection; otherwise the selection
// starts empty.
void CVuzLibTreeToolbar::SelectSection(HTREEITEM item, bool add)
{
  TVITEMA query{};
  query.mask = TVIF_PARAM;
  query.hItem = item;
  ResSection section;
  ObjectData *level = ActiveLevel();
  // The mark test must come before the parsing, since a mark read as a pointer would address
  // invalid memory.
  if (!level || !TreeView_GetItem(Tree(), &query) || query.lParam <= MaxMark ||
      !ParseSectionKey(reinterpret_cast<const char *>(query.lParam), section))
    return;
  Selection selection = add ? *level->GetSelection() : Selection(level);
  if (!add) selection.Validate();
  SelectSectionFaces(*level, section, selection);
  RunBarAction(SelectUsing(TextOf(item)).c_str(), new CISelect(selection));
  RefreshDocumentViews();
}

// ---- Double-click and menu ---------------------------------------------------------------

void CVuzLibTreeToolbar::OnDoubleClick(NMHDR *, LRESULT *result)
{
  *result = 0;
  HTREEITEM item = TreeView_GetSelection(Tree());
  if (!item) return;
  // The high bit tells that the key is down; the low bit is only its toggle state.
  ActivateItem(item, (::GetKeyState(VK_CONTROL) & 0x8000) != 0, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
}

// The item's lParam chooses the action: mark 1 selects by missing material, mark 2 by missing
// texture, a block with a zero first byte is a section, and any other block is handled by
// RunCommand. There, a plain double-click opens, Shift creates a proxy, Ctrl selects in the
// object, and Ctrl with Shift loads.
void CVuzLibTreeToolbar::ActivateItem(HTREEITEM item, bool ctrl, bool shift)
{
  _menuItem = item;
  TVITEMA query{};
  query.mask = TVIF_PARAM;
  query.hItem = item;
  if (!item || !TreeView_GetItem(Tree(), &query)) return;
  if (query.lParam == 1 || query.lParam == 2)
    SelectUnmapped(query.lParam == 1);
  else if (query.lParam > MaxMark && *reinterpret_cast<const char *>(query.lParam) == 0)
    SelectSection(item, ctrl);
  else if (query.lParam > MaxMark)
    RunCommand(!ctrl ? (shift ? ID_RESLIB_CREATE_PROXY : ID_RESLIB_OPEN)
                     : (shift ? ID_RESLIB_LOAD_USE : ID_RESLIB_SELECT_IN_OBJECT),
               item);
}

void CVuzLibTreeToolbar::SelectUnmapped(bool material)
{
  ObjectData *level = ActiveLevel();
  if (!level) return;
  Selection selection(level);
  // The empty name stands for faces with nothing in the chosen field.
  SelectFacesNamed(*level, "", material ? ResFieldMaterial : ResFieldTexture, selection);
  RunBarAction(SelectUsing(GStringRes.Get(396)).c_str(), new CISelect(selection));
  RefreshDocumentViews();
}

// A menu command carries only its id, so the item comes from _menuItem.
void CVuzLibTreeToolbar::OnMenuCommand(UINT id) { RunCommand(id, _menuItem); }

// Works in two stages. Sorting and source control come first because they also apply to items
// without a path: RunScc goes down to the children of such an item. The second stage needs a path.
void CVuzLibTreeToolbar::RunCommand(UINT id, HTREEITEM item)
{
  if (!item) return;
  _menuItem = item;
  switch (id)
  {
  case ID_RESLIB_SORT_TEXTURE:
  case ID_RESLIB_SORT_MATERIALS:
  case ID_RESLIB_SORT_FLAGS:
  case ID_RESLIB_SORT_COUNT:
    _sortMode = id == ID_RESLIB_SORT_TEXTURE ? 0 : id == ID_RESLIB_SORT_MATERIALS ? 1 : id == ID_RESLIB_SORT_FLAGS ? 2 : 3;
    // A collapsed root only takes over the new mode.
    if (IsExpanded(_roots[RootSections])) RequestSections();
    return;
  case ID_RESLIB_CHECK_IN:
  case ID_RESLIB_CHECK_OUT:
  case ID_RESLIB_UNDO_CHECK_OUT:
    RunScc(id, item);
    return;
  default:
    break;
  }
  // The other commands act on a file or folder; items without a path do nothing.
  std::string path = PathOf(item);
  if (path.empty()) return;
  SccFunctions *project = theApp.GetSccProject();
  switch (id)
  {
  case ID_RESLIB_OPEN: Open(path); break;
  case ID_RESLIB_EXPLORE: Explore(path); break;
  case ID_RESLIB_LOAD_USE: LoadUse(path); break;
  case ID_RESLIB_SELECT_IN_OBJECT: SelectInObject(path); break;
  case ID_RESLIB_CREATE_PROXY: CreateProxy(path); break;
  case ID_RESLIB_RENAME: Rename(item); break;
  case ID_RESLIB_CREATE_MATERIAL: CreateMaterial(item, path); break;
  case ID_RESLIB_HISTORY:
    if (project) project->History(path.c_str());
    break;
  case ID_RESLIB_SCC_PROPERTIES:
    if (project) project->Properties(path.c_str());
    break;
  case ID_RESLIB_GET_LATEST: GetLatest(path); break;
  default: break;
  }
}

// Without a material editor, a .qvmat file goes to the shell like any other file.
void CVuzLibTreeToolbar::Open(const std::string &path)
{
  if (HasExtension(path, ".qvmat") && GMainFrame && GMainFrame->_materialEditor)
  {
    GMainFrame->_materialEditor->OpenMaterial(path.c_str());
    return;
  }
  if (!GetShellOpen()->Open(path.c_str())) ShowMessageBox(IdsNoAssociation, MB_OK | MB_ICONINFORMATION);
}

void CVuzLibTreeToolbar::Explore(const std::string &path) { GExploreLauncher(ExploreCommandLine(path).c_str()); }

// The extension and the edit mode decide the result: a .p3d file opens as a document, a texture in
// Edit Texture mode goes to the active view's mapping, and everything else is set on the model by
// a command. A material takes the command in any mode.
void CVuzLibTreeToolbar::LoadUse(const std::string &path)
{
  if (HasExtension(path, ".p3d"))
  {
    theApp.OpenDocumentFile(path.c_str());
    return;
  }
  std::string name = LibraryNameOf(path, TextureRoot());
  bool material = HasExtension(path, ".qvmat");
  if (!material && GMainFrame && GMainFrame->_mode == EditModes::EditTexture)
  {
    CMorphek2View *view = CMorphek2View::GetActiveView();
    if (!view || !view->_texMapping) return;
    view->_texMapping->LoadTexture(path.c_str(), name.c_str());
    view->_cameraChanged = true;
    view->Invalidate(FALSE);
    return;
  }
  RunBarAction(GStringRes.Get(IdsSetMaterial), new CISetTextureOrVuz(name.c_str(), material ? 1 : 0));
  RefreshDocumentViews();
  RefreshForModel();
}

// A .p3d file selects through the level's proxy selections, other files through the faces that
// name them as texture or material.
void CVuzLibTreeToolbar::SelectInObject(const std::string &path)
{
  ObjectData *level = ActiveLevel();
  if (!level) return;
  std::string name = LibraryNameOf(path, TextureRoot());
  std::string action = SelectUsing(FileNameOf(path));
  if (!HasExtension(path, ".p3d"))
  {
    Selection selection(level);
    SelectFacesNamed(*level, name, ResFieldEither, selection);
    RunBarAction(action.c_str(), new CISelect(selection));
  }
  else
  {
    // Only the proxies the level has: a use of a missing name would fail the action.
    std::vector<std::string> proxies = ProxySelectionsOf(*level, name.substr(0, name.size() - 4));
    std::sort(proxies.begin(), proxies.end());
    for (size_t i = 0; i < proxies.size(); ++i)
    {
      auto *use = new CISelUse(proxies[i].c_str(), i == 0 ? CISelUse::Replace : CISelUse::Add);
      // The first use replaces the selection under the named action and the later ones add to it.
      // A nonzero result ends the loop; with no proxies nothing runs and the selection stays as it
      // was.
      if ((i == 0 ? RunBarAction(action.c_str(), use) : RunBarCommand(use)) != 0) break;
    }
  }
  RefreshDocumentViews();
}

void CVuzLibTreeToolbar::CreateProxy(const std::string &path)
{
  if (!HasExtension(path, ".p3d") || !GDocument) return;
  GDocument->CreateProxy(LibraryNameOf(path, TextureRoot()).c_str());
}

void CVuzLibTreeToolbar::CreateMaterial(HTREEITEM item, const std::string &folder)
{
  uint32_t attributes = Platform::GetFileAttributesOf(folder.c_str());
  // 0xFFFFFFFF reports that the attributes could not be read. It has the directory bit 0x10 set as
  // well, so it needs its own test.
  if (!GMainFrame || !GMainFrame->_materialEditor || attributes == 0xFFFFFFFFu || (attributes & 0x10) == 0) return;
  if (!GMainFrame->_materialEditor->CreateMaterial(folder.c_str()) || !IsExpanded(item)) return;
  // The folder is listed again with the new file.
  TVITEMA query{};
  // The item's picture tells whether it was listed as a parent folder, and ListFolder needs this
  // again.
  query.mask = TVIF_IMAGE;
  query.hItem = item;
  TreeView_GetItem(Tree(), &query);
  DeleteChildren(item);
  ListFolder(item, folder, query.iImage == ImageParentFolder);
}

// Only asks for the new name, starting from the present path; RenameReference makes the change.
void CVuzLibTreeToolbar::Rename(HTREEITEM item)
{
  std::string path = PathOf(item);
  if (path.empty() || !GDocument) return;
  CDlgInputFile dialog(GMainFrame);
  dialog._text = path.c_str();
  dialog._caption = GStringRes.Get(IdsRenameReference);
  dialog.SetExtension(path.c_str());
  if (dialog.DoModal() != IDOK) return;
  RenameReference(item, static_cast<const char *>(dialog._text));
}

void CVuzLibTreeToolbar::RenameReference(HTREEITEM item, const std::string &replacement)
{
  std::string path = PathOf(item);
  if (path.empty() || !GDocument) return;
  char action[1200];
  std::snprintf(action, sizeof action, GStringRes.Get(IdsReplaceWith), path.c_str(), replacement.c_str());
  std::string root = TextureRoot();
  // An item below the model root passes true for all levels, any other item false.
  bool allLevels = IsUnder(item, _roots[RootModel]);
  // Both paths are turned into library names relative to the texture root. The command gets them
  // whole even where the label above was cut.
  RunBarAction(action, new CIMassRenameTextures(LibraryNameOf(path, root).c_str(),
                                                LibraryNameOf(replacement, root).c_str(), allLevels));
  RefreshDocumentViews();
  RefreshForModel();
}

// ---- Source control --------------------------------------------------------------------

void CVuzLibTreeToolbar::RunScc(UINT id, HTREEITEM item)
{
  SccFunctions *project = theApp.GetSccProject();
  std::string path = PathOf(item);
  if (!path.empty() && project)
  {
    SetState(item, 0);
    if (id == ID_RESLIB_CHECK_OUT)
      project->CheckOut(path.c_str(), nullptr);
    else if (id == ID_RESLIB_CHECK_IN)
      project->CheckIn(path.c_str(), nullptr);
    else
      project->UndoCheckOut(path.c_str());
    UpdateSccStates();
    return;
  }
  HWND tree = Tree();
  for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
    RunScc(id, child);
}

void CVuzLibTreeToolbar::GetLatest(const std::string &path)
{
  SccFunctions *project = theApp.GetSccProject();
  if (!project) return;
  uint32_t attributes = Platform::GetFileAttributesOf(path.c_str());
  if (attributes != 0xFFFFFFFFu && (attributes & 0x10) != 0)
  {
    // Yes and No both fetch the folder and differ only in the flag; Cancel fetches nothing.
    int answer = ShowMessageBox(IdsGetFolder, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDCANCEL) project->GetFolder(path.c_str(), answer == IDYES);
  }
  else if (project->IsControlled(path.c_str()))
    project->GetFile(path.c_str());
}

// ---- Dragging onto the views -----------------------------------------------------------

void CVuzLibTreeToolbar::OnBeginDrag(NMHDR *header, LRESULT *result)
{
  *result = 0;
  const auto *drag = reinterpret_cast<NMTREEVIEWA *>(header);
  // ptDrag is relative to the tree, while the drag image and the drop test use screen coordinates.
  POINT at = drag->ptDrag;
  ::ClientToScreen(Tree(), &at);
  BeginDragItem(drag->itemNew.hItem, at);
}

// Folders, missing files and items without a path cannot be dragged. A set _dragItem marks a
// running drag, and the capture brings the mouse messages to the bar even over the views.
bool CVuzLibTreeToolbar::BeginDragItem(HTREEITEM item, POINT screen)
{
  std::string path = PathOf(item);
  TVITEMA query{};
  query.mask = TVIF_IMAGE;
  query.hItem = item;
  if (path.empty() || !TreeView_GetItem(Tree(), &query) || query.iImage == ImageFolder ||
      query.iImage == ImageParentFolder || query.iImage == ImageMissing)
    return false;
  _dragItem = item;
  _dragPath = path;
  ::SetCapture(_hWnd);
  ::UpdateWindow(Tree());
  _dragImage = TreeView_CreateDragImage(Tree(), item);
  // Without an image the drag still runs and can be dropped; it is only not drawn.
  if (_dragImage)
  {
    ImageList_BeginDrag(_dragImage, 0, 0, 0);
    // With a null window the position is relative to the screen, which is why OnDragMove converts
    // its point.
    ImageList_DragEnter(nullptr, screen.x, screen.y);
  }
  return true;
}

void CVuzLibTreeToolbar::OnDragMove(UINT, POINT at)
{
  if (!_dragItem || !_dragImage) return;
  ::ClientToScreen(_hWnd, &at);
  ImageList_DragMove(at.x, at.y);
}

void CVuzLibTreeToolbar::OnDragEnd(UINT, POINT at)
{
  if (!_dragItem) return;
  ::ClientToScreen(_hWnd, &at);
  EndDragAt(at);
}

// Ends the drag first and then acts on the drop.
void CVuzLibTreeToolbar::EndDragAt(POINT screen)
{
  if (!_dragItem) return;
  if (_dragImage)
  {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    ImageList_Destroy(_dragImage);
    _dragImage = nullptr;
  }
  // The path is kept in a local and the members are cleared before any command runs, so a nested
  // call returns at the first test.
  std::string path = _dragPath;
  _dragItem = nullptr;
  _dragPath.clear();
  // The capture is given up only while the bar still holds it.
  if (::GetCapture() == _hWnd) ::ReleaseCapture();
  bool inView = false;
  if (GDocument)
    for (CView *view : GDocument->GetViews())
    {
      RECT rect;
      if (view && view->_hWnd && ::IsWindowVisible(view->_hWnd) && ::GetWindowRect(view->_hWnd, &rect) &&
          ::PtInRect(&rect, screen))
        inView = true;
    }
  RECT frame{};
  bool inFrame = GMainFrame && ::GetWindowRect(GMainFrame->_hWnd, &frame) && ::PtInRect(&frame, screen);
  // A .p3d file becomes a proxy over a visible view but opens as a document elsewhere over the
  // frame. Other files go to LoadUse in both places, and a drop outside does nothing.
  if (inView && HasExtension(path, ".p3d"))
    CreateProxy(path);
  else if (inView || inFrame)
    LoadUse(path);
}
