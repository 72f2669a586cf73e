// The resource library bar.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include "shell/bars/vuzLibTree.hpp"
#include "tools/texlib/texLibrary.hpp"

#include "links/scc/sccFunctions.hpp"
#include "shell/app/appUtil_win.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include "base/Common/progressBar.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/menu.hpp"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
enum : UINT
{
  IdsResources = 388,
  IdsCurrentLod = 389,
  IdsTextures = 394,
  IdsMaterials = 395,
  IdsDefaultFolder = 399,
  IdsReading = 405,
  IdsExternal = 445,
};
// RGB(255, 0, 255), passed with both bitmap strips when Create builds the item and state image
// lists.
constexpr COLORREF Magenta = RGB(255, 0, 255);
// Item data up to this value are marks, never pointers.
constexpr LPARAM MaxMark = 0xFFFF;

// Reads the option on every call, so a changed texture path takes effect at the next listing.
// Trailing separators of either kind are cut: "C:\Tex\\" gives "C:\Tex". Without options the
// result is the empty string, which callers must accept.
std::string TextureRoot()
{
  std::string root = GOptions ? GOptions->GetString(OptTexturePath) : "";
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  return root;
}

// The attribute query yields all bits set for a path it cannot find. A folder counts as there too;
// FolderThere is the test that tells the two apart.
bool FileThere(const std::string &path) { return Platform::GetFileAttributesOf(path.c_str()) != 0xFFFFFFFFu; }

bool FolderThere(const std::string &path)
{
  uint32_t attributes = Platform::GetFileAttributesOf(path.c_str());
  // The failure value has every bit set, the directory bit 0x10 included, so it must be ruled out
  // before the bit is tested.
  return attributes != 0xFFFFFFFFu && (attributes & 0x10) != 0;
}

// The range test comes first because a mark is a small number and reading through it would crash.
// An empty string counts as no path, though OnDeleteItem still frees it.
bool IsPathData(LPARAM data) { return data > MaxMark && *reinterpret_cast<const char *>(data) != 0; }

// Orders names without regard to case, so a set using it keeps "Wall.bmp" and "WALL.BMP" as one
// entry, in the spelling that was inserted first.
struct CaseLess
{
  bool operator()(const std::string &a, const std::string &b) const { return _stricmp(a.c_str(), b.c_str()) < 0; }
};

// The tree control as MergeChildren sees it.
struct TreeMerge
{
  CVuzLibTreeToolbar &bar;
  HWND tree;

  HTREEITEM FirstChild(HTREEITEM group) const { return TreeView_GetChild(tree, group); }
  HTREEITEM Next(HTREEITEM item) const { return TreeView_GetNextSibling(tree, item); }
  bool IsNull(HTREEITEM item) const { return item == nullptr; }
  // The key is the full path where the item has one, else its text, so two files of the same name
  // in different folders stay distinct. Only A to Z are lowered; other characters keep their
  // bytes.
  std::string KeyOf(HTREEITEM item) const
  {
    std::string key = bar.PathOf(item);
    if (key.empty()) key = bar.TextOf(item);
    for (char &c : key) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return key;
  }
  void Delete(HTREEITEM item) const { TreeView_DeleteItem(tree, item); }
  HTREEITEM InsertBefore(HTREEITEM group, HTREEITEM before, const ResListEntry &entry) const
  {
    HTREEITEM after = TVI_LAST;
    // The tree control inserts after an item, not before one, so the place is given by the
    // previous sibling. If there is none, the new item goes first; with no item to stand before,
    // it goes last.
    if (before) after = TreeView_GetPrevSibling(tree, before) ? TreeView_GetPrevSibling(tree, before) : TVI_FIRST;
    std::string text = entry.text;
    if (entry.isPath)
    {
      // A path item shows only what follows the last backslash but keeps the whole path as its
      // data: "C:\Tex\wall.bmp" shows "wall.bmp". Text without a backslash is shown whole.
      size_t slash = text.find_last_of('\\');
      return bar.InsertItem(group, after, entry.image, text.c_str() + (slash == std::string::npos ? 0 : slash + 1),
                            text.c_str(), 0, false);
    }
    return bar.InsertItem(group, after, entry.image, text.c_str(), nullptr, LPARAM(entry.data), false);
  }
  void SetImage(HTREEITEM item, int32_t image) const
  {
    TVITEMA change{};
    // Both images are changed together, otherwise the item would go back to its old picture while
    // it is selected.
    change.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    change.hItem = item;
    change.iImage = change.iSelectedImage = image;
    TreeView_SetItem(tree, &change);
  }
};
} // namespace

