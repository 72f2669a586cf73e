// The retopology items of the Structure popup in the running editor under Wine, with the
// cube open: the popup holds them (shell_retopology_menu.bmp), Carve's box without a
// selected face, the Split / Hole dialog driven as the user meets it (its spin, its range
// check, its values kept for the next time; shell_retopology.bmp), Remove, Make convex on
// the cube's corners, and Find Non-Convex points and Convexity Fine Tune on a dented face,
// each one undoable step.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using EditorTests::WhenUp;

HWND SplitHoleDialog()
{
  for (HWND window = ::FindWindowExA(nullptr, nullptr, "#32770", "Split / Hole face"); window;
       window = ::FindWindowExA(nullptr, window, "#32770", "Split / Hole face"))
    if (::IsWindowVisible(window) && ::GetDlgItem(window, IDC_SPLIT_HOLE_POINTS)) return window;
  return nullptr;
}

std::string Points(HWND dialog)
{
  char text[32] = {};
  ::GetDlgItemTextA(dialog, IDC_SPLIT_HOLE_POINTS, text, sizeof text);
  return text;
}

// A click of the spin's arrow as the dialog hears it: delta 1 steps down, -1 up.
void Spin(HWND dialog, int delta)
{
  NMUPDOWN change = {};
  change.hdr = {::GetDlgItem(dialog, IDC_SPLIT_HOLE_SPIN), IDC_SPLIT_HOLE_SPIN, UDN_DELTAPOS};
  change.iDelta = delta;
  ::SendMessageA(dialog, WM_NOTIFY, IDC_SPLIT_HOLE_SPIN, reinterpret_cast<LPARAM>(&change));
}

void Click(HWND dialog, int id)
{
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

// Checks the radio button of a group, as a click does.
void Choose(HWND dialog, int first, int last, int id)
{
  ::CheckRadioButton(dialog, first, last, id);
}

std::string Bytes(const LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  LODObject::SaveData(out, true, model, false);
  return out.str();
}
} // namespace

class RetopologyTest : public CubeFrontViewTest
{
protected:
  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    _original = Bytes(*GDocument->GetModel());
  }
  // Selects the face with its points.
  static void SelectFace(int32_t face)
  {
    Selection &sel = *Level().GetSelection();
    sel.Clear();
    sel.SetFaceFlag(face, 1);
    const auto &f = Level().Face(face);
    for (int32_t k = 0; k < f.n; ++k) sel.SetPointSelected(f.vs[k].point, true);
  }
  // Face 0 selected and split into two triangles, the corner of the later triangle that
  // the earlier lacks moved behind the earlier's plane: a concave pair, where the history
  // starts (as when such a model is opened). Gives the two triangles.
  static std::vector<int32_t> DentedPair()
  {
    SelectFace(0);
    Level().Triangulate(false);
    std::vector<int32_t> pair;
    for (int32_t f = 0; f < Level().NFaces(); ++f)
      if (Level().GetSelection()->FaceSelected(f)) pair.push_back(f);
    if (pair.size() != 2) return pair;
    FaceT earlier(&Level(), pair[0]);
    Vector3P normal;
    earlier.CalculateNormal(normal);
    const FaceRecord &later = Level().Face(pair[1]);
    for (int32_t k = 0; k < later.n; ++k)
      if (!earlier.ContainsPoint(later.vs[k].point))
      {
        PointRecord &corner = Level().Point(later.vs[k].point);
        corner.SetPosition(corner.Position() - normal * (0.5f / normal.Size()));
      }
    GComInt->Reset(GDocument->GetModel());
    return pair;
  }
  // Whether a point of one face lies behind the other's plane.
  static bool Concave(int32_t f, int32_t g)
  {
    FaceT face(&Level(), f), other(&Level(), g);
    Vector3P normal;
    face.CalculateNormal(normal);
    for (int32_t k = 0; k < other.N(); ++k)
      if (normal.Dot(other.Position(k) - face.Position(0)) < -1e-3f * normal.Size()) return true;
    return false;
  }
  std::string LastAsked() const { return _answers._asked.empty() ? std::string() : _answers._asked.back(); }
  // Runs the frame's command while the step drives the split / hole dialog; a step that
  // finds no dialog for 20 s cancels, so a failing test ends.
  void RunSplitHole(std::function<void(HWND)> drive)
  {
    _answers._showUnscriptedDialogs = true;
    bool done = false;
    DWORD deadline = ::GetTickCount() + 20000;
    WhenUp([&] {
      HWND dialog = SplitHoleDialog();
      if (!dialog) return int(::GetTickCount() - deadline) > 0;
      drive(dialog);
      return done = true;
    });
    _driver.Command(ID_EDIT_SPLIT_HOLE);
    EditorTests::ForgetStep();
    if (HWND left = SplitHoleDialog()) ::SendMessageA(left, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(done) << "the dialog came up";
    _driver.Pump();
  }
  std::string _original;
};

