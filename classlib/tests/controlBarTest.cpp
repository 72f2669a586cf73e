// The sample's control bars under Wine: the first-start arrangement, docking, floating,
// hiding and dragging a tool bar and dialog bars, the toggle commands, the idle update of
// a dialog bar's buttons, the status bar's panes, tool tips and fly-by prompts, the saved
// arrangement through the registry and its damaged forms, and a screenshot.
#include "classlib/barState.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/tests/sampleFixture.hpp"
#include "classlib/tests/sampleResource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
RECT WindowRect(HWND window)
{
  RECT rect;
  ::GetWindowRect(window, &rect);
  return rect;
}

bool SameRect(const RECT &a, const RECT &b) { return ::EqualRect(&a, &b) != FALSE; }

std::string Describe(const RECT &r)
{
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class ControlBarTest : public ClassLibTest
{
protected:
  RECT Client()
  {
    RECT client;
    Frame().GetClientRect(&client);
    ::MapWindowPoints(Frame()._hWnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
    return client;
  }
  // What the arrangement shows: each bar's rectangle, shown state, place and floating size.
  struct Seen
  {
    RECT rect;
    bool visible;
    DockSide place;
    SIZE floatSize;
  };
  std::map<UINT, Seen> Look()
  {
    std::map<UINT, Seen> seen;
    for (CControlBar *bar : Frame().GetDockSite().GetBars())
    {
      HWND shown = bar->IsFloating() ? ::GetParent(bar->_hWnd) : bar->_hWnd;
      seen[UINT(bar->GetDlgCtrlID())] = {WindowRect(shown), bar->IsVisible(), bar->GetPlace(), bar->_floatSize};
    }
    return seen;
  }
  void ExpectSame(const std::map<UINT, Seen> &expected, const std::map<UINT, Seen> &actual)
  {
    ASSERT_EQ(expected.size(), actual.size());
    for (const auto &[id, want] : expected)
    {
      const Seen &got = actual.at(id);
      EXPECT_EQ(got.visible, want.visible) << "bar " << id;
      EXPECT_EQ(int(got.place), int(want.place)) << "bar " << id;
      if (want.visible)
      {
        EXPECT_TRUE(SameRect(got.rect, want.rect)) << "bar " << id << ": " << Describe(got.rect) << " instead of "
                                                   << Describe(want.rect);
      }
      EXPECT_EQ(got.floatSize.cx, want.floatSize.cx) << "bar " << id;
      EXPECT_EQ(got.floatSize.cy, want.floatSize.cy) << "bar " << id;
    }
  }
  // A press, a move and a release of the left button, in screen points, sent to the bar.
  void Drag(CControlBar &bar, POINT from, POINT to, bool ctrl = false)
  {
    POINT a = from, b = to;
    ::ScreenToClient(bar._hWnd, &a);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    ASSERT_TRUE(bar.IsDragging());
    // The bar holds the mouse while it is dragged: later points are in its coordinates.
    ::ScreenToClient(bar._hWnd, &b);
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    bar.SendMessage(WM_LBUTTONUP, ctrl ? MK_CONTROL : 0, MAKELPARAM(b.x, b.y));
    _driver.Pump();
  }
  bool Checked(UINT id)
  {
    HMENU popup = Popup(1);
    Frame().SendMessage(WM_INITMENUPOPUP, WPARAM(popup), MAKELPARAM(1, FALSE));
    return (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
};

TEST_F(ControlBarTest, FirstStartPlacesBarsBesideAndBelowTheirReferences)
{
  SampleFrame &frame = Frame();
  RECT client = Client();
  RECT tools = WindowRect(frame._toolBar), edit = WindowRect(frame._editBar), bar = WindowRect(frame._bar);
  RECT side = WindowRect(frame._sideBar), status = WindowRect(frame._statusBar), pane = WindowRect(frame._splitter);
  EXPECT_EQ(tools.left, client.left);
  EXPECT_EQ(tools.top, client.top);
  EXPECT_EQ(edit.top, tools.top) << "the edit bar shares the tool bar's row";
  EXPECT_GE(edit.left, tools.right) << "and lies to its right";
  EXPECT_EQ(bar.top, std::max(tools.bottom, edit.bottom)) << "the dialog bar starts the next row";
  EXPECT_EQ(bar.left, client.left);
  EXPECT_EQ(side.right, client.right) << "the side bar is docked at the right";
  EXPECT_EQ(side.top, bar.bottom);
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(status.left, client.left);
  EXPECT_EQ(status.right, client.right);
  EXPECT_EQ(pane.top, bar.bottom);
  EXPECT_EQ(pane.right, side.left);
  EXPECT_EQ(pane.bottom, status.top);
  EXPECT_EQ(side.bottom - side.top, frame._sideBar._sizeDefault.cy) << "a docked dialog bar keeps its size";
  EXPECT_EQ(int(frame._toolBar.GetPlace()), int(DockSide::Top));
  EXPECT_EQ(int(frame._sideBar.GetPlace()), int(DockSide::Right));
  EXPECT_EQ(int(frame._statusBar.GetPlace()), int(DockSide::None));
  // At the row's end: a rectangle at the frame's right edge puts the edit bar there, and
  // it stays at the end when the frame narrows.
  RECT window = WindowRect(frame._hWnd);
  RECT end = {window.right - 10, tools.top, window.right, tools.bottom};
  frame.DockControlBar(&frame._editBar, end);
  EXPECT_EQ(WindowRect(frame._editBar).right, client.right);
  EXPECT_EQ(WindowRect(frame._editBar).top, tools.top);
  frame.MoveWindow(window.left, window.top, window.right - window.left - 50, window.bottom - window.top);
  EXPECT_EQ(WindowRect(frame._editBar).right, Client().right);
  // Docked on a side, the tool bar is one column of buttons.
  frame.DockControlBar(&frame._toolBar, DockSide::Left);
  RECT column = WindowRect(frame._toolBar);
  EXPECT_GT(column.bottom - column.top, column.right - column.left);
  EXPECT_EQ(column.left, client.left);
}

TEST_F(ControlBarTest, ToolBarAndDialogBarDockFloatAndHide)
{
  SampleFrame &frame = Frame();
  RECT client = Client();
  // Floating: a small frame of its own, titled with the bar's title.
  frame.FloatControlBar(&frame._toolBar, POINT{client.left + 200, client.top + 150});
  _driver.Pump();
  ASSERT_TRUE(frame._toolBar.IsFloating());
  HWND mini = ::GetParent(frame._toolBar);
  ASSERT_NE(mini, frame._hWnd);
  EXPECT_TRUE(::IsWindowVisible(mini));
  char title[64] = {};
  ::GetWindowTextA(mini, title, sizeof title);
  EXPECT_STREQ(title, "Tools");
  EXPECT_EQ(WindowRect(mini).left, client.left + 200);
  EXPECT_EQ(::GetWindow(mini, GW_OWNER), frame._hWnd);
  // The edit bar keeps the row; the dialog bar stays under it.
  EXPECT_EQ(WindowRect(frame._editBar).top, client.top);
  EXPECT_EQ(WindowRect(frame._bar).top, WindowRect(frame._editBar).bottom);
  // The floating bar's buttons still follow their handlers.
  EXPECT_FALSE(::SendMessageA(frame._toolBar, TB_ISBUTTONENABLED, ID_NO_HANDLER, 0));
  EXPECT_TRUE(::SendMessageA(frame._toolBar, TB_ISBUTTONENABLED, ID_ENABLED_CMD, 0));
  // Closing the small frame hides the bar.
  ::SendMessageA(mini, WM_CLOSE, 0, 0);
  _driver.Pump();
  EXPECT_FALSE(frame._toolBar.IsVisible());
  EXPECT_FALSE(::IsWindowVisible(mini));
  frame.ShowControlBar(&frame._toolBar, TRUE);
  EXPECT_TRUE(::IsWindowVisible(mini));
  // A double click on the caption docks it again, on its side.
  ::SendMessageA(mini, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  _driver.Pump();
  EXPECT_FALSE(frame._toolBar.IsFloating());
  EXPECT_EQ(::GetParent(frame._toolBar), frame._hWnd);
  EXPECT_FALSE(::IsWindowVisible(mini));

  // The dialog bar: docked at the bottom above the status bar, floated, hidden.
  frame.DockControlBar(&frame._bar, DockSide::Bottom);
  EXPECT_EQ(WindowRect(frame._bar).bottom, WindowRect(frame._statusBar).top);
  EXPECT_EQ(WindowRect(frame._splitter).bottom, WindowRect(frame._bar).top);
  frame.FloatControlBar(&frame._bar, POINT{client.left + 100, client.top + 300});
  ASSERT_TRUE(frame._bar.IsFloating());
  EXPECT_EQ(WindowRect(frame._splitter).bottom, WindowRect(frame._statusBar).top) << "the client takes the room";
  // Its controls still reach the bar while it floats.
  ::SendMessageA(::GetDlgItem(frame._bar, IDC_BAR_HANDLED), BM_CLICK, 0, 0);
  _driver.Pump();
  EXPECT_EQ(GSample.barClicks, 1);
  frame.ShowControlBar(&frame._bar, FALSE);
  EXPECT_FALSE(::IsWindowVisible(::GetParent(frame._bar)));
  frame.DockControlBar(&frame._bar, DockSide::Top);
  frame.ShowControlBar(&frame._bar, TRUE);
  EXPECT_EQ(::GetParent(frame._bar), frame._hWnd);
  EXPECT_TRUE(frame._bar.IsVisible());
  // Hidden while docked: its row takes no room.
  frame.ShowControlBar(&frame._sideBar, FALSE);
  EXPECT_EQ(WindowRect(frame._splitter).right, Client().right);
}

TEST_F(ControlBarTest, DraggingFloatsABarAndDocksItOnASide)
{
  SampleFrame &frame = Frame();
  RECT client = Client();
  RECT bar = WindowRect(frame._bar);
  // Pressed on the bar's empty right end, released in the middle of the views.
  POINT from = {bar.right - 3, bar.top + 3};
  POINT middle = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  Drag(frame._bar, from, middle);
  ASSERT_TRUE(frame._bar.IsFloating());
  RECT floating = WindowRect(::GetParent(frame._bar));
  EXPECT_NEAR(floating.left, bar.left + middle.x - from.x, 1);
  // Dragged from the small frame to the frame's left edge: docked on the left.
  RECT now = WindowRect(frame._bar);
  Drag(frame._bar, POINT{now.right - 3, now.top + 3}, POINT{client.left + 4, middle.y});
  EXPECT_EQ(int(frame._bar.GetPlace()), int(DockSide::Left));
  EXPECT_EQ(WindowRect(frame._bar).left, client.left);
  // With Ctrl held it floats even over a side.
  now = WindowRect(frame._bar);
  Drag(frame._bar, POINT{now.right - 3, now.bottom - 3}, POINT{client.left + 2, client.top + 2}, true);
  EXPECT_TRUE(frame._bar.IsFloating());
  // The tool bar is pressed before its first button and dropped on the bottom side.
  RECT tools = WindowRect(frame._toolBar);
  Drag(frame._toolBar, POINT{tools.left + 2, tools.top + 4}, POINT{client.left + 40, client.bottom - 30});
  EXPECT_EQ(int(frame._toolBar.GetPlace()), int(DockSide::Bottom));
  EXPECT_EQ(WindowRect(frame._toolBar).bottom, WindowRect(frame._statusBar).top);
  // A press on a button is the button's, not a drag.
  RECT button;
  ::SendMessageA(frame._toolBar, TB_GETITEMRECT, 0, LPARAM(&button));
  frame._toolBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.left + 3, button.top + 3));
  EXPECT_FALSE(frame._toolBar.IsDragging());
  frame._toolBar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(button.left + 3, button.top + 3));
  _driver.Pump();
}

TEST_F(ControlBarTest, ToggleCommandsShowHideAndCheckTheirBars)
{
  SampleFrame &frame = Frame();
  const std::pair<UINT, CControlBar *> bars[] = {
    {kIdToolBar, &frame._toolBar}, {ID_VIEW_EDIT_BAR, &frame._editBar}, {ID_VIEW_SAMPLE_BAR, &frame._bar},
    {ID_VIEW_SIDE_BAR, &frame._sideBar}, {kIdStatusBar, &frame._statusBar}};
  for (const auto &[id, bar] : bars)
  {
    EXPECT_TRUE(Checked(id)) << "bar " << id << " is shown at the start";
    _driver.Command(id);
    EXPECT_FALSE(bar->IsVisible()) << "bar " << id;
    EXPECT_FALSE(Checked(id)) << "bar " << id;
    _driver.Command(id);
    EXPECT_TRUE(bar->IsVisible()) << "bar " << id;
    EXPECT_TRUE(Checked(id)) << "bar " << id;
  }
  // The toggle is a command like the others: a hidden floating bar shows its frame again.
  frame.FloatControlBar(&frame._sideBar, POINT{300, 300});
  _driver.Command(ID_VIEW_SIDE_BAR);
  EXPECT_FALSE(::IsWindowVisible(::GetParent(frame._sideBar)));
  _driver.Command(ID_VIEW_SIDE_BAR);
  EXPECT_TRUE(::IsWindowVisible(::GetParent(frame._sideBar)));
}

TEST_F(ControlBarTest, DialogBarButtonsWithoutHandlerAreDisabledOnIdle)
{
  SampleFrame &frame = Frame();
  // The side bar's Apply has no handler anywhere; the sample bar's Handled has one.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(frame._sideBar, IDC_SIDE_APPLY)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(frame._sideBar, IDC_SIDE_LIST))) << "a list is left alone";
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(frame._bar, IDC_BAR_HANDLED)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(frame._bar, IDC_BAR_UNHANDLED)));
  // Floating changes nothing of that.
  frame.FloatControlBar(&frame._sideBar, POINT{250, 250});
  ::EnableWindow(::GetDlgItem(frame._sideBar, IDC_SIDE_APPLY), TRUE);
  Frame().PostMessage(WM_NULL);
  _driver.Pump();
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(frame._sideBar, IDC_SIDE_APPLY)));
}

