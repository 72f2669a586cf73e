// The UV editor window in the running editor under Wine: "UV Editor..." on a 4 x 4 grid with
// two UV sets; a scripted move, a handle scale and a snapped vertex drag each one undoable
// "Edit UVMap" step; a manual-transform preview changes nothing; Copy in one set or level
// and Paste in another through the system's clipboard; Unwrap after Delete; Ctrl in the
// filter, chosen by command and in the menu bar opened by keys; the F2, F12 and A popups
// driven by keys; the layout exported as EMF and ".WMF"; placement, alpha checker and
// short-cuts across reopening; the document's group colours in both colour modes; the
// background level option and a stored short-cut value of any size read as they are kept.
// Leaves uv_editor.bmp, uv_editor_filter_menu.bmp and uv_editor_black_on_white.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/drawing/colourGroups.hpp"
#include "document/handlers/lodCommands.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/uvSet.hpp"
#include "tools/uv/tests/uvFixtures.hpp"
#include "tools/uv/uvClipboard.hpp"

#include "shell/app/options.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/uveditor/dlgUVEditor.hpp"
#include "shell/uveditor/dlgUVExport.hpp"
#include "shell/uveditor/uvEditorRes.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int32_t Side = 4;

UVPair GridUV(int32_t face, int32_t k, float scale)
{
  int32_t x = face % Side, y = face / Side;
  // The grid's vertices run (x, y), (x, y + 1), (x + 1, y + 1), (x + 1, y).
  static const int32_t dx[4] = {0, 0, 1, 1}, dy[4] = {0, 1, 1, 0};
  return {scale * float(x + dx[k]) / Side, scale * float(y + dy[k]) / Side};
}

std::string TabText(HWND tabs, int index)
{
  char text[64] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  TabCtrl_GetItem(tabs, index, &item);
  return text;
}
// The item texts of a menu, each followed by '|' (separators give an empty text).
std::string MenuTexts(HMENU menu)
{
  std::string texts;
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
  {
    char text[128] = {};
    ::GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    texts += std::string(text) + "|";
  }
  return texts;
}

// Drives the menu loop that the next message opens as a user's keys would: a thread timer
// fires inside the loop, and each tick looks at the popups showing and posts keys to the
// loop. A move waits until its menu shows, walks down to the item at its position and then
// posts its key (VK_RIGHT opens a submenu, VK_RETURN chooses); a move without a key clicks
// the item, with Ctrl held when it asks (the loop makes Ctrl+Enter a line feed, which
// chooses nothing, so a user holding Ctrl clicks). The menu is ended when the moves get
// stuck, so that a fault fails the test instead of hanging it.
class MenuPilot
{
public:
  struct Move
  {
    HMENU menu;
    int position;
    WPARAM key;
    bool ctrl = false;
    // When set, a picture of the window and the popups showing, taken as the move's menu shows.
    const char *shot = nullptr;
  };

