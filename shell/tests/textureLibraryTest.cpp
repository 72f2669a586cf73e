// The texture library bar in the running editor under Wine: shown from the Window menu, a
// folder of the test pictures listed, groups made with Cut and Paste surviving a restart
// through "textures.tlb", and Ctrl + double-click on " Unmapped" of "#This object" selecting
// the untextured faces as one undoable step. Leaves texture_library.bmp.
// The model's headers come before the Windows headers, whose macros they would meet.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
using EditorTests::WindowsPath;

// Sorted, these list as argb32.tga, pal8.pcx, rgb24.bmp; the row numbers and counts in the tests
// rest on that order and on there being three.
const char *const Pictures[] = {"rgb24.bmp", "argb32.tga", "pal8.pcx"};

// Each test gets the editor running on the cube, with the bar pointed at a folder whose contents
// SetUp controls. The helpers read the real list box by messages, so the tests see what the user
// would see.
class TextureLibraryTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    // A library folder of its own with three test pictures, without a groups file.
    _folder = WindowsPath(TestFolder("texture_library"));
    // A groups file left by an earlier run would move pictures out of *default and upset the
    // counts.
    Platform::RemoveFileAt((_folder + "\\textures.tlb").c_str());
    for (const char *picture : Pictures)
      WriteWholeFile(Platform::NativePath((_folder + "\\" + picture).c_str()),
                     ReadFileBytes(TestDataPath(std::string("images/") + picture)));
    // The folder must be filled before this, because setting the library folder lists it at once.
    StartWithCube();
  }
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  // Also used to start again after the driver was stopped. SetUp is not run a second time, so a
  // groups file written in between survives.
  void StartWithCube()
  {
    theApp._cmdLine = ("\"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    // The model named on the command line is opened on the first tick, so the clock has to move
    // before GDocument can be checked.
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    Bar().SetLibraryFolder(_folder);
  }
  // Looked up through GMainFrame on every call, so that nothing from before a restart is held on
  // to.
  static CTexList &Bar() { return GMainFrame->_bars._textures; }
  static HWND List() { return ::GetDlgItem(Bar()._hWnd, IDC_TEXLIB_LIST); }
  static int Count() { return int(::SendMessageA(List(), LB_GETCOUNT, 0, 0)); }
  static std::string Item(int i)
  {
    // LB_GETTEXT takes no buffer size, so an entry must fit in 255 characters. A row that does not
    // exist also reads as an empty string, which is why the tests check the count first.
    char text[256] = {};
    ::SendMessageA(List(), LB_GETTEXT, WPARAM(i), LPARAM(text));
    return text;
  }
  // The combo box set to a library or group name as the user types it.
  static void Show(const char *name)
  {
    Bar().SetComboText(name);
    // The handler takes no argument, so the text has to be in the box before it is called.
    Bar().OnComboEdit();
  }

  std::string _folder;
};
} // namespace

TEST_F(TextureLibraryTest, TheWindowMenuShowsTheBarAndAFolderIsListed)
{
  ASSERT_NE(Bar()._hWnd, nullptr);
  // The bar may start shown or hidden; only the change from this state is tested.
  bool shown = ::IsWindowVisible(Bar()._hWnd) != FALSE;
  GMainFrame->SendMessage(WM_COMMAND, ID_VIEW_TEXTURE_LIBRARY, 0);
  _driver.Pump();
  EXPECT_NE(::IsWindowVisible(Bar()._hWnd) != FALSE, shown) << "the menu item toggles the bar";
  char caption[64] = {};
  ::GetWindowTextA(Bar()._hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "List of Textures");
  Show("*default");
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Item(0), "argb32.tga") << "the list is sorted";
  EXPECT_EQ(Item(2), "rgb24.bmp");
}

