// The external viewer in the running editor under Wine, with the stand-in viewer program:
// the viewer menu under View and its enabling, the start at creation, each change of the
// model arriving at the viewer on the tick, the status light, the messages of failures and
// a picture of the menu and of the stand-in after an update.
#include "shell/tests/editorFixture.hpp"

#include "document/doc/docIds.h"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "model/tests/levelBuilder.hpp"
#include "shell/app/options.hpp"
#include "shell/view/morphek2View.hpp"
#include "shell/res/resource.h"
#include "shell/res/viewerEnvironment.h"
#include "shell/script/appScriptFunctions.hpp"
#include "links/viewer/viewerEnvironment.hpp"

#include "classlib/cmdUI.hpp"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using namespace Viewer;

std::string StubPath()
{
  const char *path = std::getenv("VX_VISTRAK_STUB");
  return EditorTests::WindowsPath(path ? path : "");
}

void SetOption(int32_t id, const std::string &value)
{
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(EditorTests::AppKey) + "\\CCONFIG").c_str(), OptionName(id),
                    REG_SZ, value.c_str(), DWORD(value.size() + 1));
}

std::string MenuText(HMENU menu, int position)
{
  char text[128] = {};
  ::GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// What an update handler answers for a command.
struct ProbeUI final : CCmdUI
{
  bool enabled = true;
  int checked = 0;
  void Enable(BOOL on) override
  {
    enabled = on != FALSE;
    _enableChanged = true;
  }
  void SetCheck(int check) override { checked = check; }
  void SetRadio(BOOL on) override { checked = on ? 1 : 0; }
  void SetText(const char *) override {}
};

std::string DialogText(HWND dialog, int id)
{
  char text[128] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

int TrackPos(HWND dialog, int id) { return int(::SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }

// A track bar moved by the user: its new position, then the scroll message it sends.
void DragTrack(HWND dialog, int id, int position)
{
  HWND bar = ::GetDlgItem(dialog, id);
  ::SendMessageA(bar, TBM_SETPOS, TRUE, position);
  ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), LPARAM(bar));
}

// Text typed into an edit or the presets' combo box by the user (it has the focus).
void Type(HWND dialog, int id, const char *text)
{
  HWND control = ::GetDlgItem(dialog, id);
  ::SetFocus(control);
  if (id == IDC_VENV_PRESETS)
  {
    ::SetWindowTextA(control, text);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), LPARAM(control));
  }
  else
    ::SetWindowTextA(control, text);
}