  MenuPilot(HWND owner, std::vector<Move> moves) : _owner(owner), _moves(std::move(moves))
  {
    _current = this;
    _timer = ::SetTimer(nullptr, 0, 30, &MenuPilot::Tick);
  }
  ~MenuPilot()
  {
    ::KillTimer(nullptr, _timer);
    _current = nullptr;
  }
  bool Done() const { return _next == _moves.size(); }
  // Runs open, which starts the menu loop, and pumps until the loop has ended. A window of
  // another program may take the activation and end the loop before the last move has
  // chosen; nothing was chosen then, so the menu is opened again and the moves start over, a
  // few times.
  bool Run(TestDriver &driver, const std::function<void()> &open)
  {
    for (_attempts = 1;; ++_attempts)
    {
      _ticks = 0;
      _next = 0;
      _seen.clear();
      open();
      driver.Pump();
      if (Done() || _attempts == 4) return Done();
      ::SetForegroundWindow(_owner);
    }
  }
  // Where the moves stood, for a failure's message.
  std::string Describe() const
  {
    return "move " + std::to_string(_next) + " of " + std::to_string(_moves.size()) + " after " +
           std::to_string(_ticks) + " ticks of attempt " + std::to_string(_attempts) + ", " +
           std::to_string(_lastShown) + " popups showing";
  }
  // The items of each move's menu as it showed, as MenuTexts gives them.
  const std::vector<std::string> &Seen() const { return _seen; }

private:
  // The menus of the popup windows showing; `area` grows by their rectangles.
  static std::vector<HMENU> ShownPopups(RECT &area)
  {
    struct Found
    {
      std::vector<HMENU> menus;
      RECT *area;
    } found{{}, &area};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
          char name[16] = {};
          ::GetClassNameA(window, name, sizeof name);
          if (std::string(name) == "#32768" && ::IsWindowVisible(window))
          {
            auto *found = reinterpret_cast<Found *>(list);
            found->menus.push_back(reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0)));
            RECT rect;
            ::GetWindowRect(window, &rect);
            ::UnionRect(found->area, found->area, &rect);
          }
          return TRUE;
        },
        LPARAM(&found));
    return found.menus;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    if (_current) _current->Step();
  }
  void Step()
  {
    if (Done() || ++_ticks > 100)
    {
      // Done: the chosen item ended the loop already; stuck: end it.
      ::EndMenu();
      return;
    }
    const Move &move = _moves[_next];
    RECT area;
    ::GetWindowRect(_owner, &area);
    std::vector<HMENU> shown = ShownPopups(area);
    _lastShown = shown.size();
    if (std::find(shown.begin(), shown.end(), move.menu) == shown.end()) return;
    if (_seen.size() == _next)
    {
      _seen.push_back(MenuTexts(move.menu));
      if (move.shot)
      {
        EXPECT_TRUE(SaveScreenShot(area, move.shot));
      }
    }
    if (move.key == 0)
    {
      RECT item{};
      if (!::GetMenuItemRect(nullptr, move.menu, UINT(move.position), &item)) return;
      // The loop reads a click's point in screen coordinates.
      POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
      ::SetCursorPos(at.x, at.y);
      if (move.ctrl) EditorTests::SetKey(VK_CONTROL, true);
      ++_next;
      ::PostMessageA(_owner, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
      ::PostMessageA(_owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
      ::PostMessageA(_owner, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
      return;
    }
    if (::GetMenuState(move.menu, UINT(move.position), MF_BYPOSITION) & MF_HILITE)
    {
      ++_next;
      ::PostMessageA(_owner, WM_KEYDOWN, move.key, 0);
    }
    else
      ::PostMessageA(_owner, WM_KEYDOWN, VK_DOWN, 0);
  }

  static inline MenuPilot *_current = nullptr;
  HWND _owner;
  std::vector<Move> _moves;
  std::vector<std::string> _seen;
  size_t _next = 0;
  int _ticks = 0;
  int _attempts = 0;
  size_t _lastShown = 0;
  UINT_PTR _timer = 0;
};
} // namespace

class UVEditorAppTest : public CubeFrontViewTest
{
protected:
  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    // The cube's faces make way for a grid: set 0 spans 0..1, set 1 half of it.
    ObjectData &level = Level();
    for (int32_t f = level.NFaces() - 1; f >= 0; --f) level.DeleteFace(f);
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    UVQuadGridLevel(level, Side, [](int32_t, int32_t) { return 0.0f; });
    level.AddUVSet(1);
    level.SetActiveUVSet(0);
    for (int32_t s = 0; s < 2; ++s)
      for (int32_t f = 0; f < level.NFaces(); ++f)
        for (int32_t k = 0; k < 4; ++k) level.GetUVSetAt(s)->SetUV(k, f, GridUV(f, k, s == 0 ? 1.0f : 0.5f));
    for (int32_t f = 0; f < level.NFaces(); ++f) FaceT(&level, f).SetTexture(f < 8 ? "tex\\a.paa" : "tex\\b.paa");
    GComInt->Reset(GDocument->GetModel());
    GDocument->RefreshAll();
  }
  void TearDown() override
  {
    if (DlgUVEditor *window = GetUVEditorWindow().Window()) window->DestroyWindow();
    _driver.Pump();
    CubeFrontViewTest::TearDown();
  }

  DlgUVEditor &Open()
  {
    _driver.Command(ID_TOOLS_UV_EDITOR);
    _driver.Pump();
    DlgUVEditor *window = GetUVEditorWindow().Window();
    EXPECT_NE(window, nullptr);
    return *window;
  }
  void Send(DlgUVEditor &w, UINT id)
  {
    ::SendMessageA(w._hWnd, WM_COMMAND, id, 0);
    _driver.Pump();
  }
  void Mouse(DlgUVEditor &w, UINT message, WPARAM flags, int32_t x, int32_t y)
  {
    ::SendMessageA(w.View()._hWnd, message, flags, MAKELPARAM(x, y));
  }
  void Drag(DlgUVEditor &w, POINT from, POINT to)
  {
    Mouse(w, WM_LBUTTONDOWN, MK_LBUTTON, from.x, from.y);
    Mouse(w, WM_MOUSEMOVE, MK_LBUTTON, (from.x + to.x) / 2, (from.y + to.y) / 2);
    Mouse(w, WM_MOUSEMOVE, MK_LBUTTON, to.x, to.y);
    Mouse(w, WM_LBUTTONUP, 0, to.x, to.y);
    _driver.Pump();
  }
  static POINT Pixel(DlgUVEditor &w, float u, float v)
  {
    int32_t x, y;
    w.View().State().ToPixel({u, v}, x, y);
    return {x, y};
  }
  // A picture of the window with every UV fitted in, drawn at once.
  void ShootFitted(DlgUVEditor &w, const char *file)
  {
    Send(w, ID_UV_FIT_UVS);
    ::RedrawWindow(w._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    _driver.Pump();
    RECT shot;
    ::GetWindowRect(w._hWnd, &shot);
    EXPECT_TRUE(SaveScreenShot(shot, file));
  }
  static UVPair LevelUV(int32_t set, int32_t face, int32_t k)
  {
    UVPair p{};
    Level().GetUVSetAt(set)->GetUV(p, k, face);
    return p;
  }
};

TEST_F(UVEditorAppTest, OpensOnTheGridAndEachDragIsOneUndoableStep)
{
  DlgUVEditor &w = Open();
  ASSERT_NE(w._hWnd, nullptr);
  EXPECT_TRUE(::IsWindowVisible(w._hWnd));
  EXPECT_EQ(EditorTests::WindowText(w._hWnd), "UV Editor");
  ASSERT_EQ(TabCtrl_GetItemCount(w.Tabs()), 2);
  EXPECT_EQ(TabText(w.Tabs(), 0), "UVSet 0");
  EXPECT_EQ(TabText(w.Tabs(), 1), "UVSet 1");
  EXPECT_EQ(TabCtrl_GetCurSel(w.Tabs()), 0);
  ASSERT_EQ(w.View().State().records.size(), 16u);
  Send(w, ID_UV_FIT_UVS);

  // A rubber band around face 0 selects it; nothing is recorded.
  int32_t steps = GComInt->GetStepCount();
  Drag(w, Pixel(w, -0.02f, -0.02f), Pixel(w, 0.27f, 0.27f));
  EXPECT_TRUE(w.View().State().records[0].IsFullySelected());
  EXPECT_FALSE(w.View().State().records[1].IsFullySelected());
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  EXPECT_TRUE(w.IsEnabled(ID_UV_DELETE));

  // A move from inside the frame: one "Edit UVMap" step, and undo puts the UVs back.
  POINT centre = Pixel(w, 0.125f, 0.125f);
  Drag(w, centre, {centre.x + 20, centre.y + 10});
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit UVMap");
  EXPECT_GT(LevelUV(0, 0, 0).u, 0.0f);
  EXPECT_EQ(LevelUV(0, 1, 2).u, 0.5f) << "face 1's far corner was not selected";
  Send(w, ID_UV_UNDO);
  EXPECT_EQ(LevelUV(0, 0, 0).u, 0.0f);
  EXPECT_EQ(w.View().State().records[0].uv[0][0], 0.0f) << "the window reloads after undo";
  EXPECT_TRUE(w.View().State().records[0].IsFullySelected()) << "masks carry over by face";

  // The right handle doubles the selection's width in one step.
  UVRect frame = w.View().State().FrameRect();
  int32_t midY = (frame.top + frame.bottom) / 2, width = frame.right - frame.left;
  Drag(w, {frame.right + 6, midY}, {frame.right + width + 6, midY});
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1) << "the undone step is replaced";
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit UVMap");
  EXPECT_NEAR(LevelUV(0, 0, 2).u - LevelUV(0, 0, 0).u, 0.5f, 0.02f);
  Send(w, ID_UV_UNDO);
  EXPECT_EQ(LevelUV(0, 0, 2).u, 0.25f);

  // Preview in the manual transform changes nothing.
  UVManualTransform offset;
  offset.u = 0.5f;
  w.ApplyManualTransform(offset, true);
  EXPECT_EQ(LevelUV(0, 0, 0).u, 0.0f);
  EXPECT_EQ(w.View().State().records[0].uv[0][0], 0.0f);
  w.ApplyManualTransform(offset, false);
  EXPECT_EQ(LevelUV(0, 0, 0).u, 0.5f);
  Send(w, ID_UV_UNDO);

  // The corner shared by faces 0, 1, 4 and 5 dragged with Ctrl snaps onto face 5's far
  // corner: one step, which undo reverts.
  POINT corner = Pixel(w, 0.25f, 0.25f), target = Pixel(w, 0.497f, 0.503f);
  Mouse(w, WM_LBUTTONDOWN, MK_LBUTTON, corner.x, corner.y);
  Mouse(w, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, target.x, target.y);
  Mouse(w, WM_LBUTTONUP, MK_CONTROL, target.x, target.y);
  _driver.Pump();
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit UVMap");
  EXPECT_EQ(LevelUV(0, 0, 2).u, 0.5f);
  EXPECT_EQ(LevelUV(0, 0, 2).v, 0.5f);
  EXPECT_EQ(LevelUV(0, 4, 3).u, 0.5f) << "the selected corners of the other faces went along";
  Send(w, ID_UV_UNDO);
  EXPECT_EQ(LevelUV(0, 0, 2).u, 0.25f);

  // The picture: the grid fitted, face 0 selected with its handles.
  ShootFitted(w, "uv_editor.bmp");
}

