// The shape tools in the running editor under Wine, with the cube open: Extrude in the
// extrude bar's segments, Bevel through its dialog (slider and edit in step, Preview that
// puts the level back, OK as one step), Flatten Points onto the view plane and Unwrap
// structure, each one undoable step of its action. Leaves shell_unwrap.bmp, the cube laid
// out flat.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"
#include "model/faceT.hpp"

#include "shell/view/morphek2View.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/shapeToolsFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
using ShapeToolsTests::Text;

void Click(HWND dialog, int id)
{
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

// The active level's points and faces as text (the selection, which the test sets
// outside the history, is left out).
std::string Geometry()
{
  const ObjectData &level = *GDocument->GetModel()->Active();
  std::ostringstream out;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    const Vector3P &p = level.Point(i).Position();
    out << p.x << ' ' << p.y << ' ' << p.z << ';';
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    out << '|';
    for (int32_t j = 0; j < face.n; ++j) out << face.vs[j].point << ' ';
  }
  return out.str();
}
} // namespace

class ShapeToolsTest : public CubeDialogTest
{
protected:
  void SelectFaces(std::initializer_list<int32_t> faces)
  {
    Selection &sel = *Level().GetSelection();
    sel.Clear();
    for (int32_t face : faces)
    {
      sel.SetFaceFlag(face, 1);
      FaceT f(&Level(), face);
      for (int32_t v = 0; v < f.N(); ++v) sel.SetPointSelected(f.GetPoint(v), true);
    }
  }
  void SelectAllFaces() { Level().GetSelection()->SelectAll(); }
  void Undo()
  {
    _driver.Command(ID_EDIT_UNDO);
    _driver.Pump();
  }
};

TEST_F(ShapeToolsTest, ExtrudeAndShapeTakeTheSegmentsOfTheBar)
{
  HWND bar = GMainFrame->_bars._extrude._hWnd;
  ASSERT_NE(bar, nullptr);
  ::SetDlgItemTextA(bar, IDC_EXTRUDE_SEGMENTS, "3");
  SelectFaces({0});
  std::string before = Geometry();
  int32_t points = Level().NPoints(), faces = Level().NFaces(), steps = GComInt->GetStepCount();
  _driver.Command(ID_SHAPE_EXTRUDE);
  _driver.Pump();
  // One quad in 3 segments: a ring of 4 copies and 4 side quads each.
  EXPECT_EQ(Level().NPoints(), points + 12);
  EXPECT_EQ(Level().NFaces(), faces + 12);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Extrude");
  Undo();
  EXPECT_EQ(Geometry(), before) << "Undo takes the extrusion back";

  // Shape first adds the reversed copy of the face on its points, which closes the solid.
  SelectFaces({0});
  _driver.Command(ID_SHAPE_SHAPE);
  _driver.Pump();
  EXPECT_EQ(Level().NPoints(), points + 12);
  EXPECT_EQ(Level().NFaces(), faces + 12 + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Shape");
}

TEST_F(ShapeToolsTest, BevelSliderAndEditFollowEachOtherAndPreviewPutsTheLevelBack)
{
  SelectAllFaces();
  std::string before = Geometry();
  int32_t steps = GComInt->GetStepCount();
  std::string slid, previewed, afterPreview;
  int typedPosition = 0, rangeMax = 0;
  Drive(ID_BEVEL, "Bevel", IDC_BEVEL_SLIDER, [&](HWND dialog) {
    HWND slider = ::GetDlgItem(dialog, IDC_BEVEL_SLIDER), edit = ::GetDlgItem(dialog, IDC_BEVEL_STRENGTH);
    rangeMax = int(::SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
    ::SendMessageA(slider, TBM_SETPOS, TRUE, 250);
    ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 250), LPARAM(slider));
    slid = Text(dialog, IDC_BEVEL_STRENGTH);
    ::SetFocus(edit);
    ::SetWindowTextA(edit, "0,5");
    typedPosition = int(::SendMessageA(slider, TBM_GETPOS, 0, 0));
    Click(dialog, IDC_BEVEL_PREVIEW);
    afterPreview = Geometry();
  }, IDCANCEL);
  EXPECT_EQ(rangeMax, 1000) << "a strength of 0 opens on the range -1;1";
  EXPECT_EQ(slid, "0.250");
  EXPECT_EQ(typedPosition, 500) << "the typed 0,5 moves the slider";
  EXPECT_EQ(afterPreview, before) << "Preview puts the level back";
  EXPECT_EQ(Geometry(), before) << "Cancel changes nothing";
  EXPECT_EQ(GComInt->GetStepCount(), steps);

  // OK bevels with the typed strength: every corner of the cube goes to the meeting point
  // of its three offset planes, 0.1 from each of them.
  std::vector<Vector3P> corners;
  for (int32_t i = 0; i < Level().NPoints(); ++i) corners.push_back(Level().Point(i).Position());
  Drive(ID_BEVEL, "Bevel", IDC_BEVEL_SLIDER, [&](HWND dialog) {
    ::SetDlgItemTextA(dialog, IDC_BEVEL_STRENGTH, "0.1");
  }, IDOK);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Bevel");
  EXPECT_NE(Geometry(), before);
  ASSERT_EQ(Level().NPoints(), int32_t(corners.size()));
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    EXPECT_NEAR((Level().Point(i).Position() - corners[i]).Size(), 0.1f * std::sqrt(3.0f), 1e-4f) << "corner " << i;
  Undo();
  EXPECT_EQ(Geometry(), before);
}

TEST_F(ShapeToolsTest, FlattenPointsOntoTheViewPlane)
{
  SelectAllFaces();
  int32_t steps = GComInt->GetStepCount();
  int checkedMode = -1;
  Drive(ID_SHAPE_FLATTEN_POINTS, "Flatten Points", IDC_FLATTEN_VIEW, [&](HWND dialog) {
    for (int id = IDC_FLATTEN_FRONT; id <= IDC_FLATTEN_FITTED; ++id)
      if (::IsDlgButtonChecked(dialog, id) == BST_CHECKED) checkedMode = id;
  }, IDOK);
  EXPECT_EQ(checkedMode, IDC_FLATTEN_VIEW) << "the view plane is the first choice";
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "FlattenPoints");
  CMorphek2View *view = CMorphek2View::GetActiveView();
  ASSERT_NE(view, nullptr);
  view->UpdateMatrices();
  Vector3P forward = view->_matrices.forward;
  float first = forward.Dot(Level().Point(0).Position());
  for (int32_t i = 1; i < Level().NPoints(); ++i)
    EXPECT_NEAR(forward.Dot(Level().Point(i).Position()), first, 1e-4f) << "point " << i << " lies in the view plane";
}

TEST_F(ShapeToolsTest, UnwrapLaysTheCubeOutFlat)
{
  SelectAllFaces();
  int32_t steps = GComInt->GetStepCount();
  _driver.Command(ID_SHAPE_UNWRAP);
  _driver.Pump();
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Unwrap Structure");
  EXPECT_GT(Level().NPoints(), 8) << "the net is cut along seams";
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    EXPECT_NEAR(Level().Point(i).Position().y, 0.0f, 1e-3f) << "point " << i;

  // The net faces -y: seen from below, centred and zoomed.
  _driver.Command(ViewBottom);
  _driver.Command(33077);
  ShootFrame("shell_unwrap.bmp");
}
