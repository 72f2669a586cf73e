// The setup wizard in-process under Wine: its pages by the script, the buttons of each
// page, the cancel rules, the folder page's space check, browser and free-space line, the
// DirectX page, and the copy page that runs the installation on the manual clock.
#include "installer/app/setupWizard.hpp"

#include "classlib/testDriver.hpp"
#include "installer/app/res/setupResource.h"
#include "installer/app/tests/setupAppFixture.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupWizardText.hpp"

#include <shlobj.h>

#include <algorithm>
#include <filesystem>

namespace
{
// Ids of the Back and Next buttons, which belong to the property sheet and not to a page, so they
// go with sheet in Click and ButtonUsable, never with Page().
constexpr int kBack = 0x3023, kNext = 0x3024;

class SetupWizardTest : public SetupWindowsTest
{
protected:
  // Sets up an installation that passes every page by default: 1000 bytes to copy, plenty of free
  // space and DirectX mode 2, which leaves the DirectX page out. A test changes only the fields it
  // is about, before it calls RunSetupWizard.
  void SetUp() override
  {
    SetupWindowsTest::SetUp();
    folder = Utf8ToWide(TestFolder("setupWizard"));
    std::filesystem::create_directories(std::filesystem::path(WideOf(folder + u"\\source")));
    // Both folders end in a backslash, because file names are appended to them directly.
    setup._sourceFolder = folder + u"\\source\\";
    setup._installFolder = folder + u"\\Install\\";
    // A key of the tests' own below HKEY_LOCAL_MACHINE; TearDown deletes the whole tree under it.
    setup._productKey = u"Software\\Vorlix2Tests\\Wizard";
    setup._totalBytes = 1000;
    setup._directXMode = 2;
    setup._installOpenAL = false;
    setup._dataExtracted = true;
    // 1 TiB, so the space check lets Next through unless a test lowers the figure.
    platform.freeBytes = uint64_t(1) << 40;
  }
  void TearDown() override
  {
    SetupWindowsTest::TearDown();
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Wizard");
    // The overload with an error code keeps a file that is still in use from throwing out of
    // TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(WideOf(folder)), ignored);
  }

  // The cancel question as its box shows it, answered as the test says.
  void AnswerCancel(int answer)
  {
    // The answer has to be arranged before the click that brings the question, since that click
    // returns only after the box has been answered.
    answers.AnswerMessageBox("Do you really want to cancel the installation of Zephra?", answer);
  }
  // Goes from the welcome page to the page that holds the control.
  void WalkTo(ScriptedUser &user, int control)
  {
    // Stores the sheet's window for the later steps, so a script has to begin with this wait or
    // with one like it.
    user.Then([this] { return (sheet = FindWizard()) != nullptr && PageHas(sheet, IDC_ALL_USERS); });
    // The step is repeated until it returns true, and each try clicks Next at most once. From the
    // welcome page to the folder page with an information page between them, the first try lands
    // on the information page and returns false, and the second reaches the folder page.
    user.Then([this, control] {
      if (PageHas(sheet, control)) return true;
      Click(sheet, kNext);
      return PageHas(sheet, control);
    });
  }
  // Cancels the sheet, with Yes to the question of the copy page.
  void CancelWizard(ScriptedUser &user)
  {
    // Usable only on the copy page, as a click on Cancel asks nothing on the folder page. Yes is
    // arranged first, then the click ends the wizard.
    user.Do([this] {
      AnswerCancel(IDYES);
      Click(sheet, IDCANCEL);
    });
  }
  // Asked anew at each use, because the current page's window changes with every Next and Back.
  HWND Page() const { return CurrentPage(sheet); }
  // Two plain files to copy into "data\", a.bin and b.bin, and the bytes of both.
  void AddTwoFiles(const std::string &a, const std::string &b) { AddTwoFilesTo(setup, a, b); }
  // Takes the setup object as a parameter, because one test fills objects of its own instead of
  // the fixture's.
  static void AddTwoFilesTo(CSetupObject &setup, const std::string &a, const std::string &b)
  {
    WriteWholeFile(WideToUtf8(setup._sourceFolder + u"a.bin"), a);
    WriteWholeFile(WideToUtf8(setup._sourceFolder + u"b.bin"), b);
    for (const char16_t *name : {u"a.bin", u"b.bin"})
    {
      auto item = std::make_unique<CSetupFileItem>();
      item->_source = name;
      item->_target = WString(u"data\\") + name;
      setup._fileItems.push_back(std::move(item));
    }
    // Replaces the 1000 of SetUp by the real sum, as the progress bar is measured against it:
    // 300000 and 200000 bytes give 500000.
    setup._totalBytes = int64_t(a.size() + b.size());
  }

  // Without a backslash at its end, unlike the folders kept in setup.
  WString folder;
  // Null until the first step of a script finds the wizard; the steps after it rely on it.
  HWND sheet = nullptr;
};

// Sums up both buttons in two characters, a dash for one that cannot be used: "-N" is a page with
// Next only, "--" a page with neither.
std::string Buttons(HWND sheet)
{
  return std::string(ButtonUsable(sheet, kBack) ? "B" : "-") + (ButtonUsable(sheet, kNext) ? "N" : "-");
}
} // namespace

