// The document's editing handlers without windows: the transform frame's commands and
// arithmetic, the selection stored with the local axis and read back, the gizmo mapping
// around its dialog, the face order, copy, cut, paste and merges, the transforms in the
// view plane, the recorded transform and its file, the switches, the update rules, and
// the items of tools whose entries are empty.
#include "document/doc/docCore.hpp"
#include "document/doc/docIds.h"
#include "document/doc/editingTools.hpp"
#include "document/doc/menuState.hpp"
#include "document/doc/recordedTransform.hpp"
#include "document/doc/transformFrame.hpp"
#include "document/commands/comInt.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/handlers/editingCommands.hpp"
#include "document/selection/selectionCommands.hpp"
#include "document/tests/levelFixtures.hpp"
#include "document/testing/testCommand.hpp"
#include "document/transforms/transformCommands.hpp"
#include "base/Strings/stringRes.hpp"
#include "base/tests/support/testFiles.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "platform/clipboard.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Plays the user: questions are answered from a queue the test fills, and what the document asks
// and tells is kept as string ids for the test to compare.
class HandlersUi final : public IDocumentUi
{
public:
  Answer Ask(int32_t stringId, const char *, Kind) override
  {
    asked.push_back(stringId);
    // The lambda takes the front answer off the queue, so one scripted answer serves one question.
    // With the queue empty the reply is No, which lets a test leave out answers it does not care
    // about.
    return answers.empty() ? No : [this] {
      Answer a = answers.front();
      answers.pop_front();
      return a;
    }();
  }
  // A null detail is kept as an empty text, so one call adds one entry to both lists and
  // `details[i]` belongs to `told[i]` as long as the two are cleared together.
  void Tell(int32_t stringId, const char *, const char *detail, Kind) override
  {
    told.push_back(stringId);
    details.push_back(detail ? detail : "");
  }
  std::deque<Answer> answers;
  std::vector<int32_t> asked, told;
  std::vector<std::string> details;
};

// Plays the main window. The public fields say what the dialogs give back, and the arguments of
// the calls are recorded where a test needs them. An empty text or a zero distance stands for
// Cancel.
class HandlersHost final : public IDocumentHost
{
public:
  const char *GetOption(int32_t) override { return ""; }
  void SetOption(int32_t, const char *) override {}
  // Records the call before it answers, so a cancelled dialog shows in `dialogs` as well. An empty
  // `file` is the cancel.
  bool ChooseFile(bool open, const char *extension, const char *filter, const char *, const char *,
                  std::string &chosen) override
  {
    dialogs.push_back(std::string(open ? "open " : "save ") + extension + " " + filter);
    chosen = file;
    return !file.empty();
  }
  bool DeferLoad(const char *) override { return false; }
  void SetStatusText(const char *) override {}
  void RestartAutosave() override {}
  void BumpUiActivity() override {}
  // Keeps the address of the level it was given, so a test can check that the dialog works on the
  // active level itself and not on a copy. A distance of 0 means cancelled.
  bool ChooseMergeNearDistance(ObjectData &level, float &distance) override
  {
    mergeNearLevel = &level;
    distance = mergeNear;
    return mergeNear > 0;
  }
  // Whatever kind is asked for, the same `matrix` is handed back. The kind, the angle or factor
  // and the pin are checked on the recorded request, the effect on the moved points. `matrix` is
  // written even without a view, so the caller has to go by the returned flag.
  bool MakeViewTransform(const ViewTransform &request, G3dMatrix &out) override
  {
    requests.push_back(request);
    out = matrix;
    return hasView;
  }
  void GetLockWeights(std::vector<float> &weights) override { weights = lockWeights; }
  int32_t GetExtrudeSegments() override { return extrudeSegments; }
  bool Import3dsFile(const char *, LODObject &model) override
  {
    // What an import does to the model: a level more.
    model.AddLevel(ObjectData(), 7.0f);
    return true;
  }
  // The caption goes into the same list as the file dialogs, so `dialogs.back()` is the last
  // dialog of either sort.
  bool InputText(const char *caption, std::string &text) override
  {
    dialogs.push_back(caption);
    text = typed;
    return !typed.empty();
  }

  std::string file;
  std::vector<std::string> dialogs;
  float mergeNear = 0;
  ObjectData *mergeNearLevel = nullptr;
  std::vector<ViewTransform> requests;
  G3dMatrix matrix{};
  bool hasView = true;
  std::vector<float> lockWeights;
  int32_t extrudeSegments = 1;
  std::string typed;
};

// Notes the argument of each bar refresh instead of touching windows. Tests read `bars.back()` to
// see that a handler ended with its refresh, also when it was cancelled.
class Document final : public DocumentCore
{
public:
  std::vector<int32_t> bars;

protected:
  void UpdateBars(int32_t which) override { bars.push_back(which); }
};

G3dMatrix Translation(float x, float y, float z)
{
  G3dMatrix m;
  g3dMatrixTranslation(m, x, y, z);
  return m;
}

// Compares 16 elements row by row: element 13 is `frame[3][1]`, the Y of the pin row. The
// tolerance of 1e-5 absorbs rounding from rotations and products.
void ExpectFrame(const float frame[4][4], const G3dMatrix &expected, const char *what)
{
  for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(frame[i / 4][i % 4], expected.m[i], 1e-5f) << what << " element " << i;
}

// Saves the whole model to memory, so two models compare as strings. Equal bytes mean that nothing
// the saved format carries has changed, point weights included, as the gizmo mapping test relies
// on.
std::string Bytes(const LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  LODObject::SaveData(out, true, model, false);
  return out.str();
}

// Gives each test a document with a small known level, a scripted user and host, and an
// interpreter of its own. The level has 11 points and 4 faces: a strip of three quads on points 0
// to 7 and a lone triangle on points 8 to 10. The tests' selection texts and counts rest on that
// layout.
class EditingHandlers : public testing::Test
{
protected:
  void SetUp() override
  {
    RegisterEditingCommands();
    RegisterSelectionCommands();
    RegisterTransformCommands();
    SetMessageBox(&silent);
    document._services.ui = &ui;
    document._services.host = &host;
    previous = GComInt;
    // Handlers run their commands through the global interpreter, so the test's own one takes its
    // place and the old one is put back in TearDown.
    GComInt = &interp;
    interp.SetJournal(nullptr);
    StripLevel(*Level());
    // Comes after the level is built, so that building it is not in the history and the step
    // counts in the tests start from 0.
    interp.Reset(document.GetModel());
    g3dMatrixIdentity(host.matrix);
  }
  void TearDown() override
  {
    // The tools are global, and the functions that tests install hold references to their local
    // variables. Emptying them here keeps such a function from being called after its test has
    // ended, and gives the next test a program without tools.
    GetEditingTools() = IEditingTools();
    GComInt = previous;
    SetMessageBox(nullptr);
  }
  // Looks the active level up at each call. Undo and a rolled back action put a copy of the level
  // in place, so a reference taken before one of them must not be used after it.
  ObjectData *Level() { return document.GetModel()->Active(); }
  // The string ids and details the user was told since the last call.
  std::vector<std::string> TakeDetails()
  {
    // Takes a copy before both lists are cleared. Clearing the ids along with the texts keeps the
    // two lists in step for the next call.
    std::vector<std::string> details = ui.details;
    ui.details.clear();
    ui.told.clear();
    return details;
  }

  // Keeps the texts of the boxes, shown to nobody.
  class Silent final : public IMessageBox
  {
  public:
    void ShowMessage(const char *text, Kind) override { shown.push_back(text); }
    std::vector<std::string> shown;
  } silent;
  HandlersUi ui;
  HandlersHost host;
  Document document;
  CComInt interp;
  CComInt *previous = nullptr;
};

// ---------------------------------------------------------------------------------------
// The frame's states.

TEST_F(EditingHandlers, ShowAndEditSwitchBetweenTheLocalAxisAndTheGizmo)
{
  // Gizmo edited; Show Local Axis shows the local axis with the same matrix, then hides it.
  document._frameMode = 2, document._frameIsLocalAxis = 0;
  // Mode 0 is hidden, 1 shown and 2 edited, and `_frameIsLocalAxis` says whether the one matrix is
  // the local axis or the gizmo. The 4 marks the matrix, to show that changing from one to the
  // other leaves it alone.
  document._frame[3][0] = 4;
  document.ShowLocalAxis();
  EXPECT_EQ(document._frameMode, 1);
  EXPECT_TRUE(document._frameIsLocalAxis);
  EXPECT_TRUE(document._usePin);
  EXPECT_EQ(document._frame[3][0], 4);
  // Cleared by hand, as showing the local axis has just set it; otherwise the hiding below could
  // not be told from a call that sets it again.
  document._usePin = 0;
  document.ShowLocalAxis();
  EXPECT_EQ(document._frameMode, 0);
  EXPECT_FALSE(document._usePin) << "hiding sets no pin";

  // Edit Gizmo while the local axis is shown: the gizmo, shown; again: edited.
  document.ShowLocalAxis();
  // The local axis is shown, so this call changes only what the frame stands for and the mode
  // stays 1. It takes the next call to reach mode 2.
  document.EditGizmo();
  EXPECT_EQ(document._frameMode, 1);
  EXPECT_FALSE(document._frameIsLocalAxis);
  document.EditGizmo();
  EXPECT_EQ(document._frameMode, 2);
  document.EditGizmo();
  EXPECT_EQ(document._frameMode, 1);
  // Show Gizmo hides a shown gizmo, shows a hidden one.
  document.ShowGizmo();
  EXPECT_EQ(document._frameMode, 0);
  document.ShowGizmo();
  EXPECT_EQ(document._frameMode, 1);
  // Edit Local Axis toggles between edited and shown.
  document.EditLocalAxis();
  // From a shown gizmo this goes straight to the edited local axis, whereas EditGizmo on a shown
  // local axis stops at shown first.
  EXPECT_EQ(document._frameMode, 2);
  EXPECT_TRUE(document._frameIsLocalAxis);
  document.EditLocalAxis();
  EXPECT_EQ(document._frameMode, 1);
  // The pin was cleared further up, so a toggle that ends in false proves that one of the calls
  // since then turned it on again.
  document.ToggleUsePin();
  EXPECT_FALSE(document._usePin);
  document.ToggleUsePin();
  EXPECT_TRUE(document._usePin);
  EXPECT_EQ(interp.GetStepCount(), 0) << "none is a step of the history";
}

