// Dialogs, data exchange and the other window classes of the class library, driven under
// Wine: field round trips with good and bad texts, modal dialogs answered by the test,
// templates in memory, reflection to control objects, self-cancel and anchored layout.
#include "classlib/dataExchange.hpp"
#include "classlib/commonDialogs.hpp"
#include "classlib/controls.hpp"
#include "classlib/dc.hpp"
#include "classlib/fileDialog.hpp"
#include "classlib/gdiObject.hpp"
#include "classlib/imageList.hpp"
#include "classlib/listCtrl.hpp"
#include "classlib/menu.hpp"
#include "classlib/propertySheet.hpp"
#include "classlib/dialog.hpp"
#include "classlib/dialogTemplate.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/tests/dialogResource.h"
#include "classlib/tests/scriptedDialogTest.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
// Reads through a fixed 256-byte buffer, so longer texts come back cut to 255 characters. The
// buffer starts zeroed, so a missing window or a control without text gives an empty string.
std::string TextOf(HWND window)
{
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// Runs the action on the first dialog window of this thread once it is shown: the
// modal loop dispatches the thread timer that looks for it.
std::function<void(HWND)> GDialogAction;
// Runs from the message loop of whatever modal window is up, about every 20 ms. While there is no
// visible dialog, or no action is set, it returns with the timer still alive and so tries again on
// the next tick.
void CALLBACK FindDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
  HWND found = nullptr;
  ::EnumThreadWindows(
    ::GetCurrentThreadId(),
    [](HWND window, LPARAM result) -> BOOL {
      char className[16] = {};
      ::GetClassNameA(window, className, sizeof className);
      // "#32770" is the system's window class for dialogs. Hidden ones are passed over, so the
      // action does not start on a dialog that is still being set up.
      if (std::strcmp(className, "#32770") != 0 || !::IsWindowVisible(window))
        return TRUE;
      *reinterpret_cast<HWND *>(result) = window;
      // FALSE ends the enumeration, so the first match is the one kept.
      return FALSE;
    },
    LPARAM(&found));
  if (!found || !GDialogAction)
    return;
  ::KillTimer(nullptr, timer);
  // The action is taken out of the global before it runs, so it runs once and the slot is free for
  // the next WhenDialogShown. A moved-from std::function has no specified content, hence the
  // explicit null.
  auto action = std::move(GDialogAction);
  GDialogAction = nullptr;
  // This call is nested inside DoModal: the modal loop dispatched the timer, and DoModal cannot
  // return before the action does.
  action(found);
}
// Call it before DoModal, which blocks. There is one slot, so a second call replaces an action
// that has not run yet. With a null window SetTimer ignores the id 0 and picks its own, which
// FindDialog receives and uses to kill the timer.
void WhenDialogShown(std::function<void(HWND)> action)
{
  GDialogAction = std::move(action);
  ::SetTimer(nullptr, 0, 20, &FindDialog);
}

// Sends the notification a button would send, without pressing the button, so a disabled or hidden
// one works too. The send is synchronous: when Click returns, the dialog's handler has finished.
void Click(HWND dialog, int id)
{
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

// The member defaults double as expected values: a test that finds 7 in _count or 0.1f in _scale
// after a failed read knows that the field was never reached or stored.
class FieldsDialog : public CDialog
{
public:
  FieldsDialog() : CDialog(IDD_FIELDS) {}
  CString _name = "Box";
  int _count = 7;
  float _scale = 0.1f;
  int _smooth = BST_CHECKED;
  // Zero-based position in the group that starts at IDC_RADIO_A, so 2 stands for IDC_RADIO_C.
  int _radio = 2;
  int _mode = 1;
  // Counts real window creations; a run answered by the script does not raise it.
  int _initCalls = 0;

protected:
  BOOL OnInitDialog() override
  {
    ++_initCalls;
    // The items have to be in the combo box before the members are transferred: an empty box
    // cannot select index 1, and _mode would not show.
    HWND combo = ::GetDlgItem(_hWnd, IDC_MODE);
    for (const char *item : {"Alpha", "Beta", "Gamma"})
      ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(item));
    return CDialog::OnInitDialog();
  }
  // Serves both directions, and the order matters. Each DDV check follows the DDX line whose value
  // it checks, and a bad field ends the read, so fields above it are already stored while those
  // below keep their old values. With count "0", _count becomes 0, the range check fails, and
  // _scale stays 0.1f.
  void DoDataExchange(CDataExchange *dx) override
  {
    DDX_Text(dx, IDC_NAME, _name);
    DDV_MaxChars(dx, _name, 8);
    DDX_Text(dx, IDC_COUNT, _count);
    DDV_MinMaxInt(dx, _count, 1, 100);
    DDX_Text(dx, IDC_SCALE, _scale);
    DDX_Check(dx, IDC_SMOOTH, _smooth);
    DDX_Radio(dx, IDC_RADIO_A, _radio);
    DDX_CBIndex(dx, IDC_MODE, _mode);
  }
  // The number has no meaning to the dialog; it only has to come back unchanged from DoModal.
  void OnLock() { EndDialog(1263); }
  VX_DECLARE_MESSAGES();
};
VX_MESSAGES(FieldsDialog, CDialog, Msg::Command(IDC_LOCK, &FieldsDialog::OnLock))

class DialogTest : public ScriptedDialogTest
{
protected:
  // The pending action is global and may hold references to locals of the finished test. Once it
  // is dropped, a timer still ticking finds nothing to run.
  void TearDown() override
  {
    GDialogAction = nullptr;
    ScriptedDialogTest::TearDown();
  }
};

TEST_F(DialogTest, MembersGoIntoTheControlsAndComeBack)
{
  FieldsDialog dialog;
  // Create makes a modeless dialog, so the controls can be inspected directly without a modal loop
  // or a driver action.
  ASSERT_TRUE(dialog.Create(IDD_FIELDS));
  EXPECT_EQ(dialog._initCalls, 1);
  HWND window = dialog._hWnd;
  EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_NAME)), "Box");
  EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_COUNT)), "7");
  // The float is written in its short form, not with the digits of its binary value such as
  // 0.100000001.
  EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_SCALE)), "0.1");
  EXPECT_EQ(::IsDlgButtonChecked(window, IDC_SMOOTH), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(window, IDC_RADIO_C), BST_CHECKED);
  EXPECT_EQ(::SendDlgItemMessageA(window, IDC_MODE, CB_GETCURSEL, 0, 0), 1);

  ::CheckDlgButton(window, IDC_SMOOTH, BST_UNCHECKED);
  ::CheckRadioButton(window, IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_A);
  ::SendDlgItemMessageA(window, IDC_MODE, CB_SETCURSEL, 2, 0);
  // TRUE reads from the controls into the members; the result is FALSE when a field is refused.
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog._smooth, BST_UNCHECKED);
  EXPECT_EQ(dialog._radio, 0);
  EXPECT_EQ(dialog._mode, 2);
  dialog.DestroyWindow();
}