// Which of the A and W forms arrives depends on the notification format agreed between the tree
// and its parent, so both are routed. OnExpanding, OnExpanded, OnDeleteItem and OnBeginLabelEdit
// can read either through the A structure because they take only handles, actions and item data
// from it, never text.
VX_MESSAGES(CVuzLibTreeToolbar, CSideBar,
            Msg::Notify(TVN_ITEMEXPANDINGA, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnExpanding),
            Msg::Notify(TVN_ITEMEXPANDINGW, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnExpanding),
            Msg::Notify(TVN_ITEMEXPANDEDA, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnExpanded),
            Msg::Notify(TVN_ITEMEXPANDEDW, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnExpanded),
            Msg::Notify(TVN_DELETEITEMA, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnDeleteItem),
            Msg::Notify(TVN_DELETEITEMW, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnDeleteItem),
            Msg::Notify(TVN_BEGINLABELEDITA, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnBeginLabelEdit),
            Msg::Notify(TVN_BEGINLABELEDITW, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnBeginLabelEdit),
            Msg::Notify(NM_RCLICK, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnRightClick),
            Msg::Notify(NM_DBLCLK, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnDoubleClick),
            Msg::Notify(TVN_BEGINDRAGA, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnBeginDrag),
            Msg::Notify(TVN_BEGINDRAGW, IDC_RESLIB_TREE, &CVuzLibTreeToolbar::OnBeginDrag),
            Msg::Mouse(WM_MOUSEMOVE, &CVuzLibTreeToolbar::OnDragMove),
            Msg::Mouse(WM_LBUTTONUP, &CVuzLibTreeToolbar::OnDragEnd),
            // Each command of the context menu by itself: other commands in between are not the bar's.
            Msg::CommandRange(ID_RESLIB_OPEN, ID_RESLIB_OPEN, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_LOAD_USE, ID_RESLIB_LOAD_USE, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_SELECT_IN_OBJECT, ID_RESLIB_SELECT_IN_OBJECT, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_CREATE_PROXY, ID_RESLIB_CREATE_PROXY, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_EXPLORE, ID_RESLIB_EXPLORE, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_RENAME, ID_RESLIB_RENAME, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_SORT_MATERIALS, ID_RESLIB_SORT_MATERIALS, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_SORT_FLAGS, ID_RESLIB_SORT_COUNT, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_SORT_TEXTURE, ID_RESLIB_SORT_TEXTURE, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_HISTORY, ID_RESLIB_SCC_PROPERTIES, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_CHECK_IN, ID_RESLIB_CHECK_OUT, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::CommandRange(ID_RESLIB_UNDO_CHECK_OUT, ID_RESLIB_UNDO_CHECK_OUT, &CVuzLibTreeToolbar::OnMenuCommand),
            Msg::Timer(&CVuzLibTreeToolbar::OnTimer),
            Msg::Destroy(&CVuzLibTreeToolbar::OnBarDestroy))

bool CVuzLibTreeToolbar::Create(CFrameWnd *frame)
{
  _fillControl = IDC_RESLIB_TREE;
  if (!CreateBar(frame, TemplateId, kBarAlignLeft | kBarBorderRight, ID_VIEW_RESOURCE_LIBRARY, IdsResources))
    return false;
  SetWindowText(GStringRes.Get(IdsResources));
  HWND tree = Tree();
  // An image list that cannot be made is left out and creation goes on; the tree then works
  // without those pictures.
  if (_images.CreateFromBitmap(IDB_RESLIB_ITEMS, 16, Magenta)) TreeView_SetImageList(tree, _images._list, TVSIL_NORMAL);
  if (_states.CreateFromBitmap(IDB_RESLIB_STATES, 5, Magenta)) TreeView_SetImageList(tree, _states._list, TVSIL_STATE);
  LoadBarSize(*this, 160, 400);
  for (int root = 0; root < RootCount; ++root)
  {
    // The captions of the first four roots have consecutive ids, so roots 0 to 3 take strings 389
    // to 392. The sections root falls outside that run and has its own id.
    UINT text = root == RootSections ? 404 : IdsCurrentLod + UINT(root);
    // The roots get an expand button but no children. OnExpanding sees the missing children and
    // lets Expand fill them on demand.
    _roots[root] = InsertItem(TVI_ROOT, TVI_LAST, ImageRoot, GStringRes.Get(text), nullptr, 0, true);
  }
  // Goes with _defaultFolder being true: until a document gives a folder, the model folder is the
  // texture root.
  _modelFolder = TextureRoot();
  return true;
}

HWND CVuzLibTreeToolbar::Tree() const { return ::GetDlgItem(_hWnd, IDC_RESLIB_TREE); }

BOOL CVuzLibTreeToolbar::PreTranslateMessage(MSG *msg)
{
  // IsDialogMessage handles Tab, arrows and similar keys among the bar's controls. A message it
  // took has already been dispatched, so TRUE keeps it from being handled twice.
  if (::IsDialogMessageA(_hWnd, msg)) return TRUE;
  return CSideBar::PreTranslateMessage(msg);
}

// A non-empty path replaces data with a heap copy that belongs to the item until OnDeleteItem
// frees it. Without a path, data must be a mark of at most 0xFFFF, since anything larger is later
// treated as an owned string. The children flag only shows the expand button; it adds no items.
HTREEITEM CVuzLibTreeToolbar::InsertItem(HTREEITEM parent, HTREEITEM after, int32_t image, const char *text,
                                         const char *path, LPARAM data, bool children)
{
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<char *>(text);
  insert.item.iImage = insert.item.iSelectedImage = image;
  insert.item.cChildren = children ? 1 : 0;
  if (path && *path)
  {
    size_t length = std::strlen(path);
    char *copy = new char[length + 1];
    std::memcpy(copy, path, length + 1);
    data = LPARAM(copy);
  }
  insert.item.lParam = data;
  HTREEITEM item = TreeView_InsertItem(Tree(), &insert);
  // An item that was never inserted sends no delete notification, so its path copy has to be freed
  // here.
  if (!item && IsPathData(data)) delete[] reinterpret_cast<char *>(data);
  // Each new item may be a file without a source-control state, and the timer may have stopped
  // itself after the last batch, so every insertion starts it again.
  StartSccTimer();
  return item;
}

// Takes the first child anew on each round because the deleted handle is no longer valid. Deleting
// a child removes its whole subtree, and each removed item passes through OnDeleteItem, which
// frees its path.
void CVuzLibTreeToolbar::DeleteChildren(HTREEITEM item)
{
  HWND tree = Tree();
  while (HTREEITEM child = TreeView_GetChild(tree, item)) TreeView_DeleteItem(tree, child);
}

// The one place where the path of an inserted item is freed, whether the item goes by collapsing,
// merging or the end of the bar. Marks are skipped by their range alone, without reading through
// them.
void CVuzLibTreeToolbar::OnDeleteItem(NMHDR *header, LRESULT *result)
{
  LPARAM data = reinterpret_cast<NMTREEVIEWA *>(header)->itemOld.lParam;
  if (data > MaxMark) delete[] reinterpret_cast<char *>(data);
  *result = 0;
}

// Returns a copy, so the result stays valid after the item and its own string are deleted. A null
// item, a mark and a failed query all give the empty string.
std::string CVuzLibTreeToolbar::PathOf(HTREEITEM item) const
{
  if (!item) return {};
  TVITEMA query{};
  query.mask = TVIF_PARAM;
  query.hItem = item;
  if (!TreeView_GetItem(Tree(), &query) || !IsPathData(query.lParam)) return {};
  return reinterpret_cast<const char *>(query.lParam);
}

std::string CVuzLibTreeToolbar::TextOf(HTREEITEM item) const
{
  // Holds 259 characters and the terminator; longer text is cut. The zeroed buffer makes a failed
  // query return the empty string.
  char text[260] = {};
  TVITEMA query{};
  query.mask = TVIF_TEXT;
  query.hItem = item;
  query.pszText = text;
  query.cchTextMax = sizeof text;
  TreeView_GetItem(Tree(), &query);
  return text;
}

std::string CVuzLibTreeToolbar::GetSelectedPath() const { return PathOf(TreeView_GetSelection(Tree())); }

void CVuzLibTreeToolbar::OnExpanding(NMHDR *header, LRESULT *result)
{
  const auto *change = reinterpret_cast<NMTREEVIEWA *>(header);
  HTREEITEM item = change->itemNew.hItem;
  *result = 0;
  // Runs before the control opens the item, so the children put in here are the ones it then
  // shows. An item that already has children is left alone, as Expand would append a second set.
  if ((change->action & TVE_EXPAND) != 0 && !TreeView_GetChild(Tree(), item)) Expand(item);
}

// Collapsed items forget their children: the next expansion lists anew. The button stays
// for the next expansion.
void CVuzLibTreeToolbar::OnExpanded(NMHDR *header, LRESULT *result)
{
  const auto *change = reinterpret_cast<NMTREEVIEWA *>(header);
  *result = 0;
  // Only a collapse goes on; the children of an item that was just opened must stay.
  if ((change->action & TVE_COLLAPSE) == 0) return;
  HTREEITEM item = change->itemNew.hItem;
  DeleteChildren(item);
  TVITEMA button{};
  button.mask = TVIF_CHILDREN;
  button.hItem = item;
  button.cChildren = 1;
  TreeView_SetItem(Tree(), &button);
}

// Fills an item that has no children yet: the branches that insert directly append at the end
// without looking for existing items, so callers must have cleared it. The fixed roots are
// compared by handle, the groups are known by their parent, and what remains is told by its path.
// An item that fits none of these is left empty.
void CVuzLibTreeToolbar::Expand(HTREEITEM item)
{
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  HWND tree = Tree();
  if (item == _roots[RootLevel] || item == _roots[RootModel])
  {
    // The order matters: RefreshLists knows the groups only by position, 0 for textures, 1 for
    // materials and 2 for external references.
    for (UINT text : {IdsTextures, IdsMaterials, IdsExternal})
      InsertItem(item, TVI_LAST, ImageFolder, GStringRes.Get(text), nullptr, 0, true);
    RefreshLists(item, nullptr);
  }
  else if (item == _roots[RootLibrary])
    ListFolder(item, TextureRoot(), false);
  else if (item == _roots[RootModelFolder])
  {
    // While no document gives a folder, one item leading to the texture root stands in for the
    // listing. It carries that path, so expanding it arrives at the last branch below.
    if (_defaultFolder)
      InsertItem(item, TVI_LAST, ImageParentFolder, GStringRes.Get(IdsDefaultFolder), TextureRoot().c_str(), 0, true);
    else
      ListFolder(item, _modelFolder, true);
  }
  else if (item == _roots[RootSections])
    RequestSections();
  else if (HTREEITEM parent = TreeView_GetParent(tree, item);
           parent && (parent == _roots[RootLevel] || parent == _roots[RootModel]))
    RefreshLists(parent, item);
  else if (std::string path = PathOf(item); !path.empty())
  {
    // The item's image decides whether its listing offers a way up. An item with the parent-folder
    // image is listed together with its own parent, so the user can climb on level by level; other
    // folders are listed without one.
    TVITEMA query{};
    query.mask = TVIF_IMAGE;
    query.hItem = item;
    TreeView_GetItem(tree, &query);
    ListFolder(item, path, query.iImage == ImageParentFolder);
  }
  ::SetCursor(old);
}

// Appends one item for each entry, in the order the library returns them. Only the parent and
// subfolder kinds get an expand button, so files do not ask to be opened.
void CVuzLibTreeToolbar::ListFolder(HTREEITEM item, const std::string &folder, bool wantParent)
{
  std::vector<LibraryDirEntry> entries = ListLibraryFolder(folder, LibraryAllFilters, wantParent, TextureRoot());
  // A big folder fills the tree for a while: its entries count on the progress.
  ProgressBar<int> progress(int32_t(entries.size()));
  for (const LibraryDirEntry &entry : entries)
  {
    progress.AdvanceNext(1);
    bool folderKind = entry.kind == LibraryParentFolder || entry.kind == LibrarySubfolder;
    // The parent entry shows a fixed caption instead of its folder's name. Other entries show the
    // last part of their path: "C:\Tex\wood\oak.bmp" shows "oak.bmp".
    const char *text = entry.path.c_str();
    if (entry.kind == LibraryParentFolder)
      text = GStringRes.Get(398);
    else if (size_t slash = entry.path.find_last_of('\\'); slash != std::string::npos)
      text += slash + 1;
    InsertItem(item, TVI_LAST, LibraryKindImage(entry.kind), text, entry.path.c_str(), 0, folderKind);
  }
  // With nothing to list, the expand button is taken away, so that it does not promise children.
  if (entries.empty())
  {
    TVITEMA change{};
    change.mask = TVIF_CHILDREN;
    change.hItem = item;
    change.cChildren = 0;
    TreeView_SetItem(Tree(), &change);
  }
}

void CVuzLibTreeToolbar::RefreshForLevel()
{
  if (_hWnd) RefreshLists(_roots[RootLevel], nullptr);
}

void CVuzLibTreeToolbar::RefreshForObject()
{
  if (_hWnd) RefreshLists(_roots[RootModel], nullptr);
}

void CVuzLibTreeToolbar::RefreshForModel()
{
  RefreshForLevel();
  RefreshForObject();
}

// Gathers the levels to list, the active one for the level root and all of them for the model
// root, and passes them to the groups that are open. Without a model the list stays empty, and the
// open groups are merged with no names at all. A collapsed root has no groups, so nothing happens;
// its next expansion reads the model afresh.
void CVuzLibTreeToolbar::RefreshLists(HTREEITEM root, HTREEITEM expanding)
{
  std::vector<const ObjectData *> levels;
  const LODObject *model = GDocument ? GDocument->GetModel() : nullptr;
  if (model && model->NLevels() > 0)
  {
    if (root == _roots[RootLevel])
      levels.push_back(model->Active());
    else
      for (int32_t i = 0; i < model->NLevels(); ++i) levels.push_back(model->Level(i));
  }
  HWND tree = Tree();
  int index = 0;
  for (HTREEITEM group = TreeView_GetChild(tree, root); group && index < 3;
       group = TreeView_GetNextSibling(tree, group), ++index)
  {
    // While TVN_ITEMEXPANDING is being handled the group is not yet marked as expanded, so it is
    // named by the expanding argument instead. Closed groups are skipped because they are listed
    // anew when opened.
    bool expanded = (TreeView_GetItemState(tree, group, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    if (expanded || group == expanding) RefreshGroup(group, index, levels);
  }
}

// Collects the distinct texture or material names of all faces, then merges them into the group
// instead of rebuilding it. A thousand faces that use "wall.bmp" and "WALL.BMP" add a single name.
// Index 2 starts from the material names and replaces them with what those materials refer to.
void CVuzLibTreeToolbar::RefreshGroup(HTREEITEM group, int index, const std::vector<const ObjectData *> &levels)
{
  std::set<std::string, CaseLess> names;
  for (const ObjectData *level : levels)
    for (int32_t f = 0; f < level->NFaces(); ++f)
    {
      const auto &face = level->Face(f);
      names.insert(index == 0 ? face.texture.Data() : face.material.Data());
    }
  std::string root = TextureRoot();
  std::vector<std::string> ordered(names.begin(), names.end());
  // The names the material files refer to.
  if (index == 2) ordered = MaterialReferences(ordered, root);
  std::vector<ResListEntry> entries =
      ListNameSet(ordered, root, index == 1 ? ImageMaterial : ImageTexture, index == 0, &FileThere);
  TreeMerge merge{*this, Tree()};
  MergeChildren(merge, group, entries, _scratch);
}

// Walks up through the parents. The root counts as under itself, and a null item is under nothing.
bool CVuzLibTreeToolbar::IsUnder(HTREEITEM item, HTREEITEM root) const
{
  for (; item; item = TreeView_GetParent(Tree(), item))
    if (item == root) return true;
  return false;
}

void CVuzLibTreeToolbar::SetRootFolder(const char *documentPath)
{
  std::string folder;
  if (documentPath && *documentPath)
  {
    folder = LibraryParentPath(documentPath);
    // An unchanged folder returns early, so an open listing and its expanded subfolders are not
    // thrown away. The flag must be tested too: a document inside the texture root has the same
    // path as the default, but the tree shows a full listing instead of the single default item.
    if (!_defaultFolder && _stricmp(folder.c_str(), _modelFolder.c_str()) == 0) return;
    _modelFolder = folder, _defaultFolder = false;
  }
  else
  {
    std::string root = TextureRoot();
    // Still goes on when the texture root option has changed since the last call, even if the
    // default was already in use.
    if (_defaultFolder && _stricmp(root.c_str(), _modelFolder.c_str()) == 0) return;
    _modelFolder = root, _defaultFolder = true;
  }
  if (!_hWnd) return;
  HTREEITEM item = _roots[RootModelFolder];
  // A collapsed root needs no work, since its next expansion uses the values just stored. An open
  // one is emptied first because Expand only appends.
  if ((TreeView_GetItemState(Tree(), item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0) return;
  DeleteChildren(item);
  Expand(item);
}

int CVuzLibTreeToolbar::StateOf(HTREEITEM item) const
{
  // The control keeps the state image number in bits 12 to 15, so a state of 0x2000 gives 2. Zero
  // means that no state has been set yet, which is what UpdateSccStates looks for.
  return int((TreeView_GetItemState(Tree(), item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12);
}

void CVuzLibTreeToolbar::SetState(HTREEITEM item, int state)
{
  TreeView_SetItemState(Tree(), item, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
}

// Fills menu for the item and returns false when there is no item or the menu cannot be loaded.
// The item is remembered because a menu command brings only its id, not the item it was opened
// for.
bool CVuzLibTreeToolbar::BuildMenu(HTREEITEM item, CMenu &menu)
{
  _menuItem = item;
  if (!item || !menu.LoadPopupMenu(IDR_RESLIB_MENU, 0)) return false;
  ResMenuItem what;
  what.path = PathOf(item);
  what.hasPath = !what.path.empty();
  what.isExistingFolder = what.hasPath && FolderThere(what.path);
  what.isLevelOrModelRoot = item == _roots[RootLevel] || item == _roots[RootModel];
  what.isSectionsRoot = item == _roots[RootSections];
  SccFunctions *project = theApp.GetSccProject();
  what.sccProject = project != nullptr;
  if (project && what.hasPath)
  {
    // The state is asked for at once, starting at this item.
    SetState(item, 0);
    UpdateSccStates();
    what.sccState = StateOf(item);
  }
  ResMenuState state = ComputeResMenu(what);
  for (int32_t id : state.disabled) ::EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | MF_GRAYED);
  // The position in this array is the sort mode: 0 by texture, 1 by materials, 2 by flags, 3 by
  // count. Reordering it would move the check mark to the wrong command.
  const UINT sortIds[] = {ID_RESLIB_SORT_TEXTURE, ID_RESLIB_SORT_MATERIALS, ID_RESLIB_SORT_FLAGS, ID_RESLIB_SORT_COUNT};
  for (int mode = 0; mode < 4; ++mode)
    ::CheckMenuItem(menu, sortIds[mode], MF_BYCOMMAND | (mode == _sortMode ? MF_CHECKED : MF_UNCHECKED));
  ::SetMenuDefaultItem(menu, ID_RESLIB_OPEN, FALSE);
  // A submenu has no command id of its own, so the entries that open one are enabled or greyed by
  // position.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i)
    if (::GetSubMenu(menu, i)) ::EnableMenuItem(menu, UINT(i), MF_BYPOSITION | (state.sortEnabled ? MF_ENABLED : MF_GRAYED));
  return true;
}

void CVuzLibTreeToolbar::OnRightClick(NMHDR *, LRESULT *result)
{
  *result = 1;
  POINT at;
  ::GetCursorPos(&at);
  TVHITTESTINFO hit{};
  // The hit test needs tree coordinates and the popup needs screen coordinates, so the point is
  // converted in the copy only and at stays as it was.
  hit.pt = at;
  ::ScreenToClient(Tree(), &hit.pt);
  HTREEITEM item = TreeView_HitTest(Tree(), &hit);
  CMenu menu;
  // A click on empty space hits no item; BuildMenu then refuses and no menu appears.
  if (!BuildMenu(item, menu)) return;
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

// Editing a label renames the reference in the model instead.
void CVuzLibTreeToolbar::OnBeginLabelEdit(NMHDR *header, LRESULT *result)
{
  *result = 1;
  Rename(reinterpret_cast<NMTVDISPINFOA *>(header)->item.hItem);
}

// Without a source-control project there are no states to fill, so no timer ticks for them.
void CVuzLibTreeToolbar::StartSccTimer()
{
  // Setting a timer with the same id replaces it, so a folder of hundreds of insertions still
  // leaves one timer running.
  if (_hWnd && theApp.GetSccProject()) SetTimer(SccTimer, 1);
}

bool CVuzLibTreeToolbar::UpdateSccStates()
{
  SccFunctions *project = theApp.GetSccProject();
  HWND tree = Tree();
  // An item qualifies when it has a path, no state yet and neither of the folder images; roots and
  // groups drop out because they keep no path.
  auto qualifies = [&](HTREEITEM item) {
    TVITEMA query{};
    query.mask = TVIF_IMAGE | TVIF_PARAM | TVIF_STATE;
    query.stateMask = TVIS_STATEIMAGEMASK;
    query.hItem = item;
    return TreeView_GetItem(tree, &query) && IsPathData(query.lParam) && (query.state & TVIS_STATEIMAGEMASK) == 0 &&
           query.iImage != ImageFolder && query.iImage != ImageParentFolder;
  };
  // Depth first from the first root: an item, its children, then its next siblings.
  HTREEITEM first = nullptr;
  // The sibling is pushed before the child, so the child is popped first. Null handles may be
  // pushed and are skipped when popped.
  std::vector<HTREEITEM> stack{TreeView_GetRoot(tree)};
  while (project && !first && !stack.empty())
  {
    HTREEITEM item = stack.back();
    stack.pop_back();
    if (!item) continue;
    if (qualifies(item))
    {
      first = item;
      break;
    }
    stack.push_back(TreeView_GetNextSibling(tree, item));
    stack.push_back(TreeView_GetChild(tree, item));
  }
  if (!first)
  {
    // Stops the ticks once there is nothing to ask for; the next InsertItem starts them again if
    // there is a project.
    KillTimer(SccTimer);
    return false;
  }
  std::vector<HTREEITEM> batch;
  std::vector<std::string> paths;
  // A batch takes only later siblings of the first match, so it stays within one folder. If every
  // file gets a non-zero state, a folder of 40 files is done in three ticks of 16, 16 and 8; other
  // folders follow on later ticks.
  for (HTREEITEM item = first; item && batch.size() < size_t(SccBatch); item = TreeView_GetNextSibling(tree, item))
    if (qualifies(item)) batch.push_back(item), paths.push_back(PathOf(item));
  std::vector<const char *> files;
  // The pointers refer into the strings of paths, so they are taken only after that vector is
  // complete; growing it could move the strings.
  for (const std::string &path : paths) files.push_back(path.c_str());
  // Starts at zero, so a file the query does not fill in is treated as having status 0.
  std::vector<int32_t> status(files.size(), 0);
  project->QueryInfoFiles(files.data(), int32_t(files.size()), status.data());
  for (size_t i = 0; i < batch.size(); ++i) SetState(batch[i], SccStateFromStatus(uint32_t(status[i])));
  return true;
}

void CVuzLibTreeToolbar::OnTimer(UINT_PTR id)
{
  if (id == SccTimer) UpdateSccStates();
}

// A parent gets WM_DESTROY before its child windows go, so the tree still exists here. Its items
// are deleted now so that OnDeleteItem can free their paths, and the base class follows last.
void CVuzLibTreeToolbar::OnBarDestroy()
{
  KillTimer(SccTimer);
  TreeView_DeleteAllItems(Tree());
  CSideBar::OnDestroy();
}