TEST_F(UVEditorAppTest, CopiesInOneSetPastesInTheOtherAndUnwrapsAfterDelete)
{
  DlgUVEditor &w = Open();
  ASSERT_NE(w._hWnd, nullptr);
  Send(w, ID_UV_SELECT_ALL);
  Send(w, ID_UV_COPY);
  EXPECT_TRUE(UVPasteAvailable());

  // The next set's tab: its UVs are half the first set's.
  Send(w, ID_UV_NEXT_SET);
  EXPECT_EQ(TabCtrl_GetCurSel(w.Tabs()), 1);
  EXPECT_EQ(Level().GetActiveUVSet()->GetId(), 1);
  EXPECT_EQ(w.View().State().records[5].uv[2][0], 0.25f);
  int32_t steps = GComInt->GetStepCount();
  Send(w, ID_UV_PASTE);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit UVMap");
  EXPECT_EQ(LevelUV(1, 5, 2).u, 0.5f) << "the first set's UVs arrive in the second";
  EXPECT_EQ(LevelUV(0, 5, 2).u, 0.5f);

  // Delete face 0's UVs: it is no longer shown; Unwrap from face 1 brings it back.
  Send(w, ID_UV_BREAK);
  for (UVFaceRecord &r : w.View().State().records) r.selMask = r.face == 0 ? 15u : 0u;
  w.View().State().UpdateSelBox();
  Send(w, ID_UV_DELETE);
  EXPECT_EQ(w.View().State().records.size(), 15u);
  for (UVFaceRecord &r : w.View().State().records) r.selMask = r.face == 1 ? 15u : 0u;
  w.View().State().UpdateSelBox();
  Send(w, ID_UV_UNWRAP);
  ASSERT_EQ(w.View().State().records.size(), 16u);
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit UVMap");
  // Face 0 unfolds beside face 1 as a unit square in the grid's UV scale.
  EXPECT_NEAR(LevelUV(1, 0, 2).u - LevelUV(1, 0, 0).u, 0.25f, 1e-4f);
}