TEST_F(TextureLibraryTest, PastedGroupsSurviveARestartThroughTheGroupsFile)
{
  Show("*default");
  ASSERT_EQ(Count(), 3);
  ::SendMessageA(List(), LB_SETSEL, TRUE, 0);
  ::SendMessageA(List(), LB_SETSEL, TRUE, 1);
  // Rows 0 and 1, argb32.tga and pal8.pcx, are selected, which leaves rgb24.bmp alone in *default.
  Bar().OnCut();
  Show("walls");
  Bar().OnPaste();
  EXPECT_EQ(Count(), 2);
  // The groups are written as the bar goes, so the editor has to stop before the file is read.
  _driver.Stop();
  EXPECT_NE(ReadFileBytes(Platform::NativePath((_folder + "\\textures.tlb").c_str())).find("walls"), std::string::npos)
      << "the bar writes the groups when it goes";
  StartWithCube();
  Show("walls");
  ASSERT_EQ(Count(), 2) << "the rescan keeps the groups the file gave";
  EXPECT_EQ(Item(0), "argb32.tga");
  Show("*default");
  // Of the three pictures two are now in walls, which leaves rgb24.bmp, and textures.tlb has
  // joined the folder: two again.
  ASSERT_EQ(Count(), 2) << "the scan lists every file of the folder, the groups file too";
  EXPECT_EQ(Item(0), "rgb24.bmp");
  EXPECT_EQ(Item(1), "textures.tlb");
}

TEST_F(TextureLibraryTest, AChosenFolderListsEveryFileAtOnce)
{
  // A folder as a user's own folder often is: pictures among logs, scripts and the like,
  // all of them listed.
  const std::string mine = WindowsPath(TestFolder("texture_library_mine"));
  for (const char *other : {"editor.log", "start.sh", "server.pid", "notes.txt"})
    WriteWholeFile(Platform::NativePath((mine + "\\" + other).c_str()), "not a picture");
  for (const char *picture : {"rgb24.bmp", "argb32.tga"})
    WriteWholeFile(Platform::NativePath((mine + "\\" + picture).c_str()),
                   ReadFileBytes(TestDataPath(std::string("images/") + picture)));
  // An empty group is shown first, so the list can only fill if choosing the folder switches the
  // box back to *default.
  Show("walls");
  EXPECT_EQ(Count(), 0);
  Bar().SetLibraryFolder(mine);
  EXPECT_EQ(Bar().ComboText(), "*default");
  // Four other files and two pictures, sorted: argb32.tga, editor.log, notes.txt, rgb24.bmp,
  // server.pid, start.sh.
  ASSERT_EQ(Count(), 6) << "the list fills as the folder is chosen";
  EXPECT_EQ(Item(0), "argb32.tga");
  EXPECT_EQ(Item(1), "editor.log");
  EXPECT_EQ(Item(3), "rgb24.bmp");
  EXPECT_EQ(Item(5), "start.sh");
  GMainFrame->ShowControlBar(&Bar(), TRUE);
  _driver.Pump();
  EXPECT_TRUE(EditorTests::ShootWindow(GMainFrame->_hWnd, "texture_library_folder.bmp"));
}

TEST_F(TextureLibraryTest, CtrlDoubleClickOnUnmappedSelectsTheUntexturedFacesInOneStep)
{
  LODObject &model = *GDocument->GetModel();
  ObjectData &level = *model.Active();
  // Faces 0 and 1 have no texture and the rest share one, so the object gives two entries however
  // many faces it has.
  for (int32_t f = 0; f < level.NFaces(); ++f) level.Face(f).texture.SetText(f < 2 ? "" : "data\\wall.paa");
  // Starting from an empty selection, any face found selected later was selected by the
  // activation.
  level.GetSelection()->Clear();
  Bar().LoadObjectTextures(true, false);
  Show("#This object");
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Item(0), "") << "the untextured faces' entry, drawn as \" Unmapped\"";
  int32_t steps = GComInt->GetStepCount();
  // The second argument stands for the Ctrl key; the plain double-clicks in the other tests pass
  // false.
  Bar().ActivateItem(0, true);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_TRUE(level.GetSelection()->FaceSelected(0));
  EXPECT_TRUE(level.GetSelection()->FaceSelected(1));
  EXPECT_FALSE(level.GetSelection()->FaceSelected(2));
  EXPECT_EQ(GComInt->Undo(), 0);
  // Fetched again from the document, because the references taken before the undo may no longer be
  // the current model.
  EXPECT_FALSE(GDocument->GetModel()->Active()->GetSelection()->FaceSelected(0));

  Show("*default");
  GMainFrame->ShowControlBar(&Bar(), TRUE);
  ::SendMessageA(List(), LB_SETSEL, TRUE, 1);
  // The bar needs its place in the frame before the redraw, or the picture would show the old
  // layout.
  GMainFrame->RecalcLayout();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "texture_library.bmp"));
}

