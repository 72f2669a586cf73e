#pragma once
// The document: the data a program edits, its file's path and title, and the views that
// show it. The single-document template makes it once and reuses it for every new or
// opened file; it is a command target that its views offer commands to.
//
// Whether a document may be closed or replaced is its own answer: IsModified says
// whether it holds unsaved changes (a program answers from its model, not from the flag
// kept here), and SaveModified asks the user to save, keep or cancel. The layer never
// drops a modified document without that question.

#include "classlib/windowsHeader.hpp"
#include "classlib/cmdTarget.hpp"
#include "classlib/runtimeClass.hpp"
#include "base/Strings/cString.hpp"

#include <vector>

class CView;
class CFrameWnd;
class CSingleDocTemplate;

class CDocument : public CCmdTarget
{
public:
  CSingleDocTemplate *_template = nullptr;

  CDocument() = default;
  ~CDocument() override;

  VX_DECLARE_MESSAGES();

  const CString &GetPathName() const { return _pathName; }
  const CString &GetTitle() const { return _title; }
  // The full path of the file; the title becomes its file name. With addToMRU the path
  // is entered first in the application's recent-file list.
  virtual void SetPathName(const char *path, bool addToMRU = true);
  // Sets the title and shows it in the frames' captions.
  virtual void SetTitle(const char *title);

  virtual BOOL IsModified() { return _modified; }
  void SetModifiedFlag(bool modified = true) { _modified = modified; }

  // A fresh empty document: clears the contents and the path.
  virtual BOOL OnNewDocument();
  // Reads the file; the base clears the contents (a program reads its format after
  // calling it). False leaves the document as the override left it.
  virtual BOOL OnOpenDocument(const char *path);
  // Writes the file; the base only clears the modified flag after the override wrote.
  virtual BOOL OnSaveDocument(const char *path);
  // Ends the document's frames (destroys them without asking) and clears the contents.
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}

  // The "may close" question: with unsaved changes, asks whether to save them (Yes
  // saves, No drops them, Cancel keeps the document); true when it may go.
  virtual BOOL SaveModified();
  // Asked before a frame showing the document closes.
  virtual BOOL CanCloseFrame(CFrameWnd *frame);
  // Asked before the template replaces the contents by a new or opened file. A document
  // that asks in its own OnNewDocument answers true here, so the user is asked once.
  virtual BOOL CanReplace() { return SaveModified(); }

  // Saves to the path, or asks for one when it is null; with replace the path becomes
  // the document's. False when cancelled or the write failed (nothing is replaced).
  BOOL DoSave(const char *path, bool replace = true);
  // File Save: to the document's path, or Save As when it has none.
  BOOL DoFileSave();

  // Views: each view enters itself when it is created and leaves when it is destroyed.
  void AddView(CView *view);
  void RemoveView(CView *view);
  const std::vector<CView *> &GetViews() const { return _views; }
  // Tells every view but the sender of a change (OnUpdate with the hint).
  void UpdateAllViews(CView *sender, LPARAM hint = 0);
  // The frame of the first view, or null.
  CFrameWnd *GetFirstFrame() const;

  void OnFileSave();
  void OnFileSaveAs();
  void OnFileClose();

protected:
  // Asks the question in a Yes/No/Cancel box: Yes saves (true when it did), No drops the
  // changes (true), Cancel keeps the document (false). SaveModified words it; a document
  // may word it its own way and still ask through here.
  BOOL AskToSave(const char *question);

  CString _pathName;
  CString _title;
  bool _modified = false;
  std::vector<CView *> _views;
};