// The reset replaces the rotation by the identity and leaves row 3, the pin, as it was. The undo
// exchanges the frame with the previous one, so there is one level of undo and a second call
// brings the reset frame back.
TEST_F(EditingHandlers, ResetKeepsThePinAndUndoGizmoSwapsBack)
{
  G3dMatrix turned;
  g3dMatrixRotationZ(turned, 0.5f);
  turned(3, 0) = 1, turned(3, 1) = 2, turned(3, 2) = 3;
  // The frame and the matrix both hold 16 floats row by row, so the bytes can be copied over as
  // they are.
  std::memcpy(document._frame, turned.m, sizeof turned.m);
  document.ResetGizmo();
  G3dMatrix reset = Translation(1, 2, 3);
  ExpectFrame(document._frame, reset, "reset");
  document.UndoGizmo();
  ExpectFrame(document._frame, turned, "undone");
  document.UndoGizmo();
  ExpectFrame(document._frame, reset, "undone twice is redone");
}

// ---------------------------------------------------------------------------------------
// The frame from faces and from proxies.

// A level of quads with the given normals (each a unit square turned to face it).
void FacesWithNormals(ObjectData &level, std::initializer_list<Vector3P> normals)
{
  for (const Vector3P &n : normals)
  {
    // The cross product with the world Y shrinks towards zero as the normal nears Y and would give
    // no usable direction, so from 0.9 on the world X is used. For the normal (0, 0, 1), u is (1,
    // 0, 0) and v is (0, 1, 0).
    Vector3P u = std::fabs(n.y) < 0.9f ? Vector3P(0, 1, 0).CrossProduct(n).Normalized()
                                         : Vector3P(1, 0, 0).CrossProduct(n).Normalized();
    Vector3P v = n.CrossProduct(u).Normalized();
    // Four new points for each quad, so that no two faces share one, even though their first
    // corners all lie at the origin.
    int32_t p = level.ReservePoints(4);
    // Counter-clockwise seen from the normal's side (u x v = n): the raw normal is n.
    Vector3P corners[4] = {Vector3P(0, 0, 0), u, u + v, v};
    for (int32_t k = 0; k < 4; ++k) level.Point(p + k).SetPosition(corners[k]);
    FaceT face(&level, level.NewFace());
    face.SetN(4);
    for (int32_t k = 0; k < 4; ++k) face.SetPoint(k, p + k);
  }
  level.GetSelection()->Validate();
}

// Rows 0 to 2 are the X, Y and Z axes and row 3 is the pin; the fourth column is left out.
Vector3P Axis(const float frame[4][4], int32_t row) { return Vector3P(frame[row][0], frame[row][1], frame[row][2]); }

// Runs on bare levels without a document: faces are selected, the frame is built from them, and
// its axes are compared with the table. The last block covers a level with no face selected.
TEST(TransformFrame, DirectionFromFacesFollowsTheSelectedFaces)
{
  struct Case
  {
    const char *name;
    std::initializer_list<Vector3P> normals;
    const char *selected;
    Vector3P z, y;
  };
  const float s = std::sqrt(0.5f);
  // In the opposite pair the normals would add up to zero, so the second is left out. In the last
  // case (1, 0, 0) + (0.7071, 0.7071, 0) is (1.7071, 0.7071, 0) with length 1.8478, which gives Z
  // = (0.9239, 0.3827, 0). Y is the world Y made perpendicular to that.
  const Case cases[] = {
      {"one face: Z on its normal, Y towards the world Y", {{1, 0, 0}}, "#", {1, 0, 0}, {0, 1, 0}},
      {"a normal near Y takes the world Z", {{0, 1, 0}}, "#", {0, 1, 0}, {0, 0, 1}},
      {"two opposite faces: the first only", {{0, 0, 1}, {0, 0, -1}}, "##", {0, 0, 1}, {0, 1, 0}},
      {"a side face turns Y", {{0, 0, 1}, {1, 0, 0}}, "##", {0, 0, 1}, {1, 0, 0}},
      {"faces alike add up", {{1, 0, 0}, {s, s, 0}}, "##", {0.9238795f, 0.3826834f, 0}, {-0.3826834f, 0.9238795f, 0}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    FacesWithNormals(level, c.normals);
    SetSel(*level.GetSelection(), "", c.selected);
    // Axes of length 2 and a pin at (7, 8, 9), so that a function that normalizes the axes or
    // moves the pin is caught.
    float frame[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {7, 8, 9, 1}};
    ASSERT_TRUE(DirectionFromFaces(frame, level)) << c.name;
    Vector3P x = Axis(frame, 0), y = Axis(frame, 1), z = Axis(frame, 2);
    EXPECT_NEAR(z.Distance(c.z * 2), 0, 1e-4f) << c.name << ": the scale is kept";
    EXPECT_NEAR(y.Distance(c.y * 2), 0, 1e-4f) << c.name;
    // The axes have length 2, so X x Y has length 4, and so has Z, itself of length 2, times -2.
    // The sign fixes the handedness of the frame: turning it round would mirror whatever is placed
    // with it.
    EXPECT_NEAR(x.CrossProduct(y).Distance(z * -2), 0, 1e-3f) << c.name << ": X x Y = -Z";
    EXPECT_EQ(frame[3][0], 7) << c.name << ": the pin stays";
    EXPECT_EQ(frame[0][3], 0);
  }
  ObjectData none;
  FacesWithNormals(none, {{1, 0, 0}});
  float frame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // With no face selected there is no direction to take: the function reports false and leaves the
  // frame as it was.
  EXPECT_FALSE(DirectionFromFaces(frame, none));
  EXPECT_EQ(frame[0][0], 1);
}

// A round trip: a proxy is placed from a known frame, a quarter turn about Z with the pin at (3,
// 4, 5), and the document has to read the same frame back from the proxy's face.
TEST_F(EditingHandlers, FromProxyTakesTheFirstSelectedProxyFace)
{
  ObjectData &level = *Level();
  const float frame[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}};
  ASSERT_TRUE(level.CreateProxyFromMatrix(FrameToPlacement(frame), "tree"));
  // Leaves no face selected, so that the first FrameFromProxy has nothing to read and must keep
  // the frame bit for bit.
  level.ClearSelection();
  float before[4][4];
  std::memcpy(before, document._frame, sizeof before);
  document.FrameFromProxy();
  EXPECT_EQ(std::memcmp(before, document._frame, sizeof before), 0) << "no selected face changes nothing";
  // The proxy was added last, so its face is the last one of the level.
  level.GetSelection()->SetFaceFlag(level.NFaces() - 1, 1);
  document.FrameFromProxy();
  G3dMatrix expected;
  std::memcpy(expected.m, frame, sizeof expected.m);
  ExpectFrame(document._frame, expected, "from the proxy");
}

// The axis is stored in the level with the selection, under the given name with a dash in front.
// RefreshViews reads it back when the stored selection is the current one and the frame is shown
// but not edited. The three refreshes below meet one condition after the other.
TEST_F(EditingHandlers, SelectionWithLocalAxisIsReadBackWhenSelectedAgain)
{
  ObjectData &level = *Level();
  G3dMatrix frame;
  g3dMatrixRotationY(frame, 0.7f);
  frame(3, 0) = 2;
  std::memcpy(document._frame, frame.m, sizeof frame.m);
  document._frameMode = 1;
  // The first text is for points 0 to 10, the second for faces 0 to 3: `#` is selected and `.` is
  // not.
  SetSel(*level.GetSelection(), "##.........", "#...");
  document.SelectionWithLocalAxis("grip");
  EXPECT_EQ(interp.GetLastActionName(), "Create Proxy");
  EXPECT_EQ(document.bars.back(), 1);
  ASSERT_GE(level.FindNamedSel("-grip"), 0);

  // The frame moves on; selecting the stored selection brings the axis back.
  document.ResetGizmo();
  // Differs from the stored X of 2, so the checks can tell a frame that was left alone from one
  // that was read back.
  document._frame[3][0] = 9;
  level.ClearSelection();
  document.RefreshViews();
  EXPECT_EQ(document._frame[3][0], 9) << "nothing stored is selected";
  level.UseNamedSel("-grip", 0);
  // While the user edits the frame a refresh must not overwrite it with the stored one, or the
  // edit would be lost.
  document._frameMode = 2;
  document.RefreshViews();
  EXPECT_EQ(document._frame[3][0], 9) << "an edited frame is not read back";
  document._frameMode = 1;
  document.RefreshViews();
  ExpectFrame(document._frame, frame, "read back");

  // Cancelled: only the refreshes.
  int32_t steps = interp.GetStepCount();
  // A null name is the cancelled name dialog. The bars are refreshed all the same, but no step is
  // added.
  document.SelectionWithLocalAxis(nullptr);
  EXPECT_EQ(interp.GetStepCount(), steps);
  EXPECT_EQ(document.bars.back(), 1);
}

// ---------------------------------------------------------------------------------------
// Gizmo mapping around its dialog.

