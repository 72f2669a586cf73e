#pragma once
// The dynamic splitter: a frame's client that shows up to 2 x 2 panes, each a view of
// the template's view class on the one document. Pane (row, column) has the child id
// 59648 + 16 * row + column. The user splits by dragging a split box (at the top of the
// vertical scroll-bar strip and at the left of the horizontal one) into the window, moves
// the split bars by dragging them, and drags a bar to the edge to remove its row or
// column. A pane is never made smaller than the minimum pane size.
//
// With the scroll styles, the splitter makes one vertical scroll bar per row, one
// horizontal per column and a size box in their corner, each through the virtual
// CreateScrollBarCtrl(style, id), so a program can put other windows there. The window
// itself never gets the system's scroll bars.

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"
#include "classlib/docTemplate.hpp"

class CView;

class CSplitterWnd : public CWnd
{
public:
  CSplitterWnd() = default;

  VX_DECLARE_MESSAGES();

  // style may hold WS_HSCROLL and WS_VSCROLL (the shared scroll bars) besides the child
  // styles; the context names the view class and document of new panes, and pane (0, 0)
  // is made from it at once.
  BOOL CreateDynamic(CWnd *parent, int maxRows, int maxColumns, SIZE minPane, CCreateContext *context,
                     DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, UINT id = 59648);

  int GetRowCount() const { return _rows; }
  int GetColumnCount() const { return _columns; }
  CWnd *GetPane(int row, int column) const;
  // Splits at that distance from the top (or the left) of the panes: the new row (or
  // column) gets views of the template's class. False at the maximum or when a pane
  // would get smaller than the minimum.
  BOOL SplitRow(int cyBefore);
  BOOL SplitColumn(int cxBefore);
  // Removes a row or column (never the last one); the panes behind it move up or left.
  void DeleteRow(int row);
  void DeleteColumn(int column);
  void RecalcLayout();

  // Makes the view of a new pane; the default makes one of the context's view class.
  virtual BOOL CreateView(int row, int column, CCreateContext *context);
  // Makes one shared scroll bar (style SBS_HORZ or SBS_VERT) or the size box (style
  // with SBS_SIZEBOX) as a child with the id; the default makes a scroll-bar control.
  virtual BOOL CreateScrollBarCtrl(DWORD style, UINT id);

  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  BOOL OnSetCursor(CWnd *window, UINT hitTest, UINT message);
  LRESULT OnCaptureChanged(WPARAM, LPARAM);

  static constexpr int kBarSize = 6;    // thickness of a split bar
  static constexpr int kBoxSize = 8;    // length of a split box

private:
  enum class Hit
  {
    None,
    RowBar,
    ColumnBar,
    BothBars,
    RowBox,
    ColumnBox,
  };
  int _maxRows = 1, _maxColumns = 1;
  SIZE _minPane = {10, 10};
  CCreateContext _context;
  bool _hScroll = false, _vScroll = false;
  int _rows = 1, _columns = 1;
  int _rowHeight = 0;   // height of row 0 while there are two
  int _columnWidth = 0; // width of column 0 while there are two
  // The share of the panes' height (width) that row 0 (column 0) takes, as the user last
  // set it: a larger or smaller splitter keeps it, so a maximized and restored frame
  // shows its views as before.
  double _rowShare = 0.5;
  double _columnShare = 0.5;
  SIZE _laidOut = {0, 0};  // the inside size of the last layout
  // Takes the current sizes of row 0 and column 0 as the shares to keep.
  void KeepShares();
  Hit _tracking = Hit::None;

  RECT InsideRect() const;  // the client without the scroll-bar strips
  Hit HitTest(POINT point) const;
  // A second row (or column) of panes at that size of the first; removal of one.
  BOOL AddLine(bool row, int before);
  void RemoveLine(bool row, int index);
  void MakeScrollBar(bool vertical, int index);
  void DestroyChild(UINT id);
  void RenumberChild(UINT from, UINT to);
  void EndTracking(POINT point, bool apply);
};
