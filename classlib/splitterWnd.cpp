// The dynamic splitter: panes, shared scroll bars, splitting and split-bar dragging.
#include "classlib/splitterWnd.hpp"

#include "classlib/frameWnd.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/view.hpp"

#include <algorithm>

// Divides a window into at most two rows and two columns of views, with scroll bars along the
// right and bottom edges. CreateDynamic comes first: it sets the limits and makes the window, the
// bars and the first pane. AddLine and RemoveLine serve rows and columns alike and finish in
// RecalcLayout, which places the children by their ids. A drag runs from OnLButtonDown, which
// stores the part hit in _tracking, through OnMouseMove to EndTracking, which splits or removes
// panes. The shares keep the bars in proportion when the splitter is resized.
VX_MESSAGES(CSplitterWnd, CWnd,
  Msg::Size(&CSplitterWnd::OnSize),
  Msg::Mouse(WM_LBUTTONDOWN, &CSplitterWnd::OnLButtonDown),
  Msg::Mouse(WM_MOUSEMOVE, &CSplitterWnd::OnMouseMove),
  Msg::Mouse(WM_LBUTTONUP, &CSplitterWnd::OnLButtonUp),
  Msg::SetCursor(&CSplitterWnd::OnSetCursor),
  Msg::Message(WM_CAPTURECHANGED, &CSplitterWnd::OnCaptureChanged))