class RecordingCommand final : public CICommand
{
public:
  // Copies the frame when the command is made, and Execute writes its pin X into a property of the
  // level. The property then tells which frame the command was built from, however much later it
  // runs.
  explicit RecordingCommand(const float frame[4][4]) { std::memcpy(_frame, frame, sizeof _frame); }
  int32_t Execute(LODObject *model) override
  {
    model->Active()->SetNamedProp("mapped", std::to_string(_frame[3][0]).c_str());
    return 0;
  }
  float _frame[4][4];
};

// The handler clears the point weights, edits the frame, sets the pin and locks the actions while
// the tool's function runs; afterwards it undoes all of that and only then runs the command it
// got. The first run is cancelled, the second accepted, and the third meets a lock that is already
// held.
TEST_F(EditingHandlers, GizmoMappingLocksClearsTheWeightsAndPutsTheLevelBack)
{
  ObjectData &level = *Level();
  // The `+` is a point selected in part. Saving the model keeps such weights, so the byte
  // comparison below notices if they are not put back.
  SetSel(*level.GetSelection(), "#+#........", "#..#");
  // Shown and without pin, the opposite of what the dialog sees, so that both have to be restored
  // for the checks after it to pass.
  document._frameMode = 1, document._usePin = 0;
  std::string before = Bytes(*document.GetModel());
  bool cancel = true;
  std::string seen;
  GetEditingTools().gizmoMapping.run = [&](DocumentCore &doc) -> CICommand * {
    seen = SelText(*doc.GetModel()->Active()->GetSelection(), *doc.GetModel()->Active());
    EXPECT_TRUE(interp.IsLocked(false)) << "the actions are locked while the dialog is open";
    EXPECT_EQ(doc._frameMode, 2);
    EXPECT_TRUE(doc._usePin);
    // The dialog's preview changes the level in place.
    doc.GetModel()->Active()->Point(0).SetPosition(Vector3P(50, 50, 50));
    // Changed during the dialog: the command must be built from this 6 and not from the frame at
    // the start.
    doc._frame[3][0] = 6;
    return cancel ? nullptr : new RecordingCommand(doc._frame);
  };
  document.GizmoMapping();
  EXPECT_EQ(seen, "...........|#..#") << "point weights cleared, faces kept";
  EXPECT_EQ(Bytes(*document.GetModel()), before) << "cancelled: the model as it was, weights included";
  EXPECT_FALSE(interp.IsLocked(false));
  EXPECT_EQ(document._frameMode, 1);
  EXPECT_FALSE(document._usePin);
  EXPECT_EQ(interp.GetStepCount(), 0);

  cancel = false;
  document.GizmoMapping();
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Gizmo mapping");
  // The 6 written by `std::to_string`, which prints six decimals.
  EXPECT_STREQ(level.GetNamedProp("mapped"), "6.000000") << "built from the frame at OK";
  // Point 0 is back at 0 although the preview moved it to 50: the level is restored before the
  // command runs, so the mapping starts from unchanged points.
  EXPECT_EQ(level.Point(0).x, 0) << "the preview is gone";

  // Locked: nothing, not even the dialog, and no word about it.
  seen.clear();
  silent.shown.clear();
  // The lock stands for another operation in progress. The handler has to leave before it calls
  // the tool, which would otherwise fill `seen` again.
  interp.LockActions();
  document.GizmoMapping();
  interp.UnlockActions();
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(silent.shown.empty()) << "the item does nothing while the actions are locked";
}

// The dialog leaves the main window usable and the handler keeps the active level until it
// closes: every road that would replace the model, read it anew or import into it is
// refused meanwhile (string 223), so the level is still the model's when it is put back
// and mapped.
TEST_F(EditingHandlers, WhileTheGizmoDialogHoldsTheLevelNothingReplacesOrRewritesTheModel)
{
  std::string folder = TestFolder("vx_gizmo_held");
  std::string path = folder + "/held.p3d";
  // A real model that would load, so a refusal comes from the lock and not from a bad file. An old
  // copy from an earlier run is overwritten.
  std::filesystem::copy_file(TestDataPath("models/cube.p3d"), path, std::filesystem::copy_options::overwrite_existing);
  // A mark on the level itself. A model read anew or replaced would come without it, even if its
  // number of levels were the same.
  Level()->SetNamedProp("mark", "kept");
  std::string locked = GStringRes.Get(223);
  struct Road
  {
    const char *name;
    std::function<void()> run;
  };
  // The ways to replace the model, one by one. They run inside the dialog's function, and those
  // that report a result are checked for a refusal on the spot.
  const Road roads[] = {
    {"File New", [&] { EXPECT_FALSE(document.NewModel()); }},
    {"File Open", [&] {
       host.file = path;
       EXPECT_FALSE(document.OpenFile());
     }},
    {"the close question", [&] { EXPECT_FALSE(document.MayDropModel()); }},
    {"loading a file", [&] { EXPECT_FALSE(document.LoadModel(path.c_str())); }},
    {"reading the file again", [&] {
       // Set for this call alone and cleared afterwards, so that the entries that follow meet a
       // document without a file name.
       document._pathname = path.c_str();
       EXPECT_FALSE(document.ReloadFromDisk());
       document._pathname.Clear();
     }},
    {"the redo copy", [&] {
       document._pathname = path.c_str();
       document._sccRedoCopy = true;
       WriteWholeFile(folder + "/held.redo.p3d", ReadFileBytes(path));
       document.SccRedoCheckOut();
       document._pathname.Clear();
     }},
    {"the 3DS import", [&] {
       // The test host's import adds a level to the model it is given, so an import that got
       // through would show in the level count below.
       host.file = path;
       document.Import3ds();
     }},
    {"the universal text import", [&] { EXPECT_FALSE(document.ImportUniversalText(path.c_str(), false)); }},
  };
  for (const Road &road : roads)
  {
    SCOPED_TRACE(road.name);
    LODObject &model = *document.GetModel();
    int32_t levels = model.NLevels();
    // Filled in while the dialog is open. Comparing it with the active level afterwards shows that
    // the very same object is still in place, not just one with equal contents.
    ObjectData *held = nullptr;
    silent.shown.clear();
    GetEditingTools().gizmoMapping.run = [&](DocumentCore &doc) -> CICommand * {
      held = doc.GetModel()->Active();
      road.run();
      return new RecordingCommand(doc._frame);
    };
    document.GizmoMapping();
    ASSERT_EQ(model.NLevels(), levels) << "the model keeps its levels";
    ASSERT_EQ(model.Active(), held) << "the level the dialog held is still the active one";
    EXPECT_STREQ(held->GetNamedProp("mark"), "kept");
    EXPECT_NE(held->GetNamedProp("mapped"), nullptr) << "mapped at OK";
    EXPECT_NE(std::find(silent.shown.begin(), silent.shown.end(), locked), silent.shown.end())
      << "the user is told that an operation is in progress";
    // Removes the trace of this run, so that the next entry's check sees a mapping of its own.
    held->DeleteNamedProp("mapped");
  }
  // A question about unsaved changes would find the answer queue empty and get No, so it cannot
  // hold up the new model here.
  EXPECT_TRUE(document.NewModel()) << "once the dialog is closed, File New goes on";
}

// ---------------------------------------------------------------------------------------
// Tools whose entries are empty, as in a program started without them.

