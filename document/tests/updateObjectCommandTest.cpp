// A script run's model put in the place of the open model as one undoable step.
#include "document/handlers/updateObjectCommand.hpp"
#include "document/tests/comIntFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace
{
// The open model as a script changed it: a point moved and a second level added.
std::unique_ptr<LODObject> ScriptResult(const LODObject &model)
{
  auto copy = std::make_unique<LODObject>(model);
  copy->Active()->Point(0).SetPosition(Vector3P(1, 2, 3));
  copy->AddLevel(ObjectData(), 2.0f);
  copy->SetActive(1);
  return copy;
}
} // namespace

using UpdateObject = ComIntTest;

TEST_F(UpdateObject, TheScriptsModelIsOneRunScriptActionThatUndoAndRedoTakeBackAndForth)
{
  std::unique_ptr<LODObject> result = ScriptResult(model);
  std::string after = ModelBytes(*result);
  LODObject *open = &model;
  ASSERT_EQ(Action("Run script", {new CIUpdateObject(std::move(result))}), 0);
  EXPECT_EQ(&model, open);
  EXPECT_EQ(model.NLevels(), 2);
  EXPECT_EQ(model.ActiveIndex(), 1);
  EXPECT_EQ(ModelBytes(model), after);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "Run script");

  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
  EXPECT_EQ(interp.Redo(), 0);
  EXPECT_EQ(ModelBytes(model), after);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
}

TEST_F(UpdateObject, ItHasNoRecordAndIsRefusedWhileAnActionIsRecorded)
{
  CIUpdateObject command(ScriptResult(model));
  EXPECT_FALSE(command.IsRecordable());
  EXPECT_EQ(command.GetMacroTypeId(), -1);

  interp.SetRecordStream(std::make_unique<std::ostringstream>());
  EXPECT_EQ(Action("Run script", {new CIUpdateObject(ScriptResult(model))}), -1);
  EXPECT_EQ(ModelBytes(model), initial);
  EXPECT_EQ(interp.GetStepCount(), 0);
  ASSERT_EQ(messages.messages.size(), 1u);
}