// One row: the texts typed into three fields and the state expected after reading them. The wanted
// values are given for bad rows too, where they show how far the read got.
struct FieldCase
{
  const char *name, *count, *scale;
  bool good;
  const char *message;  // the message the user gets on a bad field
  int wantCount;
  float wantScale;
  const char *scaleAfter;  // the float field's text after reading
};

TEST_F(DialogTest, GoodFieldsAreStoredAndABadFieldStoresNothingAndIsNamed)
{
  // In "1,5" the decimal comma is accepted and the control is rewritten to "1.5". Only the first
  // comma is replaced, so "1,5,2" becomes "1.5,2" and is still refused. "1e40" is beyond the float
  // maximum of about 3.4e38, and "99999999999" is beyond the 32-bit limit of 2147483647. The count
  // 100 passes because the upper bound is inclusive.
  const FieldCase cases[] = {
    {"Cube", "42", "1,5", true, nullptr, 42, 1.5f, "1.5"},
    {"Cube", " 3 ", " 2.25 ", true, nullptr, 3, 2.25f, " 2.25 "},
    {"Cube", "100", "-1e3", true, nullptr, 100, -1000.0f, "-1e3"},
    {"Cube", "42", "1,5,2", false, "Enter a number in the field \"Scale\".", 42, 0.1f, "1.5,2"},
    {"Cube", "42", "1.5x", false, "Enter a number in the field \"Scale\".", 42, 0.1f, "1.5x"},
    {"Cube", "42", "", false, "Enter a number in the field \"Scale\".", 42, 0.1f, ""},
    {"Cube", "42", "1e40", false, "Enter a number in the field \"Scale\".", 42, 0.1f, "1e40"},
    {"Cube", "42", "nan", false, "Enter a number in the field \"Scale\".", 42, 0.1f, "nan"},
    {"Cube", "4.2", "1", false, "Enter a whole number in the field \"Count\".", 7, 0.1f, "1"},
    {"Cube", "99999999999", "1", false, "Enter a whole number in the field \"Count\".", 7, 0.1f, "1"},
    {"Cube", "0", "1", false, "Enter a whole number from 1 to 100 in the field \"Count\".", 0, 0.1f, "1"},
    {"Too long a name", "5", "1", false, "Enter at most 8 characters in the field \"Name\".", 7, 0.1f, "1"},
  };
  for (const FieldCase &c : cases)
  {
    // A new dialog for each row brings the member defaults back; otherwise a value stored by one
    // row would hide a missing store in the next.
    FieldsDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FIELDS));
    HWND window = dialog._hWnd;
    ::SetDlgItemTextA(window, IDC_NAME, c.name);
    ::SetDlgItemTextA(window, IDC_COUNT, c.count);
    ::SetDlgItemTextA(window, IDC_SCALE, c.scale);
    // Drops anything recorded earlier, so the list afterwards holds just the messages caused by
    // this one read.
    _answers._asked.clear();
    EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, c.good) << c.count << " " << c.scale;
    EXPECT_EQ(dialog._count, c.wantCount) << c.count;
    // Exact comparison of floats works here: 1.5, 2.25 and -1000 have exact binary forms, and 0.1f
    // is the untouched default.
    EXPECT_EQ(dialog._scale, c.wantScale) << c.scale;
    EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_SCALE)), c.scaleAfter);
    if (c.good)
      EXPECT_TRUE(_answers._asked.empty());
    else
      EXPECT_EQ(_answers._asked, std::vector<std::string>{c.message});
    dialog.DestroyWindow();
  }
}

