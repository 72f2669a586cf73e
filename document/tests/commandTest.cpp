// The command base and the action marker: chain runs, chain cutting, deletion and the
// names the journal writes.
#include "document/tests/comIntFixture.hpp"

#include <memory>

namespace
{
// A command that counts its runs and fails on demand; its count outlives it.
class CountingCommand : public CICommand
{
public:
  // A nonzero result is how a test makes the command fail; the default 0 means success.
  CountingCommand(int *runs, int32_t result = 0) : _runs(runs), _result(result) {}
  int32_t Execute(LODObject *) override
  {
    // The count goes up before the result is returned, so a failing run is counted as well.
    ++*_runs;
    return _result;
  }

private:
  // The counter is borrowed, so whoever supplies it must keep it alive for as long as the command
  // may run.
  int *_runs;
  int32_t _result;
};

// head -> a -> M1 -> b -> c -> M2 -> d, every plain command counting into runs[i].
struct Chain
{
  int runs[4] = {};
  // Only the head is held by a smart pointer. The raw pointers below are views of commands linked
  // behind it, so they must not be deleted by a test.
  std::unique_ptr<CICommand> head = std::make_unique<CICommand>();
  CICommand *a, *m1, *b, *c, *m2, *d;

  // failAt is an index into runs: 0, 1 or 2 makes a, b or c return 3. The default -1 fails none,
  // and d succeeds whatever is passed.
  explicit Chain(int32_t failAt = -1)
  {
    a = new CountingCommand(&runs[0], failAt == 0 ? 3 : 0);
    m1 = new CIBeginAction("one");
    b = new CountingCommand(&runs[1], failAt == 1 ? 3 : 0);
    c = new CountingCommand(&runs[2], failAt == 2 ? 3 : 0);
    m2 = new CIBeginAction("two");
    d = new CountingCommand(&runs[3]);
    head->LinkNext(a);
    a->LinkNext(m1);
    m1->LinkNext(b);
    b->LinkNext(c);
    c->LinkNext(m2);
    m2->LinkNext(d);
  }
};

TEST(CommandChain, ARunStopsAtTheFirstMarkerItMayNotPass)
{
  LODObject model(0);
  struct Case
  {
    // The start counts along the same a to d numbering as lastIndex. With {0, 1} the run executes
    // a, spends its one pass on m1, executes b and c and stops at m2, so last is index 4. With {1,
    // 0} it starts on a marker it may not pass, so nothing runs and last is m1 itself.
    int start;
    int32_t markersToPass;
    int expectedRuns[4];
    int lastIndex; // 0 a, 1 m1, 2 b, 3 c, 4 m2, 5 d
  } cases[] = {
      {0, 0, {1, 0, 0, 0}, 1}, {0, 1, {1, 1, 1, 0}, 4}, {0, 2, {1, 1, 1, 1}, 5},
      {1, 0, {0, 0, 0, 0}, 1}, {1, 1, {0, 1, 1, 0}, 4}, {2, 5, {0, 1, 1, 1}, 5},
  };
  for (const Case &test : cases)
  {
    // A new chain for each case starts the counters at zero.
    Chain chain;
    CICommand *all[] = {chain.a, chain.m1, chain.b, chain.c, chain.m2, chain.d};
    CICommand *last = nullptr;
    EXPECT_EQ(all[test.start]->ExecuteChain(&model, test.markersToPass, &last), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chain.runs[i], test.expectedRuns[i]) << "start " << test.start;
    EXPECT_EQ(last, all[test.lastIndex]) << "start " << test.start << " passing " << test.markersToPass;
  }
}

TEST(CommandChain, AFailingCommandStopsTheRunAndIsReported)
{
  LODObject model(0);
  Chain chain(1);
  CICommand *last = nullptr;
  // The allowance of 5 exceeds the two markers in the chain, so only the failure of b can end this
  // run. The return value is b's own 3.
  EXPECT_EQ(chain.head->ExecuteChain(&model, 5, &last), 3);
  EXPECT_EQ(last, chain.b);
  EXPECT_EQ(chain.runs[2], 0);
}

TEST(CommandChain, DeleteUntilMarkerCutsOneActionsCommands)
{
  Chain chain;
  EXPECT_EQ(chain.m1->DeleteUntilMarker(), chain.b) << "a marker deletes nothing";
  EXPECT_EQ(chain.a->DeleteUntilMarker(), chain.m1) << "a command followed by a marker deletes nothing";
  EXPECT_EQ(chain.m1->Next(), chain.b);
  // Starting from b, the call deletes c and links b to m2. The pointer chain.c dangles from here
  // on and must not be used.
  EXPECT_EQ(chain.m1->Next()->DeleteUntilMarker(), chain.m2);
  EXPECT_EQ(chain.b->Next(), chain.m2);
  EXPECT_EQ(chain.d->DeleteUntilMarker(), nullptr) << "the last command deletes nothing";
  EXPECT_EQ(chain.runs[2], 0);
}

TEST(CommandChain, ALongChainIsDeletedWithoutDeepening)
{
  // A destructor that recursed from link to link would need 200000 nested calls here and could
  // exhaust the stack.
  auto head = std::make_unique<CICommand>();
  CICommand *tail = head.get();
  for (int i = 0; i < 200000; ++i)
  {
    CICommand *next = i % 1000 ? new CICommand : new CIBeginAction("x");
    tail->LinkNext(next);
    tail = next;
  }
  head.reset();
}

TEST(CommandChain, AMarkerIsNotExecutedAndDoesNotMarkTheModel)
{
  CIBeginAction marker("Name");
  EXPECT_TRUE(marker.IsActionMarker());
  EXPECT_FALSE(marker.MarksModelChanged());
  EXPECT_TRUE(marker.IsRecordable());
  EXPECT_EQ(marker.GetMacroTypeId(), -1);
  EXPECT_EQ(marker.GetName(), "Name");
  marker.SetName("Other");
  EXPECT_EQ(marker.GetName(), "Other");
  CICommand plain;
  EXPECT_TRUE(plain.MarksModelChanged());
  EXPECT_FALSE(plain.CanMergeWith(&marker));
  EXPECT_EQ(plain.JournalName(), "class CICommand");
  EXPECT_EQ(marker.JournalName(), "class CIBeginAction");
}

TEST(CommandChain, AnAbstractCommandRecordsNothingAndSaysSo)
{
  RecordingMessageBox messages;
  std::ostringstream out;
  CICommand plain;
  plain.Save(out);
  CIBeginAction marker("m");
  marker.Save(out);
  EXPECT_TRUE(out.str().empty());
  // Both commands were saved, so a count of one shows that the marker's Save stayed silent.
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Aptempt to record abstract command");
  EXPECT_EQ(messages.messages[0].kind, IMessageBox::Plain);
}

TEST(CommandChain, ASnapshotIsAFullCopyAndCanBeHandedOver)
{
  LODObject model(0);
  model.Active()->ReservePoints(3);
  CIBeginAction marker("m");
  marker.TakeSnapshot(model);
  // The model grows to four points after the snapshot; the snapshot still having three proves that
  // it shares no points with the model.
  model.Active()->ReservePoints(1);
  ASSERT_NE(marker.Snapshot(), nullptr);
  EXPECT_EQ(marker.Snapshot()->Active()->NPoints(), 3);
  std::unique_ptr<LODObject> taken = marker.ReleaseSnapshot();
  EXPECT_EQ(marker.Snapshot(), nullptr);
  EXPECT_EQ(taken->Active()->NPoints(), 3);
}
} // namespace
