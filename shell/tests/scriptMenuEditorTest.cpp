// The Automation menu's scripts in the running editor: Manage Scripts adds three scripts
// through Browse, a folder made and renamed, one script dragged into it; OK builds the
// menu from position 3 with their commands, stores the list's bytes and cleans the
// settings of scripts that are gone; an entry chosen reaches the runner with its record.
// The tree shows the frame's pictures; Add Folder takes a folder from the real folder
// browser; an item's form is edited, both prompts asked for, and saved. The commands and the
// form are enabled by the selection, the typed file name and the way of running.
#include "shell/tests/editorFixture.hpp"

#include "base/tests/support/testFiles.hpp"
#include "shell/app/options.hpp"
#include "shell/res/scriptManager.h"
#include "shell/script/scriptMenuItem.hpp"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Drives the Manage scripts dialog in a running editor and compares what it leaves behind with
// what the test expects. Each test puts its files and registry values in place before Start(),
// then hands DriveDialog a list of stages that work on the dialog's controls. A stage returns
// false while it still waits for a window or a posted message, and true once its step is done.
// After the dialog closes, the results are read back from outside it: the Automation menu, and the
// list's bytes in the registry, compared whole or decoded. The helpers find tree items, read menus
// and read or write the stored list.
class ScriptMenuEditorTest : public EditorFrameTest
{
};

// Path handed to the stand-alone runner that the first test installs. It lives outside the test
// because that runner is a lambda without captures.
std::string GRan;

// Looks only along one level: from the given item through its next siblings, never into children.
// Callers pass the tree's root for the top level, or a folder's first child for its contents. A
// null start gives null, and of several equal labels the first wins.
HTREEITEM FindItem(HWND tree, HTREEITEM from, const std::string &label)
{
  for (HTREEITEM item = from; item; item = TreeView_GetNextSibling(tree, item))
  {
    char text[256] = {};
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    ::SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&tv));
    if (label == text)
      return item;
  }
  return nullptr;
}

// The label being edited becomes the text and the editing ends.
void FinishLabel(HWND tree, const char *text)
{
  // Without an edit in progress nothing happens. A null text ends the editing with the label as it
  // stands.
  if (HWND edit = TreeView_GetEditControl(tree))
  {
    if (text)
      ::SetWindowTextA(edit, text);
    // FALSE keeps the edited text; TRUE would cancel the edit.
    TreeView_EndEditLabelNow(tree, FALSE);
  }
}

// The centre of the item's text in the dialog's coordinates, because the tests send the mouse
// messages of a drag to the dialog and not to the tree. A text at 20..60 by 32..48 in the tree
// gives (40, 40) before the mapping. The item has to be visible, so its parent folders must be
// expanded first.
POINT ItemCentre(HWND dialog, HWND tree, HTREEITEM item)
{
  // TVM_GETITEMRECT reads the item's handle from the start of the same RECT that it then fills;
  // TRUE asks for the text's rectangle and not the whole row's.
  RECT rect = {};
  *reinterpret_cast<HTREEITEM *>(&rect) = item;
  ::SendMessageA(tree, TVM_GETITEMRECT, TRUE, LPARAM(&rect));
  POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ::MapWindowPoints(tree, dialog, &centre, 1);
  return centre;
}

