// The tools' value dialogs in the running editor under Wine, on the cube: Move from the
// Edit menu previewed by the manual clock's ticks (the points back after each preview),
// then applied as one "Transform Points" step; Scale starting from its own values; Move
// with "Gizmo", the view painting the gizmo moved during the preview; Move on all levels,
// the preview moving the unselected points too and "Selected Only" disabled; Transform 2D's
// value with its preview in the view; Time Range; Proxy; the proxy level slider; Normalize
// Animation and its warning of an anchor the active level lacks; Match Direction on a walk
// written by our RTM writer, picked through Browse.
// Leaves shell_transform_dialog.bmp, a picture of the dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "tools/anim/matchDirection.hpp"

#include "shell/app/config.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/tools/animToolDialogs.hpp"
#include "shell/tools/matchDirectionDlg.hpp"
#include "shell/tools/transformDlg.hpp"
#include "shell/tools/valueDialogs.hpp"

#include "base/Strings/stringRes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The gizmo's x and the second point's x as each paint of the view found them, and the
// view's own procedure.
std::vector<float> GPaintedGizmoX, GPaintedPointX;
// The hooking tests fill this from the return value of SetWindowLongPtrA and put it back on the
// window once the dialog command has returned. WatchPaint hands messages on through it, so it must
// be filled as soon as the hook is in place.
WNDPROC GViewProcedure = nullptr;
// Replaces the view's procedure while a dialog runs. It records before it forwards, so an entry is
// the state the paint is about to draw, even one that a preview undoes before the click on its
// button returns. Nothing is cleared here; a test empties the vector it reads before it hooks the
// view.
LRESULT CALLBACK WatchPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_PAINT && GDocument)
  {
    GPaintedGizmoX.push_back(GDocument->_frame[3][0]);
    // The hooking tests select point 0 alone, so point 1 shows whether a move disregards the
    // selection. A level of fewer than two points adds no entry.
    if (const ObjectData *level = GDocument->GetModel()->Active(); level && level->NPoints() > 1)
      GPaintedPointX.push_back(level->Point(1).Position().x);
  }
  // WM_PAINT has to reach the view too: while its update region stays, Windows keeps sending the
  // message. CallWindowProcA is used because the value from SetWindowLongPtrA may be a handle
  // instead of a plain function address.
  return ::CallWindowProcA(GViewProcedure, window, message, wParam, lParam);
}

std::string Text(HWND dialog, int id)
{
  char text[128] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
} // namespace

// Most tests here register a lambda with WhenUp and then open the dialog. The lambda returns false
// while its dialog is not up yet; otherwise it fills in the controls, stores what it sees in the
// test's locals, presses a button and returns true. The checks on those locals come after the call
// that opened the dialog, which by then has been closed.
class ToolDialogsTest : public CubeFrontViewTest
{
protected:
  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    // With this set, a dialog without a scripted answer comes up as a real window, whose controls
    // the lambdas then work. A message box or a file dialog can still be answered through
    // _answers.
    _answers._showUnscriptedDialogs = true;
  }
  static std::vector<Vector3P> Points()
  {
    std::vector<Vector3P> points;
    for (int32_t i = 0; i < Level().NPoints(); ++i) points.push_back(Level().Point(i));
    return points;
  }
};