TEST_F(EditingHandlers, ItemsOfMissingToolsSayWhichToolAndChangeNothing)
{
  ObjectData &level = *Level();
  // All points and faces are selected, so that items that need a selection get as far as looking
  // for their tool: Carve without a face, for one, stops earlier with a message of its own.
  SetSel(*level.GetSelection(), "###########", "####");
  std::string before = Bytes(*document.GetModel());
  // Known contents for the clipboard. Cut has to look for its delete command before it copies, or
  // this block would be overwritten by a cut that cannot be finished.
  ASSERT_TRUE(Platform::PutClipboardBlock(ModelClipboardFormat(), "old", 3));
  document._frameMode = 2;
  struct Item
  {
    const char *name;
    std::function<void()> run;
    const char *tool;
  };
  // The last column is the text that must appear in the detail of the message, so that the user
  // learns which tool is absent.
  const Item items[] = {
      {"Cut", [&] { document.CutSelection(); }, "CISimpleCommand"},
      {"Split / Hole", [&] { document.SplitHole(); }, "CSplitHoleDlg"},
      {"Carve", [&] { document.Carve(); }, "CICarving"},
      {"Make convex", [&] { document.MakeConvex(); }, "CICreateConvexVolume"},
      {"Remove", [&] { document.RemovePoints(); }, "CIDeletePointsTriangulate"},
      {"Gizmo Mapping", [&] { document.GizmoMapping(); }, "CGizmoMapDlg"},
      {"Rotate", [&] { document.Transform2D(ID_TRANSFORM2D_ROTATE); }, "CTransform2D"},
      {"Scale", [&] { document.Transform2D(ID_TRANSFORM2D_SCALE); }, "CTransform2D"},
      {"Extrude", [&] { document.Extrude(false); }, "CIExtrude"},
      {"Shape", [&] { document.Extrude(true); }, "CIShape"},
      {"Bevel", [&] { document.Bevel(true, true, true, nullptr); }, "CBevelDlg"},
      {"Flatten Points", [&] { document.FlattenPoints(); }, "CFlattenPointsDlg"},
      {"Unwrap structure", [&] { document.UnwrapStructure(); }, "CISarvikSkinner"},
      {"Move", [&] { document.TransformPoints(TransformMove); }, "CTransformDlg"},
      {"Proxy", [&] { document.CreateProxy("wheel"); }, "CICreateProxy"},
      {"Normalize", [&] { document.NormalizeAnimation(); }, "CNormAnimDlg"},
      {"Adapt", [&] { document.AdaptAnimation(); }, "CVyberLodDlg"},
      {"Proxy Level", [&] { document.ShowProxyLevel(); }, "DlgProxyLevel"},
      {"Weight Automation", [&] { document.WeightAutomation(); }, "CWeightAutoDlg"},
      {"Texel statistics", [&] { document.TexelStatistics(); }, "CDlgTexelMeasure"},
  };
  for (const Item &item : items)
  {
    item.run();
    std::vector<std::string> details = TakeDetails();
    ASSERT_EQ(details.size(), 1u) << item.name;
    EXPECT_NE(details[0].find(item.tool), std::string::npos) << item.name << ": " << details[0];
    EXPECT_NE(details[0].find("started without"), std::string::npos) << details[0];
    EXPECT_EQ(Bytes(*document.GetModel()), before) << item.name;
    EXPECT_EQ(interp.GetStepCount(), 0) << item.name;
    // The tool is looked for before the host is asked for a matrix. Otherwise Rotate and Scale
    // would leave a request behind.
    EXPECT_TRUE(host.requests.empty()) << item.name << " built no matrix";
  }
  std::string clipboard;
  Platform::ReadClipboardBlock(
      ModelClipboardFormat(),
      [](const void *data, size_t size, void *out) {
        static_cast<std::string *>(out)->assign(static_cast<const char *>(data), size);
        return true;
      },
      &clipboard);
  // Only the first three bytes are compared, so a block that comes back longer than it was put
  // there still passes.
  EXPECT_EQ(clipboard.substr(0, 3), "old") << "Cut copied nothing";
  // Mirror needs no dialog.
  document.Transform2D(ID_TRANSFORM2D_MIRROR_X);
  EXPECT_TRUE(TakeDetails().empty());
  EXPECT_EQ(host.requests.size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Face order, clipboard and merging.

TEST_F(EditingHandlers, FaceOrderIsOneStepNamedFaceOrder)
{
  ObjectData &level = *Level();
  // Faces 0 and 2 move, 1 and 3 stay. The order becomes 1, 3, 0, 2, so the selection text turns
  // from `#.#.` into `..##`: the selection travels with the faces.
  SetSel(*level.GetSelection(), "", "#.#.");
  document.MoveFaces(ID_FACES_MOVE_TOP);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Face order");
  // Skips the 11 point characters and the bar, which leaves the four faces.
  EXPECT_EQ(SelText(*level.GetSelection(), level).substr(12), "..##");
  EXPECT_EQ(level.Face(0).vs[0].point, 2) << "face 1 is now at slot 0";
  EXPECT_EQ(level.Face(2).vs[0].point, 0) << "and face 0 at slot 2";
}

TEST_F(EditingHandlers, CopyAddsNoStepAndPasteGoesIntoTheActiveLevel)
{
  ObjectData &level = *Level();
  // Of the four selected points three are corners of face 0. Its fourth corner is copied along
  // because the face needs it, and the remaining selected point is copied loose: 4 + 1 = 5 points.
  SetSel(*level.GetSelection(), "##.##......", "#...");
  document.CopySelection();
  EXPECT_EQ(interp.GetStepCount(), 0) << "Copy is no step";
  EXPECT_TRUE(ui.told.empty());
  // Into another level.
  ObjectData second;
  document.GetModel()->AddLevel(second, 1.0f);
  document.GetModel()->SetActive(1);
  // Adding a level and changing the active one were done past the interpreter, so the history
  // starts again from the model as it now is.
  interp.Reset(document.GetModel());
  document.Paste();
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Paste");
  ObjectData &pasted = *document.GetModel()->Active();
  EXPECT_EQ(pasted.NFaces(), 1);
  EXPECT_EQ(pasted.NPoints(), 5) << "the face's four points and the selected point of no face";
  EXPECT_EQ(document.bars.back(), 0);

  // Text under another format is no model: Paste does nothing.
  uint32_t text = Platform::RegisterClipboardFormatName("Plain Text");
  ASSERT_TRUE(Platform::PutClipboardBlock(text, "hello", 5));
  document.Paste();
  EXPECT_EQ(interp.GetStepCount(), 1);
  // A block that does not read as a level neither.
  ASSERT_TRUE(Platform::PutClipboardBlock(ModelClipboardFormat(), "P3DMxxxx", 8));
  document.Paste();
  EXPECT_EQ(interp.GetStepCount(), 1);
}

// Cut is a copy followed by the delete command with code 15, in a step of its own. The command
// used here only alters the selection, so the copied part is judged from the clipboard alone.
TEST_F(EditingHandlers, CutCopiesThenDeletesWithTheSimpleCommand)
{
  ObjectData &level = *Level();
  // The triangle is selected as a face with none of its points. The copy must bring the three
  // corners by itself, which the last check counts.
  SetSel(*level.GetSelection(), "...........", "...#");
  int32_t codeAsked = 0;
  GetEditingTools().simpleCommand.run = [&codeAsked](int32_t code) -> CICommand * {
    codeAsked = code;
    return new CISelOperation(CISelOperation::DropTriangles, true);
  };
  document.CutSelection();
  EXPECT_EQ(codeAsked, 15);
  EXPECT_EQ(interp.GetLastActionName(), "Cut");
  EXPECT_EQ(interp.GetStepCount(), 1);
  auto copied = std::make_unique<ObjectData>();
  ASSERT_TRUE(copied->LoadFromClipboard(ModelClipboardFormat()));
  EXPECT_EQ(copied->NFaces(), 1);
  EXPECT_EQ(copied->NPoints(), 3);
}

// Adds a file with two levels to the fixture: a triangle at resolution 1 and a larger one at the
// special geometry resolution. The document's only level is the one to merge with.
class MergeFiles : public EditingHandlers
{
protected:
  void SetUp() override
  {
    EditingHandlers::SetUp();
    folder = TestFolder("vx_merge");
    // Starts from an empty folder, so that nothing from an earlier run can be merged by mistake.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path = folder + "/a.p3d";
    LODObject model(1.0f);
    BuildLevel(*model.Active(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ObjectData geometry;
    BuildLevel(geometry, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    model.AddLevel(geometry, LODObject::GeometryResolution);
    ASSERT_EQ(LODObject::Save(path.c_str(), model, true), 0);
    // As the file dialog gives it: in the Windows form.
    host.file = path;
    // The name of the merged part is taken from this path, so the code under test has to cope with
    // backslashes on whatever platform the test runs.
    std::replace(host.file.begin(), host.file.end(), '/', '\\');
  }
  std::string folder, path;
};

TEST_F(MergeFiles, MergeWithYesAddsTheMissingLevelsInOneStep)
{
  // Yes to question 349 adds the file's two levels beside the document's one: 1 + 2 = 3. A single
  // undo takes both away again.
  ui.answers = {IDocumentUi::Yes};
  document.MergeFile(false);
  EXPECT_EQ(ui.asked, std::vector<int32_t>{349});
  EXPECT_EQ(document.GetModel()->NLevels(), 3);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Paste");
  ASSERT_EQ(host.dialogs.size(), 1u);
  // `rfind` with position 0 tests for the beginning of the text, so the rest of the filter may
  // differ.
  EXPECT_EQ(host.dialogs[0].rfind("open p3d Operation Dravenfield (*.p3d)", 0), 0u) << host.dialogs[0];
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(document.GetModel()->NLevels(), 1);

  // No: the special level the model lacks is merged nowhere.
  ui.answers = {IDocumentUi::No};
  document.MergeFile(false);
  EXPECT_EQ(document.GetModel()->NLevels(), 1);
  // With No the ordinary level is merged into the document's level, 4 faces + 1 = 5, while the
  // geometry level of the file is dropped.
  EXPECT_EQ(Level()->NFaces(), 5);
}

TEST_F(MergeFiles, AnUnreadableFileSaysSoAndAddsNoStep)
{
  // The signature of a model with no model behind it: the failure must be noticed while reading,
  // before any question is put.
  WriteWholeFile(path, "MLOD but not a model");
  document.MergeFile(false);
  EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_LOAD_ERROR});
  EXPECT_TRUE(ui.asked.empty());
  EXPECT_EQ(interp.GetStepCount(), 0);
  host.file.clear();
  document.MergeFile(true);
  EXPECT_EQ(interp.GetStepCount(), 0) << "cancelled";
}

TEST_F(MergeFiles, AFileReadInPartMergesTheLevelsReadAndSaysTheFileWasCut)
{
  // Replaces the file from SetUp by one that ends too early. The levels read before the end are
  // still merged, and the message about the cut file is given in addition.
  std::filesystem::copy_file(TestDataPath("models/cubeCut.p3d"), path, std::filesystem::copy_options::overwrite_existing);
  int32_t faces = Level()->NFaces();
  ui.answers = {IDocumentUi::No};
  document.MergeFile(false);
  EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_LOAD_CUT});
  EXPECT_EQ(ui.asked, std::vector<int32_t>{349}) << "the merge goes on with the levels read";
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_GT(Level()->NFaces(), faces);
}

TEST_F(MergeFiles, MergeAsSelectionNamesThePartAfterTheFileOnceEach)
{
  // The same file twice: the second part must get a name of its own, as equal names would leave
  // one selection for two parts. A number is added to the name, starting with 2.
  document.MergeFile(true);
  document.MergeFile(true);
  EXPECT_TRUE(ui.told.empty());
  EXPECT_EQ(interp.GetStepCount(), 2);
  EXPECT_TRUE(ui.asked.empty()) << "no question";
  EXPECT_GE(Level()->FindNamedSel("-a.p3d"), 0);
  EXPECT_GE(Level()->FindNamedSel("-a.p3d2"), 0);
  EXPECT_EQ(document.GetModel()->NLevels(), 1);
  // Both names are taken by now, so the next free one ends in 3. Only the file's own name counts,
  // not its folders.
  EXPECT_EQ(MergeSelectionName(*document.GetModel(), "C:\\models\\a.p3d"), "-a.p3d3");
  EXPECT_EQ(MergeSelectionName(*document.GetModel(), "b.p3d"), "-b.p3d");
}

TEST_F(EditingHandlers, MergeNearRunsWithTheDialogsDistance)
{
  ObjectData &level = *Level();
  // Points 0 and 2 are merged into one, 11 - 1 = 10. The unselected points stay whatever their
  // distance.
  SetSel(*level.GetSelection(), "#.#........", "");
  host.mergeNear = 1.5f;
  document.MergeNear();
  EXPECT_EQ(host.mergeNearLevel, &level);
  EXPECT_EQ(interp.GetLastActionName(), "Merge Near");
  EXPECT_EQ(level.NPoints(), 10);
  host.mergeNear = 0;
  document.MergeNear();
  EXPECT_EQ(interp.GetStepCount(), 1) << "cancelled";
}

TEST_F(EditingHandlers, ProxyAndTheAnimationToolsRunTheirCommandsInTheirActions)
{
  float placedAt = 0;
  // Keeps the pin X of the frame it is given, which is how the test sees that the proxy is placed
  // at the document's frame.
  GetEditingTools().createProxy.run = [&](const float frame[4][4], const char *name) -> CICommand * {
    placedAt = frame[3][0];
    EXPECT_STREQ(name, "wheel");
    return new CISelOperation(CISelOperation::Invert, false);
  };
  document.CreateProxy(nullptr);
  EXPECT_EQ(interp.GetStepCount(), 0) << "the name was not given";
  document._frame[3][0] = 4;
  document.CreateProxy("wheel");
  EXPECT_EQ(interp.GetLastActionName(), "Create Proxy");
  EXPECT_EQ(placedAt, 4) << "at the frame";

  // Both functions below refer to this variable, so setting it decides what the next dialog gives:
  // null for Cancel, a command for OK.
  CICommand *next = nullptr;
  GetEditingTools().normalizeAnimation.run = [&](const LODObject &) { return next; };
  GetEditingTools().adaptAnimation.run = [&](const LODObject &) { return next; };
  document.NormalizeAnimation();
  document.AdaptAnimation();
  EXPECT_EQ(interp.GetStepCount(), 1) << "both cancelled";
  next = new CISelOperation(CISelOperation::Invert, false);
  document.NormalizeAnimation();
  EXPECT_EQ(interp.GetLastActionName(), "Normalize Animation");
  next = new CISelOperation(CISelOperation::Invert, false);
  document.AdaptAnimation();
  EXPECT_EQ(interp.GetLastActionName(), "Adaptace animace");
  EXPECT_EQ(interp.GetStepCount(), 3);

  int opened = 0;
  // Opening this window gives back nothing to run and so adds no step. The level it sets is kept
  // by the document.
  GetEditingTools().proxyLevel.run = [&](DocumentCore &) { ++opened; };
  document.ShowProxyLevel();
  EXPECT_EQ(opened, 1);
  document.SetProxyLevel(2.5f);
  EXPECT_EQ(document.GetProxyLevel(), 2.5f);
}

TEST_F(EditingHandlers, SplitHoleRunsTheToolsCommand)
{
  GetEditingTools().splitHole.run = [] { return static_cast<CICommand *>(nullptr); };
  document.SplitHole();
  EXPECT_EQ(interp.GetStepCount(), 0) << "cancelled";
  GetEditingTools().splitHole.run = [] { return new CISelOperation(CISelOperation::Invert, false); };
  document.SplitHole();
  EXPECT_EQ(interp.GetLastActionName(), "Split / hole");
}

// The tool is asked for commands by kind, and `made` keeps the order. An item that needs two
// commands must still be one step, so that one undo takes back the whole of it.
TEST_F(EditingHandlers, RetopologyItemsRunTheirCommandsEachInOneAction)
{
  using Kind = RetopologyKind;
  std::vector<Kind> made;
  bool volumeFails = false;
  GetEditingTools().retopology.run = [&](Kind kind) -> CICommand * {
    made.push_back(kind);
    // A command that fails when run, for the last part of the test.
    if (kind == Kind::CreateConvexVolume && volumeFails) return new CITestCommand(CITestCommand::Fail, 3, {});
    return new CISelOperation(CISelOperation::Invert, false);
  };
  ObjectData &level = *Level();
  level.GetSelection()->Clear();
  // The check for a selected face comes before the tool is asked, so the user gets message 362 and
  // no command is made.
  document.Carve();
  EXPECT_EQ(ui.told, std::vector<int32_t>{362}) << "carving needs a selected face";
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(interp.GetStepCount(), 0);
  ui.told.clear();

  struct Item
  {
    void (DocumentCore::*run)();
    const char *action;
    std::vector<Kind> commands;
  };
  const Item items[] = {
      {&DocumentCore::Carve, "Carve", {Kind::Carve}},
      {&DocumentCore::FindNonConvexPoints, "Find non-convex points", {Kind::FindNonConvexPoints}},
      {&DocumentCore::MakeConvex, "Make Convex", {Kind::CreateConvexVolume, Kind::MakeConvex}},
      {&DocumentCore::ConvexityFineTune, "Make Convex", {Kind::MakeConvex}},
      {&DocumentCore::RemovePoints, "Remove points", {Kind::RemovePoints}},
  };
  for (const Item &item : items)
  {
    SetSel(*level.GetSelection(), "#", "#");
    int32_t steps = interp.GetStepCount();
    made.clear();
    (document.*item.run)();
    EXPECT_EQ(made, item.commands) << item.action;
    EXPECT_EQ(interp.GetStepCount(), steps + 1) << item.action << ": one step";
    EXPECT_EQ(interp.GetLastActionName(), item.action);
  }
  EXPECT_TRUE(ui.told.empty());

  // A volume that fails leaves no step and no repair.
  volumeFails = true;
  made.clear();
  int32_t steps = interp.GetStepCount();
  std::string before = Bytes(*document.GetModel());
  document.MakeConvex();
  // The repair is not even made once the volume has failed. As both belong to one action, the
  // failure also leaves the model byte for byte as it was.
  EXPECT_EQ(made, std::vector<Kind>{Kind::CreateConvexVolume});
  EXPECT_EQ(interp.GetStepCount(), steps);
  EXPECT_EQ(Bytes(*document.GetModel()), before);
}

// The shape tools run in their actions with what the document and the host give them;
// a cancelled dialog adds no step.
TEST_F(EditingHandlers, ShapeToolsRunTheirCommandsInTheirActions)
{
  IEditingTools &tools = GetEditingTools();
  std::vector<std::string> calls;
  auto command = [] { return new CISelOperation(CISelOperation::Invert, false); };
  // The tools below write their arguments as a text, so the table can check with one comparison
  // what reached them.
  tools.extrude.run = [&](int32_t segments, bool shape) -> CICommand * {
    calls.push_back((shape ? "shape " : "extrude ") + std::to_string(segments));
    return command();
  };
  tools.bevel.run = [&](ObjectData &level, bool x, bool y, bool z) -> CICommand * {
    // Compares addresses: the bevel has to get the active level itself.
    calls.push_back(std::string("bevel ") + (x ? "x" : "") + (y ? "y" : "") + (z ? "z" : "") +
                    (&level == Level() ? " active" : " other"));
    // Without Z the tool acts as if cancelled, so one function serves both the cancelled and the
    // accepted row of the table.
    return z ? command() : nullptr;
  };
  bool flattenOk = false;
  tools.flattenPoints.run = [&](DocumentCore &doc) -> CICommand * {
    calls.push_back(&doc == &document ? "flatten" : "flatten other");
    return flattenOk ? command() : nullptr;
  };
  tools.unwrap.run = [&](const ObjectData &, const float pin[3]) -> CICommand * {
    calls.push_back("unwrap " + std::to_string(int(pin[0])) + " " + std::to_string(int(pin[1])) + " " +
                    std::to_string(int(pin[2])));
    return command();
  };
  host.extrudeSegments = 3;
  document._pin[0] = 1, document._pin[1] = 2, document._pin[2] = 3;
  struct Step
  {
    std::function<void()> run;
    const char *call;
    const char *action;  // null: no step
  };
  const Step steps[] = {
      {[&] { document.Extrude(false); }, "extrude 3", "Extrude"},
      {[&] { document.Extrude(true); }, "shape 3", "Shape"},
      {[&] { document.Bevel(true, false, false, nullptr); }, "bevel x active", nullptr},
      {[&] { document.Bevel(false, true, true, nullptr); }, "bevel yz active", "Bevel"},
      {[&] { document.FlattenPoints(); }, "flatten", nullptr},
      {[&] { flattenOk = true, document.FlattenPoints(); }, "flatten", "FlattenPoints"},
      {[&] { document.UnwrapStructure(); }, "unwrap 1 2 3", "Unwrap Structure"},
  };
  for (const Step &step : steps)
  {
    int32_t count = interp.GetStepCount();
    calls.clear();
    step.run();
    ASSERT_EQ(calls.size(), 1u) << step.call;
    EXPECT_EQ(calls[0], step.call);
    EXPECT_EQ(interp.GetStepCount(), count + (step.action ? 1 : 0)) << step.call;
    if (step.action) { EXPECT_EQ(interp.GetLastActionName(), step.action) << step.call; }
  }
  EXPECT_TRUE(TakeDetails().empty()) << "no tool was missing";
}

// ---------------------------------------------------------------------------------------
// Transforms in the view plane.

class Transforms2D : public EditingHandlers
{
protected:
  void SetUp() override
  {
    EditingHandlers::SetUp();
    // Installed after the base SetUp and removed by the base TearDown, which empties the tools.
    // The proposed value is recorded before it is overwritten, so `shown` holds what the dialog
    // would have displayed.
    GetEditingTools().transform2DValue.run = [this](DocumentCore &, Transform2DValue &value) {
      shown.push_back(value);
      value.value = typed;
      value.usePin = pin;
      return ok;
    };
    // A step of 1 along Z, whatever is asked for. The Z of a point or of the pin then counts how
    // often the transform was applied to it.
    host.matrix = Translation(0, 0, 1);
  }
  std::vector<Transform2DValue> shown;
  float typed = 30;
  bool pin = false, ok = true;
};

// With the frame edited, Rotate turns the frame alone, while Scale changes the frame and the
// selected points. The third call checks that the last angle and the conditions for the local axis
// are remembered.
TEST_F(Transforms2D, RotateWithTheFrameEditedTurnsTheFrameOnlyScaleBoth)
{
  ObjectData &level = *Level();
  SetSel(*level.GetSelection(), "#..........", "");
  document._frameMode = 2, document._frameIsLocalAxis = 1;
  document.Transform2D(ID_TRANSFORM2D_ROTATE);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].titleId, 205);
  EXPECT_EQ(shown[0].mode, 0);
  EXPECT_EQ(shown[0].value, 0) << "the first angle";
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].kind, IDocumentHost::ViewTransform::Rotate);
  // The dialog takes degrees and the request carries radians: 30 * pi / 180 = 0.5236.
  EXPECT_NEAR(host.requests[0].value, 30 * 3.1415927f / 180, 1e-6f);
  EXPECT_EQ(host.requests[0].localAxis, nullptr) << "the pin box is off";
  EXPECT_EQ(document._frame[3][2], 1) << "the frame turned";
  EXPECT_EQ(level.Point(0).z, 0) << "the points stay";
  EXPECT_EQ(interp.GetStepCount(), 0);

  typed = 2, pin = true;
  document.Transform2D(ID_TRANSFORM2D_SCALE);
  EXPECT_EQ(shown[1].titleId, 206);
  EXPECT_EQ(shown[1].value, 1) << "the first factor";
  EXPECT_TRUE(host.requests[1].aboutPin);
  // One step from Rotate and one from Scale make 2 here, while point 0 has taken part in Scale
  // only and stands at 1.
  EXPECT_EQ(document._frame[3][2], 2) << "the frame moved again";
  EXPECT_EQ(level.Point(0).z, 1) << "and the points with it";
  EXPECT_EQ(interp.GetLastActionName(), "Transform Points");

  // The values come back the next time.
  document.Transform2D(ID_TRANSFORM2D_ROTATE);
  EXPECT_EQ(shown[2].value, 30);
  // The frame is passed on as axis here because the three conditions meet. In the first call the
  // frame was just as much an edited local axis, but the pin box was off.
  EXPECT_NE(host.requests[2].localAxis, nullptr) << "local axis, edited, pin on";
}

