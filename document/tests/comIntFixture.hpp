#pragma once

#include "base/tests/support/testFiles.hpp"
#include "document/commands/actionJournal.hpp"
#include "document/commands/comInt.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/testing/testCommand.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"
#include "platform/pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Records the message boxes shown while it is installed.
class RecordingMessageBox final : public IMessageBox
{
public:
  struct Message
  {
    std::string text;
    Kind kind;
  };
  RecordingMessageBox() : _previous(SetMessageBox(this)) {}
  ~RecordingMessageBox() { SetMessageBox(_previous); }
  void ShowMessage(const char *text, Kind kind) override { messages.push_back({text, kind}); }

  std::vector<Message> messages;

private:
  IMessageBox *_previous;
};

// What a history list box would show.
class RecordingHistoryView final : public IHistoryView
{
public:
  void SetLines(const Line *lines, int32_t count, int32_t selectedStep) override
  {
    texts.clear();
    steps.clear();
    selected = -1;
    for (int32_t i = 0; i < count; ++i)
    {
      texts.push_back(lines[i].text);
      steps.push_back(lines[i].step);
      if (lines[i].step == selectedStep) selected = selectedStep;
    }
    ++fills;
  }
  void SelectStep(int32_t step) override
  {
    selected = -1;
    for (int32_t s : steps)
      if (s == step) selected = step;
  }

  std::vector<std::string> texts;
  std::vector<int32_t> steps;
  int32_t selected = -1;
  int32_t fills = 0;
};

class CountingNotice final : public IChangeNotice
{
public:
  void PostChangeNotice(int32_t command) override
  {
    ++posts;
    lastCommand = command;
  }
  int32_t posts = 0;
  int32_t lastCommand = 0;
};

// Little-endian fields as a command record holds them.
inline std::string Le32(uint32_t v)
{
  std::string bytes(4, '\0');
  ModelIo::StoreU32(bytes.data(), v);
  return bytes;
}

inline std::string LeF32(float v)
{
  std::string bytes(4, '\0');
  ModelIo::StoreF32(bytes.data(), v);
  return bytes;
}

// The saved bytes of a model: what undo and redo must reproduce exactly.
inline std::string ModelBytes(const LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  LODObject::SaveData(out, true, model, false);
  return out.str();
}

// Short names for test commands.
inline CITestCommand *AddPoint(float x) { return new CITestCommand(CITestCommand::AddPoints, 0, {x, 2 * x, 3}); }
inline CITestCommand *MoveBy(float dx) { return new CITestCommand(CITestCommand::MovePoints, 0, {dx, 0, 0}); }
inline CITestCommand *SetProp(const char *name, int32_t value, bool merging = false)
{
  return new CITestCommand(merging ? CITestCommand::SetPropertyMerging : CITestCommand::SetProperty, value, {}, name);
}
inline CITestCommand *Failing(int32_t code = 5) { return new CITestCommand(CITestCommand::Fail, code, {1, 1, 1}); }

// An interpreter on a small model, wired to recording stand-ins of the window side, a
// manual clock and a journal of its own.
class ComIntTest : public testing::Test
{
protected:
  void SetUp() override
  {
    RegisterTestCommand();
    model.Active()->ReservePoints(2);
    journalPath = TempFileName("actions.log");
    ASSERT_TRUE(journal.Open(journalPath.c_str()));
    interp.SetJournal(&journal);
    interp.SetClock(&clock);
    interp.SetHistoryView(&view);
    interp.SetNotify(&notice, CComInt::DefaultNotifyCommand);
    interp.Reset(&model);
    initial = ModelBytes(model);
  }

  // Opens an action and runs its commands; the result of the last call that failed, else 0.
  int32_t Action(const char *name, std::initializer_list<CICommand *> commands)
  {
    int32_t result = interp.BeginAction(name);
    for (CICommand *command : commands)
    {
      if (result != 0)
      {
        delete command;
        continue;
      }
      result = interp.Execute(command);
    }
    return result;
  }

  // Replays a recording on a copy of start as one action, undoes it and does it again:
  // the replay and the redo give the result, the undo gives start, byte for byte. The
  // interpreter is on the fixture's model again afterwards.
  void ExpectReplay(const LODObject &start, const std::string &bytes, const std::string &result)
  {
    LODObject replay(start);
    interp.Reset(&replay);
    std::istringstream in(bytes, std::ios::binary);
    EXPECT_EQ(interp.PlayActionStream(in), 0);
    EXPECT_EQ(ModelBytes(replay), result);
    EXPECT_EQ(interp.Undo(), 0);
    EXPECT_EQ(ModelBytes(replay), ModelBytes(start));
    EXPECT_EQ(interp.Redo(), 0);
    EXPECT_EQ(ModelBytes(replay), result);
    interp.Reset(&model);
  }

  // A step that needs more than 1 MB of free memory is refused when the user makes it with
  // that little free. Made with memory to spare and followed by a Move, it replays on undo,
  // redo and a walk through the history at 1 MB free, silently and to the same model: a
  // step decides its size once. Leaves the interpreter at the start of a history of both.
  void ExpectStepReplaysWhateverMemoryIsFree(const char *action, const std::function<CICommand *()> &make)
  {
    struct FreeMemory
    {
      ~FreeMemory() { Platform::SetAvailableMemoryCeiling(0); }
      void Only(uint64_t bytes) { Platform::SetAvailableMemoryCeiling(bytes); }
    } freeMemory;
    const uint64_t little = uint64_t(1) << 20;
    interp.Reset(&model);
    const std::string before = ModelBytes(model);
    freeMemory.Only(little);
    EXPECT_NE(Action(action, {make()}), 0) << action << ": with 1 MB free the step does not fit";
    EXPECT_TRUE(ModelBytes(model) == before) << action;
    freeMemory.Only(0);
    ASSERT_EQ(Action(action, {make()}), 0) << action;
    const std::string made = ModelBytes(model);
    EXPECT_TRUE(made != before) << action;
    ASSERT_EQ(Action("Move", {MoveBy(1)}), 0) << action;
    const std::string moved = ModelBytes(model);

    freeMemory.Only(little);
    messages.messages.clear();
    EXPECT_EQ(interp.Undo(), 0) << action << ": undoing the later step replays this one";
    EXPECT_TRUE(ModelBytes(model) == made) << action;
    EXPECT_EQ(interp.Redo(), 0) << action;
    EXPECT_TRUE(ModelBytes(model) == moved) << action;
    interp.GoToStep(0);
    EXPECT_TRUE(ModelBytes(model) == before) << action;
    interp.GoToStep(2);
    EXPECT_TRUE(ModelBytes(model) == moved) << action << ": the history is whole";
    EXPECT_TRUE(messages.messages.empty()) << action << ": " << messages.messages[0].text;
    freeMemory.Only(0);
    interp.GoToStep(0);
  }

  std::vector<std::string> JournalLines()
  {
    std::string bytes = ReadFileBytes(journalPath);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size())
    {
      size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  RecordingMessageBox messages;
  LODObject model{0};
  ManualClock clock;
  RecordingHistoryView view;
  CountingNotice notice;
  std::string journalPath;
  ActionJournal journal;
  CComInt interp;
  std::string initial;
};