TEST_F(SetupWizardTest, TheWizardHasThePagesTheScriptAsksFor)
{
  // The information page depends on _showInfoPage alone, and the DirectX page appears only in mode
  // 0. Where both are present, the information page comes before the folder page and the DirectX
  // page after it.
  const struct
  {
    bool info;
    int32_t directX;
    std::vector<int> pages;
  } cases[] = {
    {false, 1, {IDD_SETUP_WIZARD_ALL_USERS, IDD_SETUP_WIZARD_DIR, IDD_SETUP_WIZARD_STP}},
    {false, 2, {IDD_SETUP_WIZARD_ALL_USERS, IDD_SETUP_WIZARD_DIR, IDD_SETUP_WIZARD_STP}},
    {true, 0,
     {IDD_SETUP_WIZARD_ALL_USERS, IDD_SETUP_WIZARD_INFO, IDD_SETUP_WIZARD_DIR, IDD_SETUP_WIZARD_DRX,
      IDD_SETUP_WIZARD_STP}},
    {false, 0, {IDD_SETUP_WIZARD_ALL_USERS, IDD_SETUP_WIZARD_DIR, IDD_SETUP_WIZARD_DRX, IDD_SETUP_WIZARD_STP}},
  };
  for (const auto &c : cases)
  {
    setup._showInfoPage = c.info;
    setup._directXMode = c.directX;
    // Built anew for each case once the fields are set. The wizard is never shown, so no scripted
    // user is needed.
    CSetupWizardDlg wizard(setup, nullptr);
    std::vector<int> pages;
    for (int i = 0; i < wizard.GetPageCount(); ++i) pages.push_back(int(wizard.GetPage(i)->GetTemplateId()));
    EXPECT_EQ(pages, c.pages) << "info " << c.info << ", DirectX mode " << c.directX;
  }
}