TEST_F(ControlBarTest, StatusBarShowsTheMessageAndTheLockIndicators)
{
  SampleFrame &frame = Frame();
  ASSERT_EQ(frame._statusBar.GetCount(), 4);
  EXPECT_STREQ(frame._statusBar.GetPaneText(0), "Ready");
  frame.SetMessageText("Four views of one document");
  EXPECT_STREQ(frame._statusBar.GetPaneText(0), "Four views of one document");
  EXPECT_STREQ(frame.GetMessageText(), "Four views of one document");
  EXPECT_GT(frame._statusBar.GetPaneWidth(1), 0);
  // The message pane's update handler (id 0) rewrites the text on idle.
  GSample.paneText = "Points: 8, Faces: 6";
  frame.PostMessage(WM_NULL);
  _driver.Pump();
  EXPECT_STREQ(frame._statusBar.GetPaneText(0), "Points: 8, Faces: 6");
  GSample.paneText.clear();
  frame.SetMessageText("Four views of one document");

  // The caps-lock indicator follows the key's toggled state on idle.
  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE saved = keys[VK_CAPITAL];
  for (bool on : {true, false, true})
  {
    keys[VK_CAPITAL] = on ? 0x01 : 0x00;
    ::SetKeyboardState(keys);
    frame.PostMessage(WM_NULL);
    _driver.Pump();
    EXPECT_STREQ(frame._statusBar.GetPaneText(frame._statusBar.CommandToIndex(kIdIndicatorCaps)), on ? "CAP" : "")
      << "caps lock " << on;
  }
  keys[VK_CAPITAL] = saved;
  ::SetKeyboardState(keys);

  // Tool tips and fly-by prompts come from the commands' strings.
  EXPECT_STREQ(CToolBar::GetCommandPrompt(kIdFileOpen, true), "Open");
  EXPECT_STREQ(CToolBar::GetCommandPrompt(kIdFileOpen, false), "Open a text");
  EXPECT_STREQ(CToolBar::GetCommandPrompt(ID_NO_HANDLER, true), "");
  char tip[80] = "unchanged";
  NMTBGETINFOTIPA info = {};
  info.hdr = {frame._toolBar, kIdToolBar, UINT(TBN_GETINFOTIPA)};
  info.pszText = tip;
  info.cchTextMax = sizeof tip;
  info.iItem = int(kIdFileSave);
  frame.SendMessage(WM_NOTIFY, kIdToolBar, LPARAM(&info));
  EXPECT_STREQ(tip, "Save");
  NMTBHOTITEM hot = {};
  hot.hdr = {frame._toolBar, kIdToolBar, UINT(TBN_HOTITEMCHANGE)};
  hot.idNew = int(kIdFileOpen);
  frame.SendMessage(WM_NOTIFY, kIdToolBar, LPARAM(&hot));
  EXPECT_STREQ(frame.GetMessageText(), "Open a text");
  // The idle update of the message pane leaves the prompt while the mouse is on the button.
  GSample.paneText = "Points: 8, Faces: 6";
  frame.PostMessage(WM_NULL);
  _driver.Pump();
  EXPECT_STREQ(frame.GetMessageText(), "Open a text") << "the prompt stays while its button is hot";
  hot.dwFlags = HICF_LEAVING;
  frame.SendMessage(WM_NOTIFY, kIdToolBar, LPARAM(&hot));
  EXPECT_STREQ(frame.GetMessageText(), "Ready");
  // A greyed button, which the control need not make hot, has its prompt with its tip.
  frame._toolBar.SendMessage(TB_ENABLEBUTTON, kIdFileOpen, FALSE);
  HWND buttonTips = reinterpret_cast<HWND>(frame._toolBar.SendMessage(TB_GETTOOLTIPS));
  ASSERT_NE(buttonTips, nullptr);
  NMHDR tipShown = {buttonTips, UINT_PTR(kIdFileOpen), UINT(TTN_SHOW)};
  frame._toolBar.SendMessage(WM_NOTIFY, 0, LPARAM(&tipShown));
  EXPECT_STREQ(frame.GetMessageText(), "Open a text") << "a greyed button explains itself";
  NMHDR tipGone = {buttonTips, UINT_PTR(kIdFileOpen), UINT(TTN_POP)};
  frame._toolBar.SendMessage(WM_NOTIFY, 0, LPARAM(&tipGone));
  EXPECT_STREQ(frame.GetMessageText(), "Ready");
  frame._toolBar.SendMessage(TB_ENABLEBUTTON, kIdFileOpen, TRUE);
  frame.PostMessage(WM_NULL);
  _driver.Pump();
  EXPECT_STREQ(frame.GetMessageText(), "Points: 8, Faces: 6") << "the pane's own text is back";
  GSample.paneText.clear();
  // A command without a string has its menu text as tip and prompt, without "&" marks
  // and short-cut.
  EXPECT_STREQ(CControlBar::MenuCommandText(frame.GetMenu(), 57604), "Save As...");
  EXPECT_STREQ(CControlBar::MenuCommandText(frame.GetMenu(), 57607), "Print...");
  EXPECT_STREQ(CControlBar::MenuCommandText(frame.GetMenu(), 12345), "") << "no such item";
  EXPECT_STREQ(frame._toolBar.GetElementText(57604, true), "Save As...");
  EXPECT_STREQ(frame._toolBar.GetElementText(57604, false), "Save As...");
  EXPECT_STREQ(frame._toolBar.GetElementText(kIdFileOpen, true), "Open") << "a string's part comes first";
}

