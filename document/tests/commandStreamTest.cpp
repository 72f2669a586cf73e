// Command streams: recording, the record bytes, the factory and the replay of outside
// ".act" data as one action.
#include "document/commands/commandFactory.hpp"
#include "document/commands/commandStream.hpp"
#include "document/tests/comIntFixture.hpp"
#include "model/binaryStream.hpp"

#include <limits>
#include <memory>

namespace
{
// Checks the way of a command out to a byte stream and back. A recording collects marked commands
// and writes them when their action is trimmed, the model is replaced, the recording stops or the
// interpreter ends; the factory turns each type id and its data back into a command, and
// PlayActionStream runs them as one action. Most tests start a recording, run actions, take the
// bytes and play them on a model in the same start state. The last ones use the factory table and
// the stream helpers directly, without an interpreter.
class CommandStreamTest : public ComIntTest
{
protected:
  void StartRecording()
  {
    auto stream = std::make_unique<std::ostringstream>(std::ios::binary);
    // Taken before the move, because the interpreter owns the stream afterwards. The pointer is
    // good for looking at early output until StopRecording hands the stream back.
    recorded = stream.get();
    interp.SetRecordStream(std::move(stream));
  }
  std::string StopRecording()
  {
    // Stopping writes the commands still waiting, so the text is read after the call. The cast
    // holds because StartRecording made the stream; once this returns, recorded points to a
    // destroyed object.
    std::unique_ptr<std::ostream> stream = interp.StopRecording();
    return static_cast<std::ostringstream &>(*stream).str();
  }
  int32_t Play(const std::string &bytes)
  {
    std::istringstream in(bytes, std::ios::binary);
    return interp.PlayActionStream(in);
  }

  std::ostringstream *recorded = nullptr;
};

TEST_F(CommandStreamTest, ARecordIsTheTypeIdAndTheCommandsOwnData)
{
  StartRecording();
  ASSERT_EQ(Action("Set", {new CITestCommand(CITestCommand::SetProperty, 7, {1.5f}, "ab")}), 0);
  // Six fields of four bytes and two characters, 26 bytes in all: type id, operation, value,
  // number of floats, the float, text length, text. The action's marker and its name are not
  // recorded.
  std::string expected = Le32(1000) + Le32(CITestCommand::SetProperty) + Le32(7) + Le32(1) + LeF32(1.5f) + Le32(2) + "ab";
  EXPECT_EQ(StopRecording(), expected);
  EXPECT_FALSE(interp.IsRecording());
}

TEST_F(CommandStreamTest, ARecordingReplaysAsOneLoadedAction)
{
  // Copied before the first command, so the replay starts from the same model as the recording.
  LODObject other(model);
  StartRecording();
  ASSERT_EQ(Action("One", {AddPoint(1), MoveBy(2)}), 0);
  ASSERT_EQ(Action("Two", {SetProp("p", 4), AddPoint(3)}), 0);
  // The star marks an action whose commands are still to be written to the recording.
  EXPECT_EQ(view.texts, (std::vector<std::string>{"* One", "* Two"}));
  std::string bytes = StopRecording();
  EXPECT_EQ(view.texts, (std::vector<std::string>{"One", "Two"})) << "the marks are cleared once written";
  std::string result = ModelBytes(model);

  interp.Reset(&other);
  ASSERT_EQ(Play(bytes), 0);
  // Markers are not in the stream, so the two recorded actions come back as one, and a single undo
  // takes back both.
  EXPECT_EQ(view.texts, std::vector<std::string>{"Loaded Action"});
  EXPECT_EQ(ModelBytes(other), result);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(other), initial);
  // The interpreter outlives other, which ends with this test body, so it is put back on the
  // fixture's model first.
  interp.Reset(&model);
}

TEST_F(CommandStreamTest, AnEmptyStreamOpensTheActionAndRunsNothing)
{
  // A stream that ends where a record would start is a normal end, so zero records are a success
  // and the action is opened without a command.
  ASSERT_EQ(Play(""), 0);
  EXPECT_EQ(view.texts, std::vector<std::string>{"Loaded Action"});
  EXPECT_EQ(ModelBytes(model), initial);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CommandStreamTest, AnUnknownIdOrADamagedRecordStopsTheReplayBeforeAnythingRuns)
{
  // One whole record of 32 bytes that adds the point 1, 2, 3. Placed before damaged bytes, it
  // would show in the model if commands ran while the stream is still being read.
  std::string good = Le32(1000) + Le32(CITestCommand::AddPoints) + Le32(0) + Le32(3) + LeF32(1) + LeF32(2) +
                     LeF32(3) + Le32(0);
  struct Case
  {
    const char *what;
    std::string bytes;
    // The number the message must name: the id that was read, or -1 when the stream ends inside
    // the id. The count 0x40000000 claims 2^30 floats with four bytes left, and is refused under
    // the id 1000 already read.
    int32_t tag;
  } cases[] = {
      {"id 0", Le32(0), 0},
      {"id -1", Le32(0xFFFFFFFF), -1},
      {"an id without a loader", good + Le32(32), 32},
      {"a cut id", good + "\x01\x02", -1},
      {"a cut record", good + good.substr(0, good.size() - 3), 1000},
      {"a count past the end", Le32(1000) + Le32(0) + Le32(0) + Le32(0x40000000) + LeF32(1), 1000},
      {"a text past the end", Le32(1000) + Le32(2) + Le32(0) + Le32(0) + Le32(200) + "ab", 1000},
      {"an unknown op", Le32(1000) + Le32(99) + Le32(0) + Le32(0) + Le32(0), 1000},
  };
  for (const Case &test : cases)
  {
    messages.messages.clear();
    EXPECT_EQ(Play(test.bytes), -1) << test.what;
    EXPECT_EQ(ModelBytes(model), initial) << test.what;
    // Unlike the empty stream, a damaged one opens no action, so there is no line to undo or redo.
    EXPECT_TRUE(view.texts.empty()) << test.what;
    ASSERT_EQ(messages.messages.size(), 1u) << test.what;
    EXPECT_EQ(messages.messages[0].text,
              "Unable to load action. An error occurred while trying carry out commands (Command tag " +
                  std::to_string(test.tag) + ")")
        << test.what;
  }
}

