#pragma once
// The control bar: a child window of a frame that sits along one of its edges (tool bars,
// the status bar, dialog bars), may dock to the frame's sides and float in a small frame of
// its own. Derived bars make their window, then call AttachToFrame; the frame lays the bar
// out, updates it on idle (OnUpdateCmdUI) and shows or hides it.
//
// A bar is created with a style whose low word holds the bar styles below (alignment,
// borders, tool tips, fly-by, dynamic size) and whose high word holds the window styles:
//
//   _toolBar.Create(this, WS_CHILD | WS_VISIBLE | kBarAlignTop | kBarBorderBottom, kIdToolBar);
//   _toolBar.SetBarStyle(_toolBar.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
//   _toolBar.EnableDocking(kBarAlignAny);
//
// The size a bar takes comes from CalcDynamicLayout(length, mode): docked, the frame asks
// with kLayoutHorzDock or kLayoutVertDock; floating, the small frame asks for the size most
// recently used (kLayoutMruWidth), for the size that fits a length while the user resizes,
// and commits the result (kLayoutCommit). The stored floating size is _floatSize, which
// programs keep in their settings.
//
// A bar whose empty area is pressed with the left button is dragged: released over a side
// of the frame that both accept it docks there, elsewhere (or with Ctrl held) it floats.

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"
#include "base/Strings/cString.hpp"

class CCmdUI;
class CFrameWnd;

// Bar styles: the low word of a bar's creation style.
constexpr DWORD kBarAlignLeft = 0x1000;
constexpr DWORD kBarAlignTop = 0x2000;
constexpr DWORD kBarAlignRight = 0x4000;
constexpr DWORD kBarAlignBottom = 0x8000;
constexpr DWORD kBarAlignAny = 0xF000;
constexpr DWORD kBarBorderLeft = 0x0100;
constexpr DWORD kBarBorderTop = 0x0200;
constexpr DWORD kBarBorderRight = 0x0400;
constexpr DWORD kBarBorderBottom = 0x0800;
constexpr DWORD kBarBorderAny = 0x0F00;
constexpr DWORD kBarTooltips = 0x0010;   // buttons show tips from the string table
constexpr DWORD kBarFlyBy = 0x0020;      // the message pane shows the prompt of the button under the mouse
constexpr DWORD kBarSizeDynamic = 0x0040;// a floating bar can be resized
constexpr DWORD kBarStyleMask = 0xFFFF;

// Layout modes of CalcDynamicLayout.
constexpr DWORD kLayoutStretch = 0x01;   // fill the frame's length
constexpr DWORD kLayoutHorz = 0x02;      // the length is laid out horizontally
constexpr DWORD kLayoutMruWidth = 0x04;  // the size most recently used
constexpr DWORD kLayoutHorzDock = 0x08;  // docked on the top or bottom side
constexpr DWORD kLayoutVertDock = 0x10;  // docked on the left or right side
constexpr DWORD kLayoutLengthY = 0x20;   // the length is a height
constexpr DWORD kLayoutCommit = 0x40;    // remember the size of this request

// The sides a bar docks to; Floating and None are places, not sides.
enum class DockSide : uint8_t
{
  Top = 0,
  Bottom = 1,
  Left = 2,
  Right = 3,
  None = 254,      // laid out along its alignment edge, outside the docking areas
  Floating = 255,
};
// The alignment style bit of a side.
DWORD DockSideStyle(DockSide side);
inline bool IsHorizontalSide(DockSide side) { return side == DockSide::Top || side == DockSide::Bottom; }

class CControlBar : public CWnd
{
public:
  SIZE _floatSize = {0, 0};  // the stored floating size; 0 means "as the bar likes"
  SIZE _sizeDefault = {0, 0};// the size when docked (dialog bars: the template's size)

  CControlBar() = default;
  VX_DECLARE_MESSAGES();

  DWORD GetBarStyle() const { return _barStyle; }
  void SetBarStyle(DWORD style) { _barStyle = style & kBarStyleMask; }
  // The sides (kBarAlign* bits) the bar may dock to; 0 keeps it where it is.
  void EnableDocking(DWORD sides) { _dockSides = sides & kBarAlignAny; }
  DWORD GetDockSides() const { return _dockSides; }
  CFrameWnd *GetDockingFrame() const { return _frame; }
  DockSide GetPlace() const { return _place; }
  // The side the bar was last docked on (None before it docked).
  DockSide GetLastDockSide() const { return _lastSide; }
  bool IsFloating() const { return _place == DockSide::Floating; }
  // Shown by its own style, whether or not its floating frame or the main frame is shown.
  bool IsVisible() const;

  // The size the bar takes; see the header's introduction. The default lays a docked bar
  // out with CalcFixedLayout; a floating bar answers its stored size for the size most
  // recently used or a commit and, with kBarSizeDynamic, takes the asked length into its
  // stored size.
  virtual SIZE CalcDynamicLayout(int length, DWORD mode);
  // The size along the side (horizontal) or across it; stretch fills the frame's length.
  virtual SIZE CalcFixedLayout(bool stretch, bool horizontal);

  // Shows the state of the bar's elements through update requests routed from target;
  // elements whose command nobody handles are disabled with disableIfNoHandler.
  virtual void OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler);

  // The prompt (fly-by, before the line break) or tip (after it) part of the string of a
  // command or control id; empty when it has none.
  static CString GetCommandPrompt(UINT id, bool tip);
  // The bar's text of an element: the part of the id's string as above; where the string
  // has no such part, the text of the frame's menu item of that id, without its "&"
  // marks and its short-cut.
  CString GetElementText(UINT id, bool tip) const;
  // The text of the menu's item of that command, searched through its submenus, without
  // "&" marks and short-cut; empty when the menu has no such item.
  static CString MenuCommandText(HMENU menu, UINT id);
  // Gives each child control of the bar a tool tip and a fly-by prompt from the string of
  // its id, as the bar's styles ask (dialog bars do it on idle). The tip window, or null.
  HWND AddControlTips();

  // The bar's commands go to its own map, then along the frame's routing.
  BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;

  // Dragging, by messages in the bar's client coordinates (the mouse handlers call them).
  void BeginDrag(POINT client);
  void TrackDrag(POINT client);
  void EndDrag(POINT client, bool forceFloat);
  void CancelDrag();
  bool IsDragging() const { return _dragging; }

protected:
  // Enters the bar in the frame's list of bars: the frame lays it out and updates it. The
  // derived class calls it once its window exists.
  void AttachToFrame(CFrameWnd *frame, DWORD style);
  // True when a press at this client point starts a drag (not on a button or control).
  virtual bool IsDragPoint(POINT client);

private:
  friend class CDockSite;
  DWORD _barStyle = 0;
  DWORD _dockSides = 0;
  CFrameWnd *_frame = nullptr;
  DockSide _place = DockSide::None;
  // Where the bar was last docked and floated, for toggling between the two.
  DockSide _lastSide = DockSide::None;
  POINT _floatPos = {CW_USEDEFAULT, CW_USEDEFAULT};
  // Dragging.
  bool _dragging = false;
  POINT _dragStart = {0, 0};   // screen point of the press
  RECT _dragRect = {0, 0, 0, 0};// the bar's screen rectangle at the press
  RECT _trackRect = {0, 0, 0, 0};
  bool _trackShown = false;
  void DrawTrack(const RECT &rect);
  // The tips of the bar's child controls.
  HWND _tips = nullptr;
  CString _tipText;
  bool _flyByShown = false;
  bool OnTipNotify(NMHDR *header, LRESULT *result);
};