TEST_F(DialogTest, ModalDialogIsAnsweredByTheDriverOrByTheScript)
{
  // One object is used for all the runs below, so its members carry over from one run to the next,
  // and _initCalls adds up.
  FieldsDialog dialog;
  WhenDialogShown([](HWND window) {
    ::SetDlgItemTextA(window, IDC_COUNT, "12");
    ::SetDlgItemTextA(window, IDC_SCALE, "0,25");
    Click(window, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog._count, 12);
  EXPECT_EQ(dialog._scale, 0.25f);
  // The handle is cleared when the modal run ends, which is what lets the same object be shown
  // again.
  EXPECT_EQ(dialog._hWnd, nullptr);

  // A bad field keeps the dialog open; Cancel then leaves the members alone.
  WhenDialogShown([this](HWND window) {
    ::SetDlgItemTextA(window, IDC_COUNT, "x");
    Click(window, IDOK);
    // The click on OK has been fully handled by now, so a window that still exists proves that the
    // bad field stopped the close.
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_EQ(_answers._asked.size(), 1u);
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // 12 is from the first run: the text "x" was refused, and Cancel reads no fields.
  EXPECT_EQ(dialog._count, 12);

  WhenDialogShown([](HWND window) { Click(window, IDC_LOCK); });
  EXPECT_EQ(dialog.DoModal(), 1263);

  _answers.AnswerDialog(IDD_FIELDS, 1263);
  // With the flag on, the second DoModal below would show a real dialog that nothing drives, and
  // the test would hang.
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(dialog.DoModal(), 1263);
  // The single queued answer was used up by the call before; with nothing queued and showing
  // turned off, the result is 0.
  EXPECT_EQ(dialog.DoModal(), 0);
  // Three of the five runs made a window; the two answered by the script did not.
  EXPECT_EQ(dialog._initCalls, 3);
}

// A button object that handles its own click, reflected back by the dialog.
class SelfClickingButton : public CWnd
{
public:
  int _clicks = 0;
  // Gets the parent's notification before the parent's own handlers. TRUE means handled and stops
  // it there; FALSE passes it on.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT *result) override
  {
    // For WM_COMMAND the high word of wParam is the notification code, so other button
    // notifications, such as focus changes, fall through to the parent.
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
      return FALSE;
    ++_clicks;
    *result = 0;
    return TRUE;
  }
};

// Handles the same command id as its button object does, so the two counters show which side
// received a click.
class ScriptDialog : public CDialog
{
public:
  using CDialog::CDialog;
  SelfClickingButton _button;
  CString _text;
  int _dialogClicks = 0;

protected:
  void DoDataExchange(CDataExchange *dx) override
  {
    // Ties the C++ object to control 102. Notifications can be reflected to _button only once this
    // has run, which happens while the dialog is being initialised.
    DDX_Control(dx, 102, _button);
    DDX_Text(dx, 101, _text);
  }
  void OnButton() { ++_dialogClicks; }
  VX_DECLARE_MESSAGES();
};
VX_MESSAGES(ScriptDialog, CDialog, Msg::Command(102, &ScriptDialog::OnButton))

TEST_F(DialogTest, TemplateInMemoryRunsModalAndReflectsNotificationsToControlObjects)
{
  DialogTemplate layout("Script", 0, 0, 160, 60);
  layout.AddControl("STATIC", "Text:", 100, 6, 8, 30, 10, SS_LEFT);
  layout.AddControl("EDIT", "", 101, 40, 6, 110, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  layout.AddControl("BUTTON", "Press", 102, 6, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  layout.AddControl("BUTTON", "OK", IDOK, 100, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  ScriptDialog dialog(layout.Get(), 77, nullptr);
  dialog._text = "start";
  // The lambda looks at the dialog object while it is on screen; after DoModal returns, the button
  // is detached and its window is gone.
  WhenDialogShown([&dialog](HWND window) {
    EXPECT_EQ(TextOf(window), "Script");
    EXPECT_EQ(TextOf(::GetDlgItem(window, 101)), "start");
    ::SetDlgItemTextA(window, 101, "typed");
    Click(window, 102);
    Click(window, 102);
    EXPECT_EQ(dialog._button._clicks, 2);
    Click(window, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog._text, "typed");
  // Stays 0 although the message map has an entry for 102, because the button returned TRUE for
  // both clicks.
  EXPECT_EQ(dialog._dialogClicks, 0);
  EXPECT_EQ(dialog._button._hWnd, nullptr);
}

TEST_F(DialogTest, PopupCancelsItselfWhenAnotherWindowIsActivated)
{
  // A second window of the same thread, there to be named as the one that takes over the
  // activation.
  FieldsDialog other;
  ASSERT_TRUE(other.Create(IDD_FIELDS));
  FieldsDialog popup;
  // Both settings come before Create, since the position is applied as the window is made.
  popup.SetCancelOnDeactivate(true);
  popup.SetInitialPosition(40, 50);
  ASSERT_TRUE(popup.Create(IDD_FIELDS));
  RECT placed;
  popup.GetWindowRect(&placed);
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 50);
  popup.ShowWindow(SW_SHOW);
  ::SetActiveWindow(popup._hWnd);
  ::SendMessageA(popup._hWnd, WM_ACTIVATE, WA_INACTIVE, LPARAM(other._hWnd));
  MSG msg;
  // Empties the queue before the handle is checked, so that a close that was posted, not carried
  // out inside the activation message, also takes effect.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageA(&msg);
  EXPECT_EQ(popup._hWnd, nullptr);
  other.DestroyWindow();
}

TEST_F(DialogTest, ResizingMovesAnchoredControlsAndKeepsTheMinimumSize)
{
  FieldsDialog dialog;
  // kMoveX and kMoveY shift the whole control with the dialog's right and bottom edges; kGrowX
  // leaves the left edge in place and moves the right one.
  dialog.AddAnchor(IDOK, CDialog::kMoveX | CDialog::kMoveY);
  dialog.AddAnchor(IDC_NAME, CDialog::kGrowX);
  ASSERT_TRUE(dialog.Create(IDD_FIELDS));
  // Gives the control's rectangle in the dialog's client coordinates, so the numbers do not depend
  // on where the dialog stands on the screen. MapWindowPoints converts the RECT as an array of two
  // points.
  auto rectOf = [&](int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog._hWnd, id), &r);
    ::MapWindowPoints(nullptr, dialog._hWnd, reinterpret_cast<POINT *>(&r), 2);
    return r;
  };
  RECT ok = rectOf(IDOK), name = rectOf(IDC_NAME), window;
  dialog.GetWindowRect(&window);
  // The outer size is taken because SetWindowPos expects it. The frame stays the same, so 30 more
  // outside is also 30 more inside.
  int cx = window.right - window.left, cy = window.bottom - window.top;
  ::SetWindowPos(dialog._hWnd, nullptr, 0, 0, cx + 30, cy + 20, SWP_NOMOVE | SWP_NOZORDER);
  RECT okAfter = rectOf(IDOK), nameAfter = rectOf(IDC_NAME);
  EXPECT_EQ(okAfter.left, ok.left + 30);
  EXPECT_EQ(okAfter.top, ok.top + 20);
  EXPECT_EQ(okAfter.right - okAfter.left, ok.right - ok.left);
  EXPECT_EQ(nameAfter.left, name.left);
  EXPECT_EQ(nameAfter.right, name.right + 30);
  // Starts zeroed, so the minimum read below was filled in by the dialog. It is the size at
  // creation, cx by cy, not the present size, which is 30 by 20 larger.
  MINMAXINFO info = {};
  ::SendMessageA(dialog._hWnd, WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, cx);
  EXPECT_EQ(info.ptMinTrackSize.y, cy);
  dialog.DestroyWindow();
}

// A plain window of the layer that records the commands it receives.
class OwnerWindow : public CWnd
{
public:
  std::vector<UINT> _commands;
  BOOL Make()
  {
    return CreateEx(0, RegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 310, 210},
                    nullptr, 0);
  }

protected:
  // The low word is the command id. TRUE marks the command as handled, so it goes no further.
  BOOL OnCommand(WPARAM wParam, LPARAM) override
  {
    _commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

// Handles what is queued and returns as soon as the queue is empty; it does not wait for messages
// that come later.
void PumpAll()
{
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
  {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// Chooses a popup item by its mnemonic once the menu loop runs.
HWND GMenuOwner = nullptr;
char GMenuKey = 0;
// Kills its timer first, so the key is sent once. The character is posted, not sent, because the
// menu's own loop has to pick it out of the thread's queue.
void CALLBACK PressMenuKey(HWND, UINT, UINT_PTR timer, DWORD)
{
  ::KillTimer(nullptr, timer);
  ::PostMessageA(GMenuOwner, WM_CHAR, WPARAM(GMenuKey), 1);
}
// A timer callback has no parameter for context, so the owner and the key travel in globals. The
// timer is set before TrackPopupMenu, which does not return until the menu closes; without the key
// it would wait for a user.
UINT TrackWithKey(const CMenu &popup, UINT flags, OwnerWindow &owner, char key)
{
  GMenuOwner = owner._hWnd;
  GMenuKey = key;
  ::SetTimer(nullptr, 0, 50, &PressMenuKey);
  return popup.TrackPopupMenu(flags | TPM_LEFTALIGN | TPM_TOPALIGN, 40, 40, &owner);
}

TEST_F(DialogTest, PopupCommandReachesItsOwnerOrComesBack)
{
  OwnerWindow owner;
  ASSERT_TRUE(owner.Make());
  CMenu popup;
  ASSERT_TRUE(popup.LoadPopupMenu(IDR_POPUP, 0));
  EXPECT_EQ(popup.GetMenuItemCount(), 3);
  EXPECT_EQ(popup.GetMenuItemID(1), UINT(ID_POPUP_SECOND));
  EXPECT_EQ(popup.GetSubMenu(2).GetMenuItemID(0), UINT(ID_POPUP_DEEP));

  // Without TPM_RETURNCMD the result only tells success, and the chosen command is posted to the
  // owner. It therefore arrives during PumpAll, not before.
  EXPECT_TRUE(TrackWithKey(popup, 0, owner, 's'));
  PumpAll();
  EXPECT_EQ(owner._commands, std::vector<UINT>{ID_POPUP_SECOND});

  owner._commands.clear();
  // With TPM_RETURNCMD the id is the return value and no command is posted; the pump that follows
  // would deliver one if it were.
  EXPECT_EQ(TrackWithKey(popup, TPM_RETURNCMD, owner, 'f'), UINT(ID_POPUP_FIRST));
  PumpAll();
  EXPECT_TRUE(owner._commands.empty());
  owner.DestroyWindow();
}

TEST_F(DialogTest, MenuItemsAreEditedByPositionAndById)
{
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 10, "Ten"));
  EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 30, "Thirty"));
  // Goes in front of the separator, which moves to position 2, with "Thirty" at 3. A separator
  // counts as an item, hence four.
  EXPECT_TRUE(menu.InsertMenu(1, MF_BYPOSITION | MF_STRING, 20, "Twenty"));
  EXPECT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "Twenty");
  // The id changes along with the text, so a lookup by 30 finds nothing afterwards and gives an
  // empty string.
  EXPECT_TRUE(menu.ModifyMenu(30, MF_BYCOMMAND | MF_STRING, 31, "Thirty-one"));
  EXPECT_EQ(menu.GetMenuString(31, MF_BYCOMMAND), "Thirty-one");
  EXPECT_EQ(menu.GetMenuString(30, MF_BYCOMMAND), "");

  // The return value is the state before the call, so it reads unchecked although the item is
  // checked now.
  EXPECT_EQ(menu.CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED), UINT(MF_UNCHECKED));
  EXPECT_TRUE(menu.GetMenuState(10, MF_BYCOMMAND) & MF_CHECKED);
  menu.EnableMenuItem(20, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_EQ(menu.EnableMenuItem(99, MF_BYCOMMAND | MF_GRAYED), UINT(-1));

  CBitmap picture;
  ASSERT_TRUE(picture.CreateDIBSection32(12, 12, nullptr));
  EXPECT_TRUE(menu.SetItemBitmap(0, MF_BYPOSITION, picture));
  MENUITEMINFOA info = {};
  // The system checks the structure's size before filling it in, and the mask limits the query to
  // the bitmap.
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  ::GetMenuItemInfoA(menu, 0, TRUE, &info);
  EXPECT_EQ(info.hbmpItem, HBITMAP(picture));

  EXPECT_TRUE(menu.DeleteMenu(1, MF_BYPOSITION));
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_FALSE(CMenu().LoadPopupMenu(IDR_POPUP, 5));
}

struct PixelCase
{
  int x, y;
  // A COLORREF holds red in its lowest byte, the reverse of the bitmap's pixels.
  COLORREF color;
};

TEST_F(DialogTest, DrawingIntoAMemoryBitmapLeavesTheSampledPixelsAndRestoresTheSelection)
{
  CMemoryDC dc;
  CBitmap bitmap;
  // Points into memory that belongs to the bitmap, so it is valid only as long as the bitmap
  // exists.
  DWORD *pixels = nullptr;
  ASSERT_TRUE(bitmap.CreateDIBSection32(64, 64, &pixels));
  HGDIOBJ originalBitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
  HGDIOBJ originalPen = ::GetCurrentObject(dc, OBJ_PEN);
  {
    // The pen and the brush die at the end of this block. RestoreSelection has to run before that,
    // as a GDI object must not be deleted while it is selected into a device context.
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    dc.SelectObject(bitmap);
    dc.FillSolidRect(RECT{0, 0, 64, 64}, RGB(255, 255, 255));
    dc.SelectObject(red);
    dc.SelectObject(blue);
    dc.MoveTo(0, 2);
    // LineTo leaves out its end point, so 64 paints columns 0 to 63, the full width.
    dc.LineTo(64, 2);
    // The right and bottom edges are excluded: the border runs along 10 and 19, not 20.
    dc.Rectangle(10, 10, 20, 20);
    // Centre (40, 20) with radius 10. The sample (31, 11) is 9 away in both directions, about 12.7
    // in all, and so lies outside although it is in the bounding box.
    dc.Ellipse(30, 10, 50, 30);
    // A point is inside when x plus (y - 40) is below 20: the sample (3, 45) gives 8, and (18, 58)
    // gives 36.
    const POINT triangle[] = {{0, 40}, {20, 40}, {0, 60}};
    dc.Polygon(triangle, 3);
    dc.SetPixel(63, 63, RGB(0, 255, 0));
    EXPECT_EQ(dc.SelectObject(HGDIOBJ(::GetStockObject(BLACK_PEN))), HGDIOBJ(red));
    dc.RestoreSelection();
  }
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), originalBitmap);
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), originalPen);
  // The restore above took the bitmap out of the context; it is selected again because the BitBlt
  // further down reads from it.
  dc.SelectObject(bitmap);
  const PixelCase cases[] = {
    {5, 2, RGB(255, 0, 0)},      // the line
    {10, 15, RGB(255, 0, 0)},    // the rectangle's border
    {15, 15, RGB(0, 0, 255)},    // its inside
    {40, 20, RGB(0, 0, 255)},    // the ellipse's inside
    {31, 11, RGB(255, 255, 255)},// outside the ellipse, inside its box
    {3, 45, RGB(0, 0, 255)},     // the triangle
    {18, 58, RGB(255, 255, 255)},// beside it
    {63, 63, RGB(0, 255, 0)},    // the pixel
  };
  for (const PixelCase &c : cases)
  {
    // The rows are stored from the top down, 64 pixels each, so (5, 2) is at index 133. The mask
    // drops the unused high byte.
    DWORD pixel = pixels[c.y * 64 + c.x] & 0xFFFFFF;
    // A pixel is 0xRRGGBB, while RGB() puts red lowest, so the channels are taken apart and put
    // together again: 0xFF0000 becomes RGB(255, 0, 0).
    COLORREF color = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    EXPECT_EQ(color, c.color) << c.x << "," << c.y;
  }

  // Blit, halftone scaling of a 2x2 checker to one pixel, and the gradient.
  CMemoryDC target;
  CBitmap targetBitmap;
  DWORD *out = nullptr;
  ASSERT_TRUE(targetBitmap.CreateDIBSection32(16, 16, &out));
  target.SelectObject(targetBitmap);
  EXPECT_TRUE(target.BitBlt(0, 0, 1, 1, dc, 63, 63));
  EXPECT_EQ(out[0] & 0xFFFFFF, 0x00FF00u);
  // Scaled with the halftone mode, which is put back afterwards (the system's blend of
  // the covered pixels is not checked: the emulated system samples instead).
  CMemoryDC sourceDc;
  CBitmap source;
  DWORD *cells = nullptr;
  ASSERT_TRUE(source.CreateDIBSection32(2, 2, &cells));
  // All four cells are red, so the result is the same whether the system blends the pixels or
  // picks one of them.
  for (int i = 0; i < 4; ++i)
    cells[i] = 0xFF0000;
  sourceDc.SelectObject(source);
  EXPECT_TRUE(target.StretchBltHalftone(4, 0, 4, 4, sourceDc, 0, 0, 2, 2));
  // BLACKONWHITE is the mode a new device context starts with.
  EXPECT_EQ(::GetStretchBltMode(target), BLACKONWHITE);
  // The four corners of the 4x4 target area, which begins at x 4.
  for (int y : {0, 3})
    for (int x : {4, 7})
      EXPECT_EQ(out[y * 16 + x] & 0xFFFFFF, 0xFF0000u) << x << "," << y;
  ASSERT_TRUE(CDC::HasGradientFill());
  EXPECT_TRUE(target.GradientFill(RECT{0, 8, 16, 9}, RGB(0, 0, 0), RGB(0, 0, 255), false));
  // The last argument false makes the gradient run from left to right, so blue grows along row 8.
  EXPECT_LT(out[8 * 16 + 0] & 0xFF, out[8 * 16 + 15] & 0xFF);
  // Without the call, nothing is drawn and drawing goes on.
  CDC::DisableGradientFillForTest(true);
  EXPECT_FALSE(target.GradientFill(RECT{0, 10, 16, 11}, RGB(255, 0, 0), RGB(255, 0, 0), false));
  CDC::DisableGradientFillForTest(false);
  // Row 10 was not drawn on before, and the memory of a new DIB section starts as zeros.
  EXPECT_EQ(out[10 * 16 + 3] & 0xFFFFFF, 0u);
  EXPECT_TRUE(target.TextOut(0, 12, "x"));
}

