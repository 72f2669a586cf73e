#pragma once
// The single-document template: it ties a document class, a frame class and a view class
// (run-time classes, runtimeClass.hpp) to one resource id — the frame's menu,
// accelerators and icon, and the document string — and holds the program's one document.
//
// The document string is newline-separated parts: the window title, the document name
// (the title of a new document), the name for File New, the filter name, the extension
// (".mrk"), the registry file type ("Vorlix.Document") and its readable name.
//
// OpenDocumentFile(null) makes a new document, OpenDocumentFile(path) opens the file;
// both reuse the one document and the one frame once they exist, after the document
// agreed to be replaced (CDocument::CanReplace).

#include "classlib/windowsHeader.hpp"
#include "classlib/runtimeClass.hpp"
#include "base/Strings/cString.hpp"

class CDocument;
class CFrameWnd;
class CView;

// What a frame needs to make its client: the class of the views, the document they
// show, and the template.
struct CCreateContext
{
  const CRuntimeClass *_newViewClass = nullptr;
  CDocument *_currentDoc = nullptr;
  class CSingleDocTemplate *_template = nullptr;
  CFrameWnd *_currentFrame = nullptr;
};

class CSingleDocTemplate
{
public:
  enum DocStringIndex
  {
    WindowTitle,
    DocName,
    FileNewName,
    FilterName,
    FilterExt,
    RegFileTypeId,
    RegFileTypeName,
  };

  UINT _resourceId;
  const CRuntimeClass *_documentClass;
  const CRuntimeClass *_frameClass;
  const CRuntimeClass *_viewClass;

  // The document string is read from the string table entry resourceId.
  CSingleDocTemplate(UINT resourceId, const CRuntimeClass *documentClass, const CRuntimeClass *frameClass,
                     const CRuntimeClass *viewClass);
  ~CSingleDocTemplate();
  CSingleDocTemplate(const CSingleDocTemplate &) = delete;
  CSingleDocTemplate &operator=(const CSingleDocTemplate &) = delete;

  // A part of the document string; false (and empty) when missing.
  bool GetDocString(CString &part, DocStringIndex index) const;
  // "Name (*.ext)\0*.ext\0All files (*.*)\0*.*\0\0" for the file dialogs.
  CString GetFilter() const;

  CDocument *GetDocument() const { return _document; }
  CFrameWnd *GetFrame() const { return _frame; }
  void RemoveDocument(CDocument *document);

  // A new document (path null) or the file at path, in the one document and frame; the
  // frame and its views are made the first time. Null when the document declined to be
  // replaced or the new or opened file failed; the frame is visible unless makeVisible
  // is false.
  CDocument *OpenDocumentFile(const char *path, bool makeVisible = true);
  // The title of a new document: the document name, or "Untitled".
  void SetDefaultTitle(CDocument *document);

  CDocument *CreateNewDocument();
  // The frame from the resource id, with its client made from the context; null when it
  // failed (the frame is then gone).
  CFrameWnd *CreateNewFrame(CDocument *document);
  // Calls OnInitialUpdate of every view of the frame and shows it.
  void InitialUpdateFrame(CFrameWnd *frame, CDocument *document, bool makeVisible = true);

private:
  CString _docString;
  CDocument *_document = nullptr;
  CFrameWnd *_frame = nullptr;
  friend class CFrameWnd;  // clears _frame when the frame goes
};