// A clipboard held by another window cannot be opened: Copy says so; the other two steps'
// failures are told by their own messages, and Cut then keeps the faces.
TEST_F(UVEditorAppTest, CopyTellsWhichStepOfTheClipboardFailed)
{
  DlgUVEditor &w = Open();
  ASSERT_NE(w._hWnd, nullptr);
  Send(w, ID_UV_SELECT_ALL);
  size_t shown = w.View().State().records.size();
  HWND holder = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(::OpenClipboard(holder));
  _answers._asked.clear();
  Send(w, ID_UV_COPY);
  ::CloseClipboard();
  ::DestroyWindow(holder);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0], "OpenClipboard failed");

  const std::pair<Platform::ClipboardPut, const char *> cases[] = {
    {Platform::ClipboardPut::EmptyFailed, "EmptyClipboard failed"},
    {Platform::ClipboardPut::SetFailed, "SetClipboardData failed"},
  };
  for (const auto &[step, text] : cases)
  {
    _answers._asked.clear();
    Platform::FailNextClipboardPut(step);
    Send(w, ID_UV_CUT);
    ASSERT_EQ(_answers._asked.size(), 1u) << text;
    EXPECT_EQ(_answers._asked[0], text);
    EXPECT_EQ(w.View().State().records.size(), shown) << "a failed Cut deletes nothing";
  }
  _answers._asked.clear();
  Send(w, ID_UV_COPY);
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_TRUE(UVPasteAvailable());
}