// Whether the tree draws its insert mark at the item: the tree paints itself into a
// bitmap, and a row at the top or bottom edge of the item's text in the mark's colour
// from one end of the text to the other is the mark.
bool MarkDrawn(HWND tree, HTREEITEM item)
{
  RECT client = {}, text = {};
  ::GetClientRect(tree, &client);
  *reinterpret_cast<HTREEITEM *>(&text) = item;
  // The message fails for an item inside a collapsed folder, which has no place on screen and so
  // no mark.
  if (!::SendMessageA(tree, TVM_GETITEMRECT, TRUE, LPARAM(&text)))
    return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  // A negative height makes the bitmap top-down, so row 0 is the tree's top row. At 32 bits a
  // pixel the rows have no padding: with a client 200 wide, the pixel at x 5, y 3 is number 3 *
  // 200 + 5 = 605.
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP picture = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The former bitmap is kept to be selected back before the cleanup, since a bitmap must not be
  // deleted while a DC still holds it.
  HGDIOBJ old = ::SelectObject(memory, picture);
  ::SendMessageA(tree, WM_PRINTCLIENT, WPARAM(memory), PRF_CLIENT | PRF_ERASEBKGND);
  ::GdiFlush();
  COLORREF colour = COLORREF(::SendMessageA(tree, TVM_GETINSERTMARKCOLOR, 0, 0));
  // CLR_DEFAULT is a marker and not a colour to look for, so the window text colour takes its
  // place.
  if (colour == CLR_DEFAULT)
    colour = ::GetSysColor(COLOR_WINDOWTEXT);
  // A COLORREF holds red in its lowest byte, a 32-bit DIB pixel holds blue there, so the two swap
  // places: pure red is 0x0000FF as a COLORREF and 0xFF0000 here.
  const uint32_t want = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  // The pixels are read straight from memory, which is valid only after the GdiFlush above has
  // completed any batched drawing.
  const uint32_t *pixels = static_cast<const uint32_t *>(bits);
  bool drawn = false;
  // The rows lie around both edges because the mark may stand above or below the item.
  for (LONG y : {text.top - 1, text.top, text.top + 1, text.top + 2, text.bottom - 2, text.bottom - 1, text.bottom})
  {
    // An item at the edge of the client area has candidate rows outside the bitmap, which must not
    // be read.
    if (y < 0 || y >= client.bottom)
      continue;
    LONG marked = 0;
    // The columns are clipped to the bitmap too, and the mask drops the pixel's unused top byte,
    // which is not part of the colour.
    for (LONG x = std::max(text.left, 0L); x < std::min(text.right, client.right); ++x)
      marked += (pixels[y * client.right + x] & 0xFFFFFF) == want;
    // Nine tenths of the full text width must match: for a text 40 wide, 36 pixels. Letters in the
    // same colour leave gaps and stay below that, while a line across the text passes.
    drawn = drawn || marked * 10 >= (text.right - text.left) * 9;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(picture);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return drawn;
}

// The bytes of the list as the registry holds them, for comparison with ScriptMenu::Encode. A
// missing key and a missing value both give an empty vector.
std::vector<uint8_t> StoredMenuItems()
{
  HKEY key = nullptr;
  std::vector<uint8_t> bytes;
  std::string path = std::string(EditorTests::AppKey) + "\\Scripts";
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return bytes;
  DWORD size = 0;
  // The first query passes no buffer and only yields the size; the second fills the vector once it
  // has that size.
  if (::RegQueryValueExA(key, "MenuItems", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS)
  {
    bytes.resize(size);
    ::RegQueryValueExA(key, "MenuItems", nullptr, nullptr, bytes.data(), &size);
  }
  ::RegCloseKey(key);
  return bytes;
}

// A key that cannot be opened for reading counts as absent, whatever the reason.
bool KeyExists(const std::string &path)
{
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

// Positions count from 0 and include separators. An entry without text, or a position that does
// not exist, gives an empty string; a text over 127 characters is cut.
std::string MenuText(HMENU menu, int position)
{
  char text[128] = {};
  ::GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// Takes the list from nothing to a stored menu through the dialog alone. The scripts are added as
// alpha, beta, gamma, but the drag puts beta in a folder at the end, so the menu order and the ids
// expected afterwards differ from the order of adding.
TEST_F(ScriptMenuEditorTest, ManageScriptsArrangesTheAutomationMenu)
{
  std::string folder = EditorTests::WindowsPath(TestFolder("scriptMenu"));
  std::vector<std::string> scripts;
  for (const char *name : {"alpha", "beta", "gamma"})
  {
    scripts.push_back(folder + "\\" + name + ".qzvxs");
    // The leading comment is what About script is expected to show later, including the blanks
    // next to the comment signs.
    WriteWholeFile(scripts.back(), "/* The " + std::string(name) + " script */\r\n0\r\n");
  }
  // Stored settings of a script that is gone, and of one that exists.
  std::string config = std::string(EditorTests::AppKey) + "\\ScriptConfig";
  // A registry key name cannot contain a backslash, so a script's path is stored with ? in its
  // place: C:\no such folder\gone.qzvxs becomes the name below. The loop further down does the
  // same for alpha's real path.
  std::string gone = config + "\\C:?no such folder?gone.qzvxs";
  std::string kept = scripts[0];
  for (char &c : kept)
    if (c == '\\')
      c = '?';
  kept = config + "\\" + kept;
  HKEY made = nullptr;
  ::RegCreateKeyExA(HKEY_CURRENT_USER, gone.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr);
  ::RegCloseKey(made);
  ::RegCreateKeyExA(HKEY_CURRENT_USER, kept.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr);
  // Gives the existing script's key a value, as the check at the end is about settings that have
  // values. The other key stays empty and names a file that does not exist.
  DWORD one = 1;
  ::RegSetValueExA(made, "cfg_size", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof one);
  ::RegCloseKey(made);

  CMainFrame &frame = Start();
  _answers._showUnscriptedDialogs = true;
  bool shot = false;
  // The stages run in order while the dialog is up, after this function has finished building
  // them, so whatever they capture by reference must live until DriveDialog returns.
  std::vector<std::function<bool(HWND)>> stages;
  for (const std::string &script : scripts)
    stages.push_back([&, script](HWND dialog) {
      // The answer has to be ready before the click, because Browse asks for the file during the
      // click.
      _answers.AnswerFileDialog(script.c_str());
      EditorTests::ClickButton(dialog, IDC_SCRIPTS_BROWSE);
      EXPECT_EQ(EditorTests::WindowText(::GetDlgItem(dialog, IDC_SCRIPTS_FILE)), script);
      EditorTests::ClickButton(dialog, IDC_SCRIPTS_ADD_NEW);
      // Ends any label edit that adding the item began, keeping the label. Later stages find the
      // item as \"alpha\", the file's name without folder and extension.
      FinishLabel(::GetDlgItem(dialog, IDC_SCRIPTS_TREE), nullptr);
      EXPECT_EQ(EditorTests::WindowText(::GetDlgItem(dialog, IDC_SCRIPTS_FILE)), "") << "the form is emptied";
      return true;
    });
  // Enter is posted and not sent, so that it goes through the message loop, where a dialog would
  // normally turn it into its default button. The key is therefore still waiting when this stage
  // returns.
  stages.push_back([&](HWND dialog) {
    // The new folder's label takes Enter from the keyboard, which must not close the dialog.
    HWND tree = ::GetDlgItem(dialog, IDC_SCRIPTS_TREE);
    EditorTests::ClickButton(dialog, IDC_SCRIPTS_NEW_FOLDER);
    HWND edit = TreeView_GetEditControl(tree);
    EXPECT_NE(edit, nullptr) << "a new folder's label is edited at once";
    ::SetWindowTextA(edit, "Tools");
    ::PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageA(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
    return true;
  });
  stages.push_back([&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_SCRIPTS_TREE);
    // The Enter posted by the stage before has not been handled yet; the stage is tried again.
    if (TreeView_GetEditControl(tree))
      return false;
    // beta dragged onto the empty folder becomes its first item.
    HTREEITEM beta = FindItem(tree, TreeView_GetRoot(tree), "beta");
    HTREEITEM tools = FindItem(tree, TreeView_GetRoot(tree), "Tools");
    EXPECT_TRUE(beta && tools);
    // The drag starts with the notification a tree sends its parent, so no real mouse movement is
    // needed. The dialog is then sent the move and the button release itself.
    NMTREEVIEWA drag = {};
    drag.hdr.hwndFrom = tree;
    drag.hdr.idFrom = IDC_SCRIPTS_TREE;
    drag.hdr.code = TVN_BEGINDRAGA;
    drag.itemNew.hItem = beta;
    ::SendMessageA(dialog, WM_NOTIFY, IDC_SCRIPTS_TREE, LPARAM(&drag));
    POINT target = ItemCentre(dialog, tree, tools);
    ::SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(target.x, target.y));
    EXPECT_TRUE(MarkDrawn(tree, tools)) << "the insert mark under the drop target";
    ::SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(target.x, target.y));
    // Looked up afresh, so the checks after the drop do not rest on an item handle from before it.
    tools = FindItem(tree, TreeView_GetRoot(tree), "Tools");
    EXPECT_FALSE(MarkDrawn(tree, tools)) << "no mark after the drop";
    EXPECT_TRUE(FindItem(tree, TreeView_GetChild(tree, tools), "beta")) << "beta is in the folder";
    EXPECT_FALSE(FindItem(tree, TreeView_GetRoot(tree), "beta"));
    TreeView_Expand(tree, tools, TVE_EXPAND);
    return true;
  });
  stages.push_back([&](HWND dialog) {
    // About script shows the leading comment, or string 443 without one.
    HWND tree = ::GetDlgItem(dialog, IDC_SCRIPTS_TREE);
    TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), "alpha"));
    // Earlier texts are dropped, so the comparison below sees exactly the two that About gives, in
    // order.
    _answers._asked.clear();
    EditorTests::ClickButton(dialog, IDC_SCRIPTS_ABOUT);
    // gamma now has a comment, but after a statement. It must be treated as having no description,
    // which shows that only a comment in first place counts.
    WriteWholeFile(scripts[2], "x = 1; /* late */\r\n");
    TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), "gamma"));
    EditorTests::ClickButton(dialog, IDC_SCRIPTS_ABOUT);
    EXPECT_EQ(_answers._asked,
              (std::vector<std::string>{" The alpha script ",
                                        "There isn't description in the script. To add description, write the content "
                                        "of description into a comment block (between /* and */)  at the first place "
                                        "in the script."}));
    // beta is no longer at the top level, so the search starts from the first child of Tools.
    TreeView_SelectItem(tree, FindItem(tree, TreeView_GetChild(tree, FindItem(tree, TreeView_GetRoot(tree), "Tools")),
                                       "beta"));
    return true;
  });
  stages.push_back([&](HWND dialog) {
    // The picture is taken before OK, which closes the window.
    shot = EditorTests::ShootWindow(dialog, "script_manage_dialog.bmp");
    EditorTests::ClickButton(dialog, IDOK);
    return true;
  });
  EXPECT_TRUE(EditorTests::DriveDialog([&] { _driver.Command(ID_MANAGE_SCRIPTS); }, "Manage scripts", stages));
  _answers._showUnscriptedDialogs = false;
  EXPECT_TRUE(shot);

  HMENU automation = EditorTests::MainPopup(frame._hWnd, "&Automation");
  ASSERT_NE(automation, nullptr);
  // Three entries stand before the scripts, and alpha, gamma and Tools follow: 3 + 3 = 6. beta is
  // in the submenu and does not count here.
  ASSERT_EQ(::GetMenuItemCount(automation), 6);
  EXPECT_EQ(MenuText(automation, 3), "alpha");
  // An entry's command is 2000 plus its record's id, so ids 0, 1 and 2 become commands 2000, 2001
  // and 2002.
  EXPECT_EQ(::GetMenuItemID(automation, 3), 2000u);
  EXPECT_EQ(MenuText(automation, 4), "gamma");
  EXPECT_EQ(::GetMenuItemID(automation, 4), 2001u);
  EXPECT_EQ(MenuText(automation, 5), "Tools");
  HMENU tools = ::GetSubMenu(automation, 5);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(MenuText(tools, 0), "beta");
  EXPECT_EQ(::GetMenuItemID(tools, 0), 2002u);

  // The list is flat: a folder's record is followed by the records inside it, and LastInLevel
  // marks the end of each level. Tools ends the top level and beta ends Tools, so both carry the
  // flag. The ids follow this order and not the order of adding: beta was added second but has id
  // 2.
  ScriptMenuList expected(4);
  expected[0].name = "alpha", expected[0].path = scripts[0], expected[0].id = 0;
  expected[1].name = "gamma", expected[1].path = scripts[2], expected[1].id = 1;
  expected[2].name = "Tools", expected[2].flags = ScriptMenuItem::Folder | ScriptMenuItem::LastInLevel;
  expected[3].name = "beta", expected[3].path = scripts[1], expected[3].id = 2;
  expected[3].flags = ScriptMenuItem::LastInLevel;
  EXPECT_EQ(StoredMenuItems(), ScriptMenu::Encode(expected));

  EXPECT_FALSE(KeyExists(gone)) << "the settings of a script that is gone are removed";
  EXPECT_TRUE(KeyExists(kept)) << "a script's settings with values stay";

  // An entry chosen reaches the runner with its record.
  ScriptMenuRunner previous = GScriptMenuRunner;
  GRan.clear();
  // Records the path instead of running the script. The former runner is put back right after the
  // command, so later tests do not run into this one.
  GScriptMenuRunner = [](const ScriptMenuItem &item) { GRan = item.path; };
  _driver.Command(2002);
  GScriptMenuRunner = previous;
  EXPECT_EQ(GRan, scripts[1]);
}
} // namespace

