// The disc prompt and the result dialog in-process under Wine: the prompt names the disc
// and closes by itself 2 s of the clock after the disc is in a drive; the result dialog
// shows a box for each finish action with a label, places OK below the last one and keeps
// the user's ticks.
#include "installer/app/setupDialogs.hpp"

#include "installer/app/res/setupResource.h"
#include "installer/app/tests/setupAppFixture.hpp"
#include "installer/setupItems.hpp"
#include "installer/setupObject.hpp"

#include <filesystem>

namespace
{
// Runs the disc prompt and the result dialog modally while a scripted user acts on them. Each test
// queues its steps before DoModal, because that call returns only after a step, or the manual
// clock that a step advances, has closed the dialog. Steps copy texts, states and rectangles into
// locals while the windows exist, and the checks on them follow the modal call. Drives, labels and
// time come from the fixture's platform and clock.
class SetupDialogsTest : public SetupWindowsTest
{
};

RECT ClientRectOf(HWND dialog, int id)
{
  RECT rect = {};
  ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}
} // namespace

TEST_F(SetupDialogsTest, TheDiscPromptNamesTheDiscAndClosesTwoSecondsAfterItIsIn)
{
  const WString disc = Utf8ToWide(TestFolder("setupDisc")) + u"\\";
  WriteWholeFile(WideToUtf8(disc + u"check.txt"), "disc two");
  CCdRom wanted;
  wanted._volumeLabel = u"DISC2";
  wanted._checkFile = u"check.txt";
  // An empty list is not the same as an unset one: it means no drives at all, while unset would
  // ask the system for the real ones.
  platform.driveRoots = std::vector<WString>{};
  platform.labels[disc] = u"DISC2";
  WString root;
  std::wstring text;
  bool openBefore = false;
  ScriptedUser user;
  HWND prompt = nullptr;
  // The handle is kept for the next step, which runs on a later tick.
  user.Then([&] { return (prompt = FindDialogWithControl(IDC_INSERT_CDROM_TEXT)) != nullptr; });
  user.Do([&] {
    text = ControlText(prompt, IDC_INSERT_CDROM_TEXT);
    EXPECT_TRUE(SaveWindowShot(prompt, "setup_disc_prompt.bmp"));
    platform.driveRoots = std::vector<WString>{disc};
    // The disc is present from here on, yet the prompt must still be open at 1999 ms; the one
    // millisecond added below makes 2000 and lets the poll find it.
    clock.Advance(1999);
    openBefore = ::IsWindowVisible(prompt) != FALSE;
    // The first look at the drives is 2 s after the prompt opened.
    clock.Advance(1);
  });
  CInsertCdRomDlg dialog(setup, wanted, root, nullptr);
  // The steps run inside this call, and the prompt writes the root of the drive it found into the
  // variable passed by reference.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(user.Done());
  EXPECT_EQ(text, L"Please insert the disc \"DISC2\".");
  EXPECT_TRUE(openBefore);
  EXPECT_EQ(root, disc);
  EXPECT_EQ(clock.GetTimerCount(), 0u) << "the poll ended with the prompt";
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(WideOf(disc)), ignored);
}

TEST_F(SetupDialogsTest, CancelOnTheDiscPromptAnswersCancel)
{
  CCdRom wanted;
  wanted._volumeLabel = u"DISC3";
  wanted._checkFile = u"none.txt";
  platform.driveRoots = std::vector<WString>{};
  WString root;
  ScriptedUser user;
  user.Then([&] {
    HWND prompt = FindDialogWithControl(IDC_INSERT_CDROM_TEXT);
    if (!prompt) return false;
    // One poll passes with no drive present, so the prompt is still open for the click and the
    // root stays empty.
    clock.Advance(2000);
    Click(prompt, IDCANCEL);
    return true;
  });
  CInsertCdRomDlg dialog(setup, wanted, root, nullptr);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(root.empty());
}