void Click(HWND dialog, int id)
{
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

ProbeUI Probe(CMainFrame &frame, UINT id)
{
  ProbeUI ui;
  ui._id = id;
  ui.DoUpdate(&frame, false);
  return ui;
}

class ViewerEditorTest : public EditorFrameTest
{
protected:
  std::string folder, log;

  void SetUp() override
  {
    EditorFrameTest::SetUp();
    folder = EditorTests::WindowsPath(
      (std::filesystem::temp_directory_path() / "vx_viewer_editor" /
       ::testing::UnitTest::GetInstance()->current_test_info()->name())
        .string());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    log = folder + "\\stub.log";
  }
  void TearDown() override
  {
    GVxProgress._messageSet = nullptr;
    if (GMainFrame) GMainFrame->_viewerControl._viewer.Stop();
    EditorFrameTest::TearDown();
  }
  CMainFrame &StartAndTick()
  {
    CMainFrame &frame = Start();
    _clock.Advance(1000);
    _driver.Pump();
    return frame;
  }
  size_t LogCount(const std::string &text)
  {
    std::string all = EditorTests::ReadFile(log);
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  bool LogHas(const std::string &text)
  {
    return _driver.PumpUntil([&] { return EditorTests::ReadFile(log).find(text) != std::string::npos; }, 8000);
  }
  // Starts the editor with the stand-in as its viewer and waits until it is connected.
  CMainFrame &StartWithStub(const std::string &switches)
  {
    SetOption(OptExternalViewer, StubPath() + " -log=" + log + " " + switches);
    CMainFrame &frame = StartAndTick();
    // The start runs in the pump that takes the posted command, and may end past the bound.
    const bool connected =
      _driver.PumpUntil([&] { return frame._viewerControl.IsConnected(); }, 15000) || frame._viewerControl.IsConnected();
    if (!connected)
    {
      std::string asked;
      for (const std::string &text : _answers._asked) asked += "\n  " + text;
      ADD_FAILURE() << "the viewer did not connect; messages asked:" << asked << "\nthe stand-in logged:\n"
                    << EditorTests::ReadFile(log);
    }
    return frame;
  }
  EnvironmentValues ViewerEnvironment(CMainFrame &frame)
  {
    EnvironmentValues values;
    EXPECT_EQ(frame._viewerControl._viewer.GetEnvironment(values), Ok);
    return values;
  }
  // Ticks until the stand-in logged the text: a tick finds the link busy while the viewer
  // still acknowledges the last update, and then leaves the change pending for the next.
  bool TickUntil(const std::string &text)
  {
    for (int i = 0; i < 40; ++i)
    {
      Tick();
      if (_driver.PumpUntil([&] { return EditorTests::ReadFile(log).find(text) != std::string::npos; }, 250))
        return true;
    }
    return false;
  }
  // A tick of the frame's clock with the document's update pending.
  void Tick()
  {
    _clock.Advance(1000);
    _driver.Pump();
  }
};

TEST_F(ViewerEditorTest, TheViewerMenuSitsUnderViewAndItsChoicesAreKept)
{
  CMainFrame &frame = StartAndTick();
  HMENU view = EditorTests::MainPopup(frame._hWnd, "&View");
  ASSERT_TRUE(view);
  EXPECT_EQ(MenuText(view, 0), "Viewers");
  HMENU viewer = ::GetSubMenu(::GetSubMenu(view, 0), 0);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(::GetMenuItemID(viewer, 0), UINT(ID_VIEWER_START));
  EXPECT_EQ(MenuText(viewer, 1), "Other");
  EXPECT_EQ(MenuText(viewer, 11), "Bring to top after update");
  EXPECT_EQ(MenuText(viewer, 14), "Selection Masking");

  // Not connected: Attach and Start New Instance only.
  EXPECT_TRUE(Probe(frame, ID_VIEWER_ATTACH).enabled);
  EXPECT_TRUE(Probe(frame, ID_VIEWER_NEW_INSTANCE).enabled);
  for (UINT id : {ID_VIEWER_DETACH, ID_VIEWER_STOP, ID_VIEWER_RUN_SCRIPT, ID_VIEWER_REFRESH, ID_VIEWER_SET_RTM,
                  ID_VIEWER_CLEAR_RTM})
    EXPECT_FALSE(Probe(frame, id).enabled) << id;
  // Ground positions and markers wait for their objects.
  EXPECT_FALSE(Probe(frame, ID_VIEWER_GROUND_ZERO).enabled);
  EXPECT_FALSE(Probe(frame, ID_VIEWER_MARKERS_ENABLE).enabled);
  frame._viewerControl._viewerConfig.groundObj = "data\\ground";
  frame._viewerControl._viewerConfig.markerObj = "data\\marker";
  EXPECT_TRUE(Probe(frame, ID_VIEWER_GROUND_ZERO).enabled);
  EXPECT_TRUE(Probe(frame, ID_VIEWER_MARKERS_ENABLE).enabled);

  // Multiple LODs and Show Shadow exclude each other; each choice is stored.
  const ExternalViewerConfig &config = frame._viewerControl._viewerConfig;
  _driver.Command(ID_VIEWER_MULTIPLE_LODS);
  EXPECT_EQ(config.displayFlags & (MultipleLods | ShowShadow), uint32_t(MultipleLods));
  _driver.Command(ID_VIEWER_SHOW_SHADOW);
  EXPECT_EQ(config.displayFlags & (MultipleLods | ShowShadow), uint32_t(ShowShadow));
  _driver.Command(ID_VIEWER_SHOW_SHADOW);
  EXPECT_EQ(config.displayFlags & (MultipleLods | ShowShadow), 0u);
  _driver.Command(ID_VIEWER_CROP);
  _driver.Command(ID_VIEWER_CENTER_SELECTION);
  _driver.Command(ID_VIEWER_GROUND_LOWEST);
  _driver.Command(ID_VIEWER_INVERT_SELECTION);
  EXPECT_EQ(config.selMode, CropSelection);
  EXPECT_EQ(Probe(frame, ID_VIEWER_CROP).checked, 1);
  EXPECT_EQ(Probe(frame, ID_VIEWER_MASK_TEXTURE).checked, 0);
  EXPECT_EQ(theApp.GetProfileInt("ExternalViewer", "selMode", 0), UINT(CropSelection));
  EXPECT_EQ(theApp.GetProfileInt("ExternalViewer", "centerMode", 0), UINT(CenterSelection));
  EXPECT_EQ(theApp.GetProfileInt("ExternalViewer", "groundPos", 0), UINT(GroundLowest));
  EXPECT_EQ(theApp.GetProfileInt("ExternalViewer", "displayFlags", 0), UINT(InvertSelection));
  EXPECT_EQ(std::string(theApp.GetProfileString("ExternalViewer", "groundObj", "")), "data\\ground");
  EXPECT_EQ(std::string(theApp.GetProfileString("ExternalViewer", "selectTex", "")), "#(argb,8,8,3)color(0.3,0,0,0.5)");

  // The viewer's menu at the cursor, pictured while it is up.
  bool shot = false;
  EditorTests::WhenUp([&] {
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (!popup || !::IsWindowVisible(popup)) return false;
    RECT r;
    ::GetWindowRect(popup, &r);
    shot = SaveScreenShot(r, "viewer_menu.bmp");
    ::EndMenu();
    return true;
  });
  frame.PostMessage(WM_COMMAND, ID_VIEWER_MENU_VISTRAK);
  _driver.PumpUntil([&] { return shot; }, 8000);
  EditorTests::ForgetStep();
  EXPECT_TRUE(shot);
}

TEST_F(ViewerEditorTest, TheFrameStartsTheStandInAndEveryChangeArrivesOnTheTick)
{
  ASSERT_FALSE(StubPath().empty());
  std::string shot = EditorTests::WindowsPath((std::filesystem::current_path() / "viewer_stub.bmp").string());
  SetOption(OptExternalViewer, StubPath() + " -log=" + log + " -shot=" + shot);
  CMainFrame &frame = StartAndTick();
  // Started at creation (option 1010 is not set).
  ASSERT_TRUE(_driver.PumpUntil([&] { return frame._viewerControl.IsConnected(); }, 15000));
  EXPECT_TRUE(Probe(frame, ID_VIEWER_STOP).enabled);
  EXPECT_FALSE(Probe(frame, ID_VIEWER_ATTACH).enabled);
  // The start's Refresh sent the new model with the first tick.
  Tick();
  ASSERT_TRUE(LogHas("update #1")) << EditorTests::ReadFile(log);

  // An edit, then a tick: the viewer shows the new counts, and the light is idle again.
  MakeCube(*GDocument->GetModel()->Active());
  GDocument->RequestViewerUpdate();
  // Eight points of the cube and the centring point on the pin.
  EXPECT_TRUE(TickUntil("points=9 faces=6")) << EditorTests::ReadFile(log);
  EXPECT_TRUE(_driver.PumpUntil([&] { return frame._splitter._statusLight.GetState() == 0; }, 8000));
  EXPECT_TRUE(std::filesystem::exists("viewer_stub.bmp"));

  // The viewer goes away; with reconnecting forbidden the user reads string 418.
  frame._viewerControl._viewerConfig.displayFlags |= NoReconnect;
  HWND window = frame._viewerControl._viewer.ViewerWindow();
  ::PostMessageA(window, MsgClose, 0, 0);
  _driver.PumpUntil([&] { return !::IsWindow(window); }, 8000);
  _answers.AnswerMessageBox("External Viewer: Viewer window has lost", IDOK);
  EXPECT_FALSE(frame._viewerControl.ShowViewerError(frame._viewerControl._viewer.Redraw()));
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back(), "External Viewer: Viewer window has lost");
  EXPECT_EQ(std::string(CViewerControl::ViewerErrorText(5)), "External Viewer: An unknown error has been reported (5)");
}

TEST_F(ViewerEditorTest, TheEnvironmentEditorShowsTheViewersValuesAndSendsEveryChange)
{
  ASSERT_FALSE(StubPath().empty());
  // exp(-4.5) on the third value's logarithmic scale; ten in the morning.
  CMainFrame &frame = StartWithStub("-env=0.25,0.5,0.011109,36000");
  ASSERT_TRUE(frame._viewerControl.IsConnected());
  _driver.Command(ID_VIEWER_ENVIRONMENT);
  CDlgViewerEnvironment &editor = frame._viewerControl._environmentDialog;
  ASSERT_TRUE(editor.IsOpen());
  HWND dialog = editor._hWnd;
  EXPECT_TRUE(::IsWindowVisible(dialog));
  char title[64] = {};
  ::GetWindowTextA(dialog, title, sizeof title);
  EXPECT_STREQ(title, "Viewer environment editor");

  // What the viewer holds, shown on opening.
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_OVERCAST), 250);
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_FOG), 500);
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_THIRD), -4500);
  EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_VENV_THIRD_ON), UINT(BST_CHECKED));
  EXPECT_EQ(DialogText(dialog, IDC_VENV_OVERCAST_EDIT), "250");
  EXPECT_EQ(DialogText(dialog, IDC_VENV_FOG_EDIT), "500");
  EXPECT_EQ(DialogText(dialog, IDC_VENV_THIRD_EDIT), "-4500");
  EXPECT_EQ(DialogText(dialog, IDC_VENV_COLOUR_TEXT), "[128, 102,  77]        [255, 255, 255]");
  EXPECT_EQ(::GetScrollPos(::GetDlgItem(dialog, IDC_VENV_TIME_SCROLL), SB_CTL), 9000);
  SYSTEMTIME shown{};
  ::SendDlgItemMessageA(dialog, IDC_VENV_TIME_PICKER, DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
  EXPECT_EQ(shown.wHour * 3600 + shown.wMinute * 60 + shown.wSecond, 36000);
  // The command again brings the same window up.
  _driver.Command(ID_VIEWER_ENVIRONMENT);
  EXPECT_EQ(editor._hWnd, dialog);

  // The user's changes reach the viewer at once.
  DragTrack(dialog, IDC_VENV_OVERCAST, 700);
  EXPECT_EQ(DialogText(dialog, IDC_VENV_OVERCAST_EDIT), "700");
  EXPECT_TRUE(LogHas("environment item 2 3F333333")) << EditorTests::ReadFile(log);
  Type(dialog, IDC_VENV_FOG_EDIT, "123");
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_FOG), 123);
  Type(dialog, IDC_VENV_FOG_EDIT, "12x");  // not a number: nothing is sent
  Type(dialog, IDC_VENV_THIRD_EDIT, "-6000");
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_THIRD), -6000);
  EnvironmentValues viewer = ViewerEnvironment(frame);
  EXPECT_FLOAT_EQ(viewer.overcast, 0.7f);
  EXPECT_FLOAT_EQ(viewer.fog, 0.123f);
  EXPECT_NEAR(viewer.third, std::exp(-6.0f), 1e-7f);

  // Switched off, the third value goes out as -1; the bar and its edit keep their values.
  ::SetFocus(dialog);
  ::CheckDlgButton(dialog, IDC_VENV_THIRD_ON, BST_UNCHECKED);
  Click(dialog, IDC_VENV_THIRD_ON);
  EXPECT_EQ(ViewerEnvironment(frame).third, -1.0f);
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_VENV_THIRD_ON), UINT(BST_UNCHECKED));
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_THIRD), -6000);
  EXPECT_EQ(DialogText(dialog, IDC_VENV_THIRD_EDIT), "-6000");
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_FOG), 123) << "the refresh shows what the viewer holds";

  // The time scroll bar's right end is the end of the day.
  ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), LPARAM(::GetDlgItem(dialog, IDC_VENV_TIME_SCROLL)));
  EXPECT_EQ(ViewerEnvironment(frame).timeOfDay, 86400);
  EXPECT_EQ(editor.Values().timeOfDay, 86400);
  EXPECT_EQ(::GetScrollPos(::GetDlgItem(dialog, IDC_VENV_TIME_SCROLL), SB_CTL), 21600);
  // While the editor is open the viewer's clock is held where the editor shows it.
  ASSERT_EQ(frame._viewerControl._viewer.SetEnvironmentInt(ItemTimeChange, 30), Ok);
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_EQ(ViewerEnvironment(frame).timeOfDay, 86400);

  ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT r;
  ::GetWindowRect(dialog, &r);
  EXPECT_TRUE(SaveScreenShot(r, "viewer_environment.bmp"));

  // Closing keeps what was sent; opened again, the editor shows it.
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(editor.IsOpen());
  viewer = ViewerEnvironment(frame);
  EXPECT_FLOAT_EQ(viewer.overcast, 0.7f);
  EXPECT_EQ(viewer.third, -1.0f);
  _driver.Command(ID_VIEWER_ENVIRONMENT);
  ASSERT_TRUE(editor.IsOpen());
  EXPECT_EQ(TrackPos(editor._hWnd, IDC_VENV_OVERCAST), 700);
  EXPECT_EQ(TrackPos(editor._hWnd, IDC_VENV_FOG), 123);

  // Without a viewer every refresh ends at once and the controls keep their values.
  frame._viewerControl._viewer.Stop();
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_EQ(TrackPos(editor._hWnd, IDC_VENV_OVERCAST), 700);
  EXPECT_EQ(DialogText(editor._hWnd, IDC_VENV_FOG_EDIT), "123");
}