TEST_F(ToolDialogsTest, EveryToolOfTheseDialogsIsAnItemOfTheMainMenu)
{
  HMENU menu = ::GetMenu(GMainFrame->_hWnd);
  ASSERT_NE(menu, nullptr);
  // MF_BYCOMMAND searches the popups below the bar as well, so an item may sit at any depth.
  // GetMenuStringA returns the length of the text, and 0 for an id that the menu lacks.
  for (UINT id : {ID_TRANSFORM_MOVE, ID_TRANSFORM_ROTATE, ID_TRANSFORM_SCALE, ID_TRANSFORM2D_ROTATE, ID_TRANSFORM2D_SCALE,
                  ID_CREATE_PROXY, ID_PROXY_LEVEL, ID_NORMALIZE_ANIMATION, ID_ADAPT_ANIMATION, ID_TOOLS_MATCH_DIRECTION})
  {
    char text[128] = {};
    EXPECT_GT(::GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND), 0) << id;
  }
  // Proxy is one of the Create menu's, beside the primitives.
  HMENU create = nullptr;
  // The popup is recognized by holding the plane primitive, so its title and its place in the bar
  // may change. GetSubMenu gives null for an item without a popup, and GetMenuState gives UINT(-1)
  // for an id it cannot find.
  for (int i = 0; i < ::GetMenuItemCount(menu) && !create; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i); sub && ::GetMenuState(sub, ID_PRIMITIVE_PLANE, MF_BYCOMMAND) != UINT(-1))
      create = sub;
  ASSERT_NE(create, nullptr);
  EXPECT_NE(::GetMenuState(create, ID_CREATE_PROXY, MF_BYCOMMAND), UINT(-1));
}

TEST_F(ToolDialogsTest, MoveIsPreviewedAtTheSecondTickAndAppliedAsOneStep)
{
  Level().GetSelection()->SetPointWeight(0, 255);
  std::vector<Vector3P> before = Points();
  int32_t steps = GComInt->GetStepCount();
  // Both strings start empty, so a dialog that never came up differs from one whose box is "off".
  std::string caption, selectedOnly;
  std::vector<int> countdown;
  std::vector<int32_t> previews;
  bool pointsBack = true;
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    HWND window = dialog->_hWnd;
    char text[64] = {};
    ::GetWindowTextA(window, text, sizeof text);
    caption = text;
    selectedOnly = ::IsDlgButtonChecked(window, IDC_TRANSFORM_SELECTED_ONLY) == BST_CHECKED ? "on" : "off";
    ::SetDlgItemTextA(window, IDC_TRANSFORM_X, "1,5");
    countdown.push_back(dialog->GetCountdown());
    // The test moves the clock one period at a time. The first takes the countdown from JustEdited
    // to Armed with 0 previews, the second from Armed to Done with 1, so a number still being
    // typed is not previewed at once.
    _clock.Advance(CTransformDlg::PreviewPeriodMs);
    countdown.push_back(dialog->GetCountdown());
    previews.push_back(dialog->_previews);
    _clock.Advance(CTransformDlg::PreviewPeriodMs);
    countdown.push_back(dialog->GetCountdown());
    previews.push_back(dialog->_previews);
    pointsBack = Points()[0] == before[0];
    EXPECT_TRUE(EditorTests::ShootWindow(window, "shell_transform_dialog.bmp"));
    ::SendMessageA(::GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_MOVE);
  EXPECT_EQ(caption, "Move Points");
  EXPECT_EQ(selectedOnly, "on") << "the first values of Move";
  EXPECT_EQ(countdown, (std::vector<int>{PreviewCountdown::JustEdited, PreviewCountdown::Armed, PreviewCountdown::Done}));
  EXPECT_EQ(previews, (std::vector<int32_t>{0, 1})) << "the preview follows at the second tick";
  EXPECT_TRUE(pointsBack) << "the preview puts the points back";
  // The preview moved the points and put them back without a history step; the one added step is
  // that of OK.
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Transform Points");
  EXPECT_FLOAT_EQ(Points()[0].x, before[0].x + 1.5f);
  EXPECT_EQ(Points()[1], before[1]) << "not selected";

  // The next Move starts from the values of this one; Scale from its own.
  std::string x, scaleX;
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    (x.empty() ? x : scaleX) = Text(dialog->_hWnd, IDC_TRANSFORM_X);
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_MOVE);
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    scaleX = Text(dialog->_hWnd, IDC_TRANSFORM_X);
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_SCALE);
  // "1,5" was typed, but the dialog remembers the number and writes it with a point.
  EXPECT_EQ(x, "1.5");
  EXPECT_EQ(scaleX, "1");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1) << "cancelled";
}