TEST_F(ControlBarTest, DialogBarControlsShowTipsAndFlyByPrompts)
{
  SampleFrame &frame = Frame();
  HWND tips = frame._bar.AddControlTips();
  ASSERT_NE(tips, nullptr) << "made on the first idle step";
  EXPECT_EQ(::SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 4);
  HWND button = ::GetDlgItem(frame._bar, IDC_BAR_HANDLED);
  // What the tip window asks the bar when it shows and hides over the button.
  NMTTDISPINFOA info = {};
  info.hdr = {tips, UINT_PTR(button), UINT(TTN_GETDISPINFOA)};
  info.uFlags = TTF_IDISHWND;
  frame._bar.SendMessage(WM_NOTIFY, 0, LPARAM(&info));
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_STREQ(info.lpszText, "Count");
  NMHDR show = {tips, UINT_PTR(button), UINT(TTN_SHOW)};
  frame._bar.SendMessage(WM_NOTIFY, 0, LPARAM(&show));
  EXPECT_STREQ(frame.GetMessageText(), "Count a click of the bar");
  // The mouse went on from a tool-bar button to the bar's control, and the tool bar hears
  // of it leaving only now: the control's prompt stays until the control's own tip goes.
  NMTBHOTITEM hot = {};
  hot.hdr = {frame._toolBar, kIdToolBar, UINT(TBN_HOTITEMCHANGE)};
  hot.idOld = int(kIdFileOpen);
  hot.dwFlags = HICF_MOUSE | HICF_LEAVING;
  frame.SendMessage(WM_NOTIFY, kIdToolBar, LPARAM(&hot));
  EXPECT_STREQ(frame.GetMessageText(), "Count a click of the bar") << "another bar's leaving ends no prompt of this one";
  NMHDR pop = {tips, UINT_PTR(button), UINT(TTN_POP)};
  frame._bar.SendMessage(WM_NOTIFY, 0, LPARAM(&pop));
  EXPECT_STREQ(frame.GetMessageText(), "Ready");
  // A control without a string has no tip; a bar without the styles makes no tips.
  info.hdr.idFrom = UINT_PTR(::GetDlgItem(frame._bar, IDC_BAR_UNHANDLED));
  frame._bar.SendMessage(WM_NOTIFY, 0, LPARAM(&info));
  EXPECT_STREQ(info.lpszText, "");
  EXPECT_EQ(frame._sideBar.AddControlTips(), nullptr);
}

