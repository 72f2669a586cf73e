#pragma once
// The resource library bar ("Resources", id 33286): a tree of the textures and materials of
// the active level and of the model, the model's folder and the whole texture library as
// folders of typed files, and the model's sections. Folders are read when expanded and
// forgotten when collapsed; the lists of the level and the model are merged in place so
// that expanded items stay expanded. A timer fills in the source-control state of file
// items, at most 16 per tick. The rules live in tools/reslib/.

#include "shell/bars/sideBar.hpp"
#include "classlib/imageList.hpp"
#include "tools/reslib/resLibrary.hpp"
#include "tools/reslib/resSections.hpp"

#include <string>
#include <vector>

class CMenu;
class ObjectData;

class CVuzLibTreeToolbar : public CSideBar
{
public:
  static constexpr UINT TemplateId = 384;
  static constexpr UINT_PTR SccTimer = 1023;
  static constexpr int SccBatch = 16;
  enum Root
  {
    RootLevel,
    RootModel,
    RootModelFolder,
    RootLibrary,
    RootSections,
    RootCount
  };

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  // The model's folder from the document's path ("" while it has none: the texture root).
  void SetRootFolder(const char *documentPath);
  // Refresh the lists under "Current LOD" and "Current Model" that are expanded, from the
  // document's active level and model as they are now (no level is kept for later: it
  // could be gone by then).
  void RefreshForLevel();
  void RefreshForObject();
  // Both of them.
  void RefreshForModel();
  // The path of the selected item, "" when it has none.
  std::string GetSelectedPath() const;
  // Fills "Sections" (while it is expanded) from the active level's sections, sorted by
  // their texts in the current sort mode.
  void ListDocumentTextures(const std::vector<ResSection> &sections);
  int32_t SortMode() const { return _sortMode; }

  // What the context menu's command does for the item.
  void RunCommand(UINT id, HTREEITEM item);
  // Replaces the item's reference by the new path in the model (in every level under
  // "Current Model", else in the active one), as one action.
  void RenameReference(HTREEITEM item, const std::string &replacement);
  // A double-click on the item with the keys held.
  void ActivateItem(HTREEITEM item, bool ctrl, bool shift);
  // Dragging a file item: begins at the screen point (false for folders and missing
  // files), ends at another, where a view takes a proxy or the file's "Load / Use".
  bool BeginDragItem(HTREEITEM item, POINT screen);
  void EndDragAt(POINT screen);
  bool Dragging() const { return _dragItem != nullptr; }

  // Starts the shell's file explorer with the command line; tests install their own.
  using ExploreLauncher = bool (*)(const char *commandLine);
  static ExploreLauncher SetExploreLauncher(ExploreLauncher launcher);

  HWND Tree() const;
  HTREEITEM RootItem(Root root) const { return _roots[root]; }
  // The full path an item keeps, "" for items without one.
  std::string PathOf(HTREEITEM item) const;
  // The text an item shows.
  std::string TextOf(HTREEITEM item) const;
  // The context menu for the item as a right click builds it (menu 386's first submenu).
  bool BuildMenu(HTREEITEM item, CMenu &menu);
  // One tick of the source-control timer: asks for the states of the next batch of file
  // items without one; false (and the timer stops) when none is left or there is no project.
  bool UpdateSccStates();
  int StateOf(HTREEITEM item) const;

  BOOL PreTranslateMessage(MSG *msg) override;

  // Items of the tree; the data of a path item is a heap copy of its path.
  HTREEITEM InsertItem(HTREEITEM parent, HTREEITEM after, int32_t image, const char *text, const char *path,
                       LPARAM data, bool children);
  void DeleteChildren(HTREEITEM item);

protected:
  void OnExpanding(NMHDR *header, LRESULT *result);
  void OnExpanded(NMHDR *header, LRESULT *result);
  void OnDeleteItem(NMHDR *header, LRESULT *result);
  void OnRightClick(NMHDR *header, LRESULT *result);
  void OnBeginLabelEdit(NMHDR *header, LRESULT *result);
  void OnDoubleClick(NMHDR *header, LRESULT *result);
  void OnBeginDrag(NMHDR *header, LRESULT *result);
  void OnMenuCommand(UINT id);
  void OnDragMove(UINT flags, POINT at);
  void OnDragEnd(UINT flags, POINT at);
  void OnTimer(UINT_PTR id);
  void OnBarDestroy();

private:
  void Expand(HTREEITEM item);
  void ListFolder(HTREEITEM item, const std::string &folder, bool wantParent);
  void RefreshLists(HTREEITEM root, HTREEITEM expanding);
  void RefreshGroup(HTREEITEM group, int index, const std::vector<const ObjectData *> &levels);
  bool IsUnder(HTREEITEM item, HTREEITEM root) const;
  void SetState(HTREEITEM item, int state);
  void StartSccTimer();
  bool IsExpanded(HTREEITEM item) const;
  void RequestSections();
  void Open(const std::string &path);
  void Explore(const std::string &path);
  void LoadUse(const std::string &path);
  void SelectInObject(const std::string &path);
  void CreateProxy(const std::string &path);
  void Rename(HTREEITEM item);
  void CreateMaterial(HTREEITEM item, const std::string &folder);
  void SelectUnmapped(bool material);
  void SelectSection(HTREEITEM item, bool add);
  void RunScc(UINT id, HTREEITEM item);
  void GetLatest(const std::string &path);

  HTREEITEM _roots[RootCount] = {};
  std::string _modelFolder;
  bool _defaultFolder = true;
  HTREEITEM _menuItem = nullptr;
  int32_t _sortMode = 0;
  HTREEITEM _dragItem = nullptr;
  std::string _dragPath;
  HIMAGELIST _dragImage = nullptr;
  CImageList _images;
  CImageList _states;
  ResMergeScratch<HTREEITEM> _scratch;
};