TEST_F(ToolDialogsTest, MoveWithGizmoPreviewsTheGizmoInTheViewAndMovesItOnOk)
{
  Level().GetSelection()->SetPointWeight(0, 255);
  std::vector<Vector3P> before = Points();
  float gizmoX = GDocument->_frame[3][0];
  GPaintedGizmoX.clear();
  HWND view = _view->_hWnd;
  // The hook goes in before the command and comes out right after it, so it sees the paints made
  // while the dialog runs. Setting GWLP_WNDPROC returns the former procedure.
  GViewProcedure = WNDPROC(::SetWindowLongPtrA(view, GWLP_WNDPROC, LONG_PTR(&WatchPaint)));
  // False until the lambda has looked, so the checks below also fail when the dialog never came
  // up.
  bool gizmoBack = false, pointsBack = false;
  // The click on Preview is sent, not posted, so the next lines can compare the gizmo and the
  // point as the finished preview left them. OK has to come after that, since it moves both for
  // good.
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    HWND window = dialog->_hWnd;
    ::CheckDlgButton(window, IDC_TRANSFORM_GIZMO, BST_CHECKED);
    ::SetDlgItemTextA(window, IDC_TRANSFORM_X, "2");
    ::SendMessageA(::GetDlgItem(window, IDC_TRANSFORM_PREVIEW), BM_CLICK, 0, 0);
    gizmoBack = GDocument->_frame[3][0] == gizmoX;
    pointsBack = Points()[0] == before[0];
    ::SendMessageA(::GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_MOVE);
  ::SetWindowLongPtrA(view, GWLP_WNDPROC, LONG_PTR(GViewProcedure));
  EXPECT_NE(std::find(GPaintedGizmoX.begin(), GPaintedGizmoX.end(), gizmoX + 2), GPaintedGizmoX.end())
      << "the view drew the gizmo moved while the preview stood";
  EXPECT_TRUE(gizmoBack) << "the preview puts the gizmo back";
  EXPECT_TRUE(pointsBack) << "and the points";
  EXPECT_EQ(GComInt->GetLastActionName(), "Transform Points");
  EXPECT_FLOAT_EQ(Points()[0].x, before[0].x + 2);
  EXPECT_FLOAT_EQ(GDocument->_frame[3][0], gizmoX + 2) << "OK moves the gizmo along";
}