TEST_F(EditingHandlers, MoveRotateScaleRunTheDialogsTransformAndMoveTheEditedGizmo)
{
  std::vector<TransformParams> shown;
  std::vector<bool> gizmoIn;
  bool gizmoOut = false;
  GetEditingTools().transformValues.run = [&](DocumentCore &, TransformParams &params, bool &gizmo) {
    // Records what the dialog is opened with and then changes it as a user would, so the tests see
    // both the proposed and the returned values.
    shown.push_back(params);
    gizmoIn.push_back(gizmo);
    params.selectedOnly = true;
    params.x = 1;
    gizmo = gizmoOut;
    return true;
  };
  ObjectData &level = *Level();
  document._usePin = 1;
  document.TransformPoints(TransformMove);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].commandId, TransformMove);
  EXPECT_TRUE(shown[0].relativeToPin) << "from the document's pin setting";
  EXPECT_FALSE(gizmoIn[0]);
  // The dialog was accepted, but for selected points only, with none selected: there is nothing to
  // transform, so the history is left alone.
  EXPECT_EQ(interp.GetStepCount(), 0) << "selected only, and nothing selected";

  SetSel(*level.GetSelection(), "#..........", "");
  document._frameMode = 2;
  gizmoOut = true;
  document.TransformPoints(TransformMove);
  EXPECT_TRUE(gizmoIn[1]) << "the gizmo is edited";
  EXPECT_EQ(interp.GetLastActionName(), "Transform Points");
  EXPECT_EQ(level.Point(0).x, 1);
  // Point 2 stood at X 1 from the start and would be at 2 had it moved.
  EXPECT_EQ(level.Point(2).x, 1) << "not selected";
  EXPECT_EQ(document._frame[3][0], 1) << "the gizmo moved along";
  // The frame before the move is kept as the previous one, which is what UndoGizmo swaps back.
  EXPECT_EQ(document._framePrevious[3][0], 0);
}

