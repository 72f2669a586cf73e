// The document's items that had no tool of their own, in the running editor under Wine on
// the cube: Check Textures listing each missing texture and material once in the console
// (or saying that none is missing), Freeze Animation off without phases and toggling the
// frozen phase, Auto zooming every view to the drawing, the UV-set items off on set 0 and
// Change ID asking again until cancelled, the mapping items off while the cylindric
// mapping's dialog is up, a cylinder mapped by the cylindric tool, and Adapt Animation with
// its level chooser. Leaves shell_check_textures.bmp and shell_mapping.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docIds.h"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/app/options.hpp"
#include "shell/res/resource.h"
#include "shell/res/sideBars.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tools/texMappingDlg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
using EditorTests::WindowsPath;
using EditorTests::WindowText;

// The submenu of the popup whose text is given.
HMENU SubPopup(HMENU popup, const char *name)
{
  // Goes through the items by position, since an item that opens a submenu is found here by its
  // text. The whole text has to match, with any "&" in it. Null when there is no such item.
  for (int i = 0, count = ::GetMenuItemCount(popup); i < count; ++i)
  {
    char text[128] = {};
    ::GetMenuStringA(popup, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (std::string(text) == name)
      return ::GetSubMenu(popup, i);
  }
  return nullptr;
}

// The item's state when the user opens the popup.
UINT OpenedState(HMENU popup, UINT id)
{
  // A popup that was not found counts as a failure of its own. The greyed state returned with it
  // would otherwise satisfy the checks that expect an item to be off.
  if (!popup)
  {
    ADD_FAILURE() << "no popup for " << id;
    return MF_GRAYED;
  }
  ::SendMessageA(GMainFrame->_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
  // The frame sets its items when a popup is about to open, so the state is read after that
  // message. Without it the state could be the one from an earlier opening.
  return ::GetMenuState(popup, id, MF_BYCOMMAND);
}
} // namespace

// Adds to the cube fixture a click with the cylindric tool, which two of the tests need with
// different stages.
class DocumentItemsTest : public CubeFrontViewTest
{
protected:
  // The cylindric tool's click (the tool chosen) at the view's point (a part of its width
  // and height) while the stage drives the mapping dialog it opens.
  bool ClickCylindricTool(float x, float y, const std::function<void(HWND)> &stage)
  {
    RECT client;
    _view->GetClientRect(&client);
    // The parts are of the client area, with y counted downwards: in a view 400 wide and 200 high,
    // 0.5 and 0.25 give the point (200, 50), above the middle.
    LPARAM at = MAKELPARAM(int(float(client.right) * x), int(float(client.bottom) * y));
    _answers._showUnscriptedDialogs = true;
    // The button messages are sent, and the dialog opens modally from within them, so the stage
    // runs before they return. The result tells whether the dialog was driven.
    return EditorTests::DriveDialog(
        [&] {
          ::SendMessageA(_view->_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
          ::SendMessageA(_view->_hWnd, WM_LBUTTONUP, 0, at);
        },
        "Texture Mapping", {[&](HWND dialog) {
          // One look at the dialog is enough. The caller's function has to close it, by OK or
          // Cancel.
          stage(dialog);
          return true;
        }});
  }
};

// The search by command goes down into the submenus, and -1 is what it gives for an id that is
// nowhere in the menu.
TEST_F(DocumentItemsTest, TheNewItemsAreInTheMainMenu)
{
  HMENU bar = ::GetMenu(GMainFrame->_hWnd);
  for (UINT id : {ID_CHECK_TEXTURES, ID_FREEZE_ANIMATION, ID_VIEW_AUTO_CENTER_ZOOM})
    EXPECT_NE(::GetMenuState(bar, id, MF_BYCOMMAND), UINT(-1)) << id;
}

// Gives the faces one texture that exists and one that does not, the latter in two spellings, and
// one missing material. The second half takes the missing names away and expects a message box in
// place of the console.
TEST_F(DocumentItemsTest, CheckTexturesListsEachMissingNameOnceInTheConsole)
{
  std::string root = WindowsPath(TestFolder("vx_check_textures"));
  // An empty file is enough, since only its presence matters to the check.
  std::FILE *file = std::fopen((root + "\\here.paa").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  GOptions->SetString(root.c_str(), OptTexturePath, false);
  // Three faces are the least that cover each case: face 0 has the texture that exists, face 1 the
  // missing one and the material, face 2 the missing one in other capitals.
  ASSERT_GE(Level().NFaces(), 3);
  for (int32_t i = 0; i < Level().NFaces(); ++i)
  {
    FaceT face(&Level(), i);
    face.SetTexture(i == 0 ? "here.paa" : i % 2 ? "data\\gone.paa" : "DATA\\Gone.paa");
    face.SetMaterial(i == 1 ? "data\\gone.rvmat" : "");
  }
  int32_t steps = GComInt->GetStepCount();
  _answers._showUnscriptedDialogs = true;
  std::string shown;
  bool shot = false;
  EXPECT_TRUE(EditorTests::DriveDialog([&] { _driver.Command(ID_CHECK_TEXTURES); }, "Missing textures",
                                       {[&](HWND console) {
                                          // The text is taken before the console is cancelled,
                                          // while its control still exists.
                                          shown = WindowText(::GetDlgItem(console, 1307));
                                          shot = EditorTests::ShootWindow(console, "shell_check_textures.bmp");
                                          ::PostMessageA(console, WM_COMMAND, IDCANCEL, 0);
                                          return true;
                                        }}));
  // The material comes before the texture. Neither "here.paa" nor the second spelling of the
  // missing texture may appear.
  EXPECT_EQ(shown, "data\\gone.rvmat\r\ndata\\gone.paa\r\n") << "each name once, whatever its case";
  EXPECT_TRUE(shot);
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "no step";

  // Each face now has the texture that exists and no material, so nothing is missing any more.
  for (int32_t i = 0; i < Level().NFaces(); ++i)
  {
    FaceT(&Level(), i).SetTexture("here.paa");
    FaceT(&Level(), i).SetMaterial("");
  }
  // The message box goes back to the recorded answers and does not appear. The earlier entries are
  // cleared, so that the comparison sees this command's message alone.
  _answers._showUnscriptedDialogs = false;
  _answers._asked.clear();
  _driver.Command(ID_CHECK_TEXTURES);
  EXPECT_EQ(_answers._asked, std::vector<std::string>{"No missing textures and materials detected."});
}

// Takes the item through its conditions one at a time: no phases, phases but no current one, and
// then both.
TEST_F(DocumentItemsTest, FreezeAnimationIsOffWithoutPhasesAndFreezesTheCurrentPhase)
{
  HMENU tools = EditorTests::MainPopup(GMainFrame->_hWnd, "&Tools");
  // A current phase is set although the level has none, so the missing phases are the one reason
  // for the item to be off.
  GDocument->_currentPhase = 0;
  EXPECT_TRUE(OpenedState(tools, ID_FREEZE_ANIMATION) & MF_GRAYED) << "no phases";
  // One phase object is added twice, with its time changed in between, which gives the level two
  // phases.
  AnimationPhase phase(&Level());
  phase.Validate();
  Level().AddAnimation(phase);
  phase.SetTime(1);
  Level().AddAnimation(phase);
  ASSERT_EQ(Level().NAnimations(), 2);
  // -1 stands for no current phase. The phases exist now, so this is the other reason to be off.
  GDocument->_currentPhase = -1;
  EXPECT_TRUE(OpenedState(tools, ID_FREEZE_ANIMATION) & MF_GRAYED) << "no current phase";
  GDocument->_currentPhase = 1;
  UINT state = OpenedState(tools, ID_FREEZE_ANIMATION);
  EXPECT_FALSE(state & MF_GRAYED);
  EXPECT_FALSE(state & MF_CHECKED);
  // The first command freezes the current phase, 1, and the second releases it, leaving -1.
  _driver.Command(ID_FREEZE_ANIMATION);
  EXPECT_EQ(GDocument->_frozenPhase, 1);
  EXPECT_TRUE(OpenedState(tools, ID_FREEZE_ANIMATION) & MF_CHECKED);
  _driver.Command(ID_FREEZE_ANIMATION);
  EXPECT_EQ(GDocument->_frozenPhase, -1);
}

// The expected cameras are not written down as numbers. Each view's own Zoom to Drawing works them
// out first, from the same starting camera that Auto will meet.
TEST_F(DocumentItemsTest, AutoZoomsEveryViewToTheDrawing)
{
  _driver.Command(ID_VIEW_FOUR_VIEWS);
  _driver.Pump();
  std::vector<CMorphek2View *> views;
  // Each view looks beside the drawing; what its own Zoom to Drawing makes of that is
  // what Auto must give.
  std::vector<ViewCamera> beside, zoomed;
  for (CView *each : GDocument->GetViews())
    if (auto *view = dynamic_cast<CMorphek2View *>(each))
    {
      views.push_back(view);
      view->_view.target.x += 5;
      view->_view.target.y += 3;
      view->_view.zoom *= 3;
      beside.push_back(view->_view);
      view->OnZoomToDrawing();
      zoomed.push_back(view->_view);
      // The camera goes back to looking beside the drawing, so that Auto has to do the work again
      // and does not find it done.
      view->_view = beside.back();
    }
  // The loop above would pass over views of another kind, so the count makes sure that all four
  // took part.
  ASSERT_EQ(views.size(), 4u);
  _driver.Command(ID_VIEW_AUTO_CENTER_ZOOM);
  for (size_t i = 0; i < views.size(); ++i)
  {
    const ViewCamera &now = views[i]->_view;
    EXPECT_NEAR(now.target.x, zoomed[i].target.x, 1e-4f) << "view " << i;
    EXPECT_NEAR(now.target.y, zoomed[i].target.y, 1e-4f) << "view " << i;
    EXPECT_NEAR(now.zoom, zoomed[i].zoom, 1e-4f) << "view " << i;
    EXPECT_NEAR(now.distance, zoomed[i].distance, 1e-4f) << "view " << i;
    // Guards the comparison above: if Zoom to Drawing did nothing, both cameras would agree
    // without either having moved.
    EXPECT_TRUE(now.target.x != beside[i].target.x || now.target.y != beside[i].target.y ||
                now.zoom != beside[i].zoom || now.distance != beside[i].distance)
        << "view " << i << " moved";
  }
}

// The level starts on set 0, where neither item may be used. Adding a set makes set 1 the active
// one and turns both on.
TEST_F(DocumentItemsTest, TheUVSetItemsAreOffOnSetZeroAndChangeIdAsksUntilCancelled)
{
  HMENU uvSets = SubPopup(EditorTests::MainPopup(GMainFrame->_hWnd, "F&aces"), "UVSets");
  EXPECT_TRUE(OpenedState(uvSets, ID_UVSET_DELETE_ACTIVE) & MF_GRAYED);
  EXPECT_TRUE(OpenedState(uvSets, ID_UVSET_CHANGE_ID) & MF_GRAYED);
  _driver.Command(ID_UVSET_ADD);
  EXPECT_FALSE(OpenedState(uvSets, ID_UVSET_DELETE_ACTIVE) & MF_GRAYED);
  EXPECT_FALSE(OpenedState(uvSets, ID_UVSET_CHANGE_ID) & MF_GRAYED);

  int32_t steps = GComInt->GetStepCount();
  _answers._showUnscriptedDialogs = true;
  int32_t asked = 0;
  // The step is called for each prompt that comes up: it enters "-1" in the first and "x" in the
  // second, which are both refused, and cancels the third.
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Please enter new ID for current UVSet");
    if (!dialog || !::IsWindowVisible(dialog)) return false;
    ++asked;
    if (asked == 3)
    {
      ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
      return true;
    }
    ::SetDlgItemTextA(dialog, IDC_INPUT_EDIT, asked == 1 ? "-1" : "x");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    // False keeps the step in force for the next prompt. Only the cancelled one ends it.
    return false;
  });
  _driver.Command(ID_UVSET_CHANGE_ID);
  // The step refers to the counter above, so it is dropped even if it never got to its end.
  EditorTests::ForgetStep();
  EXPECT_EQ(asked, 3) << "asked again twice";
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "no step";
  // The set added before still has its id, so neither refused entry was taken over.
  EXPECT_EQ(Level().GetActiveUVSet()->GetId(), 1);
}

TEST_F(DocumentItemsTest, TheMappingItemsAreOffWhileTheCylindricDialogIsUpWhichKeepsItsAxisOnCancel)
{
  // The fixture leaves nothing selected. With everything selected the mapping items are on, so
  // that greyed items later can be put down to the dialog.
  Level().GetSelection()->SelectAll();
  GDocument->RefreshViews();
  HMENU mapping = EditorTests::MainPopup(GMainFrame->_hWnd, "Ma&pping");
  EXPECT_FALSE(OpenedState(mapping, ID_MAPPING_SPHERICAL) & MF_GRAYED);
  _driver.Command(ID_MODE_CYLINDRIC_MAPPING);
  EXPECT_TRUE(OpenedState(mapping, ID_MODE_CYLINDRIC_MAPPING) & MF_CHECKED) << "the mouse's tool";
  // The states are read while the dialog is up and checked after it has closed.
  UINT spherical = 0, cylindric = 0;
  EXPECT_TRUE(ClickCylindricTool(0.5f, 0.25f, [&](HWND dialog) {
    spherical = OpenedState(mapping, ID_MAPPING_SPHERICAL);
    cylindric = OpenedState(mapping, ID_MODE_CYLINDRIC_MAPPING);
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_TRUE(spherical & MF_GRAYED);
  EXPECT_TRUE(cylindric & MF_GRAYED);
  EXPECT_FALSE(OpenedState(mapping, ID_MAPPING_SPHERICAL) & MF_GRAYED) << "on again once it is closed";
  // Opening the dialog and cancelling it left nothing to undo.
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  // The dialog object outlives its window, so what the click stored can still be read from it
  // after Cancel.
  const TexMappingParams &kept = CylindricMappingDialog()._params;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.centre[i], GDocument->_pin[i]) << "the centre is the pin";
  // The sizes of the three parts are added up, so the sum is above 0 as soon as the axis has any
  // direction at all.
  EXPECT_GT(std::abs(kept.axis[0]) + std::abs(kept.axis[1]) + std::abs(kept.axis[2]), 0.0f) << "the axis to the click stays";
}

// Replaces the cube's faces by a shape whose mapping is known: around a cylinder u has to grow
// evenly and cover one whole turn. The axis comes from the click, so the view, the pin and the
// point clicked all count.
TEST_F(DocumentItemsTest, TheCylindricToolMapsACylinderAroundItsAxis)
{
  // A cylinder of 16 sides around the Y axis, radius 1, from y -1 to 1, every face selected.
  ObjectData &level = Level();
  while (level.NFaces() > 0) level.DeleteFace(0);
  constexpr int32_t Sides = 16;
  // Two points for each side, kept in pairs: the bottom one at first + 2i and the top one right
  // after it.
  int32_t first = level.ReservePoints(2 * Sides);
  for (int32_t i = 0; i < Sides; ++i)
  {
    float angle = 6.2831853f * float(i) / Sides;
    level.Point(first + 2 * i).SetPosition({std::cos(angle), -1, std::sin(angle)});
    level.Point(first + 2 * i + 1).SetPosition({std::cos(angle), 1, std::sin(angle)});
  }
  for (int32_t i = 0; i < Sides; ++i)
  {
    // The last side joins the first again: for i = 15, j is 0.
    int32_t j = (i + 1) % Sides;
    FaceRecord &face = level.Face(level.NewFace());
    face.n = 4;
    // Round the edge of the side: up at i, across to j, and down again. Any other order would give
    // a crossed or differently facing quad.
    int32_t points[4] = {first + 2 * i, first + 2 * i + 1, first + 2 * j + 1, first + 2 * j};
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = points[k];
  }
  // Points and faces were changed directly in the level, so the selection, hidden and locked sets
  // are validated before SelectAll and the mapping use them.
  level.GetSelection()->Validate();
  level.GetHidden()->Validate();
  level.GetLocked()->Validate();
  level.GetSelection()->SelectAll();
  // The history starts afresh with the new shape, so the mapping is the one step counted below.
  GComInt->Reset(GDocument->GetModel());
  // The axis runs from the pin to the click, and the cylinder stands around the origin, so the pin
  // has to be there.
  for (int i = 0; i < 3; ++i) GDocument->_pin[i] = 0;
  _view->OnZoomToDrawing();
  GDocument->RefreshViews();
  _driver.Pump();

  std::string texture = WindowsPath(TestDataPath("images/rgb24.bmp"));
  // Wine shows the root of the Unix file system as drive Z. A path that starts with a backslash
  // has no drive and gets that one.
  if (texture[0] == '\\') texture = "Z:" + texture;
  _driver.Command(ID_MODE_CYLINDRIC_MAPPING);
  // Halfway across and an eighth down from the top: straight above the pin in the front view, so
  // the axis points along Y.
  EXPECT_TRUE(ClickCylindricTool(0.5f, 0.125f, [&](HWND dialog) {
    ::SetDlgItemTextA(dialog, IDC_MAPPING_TEXTURE, texture.c_str());
    EditorTests::ClickButton(dialog, IDOK);
  }));
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Map using cylindric coordinates");
  const TexMappingParams &used = CylindricMappingDialog()._params;
  // The click is rounded to a pixel, so the axis may lean a little. Y has to be more than ten
  // times the other two together.
  EXPECT_GT(std::abs(used.axis[1]), 10 * (std::abs(used.axis[0]) + std::abs(used.axis[2])))
      << "the click above the pin gives the cylinder's axis";
  // Around the axis u runs once round the cylinder: the sides' u values spread over a
  // whole turn, each face without a jump.
  float low = 1e9f, high = -1e9f;
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    FaceT face(&level, i);
    EXPECT_STREQ(face.GetTexture().Data(), texture.c_str());
    for (int32_t k = 0; k < 4; ++k)
    {
      low = std::min(low, face.GetU(k));
      high = std::max(high, face.GetU(k));
      // A side covers 1/16 of the turn, about 0.06 in u. Where the turn closes, a face going from
      // 0.94 back to 0 would differ by 0.94 and fail here.
      EXPECT_LT(std::abs(face.GetU(k) - face.GetU(0)), 0.2f) << "face " << i;
    }
  }
  EXPECT_NEAR(high - low, 1.0f, 0.1f);

  // The picture: the mapped cylinder filled, seen from the projected view.
  _view->OnViewDirection(ViewProjected);
  _view->OnZoomToDrawing();
  _driver.Command(ID_VIEW_SOLID_FILL);
  ShootFrame("shell_mapping.bmp");
}

// Phases are put into a level that is not active, then the command copies them to the active one,
// with the source picked in the dialog "Vyber LOD".
TEST_F(DocumentItemsTest, AdaptAnimationGivesTheActiveLevelThePhasesOfTheLevelChosenInOneStep)
{
  LODObject &model = *GDocument->GetModel();
  ASSERT_GE(model.NLevels(), 2);
  // Any level but the active one will do: the second if the first is active, else the first.
  int32_t reference = model.ActiveIndex() == 0 ? 1 : 0;
  ObjectData &source = *model.Level(reference);
  AnimationPhase phase(&source);
  phase.Validate();
  // The active level has no phases, so the three found there afterwards can only come from this
  // level.
  for (float time : {0.0f, 0.5f, 1.0f})
  {
    phase.SetTime(time);
    source.AddAnimation(phase);
  }
  ASSERT_EQ(source.NAnimations(), 3);
  ASSERT_EQ(Level().NAnimations(), 0);
  // The phases were added directly to the level. With the history started afresh the command is
  // the only step.
  GComInt->Reset(&model);
  _answers._showUnscriptedDialogs = true;
  EXPECT_TRUE(EditorTests::DriveDialog([&] { _driver.Command(ID_ADAPT_ANIMATION); }, "Vyber LOD",
                                       {[&](HWND dialog) {
                                          HWND combo = ::GetDlgItem(dialog, IDC_CHOOSE_LOD);
                                          // The entry is found by the level index stored with it,
                                          // so the test does not depend on the order of the list.
                                          for (int entry = 0, n = int(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
                                               entry < n; ++entry)
                                            if (::SendMessageA(combo, CB_GETITEMDATA, WPARAM(entry), 0) == reference)
                                              ::SendMessageA(combo, CB_SETCURSEL, WPARAM(entry), 0);
                                          EditorTests::ClickButton(dialog, IDOK);
                                          return true;
                                        }}));
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Adaptace animace");
  EXPECT_EQ(Level().NAnimations(), 3) << "the reference level's phases";
  // Undoing the one step takes all three phases away again.
  GComInt->Undo();
  EXPECT_EQ(Level().NAnimations(), 0);
}
