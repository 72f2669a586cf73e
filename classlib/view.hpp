#pragma once
// The view: a child window of a frame (or of a splitter pane) that shows its document.
// The layer makes views by their run-time class from a creation context, which names the
// document the view enters itself into; the view leaves it when its window is destroyed
// and deletes itself afterwards.
//
// A view class with a WM_CREATE or WM_DESTROY entry of its own calls CView::OnCreate or
// CView::OnDestroy from it, which enter and take the view out of its document.
//
// A program overrides OnDraw (painting, printing and preview all call it), OnUpdate
// (the document changed; the default repaints) and OnInitialUpdate (called once before
// the view is first shown and after each new or opened document).
//
// Printing: Print (57607) asks for a printer, Direct print (57608) takes the default
// printer, Preview (57609) shows the pages in a window. OnPreparePrinting decides the
// pages and calls DoPreparePrinting, which gives the device context; without a printer
// the user is told so. Tests answer the print question with a file that the pages are
// recorded into as an enhanced metafile (testSeams.hpp).

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"
#include "classlib/runtimeClass.hpp"
#include "base/Strings/cString.hpp"

class CDocument;
class CFrameWnd;

struct CPrintInfo
{
  bool _direct = false;      // default printer, no question
  bool _preview = false;
  UINT _minPage = 1;
  UINT _maxPage = 1;
  UINT _currentPage = 1;
  HDC _dc = nullptr;         // set by DoPreparePrinting
  bool _metafile = false;    // _dc records into _outputFile
  CString _outputFile;
  RECT _rectDraw = {};       // the printable area of the page being printed
};

class CView : public CWnd
{
public:
  CDocument *_document = nullptr;

  CView() = default;
  ~CView() override;

  VX_DECLARE_MESSAGES();

  CDocument *GetDocument() const { return _document; }
  // The frame the view sits in (through a splitter if there is one).
  CFrameWnd *GetParentFrame() const;

  virtual void OnDraw(HDC dc) = 0;
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
  virtual void OnUpdate(CView *sender, LPARAM hint);
  // The view became (or stopped being) the frame's active view.
  virtual void OnActivateView(bool active, CView *activated, CView *deactivated);

  // Printing steps; the defaults print one page through OnDraw.
  virtual BOOL OnPreparePrinting(CPrintInfo *info) { return DoPreparePrinting(info); }
  virtual void OnBeginPrinting(HDC, CPrintInfo *) {}
  virtual void OnPrint(HDC dc, CPrintInfo *) { OnDraw(dc); }
  virtual void OnEndPrinting(HDC, CPrintInfo *) {}
  // Gives info its device context: the printer the user chose, the default printer for
  // direct printing, or the screen for preview. False when cancelled or no printer.
  BOOL DoPreparePrinting(CPrintInfo *info);
  // Runs the whole print job; false when it was cancelled or failed.
  BOOL PrintDocument(CPrintInfo *info);

  BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info) override;

  int OnCreate(CREATESTRUCTA *create);
  void OnDestroy();
  void OnPaint();
  LRESULT OnMouseActivate(WPARAM, LPARAM);
  void OnSetFocus(CWnd *);
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();

  // The window class of views: redrawn when resized, arrow cursor.
  static const char *GetWndClass();

protected:
  void PostNcDestroy() override { delete this; }
};