// "Apply to all lods" moves every point of every level, whatever the selection: the preview
// shows the unselected points moving too, and "Selected Only" is disabled meanwhile.
TEST_F(ToolDialogsTest, MoveOnAllLevelsPreviewsEveryPointAndDisablesSelectedOnly)
{
  Level().GetSelection()->SetPointWeight(0, 255);
  std::vector<Vector3P> before = Points();
  int32_t steps = GComInt->GetStepCount();
  GPaintedPointX.clear();
  HWND view = _view->_hWnd;
  GViewProcedure = WNDPROC(::SetWindowLongPtrA(view, GWLP_WNDPROC, LONG_PTR(&WatchPaint)));
  std::vector<bool> selectedOnlyEnabled;
  bool pointsBack = false;
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    // CheckDlgButton sets a mark without telling the dialog, whereas BM_CLICK toggles the box and
    // sends its notification. Both boxes are therefore brought to a known state first, and the
    // click then turns all levels on and lets the dialog react.
    HWND window = dialog->_hWnd, selectedOnly = ::GetDlgItem(window, IDC_TRANSFORM_SELECTED_ONLY);
    ::CheckDlgButton(window, IDC_TRANSFORM_SELECTED_ONLY, BST_CHECKED);
    ::CheckDlgButton(window, IDC_TRANSFORM_ALL_LODS, BST_UNCHECKED);
    ::SendMessageA(::GetDlgItem(window, IDC_TRANSFORM_ALL_LODS), BM_CLICK, 0, 0);
    selectedOnlyEnabled.push_back(::IsWindowEnabled(selectedOnly) != FALSE);
    ::SetDlgItemTextA(window, IDC_TRANSFORM_X, "3");
    ::SendMessageA(::GetDlgItem(window, IDC_TRANSFORM_PREVIEW), BM_CLICK, 0, 0);
    // The whole list is compared, since this preview moves the unselected points too.
    pointsBack = Points() == before;
    ::SendMessageA(::GetDlgItem(window, IDC_TRANSFORM_ALL_LODS), BM_CLICK, 0, 0);
    selectedOnlyEnabled.push_back(::IsWindowEnabled(selectedOnly) != FALSE);
    ::SendMessageA(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_MOVE);
  ::SetWindowLongPtrA(view, GWLP_WNDPROC, LONG_PTR(GViewProcedure));
  EXPECT_EQ(selectedOnlyEnabled, (std::vector<bool>{false, true}));
  EXPECT_NE(std::find(GPaintedPointX.begin(), GPaintedPointX.end(), before[1].x + 3), GPaintedPointX.end())
      << "the view drew the unselected point moved while the preview stood";
  EXPECT_TRUE(pointsBack) << "the preview puts the points back";
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "cancelled";
}

TEST_F(ToolDialogsTest, Rotate2DPreviewsInTheViewAndTakesThePreviewBackWhenClosed)
{
  // Two corners, which turn about their centre.
  Level().GetSelection()->SetPointWeight(0, 255);
  // A single selected point would be its own centre and would stay in place under the rotation, so
  // a visible change needs two.
  Level().GetSelection()->SetPointWeight(1, 255);
  std::vector<Vector3P> before = Points();
  std::string caption, first;
  int32_t previews = 0;
  bool previewShown = false;
  // The bad text is tried with the button and the 90 with the timer, so a count of 1 tells that
  // the bad text was refused. One period is enough here, unlike the two of Move. The preview flag
  // is read before OK, because closing clears it.
  EditorTests::WhenUp([&] {
    CTransform2D *dialog = CurrentTransform2D();
    if (!dialog) return false;
    char text[64] = {};
    ::GetWindowTextA(dialog->_hWnd, text, sizeof text);
    caption = text;
    first = Text(dialog->_hWnd, IDC_TRANSFORM_2D_VALUE);
    ::SetDlgItemTextA(dialog->_hWnd, IDC_TRANSFORM_2D_VALUE, "not a number");
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDC_TRANSFORM_2D_PREVIEW), BM_CLICK, 0, 0);
    ::SetDlgItemTextA(dialog->_hWnd, IDC_TRANSFORM_2D_VALUE, "90");
    _clock.Advance(CTransform2D::PreviewPeriodMs);
    previews = dialog->_previews;
    previewShown = GDocument->_freeHandPreview;
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM2D_ROTATE);
  EXPECT_EQ(caption, "Rotate Points");
  EXPECT_EQ(first, "0") << "the first angle";
  EXPECT_EQ(previews, 1) << "the timer previews; a text that is no number does not";
  EXPECT_TRUE(previewShown);
  EXPECT_FALSE(GDocument->_freeHandPreview) << "closing takes the preview back";
  EXPECT_EQ(GComInt->GetLastActionName(), "Transform Points");
  EXPECT_EQ(GDocument->_lastRotation, 90);
  EXPECT_NE(Points()[0], before[0]);
  EXPECT_EQ(Points()[2], before[2]);
}