TEST_F(Transforms2D, RotateWithNothingSelectedKeepsTheAngleAndAddsNoStep)
{
  typed = 45;
  document.Transform2D(ID_TRANSFORM2D_ROTATE);
  EXPECT_EQ(interp.GetStepCount(), 0);
  // The angle is remembered once the dialog is accepted, even if no point is there to turn, so it
  // is proposed again next time.
  EXPECT_EQ(document._lastRotation, 45);
  ok = false, typed = 10;
  document.Transform2D(ID_TRANSFORM2D_ROTATE);
  EXPECT_EQ(document._lastRotation, 45) << "cancelled";
  // Only the accepted call asked for a matrix; a cancelled dialog ends before that.
  EXPECT_EQ(host.requests.size(), 1u);
}

TEST_F(Transforms2D, MirrorUsesThePinSettingAndTheLockWeights)
{
  ObjectData &level = *Level();
  AnimationPhase phase(&level);
  phase.SetTime(0.5f);
  ASSERT_TRUE(level.AddAnimation(phase));
  // Gives the phase the level's own point positions, so point 0 starts at Z 0 in both and the two
  // results can be compared.
  level.GetAnimation(0)->Redefine(&level);
  SetSel(*level.GetSelection(), "#..........", "");
  // One weight for the one phase. At 1 the phase takes the whole transform: 0 + 1 = 1.
  host.lockWeights = {1.0f};
  document._usePin = 1;
  document.Transform2D(ID_TRANSFORM2D_MIRROR_Y);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].kind, IDocumentHost::ViewTransform::MirrorY);
  // The mirror has no dialog with a pin box, so the document's own setting decides.
  EXPECT_TRUE(host.requests[0].aboutPin);
  EXPECT_EQ(level.Point(0).z, 1);
  EXPECT_EQ((*level.GetAnimation(0))[0].z, 1) << "the locked phase moved too";
  // The host reports that no view is there. The matrix it filled in must then not be used, and the
  // count stays at the one step of the first mirror.
  host.hasView = false;
  document.Transform2D(ID_TRANSFORM2D_MIRROR_X);
  EXPECT_EQ(interp.GetStepCount(), 1) << "no view, no transform";
}

// ---------------------------------------------------------------------------------------
// The recorded transform.

TEST_F(EditingHandlers, RecordingMultipliesTheFreeHandTransforms)
{
  ObjectData &level = *Level();
  SetSel(*level.GetSelection(), "#..........", "");
  document.ToggleRecording();
  EXPECT_TRUE(document._recordingTransform);
  // The preview holds the matrix and applying it moves the points; while recording is on it is
  // also multiplied into the recorded one. Translations by (1, 0, 0) and (0, 2, 0) give (1, 2, 0).
  // They give the same in either order, so this does not check the order of the product.
  document.SetFreeHandPreview(Translation(1, 0, 0));
  document.ApplyFreeHandTransform(false);
  document.SetFreeHandPreview(Translation(0, 2, 0));
  document.ApplyFreeHandTransform(false);
  G3dMatrix expected = Translation(1, 2, 0);
  ExpectFrame(document._recordedTransform, expected, "recorded");
  EXPECT_EQ(level.Point(0).x, 1);

  // Using it stops the recording and applies it once.
  document.UseRecordedTransform();
  EXPECT_FALSE(document._recordingTransform);
  // The free hand moves had brought point 0 to (1, 2). The recorded (1, 2) on top makes (2, 4).
  EXPECT_EQ(level.Point(0).x, 2);
  EXPECT_EQ(level.Point(0).y, 4);
  // Recording has to stop before the transform is applied, or the matrix would be multiplied by
  // itself and come out as (2, 4, 0).
  ExpectFrame(document._recordedTransform, expected, "not multiplied by itself");
  EXPECT_EQ(interp.GetLastActionName(), "Freehand Transform.");

  // Right after starting a recording it is the identity.
  document.ToggleRecording();
  std::string before = Bytes(*document.GetModel());
  // Starting a recording drops the old matrix, so using it at once moves nothing and the saved
  // bytes stay equal.
  document.UseRecordedTransform();
  EXPECT_EQ(Bytes(*document.GetModel()), before);
}

