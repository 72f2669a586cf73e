// The editor's small windows under Wine: the splash of the start-up, the transient
// message window stepped through its five seconds by the manual clock, and the
// paint-selection colour tool window with its weight slider. Leaves pictures of each
// beside the test program.
#include "document/doc/morphek2Doc.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/bars/messageWnd.hpp"
#include "shell/bars/paintSelColorDlg.hpp"
#include "shell/bars/splashWin.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"

#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Measures the outer window rectangle, frame included, so a height of 0 means that the whole
// window has collapsed and not just its client area.
int WindowHeight(HWND window)
{
  RECT rect;
  ::GetWindowRect(window, &rect);
  return rect.bottom - rect.top;
}

// Repaints the window and its children synchronously first, because the capture is given only a
// screen rectangle and takes no part in painting. A failed save is reported with its path, and the
// test goes on.
void Shoot(HWND window, const char *path)
{
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT rect;
  ::GetWindowRect(window, &rect);
  EXPECT_TRUE(SaveScreenShot(rect, path)) << path;
}
} // namespace

class SmallWindowsTest : public EditorFrameTest
{
protected:
  // GMessageWnd is a global that outlives each test, and a failed ASSERT can leave its window
  // open. It is therefore closed here, before the base fixture takes down the rest.
  void TearDown() override
  {
    if (GMessageWnd._hWnd)
      GMessageWnd.DestroyWindow();
    EditorFrameTest::TearDown();
  }
};

