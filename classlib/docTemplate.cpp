// The single-document template: making the document, frame and views, new and open.
#include "classlib/docTemplate.hpp"

#include "classlib/application.hpp"
#include "classlib/document.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"
#include "classlib/view.hpp"

#include "base/Debugging/diag.hpp"

#include <vector>

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass *documentClass,
                                       const CRuntimeClass *frameClass, const CRuntimeClass *viewClass)
  : _resourceId(resourceId), _documentClass(documentClass), _frameClass(frameClass), _viewClass(viewClass)
{
  _docString.LoadString(resourceId);
}

CSingleDocTemplate::~CSingleDocTemplate()
{
  if (_frame)
    _frame->_docTemplate = nullptr;
  if (_document)
  {
    _document->_template = nullptr;
    delete _document;
  }
}

bool CSingleDocTemplate::GetDocString(CString &part, DocStringIndex index) const
{
  part = "";
  const char *start = _docString;
  for (int i = 0; i < index; ++i)
  {
    while (*start && *start != '\n')
      ++start;
    if (!*start)
      return false;
    ++start;
  }
  const char *end = start;
  while (*end && *end != '\n')
    ++end;
  part = std::string(start, end).c_str();
  return !part.IsEmpty();
}

CString CSingleDocTemplate::GetFilter() const
{
  // Parts end with a zero each and the list with a second one; a CString cannot hold
  // them, so '|' marks them here and the file dialog's caller swaps them.
  CString name, ext, filter;
  if (GetDocString(name, FilterName) && GetDocString(ext, FilterExt))
    filter.Format("%s|*%s|", static_cast<const char *>(name), static_cast<const char *>(ext));
  CString all;
  all.Format("%sAll files (*.*)|*.*|", static_cast<const char *>(filter));
  return all;
}

void CSingleDocTemplate::RemoveDocument(CDocument *document)
{
  if (_document == document)
    _document = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument *document)
{
  CString title;
  if (!GetDocString(title, DocName))
    title = "Untitled";
  document->SetTitle(title);
}

CDocument *CSingleDocTemplate::CreateNewDocument()
{
  auto *document = dynamic_cast<CDocument *>(_documentClass ? _documentClass->CreateObject() : nullptr);
  if (!document)
  {
    DiagError("The document template's document class makes no document");
    return nullptr;
  }
  document->_template = this;
  _document = document;
  return document;
}

CFrameWnd *CSingleDocTemplate::CreateNewFrame(CDocument *document)
{
  CCmdTarget *object = _frameClass ? _frameClass->CreateObject() : nullptr;
  auto *frame = dynamic_cast<CFrameWnd *>(object);
  if (!frame)
  {
    delete object;
    DiagError("The document template's frame class makes no frame");
    return nullptr;
  }
  CCreateContext context;
  context._newViewClass = _viewClass;
  context._currentDoc = document;
  context._template = this;
  context._currentFrame = frame;
  frame->_docTemplate = this;
  _frame = frame;
  // A frame whose window failed after it existed has deleted itself and cleared _frame.
  if (!frame->LoadFrame(_resourceId, WS_OVERLAPPEDWINDOW, nullptr, &context))
  {
    if (_frame == frame && !frame->_hWnd)
    {
      _frame = nullptr;
      delete frame;
    }
    return nullptr;
  }
  return frame;
}

CDocument *CSingleDocTemplate::OpenDocumentFile(const char *path, bool makeVisible)
{
  CDocument *document = _document;
  bool created = false;
  if (document)
  {
    // The user may keep the changes, or cancel and keep the document as it is.
    if (!document->CanReplace())
      return nullptr;
  }
  else
  {
    document = CreateNewDocument();
    if (!document)
      return nullptr;
    created = true;
  }
  bool frameCreated = false;
  CFrameWnd *frame = _frame;
  if (!frame)
  {
    frame = CreateNewFrame(document);
    if (!frame)
    {
      if (created)
        delete document;
      return nullptr;
    }
    frameCreated = true;
  }
  CWinApp *app = GetApp();
  if (app && !app->_mainWnd)
    app->_mainWnd = frame;

  bool ok;
  if (!path)
  {
    // A document that refuses the new one (the user cancelled its question) keeps its
    // model, and so the name the caption shows.
    CString previousTitle = document->GetTitle();
    SetDefaultTitle(document);
    ok = document->OnNewDocument() != FALSE;
    if (!ok && !created)
      document->SetTitle(previousTitle);
  }
  else
  {
    WaitCursor wait;
    ok = document->OnOpenDocument(path) != FALSE;
    if (ok)
      document->SetPathName(path, true);
  }
  if (!ok)
  {
    // A frame made for this document alone goes with it.
    if (frameCreated)
    {
      if (app && app->_mainWnd == frame)
        app->_mainWnd = nullptr;
      frame->DestroyWindow();
    }
    if (created && _document == document)
      delete document;
    return nullptr;
  }
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}

void CSingleDocTemplate::InitialUpdateFrame(CFrameWnd *frame, CDocument *document, bool makeVisible)
{
  frame->InitialUpdateFrame(document, makeVisible);
}
