// Dialogs, data exchange and the other window classes of the class library, driven under
// Wine: field round trips with good and bad texts, modal dialogs answered by the test,
// templates in memory, reflection to control objects, self-cancel and anchored layout.
#include "platform/classlib/dataExchange.hpp"
#include "platform/classlib/dialog.hpp"
#include "platform/classlib/dialogTemplate.hpp"
#include "platform/classlib/testSeams.hpp"
#include "platform/classlib/tests/dialogResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
std::string TextOf(HWND window)
{
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// Runs the action on the first dialog window of this thread once it is shown: the
// modal loop dispatches the thread timer that looks for it.
std::function<void(HWND)> GDialogAction;
// Runs every 20 ms until a visible dialog turns up. It has to be a timer because DoModal does not
// return to the test while the dialog is open.
void CALLBACK FindDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
  HWND found = nullptr;
  ::EnumThreadWindows(
    ::GetCurrentThreadId(),
    [](HWND window, LPARAM result) -> BOOL {
      char className[16] = {};
      ::GetClassNameA(window, className, sizeof className);
      // "#32770" is the class name Windows gives its standard dialog windows. A dialog still
      // hidden is passed over and found by a later tick.
      if (std::strcmp(className, "#32770") != 0 || !::IsWindowVisible(window))
        return TRUE;
      *reinterpret_cast<HWND *>(result) = window;
      return FALSE;
    },
    LPARAM(&found));
  if (!found || !GDialogAction)
    return;
  ::KillTimer(nullptr, timer);
  // The action leaves the global before it runs, so a timer message dispatched meanwhile cannot
  // start it again. The explicit reset is needed because a moved-from std::function has an
  // unspecified state.
  auto action = std::move(GDialogAction);
  GDialogAction = nullptr;
  action(found);
}
// Call this before DoModal. The timer has no window, so its messages reach the thread's queue and
// the modal loop dispatches them.
void WhenDialogShown(std::function<void(HWND)> action)
{
  GDialogAction = std::move(action);
  ::SetTimer(nullptr, 0, 20, &FindDialog);
}

// Sends the message instead of posting it: the dialog has handled the click by the time this
// returns, and the caller can check the effect at once.
void Click(HWND dialog, int id)
{
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

// A dialog with one field of each exchanged kind. The start values of its members are what the
// tests expect to see in the controls, and what a field that was not read must still hold.
class FieldsDialog : public CDialog
{
public:
  FieldsDialog() : CDialog(IDD_FIELDS) {}
  CString _name = "Box";
  int _count = 7;
  float _scale = 0.1f;
  int _smooth = BST_CHECKED;
  // Counts from IDC_RADIO_A, so 2 is the third button, IDC_RADIO_C.
  int _radio = 2;
  int _mode = 1;
  int _initCalls = 0;

protected:
  BOOL OnInitDialog() override
  {
    ++_initCalls;
    HWND combo = ::GetDlgItem(_hWnd, IDC_MODE);
    // The entries go in before the base class's call: an index such as _mode = 1 can only be
    // selected in a list that already holds it.
    for (const char *item : {"Alpha", "Beta", "Gamma"})
      ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(item));
    return CDialog::OnInitDialog();
  }
  // Serves both directions, and its order decides the results: reading stops at the first bad
  // field, so fields above it are already stored and those below keep their old values. A check
  // stands right after the transfer of its field because it tests the member, not the text.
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
  // Ends with a result that is neither IDOK nor IDCANCEL, to show that DoModal hands back the
  // value given to EndDialog.
  void OnLock() { EndDialog(1263); }
  VX_DECLARE_MESSAGES();
};
VX_MESSAGES(FieldsDialog, CDialog, Msg::Command(IDC_LOCK, &FieldsDialog::OnLock))

class DialogTest : public ::testing::Test
{
protected:
  ScriptedAnswers _answers;
  void SetUp() override
  {
    GScriptedAnswers = &_answers;
    // Dialogs without a scripted answer really open, so that the timer can find and drive them.
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    GScriptedAnswers = nullptr;
    // An action whose dialog never appeared must not fire in the next test.
    GDialogAction = nullptr;
    // Temporary window objects are dropped first, so whatever is still mapped was left behind by
    // the test.
    CWnd::DeleteTempMap();
    EXPECT_EQ(CWnd::GetMappedCount(), 0u);
  }
};

TEST_F(DialogTest, MembersGoIntoTheControlsAndComeBack)
{
  FieldsDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_FIELDS));
  EXPECT_EQ(dialog._initCalls, 1);
  HWND window = dialog._hWnd;
  EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_NAME)), "Box");
  EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_COUNT)), "7");
  EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_SCALE)), "0.1");
  EXPECT_EQ(::IsDlgButtonChecked(window, IDC_SMOOTH), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(window, IDC_RADIO_C), BST_CHECKED);
  EXPECT_EQ(::SendDlgItemMessageA(window, IDC_MODE, CB_GETCURSEL, 0, 0), 1);

  ::CheckDlgButton(window, IDC_SMOOTH, BST_UNCHECKED);
  ::CheckRadioButton(window, IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_A);
  ::SendDlgItemMessageA(window, IDC_MODE, CB_SETCURSEL, 2, 0);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog._smooth, BST_UNCHECKED);
  EXPECT_EQ(dialog._radio, 0);
  EXPECT_EQ(dialog._mode, 2);
  dialog.DestroyWindow();
}

