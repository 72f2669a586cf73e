// The document: path and title, the save question, saving, and the view list.
#include "classlib/document.hpp"

#include "classlib/application.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/view.hpp"

#include <algorithm>

// Routes the Save, Save As and Close commands and keeps the view list and each view's back pointer
// in step. Both save commands end in DoSave, which changes path and title only after
// OnSaveDocument succeeds. OnFileClose asks through SaveModified before clearing anything, while
// OnCloseDocument destroys the frames without asking, so its caller must have settled unsaved
// changes.
VX_MESSAGES(CDocument, CCmdTarget,
  Msg::Command(kIdFileSave, &CDocument::OnFileSave),
  Msg::Command(kIdFileSaveAs, &CDocument::OnFileSaveAs),
  Msg::Command(kIdFileClose, &CDocument::OnFileClose))

CDocument::~CDocument()
{
  // Views that outlive their document must not reach it.
  for (CView *view : _views)
    view->_document = nullptr;
  if (_template && _template->GetDocument() == this)
    _template->RemoveDocument(this);
}

void CDocument::SetPathName(const char *path, bool addToMRU)
{
  char full[MAX_PATH];
  char *name = nullptr;
  DWORD length = ::GetFullPathNameA(path, MAX_PATH, full, &name);
  // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small; either
  // way the path is kept as given.
  _pathName = (length > 0 && length < MAX_PATH) ? full : path;
  const char *title = _pathName;
  // The title is what follows the last separator: "C:\maps\a.txt" gives "a.txt", and a path ending
  // in a separator gives an empty title.
  for (const char *c = _pathName; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':')
      title = c + 1;
  SetTitle(title);
  if (addToMRU)
    if (CWinApp *app = GetApp())
      app->AddToRecentFileList(_pathName);
}

void CDocument::SetTitle(const char *title)
{
  _title = title ? title : "";
  for (CView *view : _views)
    if (CFrameWnd *frame = view->GetParentFrame())
      frame->OnUpdateFrameTitle();
}

BOOL CDocument::OnNewDocument()
{
  DeleteContents();
  _pathName = "";
  SetModifiedFlag(false);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char *)
{
  DeleteContents();
  SetModifiedFlag(false);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char *)
{
  SetModifiedFlag(false);
  return TRUE;
}

void CDocument::OnCloseDocument()
{
  // Destroying a frame destroys its views, which leave the list.
  std::vector<CFrameWnd *> frames;
  // Frames are gathered first, each once, because destroying one shrinks _views and would break
  // this loop, and two views may share a frame.
  for (CView *view : _views)
    if (CFrameWnd *frame = view->GetParentFrame(); frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
      frames.push_back(frame);
  for (CFrameWnd *frame : frames)
    frame->DestroyWindow();
  DeleteContents();
}

BOOL CDocument::SaveModified()
{
  if (!IsModified())
    return TRUE;
  CString name = _pathName.IsEmpty() ? _title : _pathName;
  if (name.IsEmpty())
    name = "Untitled";
  CString text;
  text.Format("Save changes to %s?", static_cast<const char *>(name));
  return AskToSave(text);
}

BOOL CDocument::AskToSave(const char *question)
{
  switch (ShowMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION))
  {
  case IDYES:
    // Yes permits closing only if the save succeeded; a cancelled file prompt or failed write
    // returns FALSE and keeps the document.
    return DoFileSave();
  case IDNO:
    return TRUE;
  default:
    return FALSE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd *) { return SaveModified(); }

BOOL CDocument::DoSave(const char *path, bool replace)
{
  CString target = path ? path : "";
  if (target.IsEmpty())
  {
    CWinApp *app = GetApp();
    // The prompt starts from the current path, or from the title if there is none.
    target = _pathName.IsEmpty() ? _title : _pathName;
    if (!app || !app->DoPromptFileName(target, false, _template))
      return FALSE;
  }
  if (!OnSaveDocument(target))
    return FALSE;
  if (replace)
    SetPathName(target, true);
  return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(_pathName.IsEmpty() ? nullptr : static_cast<const char *>(_pathName)); }

void CDocument::AddView(CView *view)
{
  if (std::find(_views.begin(), _views.end(), view) == _views.end())
    _views.push_back(view);
  view->_document = this;
}

void CDocument::RemoveView(CView *view)
{
  std::erase(_views, view);
  // A view already attached to another document keeps that link.
  if (view->_document == this)
    view->_document = nullptr;
}

void CDocument::UpdateAllViews(CView *sender, LPARAM hint)
{
  // A view may leave the list while it updates (a pane closed); go over a copy.
  std::vector<CView *> views = _views;
  // The live list is searched by pointer value before the call, so a view removed by an earlier
  // OnUpdate is never dereferenced.
  for (CView *view : views)
    if (view != sender && std::find(_views.begin(), _views.end(), view) != _views.end())
      view->OnUpdate(sender, hint);
}

CFrameWnd *CDocument::GetFirstFrame() const { return _views.empty() ? nullptr : _views.front()->GetParentFrame(); }

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

void CDocument::OnFileClose()
{
  // A single document is never deleted: closing makes it a fresh empty one.
  if (!SaveModified())
    return;
  // OnNewDocument clears the path but not the title, so the title is reset separately.
  if (_template)
    _template->SetDefaultTitle(this);
  OnNewDocument();
  UpdateAllViews(nullptr);
}