TEST_F(CommandStreamTest, AFailingReplayedCommandRollsTheLoadedActionBack)
{
  ASSERT_EQ(Action("Before", {AddPoint(1)}), 0);
  std::string before = ModelBytes(model);
  std::ostringstream out(std::ios::binary);
  for (CITestCommand *command : {AddPoint(2), Failing(6)})
  {
    // Save writes just the command's own data, so the type id has to go in front of it.
    ModelIo::PutU32(out, 1000);
    command->Save(out);
    // These commands are never handed to the interpreter, so they are freed here.
    delete command;
  }
  // The records are sound and the failure comes from running them, so the result is the command's
  // own 6 and not the -1 of a damaged stream.
  EXPECT_EQ(Play(out.str()), 6);
  EXPECT_EQ(ModelBytes(model), before);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text,
            "Unable to load action. An error occurred while trying carry out commands (Command tag 1000)");
  EXPECT_EQ(interp.GetStepCount(), 1);
}

TEST_F(CommandStreamTest, MarksSurviveUndoAndTheRedoTailIsWritten)
{
  StartRecording();
  ASSERT_EQ(Action("One", {AddPoint(1)}), 0);
  ASSERT_EQ(Action("Two", {AddPoint(2)}), 0);
  ASSERT_EQ(interp.Undo(), 0);
  // Two is undone but still in the list as the redo tail, and the stop writes it too: two records,
  // not one.
  std::string bytes = StopRecording();
  std::istringstream in(bytes, std::ios::binary);
  int count = 0;
  while (std::unique_ptr<CICommand>(CreateCommandFromStream(in))) ++count;
  EXPECT_EQ(count, 2);
}

TEST_F(CommandStreamTest, TrimmingWritesTheDroppedActionAtOnce)
{
  StartRecording();
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(Action("a", {AddPoint(float(i))}), 0);
  // Nothing is written while the actions are still in the history.
  EXPECT_TRUE(recorded->str().empty());
  // The 21st action pushes the first one out of the history. Its command has to be written now, as
  // it will not be in the list when the recording stops.
  ASSERT_EQ(Action("a", {AddPoint(21)}), 0);
  std::string early = recorded->str();
  std::istringstream in(early, std::ios::binary);
  std::unique_ptr<CICommand> first(CreateCommandFromStream(in));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CreateCommandFromStream(in), nullptr);
  std::string bytes = StopRecording();

  // The whole recording replays to the same model.
  LODObject other(0);
  // The same two points that SetUp gives the fixture's model; with the 21 recorded ones both
  // models end at 23.
  other.Active()->ReservePoints(2);
  std::string result = ModelBytes(model);
  interp.Reset(&other);
  ASSERT_EQ(Play(bytes), 0);
  EXPECT_EQ(ModelBytes(other), result);
  interp.Reset(&model);
}

TEST_F(CommandStreamTest, ACommandThatCannotBeRecordedIsRefusedDuringARecording)
{
  ASSERT_EQ(Action("One", {AddPoint(1)}), 0);
  std::string afterOne = ModelBytes(model);
  StartRecording();
  CITestCommand *refused = AddPoint(3);
  refused->SetRecordable(false);
  // AddPoint(2) has already run when the second command is refused, so the refusal rolls back the
  // whole action.
  EXPECT_EQ(Action("Two", {AddPoint(2), refused}), -1);
  EXPECT_EQ(ModelBytes(model), afterOne);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Action cannot be recorded.");
  EXPECT_EQ(interp.GetStepCount(), 1);
}

TEST_F(CommandStreamTest, ACommandWithoutTypeIdRecordsMinusOneAndStopsItsReplay)
{
  StartRecording();
  ASSERT_EQ(Action("Plain", {new CICommand}), 0);
  std::string bytes = StopRecording();
  // A command without a type id leaves four bytes of -1 and no data. No loader answers to that id,
  // so the replay below stops there.
  EXPECT_EQ(bytes, Le32(0xFFFFFFFF));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Aptempt to record abstract command");
  EXPECT_EQ(Play(bytes), -1);
}