TEST_F(ControlBarTest, FloatingSizeFollowsTheBarsDynamicLayout)
{
  SampleFrame &frame = Frame();
  frame.FloatControlBar(&frame._sideBar, POINT{300, 200});
  // The side bar rounds a floating length to 16 pixels and keeps it as its stored size.
  SIZE size = frame._sideBar.CalcDynamicLayout(203, kLayoutHorz);
  EXPECT_EQ(size.cx, 208);
  size = frame._sideBar.CalcDynamicLayout(121, kLayoutHorz | kLayoutLengthY);
  EXPECT_EQ(size.cy, 128);
  EXPECT_EQ(frame._sideBar._floatSize.cx, 208);
  // Sizing the small frame asks the bar and commits its answer.
  HWND mini = ::GetParent(frame._sideBar);
  RECT sizing = WindowRect(mini);
  sizing.right += 37;
  ::SendMessageA(mini, WM_SIZING, WMSZ_RIGHT, LPARAM(&sizing));
  ::SendMessageA(mini, WM_EXITSIZEMOVE, 0, 0);
  RECT inside;
  frame._sideBar.GetClientRect(&inside);
  EXPECT_EQ(inside.right % 16, 0) << inside.right;
  EXPECT_EQ(frame._sideBar._floatSize.cx, inside.right);
  // A floating tool bar breaks its buttons into rows to fit a width.
  frame.FloatControlBar(&frame._toolBar, POINT{100, 100});
  SIZE row = frame._toolBar.CalcDynamicLayout(-1, kLayoutHorz | kLayoutHorzDock);
  SIZE narrow = frame._toolBar.CalcDynamicLayout(row.cx / 2, kLayoutHorz);
  EXPECT_LE(narrow.cx, row.cx / 2 + 1);
  EXPECT_GT(narrow.cy, row.cy);
}