TEST_F(UVEditorAppTest, CtrlAddsAFilterNameAndTheLayoutIsExported)
{
  DlgUVEditor &w = Open();
  ASSERT_NE(w._hWnd, nullptr);
  w.BuildFilterList();
  int32_t a = -1, b = -1;
  for (size_t i = 0; i < w.Entries().size(); ++i)
    if (w.Entries()[i].kind == UVFilterEntry::FaceTexture)
      (std::string(w.Entries()[i].name) == "tex\\a.paa" ? a : b) = int32_t(i);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // The texture folder holds no such pictures: each choice tells so and keeps the path.
  Send(w, UINT(UVFilterFirstCommand + a));
  ASSERT_EQ(w.Filter().size(), 1u);
  EXPECT_EQ(w.View().State().records.size(), 8u);
  EXPECT_EQ(EditorTests::WindowText(w._hWnd), "a.paa - UV Editor");
  EditorTests::SetKey(VK_CONTROL, true);
  Send(w, UINT(UVFilterFirstCommand + b));
  EditorTests::SetKey(VK_CONTROL, false);
  ASSERT_EQ(w.Filter().size(), 2u);
  EXPECT_EQ(w.View().State().records.size(), 16u);
  EXPECT_EQ(EditorTests::WindowText(w._hWnd), "a.paa+b.paa - UV Editor");
  EXPECT_FALSE(_answers._asked.empty()) << "Unable to load bitmap!";

  // The popups as they open: the filter's lists, the current filter's names, the view's
  // background textures; Create Material greyed without a material editor.
  HMENU bar = ::GetMenu(w._hWnd);
  HMENU filter = ::GetSubMenu(bar, 2), view = ::GetSubMenu(bar, 3);
  ::SendMessageA(w._hWnd, WM_INITMENUPOPUP, WPARAM(filter), 2);
  EXPECT_EQ(MenuTexts(::GetSubMenu(filter, 2)), "a.paa|b.paa|");
  EXPECT_EQ(MenuTexts(::GetSubMenu(filter, 3)), "") << "no materials";
  EXPECT_TRUE(::GetMenuState(filter, ID_UV_CREATE_MATERIAL, MF_BYCOMMAND) & MF_GRAYED);
  HMENU current = ::GetSubMenu(filter, ::GetMenuItemCount(filter) - 1);
  ::SendMessageA(w._hWnd, WM_INITMENUPOPUP, WPARAM(current), 10);
  EXPECT_EQ(MenuTexts(current), "a.paa|b.paa||None!|");
  ::SendMessageA(w._hWnd, WM_INITMENUPOPUP, WPARAM(view), 3);
  EXPECT_EQ(MenuTexts(view).substr(0, 67), "Browse Texture|Texture Lightness...|Alpha Checker||a.paa|b.paa||Bac");

  // The export at typed dimensions: an enhanced metafile, then ".WMF" a Windows one.
  EXPECT_STREQ(DlgUVExport::FilterText, "EMF|*.emf|WMF|*.wmf|");
  DlgUVExport::Settings() = UVExportSettings{};
  DlgUVExport::Settings().specifyDimensions = true;
  DlgUVExport::Settings().width = 1000;
  DlgUVExport::Settings().height = 500;
  std::string emf = EditorTests::WindowsPath(TempFileName("uv_layout.emf"));
  std::string wmf = EditorTests::WindowsPath(TempFileName("uv_layout.WMF"));
  _answers.AnswerFileDialog(emf.c_str());
  Send(w, ID_UV_EXPORT);
  HENHMETAFILE enhanced = ::GetEnhMetaFileA(emf.c_str());
  ASSERT_NE(enhanced, nullptr);
  ENHMETAHEADER header{};
  ::GetEnhMetaFileHeader(enhanced, sizeof header, &header);
  EXPECT_LE(header.rclBounds.right, 1000);
  EXPECT_LE(header.rclBounds.bottom, 500);
  EXPECT_GE(header.rclBounds.right, 990) << "the grid spans the whole width";
  ::DeleteEnhMetaFile(enhanced);
  _answers.AnswerFileDialog(wmf.c_str());
  Send(w, ID_UV_EXPORT);
  std::string bytes = EditorTests::ReadFile(wmf);
  ASSERT_GE(bytes.size(), 18u);
  EXPECT_EQ(uint8_t(bytes[0]), 1) << "a Windows metafile on disk";
  EXPECT_EQ(uint8_t(bytes[2]), 9) << "its header is 9 words";
  std::remove(TempFileName("uv_layout.emf").c_str());
  std::remove(TempFileName("uv_layout.WMF").c_str());
}