TEST_F(ViewerEditorTest, EnvironmentPresetsAreSavedAppliedAndDeleted)
{
  ASSERT_FALSE(StubPath().empty());
  CMainFrame &frame = StartWithStub("-env=0.25,0.5,-1,3600");
  _driver.Command(ID_VIEWER_ENVIRONMENT);
  CDlgViewerEnvironment &editor = frame._viewerControl._environmentDialog;
  ASSERT_TRUE(editor.IsOpen());
  HWND dialog = editor._hWnd;
  // No presets yet: the name offered is "Startup".
  EXPECT_EQ(DialogText(dialog, IDC_VENV_PRESETS), "Startup");
  EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_VENV_PRESETS, CB_GETCOUNT, 0, 0), 0);

  // An empty name is refused with a message.
  _answers.AnswerMessageBox("You must specify name of new preset.", IDOK);
  ::SetDlgItemTextA(dialog, IDC_VENV_PRESETS, "");
  Click(dialog, IDC_VENV_SAVE);
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back(), "You must specify name of new preset.");

  // Saved: 16 bytes under the name, the list filled again.
  DragTrack(dialog, IDC_VENV_FOG, 800);
  ::SetDlgItemTextA(dialog, IDC_VENV_PRESETS, "Dusk");
  Click(dialog, IDC_VENV_SAVE);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(theApp.GetProfileBinary("ExternalViewer/Presets", "Dusk", bytes));
  ASSERT_EQ(bytes.size(), PresetSize);
  EnvironmentValues dusk = UnpackPreset(bytes.data());
  EXPECT_FLOAT_EQ(dusk.overcast, 0.25f);
  EXPECT_FLOAT_EQ(dusk.fog, 0.8f);
  EXPECT_EQ(dusk.third, -1.0f);
  EXPECT_EQ(dusk.timeOfDay, 3600);
  EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_VENV_PRESETS, CB_GETCOUNT, 0, 0), 1);
  // A value of another size in the section is no preset: listed, never applied.
  uint8_t odd[3] = {1, 2, 3};
  theApp.WriteProfileBinary("ExternalViewer/Presets", "Odd", odd, sizeof odd);

  // The viewer moves on; choosing the preset puts its four values back, the rest 0.
  DragTrack(dialog, IDC_VENV_OVERCAST, 900);
  ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), LPARAM(::GetDlgItem(dialog, IDC_VENV_TIME_SCROLL)));
  ASSERT_EQ(ViewerEnvironment(frame).timeOfDay, 7200);
  ::SendDlgItemMessageA(dialog, IDC_VENV_PRESETS, CB_SETCURSEL, 0, 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_VENV_PRESETS, CBN_SELCHANGE),
                 LPARAM(::GetDlgItem(dialog, IDC_VENV_PRESETS)));
  EnvironmentValues viewer = ViewerEnvironment(frame);
  EXPECT_FLOAT_EQ(viewer.overcast, 0.25f);
  EXPECT_FLOAT_EQ(viewer.fog, 0.8f);
  EXPECT_EQ(viewer.timeOfDay, 3600);
  EXPECT_EQ(viewer.ambient[0], 0.0f);
  // The editor takes the viewer's time at the next refresh instead of holding its own.
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_EQ(editor.Values().timeOfDay, 3600);
  EXPECT_EQ(TrackPos(dialog, IDC_VENV_OVERCAST), 250);

  // Typing a preset's name applies it too; an unknown or odd name sends nothing.
  DragTrack(dialog, IDC_VENV_OVERCAST, 100);
  Type(dialog, IDC_VENV_PRESETS, "Dus");
  EXPECT_FLOAT_EQ(ViewerEnvironment(frame).overcast, 0.1f);
  Type(dialog, IDC_VENV_PRESETS, "Odd");
  EXPECT_FLOAT_EQ(ViewerEnvironment(frame).overcast, 0.1f);
  Type(dialog, IDC_VENV_PRESETS, "Dusk");
  EXPECT_FLOAT_EQ(ViewerEnvironment(frame).overcast, 0.25f);

  // Delete asks first: No keeps the preset, Yes removes it.
  _answers.AnswerMessageBox("Do you wish to delete selected preset?", IDNO);
  Click(dialog, IDC_VENV_DELETE);
  EXPECT_TRUE(theApp.GetProfileBinary("ExternalViewer/Presets", "Dusk", bytes));
  _answers.AnswerMessageBox("Do you wish to delete selected preset?", IDYES);
  Click(dialog, IDC_VENV_DELETE);
  EXPECT_FALSE(theApp.GetProfileBinary("ExternalViewer/Presets", "Dusk", bytes));
  EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_VENV_PRESETS, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Dusk")), CB_ERR);
  // Enter does nothing: the window stays.
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(editor.IsOpen());
}