TEST(RecordedTransformFile, RoundTripsByteForByteAndRefusesWhatIsNotOneMatrix)
{
  std::string path = TempFileName("record.trn");
  float m[4][4];
  // Values from -1 to 2.75 in quarters, which floats hold exactly, and all different, so swapped
  // elements would show.
  for (int32_t i = 0; i < 16; ++i) m[i / 4][i % 4] = float(i) * 0.25f - 1;
  ASSERT_TRUE(WriteRecordedTransform(path.c_str(), m));
  std::string bytes = ReadFileBytes(path);
  // 16 floats of 4 bytes and no header.
  ASSERT_EQ(bytes.size(), 64u);
  // Offset 4 is the second element, 1 * 0.25 - 1 = -0.75. Written column by column, the value
  // there would be element 4, which is 0.
  EXPECT_EQ(LittleU32(bytes, 4), 0xBF400000u) << "-0.75, little-endian, row by row";
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  float back[4][4] = {};
  ASSERT_TRUE(ReadRecordedTransform(path.c_str(), back));
  ASSERT_TRUE(WriteRecordedTransform(path.c_str(), back));
  EXPECT_EQ(ReadFileBytes(path), bytes);

  std::string nan = bytes;
  // Offset 20 is element 5 and offset 60 below is element 15, the last, so the check for finite
  // values has to cover the matrix to its end.
  ModelIo::StoreF32(nan.data() + 20, std::numeric_limits<float>::quiet_NaN());
  std::string infinite = bytes;
  ModelIo::StoreF32(infinite.data() + 60, std::numeric_limits<float>::infinity());
  // Empty, one byte short, one byte too long, and two files of the right length with an unusable
  // number. The size must match exactly and the numbers must be finite.
  for (const std::string &refused : {std::string(), bytes.substr(0, 63), bytes + "x", nan, infinite})
  {
    WriteWholeFile(path, refused);
    // Marks the target. A refused file must leave it alone, so reading has to be checked before
    // anything is copied out.
    float kept[4][4] = {{7}};
    EXPECT_FALSE(ReadRecordedTransform(path.c_str(), kept)) << refused.size();
    EXPECT_EQ(kept[0][0], 7) << "the old matrix stays";
  }
  EXPECT_FALSE(ReadRecordedTransform((path + ".missing").c_str(), back));
  EXPECT_FALSE(WriteRecordedTransform((TestFolder("vx_trn_none") + "/no/such/folder/x.trn").c_str(), m));
}

TEST_F(EditingHandlers, SaveAndLoadGoThroughTheFileDialogs)
{
  std::string path = TempFileName("handlers.trn");
  host.file = path;
  document._recordedTransform[3][1] = 5;
  document.SaveRecordedTransform();
  EXPECT_EQ(host.dialogs.back(), "save trn Recorded transformation|*.trn||");
  EXPECT_EQ(ReadFileBytes(path).size(), 64u);
  // Cleared between saving and loading, so the 5 can only come back from the file.
  document._recordedTransform[3][1] = 0;
  document.LoadRecordedTransform();
  EXPECT_EQ(document._recordedTransform[3][1], 5);
  WriteWholeFile(path, "short");
  document.LoadRecordedTransform();
  EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_LOAD_ERROR});
  EXPECT_EQ(document._recordedTransform[3][1], 5);
  // A folder that does not exist makes the writing fail, which has to be reported as a save error
  // and not as a load error.
  host.file = TestFolder("vx_trn_none") + "/no/such/folder/x.trn";
  document.SaveRecordedTransform();
  EXPECT_EQ(ui.told.back(), IDS_DOC_SAVE_ERROR);
}

// ---------------------------------------------------------------------------------------
// The accumulation switches and the update rules.

TEST_F(EditingHandlers, TheSwitchesOfAnAccumulatedTransform)
{
  ObjectData &level = *Level();
  SetSel(*level.GetSelection(), "###########", "####");
  // 33231 turns the first switch and adds no step. 33232 sets the second one and also clears the
  // selection, which is the Deselect step.
  document.Transform2DSwitch(33231);
  EXPECT_TRUE(document._transform2DFlags[0]);
  EXPECT_EQ(interp.GetStepCount(), 0);
  document.Transform2DSwitch(33232);
  EXPECT_TRUE(document._transform2DFlags[1]);
  EXPECT_EQ(interp.GetLastActionName(), "Deselect");
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
  document.Transform2DSwitch(33231);
  EXPECT_FALSE(document._transform2DFlags[0]);
  EXPECT_FALSE(document._transform2DFlags[1]) << "the first off takes the second";
  document.Transform2DSwitch(33233);
  EXPECT_FALSE(document._transform2DFlags[0]);
  // Sets both switches with one command, starting from both off.
  document.Transform2DSwitch(33234);
  EXPECT_TRUE(document._transform2DFlags[0] && document._transform2DFlags[1]);
  EXPECT_EQ(interp.GetStepCount(), 2);
}