constexpr UINT kListId = 500;

// The parent of a list view: records the notifications in the order they come.
class ListParent : public CWnd
{
public:
  std::vector<std::string> _events;
  CListCtrl _list;
  BOOL Make()
  {
    if (!CreateEx(0, RegisterWndClass(0), "List", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 420, 320},
                  nullptr, 0))
      return FALSE;
    return _list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS, RECT{0, 0, 380, 260}, this,
                        kListId);
  }

protected:
  // A nonzero result forbids the edit; for item 2 EditLabel then returns null and no end event
  // follows.
  void OnBeginEdit(NMHDR *header, LRESULT *result)
  {
    auto *info = reinterpret_cast<NMLVDISPINFOA *>(header);
    _events.push_back("begin " + std::to_string(info->item.iItem));
    *result = info->item.iItem == 2;  // the third item's label is fixed
  }
  // The text is null when the edit was cancelled, so it is tested before use. A nonzero result
  // accepts the new label; for "refused" the result is 0 and the list keeps the old one.
  void OnEndEdit(NMHDR *header, LRESULT *result)
  {
    auto *info = reinterpret_cast<NMLVDISPINFOA *>(header);
    std::string text = info->item.pszText ? info->item.pszText : "(cancelled)";
    _events.push_back("end " + std::to_string(info->item.iItem) + " " + text);
    *result = info->item.pszText && std::strcmp(info->item.pszText, "refused") != 0;
  }
  // The notification also comes for other changes, such as focus. The XOR keeps the bits that
  // differ, so an event is recorded only when the selected bit flips.
  void OnItemChanged(NMHDR *header, LRESULT *)
  {
    auto *info = reinterpret_cast<NMLISTVIEW *>(header);
    if ((info->uNewState ^ info->uOldState) & LVIS_SELECTED)
      _events.push_back(std::string(info->uNewState & LVIS_SELECTED ? "select " : "unselect ") +
                        std::to_string(info->iItem));
  }
  VX_DECLARE_MESSAGES();
};
VX_MESSAGES(ListParent, CWnd, Msg::Notify(LVN_BEGINLABELEDITA, kListId, &ListParent::OnBeginEdit),
            Msg::Notify(LVN_ENDLABELEDITA, kListId, &ListParent::OnEndEdit),
            Msg::Notify(LVN_ITEMCHANGED, kListId, &ListParent::OnItemChanged))