TEST_F(ViewerEditorTest, TheDocumentRestartsTheViewerAndSendsTheModelOnlyWhenItStarted)
{
  ASSERT_FALSE(StubPath().empty());
  CMainFrame &frame = StartWithStub("");
  ASSERT_TRUE(frame._viewerControl.IsConnected());
  HWND first = frame._viewerControl._viewer.ViewerWindow();
  MakeCube(*GDocument->GetModel()->Active());

  // 33103: the running viewer is stopped, a new one started, and the model goes to it.
  _driver.Command(ID_VIEWER_UPDATE_NOW);
  EXPECT_FALSE(::IsWindow(first));
  HWND second = frame._viewerControl._viewer.ViewerWindow();
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(LogCount("start pid="), 2u) << EditorTests::ReadFile(log);
  EXPECT_TRUE(LogHas("points=9 faces=6")) << EditorTests::ReadFile(log);
  EXPECT_TRUE(_answers._asked.empty()) << "no message for a restart that worked";

  // 33186 shows the viewer's window inside the active view, and gives it back.
  CMorphek2View *view = CMorphek2View::GetActiveView();
  ASSERT_NE(view, nullptr);
  view->SendMessage(WM_COMMAND, ID_VIEW_EMBED_VIEWER);
  EXPECT_EQ(view->_embeddedWnd, second);
  EXPECT_EQ(::GetParent(second), view->_hWnd);
  EXPECT_TRUE(::GetWindowLongPtrA(second, GWL_STYLE) & WS_CHILD);
  RECT client, inside;
  view->GetClientRect(&client);
  ::GetWindowRect(second, &inside);
  EXPECT_EQ(inside.right - inside.left, client.right);
  view->SendMessage(WM_COMMAND, ID_VIEW_EMBED_VIEWER);
  EXPECT_EQ(view->_embeddedWnd, nullptr);
  EXPECT_EQ(::GetParent(second), nullptr);
  LONG_PTR style = ::GetWindowLongPtrA(second, GWL_STYLE);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, LONG_PTR(WS_OVERLAPPEDWINDOW));

  // A viewer program that cannot be started: string 410, nothing sent.
  size_t updates = LogCount("update #");
  frame._viewerControl._viewerConfig.commandLine = "Z:\\no such folder\\viewer.exe";
  _answers.AnswerMessageBox("External Viewer: Unable to create viewer", IDOK);
  _driver.Command(ID_VIEWER_UPDATE_NOW);
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back(), "External Viewer: Unable to create viewer");
  EXPECT_FALSE(::IsWindow(second));
  EXPECT_EQ(frame._viewerControl._viewer.ViewerWindow(), nullptr);
  EXPECT_EQ(LogCount("update #"), updates);
  // Without a viewer window 33186 embeds nothing.
  view->SendMessage(WM_COMMAND, ID_VIEW_EMBED_VIEWER);
  EXPECT_EQ(view->_embeddedWnd, nullptr);
}