TEST_F(SetupWizardTest, ButtonsFollowThePageAndOnlyTheCopyPageAsksBeforeCancelling)
{
  std::vector<std::string> buttons;
  std::wstring title;
  bool allUsersShown = false, keptAfterNo = false;
  // The steps are only queued here; they run in order while RunSetupWizard below shows the wizard.
  // They may capture locals by reference because that call returns before this function ends.
  ScriptedUser user;
  user.Then([&] { return (sheet = FindWizard()) != nullptr && PageHas(sheet, IDC_ALL_USERS); });
  user.Do([&] {
    buttons.push_back(Buttons(sheet));
    EXPECT_TRUE(SaveWindowShot(sheet, "setup_wizard_welcome.bmp"));
    title = WindowText(sheet);
    allUsersShown = ::IsWindowVisible(::GetDlgItem(Page(), IDC_ALL_USERS));
    // Ticked before Next; the choice is expected in setup at the end although the wizard is
    // cancelled later.
    Click(Page(), IDC_ALL_USERS);
    Click(sheet, kNext);
  });
  user.Then([&] { return PageHas(sheet, IDC_DIR_EDIT); });
  user.Do([&] {
    buttons.push_back(Buttons(sheet));
    // The close box asks on every page; No keeps the wizard.
    AnswerCancel(IDNO);
    ::SendMessageW(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    Click(sheet, kNext);
  });
  user.Then([&] { return PageHas(sheet, IDC_STP_PROGRESS); });
  user.Do([&] {
    buttons.push_back(Buttons(sheet));
    // No has to leave both the wizard and the copy page in place, which is looked at right after
    // the click.
    AnswerCancel(IDNO);
    Click(sheet, IDCANCEL);
    keptAfterNo = ::IsWindowVisible(sheet) && PageHas(sheet, IDC_STP_PROGRESS);
  });
  CancelWizard(user);
  EXPECT_FALSE(RunSetupWizard(setup)) << "cancelled";
  EXPECT_TRUE(user.Done());
  // The welcome page has no page to go back to, the folder page has both buttons, and the copy
  // page has neither because the installation is already running.
  EXPECT_EQ(buttons, (std::vector<std::string>{"-N", "BN", "--"}));
  EXPECT_EQ(title, L"Welcome to Zephra") << "the page's title, localised";
  EXPECT_TRUE(allUsersShown);
  EXPECT_TRUE(setup._allUsers) << "the ticked box";
  EXPECT_TRUE(keptAfterNo);
  ASSERT_EQ(platform.boxes.size(), 3u) << "the close box, then Cancel twice on the copy page";
  for (const auto &box : platform.boxes)
  {
    EXPECT_EQ(box.text, u"Do you really want to cancel the installation of Zephra?");
    // The sum of MB_YESNO (4), MB_ICONQUESTION (0x20) and MB_DEFBUTTON2 (0x100).
    EXPECT_EQ(box.style, 0x124u) << "Yes and No, No the default, the question icon";
  }
}

TEST_F(SetupWizardTest, CancelOnTheFolderPageEndsWithoutAQuestion)
{
  // Only hides the check box. The control still exists on the page, so the waits that look for
  // IDC_ALL_USERS go on working.
  setup._allUsersChoice = false;
  // Starts as true, so that the check below fails if the step that reads the box never ran.
  bool allUsersShown = true;
  ScriptedUser user;
  user.Then([&] { return (sheet = FindWizard()) != nullptr && PageHas(sheet, IDC_ALL_USERS); });
  user.Do([&] { allUsersShown = ::IsWindowVisible(::GetDlgItem(Page(), IDC_ALL_USERS)); });
  WalkTo(user, IDC_DIR_EDIT);
  // No answer is arranged, because no question may come; the list of boxes has to stay empty.
  user.Do([&] { Click(sheet, IDCANCEL); });
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  EXPECT_FALSE(allUsersShown) << "the script offers no all-users choice";
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(SetupWizardTest, TheCloseBoxAnsweredYesEndsTheWizardOnTheFirstPage)
{
  ScriptedUser user;
  user.Then([&] { return (sheet = FindWizard()) != nullptr && PageHas(sheet, IDC_ALL_USERS); });
  user.Do([&] {
    // The close command below is posted and not sent, so this step returns before the sheet is
    // closed.
    AnswerCancel(IDYES);
    ::PostMessageW(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].style, 0x124u);
}

TEST_F(SetupWizardTest, TheFolderPageNeedsTotalTimesOnePointOnePlusTenMebibytesFree)
{
  // The need is 1073741824 * 1.1 + 10485760 = 1191601766.4 bytes, taken as 1191601766. The free
  // space starts one byte below that.
  setup._totalBytes = 1073741824;
  WriteWholeFile(WideToUtf8(setup._sourceFolder + u"setup.bmp"), BitmapBytes(200, 60, 1));
  platform.freeBytes = 1191601765;
  std::wstring line;
  bool stayed = false;
  ScriptedUser user;
  WalkTo(user, IDC_DIR_EDIT);
  user.Do([&] {
    line = ControlText(Page(), IDC_DIR_SPACE);
    EXPECT_TRUE(SaveWindowShot(sheet, "setup_wizard_folder.bmp"));
    Click(sheet, kNext);
    stayed = PageHas(sheet, IDC_DIR_EDIT);
    // The figure changes while the page stays open, so the second Next passes only if the page
    // asks for the free space again.
    platform.freeBytes = 1191601766;
    Click(sheet, kNext);
  });
  user.Then([&] { return PageHas(sheet, IDC_STP_PROGRESS); });
  CancelWizard(user);
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  // With two decimals both figures would read 1.11 although the page refuses the drive; the need
  // is therefore expected with four.
  EXPECT_EQ(line, L"Space available: 1.11 GB, space required: 1.1098 GB");
  EXPECT_TRUE(stayed) << "one byte short";
  // At least one and not exactly one, since cancelling on the copy page adds its question after
  // the refusal.
  ASSERT_GE(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, u"There is not enough free space on this drive.");
  EXPECT_EQ(platform.boxes[0].style, 0x30u) << "the exclamation icon";
}

TEST_F(SetupWizardTest, AnEmptyFolderIsRefusedAndADriveGetsItsBackslash)
{
  std::wstring kept;
  bool stayed = false;
  ScriptedUser user;
  WalkTo(user, IDC_DIR_EDIT);
  // Two tries on the same page: the empty text must be refused, then the bare drive accepted.
  user.Do([&] {
    ::SetDlgItemTextW(Page(), IDC_DIR_EDIT, L"");
    Click(sheet, kNext);
    stayed = PageHas(sheet, IDC_DIR_EDIT);
    ::SetDlgItemTextW(Page(), IDC_DIR_EDIT, L"C:");
    Click(sheet, kNext);
  });
  user.Then([&] { return PageHas(sheet, IDC_STP_PROGRESS); });
  user.Do([&] {
    // The wizard has moved on, so Page() would give the copy page. Index 1 is the folder page
    // here, because without an information page it directly follows the welcome page at index 0.
    HWND folderPage = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0));
    kept = ControlText(folderPage, IDC_DIR_EDIT);
  });
  CancelWizard(user);
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  EXPECT_TRUE(stayed);
  ASSERT_GE(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, u"Please choose a folder.");
  // A bare "C:" means the current folder of that drive to Windows, so the backslash is needed to
  // name its root.
  EXPECT_EQ(setup._installFolder, u"C:\\");
  EXPECT_EQ(kept, L"C:") << "the edit keeps the form the user typed";
}

TEST_F(SetupWizardTest, AnUnreadableDriveShowsTheSystemsTextAndKeepsThePage)
{
  // Without a value the query for free space fails, and freeError is the error it reports.
  platform.freeBytes.reset();
  platform.freeError = ERROR_PATH_NOT_FOUND;
  std::wstring line;
  bool stayed = false;
  ScriptedUser user;
  WalkTo(user, IDC_DIR_EDIT);
  user.Do([&] {
    line = ControlText(Page(), IDC_DIR_SPACE);
    Click(sheet, kNext);
    stayed = PageHas(sheet, IDC_DIR_EDIT);
    // Cancel on this page asks nothing, so the refusal stays the only box.
    Click(sheet, IDCANCEL);
  });
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  // Fetched from the system instead of written out, so the test does not depend on the language of
  // Windows.
  const WString system = SystemErrorText(ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(system.empty());
  EXPECT_EQ(line, std::wstring(WideOf(system)));
  EXPECT_TRUE(stayed);
  // The box names the folder without the backslash that _installFolder has at its end.
  ASSERT_EQ(platform.BoxTexts(), std::vector<WString>{u"The drive of the folder \"" + folder +
                                                      u"\\Install\" cannot be read:\n" + system})
    << "the folder named, so that the box is wide enough for its caption";
}

TEST_F(SetupWizardTest, AFolderThatIsNoFullWindowsPathIsRefusedOnThePage)
{
  const WString notFull = u"it is not a full path; give a drive and a backslash (as C:\\Games) or a network folder "
                          u"(as \\\\server\\share)";
  // What is typed and the reason expected in the box. In the first case the second colon stands at
  // index 30, while only index 1 may hold one. "\Games" has no drive, "Games\..." neither drive
  // nor leading backslash, and "\\server" no share.
  const struct
  {
    const char16_t *typed;
    WString reason;
  } cases[] = {
    // Typed after the default text.
    {u"C:\\Program Files\\Skyward TestC:\\Games\\Test", u"a colon may only follow the drive letter at the start of the folder"},
    // Below setup's current folder, which may be the disc.
    {u"Games\\Kestrel", notFull},
    {u"\\Games", notFull},
    {u"\\\\server", notFull},
  };
  std::vector<bool> stayed;
  ScriptedUser user;
  WalkTo(user, IDC_DIR_EDIT);
  user.Do([&] {
    for (const auto &c : cases)
    {
      ::SetDlgItemTextW(Page(), IDC_DIR_EDIT, WideOf(WString(c.typed)));
      Click(sheet, kNext);
      // A refused folder leaves the edit on the current page; an accepted one would have replaced
      // the page with the copy page.
      stayed.push_back(PageHas(sheet, IDC_DIR_EDIT));
      // Once a folder has been accepted there is no edit to type the next one into, so the
      // remaining cases are left out. The list is then too short and its comparison below fails.
      if (!stayed.back()) break;
    }
    // A folder taken would have started the copy: the question is answered Yes.
    AnswerCancel(IDYES);
    Click(sheet, IDCANCEL);
  });
  // Taken before the wizard runs, to show that no refused text reached setup.
  const WString before = setup._installFolder;
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  EXPECT_EQ(stayed, std::vector<bool>(std::size(cases), true)) << "the folder page stays for each";
  std::vector<WString> expected;
  for (const auto &c : cases) expected.push_back(u"The folder \"" + WString(c.typed) + u"\" cannot be used: " + c.reason + u".");
  // Compares the whole list, so a question on Cancel would show up as a fifth box.
  EXPECT_EQ(platform.BoxTexts(), expected);
  for (const auto &box : platform.boxes) EXPECT_EQ(box.style, 0x30u) << "the exclamation icon of the page's refusals";
  EXPECT_EQ(setup._installFolder, before) << "not taken";
}

TEST_F(SetupWizardTest, ASpaceTextWithAStringConversionShowsTheFallback)
{
  // The values for this text are numbers: "%s" would make the formatting read one as a pointer,
  // and "%n" would make it write to memory. A text with such conversions has to give way to the
  // built-in one.
  LoadSetupTexts("SETUP_WIZARD_DIR_SPACE_AVAILABLE,%s GB free and %n written\r\n");
  platform.freeBytes = uint64_t(2) << 30;
  std::wstring line;
  ScriptedUser user;
  WalkTo(user, IDC_DIR_EDIT);
  user.Do([&] {
    line = ControlText(Page(), IDC_DIR_SPACE);
    Click(sheet, IDCANCEL);
  });
  EXPECT_FALSE(RunSetupWizard(setup));
  // 2 << 30 bytes are 2.00 GB. The need is 1000 * 1.1 + 10485760 = 10486860 bytes, about 0.0098
  // GB, which rounds to 0.01.
  EXPECT_EQ(line, L"Space available: 2.00 GB, space required: 0.01 GB");
}

TEST_F(SetupWizardTest, BrowsingPutsTheSubfolderBelowThePickedFolder)
{
  const WString games = folder + u"\\Games";
  // The folder must exist, or the browser could not select it.
  std::filesystem::create_directories(std::filesystem::path(WideOf(games)));
  std::vector<std::wstring> texts;
  ScriptedUser user;
  WalkTo(user, IDC_DIR_EDIT);
  // The second pick is a root that already ends in a backslash, so the join must not add another.
  // It also starts with the first result in the edit, which must be replaced and not extended.
  for (const WString &pick : {games, WString(u"C:\\")})
  {
    // Posted, because the browser is modal: a sent click would return only after the browser had
    // closed.
    user.Do([&] { ::PostMessageW(::GetDlgItem(Page(), IDC_DIR_CHANGE), BM_CLICK, 0, 0); });
    // Takes pick by value, since the step runs long after the loop variable is gone.
    user.Then([&, pick] {
      // The browser is recognised as another dialog of this thread that has an OK button; until it
      // is there, the step is tried again.
      HWND browser = FindThreadDialog([&](HWND window) { return window != sheet && ::GetDlgItem(window, IDOK); });
      if (!browser) return false;
      // Compares the text of each direct child of the browser, so the status line is found without
      // knowing its control id.
      auto shows = [&](const std::wstring &text) {
        for (HWND child = ::GetWindow(browser, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
          if (WindowText(child) == text) return true;
        return false;
      };
      // The page's callback writes the folder's text into the status line once the browser
      // has filled its tree: a selection made before that is lost (the tick may come while
      // the browser still reads the drives). Until the line follows the pick, the pick is
      // made again.
      const std::wstring wanted = pick == games ? std::wstring(WideOf(games)) + L"\\Tolvance" : L"C:\\Tolvance";
      // The line shows the edit's text when the browser is ready, or the wanted folder if an
      // earlier try already selected it. Anything else means it is still filling its tree.
      if (!shows(ControlText(Page(), IDC_DIR_EDIT)) && !shows(wanted)) return false;
      ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, LPARAM(WideOf(pick)));
      if (!shows(wanted)) return false;
      Click(browser, IDOK);
      return true;
    });
    // The edit is read only after the browser has gone, as it gets the picked folder when the
    // browser returns.
    user.Then([&] {
      if (FindThreadDialog([&](HWND window) { return window != sheet; })) return false;
      texts.push_back(ControlText(Page(), IDC_DIR_EDIT));
      return true;
    });
  }
  user.Do([&] { Click(sheet, IDCANCEL); });
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done()) << "the browser's status line shows the subfolder below each pick";
  const std::wstring expected = std::wstring(WideOf(games)) + L"\\Tolvance";
  EXPECT_EQ(texts, (std::vector<std::wstring>{expected, L"C:\\Tolvance"}));
}

TEST_F(SetupWizardTest, TheInformationPageShowsTheDataTextAsItIs)
{
  setup._showInfoPage = true;
  setup._workFolder = folder + u"\\work";
  // Up to the first zero byte; "$" in it is text, not a placeholder.
  std::filesystem::create_directories(std::filesystem::path(WideOf(setup._workFolder + u"\\data")));
  // The length is given because the constructor without it would stop at the zero byte: 12
  // characters in the first line, 20 in the second, the zero and 14 after it make 47.
  WriteWholeFile(WideToUtf8(setup._workFolder + u"\\data\\info"),
                 std::string("First line\r\nPrice: $5 or $HOME\r\n\0after the zero", 47));
  std::vector<std::wstring> texts;
  std::wstring title;
  ScriptedUser user;
  WalkTo(user, IDC_INFO_TEXT);
  user.Do([&] {
    texts.push_back(ControlText(Page(), IDC_INFO_TEXT));
    EXPECT_TRUE(SaveWindowShot(sheet, "setup_wizard_info.bmp"));
    title = WindowText(sheet);
    Click(sheet, kNext);
  });
  user.Then([&] { return PageHas(sheet, IDC_DIR_EDIT); });
  // Returns to the page by Back, so the text is read a second time and must be the same on both
  // visits.
  user.Do([&] { Click(sheet, kBack); });
  user.Then([&] { return PageHas(sheet, IDC_INFO_TEXT); });
  user.Do([&] {
    texts.push_back(ControlText(Page(), IDC_INFO_TEXT));
    Click(sheet, IDCANCEL);
  });
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  const std::wstring expected = L"First line\r\nPrice: $5 or $HOME\r\n";
  EXPECT_EQ(texts, (std::vector<std::wstring>{expected, expected}));
  EXPECT_EQ(title, L"About Zephra");
}

TEST_F(SetupWizardTest, TheDirectXPageShowsTheVersionAndItsBox)
{
  // Mode 0 is the one that brings the DirectX page.
  setup._directXMode = 0;
  // Version and revision together are expected on the page as "9.0", not as these raw numbers.
  setup._directXVersion = 0x40009;
  setup._directXRevision = 0x904;
  // 1 makes the page start with its box ticked; the click below takes the tick away, which must
  // end as 0.
  setup._directXNeeded = 1;
  std::wstring version, folderText;
  bool ticked = false;
  ScriptedUser user;
  WalkTo(user, IDC_DIR_EDIT);
  // A folder text that holds a "$" is a folder, not a placeholder.
  user.Do([&] {
    ::SetDlgItemTextW(Page(), IDC_DIR_EDIT, L"C:\\Games$Zephra");
    Click(sheet, kNext);
  });
  user.Then([&] { return PageHas(sheet, IDC_DRX_DETECT); });
  user.Do([&] {
    version = ControlText(Page(), IDC_DRX_DETECT);
    EXPECT_TRUE(SaveWindowShot(sheet, "setup_wizard_directx.bmp"));
    ticked = ::IsDlgButtonChecked(Page(), IDC_DRX_SETUP) == BST_CHECKED;
    // The box is cleared and the page left by Back. On the second visit nothing is clicked, so the
    // 0 at the end shows that the user's choice outlives the way back and forth.
    Click(Page(), IDC_DRX_SETUP);
    Click(sheet, kBack);
  });
  user.Then([&] { return PageHas(sheet, IDC_DIR_EDIT); });
  user.Do([&] {
    folderText = ControlText(Page(), IDC_DIR_EDIT);
    Click(sheet, kNext);
  });
  user.Then([&] { return PageHas(sheet, IDC_DRX_DETECT); });
  user.Do([&] { Click(sheet, kNext); });
  user.Then([&] { return PageHas(sheet, IDC_STP_PROGRESS); });
  CancelWizard(user);
  EXPECT_FALSE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  EXPECT_EQ(version, L"9.0");
  EXPECT_TRUE(ticked);
  EXPECT_EQ(setup._directXNeeded, 0) << "the user unticked the box";
  EXPECT_EQ(folderText, L"C:\\Games$Zephra");
  EXPECT_EQ(setup._installFolder, u"C:\\Games$Zephra\\");
}

TEST_F(SetupWizardTest, TheCopyPageShowsPicturesOnConsecutiveTicksAndFinishesTheWizard)
{
  const std::string a(300000, 'a'), b(200000, 'b');
  AddTwoFiles(a, b);
  // One step of the state machine per tick.
  setup._tickBudgetMs = 0;
  for (uint32_t i = 0; i < 2; ++i)
  {
    const WString path = setup._sourceFolder + (i ? u"two.bmp" : u"one.bmp");
    // Different widths, 120 and 160, make the two pictures easy to tell apart in the saved window
    // shots.
    WriteWholeFile(WideToUtf8(path), BitmapBytes(120 + 40 * int(i), 40, i + 2));
    auto picture = std::make_unique<CPictureItem>();
    picture->_path = path;
    picture->LoadPicture(WString());
    ASSERT_NE(picture->_bitmap, nullptr);
    setup._pictures.push_back(std::move(picture));
  }
  std::vector<void *> shown;
  std::wstring source, target;
  int position = -1;
  ScriptedUser user;
  WalkTo(user, IDC_STP_PROGRESS);
  // Gives the bitmap handle the picture control holds, which can be compared with the _bitmap of a
  // picture item; null while none is set.
  auto image = [&] { return reinterpret_cast<void *>(::SendDlgItemMessageW(Page(), IDC_STP_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0)); };
  user.Do([&] {
    // No tick has happened yet, as the clock moves only through Advance.
    EXPECT_EQ(setup._state, 10) << "reaching the copy page starts the installation";
    shown.push_back(image());
    // Each advance of 100 ms makes one tick due, so the three readings are before the first tick,
    // after it and after the second.
    clock.Advance(100);
    shown.push_back(image());
    clock.Advance(100);
    shown.push_back(image());
  });
  // Ticks until the first file has its two lines and the progress moved.
  user.Then([&] {
    clock.Advance(100);
    source = ControlText(Page(), IDC_STP_COPY_FROM);
    target = ControlText(Page(), IDC_STP_COPY_TO);
    position = int(::SendDlgItemMessageW(Page(), IDC_STP_PROGRESS, PBM_GETPOS, 0, 0));
    if (position == 0 || source.empty()) return false;
    EXPECT_TRUE(SaveWindowShot(sheet, "setup_wizard_copy.bmp"));
    return true;
  });
  // The number of ticks is left open, because a worker does the copying at its own pace; the step
  // goes on until state 100.
  user.Then([&] {
    clock.Advance(100);
    return setup._state == 100;
  });
  EXPECT_TRUE(RunSetupWizard(setup)) << "the copy page finished the wizard";
  EXPECT_TRUE(user.Done());
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], nullptr);
  EXPECT_EQ(shown[1], setup._pictures[0]->_bitmap) << "the first tick shows the first picture";
  EXPECT_EQ(shown[2], setup._pictures[1]->_bitmap) << "the next tick the second";
  EXPECT_GT(position, 0);
  // The file then in copy: the worker may already be at the second.
  EXPECT_EQ(source.rfind(L" " + std::wstring(WideOf(setup._sourceFolder)), 0), 0u)
    << "a blank before the path: " << WideToUtf8(FromWide(source));
  EXPECT_EQ(target.rfind(L" " + std::wstring(WideOf(setup._installFolder)) + L"data\\", 0), 0u)
    << WideToUtf8(FromWide(target));
  EXPECT_EQ(setup._result, 0);
  // b.bin is the last item, so its bytes show that the copy got through the whole list.
  EXPECT_EQ(ReadFileBytes(WideToUtf8(setup._installFolder + u"data\\b.bin")), b);
}