TEST_F(ToolDialogsTest, TimeRangeReadsADecimalCommaAndItsTwoSwitches)
{
  TimeRangeValues values;
  values.range = 2;
  std::string shown;
  EditorTests::WhenUp([&] {
    CTimeRangeDlg *dialog = CurrentTimeRange();
    // The dialog object is not enough: reading a control needs its window.
    if (!dialog || !dialog->_hWnd) return false;
    shown = Text(dialog->_hWnd, IDC_TIME_RANGE_VALUE);
    ::SetDlgItemTextA(dialog->_hWnd, IDC_TIME_RANGE_VALUE, "0,5");
    ::CheckDlgButton(dialog->_hWnd, IDC_TIME_RANGE_LOOP, BST_UNCHECKED);
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  // The tool is called directly, without a menu command. It has to report true, as for a dialog
  // left with OK, before the values are worth checking.
  ASSERT_TRUE(GetEditingTools().timeRange.run(values));
  EXPECT_EQ(shown, "2");
  EXPECT_EQ(values.range, 0.5f);
  EXPECT_FALSE(values.loop);
  EXPECT_TRUE(values.interpolate);
}

TEST_F(ToolDialogsTest, ProxyPlacesANamedProxyAtTheFrame)
{
  int32_t before = Level().NPoints();
  bool idDisabled = false;
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Proxy");
    if (!dialog) return false;
    idDisabled = !::IsWindowEnabled(::GetDlgItem(dialog, IDC_PROXY_ID));
    ::SetDlgItemTextA(dialog, IDC_PROXY_NAME, "wheel");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_CREATE_PROXY);
  EXPECT_TRUE(idDisabled) << "the proxy is numbered by itself";
  EXPECT_EQ(GComInt->GetLastActionName(), "Create Proxy");
  EXPECT_EQ(Level().NPoints(), before + 3);
  // From "wheel" comes a selection name with the prefix "proxy:" and the number 001; a negative
  // index would mean that no such selection exists.
  EXPECT_GE(Level().FindNamedSel("proxy:wheel.001"), 0);
  // rfind with position 0 looks at the start alone, so this asks whether the history begins with
  // "wheel|". The bar keeps a longer name such as "wheels" from passing.
  EXPECT_EQ(std::string(theApp.GetProfileString("Proxy", "History", "")).rfind("wheel|", 0), 0u)
      << "the name heads the dialog's history";

  // Cancel places nothing.
  int32_t steps = GComInt->GetStepCount();
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Proxy");
    if (!dialog) return false;
    ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_CREATE_PROXY);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
}

