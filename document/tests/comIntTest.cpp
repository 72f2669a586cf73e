// The command interpreter: actions, undo, redo, steps, snapshots, trimming, merging,
// the lock, the change notice and the journal.
#include "document/tests/comIntFixture.hpp"

#include <new>

namespace
{
// Drives the interpreter through whole sequences of actions on a model of two points and compares
// the model's saved bytes, so a difference in any saved field shows, not just a wrong point count.
// SetUp has already called Reset, so a test begins with one posted notice, one journal line and
// the start state in initial. Action opens a marker and runs commands until one fails; Undo, Redo
// and GoToStep then work on the commands the history kept. The last tests flip a switch held by
// commands already in the history, so a replay fails where the first run succeeded.
TEST_F(ComIntTest, ResetStartsAnEmptyHistoryAndSaysSo)
{
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_FALSE(interp.CanRedo());
  EXPECT_TRUE(view.texts.empty());
  // This post and the one journal line below both come from the Reset in SetUp; attaching the
  // journal, clock, view and notice before it added none.
  EXPECT_EQ(notice.posts, 1);
  EXPECT_EQ(notice.lastCommand, 102);
  EXPECT_TRUE(interp.IsTextureListsStale());
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"--------------------- RESET -----------------"});
}

TEST_F(ComIntTest, AnActionRunsItsCommandsAndShowsOneLine)
{
  // Cleared first, so that the dirty flag checked below can only come from the action.
  model.ClearDirty();
  ASSERT_EQ(Action("First", {AddPoint(1), MoveBy(2)}), 0);
  EXPECT_EQ(model.Active()->NPoints(), 3);
  // Points 0 and 1 are the model's own, so the added point has index 2: x is 1 from AddPoint, plus
  // 2 from MoveBy.
  EXPECT_EQ(model.Active()->Point(2).x, 3.0f);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(view.texts, std::vector<std::string>{"First"});
  EXPECT_EQ(view.selected, 1);
  EXPECT_TRUE(model.IsDirty());
  EXPECT_TRUE(interp.CanUndo());
  EXPECT_FALSE(interp.CanRedo());
  EXPECT_EQ(interp.GetLastActionName(), "First");
  // The marker counts as an executed command too.
  EXPECT_EQ(interp.TakeExecutedCount(10), 3);
  // The argument is a threshold. The call with 10 reported 3 and left the count standing; this one
  // reaches its threshold and takes the count, so the next call finds 0.
  EXPECT_EQ(interp.TakeExecutedCount(3), 3);
  EXPECT_EQ(interp.TakeExecutedCount(3), 0);
}

TEST_F(ComIntTest, UndoAndRedoReplayTheKeptCommands)
{
  ASSERT_EQ(Action("One", {AddPoint(1)}), 0);
  std::string afterOne = ModelBytes(model);
  ASSERT_EQ(Action("Two", {AddPoint(2), MoveBy(1)}), 0);
  std::string afterTwo = ModelBytes(model);

  // The model is rebuilt by running the commands before the undone action again, here just those
  // of One. The commands of Two stay in the list for Redo.
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), afterOne);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(view.selected, 1);
  EXPECT_TRUE(interp.CanRedo());
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
  EXPECT_FALSE(interp.CanUndo());
  // Undone actions keep their lines: at step 0 both are still listed, as the steps Redo can go to.
  EXPECT_EQ(view.texts.size(), 2u);

  model.ClearDirty();
  ASSERT_EQ(interp.Redo(), 0);
  EXPECT_EQ(ModelBytes(model), afterOne);
  EXPECT_TRUE(model.IsDirty()) << "a redone change must be saved like any other";
  ASSERT_EQ(interp.Redo(), 0);
  EXPECT_EQ(ModelBytes(model), afterTwo);
  EXPECT_EQ(interp.GetStepCount(), 2);
  EXPECT_FALSE(interp.CanRedo());
}