TEST_F(ControlBarTest, ArrangementRoundTripsThroughTheRegistry)
{
  SampleFrame &frame = Frame();
  RECT client = Client();
  // A changed arrangement: floating bars with their sizes, a hidden one, moved ones.
  frame._sideBar._floatSize = {160, 96};
  frame.FloatControlBar(&frame._sideBar, POINT{client.left + 300, client.top + 120});
  frame.FloatControlBar(&frame._editBar, POINT{client.left + 60, client.top + 260});
  frame.DockControlBar(&frame._toolBar, DockSide::Bottom);
  RECT tools = WindowRect(frame._toolBar);
  RECT beside = {tools.right + 40, tools.top, tools.right + 40, tools.bottom};
  frame.DockControlBar(&frame._bar, beside);
  frame.ShowControlBar(&frame._statusBar, FALSE);
  _driver.Pump();
  EXPECT_EQ(int(frame._bar.GetPlace()), int(DockSide::Bottom));
  EXPECT_EQ(WindowRect(frame._bar).top, WindowRect(frame._toolBar).top) << "docked into the tool bar's row";
  std::map<UINT, Seen> changed = Look();

  // Closing saves it; the next start finds it.
  frame.SendMessage(WM_CLOSE);
  _driver.Stop();
  std::vector<uint8_t> stored;
  ASSERT_TRUE(_app.GetProfileBinary("MainFrame", "BarState", stored));
  std::vector<CDockSite::BarPlace> places;
  ASSERT_TRUE(DecodeBarState(stored, places));
  EXPECT_EQ(places.size(), 5u);
  ASSERT_TRUE(_driver.Start());
  _driver.Pump();
  ExpectSame(changed, Look());

  // Loading again over another arrangement brings the saved one back as well.
  Frame().DockFirstStart();
  Frame().ShowControlBar(&Frame()._statusBar, TRUE);
  ASSERT_TRUE(Frame().LoadBarState("MainFrame"));
  _driver.Pump();
  ExpectSame(changed, Look());
}

