// The wide forms of the class library under Wine: a wide dialog holds text the system's
// code page cannot, a wide wizard sheet is a Unicode window whose own commands reach its
// message map and which ends from code with any result, and the wide message box answers
// from the script by its text.
#include "classlib/dataExchange.hpp"
#include "classlib/propertySheet.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/tests/dialogResource.h"
#include "classlib/tests/scriptedDialogTest.hpp"
#include "classlib/wideText.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Runs the step from a thread timer, so inside whatever modal loop is running.
std::function<void()> GStep;
void CALLBACK RunStep(HWND, UINT, UINT_PTR timer, DWORD)
{
  ::KillTimer(nullptr, timer);
  auto step = std::move(GStep);
  GStep = nullptr;
  if (step)
    step();
}
void Soon(std::function<void()> step)
{
  GStep = std::move(step);
  ::SetTimer(nullptr, 0, 30, &RunStep);
}

// Text that no single-byte code page holds whole.
const wchar_t *const kWideName = L"\u017dlu\u0165ou\u010dk\u00fd \u03a9 \u0416";

class WideFieldsDialog : public CDialog
{
public:
  WideFieldsDialog() : CDialog(IDD_FIELDS) { SetWide(); }
  std::wstring _name = kWideName;
  std::wstring _shown;
  bool _unicode = false;

protected:
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    _unicode = ::IsWindowUnicode(_hWnd) != FALSE;
    _shown = GetDlgItem(IDC_NAME)->GetWindowTextWide();
    GetDlgItem(IDC_NAME)->SetWindowText(L"\u03a9mega \u0416");
    return TRUE;
  }
  void DoDataExchange(CDataExchange *dx) override
  {
    DDX_Text(dx, IDC_NAME, _name);
    DDV_MaxChars(dx, _name, 20);
  }
};

class WidePage : public CPropertyPage
{
public:
  WidePage() : CPropertyPage(IDD_PAGE) {}
};

class WideSheet : public CPropertySheet
{
public:
  WideSheet() : CPropertySheet(L"\u0416 Wizard") {}
  std::vector<std::string> _events;

  VX_DECLARE_MESSAGES();

protected:
  void OnInitDialog() override
  {
    _events.push_back("init page " + std::to_string(GetActiveIndex()));
  }
  void OnNext()
  {
    _events.push_back("next from " + std::to_string(GetActiveIndex()));
    Default();
    _events.push_back("now on " + std::to_string(GetActiveIndex()));
  }
};

VX_MESSAGES(WideSheet, CPropertySheet, Msg::Command(0x3024, &WideSheet::OnNext))

class WideFormsTest : public ScriptedDialogTest
{
protected:
  void TearDown() override
  {
    GStep = nullptr;
    ScriptedDialogTest::TearDown();
  }
};
} // namespace

TEST_F(WideFormsTest, AWideDialogHoldsTextNoCodePageHolds)
{
  WideFieldsDialog dialog;
  Soon([&] { ::SendMessageW(dialog._hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog._unicode) << "a Unicode window";
  EXPECT_EQ(dialog._shown, kWideName) << "the member went into the control whole";
  EXPECT_EQ(dialog._name, L"\u03a9mega \u0416") << "and the control's text came back whole";
}

TEST_F(WideFormsTest, AWideWizardSeesItsOwnButtonsAndEndsFromCodeWithItsResult)
{
  WidePage first, second, third;
  WideSheet sheet;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  sheet.AddPage(&third);
  sheet.SetWizardMode();
  bool unicode = false;
  Soon([&] {
    unicode = ::IsWindowUnicode(sheet._hWnd) != FALSE;
    // A click of the sheet's Next button, as the user gives it.
    ::SendMessageW(::GetDlgItem(sheet._hWnd, 0x3024), BM_CLICK, 0, 0);
    sheet.EndDialog(12325);
    EXPECT_TRUE(sheet.IsEnding());
  });
  EXPECT_EQ(sheet.DoModal(), 12325) << "the result EndDialog gave";
  EXPECT_TRUE(unicode);
  EXPECT_EQ(sheet._events, (std::vector<std::string>{"init page 0", "next from 0", "now on 1"}));
  EXPECT_FALSE(sheet.IsEnding());
  EXPECT_EQ(sheet._hWnd, nullptr);
  EXPECT_EQ(second._hWnd, nullptr);
}

TEST_F(WideFormsTest, AWideMessageBoxAnswersFromTheScriptByItsText)
{
  _answers.AnswerMessageBox("Cancel \xce\xa9?", IDYES);
  EXPECT_EQ(ShowMessageBox(L"Cancel \u03a9?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDYES);
  EXPECT_EQ(ShowMessageBox(L"Unscripted"), 0) << "a box the test did not answer";
  EXPECT_EQ(_answers._asked, (std::vector<std::string>{"Cancel \xce\xa9?", "Unscripted"}));
}