TEST(DocumentUpdateRules, CheckTheFrameThePinTheRecordingAndTheSwitches)
{
  struct Case
  {
    uint32_t id;
    int32_t mode;
    bool localAxis;
    // In the rows below the four values stand in this order. A rule may leave the check mark or
    // the enabled state alone; `checked` is then false and `enabled` true.
    bool setsCheck, checked, setsEnabled, enabled;
  };
  // 33499 is checked for a shown local axis, so mode 2 or 0 clears it, while 33501 needs mode 2.
  // 33510 sets no check but is greyed while the frame is hidden. For 33141 with the local axis
  // shown, neither is set.
  const Case cases[] = {
      {33499, 1, true, true, true, false, true},  {33499, 2, false, true, false, false, true},
      {33499, 0, true, true, false, false, true}, {33501, 2, true, true, true, false, true},
      {33501, 1, true, true, false, false, true}, {33510, 0, true, false, false, true, false},
      {33510, 1, false, false, false, true, true}, {33141, 1, true, false, false, false, true},
  };
  for (const Case &c : cases)
  {
    MenuFacts facts;
    facts.frameMode = c.mode;
    facts.frameIsLocalAxis = c.localAxis;
    MenuItemRule rule = DocumentUpdateRule(c.id, facts);
    EXPECT_EQ(rule.setsCheck, c.setsCheck) << c.id;
    EXPECT_EQ(rule.checked, c.checked) << c.id << " mode " << c.mode;
    EXPECT_EQ(rule.setsEnabled, c.setsEnabled) << c.id;
    EXPECT_EQ(rule.enabled, c.enabled) << c.id << " mode " << c.mode;
  }
  MenuFacts facts;
  facts.usePin = true;
  facts.recordingTransform = true;
  // Sets the second switch only, so the last two checks would fail if the two commands were tied
  // to the wrong entries.
  facts.transformSwitches[1] = true;
  EXPECT_TRUE(DocumentUpdateRule(33065, facts).checked);
  EXPECT_TRUE(DocumentUpdateRule(33843, facts).checked);
  EXPECT_FALSE(DocumentUpdateRule(33231, facts).checked);
  EXPECT_TRUE(DocumentUpdateRule(33232, facts).checked);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The simple mesh operations and the selection store.

TEST_F(EditingHandlers, SimpleCommandsRecalculateMissingNormalsFirstInTheSameStep)
{
  ASSERT_EQ(Level()->NNormals(), 0);
  std::vector<int32_t> codes;
  GetEditingTools().simpleCommand.run = [&codes](int32_t code) -> CICommand * {
    codes.push_back(code);
    return new CISelOperation(CISelOperation::DropTriangles, true);
  };
  document.SimpleCommand(32923);
  // 32923 is code 5. The level has no normals, so code 1 runs before it, and both are one step
  // under the name of the command asked for.
  EXPECT_EQ(codes, (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Triangulate");
  codes.clear();
  document.SimpleCommand(32919);
  // Here the recalculation is the command itself, so code 1 runs once and not a second time in
  // front.
  EXPECT_EQ(codes, (std::vector<int32_t>{1}));
  EXPECT_EQ(interp.GetLastActionName(), "Recalculate Normals");
  // Show and Hide proxy objects take the texts of their rows.
  document.SimpleCommand(32951);
  EXPECT_EQ(interp.GetLastActionName(), "Half Rate Animation");
  document.SimpleCommand(32952);
  EXPECT_EQ(interp.GetLastActionName(), "From Matrices");
  // Outside the range nothing runs.
  codes.clear();
  document.SimpleCommand(32955);
  EXPECT_TRUE(codes.empty());
  // Four commands ran, and 32955 added nothing.
  EXPECT_EQ(interp.GetStepCount(), 4);
}

TEST_F(EditingHandlers, TheStoreCopiesRecallsAndCombinesWithTheCurrentSelection)
{
  SetSel(*Level()->GetSelection(), "####", "#");
  // Copy and Recall leave the store equal to the selection: no step.
  document.SelectionStore(33831);
  document.SelectionStore(33830);
  EXPECT_EQ(interp.GetStepCount(), 0);
  // The complement of the intersection of equal selections is empty.
  document.SelectionStore(33835);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Combine Selections");
  EXPECT_EQ(Level()->GetSelection()->NPoints(), 0);
  EXPECT_EQ(Level()->GetSelection()->NFaces(), 0);
}

TEST_F(EditingHandlers, FindFlagsSelectsByTheTypedHexValue)
{
  ObjectData &level = *Level();
  // Face 2 has further bits besides the wanted one. It is still found, as 0x2000f000 & 0x20000000
  // = 0x20000000: the typed bits must be set and the others do not matter.
  level.Face(1).flags = 0x20000000;
  level.Face(2).flags = 0x2000f000;
  // The space is skipped when the number is read, but the step's name shows the text just as it
  // was typed.
  host.typed = "2000 0000";
  document.FindFlags();
  EXPECT_EQ(host.dialogs.back(), "Find Flags");
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Select using \"2000 0000\"");
  const Selection &sel = *level.GetSelection();
  EXPECT_FALSE(sel.FaceSelected(0));
  EXPECT_TRUE(sel.FaceSelected(1));
  EXPECT_TRUE(sel.FaceSelected(2));
  // Cancelled: nothing.
  host.typed.clear();
  document.FindFlags();
  EXPECT_EQ(interp.GetStepCount(), 1);
}

TEST_F(EditingHandlers, DrawnFacesAreOneStepOfTheModesFaces)
{
  ObjectData &level = *Level();
  const int32_t faces = level.NFaces();
  using Kind = DocumentCore::DrawnFaces;
  // Four indices are passed for a triangle; the face has three corners and the last index is not
  // used.
  EXPECT_TRUE(document.DrawFaces(Kind::Triangle, {0, 2, 3, 0}, nullptr));
  EXPECT_EQ(interp.GetLastActionName(), "Draw Triangle");
  ASSERT_EQ(level.NFaces(), faces + 1);
  EXPECT_EQ(level.Face(faces).n, 3);
  // A strip's triangles all turn the same way: (0 1 2), (2 1 3), (2 3 4).
  EXPECT_TRUE(document.DrawFaces(Kind::Strip, {0, 1, 2, 3, 4}, nullptr));
  EXPECT_EQ(interp.GetLastActionName(), "Draw Strip");
  EXPECT_EQ(interp.GetStepCount(), 2);
  // One triangle from before and three from a strip of five points: a strip of n points gives n -
  // 2 faces.
  ASSERT_EQ(level.NFaces(), faces + 4);
  // Slot `faces` is the single triangle and `faces + 1` the first of the strip, so this is the
  // second one. Its first two corners are swapped to keep it facing the same way as its
  // neighbours.
  const FaceRecord &second = level.Face(faces + 2);
  EXPECT_EQ(second.vs[0].point, 2);
  EXPECT_EQ(second.vs[1].point, 1);
  EXPECT_EQ(second.vs[2].point, 3);
  EXPECT_TRUE(document.DrawFaces(Kind::Fan, {0, 1, 2, 3}, nullptr));
  // The fan over four points gives (0 1 2) and (0 2 3) in slots `faces + 4` and `faces + 5`, and
  // the second has point 2 as its middle corner.
  EXPECT_EQ(level.Face(faces + 5).vs[1].point, 2);
  EXPECT_TRUE(document.DrawFaces(Kind::Polygon, {0, 2, 4, 6, 7, 5, 3}, nullptr));
  EXPECT_EQ(interp.GetLastActionName(), "Create polygon");
  // A face on a point the level lacks (a click beside every point) fails and changes nothing.
  const int32_t before = level.NFaces();
  EXPECT_FALSE(document.DrawFaces(Kind::Quad, {0, 1, 2, -1}, nullptr));
  // The first triangle of this fan, (0 1 2), would be possible and the next one is not. The whole
  // drawing is one action, so no face of it may remain.
  EXPECT_FALSE(document.DrawFaces(Kind::Fan, {0, 1, 2, 99}, nullptr));
  // The roll-back puts a copy of the level in place.
  EXPECT_EQ(Level()->NFaces(), before);
}

// ---------------------------------------------------------------------------------------
// Weight automation and texel statistics.

TEST_F(EditingHandlers, WeightAutomationRunsOnTheModelThenRefreshesTheBars)
{
  LODObject *given = nullptr;
  GetEditingTools().weightAutomation.run = [&](LODObject &model) {
    given = &model;
    return true;
  };
  document.WeightAutomation();
  // The tool has to work on the document's own model, not on a copy whose changes would be lost.
  EXPECT_EQ(given, document.GetModel());
  ASSERT_FALSE(document.bars.empty());
  EXPECT_EQ(document.bars.back(), 0);
}

TEST_F(EditingHandlers, TexelSelectionIsOneStepOfSelectThenPointsFromFaces)
{
  int32_t codeAsked = 0;
  GetEditingTools().simpleCommand.run = [&codeAsked](int32_t code) -> CICommand * {
    codeAsked = code;
    return new CISelOperation(CISelOperation::Invert, false);
  };
  // False means that the window was closed without a selection to apply. The follow-up command
  // must then not be asked for either, so `codeAsked` stays 0.
  GetEditingTools().texelStatistics.run = [](ObjectData &, Selection &) { return false; };
  document.TexelStatistics();
  EXPECT_EQ(interp.GetStepCount(), 0) << "closed without a selection";
  EXPECT_EQ(codeAsked, 0);
  GetEditingTools().texelStatistics.run = [](ObjectData &level, Selection &left) {
    // The selection handed to the tool already belongs to the active level and the tool fills it
    // in. Code 28 then takes the points from the selected faces, within the same step.
    SetSel(left, "", "..#");
    EXPECT_EQ(left.GetOwner(), &level);
    return true;
  };
  document.TexelStatistics();
  EXPECT_EQ(codeAsked, 28);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Select using \"\"");
}

// ---------------------------------------------------------------------------------------
// The selection menu and Center Pin.

TEST_F(EditingHandlers, EachSelectionMenuCommandIsOneNamedUndoableStepThatLeavesTheModelSaved)
{
  // The strip's quads (points 0-7, faces 0-2) share no point with the lone triangle, so
  // hiding them keeps every selected point.
  const char *strip = "########...|###.";
  // These texts have the form of SelText: 11 characters for the points, a bar, and 4 for the
  // faces.
  const char *none = "...........|....";
  struct Case
  {
    int32_t id;
    const char *action;
    const char *current, *hidden, *locked;                 // before
    const char *currentAfter, *hiddenAfter, *lockedAfter;  // after
  } cases[] = {
    {ID_SELECTION_HIDE, "Hide Selection", strip, none, none, strip, strip, none},
    {ID_SELECTION_UNHIDE, "Unhide Selection", "##.........|#...", strip, none, "##.........|#...",
     "..######...|.##.", none},
    {ID_SELECTION_LOCK, "LockSelection", strip, none, none, strip, none, strip},
    {ID_SELECTION_UNLOCK, "Unlock Selection", "..##.......|....", none, strip, "..##.......|....", none,
     "##..####...|###."},
    {ID_EDIT_SELECT_ALL, "Select All", "#..........|....", none, none, "###########|####", none, none},
    {ID_SELECTION_DESELECT, "Deselect", strip, none, none, none, none, none},
    {ID_SELECTION_INVERT, "Invert Selection", strip, none, none, "........###|...#", none, none},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.action);
    // Undo puts a copy of the level in place: it is looked up afresh each time.
    ObjectData &level = *Level();
    // Splits the text at the bar: characters 0 to 10 are the points, and the faces start at 12.
    SetSel(*level.GetSelection(), std::string(c.current).substr(0, 11), std::string(c.current).substr(12));
    SetSel(*level.GetHidden(), std::string(c.hidden).substr(0, 11), std::string(c.hidden).substr(12));
    SetSel(*level.GetLocked(), std::string(c.locked).substr(0, 11), std::string(c.locked).substr(12));
    // Preparing the selections is not what is tested here. The dirty mark is cleared and the
    // history reset, so that both checks below see the one command alone.
    document.GetModel()->ClearDirty();
    interp.Reset(document.GetModel());
    // Calls Level() anew each time it runs. The reference above may no longer be the model's level
    // once Undo or Redo has put a copy in place.
    auto state = [&] {
      const ObjectData &now = *Level();
      return SelText(*now.GetSelection(), now) + " " + SelText(*now.GetHidden(), now) + " " +
             SelText(*now.GetLocked(), now);
    };
    std::string before = state();
    std::string after = std::string(c.currentAfter) + " " + c.hiddenAfter + " " + c.lockedAfter;

    EXPECT_TRUE(document.SelectionOperation(c.id));
    EXPECT_EQ(state(), after);
    EXPECT_EQ(interp.GetStepCount(), 1);
    EXPECT_EQ(interp.GetLastActionName(), c.action);
    EXPECT_FALSE(document.GetModel()->IsDirty()) << "a selection change alone is nothing to save";
    ASSERT_EQ(interp.Undo(), 0);
    EXPECT_EQ(state(), before) << "undone";
    ASSERT_EQ(interp.Redo(), 0);
    EXPECT_EQ(state(), after) << "redone";
  }
  // An id outside the menu's makes no step.
  interp.Reset(document.GetModel());
  EXPECT_FALSE(document.SelectionOperation(ID_SELECT_ONE_SIDE));
  EXPECT_EQ(interp.GetStepCount(), 0);
}

TEST_F(EditingHandlers, CenterPinGoesToTheSelectionThenTheVisiblePointsThenTheOriginAndIsNoStep)
{
  ObjectData &level = *Level();
  // Cleared to show that CenterPin writes the fourth element too: a position has 1 there.
  document._pin[3] = 0;
  // Points 8, 9, 10 of the triangle: (5, 0), (6, 0), (5, 1).
  SetSel(*level.GetSelection(), "........###", "");
  document.CenterPin();
  // The mean of the three points: (5 + 6 + 5) / 3 = 16 / 3, and (0 + 0 + 1) / 3 = 1 / 3 for Y.
  EXPECT_NEAR(document._pin[0], 16.0f / 3, 1e-5f);
  EXPECT_NEAR(document._pin[1], 1.0f / 3, 1e-5f);
  EXPECT_EQ(document._pin[2], 0.0f);
  EXPECT_EQ(document._pin[3], 1.0f);
  // Nothing selected: the points not hidden (the strip's 0-7, mean (1.5, 0.5)).
  level.GetSelection()->Clear();
  SetSel(*level.GetHidden(), "........###", "...#");
  document.CenterPin();
  EXPECT_NEAR(document._pin[0], 1.5f, 1e-5f);
  EXPECT_NEAR(document._pin[1], 0.5f, 1e-5f);
  // Every point hidden: the origin.
  SetSel(*level.GetHidden(), "###########", "####");
  document.CenterPin();
  // No point is left to take a mean of. The origin is set outright instead of dividing by a count
  // of zero or keeping the pin from before.
  EXPECT_EQ(document._pin[0], 0.0f);
  EXPECT_EQ(document._pin[1], 0.0f);
  EXPECT_EQ(document._pin[2], 0.0f);
  EXPECT_EQ(interp.GetStepCount(), 0) << "the pin is the document's, no step of the history";
}
