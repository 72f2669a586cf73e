// The main frame as a window under Wine: its bars and views follow every size change of
// the frame (maximize, restore, a larger or smaller frame) and every bar shown or hidden,
// none outside the client area or left unpainted; tool tips and prompts of the buttons;
// dialogs over the frame; the running-script window above the frame. Leaves pictures
// beside the test program: shell_frame_maximized.bmp, shell_frame_restored.bmp,
// shell_frame_all_bars.bmp, shell_frame_crowded.bmp, shell_frame_tool_tip.bmp,
// shell_menu_prompt.bmp.
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"

#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
RECT BarScreenRect(HWND window)
{
  RECT rect;
  ::GetWindowRect(window, &rect);
  return rect;
}

RECT ClientScreenRect(HWND window)
{
  RECT rect;
  ::GetClientRect(window, &rect);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}

std::string Text(const RECT &r)
{
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

bool Inside(const RECT &inner, const RECT &outer)
{
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool Overlap(const RECT &a, const RECT &b)
{
  RECT both;
  return ::IntersectRect(&both, &a, &b) != 0;
}

// What the screen shows in the rectangle, 32 bits a pixel.
std::vector<uint32_t> Grab(const RECT &rect)
{
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<uint32_t> pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
  if (pixels.empty())
    return pixels;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::GdiFlush();
  std::copy_n(static_cast<const uint32_t *>(bits), pixels.size(), pixels.begin());
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// Handles the paints that are due and waits until the screen shows them: two grabs a
// moment apart agree.
std::vector<uint32_t> Settled(TestDriver &driver, const RECT &rect)
{
  std::vector<uint32_t> last;
  for (int attempt = 0; attempt < 40; ++attempt)
  {
    driver.Pump();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
      ::DispatchMessageA(&message);
    ::GdiFlush();
    ::Sleep(60);
    std::vector<uint32_t> now = Grab(rect);
    if (now == last)
      return now;
    last = std::move(now);
  }
  return last;
}

size_t Differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
  if (a.size() != b.size())
    return std::max(a.size(), b.size());
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i)
    count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return count;
}
} // namespace

class FrameWindowTest : public EditorFrameTest
{
protected:
  // The bars the Window menu shows and hides, every one.
  static constexpr UINT AllBars[] = {ID_VIEW_NAMED_PROPERTIES, ID_VIEW_TEXTURE_LIBRARY, ID_VIEW_LODS,
                                     ID_VIEW_NAMED_SELECTIONS, ID_VIEW_HISTORY, ID_VIEW_ANIMATIONS,
                                     ID_VIEW_CURRENT_POSITION, ID_VIEW_RESOURCE_LIBRARY, ID_VIEW_MASS,
                                     ID_VIEW_EXTRUDE_SEGMENTS, ID_VIEW_MEASURING, ID_VIEW_HIERARCHY,
                                     ID_VIEW_SCRIPT_CONSOLE, ID_VIEW_SELECTION_OPERATORS, ID_VIEW_SOURCE_CONTROL};

  CMainFrame &StartInFourViews()
  {
    StartOnCube();
    CMainFrame &frame = *GMainFrame;
    ::SetWindowPos(frame._hWnd, nullptr, 40, 30, 1000, 760, SWP_NOZORDER);
    _driver.Command(ID_VIEW_FOUR_VIEWS);
    _driver.Pump();
    return frame;
  }

