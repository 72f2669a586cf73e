// The commands imports and the weight automation define their results with: one undoable
// step of several, named selections made when missing, phases replaced by time.
#include "document/handlers/animCommands.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Every test starts from the strip of StripLevel in the active level, with an empty history and
// the model's bytes kept in initial. Tests then run commands through Action and compare weights,
// or the bytes of the whole model, after the action, its undo and its redo.
class ImportCommands : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    *model.Active() = ObjectData();
    // BuildLevel appends to what the level holds, while the strip's face lists name points by
    // fixed indices from 0, so the level has to be emptied first.
    StripLevel(Level());
    // The level was built directly and not by commands, so the interpreter is reset onto the
    // finished strip; this is the state an undo comes back to.
    interp.Reset(&model);
    initial = ModelBytes(model);
  }
  ObjectData &Level() { return *model.Active(); }

  // A selection of the strip's level under a name, from the compact texts of SetSel.
  NamedSelection Named(const char *name, const std::string &points, const std::string &faces)
  {
    NamedSelection sel(&Level(), name);
    SetSel(sel, points, faces);
    return sel;
  }

  // One character per point the selection itself holds, so the length of the text shows its size
  // too. Unlike in SelText, '+' stands for any weight from 1 to 254.
  static std::string Weights(const Selection &sel)
  {
    std::string text;
    for (int32_t i = 0; i < sel.PointCount(); ++i) text += sel.PointWeight(i) == 255 ? '#' : sel.PointWeight(i) ? '+' : '.';
    return text;
  }
};
} // namespace

TEST_F(ImportCommands, DefineReplacesOrCreatesNamedSelectionsInOneUndoableStep)
{
  // "arm" exists before the action and "BASE" does not, so the two commands below take the
  // replacing and the creating path.
  Level().SaveNamedSel("arm", nullptr);
  // The current selection differs from both definitions, so weights taken from it by mistake would
  // show in the checks.
  SetSel(*Level().GetSelection(), "##", "#");
  ASSERT_EQ(Action("Weight Automation", {new CIDefineNamedSelection(Named("arm", "..+#", ".#")),
                                         new CIDefineNamedSelection(Named("BASE", "+", ""))}),
            0);
  ASSERT_NE(Level().GetNamedSelByName("arm"), nullptr);
  // The strip has 11 points: the four weights given and seven zeros.
  EXPECT_EQ(Weights(*Level().GetNamedSelByName("arm")), "..+#" + std::string(7, '.'));
  EXPECT_TRUE(Level().GetNamedSelByName("arm")->FaceSelected(1));
  EXPECT_FALSE(Level().GetNamedSelByName("arm")->FaceSelected(0));
  const NamedSelection *base = Level().GetNamedSelByName("BASE");
  ASSERT_NE(base, nullptr) << "a missing selection is made, then defined";
  EXPECT_EQ(Weights(*base), "+" + std::string(10, '.')) << "the command's weights, not the current selection's";
  EXPECT_EQ(base->GetOwner(), &Level());
  EXPECT_EQ(Weights(*Level().GetSelection()), "##" + std::string(9, '.')) << "the current selection is kept";
  EXPECT_EQ(interp.GetStepCount(), 1);

  interp.Undo();
  // The bytes in initial are older than the direct edits at the top of this test, so the undo goes
  // back to the state of the last Reset, without "arm".
  EXPECT_EQ(ModelBytes(model), initial);
  interp.Redo();
  // The undo removed "BASE" altogether, so the redo has to create it again and not just set its
  // weights.
  EXPECT_EQ(Weights(*Level().GetNamedSelByName("BASE")), "+" + std::string(10, '.'));
}

TEST_F(ImportCommands, DefineFailsWhenEverySlotIsTakenAndChangesNothing)
{
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i) Level().SaveNamedSel(("s" + std::to_string(i)).c_str(), nullptr);
  // The slots were filled without commands; the reset makes the full level the state that the
  // failed action must leave as it was.
  interp.Reset(&model);
  std::string full = ModelBytes(model);
  EXPECT_EQ(Action("Import", {new CIDefineNamedSelection(Named("new", "#", ""))}), -1);
  EXPECT_EQ(ModelBytes(model), full);
  EXPECT_EQ(interp.GetStepCount(), 0);
}

TEST_F(ImportCommands, DefineSizesTheWeightsToTheLevelItRunsOn)
{
  // A selection with no owner and only 2 points, run on a level of 11: the nine points it knows
  // nothing of must get weight 0.
  NamedSelection shorter(nullptr, "few");
  shorter.ValidatePoints(2);
  shorter.SetWeightRaw(1, 255);
  ASSERT_EQ(Action("Import", {new CIDefineNamedSelection(shorter)}), 0);
  const NamedSelection *few = Level().GetNamedSelByName("few");
  ASSERT_NE(few, nullptr);
  EXPECT_EQ(few->PointCount(), Level().NPoints());
  EXPECT_EQ(Weights(*few), ".#" + std::string(9, '.'));
}

TEST_F(ImportCommands, LoadPhaseReplacesTheSameTimeAtTheEndAndAutoTimeSpreadsThem)
{
  for (float time : {0.0f, 0.5f})
  {
    AnimationPhase phase(&Level());
    phase.SetFromPoints();
    phase.SetTime(time);
    Level().AddAnimation(phase);
  }
  interp.Reset(&model);
  AnimationPhase loaded(&Level());
  loaded.SetFromPoints();
  // One moved point marks the loaded phase, so it can be told from the phase of time 0 that it
  // replaces.
  loaded[3] = Vector3P(9, 9, 9);
  loaded.SetTime(0.0f);
  ASSERT_EQ(Action("Import", {new CIAnimLoadPhase(loaded)}), 0);
  ASSERT_EQ(Level().NAnimations(), 2);
  // The old phase of time 0 is taken out and the loaded one goes to the end, so 0.5 moves up to
  // index 0.
  EXPECT_EQ(Level().GetAnimation(0)->GetTime(), 0.5f) << "the list is not re-sorted";
  EXPECT_EQ(Level().GetAnimation(1)->GetTime(), 0.0f);
  EXPECT_EQ((*Level().GetAnimation(1))[3], Vector3P(9, 9, 9));
  EXPECT_EQ(Level().GetAnimation(1)->Size(), Level().NPoints());

  ASSERT_EQ(Action("Import", {new CIAnimAutoTime}), 0);
  // Times are given by place in the list and not by the earlier times: index 0 goes from 0.5 to 0,
  // and index 1 from 0 to 0.5.
  EXPECT_EQ(Level().GetAnimation(0)->GetTime(), 0.0f);
  EXPECT_EQ(Level().GetAnimation(1)->GetTime(), 0.5f);
}

TEST_F(ImportCommands, NoneIsRecorded)
{
  AnimationPhase phase(&Level());
  CIDefineNamedSelection define(Named("a", "#", ""));
  CIAnimLoadPhase load(phase);
  CIAnimAutoTime autoTime;
  // The casts give the braced list a single element type, which the loop needs to deduce it from
  // three different classes.
  for (const CICommand *command : {static_cast<const CICommand *>(&define), static_cast<const CICommand *>(&load),
                                   static_cast<const CICommand *>(&autoTime)})
  {
    EXPECT_FALSE(command->IsRecordable());
    EXPECT_EQ(command->GetMacroTypeId(), -1);
  }
}
