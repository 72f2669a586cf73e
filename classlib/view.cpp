// The view: document link, painting, activation and printing.
#include "classlib/view.hpp"

#include "classlib/docTemplate.hpp"
#include "classlib/document.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/testSeams.hpp"

#include <commdlg.h>
#include <winspool.h>

namespace
{
// The page preview: a top-level window that draws the pages of a view, scaled to fit,
// on paper-white sheets. Escape or closing it ends the preview.
class PreviewWnd final : public CWnd
{
public:
  CView *_view = nullptr;
  // The view may be deleted while the preview is open, so OnPaint looks this handle up and
  // compares the result with _view before it uses the pointer.
  HWND _viewWindow = nullptr;  // the view is used only while this window is still its
  CPrintInfo _info;

  VX_DECLARE_MESSAGES();
  void OnPaint()
  {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(_hWnd, &paint);
    RECT client;
    GetClientRect(&client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    // A page of the screen's proportions, inside a margin.
    int width = client.right - 40, height = client.bottom - 40;
    // A pane closed while the preview is open takes its view with it.
    if (width > 0 && height > 0 && _view && FromHandlePermanent(_viewWindow) == _view)
    {
      // A client area of 640 by 480 gives width 600 and height 440, so the page runs from (20, 20)
      // to (620, 460).
      RECT page = {20, 20, 20 + width, 20 + height};
      ::FillRect(dc, &page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      // The clip is set while the origin is still the window's; after the origin moves, the same
      // numbers would clip 20 pixels too far right and down. RestoreDC undoes both.
      int saved = ::SaveDC(dc);
      ::IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
      ::SetViewportOrgEx(dc, page.left, page.top, nullptr);
      // Page coordinates start at 0 because the origin now sits at the page corner. They are
      // worked out on each paint, so the page follows the window's size.
      _info._rectDraw = {0, 0, width, height};
      _view->OnPrint(dc, &_info);
      ::RestoreDC(dc, saved);
    }
    ::EndPaint(_hWnd, &paint);
  }
  void OnKey(UINT key, UINT, UINT)
  {
    if (key == VK_ESCAPE)
      DestroyWindow();
  }

protected:
  // The object must come from new, as nobody else deletes it.
  void PostNcDestroy() override { delete this; }
};

VX_MESSAGES(PreviewWnd, CWnd,
  Msg::Paint(&PreviewWnd::OnPaint),
  Msg::Key(WM_KEYDOWN, &PreviewWnd::OnKey))

bool IsPrinterMissing()
{
  // With no buffer the call fails if there are printers, but still reports the bytes their list
  // needs, so the result is ignored and zero bytes means no printer.
  DWORD needed = 0, count = 0;
  ::EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
  return needed == 0;
}
} // namespace

VX_MESSAGES(CView, CWnd,
  Msg::Create(&CView::OnCreate),
  Msg::Destroy(&CView::OnDestroy),
  Msg::Paint(&CView::OnPaint),
  Msg::Message(WM_MOUSEACTIVATE, &CView::OnMouseActivate),
  Msg::SetFocus(&CView::OnSetFocus),
  Msg::Command(kIdFilePrint, &CView::OnFilePrint),
  Msg::Command(kIdFilePrintDirect, &CView::OnFilePrintDirect),
  Msg::Command(kIdFilePrintPreview, &CView::OnFilePrintPreview))

CView::~CView()
{
  // A view still linked when it is deleted leaves here, so that the document keeps no pointer to a
  // dead object.
  if (_document)
    _document->RemoveView(this);
}

const char *CView::GetWndClass()
{
  return RegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
}

CFrameWnd *CView::GetParentFrame() const
{
  // Windows without an object, and objects that are not frames, such as a splitter, are passed
  // over; the nearest frame wins.
  for (HWND window = ::GetParent(_hWnd); window; window = ::GetParent(window))
    if (auto *frame = dynamic_cast<CFrameWnd *>(FromHandlePermanent(window)))
      return frame;
  return nullptr;
}

int CView::OnCreate(CREATESTRUCTA *create)
{
  auto *context = static_cast<CCreateContext *>(create->lpCreateParams);
  if (context && context->_currentDoc)
    context->_currentDoc->AddView(this);
  // Zero lets the creation go on; -1 would make Windows destroy the window.
  return 0;
}

void CView::OnDestroy()
{
  CFrameWnd *frame = GetParentFrame();
  // The frame must drop its pointer now, since the view deletes itself once the window is gone.
  if (frame && frame->GetActiveView() == this)
    frame->SetActiveView(nullptr, false);
  if (_document)
    _document->RemoveView(this);
}

void CView::OnPaint()
{
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(_hWnd, &paint);
  OnDraw(dc);
  ::EndPaint(_hWnd, &paint);
}

void CView::OnUpdate(CView *, LPARAM) { Invalidate(); }

void CView::OnActivateView(bool active, CView *activated, CView *)
{
  // The active view takes the focus, so keys reach it.
  if (active && activated == this && ::GetFocus() != _hWnd)
    SetFocus();
}

LRESULT CView::OnMouseActivate(WPARAM, LPARAM)
{
  // A click makes the view its frame's active view (and gives it the focus).
  if (CFrameWnd *frame = GetParentFrame())
    frame->SetActiveView(this);
  // The click is not eaten: the view also receives it as an ordinary button message.
  return MA_ACTIVATE;
}

void CView::OnSetFocus(CWnd *)
{
  CFrameWnd *frame = GetParentFrame();
  // The test keeps focus and activation from calling each other again, as OnActivateView itself
  // sets the focus.
  if (frame && frame->GetActiveView() != this)
    frame->SetActiveView(this, false);
}

BOOL CView::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  // The view, then its document.
  if (CWnd::OnCmdMsg(id, code, extra, info))
    return TRUE;
  return _document && _document->OnCmdMsg(id, code, extra, info);
}

BOOL CView::DoPreparePrinting(CPrintInfo *info)
{
  if (info->_preview)
  {
    // PrintDocument takes a null context as a refusal, so a preview has to go through
    // OnFilePrintPreview.
    info->_dc = nullptr;  // the preview window draws on its own
    return TRUE;
  }
  std::string file;
  if (GScriptedAnswers && GScriptedAnswers->TakePrintDialog(file))
  {
    // A scripted answer: an empty file cancels, else the pages go to that file.
    if (file.empty())
      return FALSE;
    HDC screen = ::GetDC(nullptr);
    // The metafile frame is measured in hundredths of a millimetre: a screen 520 mm wide gives
    // 52000. _rectDraw below is in pixels instead.
    int width = ::GetDeviceCaps(screen, HORZSIZE) * 100, height = ::GetDeviceCaps(screen, VERTSIZE) * 100;
    RECT frame = {0, 0, width, height};
    info->_dc = ::CreateEnhMetaFileA(screen, file.c_str(), &frame, "Print\0Page\0");
    info->_rectDraw = {0, 0, ::GetDeviceCaps(screen, HORZRES), ::GetDeviceCaps(screen, VERTRES)};
    ::ReleaseDC(nullptr, screen);
    info->_metafile = true;
    info->_outputFile = file.c_str();
    return info->_dc != nullptr;
  }
  if (IsPrinterMissing())
  {
    ShowMessageBox("No printer is installed. Install a printer to print.", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  PRINTDLGA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetParentFrame() ? GetParentFrame()->_hWnd : nullptr;
  // PD_RETURNDEFAULT skips the dialog and requires hDevMode and hDevNames to be null, which the
  // zeroed structure ensures.
  dialog.Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | (info->_direct ? PD_RETURNDEFAULT : 0);
  dialog.nMinPage = WORD(info->_minPage);
  dialog.nMaxPage = WORD(info->_maxPage);
  dialog.nFromPage = WORD(info->_minPage);
  dialog.nToPage = WORD(info->_maxPage);
  BOOL chosen = ::PrintDlgA(&dialog);
  // Both handles belong to the caller, whatever the answer was; the device context does not depend
  // on them.
  if (dialog.hDevMode)
    ::GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames)
    ::GlobalFree(dialog.hDevNames);
  if (!chosen || !dialog.hDC)
    return FALSE;
  // PrintDocument takes over the context and deletes it when the job ends.
  info->_dc = dialog.hDC;
  info->_rectDraw = {0, 0, ::GetDeviceCaps(dialog.hDC, HORZRES), ::GetDeviceCaps(dialog.hDC, VERTRES)};
  return TRUE;
}

BOOL CView::PrintDocument(CPrintInfo *info)
{
  if (!OnPreparePrinting(info) || !info->_dc)
    return FALSE;
  HDC dc = info->_dc;
  bool ok = true;
  OnBeginPrinting(dc, info);
  if (!info->_metafile)
  {
    CString title = _document ? _document->GetTitle() : CString("Document");
    DOCINFOA doc = {sizeof doc, title, nullptr, nullptr, 0};
    // A job that does not start skips the pages but still reaches OnEndPrinting and the cleanup.
    ok = ::StartDocA(dc, &doc) > 0;
  }
  // Pages 1 to 3 call OnPrint three times. The limit is read on each pass, so OnBeginPrinting may
  // still set _maxPage once it has measured the document.
  for (info->_currentPage = info->_minPage; ok && info->_currentPage <= info->_maxPage; ++info->_currentPage)
  {
    if (!info->_metafile)
      ok = ::StartPage(dc) > 0;
    if (ok)
      OnPrint(dc, info);
    if (ok && !info->_metafile)
      ok = ::EndPage(dc) > 0;
  }
  // This runs after a failure too, while the context still exists, so whatever OnBeginPrinting
  // made can be released here.
  OnEndPrinting(dc, info);
  if (info->_metafile)
  {
    HENHMETAFILE recorded = ::CloseEnhMetaFile(dc);
    ok = ok && recorded;
    // This frees the handle; the recorded file stays on disk.
    if (recorded)
      ::DeleteEnhMetaFile(recorded);
  }
  else
  {
    if (ok)
      ::EndDoc(dc);
    else
      ::AbortDoc(dc);
    ::DeleteDC(dc);
  }
  info->_dc = nullptr;
  // A cancelled job has returned before this point, so the message is kept for real failures.
  if (!ok)
    ShowMessageBox("The document could not be printed.", MB_OK | MB_ICONEXCLAMATION);
  return ok;
}

void CView::OnFilePrint()
{
  CPrintInfo info;
  PrintDocument(&info);
}

void CView::OnFilePrintDirect()
{
  CPrintInfo info;
  info._direct = true;
  PrintDocument(&info);
}

void CView::OnFilePrintPreview()
{
  CPrintInfo info;
  info._preview = true;
  if (!OnPreparePrinting(&info))
    return;
  auto *preview = new PreviewWnd;
  preview->_view = this;
  preview->_viewWindow = _hWnd;
  // The window outlives this call, so it needs its own copy of the local info.
  preview->_info = info;
  CFrameWnd *frame = GetParentFrame();
  RECT rect = {80, 80, 680, 580};
  const char *windowClass = RegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  // The preview is owned by the frame, so it closes with it.
  if (!preview->CreateEx(0, windowClass, "Print preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, frame, 0))
    return;  // a window that failed after it existed has deleted itself
}