namespace
{
// Writes the value that StoredMenuItems reads, creating the key if need be. Call it before
// Start(), since the menu is built from the stored list when the editor starts.
void StoreMenuItems(const ScriptMenuList &list)
{
  std::vector<uint8_t> bytes = ScriptMenu::Encode(list);
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(EditorTests::AppKey) + "\\Scripts").c_str(), "MenuItems",
                    REG_BINARY, bytes.data(), DWORD(bytes.size()));
}

// Which of the manager's controls are enabled, by the selection, the file name typed and
// the way of running; one row per situation.
struct Enabling
{
  // The constants below are filled by position, so a field added or moved here must be added or
  // moved in each of them and paired with its control in ExpectEnabling.
  bool editItem, editScript, about, options, rename, remove, addNew, save, commandLine, logOutput, inputFile;
};
// With nothing selected only Rename and Delete are enabled.
constexpr Enabling EnablingAtOpening = {false, false, false, false, true, true, false, false, false, false, false};
constexpr Enabling EnablingOnASeparator = {true, true, true, true, true, true, false, false, false, false, false};
constexpr Enabling EnablingOnAScript = EnablingOnASeparator;
// A typed file name adds Add New and Save to what the selection already enables.
constexpr Enabling EnablingOnAScriptWithAName = {true, true, true, true, true, true, true, true, false, false, false};
// Running outside the editor adds the last three: the command line, the logged output and the
// input file.
constexpr Enabling EnablingRunningOutside = {true, true, true, true, true, true, true, true, true, true, true};