TEST_F(ControlBarTest, MissingOrDamagedArrangementGivesTheFirstStartLayout)
{
  std::map<UINT, Seen> first = Look();
  EXPECT_FALSE(Frame().LoadBarState("MainFrame")) << "nothing is stored yet";
  ASSERT_TRUE(Frame().SaveBarState("Good"));
  std::vector<uint8_t> good;
  ASSERT_TRUE(_app.GetProfileBinary("Good", "BarState", good));
  ASSERT_GT(good.size(), 40u);

  struct Damage
  {
    const char *what;
    std::vector<uint8_t> bytes;
  };
  auto with = [&good](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  std::vector<uint8_t> cut(good.begin(), good.end() - 5);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const Damage damages[] = {
    {"empty", {}},
    {"cut short", cut},
    {"one byte more", longer},
    {"another magic", with(0, 'W')},
    {"a later version", with(4, 2)},
    {"a changed offset", with(8 + 8, uint8_t(good[16] ^ 0x40))},
    {"a changed check", with(good.size() - 1, uint8_t(good.back() ^ 1))},
    {"a count beyond the bytes", with(6, 200)},
  };
  for (const Damage &damage : damages)
  {
    std::vector<CDockSite::BarPlace> places;
    EXPECT_FALSE(DecodeBarState(damage.bytes, places)) << damage.what;
    EXPECT_TRUE(places.empty()) << damage.what;
  }
  // A record whose check holds but whose values are out of range is refused too.
  std::vector<CDockSite::BarPlace> places;
  ASSERT_TRUE(DecodeBarState(good, places));
  std::vector<CDockSite::BarPlace> twice = places;
  twice.push_back(places[0]);
  std::vector<CDockSite::BarPlace> badSide = places;
  badSide[0].place = DockSide(7);
  std::vector<CDockSite::BarPlace> badSize = places;
  badSize[1].floatSize.cx = -5;
  for (const auto &bad : {twice, badSide, badSize})
    EXPECT_FALSE(DecodeBarState(EncodeBarState(bad), places));

  // Stored and started with: every damaged record gives the first-start layout.
  for (const Damage &damage : damages)
  {
    _driver.Stop();
    ASSERT_TRUE(_app.WriteProfileBinary("MainFrame", "BarState", damage.bytes.data(), UINT(damage.bytes.size())));
    ASSERT_TRUE(_driver.Start());
    _driver.Pump();
    SCOPED_TRACE(damage.what);
    ExpectSame(first, Look());
  }
}

TEST_F(ControlBarTest, StartingWithShiftHeldIgnoresTheSavedArrangement)
{
  std::map<UINT, Seen> first = Look();
  Frame().FloatControlBar(&Frame()._bar, POINT{200, 200});
  Frame().ShowControlBar(&Frame()._sideBar, FALSE);
  Frame().SendMessage(WM_CLOSE);
  _driver.Stop();
  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE saved = keys[VK_SHIFT];
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  bool started = _driver.Start();
  keys[VK_SHIFT] = saved;
  ::SetKeyboardState(keys);
  ASSERT_TRUE(started);
  _driver.Pump();
  ExpectSame(first, Look());
  // Without Shift the saved one comes back.
  _driver.Stop();
  ASSERT_TRUE(_driver.Start());
  _driver.Pump();
  EXPECT_TRUE(Frame()._bar.IsFloating());
  EXPECT_FALSE(Frame()._sideBar.IsVisible());
}

TEST_F(ControlBarTest, AToolBarThatCannotBeMadeIsLeftOutAndTheFrameGoesOn)
{
  SampleFrame &frame = Frame();
  RECT pane = WindowRect(frame._splitter);
  {
    CToolBar missing;
    ASSERT_TRUE(missing.Create(&frame, WS_CHILD | kBarAlignTop, 33000));
    EXPECT_FALSE(missing.LoadToolBar(999)) << "no such tool-bar resource";
    EXPECT_FALSE(missing.LoadToolBar(IDD_SAMPLE_BAR)) << "a dialog is not a tool bar";
    EXPECT_EQ(frame.GetControlBar(33000), &missing);
  }
  // The bar's window went with it and the frame's bars forgot it.
  EXPECT_EQ(frame.GetControlBar(33000), nullptr);
  frame.RecalcLayout();
  EXPECT_TRUE(SameRect(WindowRect(frame._splitter), pane));
  CToolBar orphan;
  EXPECT_FALSE(orphan.LoadToolBar(IDR_SAMPLE)) << "no window yet";
}

TEST(ToolBarResource, BothLayoutsAreReadAndDamagedOnesRefused)
{
  struct Case
  {
    const char *what;
    std::vector<uint8_t> bytes;
    bool ok;
    std::vector<UINT> ids;
  };
  const Case cases[] = {
    {"16-bit layout", {1, 0, 16, 0, 15, 0, 3, 0, 0x00, 0xE1, 0, 0, 0x01, 0xE1}, true, {57600, 0, 57601}},
    {"32-bit layout", {16, 0, 0, 0, 15, 0, 0, 0, 2, 0, 0, 0, 0x00, 0xE1, 0, 0, 0x01, 0xE1, 0, 0}, true, {57600, 57601}},
    {"no buttons", {1, 0, 16, 0, 15, 0, 0, 0}, true, {}},
    {"count beyond the data", {1, 0, 16, 0, 15, 0, 9, 0, 0x00, 0xE1}, false, {}},
    {"32-bit count beyond the data", {16, 0, 0, 0, 15, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false, {}},
    {"image of no width", {1, 0, 0, 0, 15, 0, 0, 0}, false, {}},
    {"an id too large", {16, 0, 0, 0, 15, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, false, {}},
    {"too short", {1, 0, 16}, false, {}},
  };
  for (const Case &c : cases)
  {
    int width = 0, height = 0;
    std::vector<UINT> ids;
    EXPECT_EQ(ReadToolBarResource(c.bytes.data(), c.bytes.size(), width, height, ids), c.ok) << c.what;
    if (c.ok)
    {
      EXPECT_EQ(width, 16) << c.what;
      EXPECT_EQ(height, 15) << c.what;
      EXPECT_EQ(ids, c.ids) << c.what;
    }
  }
}

TEST_F(ControlBarTest, ScreenshotWithDockedAndFloatingBarsIsKept)
{
  // Docked tool bars, a dialog bar and a side bar, a floating bar over the views and the
  // status bar: the file is kept beside the test program for looking at.
  SampleFrame &frame = Frame();
  RECT client = Client();
  frame.FloatControlBar(&frame._sideBar, POINT{client.left + 180, client.top + 160});
  frame.DockControlBar(&frame._editBar, DockSide::Left);
  frame.SetMessageText("Docked and floating bars");
  frame.SetForegroundWindow();
  ::RedrawWindow(frame._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  ::RedrawWindow(::GetParent(frame._sideBar), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  _driver.Pump();
  ::Sleep(200);
  _driver.Pump();
  RECT shot = WindowRect(frame._hWnd), mini = WindowRect(::GetParent(frame._sideBar));
  ::UnionRect(&shot, &shot, &mini);
  EXPECT_TRUE(SaveScreenShot(shot, "classlib_bars.bmp"));
}
} // namespace
