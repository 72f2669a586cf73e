// The short-cut configuration under Wine: the dialog opened from the Tools menu shows the
// commands chosen while it is open instead of running them, moves a key from one command
// to another after one question, writes the keys into the menu texts, keeps the table
// across a restart and gives the default table back on Reset. Leaves a picture of the
// dialog beside the test program.
#include "document/doc/morphek2Doc.hpp"

#include "shell/app/hotKeyCfgDlg.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"

#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string MenuText(HMENU menu, UINT command)
{
  char text[256] = {};
  // The item may sit in any submenu.
  HMENU holder = nullptr;
  std::vector<HMENU> pending = {menu};
  while (!pending.empty() && !holder)
  {
    HMENU m = pending.back();
    pending.pop_back();
    for (int i = 0; i < ::GetMenuItemCount(m); ++i)
      if (HMENU sub = ::GetSubMenu(m, i))
        pending.push_back(sub);
      else if (::GetMenuItemID(m, i) == command)
        holder = m;
  }
  if (holder)
    ::GetMenuStringA(holder, command, text, sizeof text, MF_BYCOMMAND);
  return text;
}

std::string DialogText(HWND dialog, int id)
{
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The entries of the table in force that name the command.
std::vector<AccelEntry> EntriesOf(CMainFrame &frame, uint16_t command)
{
  std::vector<AccelEntry> found;
  for (const AccelEntry &e : CopyAcceleratorTable(frame.GetDefaultAccelerator()))
    if (e.command == command)
      found.push_back(e);
  return found;
}
} // namespace

class ShortCutsTest : public EditorFrameTest
{
protected:
  CHotKeyCfgDlg &OpenDialog(CMainFrame &frame)
  {
    _driver.Command(ID_TOOLS_SHORTCUTS);
    EXPECT_TRUE(frame._hotKeyCfgDlg.IsOpen());
    return frame._hotKeyCfgDlg;
  }
  // Picks the key by its name and the modifiers, then presses Save.
  void Save(HWND dialog, const char *key, bool shift, bool control, bool alt)
  {
    int index = int(::SendDlgItemMessageA(dialog, IDC_HOTKEY_KEY, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(key)));
    ASSERT_GE(index, 0) << key;
    ::SendDlgItemMessageA(dialog, IDC_HOTKEY_KEY, CB_SETCURSEL, WPARAM(index), 0);
    ::CheckDlgButton(dialog, IDC_HOTKEY_SHIFT, shift ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_HOTKEY_CONTROL, control ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_HOTKEY_ALT, alt ? BST_CHECKED : BST_UNCHECKED);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDOK)));
    _driver.Pump();
  }
};

