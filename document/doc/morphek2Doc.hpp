#pragma once
// The editor's one document (Windows): the class library's document over the document
// core. The single-document template makes it; a process-wide pointer (GDocument) lets
// the views, bars, tools and scripts reach the model. The roads are the core's; this
// class ties them to the class library's (new, open, save, the close question) so that
// the user is asked once, from the model's changed flag, and shows the questions and
// messages in message boxes. It is the command target of the document's commands and
// sets the document's menu items when a popup opens (the frame calls UpdateMenuPopup
// after the update handlers ran).

// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/docCore.hpp"
#include "model/lodObject.hpp"
#include "classlib/document.hpp"
#include "classlib/runtimeClass.hpp"

#include <memory>

class WaitCursor;

class CCmdUI;
class CView;

class CMorphek2Doc : public CDocument, public DocumentCore, private IDocumentUi
{
  VX_DECLARE_DYNCREATE();
  VX_DECLARE_MESSAGES();

public:
  CMorphek2Doc();
  ~CMorphek2Doc() override;

  // The class library's roads.
  // Asks (plug-ins, the unsaved model), then replaces the model by an empty one.
  BOOL OnNewDocument() override;
  // A new document, then the file loaded into it: true once the new document exists,
  // also when the file could not be loaded or is kept for the first tick of the frame
  // (the document is then empty and untitled).
  BOOL OnOpenDocument(const char *path) override;
  BOOL OnSaveDocument(const char *path) override;
  // The model's changed flag, not the class library's.
  BOOL IsModified() override;
  // The close question (string 146), asked once.
  BOOL SaveModified() override;
  // New and Open ask in OnNewDocument; the template must not ask before.
  BOOL CanReplace() override { return TRUE; }
  // The template names the document after a file it opened; a file that could not be
  // loaded leaves the document untitled.
  void SetPathName(const char *path, bool addToMRU = true) override;

  // The commands of the document's message map.
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileClose();
  void OnEditUndo();
  void OnEditRedo();
  void OnUpdateEditUndo(CCmdUI *ui);
  void OnUpdateEditRedo(CCmdUI *ui);
  void OnRefresh();
  void OnViewsChanged();
  void OnChangeNoticeCommand();
  void OnViewerUpdateNow();
  void OnNothing() {}
  void OnUpdateStatusPane(CCmdUI *ui);
  // Source control (33391 to 33416); the items follow SccMenuRule.
  void OnSccGetLatest() { SccGetLatestVersion(); }
  void OnSccSaveCheckIn() { SccSaveAndCheckIn(); }
  void OnSccUndoCheckOut() { SccUndoCheckOut(); }
  void OnSccCheckOut() { SccCheckOut(); }
  void OnSccShowHistory() { SccShowHistory(); }
  void OnSccOpen() { SccOpenFromSourceControl(); }
  void OnSccRedoCheckOut() { SccRedoCheckOut(); }
  void OnUpdateScc(CCmdUI *ui);

  // The imports and exports; the copy into the preset folder is enabled while the
  // folder of option 1022 exists.
  void OnImportObj();
  void OnImportAnimation();
  void OnImportMotionCapture();
  void OnImportBvh();
  void OnExportMda() { ExportMda(); }
  void OnExportOldVersion() { ExportOldVersion(); }
  void OnSaveToPreset() { SaveToPresetFolder(); }
  void OnExportQzTXT() { ExportUniversalTextAsked(); }
  void OnImportQzTXT() { ImportUniversalTextAsked(); }
  void OnUpdateSaveToPreset(CCmdUI *ui);

  // The editing commands (morphek2DocEditing_win.cpp); most go straight to the core.
  // The local axis popup at the cursor (tool-bar button 33502).
  void OnLocalAxisPopup();
  // Selection with Local Axis: the proxy name dialog, then the core.
  void OnSelectionWithLocalAxis();
  void OnMoveFaces(UINT id);
  void OnMerge();
  void OnMergeAsSelection();
  void OnTransform2D(UINT id);
  void OnTransformPoints(UINT id);
  void OnCreateProxy();
  void OnTransformSwitch(UINT id);
  void OnSimpleCommand(UINT id);
  void OnSelectionStore(UINT id);
  // Hide, Unhide, Lock, Unlock, Deselect, Invert Selection (32865-32870) and Select All.
  void OnSelectionOperation(UINT id);
  void OnSelectAll();
  void OnExtrude();
  void OnShape();
  void OnActivateUVSet(UINT id);
  // Delete Active and Change ID are off while set 0 is active.
  void OnUpdateUVSetEdit(CCmdUI *ui);
  void OnUpdateFreezeAnimation(CCmdUI *ui);
  // Auto (Center && Zoom): Zoom to Drawing in every view, one after another.
  void OnAutoCenterZoom();
  // The check marks and enabling of the frame's, Use Pin's, the recording's and the
  // switches' items.
  void OnUpdateDocumentSwitch(CCmdUI *ui);

  // Sets the items of an opened popup from the active level and the frame (see
  // menuState.hpp); items of other commands are left as the update handlers set them.
  // The UV-set popup is rebuilt instead.
  void UpdateMenuPopup(HMENU popup);
  // The UV-set popup (the one holding Add, 33519) lists the active level's sets instead.
  void RebuildUVSetPopup(HMENU popup);

  // The proxy file the user picks for a missing one, on a thread of its own; the
  // user-interface thread answers sent messages meanwhile and leaves posted ones queued.
  std::string AskForProxyFile(const std::string &path) override;

protected:
  bool BaseNewDocument() override;
  void SetBasePathName(const char *path) override;
  // An untitled model is named by the title the caption shows ("Untitled").
  std::string QuestionName() const override;
  void OnViewsUpdate(void *sender, intptr_t hint) override;
  void RepaintNow() override;
  void ShowWaitCursor(bool on) override;
  bool AskSccCheckIn(SccCheckInChoice &choice) override;
  // The question over the first view; "Get Latest Version" goes to the main frame.
  void ShowGetLatestQuestion() override;
  void OnSccWalkEnded(bool completed) override;

private:
  Answer Ask(int32_t stringId, const char *argument, Kind kind) override;
  void Tell(int32_t stringId, const char *argument, const char *detail, Kind kind) override;
  void FocusActiveView();

  // Set while OnOpenDocument's load failed or was deferred, until the template names the
  // document.
  bool _loadFailed = false;
  std::unique_ptr<WaitCursor> _waitCursor;
};

// The one document, null while none exists.
extern CMorphek2Doc *GDocument;