TEST_F(UVEditorAppTest, PlacementCheckerAndShortCutsSurviveReopening)
{
  DlgUVEditor &first = Open();
  ASSERT_NE(first._hWnd, nullptr);
  first.MoveWindow(70, 80, 420, 360);
  Send(first, ID_UV_ALPHA_CHECKER);
  EXPECT_TRUE(first.AlphaChecker());
  ACCEL key{FVIRTKEY | FCONTROL, 'U', ID_UV_UNWRAP};
  first.SetShortcutTable(&key, 1);
  Send(first, ID_UV_EXIT);
  EXPECT_EQ(GetUVEditorWindow().Window(), nullptr);

  DlgUVEditor &second = Open();
  ASSERT_NE(second._hWnd, nullptr);
  RECT rect;
  ::GetWindowRect(second._hWnd, &rect);
  EXPECT_EQ(rect.left, 70);
  EXPECT_EQ(rect.top, 80);
  EXPECT_EQ(rect.right, 490);
  EXPECT_EQ(rect.bottom, 440);
  EXPECT_TRUE(second.AlphaChecker());
  EXPECT_TRUE(second.Filter().empty()) << "a fresh window";
  std::vector<AccelEntry> table = CopyAcceleratorTable(second.GetDefaultAccelerator());
  ASSERT_EQ(table.size(), 1u);
  // The default table comes back and the stored keys go.
  second.SetShortcutTable(nullptr, 0);
  EXPECT_GT(CopyAcceleratorTable(second.GetDefaultAccelerator()).size(), 30u);
  Send(second, ID_UV_ALPHA_CHECKER);
}

TEST_F(UVEditorAppTest, StoredOptionsAndKeysAreReadAsTheyAreKept)
{
  // A check option holds "On" when set.
  GOptions->SetString("On", DlgUVEditor::OptShowBackgroundInUV, false);
  // Two keys and one byte more: the whole entries count.
  const uint8_t keys[13] = {FVIRTKEY | FCONTROL, 0, 'U', 0, ID_UV_UNWRAP & 255, ID_UV_UNWRAP >> 8,
                            FVIRTKEY | FCONTROL, 0, 'K', 0, ID_UV_MERGE & 255, ID_UV_MERGE >> 8, 7};
  GetApp()->WriteProfileBinary(DlgUVEditor::Section, "Hotkeys", keys, sizeof keys);
  DlgUVEditor &w = Open();
  GOptions->SetString("", DlgUVEditor::OptShowBackgroundInUV, false);
  ASSERT_NE(w._hWnd, nullptr);
  EXPECT_TRUE(w.IsChecked(ID_UV_BACKGROUND_LOD)) << "option 1018 set";
  std::vector<AccelEntry> table = CopyAcceleratorTable(w.GetDefaultAccelerator());
  ASSERT_EQ(table.size(), 2u);
  w.SetShortcutTable(nullptr, 0);
}