TEST_F(TextureLibraryTest, PreviewModeDrawsThumbnailsAndAnUnreadablePictureShowsQuestionMarks)
{
  // Has a picture's extension but no picture in it, so it is listed and then fails to decode.
  WriteWholeFile(Platform::NativePath((_folder + "\\broken.tga").c_str()), "not a picture");
  Bar().Rescan();
  Show("*default");
  ASSERT_EQ(Count(), 4);
  GMainFrame->ShowControlBar(&Bar(), TRUE);
  ::CheckDlgButton(Bar()._hWnd, IDC_TEXLIB_PREVIEW, BST_CHECKED);
  // CheckDlgButton sends no click notification, so the handler is called by hand after the box is
  // checked.
  Bar().OnPreview();
  EXPECT_EQ(::SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0), 51);
  GMainFrame->RecalcLayout();
  // Waiting input would hold the loading back, and the count of loads after the redraw would then
  // fall short.
  EXPECT_TRUE(CTexList::MayLoadThumbnail()) << "no input waits";
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  _driver.Pump();
  // Three pictures and broken.tga: the failed attempt counts as a load too, and the second redraw
  // does not try it again.
  EXPECT_EQ(Bar().Thumbnails().Loads(), 4) << "each picture is decoded once";
  ::RedrawWindow(List(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(Bar().Thumbnails().Loads(), 4) << "drawn again from the cache";
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "texture_library_preview.bmp"));
  // SetUp removes only the groups file, so a broken.tga left here would raise the counts of other
  // tests.
  Platform::RemoveFileAt(Platform::NativePath((_folder + "\\broken.tga").c_str()).c_str());
}