TEST_F(ComIntTest, UndoAtStepZeroAndRedoAtTheEndChangeNothing)
{
  // With no step to go to, both calls answer -1 and stay silent: the last check of this test finds
  // no message box.
  EXPECT_EQ(interp.Undo(), -1);
  EXPECT_EQ(interp.Redo(), -1);
  ASSERT_EQ(Action("One", {AddPoint(1)}), 0);
  std::string after = ModelBytes(model);
  EXPECT_EQ(interp.Redo(), -1);
  EXPECT_EQ(ModelBytes(model), after);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(interp.Undo(), -1);
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
  EXPECT_TRUE(messages.messages.empty());
}

// The history holds at most 20 actions. When another one opens, the oldest is worked into the base
// snapshot, so its change stays in the model but can no longer be undone.
TEST_F(ComIntTest, TheTwentyFirstActionDropsTheOldest)
{
  ASSERT_EQ(Action("a1", {AddPoint(1)}), 0);
  std::string afterFirst = ModelBytes(model);
  for (int i = 2; i <= 21; ++i) ASSERT_EQ(Action(("a" + std::to_string(i)).c_str(), {AddPoint(float(i))}), 0);
  EXPECT_EQ(interp.GetStepCount(), 20);
  ASSERT_EQ(view.texts.size(), 20u);
  EXPECT_EQ(view.texts.front(), "a2");
  EXPECT_EQ(view.selected, 20);
  // The base has moved on by one action: it now holds the two initial points and the point of a1.
  // Step 0 therefore leads to this state and not to initial.
  EXPECT_EQ(ModelBytes(*interp.GetBaseSnapshot()), afterFirst);
  interp.GoToStep(0);
  EXPECT_EQ(ModelBytes(model), afterFirst);
}

TEST_F(ComIntTest, ASlowCommandMakesTheNextActionKeepASnapshot)
{
  CITestCommand *slow = AddPoint(1);
  // The delay moves the manual clock while the command runs. A command counts as slow above 3000
  // ms, so 3001 is the first slow value and the 3000 below is the last that is not.
  slow->SetDelay(&clock, 3001);
  CITestCommand *justInTime = AddPoint(5);
  justInTime->SetDelay(&clock, 3000);
  ASSERT_EQ(Action("Not slow", {justInTime}), 0);
  ASSERT_EQ(Action("Slow", {slow}), 0);
  std::string afterSlow = ModelBytes(model);
  ASSERT_EQ(Action("After", {AddPoint(2)}), 0);

  // The markers stand in the list in the order of their actions: 0 is Not slow, 1 is Slow and 2 is
  // After. A snapshot sits on the marker after the slow action, because the model at the start of
  // After is the model at the end of Slow.
  std::vector<const CIBeginAction *> markers;
  for (const CICommand *c = interp.FirstCommand(); c; c = c->Next())
    if (c->IsActionMarker()) markers.push_back(static_cast<const CIBeginAction *>(c));
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0]->Snapshot(), nullptr);
  EXPECT_EQ(markers[1]->Snapshot(), nullptr) << "3000 ms is not slow";
  ASSERT_NE(markers[2]->Snapshot(), nullptr);
  EXPECT_EQ(ModelBytes(*markers[2]->Snapshot()), afterSlow);

  // A rerun of either delayed command would move the clock by at least 3000 ms, so an unchanged
  // time proves that the undo started from the kept snapshot.
  int64_t before = clock.TickMs();
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), afterSlow);
  EXPECT_EQ(clock.TickMs(), before) << "the slow command must not run again: its action's end is kept";
}

TEST_F(ComIntTest, TwoActionsWithoutACommandGiveOneLine)
{
  // No command has run since this marker, so the second BeginAction takes its place instead of
  // leaving an empty step behind. Even an action without commands counts as a step.
  ASSERT_EQ(interp.BeginAction("Opened"), 0);
  ASSERT_EQ(interp.BeginAction("Renamed"), 0);
  EXPECT_EQ(view.texts, std::vector<std::string>{"Renamed"});
  EXPECT_EQ(interp.GetStepCount(), 1);
}