TEST_F(ViewerEditorTest, StartingASlowViewerKeepsAProgressReportWithTheIdleTimeOutAsItsEstimate)
{
  ASSERT_FALSE(StubPath().empty());
  // What the busy watchdog would show, read from the editor's progress object as the start
  // sets its text: the start holds the editor until the viewer answers.
  std::string message;
  uint32_t estimate = 0;
  bool barLinked = false;
  GVxProgress._messageSet = [&](int32_t id) {
    if (id == VxProgressBarFunctions::MessageEstimate || !message.empty()) return;
    GVxProgress.Lock();
    barLinked = GVxProgress.FirstBar() != nullptr;
    message = GVxProgress._message;
    estimate = GVxProgress._estimateEnd - GVxProgress._estimateStart;
    GVxProgress.Unlock();
  };
  // Started at creation by the posted 33321; the viewer takes a while before it answers.
  CMainFrame &frame = StartWithStub("-slowidle=1500");
  GVxProgress._messageSet = nullptr;
  EXPECT_TRUE(barLinked);
  ASSERT_TRUE(frame._viewerControl.IsConnected());
  EXPECT_EQ(message, "Starting external viewer.\r\nPlease wait...");
  EXPECT_EQ(estimate, 45000u);
  EXPECT_EQ(GVxProgress.FirstBar(), nullptr) << "the report ends with the start";
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_TRUE(TickUntil("update #1")) << EditorTests::ReadFile(log);
}
} // namespace