  // Every docked bar that is shown lies inside the frame's client area with a size, no
  // two overlap, and the splitter takes exactly what the docked bars leave, its panes
  // tiling it.
  void ExpectTiled(CMainFrame &frame, const std::string &stage)
  {
    SCOPED_TRACE(stage);
    RECT client = ClientScreenRect(frame._hWnd);
    RECT free = client;
    std::vector<std::pair<UINT, RECT>> taken;
    for (CControlBar *bar : frame.GetDockSite().GetBars())
    {
      if (!bar->_hWnd || !bar->IsVisible() || bar->IsFloating())
        continue;
      UINT id = UINT(bar->GetDlgCtrlID());
      RECT rect = BarScreenRect(bar->_hWnd);
      EXPECT_TRUE(::IsWindowVisible(bar->_hWnd)) << "bar " << id;
      EXPECT_GT(rect.right - rect.left, 0) << "bar " << id << " has no width";
      EXPECT_GT(rect.bottom - rect.top, 0) << "bar " << id << " has no height";
      EXPECT_TRUE(Inside(rect, client)) << "bar " << id << " at " << Text(rect) << " outside the client area "
                                        << Text(client);
      for (const auto &[other, otherRect] : taken)
        EXPECT_FALSE(Overlap(rect, otherRect)) << "bars " << id << " and " << other << " overlap";
      taken.push_back({id, rect});
      // The room left for the views.
      switch (bar->GetPlace())
      {
      case DockSide::Top: free.top = std::max(free.top, rect.bottom); break;
      case DockSide::Bottom: free.bottom = std::min(free.bottom, rect.top); break;
      case DockSide::Left: free.left = std::max(free.left, rect.right); break;
      case DockSide::Right: free.right = std::min(free.right, rect.left); break;
      default:
        if (id == ID_VIEW_STATUS_BAR)
          free.bottom = std::min(free.bottom, rect.top);
        break;
      }
    }
    RECT splitter = BarScreenRect(frame._splitter._hWnd);
    EXPECT_EQ(Text(splitter), Text(free)) << "the views take what the bars leave";
    // However many bars are shown, the views keep room to work in: a quarter of the client
    // area's width and height, or 240 pixels where that is less.
    int width = client.right - client.left, height = client.bottom - client.top;
    EXPECT_GE(splitter.right - splitter.left, std::min(width / 4, 240)) << "views " << Text(splitter);
    EXPECT_GE(splitter.bottom - splitter.top, std::min(height / 4, 240)) << "views " << Text(splitter);
    for (const auto &[id, rect] : taken)
      EXPECT_FALSE(Overlap(rect, splitter)) << "bar " << id << " over the views";
    long area = 0;
    for (int row = 0; row < frame._splitter.GetRowCount(); ++row)
      for (int column = 0; column < frame._splitter.GetColumnCount(); ++column)
      {
        CWnd *pane = frame._splitter.GetPane(row, column);
        ASSERT_NE(pane, nullptr);
        RECT rect = BarScreenRect(pane->_hWnd);
        EXPECT_GE(rect.right - rect.left, 10) << "pane " << row << "," << column;
        EXPECT_GE(rect.bottom - rect.top, 10) << "pane " << row << "," << column;
        EXPECT_TRUE(Inside(rect, splitter)) << "pane " << row << "," << column;
        area += long(rect.right - rect.left) * (rect.bottom - rect.top);
      }
    long whole = long(splitter.right - splitter.left) * (splitter.bottom - splitter.top);
    EXPECT_GT(area * 10, whole * 7) << "the panes fill the splitter but for its bars and scroll strips";
  }

