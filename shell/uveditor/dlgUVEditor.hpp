#pragma once
// The UV editor window: a top-level frame with the editor's menu (457), tool bar (189), a tab
// per UV set of the active level and the UV view inside the tab control. It turns menus,
// buttons, short-cuts and the view's events into UVEditorSession calls, so every change is one
// "Edit UVMap" step of the document's interpreter; UV-set commands, undo and redo are the
// document's own. The frame owns one UVEditorWindow for the program's run (installed at
// start-up by InstallUVEditor); each opening makes a fresh DlgUVEditor, which deletes itself
// when its window goes, after storing its placement and alpha checker.

#include "shell/app/hotKeyCfgDlg.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/uveditor/uvEditorDialogs.hpp"
#include "shell/uveditor/uvEditorView.hpp"
#include "tools/uv/uvEditorLogic.hpp"
#include "tools/uv/uvEditorSession.hpp"

#include "classlib/frameWnd.hpp"
#include "classlib/toolBar.hpp"

#include <memory>
#include <string>
#include <vector>

class DocumentCore;
class UVEditorWindow;

class DlgUVEditor : public CFrameWnd,
                    public IUVEditorViewEvent,
                    public IDlgUVTexturePropNotify,
                    public IDlgUVManualTransform,
                    public IShortcutOwner
{
public:
  static constexpr const char *Section = "UVEditor";
  static constexpr int32_t CaptionId = 465, SetTabId = 463, BadBitmapId = 464, TextureFilterId = 244,
                           MaterialFilterId = 326;
  // The options it reads: the texture folder, View background LOD, Show background LOD in UV.
  static constexpr int32_t OptTextureRoot = 1002, OptViewBackgroundLevel = 1005, OptShowBackgroundInUV = 1018;

  explicit DlgUVEditor(UVEditorWindow *owner);
  ~DlgUVEditor() override;

  // The window with its bars, tabs and view at the stored placement; false when it could
  // not be made.
  bool CreateEditor();
  // Binds the document and, while the window exists, refills the tabs and reloads.
  void SetDocument(DocumentCore *document);

  UVEditorView &View() { return _view; }
  UVEditorSession *Session() { return _session.get(); }
  const std::vector<RString> &Filter() const;
  HWND Tabs() const { return _tabs; }
  const std::string &BackgroundPath() const { return _backgroundPath; }
  bool AlphaChecker() const { return _alphaChecker; }
  // Whether the command is enabled now, and whether it shows checked.
  bool IsEnabled(UINT id) const;
  bool IsChecked(UINT id) const;
  // The filter menus' entries as the last popup or command built them.
  const std::vector<UVFilterEntry> &Entries() const { return _entries; }
  void BuildFilterList();
  void LoadRecords();
  void LoadBackgroundTexture(const char *path);
  void RefreshBackground();
  void UpdateTitle();

  // The view's events.
  void OnSelectionChanged() override;
  void OnRecordsEdited(const UVRecords &records) override;
  void OnVerticesEdited(const UVRecords &records, const int32_t *vertexRefs, int32_t count) override;
  // The texture-lightness dialog's slots.
  int32_t GetBrightness() override { return _brightness; }
  int32_t GetContrast() override { return _contrast; }
  bool IsBlackOnWhite() override { return _view.State().blackOnWhite; }
  void SetBrightness(int32_t value) override;
  void SetContrast(int32_t value) override;
  void ResetLightness() override;
  void SetBlackOnWhite(bool on) override;
  void ApplyManualTransform(const UVManualTransform &parameters, bool preview) override;
  // The short-cut dialog's owner: this window, its table and menu.
  HWND GetShortcutWindow() override { return _hWnd; }
  HACCEL GetShortcutTable() override { return GetDefaultAccelerator(); }
  HMENU GetShortcutMenu() override { return ::GetMenu(_hWnd); }
  void SetShortcutTable(const ACCEL *entries, int count) override;

  HACCEL GetDefaultAccelerator() override { return _userTable ? _userTable : _defaultTable; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

private:
  void RunCommand(UINT id);
  void LayOut();
  void FillTabs();
  void ActivateTab(int32_t index);
  void OnInitPopup(HMENU popup);
  void FillFilterSubmenu(HMENU menu, int32_t kind);
  void ChooseEntry(int32_t index);
  void ClearFilter();
  void PopUpSubmenuHolding(UINT id);
  void BrowseNewFilter(bool texture);
  // The material editor makes a new material in the document's folder + "data"; it
  // becomes the only filter name.
  void CreateMaterial();
  void BrowseTexture();
  void Export();
  void StorePlacement();
  void LoadStoredHotkeys();
  void UpdateToolBar();
  const char *Option(int32_t id) const;
  std::string TextureRoot() const { return Option(OptTextureRoot); }

  UVEditorWindow *_owner;
  DocumentCore *_document = nullptr;
  UVEditorView _view;
  CToolBar _toolBar;
  HWND _tabs = nullptr;
  std::unique_ptr<UVEditorSession> _session;
  std::vector<UVFilterEntry> _entries;
  std::string _backgroundPath;
  std::string _firstCaption;
  bool _alphaChecker = false;
  bool _backgroundLevelShown = false;
  bool _sizing = false;
  int32_t _brightness = 50, _contrast = 50;
  // The colours of the document's groups in the view's mode, filled at every reload.
  uint32_t _groupColours[16] = {};
  DlgUVTextureProp _textureProp{this};
  DlgUVManualTransform _manualTransform{this};
  CHotKeyCfgDlg _hotKeys;
  HACCEL _defaultTable = nullptr;
  HACCEL _userTable = nullptr;
};

// The frame's UV editor for the program's run: the window of the current opening, if any.
class UVEditorWindow final : public IUVEditorWindow
{
public:
  void Open(DocumentCore *document) override;
  void Refresh(DocumentCore *document) override;
  void Destroy() override;
  // The window of this opening, null while none is open.
  DlgUVEditor *Window() const { return _window; }
  void Forget(DlgUVEditor *window)
  {
    if (_window == window) _window = nullptr;
  }

private:
  DlgUVEditor *_window = nullptr;
};

// The UV editor the frame opens with "UV Editor..." (33522) and the document refreshes;
// InstallUVEditor (declared with GUVEditorWindow) makes it the frame's.
UVEditorWindow &GetUVEditorWindow();