namespace
{
struct ControllerCall
{
  const char *name;
  float value;
  int32_t code = -1;
  float first = 0, second = 0;
};

DWORD WINAPI CallController(void *parameter)
{
  auto *call = static_cast<ControllerCall *>(parameter);
  call->code = GEditorScriptPort->SetViewerAnimController(call->name, call->value, call->first, call->second);
  return 0;
}
} // namespace

TEST_F(ViewerEditorTest, AScriptsAnimationControllerReachesTheViewerAndFailsWithoutOne)
{
  CMainFrame &frame = StartWithStub("");
  ASSERT_NE(GEditorScriptPort, nullptr);
  // As a script's worker asks, while the user-interface thread pumps.
  auto call = [&](ControllerCall &c) {
    HANDLE worker = ::CreateThread(nullptr, 0, CallController, &c, 0, nullptr);
    EXPECT_TRUE(_driver.PumpUntil([&] { return ::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }, 10000));
    ::CloseHandle(worker);
  };
  ControllerCall wheel{"wheel", 2.5f};
  call(wheel);
  EXPECT_EQ(wheel.code, 0);
  EXPECT_EQ(wheel.first, 5.0f) << "the stand-in answers twice the value";
  EXPECT_EQ(wheel.second, 3.5f) << "and the value plus one";
  EXPECT_NE(EditorTests::ReadFile(log).find("controller wheel 2.5"), std::string::npos);

  frame._viewerControl._viewer.Stop();
  ControllerCall none{"wheel", 1.0f};
  call(none);
  EXPECT_NE(none.code, 0) << "no viewer: the script function throws [\"ExternalViewerError\", code]";
}