// One set of texts typed into the fields, with the expected outcome of reading them.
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
  // The first comma is taken as a decimal point and the control's text is rewritten: "1,5" becomes
  // "1.5", while "1,5,2" becomes "1.5,2" and is still refused. A count of "0" is a valid whole
  // number, so it is stored before the range check refuses it; "4.2" is refused by the transfer
  // itself and leaves 7.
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
    // A new dialog for each case, so a field that is not read shows its start value, 7 or 0.1.
    FieldsDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FIELDS));
    HWND window = dialog._hWnd;
    ::SetDlgItemTextA(window, IDC_NAME, c.name);
    ::SetDlgItemTextA(window, IDC_COUNT, c.count);
    ::SetDlgItemTextA(window, IDC_SCALE, c.scale);
    _answers._asked.clear();
    EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, c.good) << c.count << " " << c.scale;
    EXPECT_EQ(dialog._count, c.wantCount) << c.count;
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
  FieldsDialog dialog;
  WhenDialogShown([](HWND window) {
    ::SetDlgItemTextA(window, IDC_COUNT, "12");
    ::SetDlgItemTextA(window, IDC_SCALE, "0,25");
    Click(window, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog._count, 12);
  EXPECT_EQ(dialog._scale, 0.25f);
  EXPECT_EQ(dialog._hWnd, nullptr);

  // A bad field keeps the dialog open; Cancel then leaves the members alone.
  WhenDialogShown([this](HWND window) {
    ::SetDlgItemTextA(window, IDC_COUNT, "x");
    // The refused OK has already been handled when Click returns: the window still exists and one
    // message was recorded.
    Click(window, IDOK);
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_EQ(_answers._asked.size(), 1u);
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Still 12 from the first run, since neither "x" nor Cancel stored anything.
  EXPECT_EQ(dialog._count, 12);

  WhenDialogShown([](HWND window) { Click(window, IDC_LOCK); });
  EXPECT_EQ(dialog.DoModal(), 1263);

  // The scripted answer serves one call. With showing switched off, the second call finds no
  // answer and returns 0.
  _answers.AnswerDialog(IDD_FIELDS, 1263);
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(dialog.DoModal(), 1263);
  EXPECT_EQ(dialog.DoModal(), 0);
  // Only the three dialogs that really opened were initialised; the two answered without a window
  // were not.
  EXPECT_EQ(dialog._initCalls, 3);
}

// A button object that handles its own click, reflected back by the dialog.
class SelfClickingButton : public CWnd
{
public:
  int _clicks = 0;
  // Returning TRUE with a result marks the click as handled, which keeps it from the dialog's own
  // handler. Other notifications return FALSE and go on to the dialog.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT *result) override
  {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
      return FALSE;
    ++_clicks;
    *result = 0;
    return TRUE;
  }
};

// Handles button 102 in two places, the button object and the dialog's message table, so the test
// can tell which of them gets the click.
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
  // The button object took both clicks, so the dialog's handler for the same id never ran.
  EXPECT_EQ(dialog._dialogClicks, 0);
  // The button object outlives its window and must no longer refer to it.
  EXPECT_EQ(dialog._button._hWnd, nullptr);
}

TEST_F(DialogTest, PopupCancelsItselfWhenAnotherWindowIsActivated)
{
  FieldsDialog other;
  ASSERT_TRUE(other.Create(IDD_FIELDS));
  FieldsDialog popup;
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
  // Dispatches what is waiting before the check, so the popup may also close through a posted
  // message and not only within WM_ACTIVATE.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageA(&msg);
  EXPECT_EQ(popup._hWnd, nullptr);
  other.DestroyWindow();
}

TEST_F(DialogTest, ResizingMovesAnchoredControlsAndKeepsTheMinimumSize)
{
  FieldsDialog dialog;
  dialog.AddAnchor(IDOK, CDialog::kMoveX | CDialog::kMoveY);
  dialog.AddAnchor(IDC_NAME, CDialog::kGrowX);
  ASSERT_TRUE(dialog.Create(IDD_FIELDS));
  // Gives a control's rectangle in the dialog's client coordinates, so it can be compared before
  // and after the resize.
  auto rectOf = [&](int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog._hWnd, id), &r);
    ::MapWindowPoints(nullptr, dialog._hWnd, reinterpret_cast<POINT *>(&r), 2);
    return r;
  };
  RECT ok = rectOf(IDOK), name = rectOf(IDC_NAME), window;
  dialog.GetWindowRect(&window);
  int cx = window.right - window.left, cy = window.bottom - window.top;
  ::SetWindowPos(dialog._hWnd, nullptr, 0, 0, cx + 30, cy + 20, SWP_NOMOVE | SWP_NOZORDER);
  RECT okAfter = rectOf(IDOK), nameAfter = rectOf(IDC_NAME);
  // The dialog grew by 30 and 20 pixels. A moved control shifts by that much and keeps its width,
  // while a growing one keeps its left edge and moves only its right.
  EXPECT_EQ(okAfter.left, ok.left + 30);
  EXPECT_EQ(okAfter.top, ok.top + 20);
  EXPECT_EQ(okAfter.right - okAfter.left, ok.right - ok.left);
  EXPECT_EQ(nameAfter.left, name.left);
  EXPECT_EQ(nameAfter.right, name.right + 30);
  MINMAXINFO info = {};
  ::SendMessageA(dialog._hWnd, WM_GETMINMAXINFO, 0, LPARAM(&info));
  // The minimum is the size the dialog was created with, not the enlarged one it has now.
  EXPECT_EQ(info.ptMinTrackSize.x, cx);
  EXPECT_EQ(info.ptMinTrackSize.y, cy);
  dialog.DestroyWindow();
}
} // namespace