TEST_F(DialogTest, ListViewHoldsItemsAndReportsSelectionAndLabelEditingInOrder)
{
  ListParent parent;
  ASSERT_TRUE(parent.Make());
  CListCtrl &list = parent._list;
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16));
  list.SetImageList(images);
  EXPECT_EQ(list.InsertColumn(0, "Name", 120), 0);
  EXPECT_EQ(list.InsertColumn(1, "Size", 60, LVCFMT_RIGHT), 1);
  const char *names[] = {"Cube", "Sphere", "Cone"};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(list.InsertItem(i, names[i], -1, 10 * (i + 1)), i);
    list.SetItemText(i, 1, std::to_string(i * 100).c_str());
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(2, 1), "200");
  EXPECT_EQ(list.GetItemData(1), 20);
  // The items were given 10, 20 and 30 as data, so 30 belongs to index 2.
  EXPECT_EQ(list.FindItemData(30), 2);
  list.SetItemData(2, 99);
  EXPECT_EQ(list.FindItemData(99), 2);
  EXPECT_TRUE(list.IsReportMode());
  list.SetReportMode(false);
  EXPECT_FALSE(list.IsReportMode());
  list.SetReportMode(true);

  // Inserting items and switching the view may have caused notifications of their own; the
  // expected list starts from here.
  parent._events.clear();
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  // The search begins after the given index, so 0 skips the first item and -1 starts from the top.
  EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), 2);
  // Index -1 applies the change to every item; with a state of 0 under this mask it clears the
  // whole selection.
  list.SetItemState(-1, 0, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 0u);

  HWND edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  ::SetWindowTextA(edit, "Ball");
  ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  PumpAll();
  EXPECT_EQ(list.GetItemText(1, 0), "Ball");

  edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  ::SetWindowTextA(edit, "Lost");
  ::SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  PumpAll();
  EXPECT_EQ(list.GetItemText(1, 0), "Ball");

  edit = list.EditLabel(0);
  ASSERT_NE(edit, nullptr);
  ::SetWindowTextA(edit, "refused");
  ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  PumpAll();
  EXPECT_EQ(list.GetItemText(0, 0), "Cube");

  EXPECT_EQ(list.EditLabel(2), nullptr);
  // Editing a label selects its item first, before the control asks the parent.
  const std::vector<std::string> expected = {
    "select 0", "select 2", "unselect 0", "unselect 2", "select 1", "begin 1", "end 1 Ball", "begin 1",
    "end 1 (cancelled)", "unselect 1", "select 0", "begin 0", "end 0 refused", "unselect 0", "select 2", "begin 2",
  };
  // The last three entries come from the forbidden edit: item 2 is selected before the parent is
  // asked, and there is a "begin 2" without an "end 2".
  EXPECT_EQ(parent._events, expected);
  parent.DestroyWindow();
  EXPECT_EQ(list._hWnd, nullptr);
}