// The switch key: from the editor to the viewer's window and back, and held while either is
// in front.
TEST_F(ViewerEditorTest, TheSwitchKeyTakesTheUserToTheViewerAndBack)
{
  CMainFrame &frame = StartWithStub("");
  HWND viewer = frame._viewerControl._viewer.ViewerWindow();
  ASSERT_NE(viewer, nullptr);
  ::SetForegroundWindow(frame._hWnd);
  Tick();
  ASSERT_EQ(::GetForegroundWindow(), frame._hWnd);
  EXPECT_TRUE(frame._hotKeyRegistered);

  // The key while the editor is in front brings the viewer up.
  frame.SendMessage(WM_HOTKEY, CMainFrame::HotKeyId, MAKELPARAM(0, VK_OEM_3));
  EXPECT_TRUE(_driver.PumpUntil([&] { return ::GetForegroundWindow() == viewer; }, 5000))
    << "the viewer's window is in front";
  EXPECT_EQ(frame._viewerControl._viewer.IsForeground(), Ok);
  // A picture of the screen with the viewer in front of the editor.
  _driver.Pump();
  RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_TRUE(SaveScreenShot(screen, "switch_key_viewer.bmp"));
  Tick();
  EXPECT_TRUE(frame._hotKeyRegistered) << "the viewer in front keeps the key";

  // Pressed again (in the viewer), it goes back to the editor.
  frame.SendMessage(WM_HOTKEY, CMainFrame::HotKeyId, MAKELPARAM(0, VK_OEM_3));
  EXPECT_TRUE(_driver.PumpUntil([&] { return ::GetForegroundWindow() == frame._hWnd; }, 5000))
    << "the editor is in front again";
  EXPECT_NE(frame._viewerControl._viewer.IsForeground(), Ok);
}

// A change that waits while no viewer is connected lights 3 and is not kept waiting.
TEST_F(ViewerEditorTest, AWaitingChangeWithoutAViewerLightsThreeAndIsDropped)
{
  SetOption(1010, "1");
  CMainFrame &frame = StartAndTick();
  ASSERT_FALSE(frame._viewerControl.IsConnected());
  frame._splitter._statusLight.SetState(0);
  GDocument->RequestViewerUpdate();
  Tick();
  EXPECT_EQ(frame._splitter._statusLight.GetState(), 3);
  EXPECT_FALSE(GDocument->IsViewerUpdatePending());
}
