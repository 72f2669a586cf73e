// The named-selections bar's proxy items in the running editor under Wine, with the
// editor's own tools: Move Selection To Proxy writes a side of the cube into a proxy file
// of a temporary folder (the name typed into "Enter name of proxy") and leaves a proxy
// triangle in its place; Extract Proxy puts the side back where it was. Once for the
// active level (33278, 33281) and once for every level (33279, 33284). An extraction
// whose model is missing asks for the file, says so when none is given and changes
// nothing. Leaves shell_proxy_moved.bmp, the editor with the side moved out.
// The model's headers come before the Windows headers, whose macros they would meet.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/proxy.hpp"

#include "shell/app/config.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include "base/Strings/stringRes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int32_t OptDataRoot = 1002;

// The faces of a level as the positions of their vertices, in an order that does not
// depend on the faces' numbers or the points' sharing.
std::vector<std::vector<Vector3P>> FaceCorners(const ObjectData &level)
{
  std::vector<std::vector<Vector3P>> faces;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(const_cast<ObjectData *>(&level), f);
    std::vector<Vector3P> corners;
    for (int32_t k = 0; k < face.N(); ++k) corners.push_back(face.Position(k));
    faces.push_back(corners);
  }
  auto key = [](const std::vector<Vector3P> &corners) {
    Vector3P sum(0, 0, 0);
    for (const Vector3P &c : corners) sum = sum + c;
    return std::make_tuple(std::lround(sum.x * 1000), std::lround(sum.y * 1000), std::lround(sum.z * 1000));
  };
  std::sort(faces.begin(), faces.end(), [&](const auto &a, const auto &b) { return key(a) < key(b); });
  return faces;
}

void ExpectSameFaces(const ObjectData &level, const std::vector<std::vector<Vector3P>> &expected, const char *what)
{
  std::vector<std::vector<Vector3P>> faces = FaceCorners(level);
  ASSERT_EQ(faces.size(), expected.size()) << what;
  for (size_t f = 0; f < faces.size(); ++f)
  {
    ASSERT_EQ(faces[f].size(), expected[f].size()) << what << " face " << f;
    for (size_t k = 0; k < faces[f].size(); ++k)
      EXPECT_LT((faces[f][k] - expected[f][k]).Size(), 1e-4f) << what << " face " << f << " corner " << k;
  }
}
} // namespace

class ProxyWorkflowsTest : public CubeFrontViewTest
{
protected:
  std::string _folder, _path, _oldRoot;

  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    LODObject &model = *GDocument->GetModel();
    while (model.NLevels() > 1) ASSERT_TRUE(model.DeleteLevel(model.NLevels() - 1));
    // The cube's front side (face 0) is the named selection "side".
    ObjectData &level = Level();
    Selection side(&level);
    side.Validate();
    side.SetFaceFlag(0, 1);
    side.SelectPointsFromFaces();
    level.SaveNamedSel("side", &side);
    level.ClearSelection();
    // The proxy goes to a folder not made yet; proxy names are read below the drive's root.
    _folder = EditorTests::WindowsPath(TestFolder("proxies"));
    _path = _folder + "\\parts\\side.p3d";
    ::DeleteFileA(_path.c_str());
    ::RemoveDirectoryA((_folder + "\\parts").c_str());
    _oldRoot = GConfig->GetString(OptDataRoot);
    GConfig->SetString(_folder.substr(0, 3).c_str(), OptDataRoot, false);
    GDocument->_proxyCache.Clear();
    ModelChanged();
  }
  void TearDown() override
  {
    GConfig->SetString(_oldRoot.c_str(), OptDataRoot, false);
    CubeFrontViewTest::TearDown();
  }
  static LODObject &Model() { return *GDocument->GetModel(); }
  static void ModelChanged()
  {
    GComInt->Reset(&Model());
    GDocument->RefreshAll();
  }
  static CSelectionList &Bar() { return GMainFrame->_bars._selections; }
  // Marks the bar's row whose text starts with the text; false when there is none.
  static bool MarkRow(const std::string &start)
  {
    CListCtrl &list = Bar()._list;
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (std::string(list.GetItemText(row, 0)).compare(0, start.size(), start) == 0)
      {
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return true;
      }
    return false;
  }
  // Marks the row (the bar uses its selection, a step of its own) and sends the bar the
  // command; the steps of the history before the command.
  int32_t RunOnRow(const std::string &start, UINT command)
  {
    EXPECT_TRUE(MarkRow(start)) << start;
    _driver.Pump();
    int32_t steps = GComInt->GetStepCount();
    Bar().SendMessage(WM_COMMAND, command);
    _driver.Pump();
    return steps;
  }
  // The input dialog of the proxy's file, once up, gets the path and OK; offered takes the
  // path it proposed.
  void AnswerProxyFile(const std::string &path, std::string *offered)
  {
    EditorTests::WhenUp([path, offered] {
      HWND dialog = ::FindWindowA(nullptr, "Enter name of proxy");
      if (!dialog) return false;
      *offered = EditorTests::WindowText(::GetDlgItem(dialog, IDC_INPUT_EDIT));
      ::SetDlgItemTextA(dialog, IDC_INPUT_EDIT, path.c_str());
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      return true;
    });
  }
  // The name of the level's proxy selection; empty when there is none.
  static std::string ProxySelection(const ObjectData &level)
  {
    for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
      if (const NamedSelection *sel = level.GetNamedSelConst(slot))
        if (IsProxyName(sel->Name())) return sel->Name();
    return "";
  }
};

