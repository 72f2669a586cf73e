// The editor's own script functions over an option store in memory and a port that
// records what reaches the editor.
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "script/Evaluator/evalError.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Host/editorScriptTables.hpp"
#include "script/Model/lodObjectRef.hpp"
#include "script/Model/modelValues.hpp"
#include "shell/app/options.hpp"
#include "shell/script/appScriptFunctions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Script text is evaluated against a GameState whose functions reach an option store in memory and
// a port that notes each menu command and input box and answers from fields the case sets. The
// fixture points the globals at its own members before it registers the functions, so every case
// starts with fresh options and zero counters. A script's result is compared as text. Names
// without an underscore outlive one evaluation and can be used by the next, while names such as
// _old are fetched again.
class RecordingPort final : public IEditorScriptPort
{
public:
  void MenuCommand(int32_t id) override { commands.push_back(id); }
  bool EditMaterial(const char *) override { return false; }
  // An empty answer counts as a cancelled box. The filter holds bars of its own, so the recorded
  // text can end in "||".
  bool InputBox(const std::string &text, bool browse, const std::string &title, const std::string &filter,
                std::string &result) override
  {
    shown = text + "|" + (browse ? "browse" : "") + "|" + title + "|" + filter;
    result = answer;
    return !answer.empty();
  }
  // The second value is twice the first, so a swapped pair would show: 0.5 must come back as
  // [0.5,1]. A viewerCode other than 0 plays a failing viewer.
  int32_t SetViewerAnimController(const char *, float value, float &first, float &second) override
  {
    first = value;
    second = 2 * value;
    return viewerCode;
  }
  void HideRunWindow() override { ++hides; }
  void OptionsSaved() override { ++saves; }
  const LODObject *DocumentModel() override { return &document; }

  std::vector<int32_t> commands;
  std::string shown, answer;
  int32_t viewerCode = 0;
  int hides = 0, saves = 0;
  LODObject document{0.0f};
};

class AppFunctions : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The store in use before is kept and put back in TearDown, because GOptions would otherwise
    // point into a destroyed fixture.
    _previousOptions = GOptions;
    GOptions = &options;
    GEditorScriptPort = &port;
    RegisterAppScriptFunctions(state);
    RegisterEditorScriptTables(state);
  }
  void TearDown() override
  {
    GOptions = _previousOptions;
    GEditorScriptPort = nullptr;
  }
  // The text of the script's result, run in a scope of its own as a script's host gives it.
  std::string Text(const char *script)
  {
    state.BeginContext(&scope);
    // The characters are copied into the std::string within this statement, before the temporary
    // result goes and the scope is closed.
    std::string text = state.EvaluateMultiple(script).GetText().Data();
    state.EndContext();
    return text;
  }

  OptionStore options;
  RecordingPort port;
  GameState state;
  GameVarSpace scope;
  RecordingAppFrame reports;
  // Whether an error report names the error.
  bool Reported(const char *error)
  {
    // This searches everything reported since the start or the last Clear, so a check that an
    // error is absent must come before the script that provokes it.
    for (const RecordingAppFrame::Report &report : reports.Reports())
      if (report.text.find(error) != std::string::npos) return true;
    return false;
  }
  OptionStore *_previousOptions = nullptr;
};
} // namespace

TEST_F(AppFunctions, OptionsAreReadAndSetByIdInTheirRangeOnly)
{
  options.SetString("C:\\viewer.exe", 1000, false);
  options.SetString("Yes", 1038, false);
  // Both ends of the range are tried: 1000 and 1038 answer, 999 and 1039 do not. A value without
  // content prints as the name of its type, here string. The fraction of 1038.4 is dropped.
  EXPECT_EQ(Text("[vxGetConfig 999, vxGetConfig 1039, vxGetConfig 1038.4, vxGetConfig 1000]"),
            "[string,string,\"Yes\",\"C:\\viewer.exe\"]");
  // A boolean is stored as text, "Yes" for true and an empty string for false, and a number as its
  // digits.
  EXPECT_EQ(Text("[vxSetConfig [1005, true], vxGetConfig 1005, vxGetConfigBool 1005]"), "[true,\"Yes\",true]");
  EXPECT_EQ(Text("[vxSetConfig [1005, false], vxGetConfig 1005, vxGetConfigBool 1005]"), "[true,\"\",false]");
  EXPECT_EQ(Text("[vxSetConfig [1012, 25], vxGetConfig 1012, vxGetConfigScalar 1012]"), "[true,\"25\",25]");
  // An id given as text, a missing value and an id out of range are each refused with false, and
  // the 25 set before stays.
  EXPECT_EQ(Text("[vxSetConfig [\"1012\", 3], vxSetConfig [1012], vxSetConfig [1040, 1], vxGetConfigScalar 1012]"),
            "[false,false,false,25]");
  // Id 1000 holds a path, which reads as the number 0. The ids out of range give an empty bool and
  // scalar instead.
  EXPECT_EQ(Text("[vxGetConfigScalar 1000, vxGetConfigBool 2000, vxGetConfigScalar 999]"), "[0,bool,scalar]");
  EXPECT_EQ(port.saves, 0);
  state.EvaluateMultiple("vxSaveConfig");
  EXPECT_EQ(port.saves, 1);
}