TEST_F(TextureLibraryTest, ADoubleClickOpensThePreviewWindowAndAnUnreadablePictureNone)
{
  Show("*default");
  ASSERT_EQ(Item(0), "argb32.tga");
  Bar().ActivateItem(0, false);
  // A reference to the bar's own preview object, so its window handle can be read again after the
  // second activation.
  const CTexPrewWin &preview = Bar().PreviewWindow();
  ASSERT_NE(preview._hWnd, nullptr);
  char caption[300] = {};
  ::GetWindowTextA(preview._hWnd, caption, sizeof caption);
  EXPECT_EQ(std::string(caption), "Preview - " + _folder + "\\argb32.tga");
  RECT client;
  ::GetClientRect(preview._hWnd, &client);
  // The client area, not the outer window, has the size of the preview, so frame and caption come
  // on top of it.
  EXPECT_EQ(client.right, preview.Width());
  EXPECT_EQ(client.bottom, preview.Height());
  EXPECT_EQ(::GetWindow(preview._hWnd, GW_OWNER), GMainFrame->_hWnd);
  EXPECT_NE(::GetWindowLongA(preview._hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  ::RedrawWindow(preview._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(preview._hWnd, &shot);
  ::InflateRect(&shot, 40, 20);
  EXPECT_TRUE(SaveScreenShot(shot, "texture_preview_window.bmp"));

  WriteWholeFile(Platform::NativePath((_folder + "\\broken.tga").c_str()), "not a picture");
  Bar().Rescan();
  Show("*default");
  // The new file sorts between argb32.tga and pal8.pcx, so row 1 is the broken one.
  ASSERT_EQ(Item(1), "broken.tga");
  Bar().ActivateItem(1, false);
  EXPECT_EQ(preview._hWnd, nullptr) << "the open one closes, nothing opens for a broken file";
  Platform::RemoveFileAt(Platform::NativePath((_folder + "\\broken.tga").c_str()).c_str());
}

TEST_F(TextureLibraryTest, ADoubleClickInEditTextureLoadsThePictureBehindTheActiveView)
{
  // The mode changes what a plain double-click does: the picture goes to the active view's
  // background instead of a preview window.
  _driver.Command(ID_MODE_EDIT_TEXTURE);
  ASSERT_EQ(GMainFrame->_mode, ID_MODE_EDIT_TEXTURE);
  CMorphek2View *view = CMorphek2View::GetActiveView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->_texMapping, nullptr);
  Show("*default");
  ASSERT_EQ(Item(0), "argb32.tga");
  Bar().ActivateItem(0, false);
  EXPECT_EQ(view->_texMapping->_name, "argb32.tga");
  EXPECT_NE(view->_texMapping->_image, nullptr) << "the picture's pixels";
  EXPECT_EQ(Bar().PreviewWindow()._hWnd, nullptr) << "no preview while editing the background";
}

// Both sides shrink by the same factor, the smaller of the two limit ratios, and a picture that
// already fits is not enlarged.
TEST(TexPreviewFit, ReducesToTheLimitsKeepingTheAspect)
{
  struct Case
  {
    int32_t width, height, maxWidth, maxHeight, fitWidth, fitHeight;
  };
  // 1600x800 is bound by its width (800/1600 = 0.5) and gives 800x400; 800x1600 is bound by its
  // height (600/1600 = 0.375) and gives 300x600. 10000x1 shrinks by 0.08, where the height would
  // round to 0 but is kept at 1.
  for (const Case &c : {Case{100, 50, 800, 600, 100, 50}, Case{1600, 800, 800, 600, 800, 400},
                        Case{800, 1600, 800, 600, 300, 600}, Case{10000, 1, 800, 600, 800, 1}})
  {
    int32_t w = 0, h = 0;
    FitPreviewSize(c.width, c.height, c.maxWidth, c.maxHeight, w, h);
    EXPECT_EQ(w, c.fitWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.fitHeight) << c.width << "x" << c.height;
  }
}

// The four buttons show pictures; each one's tip is the text it had, and a click still
// runs its command.
TEST_F(TextureLibraryTest, TheButtonsShowPicturesWithTheirTextsAsTips)
{
  GMainFrame->ShowControlBar(&Bar(), TRUE);
  GMainFrame->RecalcLayout();
  _driver.Pump();
  HWND tips = Bar().ButtonTips();
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(::SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 4);
  const struct
  {
    int id;
    const char *tip;
  } buttons[] = {{IDC_TEXLIB_PATH, "Path"}, {IDC_TEXLIB_CUT, "Cut"}, {IDC_TEXLIB_PASTE, "Paste"}, {IDC_TEXLIB_PREVIEW, "Prev"}};
  for (const auto &row : buttons)
  {
    SCOPED_TRACE(row.tip);
    HWND button = ::GetDlgItem(Bar()._hWnd, row.id);
    ASSERT_NE(button, nullptr);
    EXPECT_NE(::GetWindowLongPtrA(button, GWL_STYLE) & BS_BITMAP, 0);
    EXPECT_NE(::SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "the button shows a picture";
    char text[80] = {};
    TOOLINFOA tool = {};
    // The tooltip control checks this size, so it must be set before the message is sent.
    tool.cbSize = sizeof tool;
    tool.hwnd = Bar()._hWnd;
    // A tool is found by its owner window and id together; here the id is the button's own handle,
    // not its control number.
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = text;
    ::SendMessageA(tips, TTM_GETTEXTA, WPARAM(sizeof text), LPARAM(&tool));
    EXPECT_STREQ(text, row.tip);
  }
  // Prev still switches the preview mode.
  ::SendMessageA(::GetDlgItem(Bar()._hWnd, IDC_TEXLIB_PREVIEW), BM_CLICK, 0, 0);
  _driver.Pump();
  EXPECT_EQ(::IsDlgButtonChecked(Bar()._hWnd, IDC_TEXLIB_PREVIEW), BST_CHECKED);
  EXPECT_EQ(::SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0), 51) << "the thumbnails' height";
  ::SendMessageA(::GetDlgItem(Bar()._hWnd, IDC_TEXLIB_PREVIEW), BM_CLICK, 0, 0);
  _driver.Pump();
  // The second click leaves the preview mode, so the rows must lose the thumbnails' height again.
  EXPECT_NE(::SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0), 51);
  RECT bar;
  ::GetWindowRect(Bar()._hWnd, &bar);
  EXPECT_TRUE(SaveScreenShot(bar, "texture_library_buttons.bmp"));
}