TEST_F(SmallWindowsTest, TheSplashShowsDuringStartUpAndGoesAtTheFirstTick)
{
  // Bit 8 of the tick count picks the picture: it is set in 0x100, giving 216, and clear in 0x2FF
  // and 0x1234600, giving 222. The picture thus alternates every 256 ticks.
  EXPECT_EQ(CSplashWin::PictureFor(0x100), 216u);
  EXPECT_EQ(CSplashWin::PictureFor(0x2FF), 222u);
  EXPECT_EQ(CSplashWin::PictureFor(0x1234600), 222u);
  Start();
  // The handle is copied because the member is null once the splash closes, while the last check
  // still needs the old handle to ask Windows whether the window is gone.
  HWND splash = theApp._splash._hWnd;
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(::IsWindowVisible(splash));
  // The manual clock stands at 0: bit 8 is clear.
  EXPECT_EQ(theApp._splash.GetPicture(), 222u);
  RECT rect;
  ::GetWindowRect(splash, &rect);
  EXPECT_EQ(rect.right - rect.left, 402) << "the picture plus a pixel of border on each side";
  EXPECT_EQ(rect.bottom - rect.top, 242);
  // The offset is half of the 400-pixel picture, not half of the 402-pixel window with its border.
  EXPECT_EQ(rect.left, ::GetSystemMetrics(SM_CXSCREEN) / 2 - 200);
  char title[32] = {};
  ::GetWindowTextA(splash, title, sizeof title);
  EXPECT_STREQ(title, "Morphek2");
  ::SetWindowPos(splash, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Shoot(splash, "shell_splash.bmp");
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_EQ(theApp._splash._hWnd, nullptr) << "the first tick ends the start-up";
  EXPECT_FALSE(::IsWindow(splash));
}

TEST_F(SmallWindowsTest, TheMessageWindowOpensStaysAndClosesOverFiveSeconds)
{
  Start();
  GMessageWnd.ShowMessage("Object succesfully saved...");
  HWND window = GMessageWnd._hWnd;
  ASSERT_NE(window, nullptr);
  int full = GMessageWnd.GetFullHeight();
  // With a full height above 10, half height can't be mistaken for closed or fully open in the
  // checks below.
  ASSERT_GT(full, 10);
  EXPECT_EQ(WindowHeight(window), 0) << "it opens from nothing";
  EXPECT_TRUE(::IsWindowVisible(window));
  char text[64] = {};
  ::GetDlgItemTextA(window, IDC_MESSAGE_TEXT, text, sizeof text);
  EXPECT_STREQ(text, "Object succesfully saved...");

  // The steps add up to 250, 1000, 4750 and 5100 ms after the message was shown: half open, fully
  // open, half closed and gone. Heights are read straight after each Advance, without a Pump.
  _clock.Advance(250);
  EXPECT_EQ(WindowHeight(window), full / 2) << "half open at a quarter second";
  _clock.Advance(750);
  EXPECT_EQ(WindowHeight(window), full);
  Shoot(window, "shell_message_window.bmp");
  _clock.Advance(3750);
  EXPECT_EQ(WindowHeight(window), full / 2) << "half closed a quarter second before the end";
  _clock.Advance(350);
  EXPECT_EQ(GMessageWnd._hWnd, nullptr) << "gone after five seconds";
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(SmallWindowsTest, AMessageShownAgainStartsItsFiveSecondsAgain)
{
  Start();
  GMessageWnd.ShowMessage("first");
  _clock.Advance(800);
  GMessageWnd.ShowMessage("second");
  EXPECT_EQ(GMessageWnd.GetText(), "second");
  // This is 5700 ms after the first message but only 4900 ms after the second, so a window still
  // counting from the first would already be gone. The next 200 ms pass the second message's own
  // five seconds.
  _clock.Advance(4900);
  ASSERT_NE(GMessageWnd._hWnd, nullptr) << "visible 4.9 s after the second message";
  EXPECT_GT(WindowHeight(GMessageWnd._hWnd), 0);
  _clock.Advance(200);
  EXPECT_EQ(GMessageWnd._hWnd, nullptr);
  // Esc closes it at once.
  GMessageWnd.ShowMessage("third");
  ASSERT_NE(GMessageWnd._hWnd, nullptr);
  // A dialog receives Esc as WM_COMMAND with IDCANCEL, so sending that directly needs no keyboard
  // focus.
  GMessageWnd.SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(GMessageWnd._hWnd, nullptr);
}

TEST_F(SmallWindowsTest, PaintVerticesOpensTheColourWindowThatSetsTheFramesBrush)
{
  CMainFrame &frame = Start();
  CPaintSelColorDlg &dialog = frame._paintSelColorDlg;
  EXPECT_EQ(dialog._hWnd, nullptr);
  _driver.Command(ID_MODE_PAINT_VERTICES);
  ASSERT_NE(dialog._hWnd, nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog._hWnd));
  EXPECT_EQ(::GetWindow(dialog._hWnd, GW_OWNER), frame._hWnd);
  // The frame's brush as the window starts: total radius 20 of which 10 solid, strength
  // 0.2 in twentieths, weight 1.
  auto position = [&](int id) { return int(::SendDlgItemMessageA(dialog._hWnd, id, TBM_GETPOS, 0, 0)); };
  // The smooth bar holds what the solid part leaves of the total radius, 20 - 10 = 10, and the
  // strength bar holds 0.2 * 20 = 4.
  EXPECT_EQ(position(IDC_PAINT_SOLID), 10);
  EXPECT_EQ(position(IDC_PAINT_SMOOTH), 10);
  EXPECT_EQ(position(IDC_PAINT_STRENGTH), 4);
  EXPECT_EQ(dialog._weightSlider.GetValue(), 1.0f);

  // The three track bars.
  auto slide = [&](int id, int to) {
    // TBM_SETPOS moves the thumb without notifying the parent, so the WM_HSCROLL that a user's
    // drag would cause is sent by hand.
    HWND bar = ::GetDlgItem(dialog._hWnd, id);
    ::SendMessageA(bar, TBM_SETPOS, TRUE, to);
    dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, to), reinterpret_cast<LPARAM>(bar));
  };
  slide(IDC_PAINT_SMOOTH, 30);
  slide(IDC_PAINT_SOLID, 20);
  slide(IDC_PAINT_STRENGTH, 10);
  EXPECT_EQ(frame._paintInnerRadius, 20.0f);
  // The outer radius is the sum of both bars, so moving either one changes it; the solid bar alone
  // sets the inner radius.
  EXPECT_EQ(frame._paintOuterRadius, 50.0f) << "smooth 30 and solid 20";
  EXPECT_EQ(frame._paintStrength, 0.5f);

  // The weight slider: left of its margin gives 0, right of it 1.
  HWND slider = dialog._weightSlider._hWnd;
  RECT client;
  ::GetClientRect(slider, &client);
  // The width must leave room between the two margins for the clicks and pixel samples below to
  // fall on distinct places.
  ASSERT_GT(client.right, 40);
  ::SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 3));
  _driver.Pump();
  EXPECT_EQ(frame._paintWeight, 0.0f);
  ::SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right - 3, 3));
  _driver.Pump();
  EXPECT_EQ(frame._paintWeight, 1.0f);
  ::SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5 + (client.right - 10) / 4, 3));
  _driver.Pump();
  // The click lands a quarter of the way between the five-pixel margins. Integer division can put
  // it a fraction of a pixel to the left, hence the tolerance.
  EXPECT_NEAR(frame._paintWeight, 0.25f, 0.02f);
  // A move without the button changes nothing.
  ::SendMessageA(slider, WM_MOUSEMOVE, 0, MAKELPARAM(2, 3));
  _driver.Pump();
  EXPECT_NEAR(frame._paintWeight, 0.25f, 0.02f);

  // The bar runs from blue to red; the mark is black.
  ::RedrawWindow(slider, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(slider);
  // The right sample lies 12 pixels inside the edge, where the blend is not yet pure red, so it is
  // checked against thresholds while the left one must match exactly.
  COLORREF left = ::GetPixel(dc, 1, client.bottom / 2), right = ::GetPixel(dc, client.right - 12, client.bottom / 2);
  // This is the column clicked last; the move without the button must have left the mark there.
  COLORREF mark = ::GetPixel(dc, 5 + (client.right - 10) / 4, client.bottom / 2);
  ::ReleaseDC(slider, dc);
  EXPECT_EQ(left, RGB(0, 0, 255));
  EXPECT_GT(GetRValue(right), 200);
  EXPECT_LT(GetBValue(right), 55);
  EXPECT_EQ(mark, RGB(0, 0, 0));
  Shoot(dialog._hWnd, "shell_paint_colour.bmp");

  // Choosing the mode again keeps the one window; Esc closes it, the mode opens it again.
  HWND first = dialog._hWnd;
  _driver.Command(ID_MODE_PAINT_VERTICES);
  EXPECT_EQ(dialog._hWnd, first);
  dialog.SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(dialog._hWnd, nullptr);
  // Another mode is chosen in between, so that the paint mode is entered afresh with its window
  // closed.
  _driver.Command(ID_MODE_SELECT_FACES);
  _driver.Command(ID_MODE_PAINT_VERTICES);
  EXPECT_NE(dialog._hWnd, nullptr);
}

TEST(ColorSlider, ValuesAndColumnsFollowTheMargins)
{
  // At width 110 the margins leave 100 pixels for the range: column 55 lies 50 pixels in, giving
  // 50 / 100 = 0.5. Column 106 is past the right margin's start at 105 and is clamped to 1, as
  // columns up to 5 are to 0.
  EXPECT_EQ(CColorSlider::ValueAt(0, 110), 0.0f);
  EXPECT_EQ(CColorSlider::ValueAt(5, 110), 0.0f);
  EXPECT_EQ(CColorSlider::ValueAt(55, 110), 0.5f);
  EXPECT_EQ(CColorSlider::ValueAt(106, 110), 1.0f);
  EXPECT_EQ(CColorSlider::ColumnColour(0, 100), 0xFF0000u) << "blue at the left (0x00BBGGRR)";
  // Red is in the low byte and blue in the third: 229 and 26 add up to 255, one rising as the
  // other falls.
  EXPECT_EQ(CColorSlider::ColumnColour(9, 100), uint32_t(229) | uint32_t(26) << 16);
}