TEST_F(ProxyWorkflowsTest, MoveSelectionToProxyWritesTheSideOutAndExtractProxyPutsItBack)
{
  // Level() each time: an undo may rebuild the levels.
  const auto before = FaceCorners(Level());
  int32_t faces = Level().NFaces();
  _answers._showUnscriptedDialogs = true;
  std::string offered;
  AnswerProxyFile(_path, &offered);
  int32_t steps = RunOnRow("side", ID_SELECTION_MOVE_TO_PROXY);
  EXPECT_NE(offered.find("\\data\\side\\side.p3d"), std::string::npos) << offered;
  EXPECT_TRUE(_answers._asked.empty()) << _answers._asked.front();
  LODObject written;
  ASSERT_GE(LODObject::Load(written, _path.c_str()), 0) << "the folder was made and the file written";
  EXPECT_EQ(written.Active()->NFaces(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Move Selection To Proxy");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_LT(Level().FindNamedSel("side"), 0);
  std::string proxy = ProxySelection(Level());
  ASSERT_FALSE(proxy.empty());
  EXPECT_NE(proxy.find("\\parts\\side"), std::string::npos) << proxy;
  EXPECT_EQ(Level().NFaces(), faces) << "the side went, its proxy triangle came";
  EXPECT_TRUE(EditorTests::ShootWindow(GMainFrame->_hWnd, "shell_proxy_moved.bmp"));

  // A missing model: the user, asked for the file, cancels; the extraction says so and
  // leaves the proxy.
  std::string away = _path + ".away";
  ::DeleteFileA(away.c_str());
  ASSERT_TRUE(::MoveFileA(_path.c_str(), away.c_str()));
  _answers.AnswerFileDialog("");
  _answers.AnswerMessageBox(385, IDOK);
  steps = RunOnRow(GetProxyPrefix(), ID_SELECTION_EXTRACT_PROXY);
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back(), GStringRes.Get(385));
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "nothing extracted";
  EXPECT_EQ(ProxySelection(Level()), proxy);
  EXPECT_EQ(_answers.GetPendingCount(), 0u) << "the file was asked for";
  ASSERT_TRUE(::MoveFileA(away.c_str(), _path.c_str()));

  size_t asked = _answers._asked.size();
  steps = RunOnRow(GetProxyPrefix(), ID_SELECTION_EXTRACT_PROXY);
  EXPECT_EQ(_answers._asked.size(), asked);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Extract proxy");
  EXPECT_TRUE(ProxySelection(Level()).empty());
  ExpectSameFaces(Level(), before, "extracted");

  // The extraction is one step: undone, the proxy is back.
  GComInt->Undo();
  EXPECT_EQ(ProxySelection(Level()), proxy);
}

TEST_F(ProxyWorkflowsTest, EveryLevelMovesItsSideOutAndEveryLevelExtractsIt)
{
  LODObject &model = Model();
  ObjectData copy(Level());
  model.AddLevel(copy, 2.0f);
  ASSERT_EQ(model.NLevels(), 2);
  model.SetActive(0);
  ModelChanged();
  std::vector<std::vector<std::vector<Vector3P>>> before;
  for (int32_t i = 0; i < 2; ++i) before.push_back(FaceCorners(*model.Level(i)));

  _answers._showUnscriptedDialogs = true;
  std::string offered;
  AnswerProxyFile(_path, &offered);
  int32_t steps = RunOnRow("side", ID_SELECTION_MOVE_TO_PROXY_ALL);
  EXPECT_TRUE(_answers._asked.empty()) << _answers._asked.front();
  LODObject written;
  ASSERT_GE(LODObject::Load(written, _path.c_str()), 0);
  EXPECT_EQ(written.NLevels(), 2) << "every level its own";
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(model.ActiveIndex(), 0) << "the active level again";
  for (int32_t i = 0; i < 2; ++i)
  {
    EXPECT_LT(model.Level(i)->FindNamedSel("side"), 0) << i;
    EXPECT_FALSE(ProxySelection(*model.Level(i)).empty()) << i;
  }

  steps = RunOnRow(GetProxyPrefix(), ID_SELECTION_EXTRACT_PROXY_ALL);
  EXPECT_TRUE(_answers._asked.empty()) << _answers._asked.front();
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(model.ActiveIndex(), 0);
  for (int32_t i = 0; i < 2; ++i)
  {
    EXPECT_TRUE(ProxySelection(*model.Level(i)).empty()) << i;
    ExpectSameFaces(*model.Level(i), before[size_t(i)], i == 0 ? "level 0" : "level 2");
  }
}