  // What the frame shows is what a plain repaint of it shows: nothing stale, nothing
  // left unpainted.
  void ExpectPaintedAsARepaint(CMainFrame &frame, const std::string &stage)
  {
    SCOPED_TRACE(stage);
    RECT client = ClientScreenRect(frame._hWnd);
    std::vector<uint32_t> before = Settled(_driver, client);
    ::RedrawWindow(frame._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    std::vector<uint32_t> after = Settled(_driver, client);
    // The grab shows the frame: its bars and views are not one colour.
    bool varied = std::any_of(after.begin(), after.end(), [&](uint32_t p) { return (p & 0xFFFFFF) != (after[0] & 0xFFFFFF); });
    EXPECT_TRUE(varied) << "the screen shows the frame's client area " << Text(client);
    size_t differing = Differing(before, after);
    EXPECT_EQ(differing, 0u) << "pixels of the client area " << Text(client) << " change at a repaint";
  }

  std::vector<RECT> PaneRects(CMainFrame &frame)
  {
    std::vector<RECT> rects;
    for (int row = 0; row < frame._splitter.GetRowCount(); ++row)
      for (int column = 0; column < frame._splitter.GetColumnCount(); ++column)
        rects.push_back(BarScreenRect(frame._splitter.GetPane(row, column)->_hWnd));
    return rects;
  }
};

TEST_F(FrameWindowTest, BarsAndViewsFollowMaximizeRestoreAndResize)
{
  CMainFrame &frame = StartInFourViews();
  // Room for every bar and still the views.
  ::SetWindowPos(frame._hWnd, nullptr, 10, 10, 1240, 980, SWP_NOZORDER);
  _driver.Pump();
  for (UINT id : AllBars)
    if (CControlBar *bar = frame.GetControlBar(id); bar && !bar->IsVisible())
      frame.ShowControlBar(bar, TRUE);
  _driver.Pump();
  ASSERT_EQ(frame._splitter.GetRowCount(), 2);
  ASSERT_EQ(frame._splitter.GetColumnCount(), 2);
  ExpectTiled(frame, "every bar shown");
  ExpectPaintedAsARepaint(frame, "every bar shown");
  EditorTests::ShootWindow(frame._hWnd, "shell_frame_all_bars.bmp");
  std::vector<RECT> normal = PaneRects(frame);
  RECT splitterNormal = BarScreenRect(frame._splitter._hWnd);

  frame.ShowWindow(SW_MAXIMIZE);
  _driver.Pump();
  ASSERT_TRUE(::IsZoomed(frame._hWnd));
  ExpectTiled(frame, "maximized");
  ExpectPaintedAsARepaint(frame, "maximized");
  // The maximized window's edges lie off the screen: its client area is shot.
  SaveScreenShot(ClientScreenRect(frame._hWnd), "shell_frame_maximized.bmp");
  // The views keep their shares of the room.
  std::vector<RECT> maximized = PaneRects(frame);
  RECT splitterMaximized = BarScreenRect(frame._splitter._hWnd);
  auto share = [](const RECT &pane, const RECT &whole) {
    return double(pane.right - pane.left) / double(whole.right - whole.left);
  };
  EXPECT_NEAR(share(maximized[0], splitterMaximized), share(normal[0], splitterNormal), 0.05);

  frame.ShowWindow(SW_RESTORE);
  _driver.Pump();
  ExpectTiled(frame, "restored");
  ExpectPaintedAsARepaint(frame, "restored");
  EditorTests::ShootWindow(frame._hWnd, "shell_frame_restored.bmp");
  std::vector<RECT> restored = PaneRects(frame);
  ASSERT_EQ(restored.size(), normal.size());
  for (size_t i = 0; i < normal.size(); ++i)
    EXPECT_EQ(Text(restored[i]), Text(normal[i])) << "pane " << i << " has its size from before the maximize again";

  // Dragged larger at the corner, then smaller: from 1100 x 860 on, the side columns no
  // longer fit beside the views at their own widths and give up some of it.
  for (SIZE size : {SIZE{1270, 1010}, SIZE{1200, 900}, SIZE{1100, 860}, SIZE{900, 700}})
  {
    ::SetWindowPos(frame._hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    _driver.Pump();
    std::string stage = "sized " + std::to_string(size.cx) + " x " + std::to_string(size.cy);
    ExpectTiled(frame, stage);
    ExpectPaintedAsARepaint(frame, stage);
  }
  // At 1100 x 860 the user turns every bar off and on again in the Window menu.
  ::SetWindowPos(frame._hWnd, nullptr, 0, 0, 1100, 860, SWP_NOMOVE | SWP_NOZORDER);
  _driver.Pump();
  ExpectTiled(frame, "1100 x 860 again");
  for (bool shown : {false, true})
    for (UINT id : AllBars)
      if (CControlBar *bar = frame.GetControlBar(id); bar && bar->IsVisible() != shown)
        _driver.Command(id);
  _driver.Pump();
  ExpectTiled(frame, "1100 x 860, every bar on from the Window menu");
  ExpectPaintedAsARepaint(frame, "1100 x 860, every bar on from the Window menu");
  EditorTests::ShootWindow(frame._hWnd, "shell_frame_crowded.bmp");
}

TEST_F(FrameWindowTest, ShowingOrHidingABarLaysTheFrameOutAndRepaintsWhatItUncovered)
{
  CMainFrame &frame = StartInFourViews();
  ExpectTiled(frame, "first start");
  std::vector<RECT> start = PaneRects(frame);
  for (UINT id : AllBars)
  {
    CControlBar *bar = frame.GetControlBar(id);
    if (!bar)
      continue;
    bool shown = bar->IsVisible();
    for (int toggle = 0; toggle < 2; ++toggle)
    {
      _driver.Command(id);
      std::string stage = "bar " + std::to_string(id) + (bar->IsVisible() ? " shown" : " hidden");
      EXPECT_NE(bar->IsVisible(), toggle == 0 ? shown : !shown) << stage;
      ExpectTiled(frame, stage);
      ExpectPaintedAsARepaint(frame, stage);
    }
  }
  // Every bar as it was: the views as they were.
  std::vector<RECT> end = PaneRects(frame);
  for (size_t i = 0; i < start.size(); ++i)
    EXPECT_EQ(Text(end[i]), Text(start[i])) << "pane " << i;
}

namespace
{
// The tip window of this thread that is shown, if any, and its text.
std::string ShownTip()
{
  std::string text;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        char name[64] = {};
        ::GetClassNameA(window, name, int(sizeof name));
        if (lstrcmpiA(name, TOOLTIPS_CLASSA) != 0 || !::IsWindowVisible(window))
          return TRUE;
        char tip[256] = {};
        ::GetWindowTextA(window, tip, int(sizeof tip));
        *reinterpret_cast<std::string *>(found) = tip;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

void MoveMouseTo(POINT at)
{
  ::SetCursorPos(at.x, at.y);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((at.x * 65535) / std::max(1, ::GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = LONG((at.y * 65535) / std::max(1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input, sizeof input);
}
} // namespace

// Each button tells what it does: its tip (the tip part of its command's string, else the
// command's menu text without "&" and short-cut) and its prompt in the status bar while
// the mouse is over it.
TEST_F(FrameWindowTest, ButtonsShowTheirTipsAndPrompts)
{
  CMainFrame &frame = StartInFourViews();
  ::SetForegroundWindow(frame._hWnd);
  _driver.Pump();
  auto buttonCentre = [](CToolBar &bar, UINT id) {
    int index = int(bar.SendMessage(TB_COMMANDTOINDEX, id));
    RECT item = {};
    bar.SendMessage(TB_GETITEMRECT, WPARAM(index), LPARAM(&item));
    POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ::ClientToScreen(bar._hWnd, &centre);
    return centre;
  };
  // The one-second tick has put the document-state bar at the right end of the resized frame.
  _clock.Advance(1000);
  _driver.Pump();
  // The picture of the document-state bar that is shown.
  auto stateCentre = [&frame](UINT id) {
    RECT item = BarScreenRect(::GetDlgItem(frame._documentState._hWnd, id));
    return POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  };
  ASSERT_TRUE(::IsWindowVisible(::GetDlgItem(frame._documentState._hWnd, IDC_DOC_SAVED)));
  struct Case
  {
    const char *what;
    POINT at;
    const char *tip;
    const char *prompt;
  } cases[] = {
    {"Undo (its menu text)", buttonCentre(frame._mainToolBar, ID_EDIT_UNDO), "Undo", "Undo"},
    {"Front (its menu text)", buttonCentre(frame._viewToolBar, ID_VIEW_FRONT), "Front", "Front"},
    {"local axis (its string)", buttonCentre(frame._editToolBar, ID_FRAME_LOCAL_AXIS_POPUP), "Local axis",
     "Show or edit the local axis of the selection"},
    // Greyed while there is nothing to redo: it still explains itself.
    {"Redo (greyed)", buttonCentre(frame._mainToolBar, ID_EDIT_REDO), "Redo", "Redo"},
    {"document state (its string)", stateCentre(IDC_DOC_SAVED), "Model saved", "The model has no unsaved changes"},
  };
  ASSERT_FALSE(frame._mainToolBar.SendMessage(TB_ISBUTTONENABLED, ID_EDIT_REDO)) << "greyed";
  RECT away = BarScreenRect(frame._splitter.GetPane(0, 0)->_hWnd);
  POINT rest = {(away.left + away.right) / 2, (away.top + away.bottom) / 2};
  bool shot = false;
  auto hover = [&](const Case &c) {
    SCOPED_TRACE(c.what);
    MoveMouseTo(rest);
    EXPECT_TRUE(_driver.PumpUntil([] { return ShownTip().empty(); }, 8000)) << "no tip away from the bars";
    MoveMouseTo(c.at);
    EXPECT_TRUE(_driver.PumpUntil([&] { return ShownTip() == c.tip; }, 8000)) << "tip shown: \"" << ShownTip() << "\"";
    if (c.prompt)
    {
      EXPECT_EQ(std::string(frame.GetMessageText()), c.prompt);
      // The idle update of the status bar leaves the prompt while the mouse is there.
      _clock.Advance(1000);
      _driver.Pump();
      EXPECT_EQ(std::string(frame.GetMessageText()), c.prompt);
    }
    if (!shot)
      shot = EditorTests::ShootWindow(frame._hWnd, "shell_frame_tool_tip.bmp");
  };
  for (const Case &c : cases)
    hover(c);
  // A changed model: the tick shows the other picture, which explains itself too.
  GDocument->GetModel()->SetDirty();
  _clock.Advance(1000);
  _driver.Pump();
  ASSERT_TRUE(::IsWindowVisible(::GetDlgItem(frame._documentState._hWnd, IDC_DOC_CHANGED)));
  const Case changed = {"document state, changed", stateCentre(IDC_DOC_CHANGED), "Model changed",
                        "The model has changes that are not saved"};
  hover(changed);
  MoveMouseTo(rest);
  EXPECT_TRUE(_driver.PumpUntil([&] { return std::string(frame.GetMessageText()) != changed.prompt; }, 8000))
      << "the prompt goes with the mouse";
}

// A modal dialog belongs to the frame and opens centred over it, wherever the frame is.
TEST_F(FrameWindowTest, ADialogOpensCentredOverTheFrame)
{
  CMainFrame &frame = StartInFourViews();
  _answers._showUnscriptedDialogs = true;
  for (POINT at : {POINT{0, 0}, POINT{200, 120}})
  {
    ::SetWindowPos(frame._hWnd, nullptr, at.x, at.y, 900, 700, SWP_NOZORDER);
    _driver.Pump();
    RECT owner = BarScreenRect(frame._hWnd);
    HWND seen = nullptr, seenOwner = nullptr;
    RECT dialog = {};
    bool ran = EditorTests::DriveDialog([&] { _driver.Command(ID_TOOLS_OPTIONS); }, "Config",
                                        {[&](HWND window) {
                                          seen = window;
                                          seenOwner = ::GetWindow(window, GW_OWNER);
                                          dialog = BarScreenRect(window);
                                          ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                                          return true;
                                        }});
    EXPECT_TRUE(ran);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seenOwner, frame._hWnd);
    EXPECT_NEAR((dialog.left + dialog.right) / 2, (owner.left + owner.right) / 2, 2) << Text(dialog) << Text(owner);
    EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (owner.top + owner.bottom) / 2, 2) << Text(dialog) << Text(owner);
  }
}

// A highlighted menu command shows its prompt in the status bar, as a button does: the
// first part of its string, or its menu text where it has none; the idle text comes
// back when the menu closes. Keys walk the frame's own menus, as a user's would.
TEST_F(FrameWindowTest, HighlightedMenuItemsShowTheirPromptsUntilTheMenuCloses)
{
  CMainFrame &frame = StartInFourViews();
  ::SetForegroundWindow(frame._hWnd);
  _driver.Pump();
  const std::string idle(frame.GetMessageText());
  struct Case
  {
    char menuKey;        // the access key of the frame's popup
    const char *popup;   // its text
    UINT id;
    const char *prompt;
  } cases[] = {
    {'m', "&Mode", ID_MODE_SELECT_FACES, "Select faces"},
    {'m', "&Mode", ID_EDIT_UNIFORM_SCALE, "Uniform scale"},
    {'m', "&Mode", ID_VIEW_SHOW_NORMALS, "Enable to display normals"},
    {'t', "&Tools", 33063, "Redefine current animation phase"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.prompt);
    HMENU popup = EditorTests::MainPopup(frame._hWnd, c.popup);
    ASSERT_NE(popup, nullptr);
    std::string seen;
    bool done = false;
    int steps = 0;
    // The step timer runs inside the menu's own loop: it moves the highlight down until
    // the item is reached, reads the pane, then closes the menu.
    EditorTests::WhenUp([&] {
      UINT highlighted = 0;
      for (int i = 0; i < ::GetMenuItemCount(popup); ++i)
        if (::GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_HILITE)
          highlighted = ::GetMenuItemID(popup, i);
      if (highlighted == c.id || ++steps > 60)
      {
        seen = frame.GetMessageText();
        if (c.id == ID_VIEW_SHOW_NORMALS)
        {
          ::GdiFlush();
          RECT shot;
          ::GetWindowRect(frame._hWnd, &shot);
          EXPECT_TRUE(SaveScreenShot(shot, "shell_menu_prompt.bmp"));
        }
        for (int i = 0; i < 2; ++i)
          ::PostMessageA(frame._hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
        done = true;
        return true;
      }
      ::PostMessageA(frame._hWnd, WM_KEYDOWN, VK_DOWN, 1);
      return false;
    });
    ::PostMessageA(frame._hWnd, WM_SYSCOMMAND, SC_KEYMENU, c.menuKey);
    EXPECT_TRUE(_driver.PumpUntil([&] { return done; }, 20000));
    EditorTests::ForgetStep();
    EXPECT_EQ(seen, c.prompt);
    EXPECT_TRUE(_driver.PumpUntil([&] { return std::string(frame.GetMessageText()) == idle; }, 8000))
        << "the idle text once the menu closed: \"" << frame.GetMessageText() << "\"";
  }
}
