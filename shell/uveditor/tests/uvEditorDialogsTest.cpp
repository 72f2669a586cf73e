// The UV editor's manual-transform and texture-lightness dialogs under Wine: what their
// buttons, edits and track bars hand to the owner, and that closing keeps the object.
// Leaves pictures of both beside the test program.
#include "shell/uveditor/uvEditorDialogs.hpp"

#include "shell/uveditor/uvEditorRes.h"

#include "classlib/testDriver.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives the two dialogs with the messages their controls would send and checks what reaches a
// recording owner. The owner logs each transform beside its preview flag, and holds brightness,
// contrast and colour mode as plain values that the dialog reads and sets. The fixture makes a
// fresh parent window and owner for each test, which opens its own dialog on that parent and then
// compares control states with the owner's record.
class RecordingOwner final : public IDlgUVManualTransform, public IDlgUVTexturePropNotify
{
public:
  void ApplyManualTransform(const UVManualTransform &p, bool preview) override
  {
    calls.push_back(p);
    previews.push_back(preview);
  }
  int32_t GetBrightness() override { return brightness; }
  int32_t GetContrast() override { return contrast; }
  bool IsBlackOnWhite() override { return blackOnWhite; }
  void SetBrightness(int32_t v) override { brightness = v; }
  void SetContrast(int32_t v) override { contrast = v; }
  void ResetLightness() override { brightness = contrast = 50; }
  void SetBlackOnWhite(bool on) override { blackOnWhite = on; }

  std::vector<UVManualTransform> calls;
  std::vector<bool> previews;
  // The start values differ from each other and from the reset value of 50, so swapped track bars
  // or a reset without effect would show.
  int32_t brightness = 30, contrast = 60;
  bool blackOnWhite = false;
};

// Repaints the window and its children at once, because the screen shot would otherwise catch
// controls whose paint is still pending.
void Shoot(HWND window, const char *path)
{
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT rect;
  ::GetWindowRect(window, &rect);
  EXPECT_TRUE(SaveScreenShot(rect, path)) << path;
}

// Sends only the click notice and does not change the button's check state, so a test that needs a
// box or radio button checked sets that first.
void Click(HWND dialog, int id) { ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id))); }
} // namespace

class UVEditorDialogsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char *cls = CWnd::RegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    RECT rect{60, 60, 560, 460};
    ASSERT_TRUE(_parent.CreateEx(0, cls, "UV dialogs test", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, rect, nullptr, 0));
  }
  void TearDown() override { _parent.DestroyWindow(); }
  CWnd _parent;
  RecordingOwner _owner;
};

TEST_F(UVEditorDialogsTest, ManualTransformHandsOverPreviewAndApply)
{
  DlgUVManualTransform dialog(&_owner);
  dialog.Open(&_parent);
  ASSERT_TRUE(dialog.IsOpen());
  HWND d = dialog.GetSafeHwnd();
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, IDC_UVMT_ANGLE))) << "the angle only for Rotation";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, IDC_UVMT_CENTRE_U))) << "the centre edits only for Other...";
  ::CheckRadioButton(d, IDC_UVMT_OFFSET, IDC_UVMT_SCALE, IDC_UVMT_ROTATION);
  Click(d, IDC_UVMT_ROTATION);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDC_UVMT_ANGLE)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, IDC_UVMT_U)));
  ::SetDlgItemTextA(d, IDC_UVMT_ANGLE, "90");
  ::CheckDlgButton(d, IDC_UVMT_UV_UNITS, BST_UNCHECKED);
  ::CheckDlgButton(d, IDC_UVMT_PIXELS, BST_CHECKED);
  ::SendDlgItemMessageA(d, IDC_UVMT_CENTRE, CB_SETCURSEL, 9, 0);
  ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_UVMT_CENTRE, CBN_SELCHANGE), LPARAM(::GetDlgItem(d, IDC_UVMT_CENTRE)));
  // Entry 9 of the centre list is the one that opens the centre edits. CB_SETCURSEL sends no
  // CBN_SELCHANGE by itself, hence the notice sent by hand above.
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDC_UVMT_CENTRE_U)));
  ::SetDlgItemTextA(d, IDC_UVMT_CENTRE_U, "0.25");
  Click(d, IDC_UVMT_PREVIEW);
  Shoot(d, "uv_manual_transform.bmp");
  Click(d, IDC_UVMT_APPLY);
  // Preview and Apply each hand over one transform, and only the flag tells them apart.
  ASSERT_EQ(_owner.calls.size(), 2u);
  EXPECT_TRUE(_owner.previews[0]);
  EXPECT_FALSE(_owner.previews[1]);
  const UVManualTransform &t = _owner.calls[1];
  EXPECT_EQ(t.operation, UVManualTransform::Rotation);
  EXPECT_EQ(t.angle, 90.0f);
  // Units is 1 because the UV-units button was cleared and the pixels button checked.
  EXPECT_EQ(t.units, 1);
  EXPECT_EQ(t.centre, 9);
  EXPECT_EQ(t.centreU, 0.25f);

  Click(d, IDCANCEL);
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(_owner.calls.size(), 2u) << "Cancel applies nothing";
  dialog.Open(&_parent);
  // The angle typed before Cancel is back after the window was closed and opened again, so the
  // values live in the dialog object and not in its controls.
  EXPECT_EQ(dialog.Read().angle, 90.0f) << "the object keeps the values for the next opening";
  Click(dialog.GetSafeHwnd(), IDOK);
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(_owner.calls.size(), 3u) << "OK applies and closes";
}

TEST_F(UVEditorDialogsTest, TextureLightnessTrackBarsResetAndColourMode)
{
  DlgUVTextureProp dialog(&_owner);
  dialog.Toggle(&_parent);
  ASSERT_TRUE(dialog.IsOpen());
  HWND d = dialog.GetSafeHwnd();
  HWND bright = ::GetDlgItem(d, IDC_UVTP_BRIGHTNESS), contrast = ::GetDlgItem(d, IDC_UVTP_CONTRAST);
  // The bars run downwards, so a position is 100 minus the value: brightness 30 stands at 70 and
  // contrast 60 at 40.
  EXPECT_EQ(::SendMessageA(bright, TBM_GETPOS, 0, 0), 70) << "the top is 100";
  EXPECT_EQ(::SendMessageA(contrast, TBM_GETPOS, 0, 0), 40);
  ::SendMessageA(bright, TBM_SETPOS, TRUE, 20);
  ::SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(bright));
  // Position 20 comes back as 100 - 20 = 80. The scroll notice is needed because TBM_SETPOS alone
  // does not notify the parent.
  EXPECT_EQ(_owner.brightness, 80);
  Click(d, IDC_UVTP_RESET);
  EXPECT_EQ(_owner.contrast, 50);
  // The owner changed its own values on reset, so the dialog has to read them again to move the
  // bar from 20 to 50.
  EXPECT_EQ(::SendMessageA(bright, TBM_GETPOS, 0, 0), 50);
  ::CheckDlgButton(d, IDC_UVTP_BLACK_ON_WHITE, BST_CHECKED);
  Click(d, IDC_UVTP_BLACK_ON_WHITE);
  Shoot(d, "uv_texture_lightness.bmp");
  EXPECT_TRUE(_owner.blackOnWhite);
  dialog.Toggle(&_parent);
  EXPECT_FALSE(dialog.IsOpen()) << "the command closes it when it is open";
}