TEST_F(CommandStreamTest, WhatWasRecordedIsWrittenWhenTheInterpreterGoesOrTheModelIsReplaced)
{
  // Read from the stream before the interpreter closes it: a stand-in that keeps the bytes.
  struct Keeper : std::ostringstream
  {
    std::string *into;
    explicit Keeper(std::string *s) : std::ostringstream(std::ios::binary), into(s) {}
    // The interpreter owns the stream and destroys it, so the destructor is the last chance to
    // copy the text. The string behind into must outlive the stream, which is why atClose is
    // declared outside the block.
    ~Keeper() override { *into = str(); }
  };
  std::string atClose;
  {
    LODObject local(0);
    CComInt closing;
    closing.SetJournal(nullptr);
    closing.Reset(&local);
    closing.SetRecordStream(std::make_unique<Keeper>(&atClose));
    closing.BeginAction("One");
    closing.Execute(AddPoint(1));
    // A new model: the commands of the old one are written, the recording goes on.
    LODObject replaced(0);
    // The command of One is written here, before its history is dropped. The one of Two waits
    // until closing ends, which is after replaced is gone, so that last write has no model to use.
    closing.Reset(&replaced);
    closing.BeginAction("Two");
    closing.Execute(AddPoint(2));
  }
  std::istringstream in(atClose, std::ios::binary);
  int count = 0;
  while (std::unique_ptr<CICommand>(CreateCommandFromStream(in))) ++count;
  EXPECT_EQ(count, 2);
}

TEST(CommandFactoryTable, RegistrationRefusesBadIdsAndReadingStopsOnAFailedStream)
{
  CommandFactory table;
  CommandCreator create = &CITestCommand::CreateFromStream;
  EXPECT_FALSE(table.Register(0, create));
  EXPECT_FALSE(table.Register(-1, create));
  EXPECT_TRUE(table.Register(12, create));
  EXPECT_FALSE(table.Register(12, create));
  EXPECT_EQ(table.Find(12), create);
  EXPECT_EQ(table.Find(13), nullptr);
  table.Unregister(12);
  EXPECT_EQ(table.Find(12), nullptr);
  // Id 12 was freed above, so the table is empty and takes exactly Capacity entries. The next id
  // is unused but finds no room.
  for (int32_t id = 1; id <= CommandFactory::Capacity; ++id) EXPECT_TRUE(table.Register(id, create));
  EXPECT_FALSE(table.Register(CommandFactory::Capacity + 1, create));

  // Plain tests have no SetUp, so the loader for id 1000 is registered here. The null below is
  // then due to the failed stream, not to an unknown id.
  RegisterTestCommand();
  std::istringstream failed(Le32(1000));
  failed.setstate(std::ios::failbit);
  EXPECT_EQ(CreateCommandFromStream(failed), nullptr);
  std::istringstream empty;
  std::unique_ptr<CICommand> command;
  // Starts at a value that is not -1, to show that ReadCommand sets the id even when there is no
  // record.
  int32_t id = 5;
  EXPECT_EQ(ReadCommand(empty, command, id), CommandRead::End);
  EXPECT_EQ(id, -1);
}

TEST(CommandFactoryTable, BytesLeftBoundsWhatALoaderMaySize)
{
  std::istringstream in(std::string(10, 'x'));
  EXPECT_EQ(StreamBytesLeft(in), 10);
  in.ignore(4);
  // Counts from the read position: 10 bytes less the 4 skipped. A failed stream counts as having
  // none left, so a loader that checks sizes against this refuses them.
  EXPECT_EQ(StreamBytesLeft(in), 6);
  in.setstate(std::ios::failbit);
  EXPECT_EQ(StreamBytesLeft(in), 0);
}
} // namespace

TEST(StreamTexts, LongTextIsCutAndItsRestDropped)
{
  std::stringstream stream;
  WriteStreamString("hi", stream);
  EXPECT_EQ(stream.str(), std::string("hi\0", 3));
  // The length is given because the text has a zero byte inside; without it the string would stop
  // at abcdef.
  std::istringstream in(std::string("abcdef\0x", 8));
  char buffer[4] = {'?', '?', '?', '?'};
  // A buffer of 4 takes three characters and the closing zero. The rest, def and its zero byte, is
  // read and dropped, so the next read starts at x, the first byte after the text.
  ReadStreamString(4, in, buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(in.get(), 'x');
}

TEST(StreamTexts, ATextWithoutItsZeroByteLeavesTheStreamFailed)
{
  std::istringstream in(std::string("abc", 3));
  char buffer[8];
  // The buffer is closed with a zero even so, and the text looks whole; a caller can tell the
  // damage just by the state of the stream.
  ReadStreamString(8, in, buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_TRUE(in.fail()) << "the record is damaged";
}
