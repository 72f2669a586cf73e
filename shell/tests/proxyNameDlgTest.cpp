// The proxy name dialog under Wine, inside the editor's test program: the history read
// into the combo box and written back on OK, completion while typing, the deletion of a
// line, the disabled proxy id and Browse under the data root. The dialog runs modeless,
// driven by sent messages, so that no step waits on a timer.
#include "document/doc/proxyNameDlg_win.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Text(HWND window)
{
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}
} // namespace

class ProxyNameDlgTest : public ::testing::Test
{
protected:
  TestDriver _driver{theApp};
  ScriptedAnswers _answers;
  CProxyNameDlg _dialog;

  void SetUp() override
  {
    GScriptedAnswers = &_answers;
    EditorTests::ResetSettings();
    theApp._cmdLine = "";
    ASSERT_TRUE(_driver.Start());
    _driver.Pump();
  }
  void TearDown() override
  {
    if (_dialog._hWnd)
      _dialog.DestroyWindow();
    if (_driver.IsRunning())
      _driver.Stop();
    GScriptedAnswers = nullptr;
  }
  // Shows the dialog over a stored history.
  void Open(const char *history)
  {
    ASSERT_TRUE(theApp.WriteProfileString("Proxy", "History", history));
    ASSERT_TRUE(_dialog.Create(CProxyNameDlg::TemplateId, theApp._mainWnd));
  }
  HWND Combo() const { return ::GetDlgItem(_dialog._hWnd, IDC_PROXY_NAME); }
  HWND Edit() const { return ::FindWindowExA(Combo(), nullptr, "Edit", nullptr); }
  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    for (int i = 0, count = int(::SendMessageA(Combo(), CB_GETCOUNT, 0, 0)); i < count; ++i)
    {
      char text[256] = {};
      ::SendMessageA(Combo(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      lines.push_back(text);
    }
    return lines;
  }
  // Keys as the user types them into the name's edit.
  void Type(const char *keys) const
  {
    for (; *keys; ++keys)
      ::SendMessageA(Edit(), WM_CHAR, WPARAM(static_cast<unsigned char>(*keys)), 1);
  }
  std::pair<int, int> EditSelection() const
  {
    DWORD selection = DWORD(::SendMessageA(Combo(), CB_GETEDITSEL, 0, 0));
    return {LOWORD(selection), HIWORD(selection)};
  }
  void Press(UINT id) const { ::SendMessageA(_dialog._hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string StoredHistory() const
  {
    return std::string(static_cast<const char *>(theApp.GetProfileString("Proxy", "History", "")));
  }
};

TEST_F(ProxyNameDlgTest, ListsTheHistoryAndStoresTheChosenNameFirst)
{
  Open("a|b|c|");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(_dialog._hWnd, IDC_PROXY_ID)));
  Type("B");
  EXPECT_EQ(Text(Combo()), "B") << "the typed letter stays as typed";
  ::SetDlgItemTextA(_dialog._hWnd, IDC_PROXY_ID, "17");
  Press(IDOK);
  EXPECT_STREQ(_dialog._name, "B");
  EXPECT_STREQ(_dialog._proxyId, "17");
  EXPECT_EQ(StoredHistory(), "B|a|c|");
}

TEST_F(ProxyNameDlgTest, TextAfterTheLastSeparatorIsNoName)
{
  _dialog._disableId = true;
  Open("a|b");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a"}));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(_dialog._hWnd, IDC_PROXY_ID))) << "disableId disables 1429";
}

TEST_F(ProxyNameDlgTest, CompletionSelectsTheAddedPartWhichTypingReplaces)
{
  Open("\\trees\\oak|\\rocks|");
  Type("\\");
  EXPECT_EQ(Text(Combo()), "\\trees\\oak");
  EXPECT_EQ(EditSelection(), std::make_pair(1, 10));
  Type("r");
  EXPECT_EQ(Text(Combo()), "\\rocks") << "the key replaced the added part; the next line completes";
  EXPECT_EQ(EditSelection(), std::make_pair(2, 6));
  // Deleting the added part leaves the text as typed: no completion brings it back.
  Type("\b");
  EXPECT_EQ(Text(Combo()), "\\r");
  Type("x");
  EXPECT_EQ(Text(Combo()), "\\rx") << "nothing begins so";
  Press(IDOK);
  EXPECT_EQ(StoredHistory(), "\\rx|\\trees\\oak|\\rocks|");
}

TEST_F(ProxyNameDlgTest, EmptyingTheChosenLineOfTheOpenListDeletesIt)
{
  Open("a|b|c|");
  ::SendMessageA(Combo(), CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(::SendMessageA(Combo(), CB_GETDROPPEDSTATE, 0, 0));
  ::SendMessageA(Combo(), CB_SETCURSEL, 1, 0);
  ::SendMessageA(_dialog._hWnd, WM_COMMAND, MAKEWPARAM(IDC_PROXY_NAME, CBN_SELCHANGE), LPARAM(Combo()));
  EXPECT_STREQ(_dialog._name, "b") << "choosing a line makes it the name";
  ::SendMessageA(Edit(), EM_SETSEL, 0, -1);
  Type("\b");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "c"}));
  ::SendMessageA(Combo(), CB_SHOWDROPDOWN, FALSE, 0);
  // With the list closed, emptying the text deletes nothing.
  ::SetWindowTextA(Combo(), "");
  Type("c");
  EXPECT_EQ(Text(Combo()), "c");
  ::SendMessageA(Edit(), EM_SETSEL, 0, -1);
  Type("\b");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "c"}));
  Type("d");
  Press(IDOK);
  EXPECT_EQ(StoredHistory(), "d|a|c|");
}

TEST_F(ProxyNameDlgTest, BrowseNamesTheChosenFileRelativeToTheDataRoot)
{
  ASSERT_TRUE(GConfig->SetString("P:\\data\\", 1002, false));
  _dialog._name = "\\ca\\house";
  _dialog._proxyId = "3";
  Open("");
  EXPECT_EQ(Text(Combo()), "\\ca\\house") << "the caller's name is shown";
  EXPECT_EQ(Text(::GetDlgItem(_dialog._hWnd, IDC_PROXY_ID)), "3");
  _answers.AnswerFileDialog("P:\\data\\ca\\barn.p3d");
  Press(IDC_PROXY_BROWSE);
  EXPECT_EQ(Text(Combo()), "\\ca\\barn");
  _answers.AnswerFileDialog("");  // cancelled: the name stays
  Press(IDC_PROXY_BROWSE);
  EXPECT_EQ(Text(Combo()), "\\ca\\barn");
  Press(IDOK);
  EXPECT_STREQ(_dialog._name, "\\ca\\barn");
  EXPECT_EQ(StoredHistory(), "\\ca\\barn|");
  GConfig->SetString("", 1002, false);
}