TEST_F(ComIntTest, AFailingCommandRollsBackItsActionAndLeavesTheStepBefore)
{
  ASSERT_EQ(Action("Kept", {AddPoint(1)}), 0);
  std::string afterKept = ModelBytes(model);
  // The point of AddPoint(2) is already in the model when the second command fails, so the
  // rollback has to undo the whole action. The caller gets the failing command's own code, 5.
  EXPECT_EQ(Action("Broken", {AddPoint(2), Failing(5)}), 5);
  EXPECT_EQ(ModelBytes(model), afterKept);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(view.texts, (std::vector<std::string>{"Kept", "Broken"}));
  EXPECT_TRUE(interp.CanRedo()) << "the action's earlier commands stay as the redo tail";

  // Opening an action drops the redo tail, so the line Broken gives way to Reused.
  ASSERT_EQ(Action("Reused", {AddPoint(3)}), 0);
  EXPECT_EQ(view.texts, (std::vector<std::string>{"Kept", "Reused"}));
  EXPECT_EQ(interp.GetStepCount(), 2);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), afterKept);
}

// A command whose memory runs out half way: it has changed the model already.
class OutOfMemoryCommand final : public CICommand
{
public:
  int32_t Execute(LODObject *model) override
  {
    // These points are in the model when the exception leaves Execute, so the interpreter has to
    // restore the model as well as catch the exception.
    model->Active()->ReservePoints(5);
    throw std::bad_alloc();
  }
};

TEST_F(ComIntTest, MemoryThatRunsOutInACommandEndsItWithAMessageAndKeepsTheModel)
{
  ASSERT_EQ(Action("Kept", {AddPoint(1)}), 0);
  std::string afterKept = ModelBytes(model);
  // Hides the fixture's recorder of the same name. The constructor installs this one and the
  // destructor puts the previous one back, so the single message expected below is counted here.
  RecordingMessageBox messages;
  EXPECT_NE(Action("Too big", {AddPoint(2), new OutOfMemoryCommand}), 0);
  EXPECT_EQ(ModelBytes(model), afterKept);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("Not enough memory"), std::string::npos);
  ASSERT_EQ(Action("Later", {AddPoint(3)}), 0) << "the interpreter goes on";
}

// Counts its runs: the first, and each replay of the history through it.
class CountedPointCommand final : public CICommand
{
public:
  // Keeps a reference, so the counter has to outlive every run of the command, replays included.
  explicit CountedPointCommand(int32_t &runs) : _runs(runs) {}
  int32_t Execute(LODObject *model) override
  {
    ++_runs;
    model->Active()->ReservePoints(1);
    return 0;
  }

private:
  int32_t &_runs;
};

// Ends before it changes anything and says so, as an operation the user stopped early.
class StoppedEarlyCommand final : public CICommand
{
public:
  int32_t Execute(LODObject *) override { return 3; }
  // This answer lets the interpreter skip the replay when nothing else ran in the action. It must
  // be true only if Execute changed nothing, or the change would stay in the model.
  bool LeftModelAsItWas() const override { return true; }
};

// The model of a large level is not copied and replayed to take back a stop that changed
// nothing; after another command of its action, the action is taken back as any other.
TEST_F(ComIntTest, ACommandStoppedBeforeItChangedAnythingIsTakenBackWithoutAReplay)
{
  int32_t runs = 0;
  ASSERT_EQ(Action("Kept", {new CountedPointCommand(runs)}), 0);
  const std::string afterKept = ModelBytes(model);
  // The result is still a failure and the action is not counted as a step; only the way back is
  // cheaper.
  EXPECT_EQ(Action("Stopped", {new StoppedEarlyCommand}), 3);
  EXPECT_EQ(runs, 1) << "the model is where the action began: nothing to replay";
  EXPECT_EQ(ModelBytes(model), afterKept);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.Execute(new StoppedEarlyCommand), 3) << "outside any action";
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ModelBytes(model), afterKept);

  // Here AddPoint(2) has changed the model before the stop, so the command's answer is not enough.
  // The rollback runs Kept again, which raises runs from 1 to 2.
  EXPECT_EQ(Action("Stopped later", {AddPoint(2), new StoppedEarlyCommand}), 3);
  EXPECT_EQ(runs, 2) << "the point added before the stop is taken back by a replay";
  EXPECT_EQ(ModelBytes(model), afterKept);
  EXPECT_EQ(interp.GetStepCount(), 1);
  ASSERT_EQ(Action("Next", {AddPoint(3)}), 0);
  EXPECT_EQ(view.texts, (std::vector<std::string>{"Kept", "Next"}));
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), afterKept);
}