TEST_F(SetupWizardTest, ATickThatOpensAMessageBoxStillChangesAtMostOnePicture)
{
  AddTwoFiles(std::string(3000, 'a'), std::string(2000, 'b'));
  setup._tickBudgetMs = 0;
  // Missing, the OpenAL installer brings a box in the middle of a tick that goes on; more
  // pictures, all due at once, than the installation has ticks.
  setup._installOpenAL = true;
  answers.AnswerMessageBox("The OpenAL installer is missing.", IDOK);
  const WString path = setup._sourceFolder + u"one.bmp";
  WriteWholeFile(WideToUtf8(path), BitmapBytes(60, 20, 3));
  // All 20 items load the same file, but each has a bitmap of its own, so the handle on the page
  // tells which item is shown.
  for (int i = 0; i < 20; ++i)
  {
    setup._pictures.push_back(std::make_unique<CPictureItem>());
    setup._pictures.back()->_path = path;
    setup._pictures.back()->LoadPicture(WString());
    ASSERT_NE(setup._pictures.back()->_bitmap, nullptr);
  }
  // The picture shown after each tick that left the wizard open, and the tick of the box.
  std::vector<int> shown;
  int boxTick = -1;
  // The number of ticks recorded so far is also the index of the tick now running, since a tick is
  // recorded only once it is over.
  platform.onBox = [&](const WString &) { boxTick = int(shown.size()); };
  ScriptedUser user;
  WalkTo(user, IDC_STP_PROGRESS);
  user.Then([&] {
    clock.Advance(100);
    // Checked before the page is read, because in state 100 the wizard is finishing and its page
    // may be gone.
    if (setup._state == 100) return true;
    void *image = reinterpret_cast<void *>(::SendDlgItemMessageW(Page(), IDC_STP_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    int at = -1;
    for (size_t i = 0; i < setup._pictures.size(); ++i)
      if (setup._pictures[i]->_bitmap == image) at = int(i);
    shown.push_back(at);
    // Gives up after 41 ticks, so that the step ends even if state 100 is never reached.
    return shown.size() > 40;
  });
  EXPECT_TRUE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  // The callback refers to locals of this test, so it must not stay in the platform after them.
  platform.onBox = nullptr;
  EXPECT_EQ(platform.BoxTexts(), std::vector<WString>{u"The OpenAL installer is missing."});
  // The box must come after the first tick, so that a picture was already showing before it.
  ASSERT_GE(boxTick, 1);
  ASSERT_LT(boxTick, int(shown.size())) << "the box came in a tick that went on";
  std::vector<int> expected;
  // Tick 0 shows picture 0, tick 5 picture 5, and from tick 19 on the last one, index 19, stays.
  for (int tick = 0; tick < int(shown.size()); ++tick) expected.push_back(std::min(tick, 19));
  EXPECT_EQ(shown, expected) << "one picture further each tick, also in the tick of the box (" << boxTick << ")";
}

TEST_F(SetupWizardTest, ASmallInstallationShowsItsCopyAtTheFirstTickAndItsTasksAsTheBarsLastStep)
{
  // Copied whole within the first tick.
  const std::string a(200000, 'a'), b(100000, 'b');
  AddTwoFiles(a, b);
  // Ten seconds let one tick take many steps, in contrast to a budget of 0, which allows one.
  setup._tickBudgetMs = 10000;
  const WString path = setup._sourceFolder + u"one.bmp";
  WriteWholeFile(WideToUtf8(path), BitmapBytes(160, 40, 5));
  auto picture = std::make_unique<CPictureItem>();
  picture->_path = path;
  picture->LoadPicture(WString());
  ASSERT_NE(picture->_bitmap, nullptr);
  setup._pictures.push_back(std::move(picture));

  std::wstring source, target;
  void *image = nullptr;
  int32_t stateAfterFirst = 0;
  std::vector<int> positions;
  ScriptedUser user;
  WalkTo(user, IDC_STP_PROGRESS);
  user.Do([&] {
    clock.Advance(100);
    stateAfterFirst = setup._state;
    source = ControlText(Page(), IDC_STP_COPY_FROM);
    target = ControlText(Page(), IDC_STP_COPY_TO);
    image = reinterpret_cast<void *>(::SendDlgItemMessageW(Page(), IDC_STP_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    positions.push_back(int(::SendDlgItemMessageW(Page(), IDC_STP_PROGRESS, PBM_GETPOS, 0, 0)));
    EXPECT_TRUE(SaveWindowShot(sheet, "setup_wizard_copy_small.bmp"));
  });
  user.Then([&] {
    // Read before the clock moves on, so the bar is seen as the previous tick left it. The check
    // for two positions below also demands that state 50 is met exactly once between ticks.
    if (setup._state == 50)
    {
      positions.push_back(int(::SendDlgItemMessageW(Page(), IDC_STP_PROGRESS, PBM_GETPOS, 0, 0)));
      EXPECT_TRUE(SaveWindowShot(sheet, "setup_wizard_copy_tasks.bmp"));
    }
    clock.Advance(100);
    return setup._state == 100;
  });
  EXPECT_TRUE(RunSetupWizard(setup));
  EXPECT_TRUE(user.Done());
  EXPECT_GT(stateAfterFirst, 11) << "the copy was done within the first tick";
  ASSERT_EQ(positions.size(), 2u);
  // 300000 of 300000 bytes stand for 95 on the bar, which leaves the last 5 to the tasks.
  EXPECT_EQ(positions[0], 95) << "the whole copy, at once";
  EXPECT_EQ(positions[1], 100) << "the tasks after it are the bar's last step";
  // Both files went through in one tick, so the lines name the last one.
  EXPECT_EQ(source, L" " + std::wstring(WideOf(setup._sourceFolder)) + L"b.bin");
  EXPECT_EQ(target, L" " + std::wstring(WideOf(setup._installFolder)) + L"data\\b.bin");
  EXPECT_EQ(image, setup._pictures[0]->_bitmap) << "the first picture at the first tick";
  EXPECT_EQ(setup._result, 0);
}

TEST_F(SetupWizardTest, AWindowAtTheFirstTickOpensOverThePageAsTheCopyStands)
{
  // a.bin is copied within the first tick; then b.bin brings a window: its source is
  // missing, or it lies on a disc no drive holds.
  enum class Window
  {
    MissingFileBox,
    DiscPrompt
  };
  for (Window window : {Window::MissingFileBox, Window::DiscPrompt})
  {
    SCOPED_TRACE(window == Window::MissingFileBox ? "a message box" : "the disc prompt");
    // Hides the fixture's object on purpose of a fresh start: each round needs its own state, file
    // items and pictures. The source folder still comes from the fixture through this->setup.
    CSetupObject setup;
    setup._sourceFolder = this->setup._sourceFolder;
    // A separate target for the second round, so that it does not meet the a.bin copied by the
    // first.
    setup._installFolder = folder + (window == Window::MissingFileBox ? u"\\Install\\" : u"\\Install2\\");
    setup._directXMode = 2;
    setup._installOpenAL = false;
    setup._dataExtracted = true;
    setup._tickBudgetMs = 10000;
    const std::string a(150000, 'a'), b(50000, 'b');
    AddTwoFilesTo(setup, a, b);
    if (window == Window::MissingFileBox)
      std::filesystem::remove(std::filesystem::path(WideOf(setup._sourceFolder + u"b.bin")));
    else
    {
      setup._cdRoms.push_back(std::make_unique<CCdRom>());
      setup._cdRoms.back()->_volumeLabel = u"DISC2";
      setup._cdRoms.back()->_checkFile = u"disc2.txt";
      // The file item holds a plain pointer; the disc itself is owned by _cdRoms and has to stay
      // there as long as the item is used.
      setup._fileItems.back()->_disc = setup._cdRoms.back().get();
      // An empty list means that there are no drives at all, unlike the reset after the run, which
      // takes the override away.
      platform.driveRoots = std::vector<WString>{};
    }
    const WString path = setup._sourceFolder + u"one.bmp";
    WriteWholeFile(WideToUtf8(path), BitmapBytes(160, 40, 6));
    setup._pictures.push_back(std::make_unique<CPictureItem>());
    setup._pictures.back()->_path = path;
    setup._pictures.back()->LoadPicture(WString());
    ASSERT_NE(setup._pictures.back()->_bitmap, nullptr);

    struct Seen
    {
      std::wstring source, target;
      int position = -1;
      void *picture = nullptr;
    } seen;
    const char *shot = window == Window::MissingFileBox ? "setup_wizard_copy_box.bmp" : "setup_wizard_copy_disc.bmp";
    // Has to run while the window is open, because the page goes away with the wizard afterwards.
    auto look = [&] {
      HWND page = Page();
      seen.source = ControlText(page, IDC_STP_COPY_FROM);
      seen.target = ControlText(page, IDC_STP_COPY_TO);
      seen.position = int(::SendDlgItemMessageW(page, IDC_STP_PROGRESS, PBM_GETPOS, 0, 0));
      seen.picture = reinterpret_cast<void *>(::SendDlgItemMessageW(page, IDC_STP_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    };
    // The platform outlives a round, and the first box is read by index below, so boxes of the
    // earlier round have to go.
    platform.boxes.clear();
    platform.onBox = [&](const WString &text) {
      // Looks only at the box that names b.bin, so a later box cannot overwrite what was seen.
      if (window != Window::MissingFileBox || text.find(u"b.bin") == WString::npos) return;
      look();
      EXPECT_TRUE(SaveWindowShot(sheet, shot));
    };
    CSetupUi ui;
    ISetupUi *previousUi = GSetupUi;
    // The prompt is opened through this global. It is put back right after the run, since ui lives
    // only for this round.
    GSetupUi = &ui;
    ScriptedUser user;
    WalkTo(user, IDC_STP_PROGRESS);
    // The first tick, posted: the window it opens is modal, and the user acts inside it.
    user.Do([&] { ::PostMessageW(Page(), WM_TIMER, CWizardPageSetup::kTimerId, 0); });
    // The message box needs no step of its own, as onBox looks at the page for it; the prompt is a
    // real dialog that the user must find and close.
    if (window == Window::DiscPrompt)
      user.Then([&] {
        HWND prompt = FindDialogWithControl(IDC_INSERT_CDROM_TEXT);
        if (!prompt) return false;
        look();
        // One rectangle around both windows, so the shot shows the prompt over the page. Both are
        // redrawn first to have their current content on the screen.
        RECT sheetRect = {}, promptRect = {}, both = {};
        ::GetWindowRect(sheet, &sheetRect);
        ::GetWindowRect(prompt, &promptRect);
        ::UnionRect(&both, &sheetRect, &promptRect);
        ::RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ::RedrawWindow(prompt, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(SaveScreenShot(both, shot));
        // Refusing the disc makes the installation fail, and only then does the modal prompt let
        // the tick return.
        Click(prompt, IDCANCEL);
        return true;
      });
    const bool finished = RunSetupWizard(setup);
    GSetupUi = previousUi;
    platform.onBox = nullptr;
    platform.driveRoots.reset();
    // The return value tells a finished wizard from a cancelled one, not success from failure; the
    // failure is in _result.
    EXPECT_TRUE(finished) << "the copy page ends the wizard once the installation failed";
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(setup._result, 3);
    if (window == Window::MissingFileBox)
      EXPECT_EQ(platform.boxes.at(0).text, u"The file " + setup._sourceFolder + u"b.bin is missing.");
    // Where the copy stood: a.bin whole, its lines, the first picture.
    EXPECT_EQ(seen.position, CopyPageProgress(11, int64_t(a.size()), setup._totalBytes));
    // The position expected above comes from a function, so this rules out that both are merely 0.
    // a.bin is 150000 of the 200000 bytes.
    EXPECT_GT(seen.position, 0);
    EXPECT_EQ(seen.source, L" " + std::wstring(WideOf(setup._sourceFolder)) + L"a.bin");
    EXPECT_EQ(seen.target, L" " + std::wstring(WideOf(setup._installFolder)) + L"data\\a.bin");
    EXPECT_EQ(seen.picture, setup._pictures[0]->_bitmap);
    // Stops the copy while this round's setup still exists, as it is destroyed at the end of the
    // loop body.
    setup.StopCopy();
  }
}