TEST_F(ToolDialogsTest, TheProxyLevelSliderStartsAtZeroForLevelOneAndOnlyOneIsOpen)
{
  GDocument->SetProxyLevel(1);
  _driver.Command(ID_PROXY_LEVEL);
  // This dialog does not block: the command returns while it is open, so the test works its
  // controls directly, without WhenUp.
  DlgProxyLevel *first = DlgProxyLevel::Current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPosition(), 0);
  // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL that a user's drag
  // would cause is sent by hand after it.
  HWND slider = ::GetDlgItem(first->_hWnd, IDC_PROXY_LEVEL_SLIDER);
  ::SendMessageA(slider, TBM_SETPOS, TRUE, 100);
  ::SendMessageA(first->_hWnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 100), LPARAM(slider));
  // Position 0 stands for level 1 and position 100 for e, which fits exp(position / 100): exp(0) =
  // 1 and exp(1) = 2.71828.
  EXPECT_NEAR(GDocument->GetProxyLevel(), 2.7182817f, 1e-5f);

  _driver.Command(ID_PROXY_LEVEL);
  // The second command closes the first dialog, so the old pointer is not used from here on and
  // Current is asked again.
  DlgProxyLevel *second = DlgProxyLevel::Current();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetPosition(), 100);
  HWND window = second->_hWnd;
  EXPECT_EQ(::FindWindowExA(nullptr, nullptr, "#32770", "Proxy Level"), window) << "the first one is gone";
  ::SendMessageA(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
  _driver.Pump();
  EXPECT_EQ(DlgProxyLevel::Current(), nullptr);
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(ToolDialogsTest, NormalizeAnimationRunsWithTheChosenLevelAndAnchorInOneStep)
{
  ObjectData &level = Level();
  Selection anchor(&level);
  anchor.Validate();
  anchor.SetFaceFlag(0, 1);
  anchor.SelectPointsFromFaces();
  level.SaveNamedSel("anchor", &anchor);
  // t serves both as the phase time and as the shift along x: at time 0 the points stand where the
  // level has them, at time 1 each is 1 further along x. Normalizing on the anchor has to take
  // that 1 away again.
  for (float t : {0.0f, 1.0f})
  {
    AnimationPhase phase(&level);
    phase.SetTime(t);
    phase.Redefine(&level);
    for (int32_t i = 0; i < level.NPoints(); ++i) phase[i] = phase[i] + Vector3P(t, 0, 0);
    level.AddAnimation(phase);
  }
  level.UseAnimation(0);
  int32_t steps = GComInt->GetStepCount();
  std::vector<std::string> names;
  // At stage 0 the lambda picks the level and the anchor. On a later call it would press OK alone,
  // so the names are collected once.
  int stage = 0;
  EditorTests::WhenUp([&] {
    CNormAnimDlg *dialog = CurrentNormAnimDlg();
    if (!dialog) return false;
    HWND window = dialog->_hWnd;
    HWND lods = ::GetDlgItem(window, IDC_NORM_ANIM_LODS), list = ::GetDlgItem(window, IDC_NORM_ANIM_SELECTIONS);
    // LB_SETCURSEL does not notify the dialog, so the LBN_SELCHANGE of a user's click is sent
    // after it. That has to happen before the other list is read, since its names belong to the
    // chosen level.
    if (stage == 0)
    {
      ::SendMessageA(lods, LB_SETCURSEL, 0, 0);
      ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_NORM_ANIM_LODS, LBN_SELCHANGE), LPARAM(lods));
      for (int i = 0, n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
      {
        char text[128] = {};
        ::SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        names.push_back(text);
      }
      int found = int(::SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("anchor")));
      ::SendMessageA(list, LB_SETCURSEL, WPARAM(found), 0);
      stage = 1;
    }
    ::SendMessageA(::GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_NORMALIZE_ANIMATION);
  EXPECT_NE(std::find(names.begin(), names.end(), "anchor"), names.end());
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Normalize Animation");
  EXPECT_NEAR((*level.GetAnimation(1))[0].x, (*level.GetAnimation(0))[0].x, 1e-4f) << "the anchor's shift is gone";
}

TEST_F(ToolDialogsTest, NormalizeAnimationWarnsOfAnAnchorTheActiveLevelLacks)
{
  // The anchor is a named selection of another level only.
  LODObject &model = *GDocument->GetModel();
  // A copy of the active level. The selection is saved in the copy, so the active level stays
  // without it.
  ObjectData other(Level());
  Selection anchor(&other);
  anchor.Validate();
  anchor.SetFaceFlag(0, 1);
  anchor.SelectPointsFromFaces();
  other.SaveNamedSel("elsewhere", &anchor);
  int32_t added = model.AddLevel(other, 7.5f);
  ASSERT_GE(added, 0);
  ASSERT_LT(Level().FindNamedSel("elsewhere"), 0);
  int32_t steps = GComInt->GetStepCount();
  std::string warning = std::string("Selection \"elsewhere\"") + GStringRes.Get(273);
  // Answered in advance, because the click on OK inside the lambda does not return before the
  // message box is closed.
  _answers.AnswerMessageBox(warning.c_str(), IDOK);
  bool stillUp = false;
  EditorTests::WhenUp([&] {
    CNormAnimDlg *dialog = CurrentNormAnimDlg();
    if (!dialog) return false;
    HWND window = dialog->_hWnd;
    HWND lods = ::GetDlgItem(window, IDC_NORM_ANIM_LODS), list = ::GetDlgItem(window, IDC_NORM_ANIM_SELECTIONS);
    // An entry's item data holds its level index, so the level is found by that and not by its
    // place in the list.
    for (int i = 0, n = int(::SendMessageA(lods, LB_GETCOUNT, 0, 0)); i < n; ++i)
      if (::SendMessageA(lods, LB_GETITEMDATA, WPARAM(i), 0) == added) ::SendMessageA(lods, LB_SETCURSEL, WPARAM(i), 0);
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_NORM_ANIM_LODS, LBN_SELCHANGE), LPARAM(lods));
    ::SendMessageA(list, LB_SETCURSEL, WPARAM(::SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("elsewhere"))), 0);
    ::SendMessageA(::GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    // Read right after OK: the same dialog is still current and its window visible, so the warning
    // did not close it. Cancel then ends it and lets the command return.
    stillUp = CurrentNormAnimDlg() == dialog && ::IsWindowVisible(window);
    ::SendMessageA(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_NORMALIZE_ANIMATION);
  // Removed ahead of the checks, since a failed ASSERT leaves the test at once and the level would
  // stay in the model.
  model.DeleteLevel(added);
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back(), warning);
  EXPECT_TRUE(stillUp) << "the dialog waits for another choice";
  EXPECT_EQ(GComInt->GetStepCount(), steps);
}