TEST_F(ComIntTest, AFailingCommandOutsideAnyActionIsDroppedAlone)
{
  // No BeginAction came before, so the command is kept without a marker: it changes the model but
  // adds no step.
  ASSERT_EQ(interp.Execute(AddPoint(1)), 0);
  std::string after = ModelBytes(model);
  // With no action to roll back, just the failing command goes. The point added before it is still
  // in the model and the step count stays 0.
  EXPECT_EQ(interp.Execute(Failing(7)), 7);
  EXPECT_EQ(ModelBytes(model), after);
  EXPECT_EQ(interp.GetStepCount(), 0);
}

TEST_F(ComIntTest, ACommandAfterAnUndoWithoutANewActionReopensTheUndoneAction)
{
  ASSERT_EQ(Action("One", {AddPoint(1)}), 0);
  std::string afterOne = ModelBytes(model);
  ASSERT_EQ(Action("Two", {AddPoint(2)}), 0);
  ASSERT_EQ(interp.Undo(), 0);
  // The current position is the end of One, yet the command goes under the marker of Two and the
  // count returns to 2. Had it joined One, the next undo would remove both points and lead to
  // initial.
  ASSERT_EQ(interp.Execute(AddPoint(9)), 0);
  EXPECT_EQ(interp.GetStepCount(), 2);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), afterOne);
  // The same reopening happens for a command that fails. The rollback then ends where Two began,
  // so One keeps its point.
  EXPECT_EQ(interp.Execute(Failing()), 5);
  EXPECT_EQ(ModelBytes(model), afterOne) << "the failure must leave step 1 alone";
  EXPECT_EQ(interp.GetStepCount(), 1);
}

TEST_F(ComIntTest, AMergingCommandReplacesThePreviousAndItsActionDisappears)
{
  ASSERT_EQ(Action("Set 1", {SetProp("a", 1)}), 0);
  // The merging command takes the place of the one that set 1, and the marker of Set 2, left
  // without a command, goes too. One step remains, under the first name.
  ASSERT_EQ(Action("Set 2", {SetProp("a", 2, true)}), 0);
  EXPECT_EQ(view.texts, std::vector<std::string>{"Set 1"});
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_STREQ(model.Active()->GetNamedProp("a"), "2");
  // The list is now one marker and one command, and that command is the current one.
  const CICommand *marker = interp.FirstCommand();
  ASSERT_NE(marker->Next(), nullptr);
  EXPECT_EQ(marker->Next(), interp.GetCurrent());
  EXPECT_EQ(marker->Next()->Next(), nullptr);
  // The value 1 is not a step of its own any more: one undo goes from 2 straight back to a model
  // without the property.
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);

  // Within one action too; another name does not merge.
  ASSERT_EQ(Action("Both", {SetProp("b", 1), SetProp("b", 2, true), SetProp("c", 3, true)}), 0);
  // The three are the marker, one command for b that stands for both, and the command for c. The
  // undone step from above is gone, since opening Both dropped the redo tail.
  int count = 0;
  for (const CICommand *c = interp.FirstCommand(); c; c = c->Next()) ++count;
  EXPECT_EQ(count, 3);
}

TEST_F(ComIntTest, AFailingMergingCommandLeavesThePreviousStepAlone)
{
  ASSERT_EQ(Action("Set", {SetProp("a", 1)}), 0);
  std::string afterSet = ModelBytes(model);
  // It has the same name as the command before it, so it stands where a merge would replace that
  // command. As it fails, the earlier command must stay in the history with its marker.
  auto *failing = new CITestCommand(CITestCommand::FailMerging, 4, {1, 0, 0}, "a");
  EXPECT_EQ(Action("Fails", {failing}), 4);
  EXPECT_EQ(ModelBytes(model), afterSet);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(view.texts, (std::vector<std::string>{"Set", "Fails"}));
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
}