void ExpectEnabling(HWND dialog, const Enabling &want)
{
  const std::pair<int, bool> rows[] = {
      {IDC_SCRIPTS_EDIT_ITEM, want.editItem},       {IDC_SCRIPTS_EDIT_SCRIPT, want.editScript},
      {IDC_SCRIPTS_ABOUT, want.about},              {IDC_SCRIPTS_OPTIONS, want.options},
      {IDC_SCRIPTS_RENAME, want.rename},            {IDC_SCRIPTS_DELETE, want.remove},
      {IDC_SCRIPTS_ADD_NEW, want.addNew},           {IDC_SCRIPTS_SAVE, want.save},
      {IDC_SCRIPTS_COMMAND_LINE, want.commandLine}, {IDC_SCRIPTS_LOG_OUTPUT, want.logOutput},
      {IDC_SCRIPTS_INPUT_FILE, want.inputFile}};
  // A mismatch does not stop the loop, so one run reports each wrong control by its id.
  for (const auto &[id, enabled] : rows)
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE, enabled) << "control " << id;
}

// The folder and the script both have a blank in their names, so a path passed without quotes
// would show in the journal. The journal's file name goes to the started program through an
// environment variable, and an old journal is deleted first, because any content in it is taken as
// the sign that the program ran.
TEST_F(ScriptMenuEditorTest, AStoredListIsInTheMenuAtStartAndEditScriptStartsTheEditorWithTheQuotedPath)
{
  std::string folder = EditorTests::WindowsPath(TestFolder("script menu edit"));
  std::string script = folder + "\\my script.qzvxs";
  WriteWholeFile(script, "0\r\n");
  std::string journal = folder + "\\journal.txt";
  ::DeleteFileA(journal.c_str());
  ::SetEnvironmentVariableA("VX_COMMAND_JOURNAL", journal.c_str());
  char program[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string editor = program;
  editor = editor.substr(0, editor.rfind('\\') + 1) + "commandJournal.exe";
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(EditorTests::AppKey) + "\\CCONFIG").c_str(),
                    OptionName(1034), REG_SZ, editor.c_str(), DWORD(editor.size() + 1));
  // A record named \"-\" is a separator. The id 7 is deliberately not the record's position, so
  // the command expected below, 2007, can only come from the stored id.
  ScriptMenuList stored(2);
  stored[0].name = "-";
  stored[1].name = "Mine", stored[1].path = script, stored[1].id = 7, stored[1].flags = ScriptMenuItem::LastInLevel;
  StoreMenuItems(stored);

  CMainFrame &frame = Start();
  HMENU automation = EditorTests::MainPopup(frame._hWnd, "&Automation");
  ASSERT_NE(automation, nullptr);
  // The three entries before the scripts, the separator and Mine.
  ASSERT_EQ(::GetMenuItemCount(automation), 5);
  EXPECT_EQ(::GetMenuState(automation, 3, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
  EXPECT_EQ(MenuText(automation, 4), "Mine");
  EXPECT_EQ(::GetMenuItemID(automation, 4), 2007u);

  _answers._showUnscriptedDialogs = true;
  std::string started;
  EXPECT_TRUE(EditorTests::DriveDialog([&] { _driver.Command(ID_MANAGE_SCRIPTS); }, "Manage scripts",
                                       {[&](HWND dialog) {
                                          HWND tree = ::GetDlgItem(dialog, IDC_SCRIPTS_TREE);
                                          // A tree may select its first item, the separator, on its own.
                                          ExpectEnabling(dialog, TreeView_GetSelection(tree) ? EnablingOnASeparator
                                                                                             : EnablingAtOpening);
                                          HTREEITEM mine = FindItem(tree, TreeView_GetRoot(tree), "Mine");
                                          EXPECT_NE(mine, nullptr);
                                          // Selects the separator explicitly, so its row is
                                          // checked whichever state the dialog opened in.
                                          TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), "-"));
                                          ExpectEnabling(dialog, EnablingOnASeparator);
                                          TreeView_SelectItem(tree, mine);
                                          ExpectEnabling(dialog, EnablingOnAScript);
                                          ::SetDlgItemTextA(dialog, IDC_SCRIPTS_FILE, "typed.qzvxs");
                                          ExpectEnabling(dialog, EnablingOnAScriptWithAName);
                                          EditorTests::ClickButton(dialog, IDC_SCRIPTS_EXTERNAL);
                                          ExpectEnabling(dialog, EnablingRunningOutside);
                                          // Going back to running inside disables the three
                                          // outside-only controls again, while the typed name
                                          // still enables Add New and Save.
                                          EditorTests::ClickButton(dialog, IDC_SCRIPTS_RUN_INSIDE);
                                          ExpectEnabling(dialog, EnablingOnAScriptWithAName);
                                          // The form now holds \"typed.qzvxs\", but the journal is
                                          // expected to name the script of the selected item: Edit
                                          // Script goes by the selection and not by the form.
                                          EditorTests::ClickButton(dialog, IDC_SCRIPTS_EDIT_SCRIPT);
                                          return true;
                                        },
                                        [&](HWND dialog) {
                                          started = EditorTests::ReadFile(journal);
                                          // The program runs as a process of its own, so its
                                          // journal may appear some time after the click; the
                                          // dialog stays up until then.
                                          if (started.empty())
                                            return false;
                                          EditorTests::ClickButton(dialog, IDCANCEL);
                                          return true;
                                        }}));
  _answers._showUnscriptedDialogs = false;
  ::SetEnvironmentVariableA("VX_COMMAND_JOURNAL", nullptr);
  // The first line is the command line, the second the folder the program was started in.
  EXPECT_EQ(started, "\"" + editor + "\" \"" + script + "\"\n" + folder + "\n")
      << "both paths quoted, the script's folder the working folder";
  EXPECT_EQ(StoredMenuItems(), ScriptMenu::Encode(stored)) << "Cancel keeps the list";
}
} // namespace