TEST_F(UVEditorAppTest, FacesShowTheDocumentsGroupColoursInBothModes)
{
  // Face 5 in group 3, whose colour the user chose; face 6 in group 9 of the seeded colours.
  FaceT(&Level(), 5).SetFlagsMasked(0xF000, 3 << 12);
  FaceT(&Level(), 6).SetFlagsMasked(0xF000, 9 << 12);
  GDocument->_colourGroups.SetGroupColour(3, 0x0000FF);
  const ColourGroupPalette &palette = GDocument->_colourGroups;
  DlgUVEditor &w = Open();
  ASSERT_EQ(w.View().State().records.size(), 16u);
  EXPECT_EQ(w.View().State().records[0].color, 0u) << "group 0";
  EXPECT_EQ(w.View().State().records[5].color, 0x0000FFu);
  EXPECT_EQ(w.View().State().records[6].color, palette.Pen(9)) << "the views' colour, not one of its own";
  Send(w, ID_UV_BLACK_ON_WHITE);
  EXPECT_EQ(w.View().State().records[5].color, palette.Fill(3)) << "the light colours on white";
  EXPECT_EQ(w.View().State().records[6].color, palette.Fill(9));
  ShootFitted(w, "uv_editor_black_on_white.bmp");
  Send(w, ID_UV_BLACK_ON_WHITE);
  EXPECT_EQ(w.View().State().records[5].color, 0x0000FFu);
}

TEST_F(UVEditorAppTest, CopiesOnOneLevelPastesOnAnother)
{
  DlgUVEditor &w = Open();
  ASSERT_NE(w._hWnd, nullptr);
  LODObject &model = *GDocument->GetModel();
  float first = model.Resolution(model.ActiveIndex()), second = first + 0.5f;
  int32_t levels = model.NLevels();
  ASSERT_LT(model.FindLevelExact(second), 0);
  Send(w, ID_UV_SELECT_ALL);
  Send(w, ID_UV_COPY);
  ASSERT_TRUE(UVPasteAvailable());

  // A second level, a copy of the first, becomes active; its UVs are shrunk to a quarter.
  ASSERT_EQ(GComInt->Execute(new CILodInsert(second, first)), 0);
  _driver.Pump();
  ASSERT_EQ(model.NLevels(), levels + 1);
  ASSERT_EQ(model.Resolution(model.ActiveIndex()), second);
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    for (int32_t k = 0; k < 4; ++k) Level().GetUVSetAt(0)->SetUV(k, f, GridUV(f, k, 0.25f));
  // The history starts here, so that undo finds the shrunk UVs in its kept copy.
  GComInt->Reset(GDocument->GetModel());
  GDocument->RefreshAll();
  _driver.Pump();
  ASSERT_EQ(w.View().State().records.size(), 16u);
  EXPECT_EQ(w.View().State().records[5].uv[2][0], 0.125f) << "the window shows the new level";

  int32_t steps = GComInt->GetStepCount();
  Send(w, ID_UV_PASTE);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit UVMap");
  auto uvOf = [&](float resolution, int32_t face, int32_t k) {
    UVPair p{};
    model.Level(model.FindLevelExact(resolution))->GetUVSetAt(0)->GetUV(p, k, face);
    return p;
  };
  for (int32_t f : {0, 5, 15})
  {
    EXPECT_EQ(uvOf(second, f, 2).u, GridUV(f, 2, 1.0f).u) << "face " << f << " arrives on the new level";
    EXPECT_EQ(uvOf(second, f, 2).v, GridUV(f, 2, 1.0f).v) << "face " << f;
    EXPECT_EQ(uvOf(first, f, 2).u, GridUV(f, 2, 1.0f).u) << "the source level keeps face " << f;
  }
  EXPECT_EQ(w.View().State().records[5].uv[2][0], 0.5f);
  EXPECT_EQ(model.Resolution(model.ActiveIndex()), second) << "the paste stays on the target level";

  Send(w, ID_UV_UNDO);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  EXPECT_EQ(uvOf(second, 5, 2).u, 0.125f) << "undo reverts the target level";
  EXPECT_EQ(uvOf(first, 5, 2).u, 0.5f);
  EXPECT_EQ(w.View().State().records[5].uv[2][0], 0.125f);
}