TEST_F(ComIntTest, TheActionLockRefusesEveryEntryPoint)
{
  ASSERT_EQ(Action("One", {AddPoint(1)}), 0);
  // Leaves an action to redo, so the false from CanRedo below is due to the lock. At step 0 there
  // is nothing to undo with or without it.
  ASSERT_EQ(interp.Undo(), 0);
  std::string before = ModelBytes(model);
  interp.LockActions();
  interp.LockActions();
  // Asked with false, the check shows no message, as the next line confirms.
  EXPECT_TRUE(interp.IsLocked(false));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_FALSE(interp.CanRedo());
  EXPECT_EQ(interp.BeginAction("Locked"), -1);
  EXPECT_EQ(interp.Execute(AddPoint(2)), -1);
  EXPECT_EQ(interp.Redo(), -1);
  EXPECT_EQ(interp.Undo(), -1);
  interp.GoToStep(1);
  EXPECT_EQ(ModelBytes(model), before);
  EXPECT_EQ(interp.GetStepCount(), 0);
  ASSERT_EQ(messages.messages.size(), 4u) << "BeginAction, Redo, Undo and GoToStep tell the user; Execute does not";
  EXPECT_EQ(messages.messages[0].text, "Sorry, unable to carry out this command, because all actions are locked. "
                                       "There is some operation in progress.");
  EXPECT_EQ(messages.messages[0].kind, IMessageBox::Failure);
  interp.UnlockActions();
  interp.UnlockActions();
  // One unlock more than there were locks. The surplus has no effect: the interpreter is unlocked
  // and the redo runs.
  interp.UnlockActions();
  EXPECT_FALSE(interp.IsLocked(true));
  EXPECT_EQ(interp.Redo(), 0);
}

TEST_F(ComIntTest, TheChangeNoticeIsPostedOnceUntilHandled)
{
  EXPECT_EQ(notice.posts, 1);
  ASSERT_EQ(Action("One", {AddPoint(1), AddPoint(2)}), 0);
  // The notice from SetUp's Reset has not been handled yet, so the marker and two commands of One
  // add no further post.
  EXPECT_EQ(notice.posts, 1);
  interp.ClearNotify();
  // Two runs a marker and a command, but after the one ClearNotify they give a single post, which
  // makes 2 in all.
  ASSERT_EQ(Action("Two", {AddPoint(3)}), 0);
  EXPECT_EQ(notice.posts, 2);
  interp.ClearNotify();
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(notice.posts, 3);
}

TEST_F(ComIntTest, TheJournalHoldsOneLinePerActionCommandUndoRedoAndReset)
{
  ASSERT_EQ(Action("Move it", {AddPoint(1), MoveBy(1)}), 0);
  ASSERT_EQ(interp.Undo(), 0);
  ASSERT_EQ(interp.Redo(), 0);
  ASSERT_EQ(interp.BeginAction("Empty"), 0);
  ASSERT_EQ(interp.BeginAction("Renamed"), 0);
  interp.Reset(&model);
  // A command is logged when it is first carried out, not when it is replayed: Redo runs both
  // commands again but adds just its own line. A renamed empty action still gets a second line
  // here, although the history list shows one.
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{
                                "--------------------- RESET -----------------",
                                "------ Action : Move it ----",
                                "class CITestCommand",
                                "class CITestCommand",
                                "### Undo (19) ###",
                                "### Redo ###",
                                "------ Action : Empty ----",
                                "------ Action : Renamed ----",
                                "--------------------- RESET -----------------",
                            }));
}

TEST_F(ComIntTest, GoToStepReplaysOnceBackAndRedoesForward)
{
  // The index is the step: states[0] is the start and states[i] the model after i actions.
  std::vector<std::string> states{initial};
  for (int i = 1; i <= 6; ++i)
  {
    ASSERT_EQ(Action("a", {AddPoint(float(i)), MoveBy(0.5f)}), 0);
    states.push_back(ModelBytes(model));
  }
  // Mixes directions, going back from 6 to 2 and to 0, then forward to 5, and so on, so each
  // arrival is checked after different routes.
  for (int target : {2, 0, 5, 3, 6, 1, 6})
  {
    interp.GoToStep(target);
    EXPECT_EQ(interp.GetStepCount(), target);
    EXPECT_EQ(ModelBytes(model), states[target]) << "step " << target;
    // The lines are numbered from 1, so at step 0 none matches and the view selects nothing.
    EXPECT_EQ(view.selected, target == 0 ? -1 : target);
  }
  // Steps outside 0 to 6 are ignored, not cut to the nearest end: -1 does not lead to step 0.
  interp.GoToStep(-1);
  interp.GoToStep(99);
  EXPECT_EQ(interp.GetStepCount(), 6);
}