TEST_F(AppFunctions, TheWindowBoundFunctionsReachTheEditorsPort)
{
  state.EvaluateMultiple("vxMenuCommand 33435.2; vxNoRunScriptDialog");
  EXPECT_EQ(port.commands, std::vector<int32_t>{33435});
  EXPECT_EQ(port.hides, 1);
  EXPECT_EQ(Text("vxEditMaterial \"a.rvmat\""), "false");

  // Three elements are enough, and the filter then takes its default. The port's answer is still
  // empty here, so the script gets an empty string, unlike the valueless string that two elements
  // give below.
  EXPECT_EQ(Text("vxInputBox [\"C:\\a.p3d\", true, \"T\"]"), "\"\"");
  EXPECT_EQ(port.shown, "C:\\a.p3d|browse|T|*.p3d files|*.p3d|All files (*.*)|*.*||");
  port.answer = "C:\\b.p3d";
  EXPECT_EQ(Text("vxInputBox [\"x\", false, \"T\", \"Models|*.p3d||\"]"), "\"C:\\b.p3d\"");
  EXPECT_EQ(port.shown, "x||T|Models|*.p3d||");
  EXPECT_EQ(Text("vxInputBox [\"x\", false]"), "string");

  EXPECT_EQ(Text("vxSetViewerAnimControler [\"door\", 0.5]"), "[0.5,1]");
  port.viewerCode = 7;
  // A code other than 0 from the port becomes a script exception that carries the code, so the
  // script can catch it.
  EXPECT_EQ(Text("try {vxSetViewerAnimControler [\"door\", 0.5]} catch {_exception}"), "[\"ExternalViewerError\",7]");
  EXPECT_EQ(Text("vxSetViewerAnimControler [\"door\"]"), "array");
}

TEST_F(AppFunctions, UpdateThisObjectCopiesTheDocumentAndRefusesOldLevels)
{
  port.document.AddLevel(ObjectData(), 5.0f);
  Ref<LODObjectRef> holder(new LODObjectRef);
  state.VarSet("this", GameValue(new GdLODObject(holder.GetRef(), Pathname())));
  // The holder receives the document's two levels, the first one and the one added at 5. Fetching
  // _old before the refresh is harmless as long as it is not used afterwards.
  EXPECT_EQ(Text("_old = getActiveObject this; vxUpdateThisObject; [count this, this getResolution 1]"), "[2,5]");
  EXPECT_FALSE(Reported("STR_EVAL_FOREIGN"));
  Text("_old = getActiveObject this; vxUpdateThisObject; _n = countPoints _old");
  EXPECT_TRUE(Reported("STR_EVAL_FOREIGN")) << "a level of the copy before the refresh";

  state.VarSet("this", GameValue("options"));
  // Without this the STR_EVAL_FOREIGN from the stale level above would satisfy the next check by
  // itself.
  reports.Clear();
  Text("vxUpdateThisObject");
  EXPECT_TRUE(Reported("STR_EVAL_FOREIGN"));
}

TEST_F(AppFunctions, AnAnimationTextBecomesSixPhasesOfALevel)
{
  state.VarSet("arm", GameValue(TestDataPath("script/formats/arm5.qzanm").c_str()));
  EXPECT_EQ(Text("vxQzAnimImport [arm, 1, 0]"), "\"Less parameters\"");
  // The import reports by its result: an empty string is success, and a failure is a message such
  // as "Less parameters".
  EXPECT_EQ(Text("lod = newLODObject; l = getActiveObject lod; [vxQzAnimImport [arm, 1, 0, l], countAnimations l]"),
            "[\"\",6]");
  LODObject &model = static_cast<GdLODObject *>(state.VarGet("lod").GetData())->Object();
  ObjectData &level = *model.Active();
  ASSERT_EQ(level.NAnimations(), 6);
  std::vector<float> times;
  for (int32_t i = 0; i < level.NAnimations(); ++i) times.push_back(level.GetAnimation(i)->GetTime());
  EXPECT_EQ(times, (std::vector<float>{-0.5f, 0, 1, 2, 3, 4}));
  // The level l is still the one made two evaluations earlier. A file that cannot be loaded gives
  // a message as the result and no type error, whereas the whole object in place of a level does
  // raise one.
  EXPECT_EQ(Text("vxQzAnimImport [\"nowhere.qzanm\", 1, 0, l]"), "\"Unable to load file. Load error.\"");
  EXPECT_FALSE(Reported("STR_EVAL_TYPE"));
  Text("vxQzAnimImport [arm, 1, 0, lod]");
  EXPECT_TRUE(Reported("STR_EVAL_TYPE"));
}