namespace
{
TEST_F(ScriptMenuEditorTest, CtrlDropOnAFolderInAnExpandedOneMakesTheItemTheOuterFoldersFirst)
{
  // As a tree this is Outer holding Inner, which holds x, then a separator and y at the top level.
  // x ends Inner and Inner ends Outer, so the record after x belongs to the top level again.
  ScriptMenuList stored(5);
  stored[0].name = "Outer", stored[0].flags = ScriptMenuItem::Folder;
  stored[1].name = "Inner", stored[1].flags = ScriptMenuItem::Folder | ScriptMenuItem::LastInLevel;
  stored[2].name = "x", stored[2].path = "C:\\s\\x.qzvxs", stored[2].id = 0;
  stored[2].flags = ScriptMenuItem::LastInLevel;
  stored[3].name = "-";
  stored[4].name = "y", stored[4].path = "C:\\s\\y.qzvxs", stored[4].id = 1;
  stored[4].flags = ScriptMenuItem::LastInLevel;
  StoreMenuItems(stored);

  CMainFrame &frame = Start();
  _answers._showUnscriptedDialogs = true;
  EXPECT_TRUE(EditorTests::DriveDialog([&] { _driver.Command(ID_MANAGE_SCRIPTS); }, "Manage scripts",
                                       {[&](HWND dialog) {
                                          HWND tree = ::GetDlgItem(dialog, IDC_SCRIPTS_TREE);
                                          HTREEITEM outer = FindItem(tree, TreeView_GetRoot(tree), "Outer");
                                          // Both folders are opened so that Inner has a place on
                                          // screen for the drop.
                                          TreeView_Expand(tree, outer, TVE_EXPAND);
                                          HTREEITEM inner = FindItem(tree, TreeView_GetChild(tree, outer), "Inner");
                                          TreeView_Expand(tree, inner, TVE_EXPAND);
                                          HTREEITEM y = FindItem(tree, TreeView_GetRoot(tree), "y");
                                          NMTREEVIEWA drag = {};
                                          drag.hdr.hwndFrom = tree;
                                          drag.hdr.idFrom = IDC_SCRIPTS_TREE;
                                          drag.hdr.code = TVN_BEGINDRAGA;
                                          drag.itemNew.hItem = y;
                                          ::SendMessageA(dialog, WM_NOTIFY, IDC_SCRIPTS_TREE, LPARAM(&drag));
                                          POINT target = ItemCentre(dialog, tree, inner);
                                          // Ctrl is down only for the drop, the moment that
                                          // decides where the item goes, and is released before OK
                                          // is clicked.
                                          EditorTests::SetKey(VK_CONTROL, true);
                                          ::SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(target.x, target.y));
                                          EditorTests::SetKey(VK_CONTROL, false);
                                          EditorTests::ClickButton(dialog, IDOK);
                                          return true;
                                        }}));
  _answers._showUnscriptedDialogs = false;
  HMENU automation = EditorTests::MainPopup(frame._hWnd, "&Automation");
  ASSERT_NE(automation, nullptr);
  // The three entries before the scripts plus Outer and the separator; y has left the top level.
  ASSERT_EQ(::GetMenuItemCount(automation), 5) << "Outer and the separator";
  HMENU outer = ::GetSubMenu(automation, 3);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(MenuText(outer, 0), "y") << "the first item of the outer folder";
  EXPECT_EQ(MenuText(outer, 1), "Inner");
  EXPECT_EQ(::GetMenuState(automation, 4, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
  // y moves in front of Inner inside Outer and loses LastInLevel, since Inner now follows it. The
  // separator gains the flag, being the last at the top level. The ids stay with their records: y
  // keeps 1 although it now comes before x with 0.
  ScriptMenuList expected = {stored[0], stored[4], stored[1], stored[2], stored[3]};
  expected[1].flags = 0;
  expected[3].flags = ScriptMenuItem::LastInLevel;
  expected[4].flags = ScriptMenuItem::LastInLevel;
  EXPECT_EQ(StoredMenuItems(), ScriptMenu::Encode(expected));
}
} // namespace

namespace
{
// The item's index in the tree's image list. A null or unknown item gives 0, which none of the
// expected pictures has.
int ImageOf(HWND tree, HTREEITEM item)
{
  TVITEMA tv = {};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  ::SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&tv));
  return tv.iImage;
}