TEST_F(ShortCutsTest, MenuCommandsAreShownNotRunWhileTheDialogIsOpen)
{
  CMainFrame &frame = Start();
  HWND dialog = OpenDialog(frame)._hWnd;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), frame._hWnd);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) << "Save waits for a command";
  EXPECT_EQ(DialogText(dialog, IDC_HOTKEY_COMMAND), "Select command in menu");
  // The key list hides the names with a tilde.
  int count = int(::SendDlgItemMessageA(dialog, IDC_HOTKEY_KEY, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(count, int(HotKeys::KeyListItems().size()));
  EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_HOTKEY_KEY, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("~SysRq")), CB_ERR);

  bool lasso = frame._lasso;
  _driver.Command(ID_EDIT_LASSO);
  EXPECT_EQ(frame._lasso, lasso) << "shown, not run";
  EXPECT_EQ(frame._hotKeyCfgDlg._command, uint32_t(ID_EDIT_LASSO));
  EXPECT_EQ(DialogText(dialog, IDC_HOTKEY_COMMAND), "Laso");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
  // A command with a key shows it.
  _driver.Command(57603);
  EXPECT_EQ(DialogText(dialog, IDC_HOTKEY_COMMAND), "&Save\tCtrl+S");
  EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_HOTKEY_CONTROL), BST_CHECKED);
  int selected = int(::SendDlgItemMessageA(dialog, IDC_HOTKEY_KEY, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_HOTKEY_KEY, CB_GETITEMDATA, WPARAM(selected), 0), 'S');
  // An id that no menu holds, and the ignored range.
  _driver.Command(40000);
  EXPECT_EQ(DialogText(dialog, IDC_HOTKEY_COMMAND), "Unknown command <40000>");
  _driver.Command(1011);
  EXPECT_EQ(DialogText(dialog, IDC_HOTKEY_COMMAND), "Unknown command <40000>");
  // "ShortCuts..." again does nothing; the change notice still reaches the document.
  _driver.Command(ID_TOOLS_SHORTCUTS);
  EXPECT_EQ(frame._hotKeyCfgDlg._hWnd, dialog);
  _driver.Command(ID_TOOLS_SHORTCUTS);
  EXPECT_EQ(DialogText(dialog, IDC_HOTKEY_COMMAND), "ShortCuts...");

  _driver.Command(ID_EDIT_LASSO);
  ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::RedrawWindow(frame._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT shot;
  ::GetWindowRect(dialog, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_short_cuts.bmp"));

  // Close: the window goes, the commands run again.
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(frame._hotKeyCfgDlg.IsOpen());
  _driver.Command(ID_EDIT_LASSO);
  EXPECT_NE(frame._lasso, lasso);
}

TEST_F(ShortCutsTest, ATakenKeyIsMovedAfterOneQuestionAndKeptAcrossARestart)
{
  CMainFrame &frame = Start();
  HWND dialog = OpenDialog(frame)._hWnd;
  _driver.Command(ID_EDIT_LASSO);
  Save(dialog, "Q", false, false, true);
  ASSERT_EQ(EntriesOf(frame, ID_EDIT_LASSO).size(), 1u) << "a new entry for a command without a key";
  EXPECT_EQ(MenuText(frame.GetMenu(), ID_EDIT_LASSO), "Laso\tAlt+Q");

  // Ctrl+S belongs to Save: one question; No keeps everything.
  _answers.AnswerMessageBox(365, IDNO);
  Save(dialog, "S", false, true, false);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0], "Short-cut is already assigned to \"&Save\tCtrl+S\". Do you wish to change assignment "
                                "anyway?");
  EXPECT_EQ(EntriesOf(frame, 57603).size(), 1u);
  // Yes moves it; the command keeps the key it had as well.
  _answers.AnswerMessageBox(365, IDYES);
  Save(dialog, "S", false, true, false);
  EXPECT_EQ(_answers._asked.size(), 2u) << "asked once more, not twice";
  EXPECT_TRUE(EntriesOf(frame, 57603).empty()) << "Save lost Ctrl+S";
  std::vector<AccelEntry> lasso = EntriesOf(frame, ID_EDIT_LASSO);
  ASSERT_EQ(lasso.size(), 2u);
  // The menu shows the command's first entry: the moved one, which kept its place.
  EXPECT_EQ(MenuText(frame.GetMenu(), ID_EDIT_LASSO), "Laso\tCtrl+S");
  EXPECT_EQ(MenuText(frame.GetMenu(), 57603), "&Save");
  EXPECT_EQ(DialogText(dialog, IDC_HOTKEY_COMMAND), "Laso\tCtrl+S") << "the current menu text";
  // The key runs the command it now belongs to.
  bool before = frame._lasso;
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  _driver.Key(frame._hWnd, 'S', true);
  EXPECT_NE(frame._lasso, before);

  // A restart keeps the table and writes it into the menu.
  _driver.Stop();
  CMainFrame &again = Start();
  EXPECT_EQ(EntriesOf(again, ID_EDIT_LASSO).size(), 2u);
  EXPECT_EQ(MenuText(again.GetMenu(), ID_EDIT_LASSO), "Laso\tCtrl+S");
  EXPECT_EQ(MenuText(again.GetMenu(), 57603), "&Save");

  // Reset asks, then gives the default table back and forgets the stored one.
  HWND second = OpenDialog(again)._hWnd;
  _answers.AnswerMessageBox(366, IDYES);
  ::SendMessageA(second, WM_COMMAND, MAKEWPARAM(IDC_HOTKEY_RESET, BN_CLICKED), 0);
  _driver.Pump();
  EXPECT_EQ(again._accelerators, nullptr);
  EXPECT_TRUE(EntriesOf(again, ID_EDIT_LASSO).empty());
  EXPECT_EQ(MenuText(again.GetMenu(), 57603), "&Save\tCtrl+S");
  EXPECT_EQ(MenuText(again.GetMenu(), ID_EDIT_LASSO), "Laso");
  std::vector<uint8_t> stored;
  EXPECT_FALSE(theApp.GetProfileBinary("Hotkeys", "Hotkeys", stored));
}

TEST_F(ShortCutsTest, NoneRemovesTheCommandsKey)
{
  CMainFrame &frame = Start();
  HWND dialog = OpenDialog(frame)._hWnd;
  _driver.Command(ID_EDIT_UNDO);
  ASSERT_EQ(EntriesOf(frame, ID_EDIT_UNDO).size(), 1u);
  Save(dialog, "<None>", false, false, false);
  EXPECT_TRUE(EntriesOf(frame, ID_EDIT_UNDO).empty());
  EXPECT_EQ(MenuText(frame.GetMenu(), ID_EDIT_UNDO), "&Undo");
  EXPECT_TRUE(_answers._asked.empty());
}