TEST_F(UVEditorAppTest, CtrlInTheFilterMenuOpenedByKeysAddsAName)
{
  DlgUVEditor &w = Open();
  ASSERT_NE(w._hWnd, nullptr);
  HMENU bar = ::GetMenu(w._hWnd);
  HMENU filter = ::GetSubMenu(bar, 2), textures = ::GetSubMenu(filter, 2);
  // Alt+I opens "Filter"; down to "Main Textures", right into its list, then down to the
  // row and Enter, or a click on the row with or without Ctrl.
  enum Choice { Enter, Click, CtrlClick };
  auto choose = [&](int row, Choice how) {
    MenuPilot pilot(w._hWnd, {{filter, 2, VK_RIGHT},
                              {textures, row, how == Enter ? WPARAM(VK_RETURN) : WPARAM(0), how == CtrlClick,
                               how == CtrlClick ? "uv_editor_filter_menu.bmp" : nullptr}});
    EXPECT_TRUE(pilot.Run(_driver, [&] { ::SendMessageA(w._hWnd, WM_SYSCOMMAND, SC_KEYMENU, 'i'); }))
        << pilot.Describe();
    EditorTests::SetKey(VK_CONTROL, false);
    return pilot.Seen();
  };
  std::vector<std::string> seen = choose(0, Enter);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], "a.paa|b.paa|") << "the list is filled as the menu opens";
  ASSERT_EQ(w.Filter().size(), 1u);
  EXPECT_EQ(w.View().State().records.size(), 8u);
  EXPECT_EQ(EditorTests::WindowText(w._hWnd), "a.paa - UV Editor");

  choose(1, CtrlClick);
  ASSERT_EQ(w.Filter().size(), 2u);
  EXPECT_EQ(w.View().State().records.size(), 16u);
  EXPECT_EQ(EditorTests::WindowText(w._hWnd), "a.paa+b.paa - UV Editor");

  // Without Ctrl a click replaces the filter.
  choose(1, Click);
  ASSERT_EQ(w.Filter().size(), 1u);
  EXPECT_EQ(EditorTests::WindowText(w._hWnd), "b.paa - UV Editor");
}

TEST_F(UVEditorAppTest, TheKeysPopUpTexturesZoomAndAlign)
{
  DlgUVEditor &w = Open();
  ASSERT_NE(w._hWnd, nullptr);
  HMENU bar = ::GetMenu(w._hWnd);
  HMENU textures = ::GetSubMenu(::GetSubMenu(bar, 2), 2);
  HMENU points = ::GetSubMenu(::GetSubMenu(::GetSubMenu(bar, 1), ::GetMenuItemCount(::GetSubMenu(bar, 1)) - 1), 0);
  HMENU zoom = ::GetSubMenu(::GetSubMenu(bar, 3), ::GetMenuItemCount(::GetSubMenu(bar, 3)) - 1);
  ASSERT_EQ(::GetMenuItemID(points, 1), 33738u) << "Align > Points > Left";
  ASSERT_EQ(::GetMenuItemID(zoom, 12), UINT(ID_UV_ZOOM_200));
  // A key pressed in the view, as the accelerators see it.
  auto press = [&](WPARAM key, std::vector<MenuPilot::Move> moves) {
    MenuPilot pilot(w._hWnd, std::move(moves));
    EXPECT_TRUE(pilot.Run(_driver, [&] { ::PostMessageA(w.View()._hWnd, WM_KEYDOWN, key, 1); }))
        << "key " << key << ": " << pilot.Describe();
    _driver.Pump();
    return pilot.Seen();
  };

  // F2: the main textures' list; its second row filters by it.
  std::vector<std::string> seen = press(VK_F2, {{textures, 1, VK_RETURN}});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "a.paa|b.paa|");
  EXPECT_EQ(EditorTests::WindowText(w._hWnd), "b.paa - UV Editor");
  EXPECT_EQ(w.View().State().records.size(), 8u);
  Send(w, ID_UV_SHOW_ALL);
  ASSERT_EQ(w.View().State().records.size(), 16u);

  // F12: the zoom's list; 200 %.
  press(VK_F12, {{zoom, 12, VK_RETURN}});
  EXPECT_FLOAT_EQ(w.View().State().zoom, 2.0f);

  // A: the points' alignment; Left moves face 5's selected corners onto its smallest u in
  // one undoable step.
  for (UVFaceRecord &r : w.View().State().records) r.selMask = r.face == 5 ? 15u : 0u;
  w.View().State().UpdateSelBox();
  int32_t steps = GComInt->GetStepCount();
  seen = press('A', {{points, 1, VK_RETURN}});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].substr(0, 12), "Points|Left|");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit UVMap");
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(LevelUV(0, 5, k).u, 0.25f) << "corner " << k;
  EXPECT_EQ(LevelUV(0, 6, 0).u, 0.5f) << "face 6 was not selected";
  Send(w, ID_UV_UNDO);
  EXPECT_EQ(LevelUV(0, 5, 2).u, 0.5f);
}