namespace
{
// A tetrahedron (the bone "body") carrying a proxy triangle whose proxy vector (1, 0, 0)
// points along +x, as the match direction's own tests build it.
void BuildFigure(ObjectData &level)
{
  // Points 0 to 3 are the tetrahedron: the origin and one unit along each axis. Points 4 to 6 are
  // the proxy's triangle. Its sides from point 4, (0, 1, 0) and (0, 0, 2), lie in the plane x = 0,
  // and their cross product (2, 0, 0) points along +x.
  const Vector3P points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 2}};
  // first serves for the positions alone; the face corners and the weights below count from 0, so
  // the level has to come in without points or faces.
  int32_t first = level.ReservePoints(7);
  for (int32_t i = 0; i < 7; ++i) level.Point(first + i).SetPosition(points[i]);
  int32_t face = level.NewFace();
  level.Face(face).n = 3;
  for (int32_t k = 0; k < 3; ++k) level.Face(face).vs[k].point = 4 + k;
  Selection sel(&level);
  sel.Validate();
  // The bone takes all seven points, the proxy's three as well, so turning "body" carries the
  // proxy along.
  for (int32_t i = 0; i < 7; ++i) sel.SetPointWeight(i, 255);
  level.SaveNamedSel("body", &sel);
  // One Selection serves for all three names and is emptied between them; otherwise "-proxy" would
  // also contain the tetrahedron.
  sel.Clear();
  for (int32_t i = 4; i < 7; ++i) sel.SetPointWeight(i, 255);
  sel.SetFaceFlag(0, 1);
  level.SaveNamedSel("-proxy", &sel);
  sel.Clear();
  sel.SetPointWeight(0, 255);
  level.SaveNamedSel("-centre", &sel);
}
} // namespace

