#pragma once
// The texture library bar ("List of Textures", id 32775): the textures of a library folder
// by group, or of the active level ("#This object"), in an owner-drawn list. Path chooses
// the folder, Cut and Paste move entries between groups (kept in the folder's
// "textures.tlb"), Prev switches to taller items. Ctrl + double-click selects the faces of a
// texture (one undoable step); a double-click in Edit Texture loads the texture into the
// active view's current background image. The data live in tools/texlib/.

#include "shell/bars/sideBar.hpp"
#include "shell/bars/texPrewWin.hpp"
#include "shell/bars/texPreview.hpp"
#include "tools/texlib/texLibrary.hpp"

#include <string>

class CTexList : public CSideBar
{
public:
  static constexpr UINT TemplateId = 134;
  // The delayed refresh of "#This object" after edits.
  static constexpr UINT_PTR ObjectTimer = 1234;

  VX_DECLARE_MESSAGES();

  // Creates the bar at the left edge and sets it up: the library folder from option 1002,
  // its "textures.tlb", the combo text from "TexList"/"DefLibrary".
  bool Create(CFrameWnd *frame);
  // The tips of the bar's picture buttons.
  HWND ButtonTips() const { return _tips; }
  // Frame command 103: scan the folder, fill the list and the combo box.
  void Rescan();
  // The object library from the document's active level; delayed, it waits 1000 ms (a new
  // request replaces a pending one) and then takes the level active at that moment.
  void LoadObjectTextures(bool clear, bool delayed);
  // Reads and clears the flag that a thumbnail was skipped (the frame's tick redraws).
  bool TakeThumbnailSkipped();
  // Whether a folder scan runs (it pumps messages); StopScan ends its pumping at once, so
  // that nothing handled behind the scan can destroy the bar under it.
  bool IsScanning() const { return _scanning; }
  void StopScan() { _scanning = false; }

  void SetLibraryFolder(const std::string &folder);
  const std::string &GetLibraryFolder() const { return _folderPath; }
  void FillList();
  void FillLibraryCombo();
  std::string ComboText() const;
  void SetComboText(const char *text);
  const TexFolderLibrary &FolderLibrary() const { return _folder; }
  const CTexPreviewData &Thumbnails() const { return _thumbnails; }
  const CTexPrewWin &PreviewWindow() const { return _previewWindow; }
  // Whether a thumbnail may be decoded now: no key or mouse-move input waits.
  static bool MayLoadThumbnail();

  void OnPath();
  void OnCut();
  void OnPaste();
  void OnPreview();
  void OnComboEdit();
  void OnComboSelect();
  void OnListDoubleClick();
  // What a double-click on the item does with the modifier state given.
  void ActivateItem(int index, bool ctrl);

  void OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler) override;
  BOOL PreTranslateMessage(MSG *msg) override;

protected:
  void OnDrawItem(int id, DRAWITEMSTRUCT *draw);
  void OnMeasureItem(int id, MEASUREITEMSTRUCT *measure);
  void OnTimer(UINT_PTR id);
  void OnBarSize(UINT type, int cx, int cy);
  void OnBarDestroy();

private:
  // Writes the old folder's "textures.tlb" when changed, takes the new folder and reads
  // it anew.
  void RebuildFor(const std::string &folder);
  // Reads the folder's files with the progress bar in place of the list; waiting messages
  // are handled after each file, so the bar is disabled meanwhile.
  void ScanWithProgress();
  static void OnScanProgress(void *self, int32_t count);
  int ItemHeight() const;

  TexFolderLibrary _folder;
  TexObjectLibrary _object;
  CTexPreviewData _thumbnails;
  CTexPrewWin _previewWindow;
  std::string _folderPath;
  bool _preview = false;
  bool _thumbnailSkipped = false;
  bool _scanning = false;
  // The buttons' pictures (Path, Cut, Paste, Prev), freed with the bar, and the tips that
  // give each picture its button's text.
  HBITMAP _pictures[4] = {};
  HWND _tips = nullptr;

  void ShowButtonPictures();
};