TEST_F(DialogTest, ImageListFromABitmapLeavesTheMaskColourTransparent)
{
  // Two 4x4 pictures: the first red with a magenta corner, the second blue.
  CBitmap strip;
  DWORD *pixels = nullptr;
  ASSERT_TRUE(strip.CreateDIBSection32(8, 4, &pixels));
  // The strip is 8 pixels wide, so columns 0 to 3 belong to the first picture and 4 to 7 to the
  // second.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      pixels[y * 8 + x] = x < 4 ? 0xFF0000 : 0x0000FF;
  pixels[0] = 0xFF00FF;
  CImageList images;
  ASSERT_TRUE(images.CreateFromBitmap(strip, 4, RGB(255, 0, 255)));
  EXPECT_EQ(images.GetImageCount(), 2);

  CMemoryDC dc;
  CBitmap target;
  DWORD *out = nullptr;
  ASSERT_TRUE(target.CreateDIBSection32(8, 4, &out));
  dc.SelectObject(target);
  dc.FillSolidRect(RECT{0, 0, 8, 4}, RGB(255, 255, 255));
  // Both pictures are drawn next to each other on white. GDI may hold back drawing calls, so the
  // flush has to come before the pixel memory is read directly.
  EXPECT_TRUE(images.Draw(dc, 0, 0, 0));
  EXPECT_TRUE(images.Draw(dc, 1, 4, 0));
  ::GdiFlush();
  EXPECT_EQ(out[0] & 0xFFFFFF, 0xFFFFFFu);  // the mask colour let the white through
  EXPECT_EQ(out[1] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(out[5] & 0xFFFFFF, 0x0000FFu);
}

std::vector<std::string> GWizardEvents;

// The pages append to one shared list, so it shows the order of calls across all of them.
class WizardPage : public CPropertyPage
{
public:
  WizardPage(int index, DWORD buttons) : CPropertyPage(IDD_PAGE, "Step"), _index(index), _buttons(buttons) {}
  CString _text;

protected:
  BOOL OnSetActive() override
  {
    GWizardEvents.push_back("active " + std::to_string(_index));
    // The buttons belong to the sheet, not to the page, so each page sets its own combination
    // whenever it becomes active.
    SetWizardButtons(_buttons);
    return TRUE;
  }
  LRESULT OnWizardNext() override
  {
    GWizardEvents.push_back("next " + std::to_string(_index));
    // 0 lets the sheet move on to the neighbouring page.
    return 0;
  }
  LRESULT OnWizardBack() override
  {
    GWizardEvents.push_back("back " + std::to_string(_index));
    return 0;
  }
  BOOL OnWizardFinish() override
  {
    GWizardEvents.push_back("finish " + std::to_string(_index));
    return TRUE;
  }
  void DoDataExchange(CDataExchange *dx) override { DDX_Text(dx, IDC_PAGE_TEXT, _text); }

private:
  int _index;
  DWORD _buttons;
};

// The sheet's own buttons.
constexpr int kWizardBack = 0x3023, kWizardNext = 0x3024, kWizardFinish = 0x3025;

// A button that the sheet does not have counts as not usable, the same as a hidden or disabled
// one.
bool ButtonUsable(HWND sheet, int id)
{
  HWND button = ::GetDlgItem(sheet, id);
  return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
}

TEST_F(DialogTest, ThreePageWizardIsWalkedForwardAndBackToFinish)
{
  GWizardEvents.clear();
  // The pages are handed to the sheet by address and declared before it, so they outlive it.
  WizardPage first(0, PSWIZB_NEXT), second(1, PSWIZB_BACK | PSWIZB_NEXT), third(2, PSWIZB_BACK | PSWIZB_FINISH);
  second._text = "middle";
  CPropertySheet sheet("Install", 0);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  sheet.AddPage(&third);
  sheet.SetWizardMode();
  std::vector<std::string> states;
  WhenDialogShown([&](HWND window) {
    // The press is sent, so the page change is complete when the button states are recorded. Entry
    // 0 of states is taken before the first press, and entry n follows press n.
    auto press = [&](int button) {
      ::SendMessageA(window, PSM_PRESSBUTTON, WPARAM(button), 0);
      states.push_back(std::string(ButtonUsable(window, kWizardBack) ? "B" : "-") +
                       (ButtonUsable(window, kWizardNext) ? "N" : "-") +
                       (ButtonUsable(window, kWizardFinish) ? "F" : "-"));
    };
    EXPECT_EQ(sheet._hWnd, window);
    states.push_back(std::string(ButtonUsable(window, kWizardBack) ? "B" : "-") +
                     (ButtonUsable(window, kWizardNext) ? "N" : "-"));
    press(PSBTN_NEXT);
    EXPECT_EQ(TextOf(::GetDlgItem(second._hWnd, IDC_PAGE_TEXT)), "middle");
    ::SetDlgItemTextA(second._hWnd, IDC_PAGE_TEXT, "changed");
    press(PSBTN_BACK);
    press(PSBTN_NEXT);
    press(PSBTN_NEXT);
    press(PSBTN_FINISH);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  const std::vector<std::string> events = {"active 0", "next 0", "active 1", "back 1", "active 0", "next 0",
                                           "active 1", "next 1", "active 2", "finish 2"};
  EXPECT_EQ(GWizardEvents, events);
  ASSERT_GE(states.size(), 5u);
  EXPECT_EQ(states[0], "-N");
  EXPECT_EQ(states[1].substr(0, 2), "BN");
  EXPECT_EQ(states[2].substr(0, 2), "-N");
  // Entry 4 follows the fourth press, which reaches the last page: Back and Finish are usable
  // there.
  EXPECT_EQ(states[4][0], 'B');
  EXPECT_EQ(states[4][2], 'F');
  // Leaving a page read its fields back.
  EXPECT_EQ(second._text, "changed");
  EXPECT_EQ(first._hWnd, nullptr);

  // A sheet has no template id of its own, so its scripted answer is queued under 0.
  _answers.AnswerDialog(0, IDCANCEL);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// A file dialog that looks for the frame's tool bar when it is up and refuses one name.
class HookedFileDialog : public CFileDialog
{
public:
  using CFileDialog::CFileDialog;
  std::vector<std::string> _events;
  bool _frameHasToolBar = false;

protected:
  void OnInitDone() override
  {
    _events.push_back("init");
    // The tool bar is a child of the dialog's frame, so the search starts there and not at this
    // object's own window.
    _frameHasToolBar = ::FindWindowExA(GetFrameWindow(), nullptr, "ToolbarWindow32", nullptr) != nullptr;
  }
  BOOL OnFileNameOK() override
  {
    std::string name = static_cast<const char *>(GetFileName());
    _events.push_back("ok " + name);
    // TRUE refuses the name and keeps the dialog open; FALSE accepts it.
    return name == "refused.mrk";
  }
};

TEST_F(DialogTest, FileDialogCallsItsHooksWhenShownAndWhenScripted)
{
  char folder[MAX_PATH] = {};
  ::GetTempPathA(sizeof folder, folder);
  // The system's temporary path ends with a backslash, so the names can be appended as they are.
  std::string refused = std::string(folder) + "refused.mrk", taken = std::string(folder) + "taken.mrk";
  {
    HookedFileDialog dialog(false, "mrk", nullptr, OFN_HIDEREADONLY, "Models (*.mrk)|*.mrk|All files (*.*)|*.*||");
    dialog._ofn.lpstrTitle = "Save the model";
    // Filter indexes start at 1, so 2 selects "All files".
    dialog._ofn.nFilterIndex = 2;
    std::string title;
    WhenDialogShown([&](HWND frame) {
      title = TextOf(frame);
      // The file name box of the explorer-style dialog.
      for (const std::string &path : {refused, taken})
      {
        HWND name = ::GetDlgItem(frame, 0x47C);
        if (!name)
          name = ::GetDlgItem(frame, 0x480);
        ::SetWindowTextA(name, path.c_str());
        ::SendMessageA(frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(frame, IDOK)));
      }
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "Save the model");
    EXPECT_EQ(dialog._events, (std::vector<std::string>{"init", "ok refused.mrk", "ok taken.mrk"}));
    EXPECT_TRUE(dialog._frameHasToolBar);
    EXPECT_EQ(dialog.GetPathName(), taken.c_str());
    EXPECT_EQ(dialog.GetFileExt(), "mrk");
    EXPECT_EQ(dialog._ofn.nFilterIndex, 2u);
    EXPECT_EQ(dialog._hWnd, nullptr);
  }
  {
    _answers._showUnscriptedDialogs = false;
    HookedFileDialog dialog(true);
    // A refused answer is used up and the next one is tried within the same DoModal, so the hook
    // sees both names. No window is made, and so there is no "init" event.
    _answers.AnswerFileDialog("C:\\models\\refused.mrk");
    _answers.AnswerFileDialog("C:\\models\\cube.mrk");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), "C:\\models\\cube.mrk");
    EXPECT_EQ(dialog.GetFileName(), "cube.mrk");
    EXPECT_EQ(dialog._events, (std::vector<std::string>{"ok refused.mrk", "ok cube.mrk"}));
    _answers.AnswerFileDialog("");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // An empty queue has the same result as the empty path above.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
}

TEST_F(DialogTest, ColourFontFolderAndPrintDialogsAnswerFromTheScript)
{
  _answers._showUnscriptedDialogs = false;
  CColorDialog colour(RGB(1, 2, 3), 901);
  _answers.AnswerDialog(901, IDOK);
  EXPECT_EQ(colour.DoModal(), IDOK);
  EXPECT_EQ(colour.GetColor(), RGB(1, 2, 3));
  // The one answer for 901 is spent; without another, this dialog reports a cancel.
  EXPECT_EQ(colour.DoModal(), IDCANCEL);
  // Checked when compiling: five LONGs make 20 bytes, eight single bytes follow, and the face name
  // takes 32, in all 60.
  static_assert(sizeof(LOGFONTA) == 60, "the font record is stored as 60 bytes");
  CFontDialog font(nullptr, 902);
  EXPECT_EQ(font.DoModal(), IDCANCEL);
  CFolderDialog folder("Pick", 903);
  _answers.AnswerDialog(903, IDOK);
  EXPECT_EQ(folder.DoModal(), IDOK);
  CPrintDialog print(true, 904);
  EXPECT_EQ(print.DoModal(), IDCANCEL);
  EXPECT_EQ(print.CreatePrinterDC(), nullptr);
}

// Owner-drawn controls that count what they were asked to draw.
class CountingListBox : public CListBox
{
public:
  std::vector<UINT> _drawn;
  void DrawItem(DRAWITEMSTRUCT *item) override
  {
    // An item id of -1 means that there is no item to draw, as when an empty list shows its focus.
    if (item->itemID != UINT(-1))
      _drawn.push_back(UINT(item->itemData));
  }
};
class ProgressButton : public CButton
{
public:
  int _draws = 0;
  void DrawItem(DRAWITEMSTRUCT *item) override
  {
    ++_draws;
    CDC dc(item->hDC);
    dc.FillSolidRect(item->rcItem, RGB(0, 128, 0));
  }
};
class PaintedStatic : public CStatic
{
public:
  int _draws = 0;
  void DrawItem(DRAWITEMSTRUCT *) override { ++_draws; }
};

TEST_F(DialogTest, ControlWrappersHoldTheirItemsAndOwnerDrawnOnesPaintThemselves)
{
  OwnerWindow parent;
  ASSERT_TRUE(parent.Make());
  CountingListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT, RECT{0, 0, 100, 100}, &parent, 601));
  // AddString returns the place where the item landed, which in a sorted list need not be the end,
  // so the data is set through that index.
  for (const char *name : {"pear", "apple", "fig"})
    list.SetItemData(list.AddString(name), LPARAM(name[0]));
  EXPECT_EQ(list.GetCount(), 3);
  ProgressButton button;
  ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, RECT{110, 0, 200, 20}, &parent, 602));
  PaintedStatic picture;
  ASSERT_TRUE(picture.Create("", WS_VISIBLE | SS_OWNERDRAW, RECT{110, 30, 200, 60}, &parent, 603));
  parent.Invalidate();
  ::RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpAll();
  EXPECT_EQ(list._drawn.size(), 3u);
  // At least one, not exactly one, since a control may be painted again while the messages are
  // pumped.
  EXPECT_GE(button._draws, 1);
  EXPECT_GE(picture._draws, 1);

  CListBox sorted;
  ASSERT_TRUE(sorted.Create(WS_VISIBLE | LBS_SORT, RECT{0, 110, 100, 200}, &parent, 604));
  for (const char *name : {"pear", "apple", "fig"})
    sorted.SetItemData(sorted.AddString(name), LPARAM(std::strlen(name)));
  EXPECT_EQ(sorted.GetText(0), "apple");
  EXPECT_EQ(sorted.GetText(2), "pear");
  // Sorted, the items are apple, fig and pear; index 1 is "fig", whose data is its length, 3.
  EXPECT_EQ(sorted.GetItemData(1), 3);

  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, RECT{210, 0, 330, 120}, &parent, 605));
  for (const char *name : {"Metal", "Matte", "Glass"})
    combo.AddString(name);
  // FindString matches a beginning and ignores case, so "ma" passes over "Metal" and finds
  // "Matte". FindStringExact needs the whole text but ignores case too.
  EXPECT_EQ(combo.FindString(-1, "ma"), 1);
  EXPECT_EQ(combo.FindStringExact(-1, "glass"), 2);
  EXPECT_EQ(combo.GetLBText(0), "Metal");
  combo.SetCurSel(2);
  combo.SetEditSel(1, 3);
  // The start is in the low word and the end in the high word.
  EXPECT_EQ(combo.GetEditSel(), DWORD(MAKELONG(1, 3)));
  EXPECT_FALSE(combo.GetDroppedState());

  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASLINES, RECT{0, 210, 150, 300}, &parent, 606));
  HTREEITEM root = tree.InsertItem("Scene", TVI_ROOT, TVI_LAST, 1);
  HTREEITEM child = tree.InsertItem("Mesh", root, TVI_LAST, 2);
  tree.InsertItem("Light", root, TVI_LAST, 3);
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_EQ(tree.GetChildItem(root), child);
  EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(child)), "Light");
  EXPECT_EQ(tree.GetItemData(child), 2);
  tree.SelectItem(child);
  EXPECT_EQ(tree.GetSelectedItem(), child);

  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_VISIBLE | TBS_HORZ, RECT{160, 210, 300, 240}, &parent, 607));
  slider.SetRange(0, 50);
  slider.SetPos(70);
  // The position 70 was cut to the upper end of the range.
  EXPECT_EQ(slider.GetPos(), 50);
  EXPECT_EQ(slider.GetRangeMax(), 50);

  CEdit buddy;
  ASSERT_TRUE(buddy.Create(WS_VISIBLE | ES_NUMBER | WS_BORDER, RECT{160, 250, 220, 270}, &parent, 608));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, RECT{220, 250, 236, 270}, &parent, 609));
  // The spin control writes its position into the buddy's text, so the pair has to be joined
  // before SetPos for the "3" to appear there.
  spin.SetBuddy(&buddy);
  spin.SetRange(-5, 5);
  spin.SetPos(3);
  int low = 0, high = 0;
  spin.GetRange(low, high);
  EXPECT_EQ(low, -5);
  EXPECT_EQ(high, 5);
  EXPECT_EQ(spin.GetPos(), 3);
  EXPECT_EQ(buddy.GetText(), "3");

  CEdit notes;
  ASSERT_TRUE(notes.Create(WS_VISIBLE | ES_MULTILINE | ES_READONLY, RECT{0, 310, 200, 360}, &parent, 610));
  notes.SetWindowText("one\r\ntwo");
  EXPECT_EQ(notes.GetLineCount(), 2);
  notes.SetSel(1, 2);
  int start = 0, end = 0;
  notes.GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);

  CRichEditCtrl rich;
  ASSERT_TRUE(rich.Create(WS_VISIBLE | ES_MULTILINE | ES_READONLY, RECT{210, 310, 400, 360}, &parent, 611));
  rich.SetWindowText("About");
  EXPECT_EQ(rich.GetText(), "About");
  // Takes the child windows down while their wrapper objects still exist; these were declared
  // after the parent and would otherwise be destroyed before it.
  parent.DestroyWindow();
}
} // namespace