TEST_F(SetupDialogsTest, TheResultDialogShowsABoxPerLabelledActionAndKeepsTheTicks)
{
  // The sign gives the first tick and the text after the bar the label. The third entry has no
  // bar, so its box stays hidden and unticked despite its plus; the fourth has a bar with nothing
  // after it, and its box is shown and ticked.
  setup._finishActions = {u"E:+:A:createdesktop|Desktop icon", u"W:-:D:redist\\setup.exe|Install",
                          u"O:+:S:readme.txt", u"W:+:D:x|", u"O:-:D:a|A", u"O:-:D:b|B",
                          u"O:-:D:c|C", u"O:-:D:d|D", u"O:+:D:e|Eight", u"E:-:D:f g|Nine"};
  std::vector<std::wstring> labels;
  std::vector<bool> visible, checked;
  std::wstring caption, message;
  RECT ok = {}, lastBox = {};
  ScriptedUser user;
  user.Then([&] {
    HWND dialog = FindDialogWithControl(IDC_RESULT_MESSAGE);
    if (!dialog) return false;
    caption = WindowText(dialog);
    EXPECT_TRUE(SaveWindowShot(dialog, "setup_result.bmp"));
    message = ControlText(dialog, IDC_RESULT_MESSAGE);
    for (size_t i = 0; i < 10; ++i)
    {
      // The box ids do not follow the order of the actions at the end, so the id is asked for and
      // not counted up from the first.
      HWND box = ::GetDlgItem(dialog, CResultOK::ActionBoxId(i));
      labels.push_back(WindowText(box));
      visible.push_back(::IsWindowVisible(box) && ::IsWindowEnabled(box));
      checked.push_back(::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
    }
    // The rectangles must be taken before the click on OK, which ends the dialog.
    ok = ClientRectOf(dialog, IDOK);
    lastBox = ClientRectOf(dialog, IDC_RESULT_ACTION9);
    // The user ticks "Install" and leaves the rest.
    Click(dialog, CResultOK::ActionBoxId(1));
    Click(dialog, IDOK);
    return true;
  });
  CResultOK dialog(setup);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(user.Done());
  EXPECT_EQ(caption, L"Zephra is installed");
  EXPECT_EQ(message, L"Zephra has been installed. Tick what should happen now:");
  EXPECT_EQ(labels[0], L"Desktop icon");
  EXPECT_EQ(labels[1], L"Install");
  EXPECT_EQ(labels[2], L"Fin Action 2") << "no label: the box stays as the template has it, hidden";
  EXPECT_EQ(labels[8], L"Eight") << "action 8 has the box 1032";
  EXPECT_EQ(labels[9], L"Nine") << "action 9 has the box 1031";
  EXPECT_EQ(visible, (std::vector<bool>{true, true, false, true, true, true, true, true, true, true}));
  EXPECT_EQ(checked, (std::vector<bool>{true, false, false, true, false, false, false, false, true, false}));
  EXPECT_EQ(ok.top, lastBox.bottom + 7) << "OK 7 pixels below the last box";
  const std::vector<int32_t> stored(setup._finishActionChecked, setup._finishActionChecked + 10);
  // Only the second value differs from the ticks read at the start: the click turned its 0 into 1.
  EXPECT_EQ(stored, (std::vector<int32_t>{1, 1, 0, 1, 0, 0, 0, 0, 1, 0}));
}

// The fixture's setup object has no finish actions here, so the message takes the place of the
// last box as the anchor for OK.
TEST_F(SetupDialogsTest, WithoutActionsOkSitsBelowTheMessage)
{
  RECT ok = {}, message = {}, client = {};
  ScriptedUser user;
  user.Then([&] {
    HWND dialog = FindDialogWithControl(IDC_RESULT_MESSAGE);
    if (!dialog) return false;
    ok = ClientRectOf(dialog, IDOK);
    message = ClientRectOf(dialog, IDC_RESULT_MESSAGE);
    ::GetClientRect(dialog, &client);
    Click(dialog, IDOK);
    return true;
  });
  CResultOK dialog(setup);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(ok.top, message.bottom + 7);
  // The client area starts at 0, so its bottom is its height: with OK ending at 80 it would be 87.
  EXPECT_EQ(client.bottom, ok.bottom + 7) << "the dialog fitted below OK";
}