TEST_F(ToolDialogsTest, MatchDirectionTurnsAWalkAndKeepsItsNamesInTheProfile)
{
  // A walk along +x written by our own writer.
  ObjectData walk;
  BuildFigure(walk);
  // The phases stand at times 0, 0.25, 0.5 and 0.75, with the figure moved 0, 1, 2 and 3 along x.
  for (int32_t k = 0; k < 4; ++k)
  {
    AnimationPhase phase(&walk);
    phase.SetTime(0.25f * float(k));
    phase.Redefine(&walk);
    for (int32_t i = 0; i < walk.NPoints(); ++i) phase[i] = phase[i] + Vector3P(float(k), 0, 0);
    walk.AddAnimation(phase);
  }
  // A backup left by an earlier run is deleted, so the one compared below was made by this dialog.
  std::string source = EditorTests::WindowsPath(TempFileName("walk.rtm"));
  ::DeleteFileA((source + ".bak").c_str());
  ASSERT_EQ(walk.ExportRTM(source.c_str(), 0, 0), 0);
  std::string original = EditorTests::ReadFile(source);
  LODObject figure;
  BuildFigure(*figure.Active());
  ObjectData memory;
  BuildFigure(memory);
  figure.AddLevel(memory, 1e15f);
  *GDocument->GetModel() = figure;
  GConfig->SetString("-centre", 1030, false);

  // The fields name the selections that BuildFigure saved, and direction Z is 1 for a walk that so
  // far goes along +x. The click on the preview-only box turns it off, which enables the backup
  // box and lets OK write the file.
  EditorTests::WhenUp([&] {
    CMatchDirection *dialog = CurrentMatchDirection();
    if (!dialog) return false;
    HWND window = dialog->_hWnd;
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, IDC_MATCHDIR_BACKUP))) << "while only previewing";
    // The source is picked through "Browse".
    _answers.AnswerFileDialog(source.c_str());
    ::SendMessageA(::GetDlgItem(window, IDC_MATCHDIR_BROWSE), BM_CLICK, 0, 0);
    EXPECT_EQ(Text(window, IDC_MATCHDIR_SOURCE), source);
    ::SetDlgItemTextA(window, IDC_MATCHDIR_REF_PROXY, "-proxy");
    ::SetDlgItemTextA(window, IDC_MATCHDIR_Y_ROTATION, "body");
    ::SetDlgItemTextA(window, IDC_MATCHDIR_X_ROTATION, "body");
    ::SetDlgItemTextA(window, IDC_MATCHDIR_Y_CENTER, "-centre");
    ::SetDlgItemTextA(window, IDC_MATCHDIR_X_CENTER, "-centre");
    ::SetDlgItemTextA(window, IDC_MATCHDIR_DIR_Z, "1");
    ::SendMessageA(::GetDlgItem(window, IDC_MATCHDIR_PREVIEW_ONLY), BM_CLICK, 0, 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDC_MATCHDIR_BACKUP)));
    ::SendMessageA(::GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TOOLS_MATCH_DIRECTION);
  // The streamed front() is evaluated just when the check fails, which is when the list has an
  // entry to show.
  EXPECT_TRUE(_answers._asked.empty()) << _answers._asked.front();
  EXPECT_EQ(EditorTests::ReadFile(source + ".bak"), original) << "backed up";
  EXPECT_NE(EditorTests::ReadFile(source), original);
  ObjectData &m = *GDocument->GetModel()->Level(GDocument->GetModel()->FindLevelExact(1e15f));
  // In the first pose the proxy vector is (1, 0, 0), with a z of 0; after a turn by a right angle
  // its z has to be 1.
  Vector3P measured = MeasureProxyDirection(m, 0, Vector3P(1, 0, 0));
  EXPECT_NEAR(measured.z, 1, 1e-4f) << "the proxy points along +z now";

  // The names and the direction come back from the profile; the dialog is the same one.
  std::string refProxy, dirZ;
  // The second opening types nothing in: what its fields show was saved when the first was left
  // with OK.
  EditorTests::WhenUp([&] {
    CMatchDirection *dialog = CurrentMatchDirection();
    if (!dialog) return false;
    refProxy = Text(dialog->_hWnd, IDC_MATCHDIR_REF_PROXY);
    dirZ = Text(dialog->_hWnd, IDC_MATCHDIR_DIR_Z);
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TOOLS_MATCH_DIRECTION);
  EXPECT_EQ(refProxy, "-proxy");
  EXPECT_EQ(dirZ, "1");
  CString stored = theApp.GetProfileString("MATCHDIRCFG", "1187", "");
  EXPECT_STREQ(stored, "1.000000");
}