BOOL CSplitterWnd::CreateDynamic(CWnd *parent, int maxRows, int maxColumns, SIZE minPane, CCreateContext *context,
                                 DWORD style, UINT id)
{
  if (!parent || !context || maxRows < 1 || maxRows > 2 || maxColumns < 1 || maxColumns > 2)
    return FALSE;
  _maxRows = maxRows;
  _maxColumns = maxColumns;
  _minPane = {std::max(minPane.cx, LONG(10)), std::max(minPane.cy, LONG(10))};
  // A copy is kept because later splits create their views from it, after this call has returned.
  _context = *context;
  _hScroll = (style & WS_HSCROLL) != 0;
  _vScroll = (style & WS_VSCROLL) != 0;
  const char *windowClass = RegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  RECT none = {0, 0, 0, 0};
  // The scroll styles are taken out because the bars are child controls here; left in, they would
  // give the window bars of its own as well.
  if (!CreateEx(0, windowClass, "", (style & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CLIPCHILDREN, none, parent, id))
    return FALSE;
  if (_vScroll)
    MakeScrollBar(true, 0);
  if (_hScroll)
    MakeScrollBar(false, 0);
  if (_vScroll && _hScroll)
    CreateScrollBarCtrl(SBS_SIZEBOX | WS_DISABLED, kIdSizeBox);
  return CreateView(0, 0, &_context);
}

CWnd *CSplitterWnd::GetPane(int row, int column) const
{
  if (row < 0 || row >= _rows || column < 0 || column >= _columns)
    return nullptr;
  // Panes are not stored but found by child id, so the id is a pane's position and RenumberChild
  // is enough to move one.
  return FromHandle(::GetDlgItem(_hWnd, int(PaneId(row, column))));
}

BOOL CSplitterWnd::CreateView(int row, int column, CCreateContext *context)
{
  return CFrameWnd::CreateView(context, PaneId(row, column), this) != nullptr;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD style, UINT id)
{
  RECT none = {0, 0, 0, 0};
  HWND bar = ::CreateWindowExA(0, "SCROLLBAR", "", style | WS_CHILD | WS_VISIBLE, none.left, none.top, 1, 1, _hWnd,
                               reinterpret_cast<HMENU>(UINT_PTR(id)), ::GetModuleHandleA(nullptr), nullptr);
  return bar != nullptr;
}

void CSplitterWnd::MakeScrollBar(bool vertical, int index)
{
  UINT id = (vertical ? kIdVScrollFirst : kIdHScrollFirst) + UINT(index);
  if (!::GetDlgItem(_hWnd, int(id)))
    CreateScrollBarCtrl(vertical ? SBS_VERT : SBS_HORZ, id);
}

void CSplitterWnd::DestroyChild(UINT id)
{
  if (HWND child = ::GetDlgItem(_hWnd, int(id)))
    ::DestroyWindow(child);
}

void CSplitterWnd::RenumberChild(UINT from, UINT to)
{
  if (HWND child = ::GetDlgItem(_hWnd, int(from)))
    ::SetWindowLongPtrA(child, GWLP_ID, LONG_PTR(to));
}

RECT CSplitterWnd::InsideRect() const
{
  RECT rect;
  GetClientRect(&rect);
  if (_vScroll)
    rect.right = std::max(rect.left, rect.right - ::GetSystemMetrics(SM_CXVSCROLL));
  // The max keeps the rectangle from turning inside out when the window is smaller than the strip.
  if (_hScroll)
    rect.bottom = std::max(rect.top, rect.bottom - ::GetSystemMetrics(SM_CYHSCROLL));
  return rect;
}

// A new pane shows the document of the first one, so a view can take over the camera
// of its neighbour in its OnInitialUpdate.
namespace
{
CDocument *DocumentOf(CWnd *pane)
{
  auto *view = dynamic_cast<CView *>(pane);
  return view ? view->GetDocument() : nullptr;
}
} // namespace

BOOL CSplitterWnd::SplitRow(int cyBefore) { return AddLine(true, cyBefore); }

BOOL CSplitterWnd::SplitColumn(int cxBefore) { return AddLine(false, cxBefore); }

void CSplitterWnd::DeleteRow(int row) { RemoveLine(true, row); }

void CSplitterWnd::DeleteColumn(int column) { RemoveLine(false, column); }

BOOL CSplitterWnd::AddLine(bool row, int before)
{
  RECT inside = InsideRect();
  int length = row ? inside.bottom - inside.top : inside.right - inside.left;
  int minimum = row ? int(_minPane.cy) : int(_minPane.cx);
  int &count = row ? _rows : _columns;
  int others = row ? _columns : _rows;
  // Both sides of the bar need the minimum: with length 200 and minimum 50, before 40 is refused,
  // and so is 160, which leaves less than 50 behind it.
  if (count >= (row ? _maxRows : _maxColumns) || before < minimum || length - before - kBarSize < minimum)
    return FALSE;
  CCreateContext context = _context;
  if (CDocument *document = DocumentOf(GetPane(0, 0)))
    context._currentDoc = document;
  // Raised before the views are made, because GetPane below refuses a row or column outside the
  // count. A failed creation sets it back to 1.
  count = 2;
  (row ? _rowHeight : _columnWidth) = before;
  (row ? _rowShare : _columnShare) = double(before) / double(length);
  for (int other = 0; other < others; ++other)
  {
    int r = row ? 1 : other, c = row ? other : 1;
    if (!CreateView(r, c, &context))
    {
      // Undoes a half-made line: the panes created before the failing one go, so no line is left
      // with one pane missing.
      for (int made = 0; made < other; ++made)
        DestroyChild(row ? PaneId(1, made) : PaneId(made, 1));
      count = 1;
      return FALSE;
    }
    if (auto *view = dynamic_cast<CView *>(GetPane(r, c)))
      view->OnInitialUpdate();
  }
  if (row ? _vScroll : _hScroll)
    MakeScrollBar(row, 1);
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::RemoveLine(bool row, int index)
{
  int &count = row ? _rows : _columns;
  int others = row ? _columns : _rows;
  if (count < 2 || index < 0 || index > 1)
    return;
  auto pane = [row](int line, int other) { return row ? PaneId(line, other) : PaneId(other, line); };
  for (int other = 0; other < others; ++other)
    DestroyChild(pane(index, other));
  if (index == 0)
    for (int other = 0; other < others; ++other)
      RenumberChild(pane(1, other), pane(0, other));
  // The second scroll bar goes whichever line was removed; the first one stays for the line that
  // remains.
  DestroyChild((row ? kIdVScrollFirst : kIdHScrollFirst) + 1);
  count = 1;
  // A frame whose active view went gets the first pane instead.
  CFrameWnd *frame = nullptr;
  // Climbs the parents to the nearest frame, since the splitter may sit several windows below it.
  for (HWND window = ::GetParent(_hWnd); window && !frame; window = ::GetParent(window))
    frame = dynamic_cast<CFrameWnd *>(FromHandlePermanent(window));
  if (frame && !frame->GetActiveView())
    frame->SetActiveView(dynamic_cast<CView *>(GetPane(0, 0)));
  RecalcLayout();
}

void CSplitterWnd::RecalcLayout()
{
  if (!_hWnd)
    return;
  RECT client;
  GetClientRect(&client);
  RECT inside = InsideRect();
  int width = inside.right - inside.left, height = inside.bottom - inside.top;
  // A splitter of another size gives row 0 and column 0 their shares of it again; the
  // other row and column keep at least the minimum.
  if (_rows == 2 && height != _laidOut.cy && height > 0)
    _rowHeight = int(_rowShare * height + 0.5);
  // Reapplied only when the size differs from the last layout. A split at 50 of 200 has share
  // 0.25, so a width of 402 gives 100.5, rounded to 101.
  if (_columns == 2 && width != _laidOut.cx && width > 0)
    _columnWidth = int(_columnShare * width + 0.5);
  if (width > 0 && height > 0)
    _laidOut = {width, height};
  // Keeps the minimum for row 1 but lets row 0 shrink to 0, also when the height cannot hold both.
  // The share is left alone, so a larger window later restores the proportion.
  if (_rows == 2)
    _rowHeight = std::max(0, std::min(_rowHeight, height - kBarSize - int(_minPane.cy)));
  if (_columns == 2)
    _columnWidth = std::max(0, std::min(_columnWidth, width - kBarSize - int(_minPane.cx)));
  int top[2] = {inside.top, inside.top + _rowHeight + kBarSize};
  int heights[2] = {_rows == 2 ? _rowHeight : height, inside.bottom - top[1]};
  int left[2] = {inside.left, inside.left + _columnWidth + kBarSize};
  int widths[2] = {_columns == 2 ? _columnWidth : width, inside.right - left[1]};
  HDWP moves = ::BeginDeferWindowPos(8);
  // Skips children that do not exist, such as a size box without both scroll bars. If a deferral
  // fails, moves becomes null and the remaining placements are skipped.
  auto place = [&](UINT id, int x, int y, int cx, int cy) {
    if (HWND child = ::GetDlgItem(_hWnd, int(id)); child && moves)
      moves = ::DeferWindowPos(moves, child, nullptr, x, y, std::max(cx, 0), std::max(cy, 0),
                               SWP_NOZORDER | SWP_NOACTIVATE);
  };
  for (int row = 0; row < _rows; ++row)
    for (int column = 0; column < _columns; ++column)
      place(PaneId(row, column), left[column], top[row], widths[column], heights[row]);
  int scrollWidth = client.right - inside.right, scrollHeight = client.bottom - inside.bottom;
  // The split boxes take the first kBoxSize pixels of a strip while a split is possible.
  int rowBox = _rows < _maxRows ? kBoxSize : 0, columnBox = _columns < _maxColumns ? kBoxSize : 0;
  for (int row = 0; row < _rows && _vScroll; ++row)
  {
    // Only the first bar makes room for a split box; rowBox is already 0 once the maximum number
    // of rows is reached.
    int box = row == 0 ? rowBox : 0;
    place(kIdVScrollFirst + UINT(row), inside.right, top[row] + box, scrollWidth, heights[row] - box);
  }
  for (int column = 0; column < _columns && _hScroll; ++column)
  {
    int box = column == 0 ? columnBox : 0;
    place(kIdHScrollFirst + UINT(column), left[column] + box, inside.bottom, widths[column] - box, scrollHeight);
  }
  place(kIdSizeBox, inside.right, inside.bottom, scrollWidth, scrollHeight);
  if (moves)
    ::EndDeferWindowPos(moves);
  Invalidate();
}

void CSplitterWnd::OnSize(UINT type, int, int)
{
  if (type != SIZE_MINIMIZED)
    RecalcLayout();
}

CSplitterWnd::Hit CSplitterWnd::HitTest(POINT point) const
{
  RECT inside = InsideRect();
  bool onRowBar = _rows == 2 && point.y >= inside.top + _rowHeight && point.y < inside.top + _rowHeight + kBarSize &&
                  point.x < inside.right;
  bool onColumnBar = _columns == 2 && point.x >= inside.left + _columnWidth &&
                     point.x < inside.left + _columnWidth + kBarSize && point.y < inside.bottom;
  if (onRowBar && onColumnBar)
    return Hit::BothBars;
  if (onRowBar)
    return Hit::RowBar;
  if (onColumnBar)
    return Hit::ColumnBar;
  // The boxes lie in the scroll strips, so without a vertical bar a row can be split by SplitRow
  // but not with the mouse.
  if (_vScroll && _rows < _maxRows && point.x >= inside.right && point.y >= inside.top &&
      point.y < inside.top + kBoxSize)
    return Hit::RowBox;
  if (_hScroll && _columns < _maxColumns && point.y >= inside.bottom && point.x >= inside.left &&
      point.x < inside.left + kBoxSize)
    return Hit::ColumnBox;
  return Hit::None;
}

void CSplitterWnd::OnLButtonDown(UINT, POINT point)
{
  _tracking = HitTest(point);
  // Capture keeps the moves and the release coming here when the mouse leaves the splitter or
  // crosses a pane.
  if (_tracking != Hit::None)
    ::SetCapture(_hWnd);
}

void CSplitterWnd::OnMouseMove(UINT, POINT point)
{
  if (_tracking == Hit::None || ::GetCapture() != _hWnd)
    return;
  // Moving bars follow the mouse; a split from a box happens when the button is let go.
  RECT inside = InsideRect();
  // Under capture the mouse can be above the window, which gives a negative y; RecalcLayout limits
  // the other end.
  if (_tracking == Hit::RowBar || _tracking == Hit::BothBars)
    _rowHeight = std::max(0, int(point.y - inside.top));
  if (_tracking == Hit::ColumnBar || _tracking == Hit::BothBars)
    _columnWidth = std::max(0, int(point.x - inside.left));
  if (_tracking != Hit::RowBox && _tracking != Hit::ColumnBox)
  {
    // Stored before the layout runs, so the share follows the mouse. Without this, the next resize
    // would move the bar back to its old proportion.
    KeepShares();
    RecalcLayout();
  }
}

void CSplitterWnd::KeepShares()
{
  RECT inside = InsideRect();
  int width = inside.right - inside.left, height = inside.bottom - inside.top;
  if (height > 0)
    _rowShare = double(_rowHeight) / double(height);
  if (width > 0)
    _columnShare = double(_columnWidth) / double(width);
}

void CSplitterWnd::OnLButtonUp(UINT, POINT point)
{
  if (_tracking != Hit::None)
    EndTracking(point, true);
}

LRESULT CSplitterWnd::OnCaptureChanged(WPARAM, LPARAM lParam)
{
  // Capture taken away (a dialog, Escape): the drag ends where it was, nothing split.
  if (_tracking != Hit::None && reinterpret_cast<HWND>(lParam) != _hWnd)
    _tracking = Hit::None;
  return 0;
}

void CSplitterWnd::EndTracking(POINT point, bool apply)
{
  Hit tracking = _tracking;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window during the
  // call. The local copy still tells the code below what was dragged.
  _tracking = Hit::None;
  if (::GetCapture() == _hWnd)
    ::ReleaseCapture();
  if (!apply)
    return;
  RECT inside = InsideRect();
  int y = point.y - inside.top, x = point.x - inside.left;
  int height = inside.bottom - inside.top, width = inside.right - inside.left;
  switch (tracking)
  {
  case Hit::RowBox:
    SplitRow(y);
    break;
  case Hit::ColumnBox:
    SplitColumn(x);
    break;
  default:
    break;
  }
  // A bar let go where a pane would be smaller than the minimum removes that pane.
  if (tracking == Hit::RowBar || tracking == Hit::BothBars)
  {
    // Tests the mouse position, not _rowHeight: RecalcLayout holds the bar back so that row 1
    // keeps its minimum, and _rowHeight would therefore not show that the bar was dragged to the
    // bottom edge.
    if (y < _minPane.cy)
      DeleteRow(0);
    else if (height - y - kBarSize < _minPane.cy)
      DeleteRow(1);
  }
  // Runs after the row test as well, so dragging the crossing of both bars into a corner removes a
  // row and a column and leaves one pane.
  if (tracking == Hit::ColumnBar || tracking == Hit::BothBars)
  {
    if (x < _minPane.cx)
      DeleteColumn(0);
    else if (width - x - kBarSize < _minPane.cx)
      DeleteColumn(1);
  }
  RecalcLayout();
}

BOOL CSplitterWnd::OnSetCursor(CWnd *window, UINT hitTest, UINT)
{
  // Over a pane, a scroll bar or the window's border the default handling chooses the cursor.
  if (window != this || hitTest != HTCLIENT)
    return BOOL(Default());
  POINT point;
  ::GetCursorPos(&point);
  ::ScreenToClient(_hWnd, &point);
  LPCSTR shape = nullptr;
  switch (HitTest(point))
  {
  case Hit::RowBar: case Hit::RowBox: shape = IDC_SIZENS; break;
  case Hit::ColumnBar: case Hit::ColumnBox: shape = IDC_SIZEWE; break;
  case Hit::BothBars: shape = IDC_SIZEALL; break;
  default: return BOOL(Default());
  }
  ::SetCursor(::LoadCursorA(nullptr, shape));
  return TRUE;
}
