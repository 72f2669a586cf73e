// The simple mesh operations and the UV-set popup in the running editor under Wine, with
// the editor's own tools (no stand-ins): Triangulate on the cube and its undo, Check
// Faces, adding, renumbering and activating UV sets through the menu commands, and a
// guide line dragged in, and Neighbour Mapping refused for want of memory. Leaves
// shell_simple_commands.bmp and shell_face_graph_refused.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docIds.h"
#include "document/doc/menuState.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/uvSet.hpp"
#include "platform/pages.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using EditorTests::WhenUp;
} // namespace

class SimpleCommandsTest : public CubeFrontViewTest
{
protected:
  std::string Ids()
  {
    std::string text;
    for (const UVSetMenuItem &item : UVSetMenuItems(&Level())) text += item.text + (item.checked ? "* " : " ");
    return text;
  }
};

TEST_F(SimpleCommandsTest, TriangulateDoublesTheCubesFacesAndUndoRestoresThem)
{
  ASSERT_TRUE(GetEditingTools().simpleCommand.IsBuilt()) << "the editor fills it at start-up";
  Level().GetSelection()->SelectAll();
  int32_t faces = Level().NFaces();
  ASSERT_GT(faces, 0);
  _driver.Command(32923); // Triangulate backslash
  EXPECT_EQ(Level().NFaces(), 2 * faces);
  EXPECT_EQ(GComInt->GetLastActionName(), "Triangulate");
  _driver.Command(ID_EDIT_UNDO);
  EXPECT_EQ(Level().NFaces(), faces);
}

TEST_F(SimpleCommandsTest, CheckFacesLeavesItsNamedSelections)
{
  // One corner of a quad lifted off its plane.
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    if (Level().Face(f).n == 4)
    {
      PointRecord &p = Level().Point(Level().Face(f).vs[0].point);
      p.SetPosition(p.Position() + Vector3P(0.3f, 0.2f, 0.1f));
      break;
    }
  _driver.Command(32921); // Check Faces
  EXPECT_EQ(GComInt->GetLastActionName(), "Check Faces");
  EXPECT_GE(Level().FindNamedSel("* Non-planar faces"), 0);
}

TEST_F(SimpleCommandsTest, TheUVSetPopupAddsRenumbersAndActivates)
{
  EXPECT_EQ(Ids(), "Activate 0* ");
  int32_t steps = GComInt->GetStepCount();
  _driver.Command(ID_UVSET_ADD);
  EXPECT_EQ(Ids(), "Activate 0 Activate 1* ");
  EXPECT_EQ(GComInt->GetLastActionName(), "Add new UVSet");

  // Change ID: a text that is no integer of 0 or more asks again.
  _answers._showUnscriptedDialogs = true;
  int32_t asked = 0;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Please enter new ID for current UVSet");
    if (!dialog || !::IsWindowVisible(dialog)) return false;
    ::SetDlgItemTextA(dialog, IDC_INPUT_EDIT, ++asked == 1 ? "-4" : "7");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return asked == 2;
  });
  _driver.Command(ID_UVSET_CHANGE_ID);
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(GComInt->GetLastActionName(), "Change UVSet ID: 1->7");
  EXPECT_EQ(Ids(), "Activate 0 Activate 7* ");

  _driver.Command(ID_UVSET_ACTIVATE_FIRST); // set 0
  EXPECT_EQ(Ids(), "Activate 0* Activate 7 ");
  EXPECT_EQ(GComInt->GetLastActionName(), "Select UVSet 0 ");
  int32_t before = GComInt->GetStepCount();
  _driver.Command(ID_UVSET_ACTIVATE_FIRST + 5); // none: a beep, no step
  EXPECT_EQ(GComInt->GetStepCount(), before);
  _driver.Command(ID_UVSET_DELETE_ACTIVE); // set 0 stays
  EXPECT_EQ(GComInt->GetStepCount(), before);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 3);

  // The picture: the cube triangulated, a guide dragged in, the UV-set popup's state.
  Level().GetSelection()->SelectAll();
  _driver.Command(32923);
  _view->_guides.Set(60, 0, GuideLines::Horizontal);
  _view->_guides.Set(90, 0, GuideLines::Vertical);
  GDocument->RefreshViews(nullptr, 1);
  _driver.Pump();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_simple_commands.bmp"));
}

// Faces stacked on one edge make a face graph that grows with the square of their
// number: with less memory free than it needs, Neighbour Mapping says why in a box of
// its own and leaves the model and the history as they were.
TEST_F(SimpleCommandsTest, NeighbourMappingWhoseFaceGraphCannotBeHadTellsAndChangesNothing)
{
  ObjectData &level = Level();
  const FaceRecord first = level.Face(0);
  for (int32_t f = 0; f < 600; ++f)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face = first;
    if (f % 2) std::reverse(face.vs, face.vs + face.n);
  }
  level.GetSelection()->SelectAll();
  // The history starts here, so that a rollback finds the stacked faces in its kept copy.
  GComInt->Reset(GDocument->GetModel());
  int32_t faces = level.NFaces(), steps = GComInt->GetStepCount();
  std::string text;
  bool shot = false;
  // The box is the user's: shown, read, pictured and closed by its button.
  GScriptedAnswers = nullptr;
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  bool driven = EditorTests::DriveDialog([&] { _driver.Command(ID_MESH_SIMPLE_LAST); }, theApp._appName, // Neighbour Mapping
                                         {[&](HWND box) {
                                           char name[16] = {};
                                           ::GetClassNameA(box, name, sizeof name);
                                           if (std::string(name) != "#32770") return false;
                                           text = EditorTests::WindowText(::GetDlgItem(box, 0xFFFF));
                                           shot = EditorTests::ShootWindow(box, "shell_face_graph_refused.bmp");
                                           EditorTests::ClickButton(box, IDOK);
                                           return true;
                                         }});
  Platform::SetAvailableMemoryCeiling(0);
  GScriptedAnswers = &_answers;
  EXPECT_TRUE(driven);
  EXPECT_TRUE(shot);
  EXPECT_EQ(text, ObjectData::FaceGraphRefused);
  EXPECT_EQ(Level().NFaces(), faces) << "the rolled-back level holds every face";
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "nothing to undo";
}