// The folder browser the dialog owns, once it is up.
HWND OwnedBrowser(HWND owner)
{
  // Walks the top-level windows from the first dialog on. Null means the browser is not up yet or
  // has closed already, and the stages wait for either.
  for (HWND window = ::FindWindowA("#32770", nullptr); window; window = ::GetWindow(window, GW_HWNDNEXT))
  {
    char kind[16] = {};
    ::GetClassNameA(window, kind, sizeof kind);
    // Only a dialog: the tree's tool tips are owned by the dialog too.
    if (std::string(kind) == "#32770" && ::GetWindow(window, GW_OWNER) == owner && ::IsWindowVisible(window))
      return window;
  }
  return nullptr;
}

// Walks through one dialog session in which other modal dialogs open on top. Each of those is
// opened with a posted click in one stage, answered in the next, and seen to be gone in the one
// after, because a sent click would not return until the opened dialog was closed.
TEST_F(ScriptMenuEditorTest, TreePicturesAddFolderAndTheFormOfAnItemEditedAndSaved)
{
  std::string folder = EditorTests::WindowsPath(TestFolder("script menu form"));
  std::string added = folder + "\\Batch";
  ::CreateDirectoryA(added.c_str(), nullptr);
  // The text file must not turn up among the scripts taken from the folder.
  for (const char *name : {"one.qzvxs", "two.qzvxs", "notes.txt"})
    WriteWholeFile(added + "\\" + name, "0\r\n");
  // Tools holds x; the separator and y follow at the top level. y begins as an external program
  // with a logged output and its prompt but no input file, so the two prompt dialogs have
  // different texts to start from.
  ScriptMenuList stored(4);
  stored[0].name = "Tools", stored[0].flags = ScriptMenuItem::Folder;
  stored[1].name = "x", stored[1].path = folder + "\\x.qzvxs", stored[1].id = 0;
  stored[1].flags = ScriptMenuItem::LastInLevel;
  stored[2].name = "-";
  stored[3].name = "y", stored[3].path = folder + "\\y.qzvxs", stored[3].id = 1, stored[3].commandLine = "cmd";
  stored[3].outputPrompt = "Out|*.txt";
  stored[3].flags = ScriptMenuItem::External | ScriptMenuItem::LogOutput | ScriptMenuItem::LastInLevel;
  StoreMenuItems(stored);

  Start();
  _answers._showUnscriptedDialogs = true;
  bool shot = false;
  std::string prompt;
  // The two prompt dialogs are told apart by their titles; null means that one is not up.
  auto inputPrompt = [] { return ::FindWindowA("#32770", "Enter prompt for opening input(form: text|*.ext)"); };
  auto outputPrompt = [] { return ::FindWindowA("#32770", "Enter prompt for saving output (form: text|*.ext)"); };
  std::vector<std::function<bool(HWND)>> stages;
  stages.push_back([&](HWND dialog) {
    // The frame's tree pictures: folders 8, separators 21, scripts 20.
    HWND tree = ::GetDlgItem(dialog, IDC_SCRIPTS_TREE);
    HIMAGELIST images = TreeView_GetImageList(tree, TVSIL_NORMAL);
    EXPECT_NE(images, nullptr);
    // Picture 21 is the highest index checked below, so the list needs at least 22.
    EXPECT_GE(ImageList_GetImageCount(images), 22);
    HTREEITEM tools = FindItem(tree, TreeView_GetRoot(tree), "Tools");
    TreeView_Expand(tree, tools, TVE_EXPAND);
    EXPECT_EQ(ImageOf(tree, tools), 8);
    EXPECT_EQ(ImageOf(tree, FindItem(tree, TreeView_GetChild(tree, tools), "x")), 20);
    EXPECT_EQ(ImageOf(tree, FindItem(tree, TreeView_GetRoot(tree), "-")), 21);
    EXPECT_EQ(ImageOf(tree, FindItem(tree, TreeView_GetRoot(tree), "y")), 20);
    // Add Folder with the real folder browser: the click opens it modally, so it is posted.
    GScriptedAnswers = nullptr;
    ::PostMessageA(::GetDlgItem(dialog, IDC_SCRIPTS_ADD_FOLDER), BM_CLICK, 0, 0);
    return true;
  });
  stages.push_back([&](HWND dialog) {
    HWND browser = OwnedBrowser(dialog);
    // The browser opens from a posted click and may not be there yet.
    if (!browser)
      return false;
    // Confirmed once the browser's tree shows the folder selected (a browser still
    // filling its tree may not take the selection yet).
    ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, LPARAM(added.c_str()));
    HWND folders = ::FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
    HTREEITEM selected = folders ? TreeView_GetSelection(folders) : nullptr;
    // FindItem begins at the selected item, so it gives that item back only if its own label is
    // Batch. A later sibling of that name does not count, and the selection is then sent again on
    // the next try.
    if (!selected || FindItem(folders, selected, "Batch") != selected)
      return false;
    ::PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  });
  stages.push_back([&](HWND dialog) {
    if (OwnedBrowser(dialog))
      return false;
    // Scripted answers were switched off for the real browser and come back only when it has
    // closed.
    GScriptedAnswers = &_answers;
    HWND tree = ::GetDlgItem(dialog, IDC_SCRIPTS_TREE);
    HTREEITEM batch = FindItem(tree, TreeView_GetRoot(tree), "Batch");
    EXPECT_NE(batch, nullptr) << "a folder named after the chosen one, at the top level";
    // Without a next sibling the folder is the last at the top level.
    EXPECT_EQ(TreeView_GetNextSibling(tree, batch), nullptr) << "appended";
    EXPECT_TRUE(FindItem(tree, TreeView_GetChild(tree, batch), "one"));
    EXPECT_TRUE(FindItem(tree, TreeView_GetChild(tree, batch), "two"));
    EXPECT_FALSE(FindItem(tree, TreeView_GetChild(tree, batch), "notes"));
    TreeView_Expand(tree, batch, TVE_EXPAND);
    // Edit item loads y's record into the form.
    TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), "y"));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SCRIPTS_OPTIONS))) << "an external program has no options";
    EditorTests::ClickButton(dialog, IDC_SCRIPTS_EDIT_ITEM);
    EXPECT_EQ(EditorTests::WindowText(::GetDlgItem(dialog, IDC_SCRIPTS_FILE)), stored[3].path);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_SCRIPTS_EXTERNAL), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_SCRIPTS_LOG_OUTPUT), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_SCRIPTS_INPUT_FILE), BST_UNCHECKED);
    EXPECT_EQ(EditorTests::WindowText(::GetDlgItem(dialog, IDC_SCRIPTS_COMMAND_LINE)), "cmd");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SCRIPTS_COMMAND_LINE))) << "an external program's form";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SCRIPTS_SAVE)));
    ::SetDlgItemTextA(dialog, IDC_SCRIPTS_COMMAND_LINE, "cmd2 %1");
    // Checking "Input file" asks for its prompt in the one-line input dialog.
    ::PostMessageA(::GetDlgItem(dialog, IDC_SCRIPTS_INPUT_FILE), BM_CLICK, 0, 0);
    return true;
  });
  // A stage that answers the prompt's input dialog once it is up with the text, keeping
  // what it showed.
  auto answerPrompt = [](std::function<HWND()> find, const char *text, std::string &shown) {
    // The finder and the text are copied, since the parameters are gone when the stage runs. The
    // shown text is written through a reference, so the caller's string must outlive DriveDialog.
    return [find, text, &shown](HWND) {
      HWND input = find();
      // The stage ignores the manager's window and waits for the prompt dialog to be visible.
      if (!input || !::IsWindowVisible(input))
        return false;
      shown = EditorTests::WindowText(::GetDlgItem(input, 1169));
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(input, 1178))) << "no Browse for a prompt";
      ::SetDlgItemTextA(input, 1169, text);
      EditorTests::ClickButton(input, IDOK);
      return true;
    };
  };
  std::string outputShown;
  stages.push_back(answerPrompt(inputPrompt, "In|*.in", prompt));
  stages.push_back([&](HWND dialog) {
    // The answered prompt has to be gone before the check box it belongs to is looked at.
    if (inputPrompt())
      return false;
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_SCRIPTS_INPUT_FILE), BST_CHECKED);
    // "Log Output" unchecked asks nothing; checked again it asks with the prompt it had.
    EditorTests::ClickButton(dialog, IDC_SCRIPTS_LOG_OUTPUT);
    // Unchecking opens no dialog, so that click could be made directly; the click that checks the
    // box again is posted.
    EXPECT_EQ(outputPrompt(), nullptr);
    ::PostMessageA(::GetDlgItem(dialog, IDC_SCRIPTS_LOG_OUTPUT), BM_CLICK, 0, 0);
    return true;
  });
  stages.push_back(answerPrompt(outputPrompt, "Log|*.log", outputShown));
  stages.push_back([&](HWND dialog) {
    if (outputPrompt())
      return false;
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_SCRIPTS_LOG_OUTPUT), BST_CHECKED);
    // Save moves the form into y's record; OK then stores the whole list.
    EditorTests::ClickButton(dialog, IDC_SCRIPTS_SAVE);
    shot = EditorTests::ShootWindow(dialog, "script_manage_tree.bmp");
    EditorTests::ClickButton(dialog, IDOK);
    return true;
  });
  EXPECT_TRUE(EditorTests::DriveDialog([&] { _driver.Command(ID_MANAGE_SCRIPTS); }, "Manage scripts", stages));
  // Set again here in case the stages ended early, while the answers were still switched off for
  // the folder browser.
  GScriptedAnswers = &_answers;
  _answers._showUnscriptedDialogs = false;
  EXPECT_TRUE(shot);
  EXPECT_EQ(prompt, "") << "y had no input prompt";
  EXPECT_EQ(outputShown, "Out|*.txt") << "the output prompt y had";

  std::vector<uint8_t> bytes = StoredMenuItems();
  // Decoded and checked by field, not compared as bytes, because the order of the two added
  // scripts and their exact ids are left open.
  ScriptMenuList saved = ScriptMenu::Decode(bytes.data(), bytes.size());
  // The four stored records, Batch and its two scripts.
  ASSERT_EQ(saved.size(), 7u);
  const ScriptMenuItem &y = saved[3];
  EXPECT_EQ(y.name, "y");
  // InputFile is new from the checked box. LastInLevel is gone because Batch now follows y at the
  // top level.
  EXPECT_EQ(y.flags, ScriptMenuItem::External | ScriptMenuItem::LogOutput | ScriptMenuItem::InputFile);
  EXPECT_EQ(y.commandLine, "cmd2 %1");
  EXPECT_EQ(y.inputPrompt, "In|*.in");
  EXPECT_EQ(y.outputPrompt, "Log|*.log");
  EXPECT_EQ(y.id, 1);
  EXPECT_EQ(saved[4].name, "Batch");
  EXPECT_EQ(saved[4].flags, ScriptMenuItem::Folder | ScriptMenuItem::LastInLevel);
  // Sorted before the comparison, so either order of the two files in the folder is accepted.
  std::vector<std::string> batch = {saved[5].path, saved[6].path};
  std::sort(batch.begin(), batch.end());
  EXPECT_EQ(batch, (std::vector<std::string>{added + "\\one.qzvxs", added + "\\two.qzvxs"}));
  EXPECT_EQ(saved[6].flags, ScriptMenuItem::LastInLevel);
  // The scripts were added before y's record was loaded into the form, so they did not take on its
  // External flag.
  EXPECT_EQ(saved[5].flags & ScriptMenuItem::External, 0u) << "read from the form as it was then";
  // Ids 0 and 1 belong to x and y, which keep them, so new records must start at 2 or above.
  EXPECT_GE(saved[5].id, 2);
  EXPECT_GE(saved[6].id, 2);
}
} // namespace