// A command whose result the test can switch: how a replay is made to fail.
class FailingReplayTest : public ComIntTest
{
protected:
  CITestCommand *Switched(float x)
  {
    CITestCommand *command = AddPoint(x);
    // The command keeps the address of the flag, not its value, so setting failNow later also
    // affects commands already in the history. While it is set they return 9.
    command->SetFailSwitch(&failNow);
    return command;
  }
  bool failNow = false;
};

TEST_F(FailingReplayTest, AFailingRedoLeavesModelAndHistoryInStep)
{
  ASSERT_EQ(Action("One", {AddPoint(1)}), 0);
  std::string afterOne = ModelBytes(model);
  ASSERT_EQ(Action("Two", {AddPoint(2), Switched(3)}), 0);
  ASSERT_EQ(interp.Undo(), 0);
  failNow = true;
  // AddPoint(2) is redone before the switched command fails, so the half-done action has to be
  // taken back to the end of One.
  EXPECT_EQ(interp.Redo(), 9);
  EXPECT_EQ(ModelBytes(model), afterOne);
  EXPECT_EQ(interp.GetStepCount(), 1);
  failNow = false;
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
  // The failed redo has not cost the action: Two is still in the redo tail and runs once the
  // switch is off.
  interp.GoToStep(2);
  EXPECT_EQ(interp.GetStepCount(), 2);
}

TEST_F(FailingReplayTest, AFailingUndoOrStepChangesNothing)
{
  ASSERT_EQ(Action("One", {Switched(1)}), 0);
  ASSERT_EQ(Action("Two", {AddPoint(2)}), 0);
  ASSERT_EQ(Action("Three", {AddPoint(3)}), 0);
  std::string now = ModelBytes(model);
  failNow = true;
  // Undoing Three means running One and Two again, and One fails. The undo is given up, with model
  // and position left at step 3.
  EXPECT_EQ(interp.Undo(), 9);
  EXPECT_EQ(interp.GetStepCount(), 3);
  interp.GoToStep(1);
  EXPECT_EQ(interp.GetStepCount(), 3);
  EXPECT_EQ(ModelBytes(model), now);
  failNow = false;
  interp.GoToStep(1);
  EXPECT_EQ(interp.GetStepCount(), 1);
  // Forward, the failing action stops the walk at the last good step.
  ASSERT_EQ(interp.Undo(), 0);
  std::string atZero = ModelBytes(model);
  failNow = true;
  // The first action on the way fails, so the walk does not get past step 0 and does not try the
  // later actions.
  interp.GoToStep(3);
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_EQ(ModelBytes(model), atZero);
}

TEST_F(FailingReplayTest, TrimmingThatCannotReplayStartsTheHistoryOver)
{
  ASSERT_EQ(Action("a1", {Switched(1)}), 0);
  for (int i = 2; i <= 20; ++i) ASSERT_EQ(Action("a", {AddPoint(float(i))}), 0);
  failNow = true;
  // Opening the 21st action has to work a1 into the base, and a1 now fails. The action itself
  // still succeeds; the price is the history, not the user's change.
  ASSERT_EQ(Action("a21", {AddPoint(21)}), 0);
  failNow = false;
  EXPECT_EQ(interp.GetBaseSnapshot()->Active()->NPoints(), 2 + 20) << "the base is the model as the trimming found it";
  // One point more than the base: AddPoint(21) ran after the history was started over. Its marker
  // is gone, so it counts as no step and cannot be undone.
  EXPECT_EQ(model.Active()->NPoints(), 2 + 21);
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_TRUE(view.texts.empty());
}
} // namespace