TEST_F(RetopologyTest, TheStructurePopupEndsWithTheRetopologyItems)
{
  HMENU structure = EditorTests::MainPopup(GMainFrame->_hWnd, "&Structure");
  ASSERT_NE(structure, nullptr);
  const int count = ::GetMenuItemCount(structure);
  ASSERT_GT(count, 7);
  const struct
  {
    UINT id;
    const char *text;
  } items[] = {{0, ""},
               {ID_EDIT_SPLIT_HOLE, "Split  / Hole"},
               {ID_RETOPO_CARVE, "Carve"},
               {ID_RETOPO_REMOVE_POINTS, "Remove"},
               {ID_RETOPO_FIND_NON_CONVEX, "Find Non-Convex points"},
               {ID_RETOPO_MAKE_CONVEX, "Make convex "},
               {ID_RETOPO_CONVEXITY_FINE_TUNE, "Convexity Fine Tune"}};
  for (int i = 0; i < 7; ++i)
  {
    const int position = count - 7 + i;
    char text[64] = {};
    ::GetMenuStringA(structure, UINT(position), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(::GetMenuItemID(structure, position), items[i].id) << position;
    EXPECT_EQ(std::string(text), items[i].text) << position;
  }
  EXPECT_TRUE(::GetMenuState(structure, UINT(count - 7), MF_BYPOSITION) & MF_SEPARATOR);

  // Opened with nothing selected, the items that need selected faces are greyed; Carve
  // stays, to say what it needs, and Remove with it. The picture shows the popup open.
  std::set<UINT> greyed;
  WhenUp([&] {
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu) return false;
    for (const auto &item : items)
      if (item.id && (::GetMenuState(structure, item.id, MF_BYCOMMAND) & MF_GRAYED)) greyed.insert(item.id);
    ::RedrawWindow(menu, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::GdiFlush();
    ::Sleep(100);
    RECT shot;
    ::GetWindowRect(menu, &shot);
    EXPECT_TRUE(SaveScreenShot(shot, "shell_retopology_menu.bmp"));
    ::EndMenu();
    return true;
  });
  RECT frame;
  ::GetWindowRect(GMainFrame->_hWnd, &frame);
  ::TrackPopupMenu(structure, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, frame.left + 40, frame.top + 40, 0,
                   GMainFrame->_hWnd, nullptr);
  EditorTests::ForgetStep();
  for (const auto &item : items)
    if (item.id)
    {
      const bool needsFaces = item.id != ID_RETOPO_CARVE && item.id != ID_RETOPO_REMOVE_POINTS;
      EXPECT_EQ(greyed.count(item.id) != 0, needsFaces) << item.text;
    }
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "opening the popup runs nothing";
}

TEST_F(RetopologyTest, CarveWithoutASelectedFaceShowsItsBoxAndAddsNoStep)
{
  size_t asked = _answers._asked.size();
  _driver.Command(ID_RETOPO_CARVE);
  ASSERT_EQ(_answers._asked.size(), asked + 1);
  EXPECT_NE(LastAsked().find("One or more faces should be selected. Carve will combine"), std::string::npos)
      << LastAsked();
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  EXPECT_EQ(Bytes(*GDocument->GetModel()), _original);

  SelectFace(0);
  _driver.Command(ID_RETOPO_CARVE);
  EXPECT_EQ(_answers._asked.size(), asked + 1) << "no box with a selected face";
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Carve");
}

TEST_F(RetopologyTest, SplitHoleDialogClampsItsCountChecksItsRangeAndKeepsItsValues)
{
  SelectFace(0);
  const int32_t faces = Level().NFaces(), points = Level().NPoints();
  std::string first, afterDown, afterUp;
  bool splitChecked = false, direction1Checked = false, stayedUp = false;
  size_t asked = _answers._asked.size();
  RunSplitHole([&](HWND dialog) {
    first = Points(dialog);
    splitChecked = ::IsDlgButtonChecked(dialog, IDC_SPLIT_HOLE_SPLIT) == BST_CHECKED;
    direction1Checked = ::IsDlgButtonChecked(dialog, IDC_SPLIT_HOLE_DIRECTION1) == BST_CHECKED;
    Spin(dialog, 1);
    afterDown = Points(dialog);
    ::SetDlgItemTextA(dialog, IDC_SPLIT_HOLE_POINTS, "101");
    Spin(dialog, -1);
    afterUp = Points(dialog);
    // 101 typed is refused at OK: the dialog stays with the message.
    ::SetDlgItemTextA(dialog, IDC_SPLIT_HOLE_POINTS, "101");
    Click(dialog, IDOK);
    stayedUp = ::IsWindowVisible(dialog) != FALSE;
    ::SetDlgItemTextA(dialog, IDC_SPLIT_HOLE_POINTS, "6");
    Choose(dialog, IDC_SPLIT_HOLE_HOLE, IDC_SPLIT_HOLE_SPLIT, IDC_SPLIT_HOLE_HOLE);
    Choose(dialog, IDC_SPLIT_HOLE_DIRECTION1, IDC_SPLIT_HOLE_DIRECTION3, IDC_SPLIT_HOLE_DIRECTION3);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    ::Sleep(100);
    RECT shot;
    ::GetWindowRect(dialog, &shot);
    EXPECT_TRUE(SaveScreenShot(shot, "shell_retopology.bmp"));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(first, "3");
  EXPECT_TRUE(splitChecked) << "split is the first mode";
  EXPECT_TRUE(direction1Checked);
  EXPECT_EQ(afterDown, "3") << "down from 3 stays 3";
  EXPECT_EQ(afterUp, "100") << "up from 101 is clamped";
  EXPECT_TRUE(stayedUp);
  ASSERT_EQ(_answers._asked.size(), asked + 1) << "the range message";
  // A hole of 6 points in the quad: the quad goes, 6 faces join the ring to its corners.
  EXPECT_EQ(GComInt->GetLastActionName(), "Split / hole");
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(Level().NFaces(), faces - 1 + 6);
  EXPECT_EQ(Level().NPoints(), points + 6);

  // The next time the dialog shows the values of the last; Cancel adds no step.
  std::string again;
  bool holeChecked = false, direction3Checked = false;
  RunSplitHole([&](HWND dialog) {
    again = Points(dialog);
    holeChecked = ::IsDlgButtonChecked(dialog, IDC_SPLIT_HOLE_HOLE) == BST_CHECKED;
    direction3Checked = ::IsDlgButtonChecked(dialog, IDC_SPLIT_HOLE_DIRECTION3) == BST_CHECKED;
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(again, "6");
  EXPECT_TRUE(holeChecked);
  EXPECT_TRUE(direction3Checked);
  EXPECT_EQ(GComInt->GetStepCount(), 1);

  // Undo gives the cube back.
  GComInt->Undo();
  EXPECT_EQ(Bytes(*GDocument->GetModel()), _original);
}

TEST_F(RetopologyTest, MakeConvexOnTheCubesCornersIsOneUndoableStep)
{
  Level().GetSelection()->SelectAll();
  _driver.Command(ID_RETOPO_MAKE_CONVEX);
  EXPECT_EQ(GComInt->GetLastActionName(), "Make Convex");
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(Level().NPoints(), 8);
  EXPECT_EQ(Level().NFaces(), 6);
  for (int32_t f = 0; f < Level().NFaces(); ++f) EXPECT_EQ(Level().Face(f).n, 4) << "face " << f;
  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(Bytes(*GDocument->GetModel()), _original);
}

TEST_F(RetopologyTest, FindNonConvexPointsSelectsTheDentsPointsAsOneStep)
{
  std::vector<int32_t> pair = DentedPair();
  ASSERT_EQ(pair.size(), 2u);
  ASSERT_TRUE(Concave(pair[0], pair[1]));
  const std::string dented = Bytes(*GDocument->GetModel());
  _driver.Command(ID_RETOPO_FIND_NON_CONVEX);
  EXPECT_EQ(GComInt->GetLastActionName(), "Find non-convex points");
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  const Selection &sel = *Level().GetSelection();
  EXPECT_GT(sel.NPoints(), 0) << "the dent's points";
  for (int32_t p = 0; p < Level().NPoints(); ++p)
    if (sel.PointSelected(p))
      EXPECT_TRUE(FaceT(&Level(), pair[0]).ContainsPoint(p) || FaceT(&Level(), pair[1]).ContainsPoint(p)) << p;
  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(Bytes(*GDocument->GetModel()), dented);
}

TEST_F(RetopologyTest, ConvexityFineTuneTurnsTheDentsDiagonalAsOneStep)
{
  std::vector<int32_t> pair = DentedPair();
  ASSERT_EQ(pair.size(), 2u);
  const std::string dented = Bytes(*GDocument->GetModel());
  const int32_t points = Level().NPoints();
  _driver.Command(ID_RETOPO_CONVEXITY_FINE_TUNE);
  EXPECT_EQ(GComInt->GetLastActionName(), "Make Convex");
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(Level().NPoints(), points);
  // No selected face has a neighbour behind its plane any more.
  std::vector<int32_t> selected;
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    if (Level().GetSelection()->FaceSelected(f)) selected.push_back(f);
  EXPECT_FALSE(selected.empty());
  for (int32_t f : selected)
    for (int32_t g : selected)
      if (f != g) EXPECT_FALSE(Concave(f, g)) << f << " " << g;
  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(Bytes(*GDocument->GetModel()), dented);
}

TEST_F(RetopologyTest, RemoveTakesTheSelectedPointWithItsFaces)
{
  const int32_t points = Level().NPoints();
  Level().GetSelection()->SetPointSelected(0, true);
  _driver.Command(ID_RETOPO_REMOVE_POINTS);
  EXPECT_EQ(GComInt->GetLastActionName(), "Remove points");
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(Level().NPoints(), points - 1);
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    for (int32_t k = 0; k < Level().Face(f).n; ++k) EXPECT_LT(Level().Face(f).vs[k].point, points - 1);
  GComInt->Undo();
  EXPECT_EQ(Bytes(*GDocument->GetModel()), _original);
}
