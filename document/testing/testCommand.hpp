#pragma once

#include "document/commands/comIntPorts.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ManualClock;

// A command for the tests, fuzz targets and benchmarks of the command framework: small
// deterministic changes of a model, a failure on demand, merging and refused recording,
// and a stream record with counts that a loader must check. Registered under TypeId by
// RegisterTestCommand; no command class of the editor uses that id.
class CITestCommand : public CICommand
{
public:
  static constexpr int32_t TypeId = 1000;
  static constexpr int32_t MaxTextLength = 255;

  enum Op : int32_t
  {
    // Appends a point per three values (x, y, z) to the active level.
    AddPoints,
    // Moves every point of the active level by the three values.
    MovePoints,
    // Sets the named property text to the value's digits on the active level; with
    // merging, supersedes a previous command that sets the same property.
    SetProperty,
    SetPropertyMerging,
    // Inserts an empty level at the resolution of the first value; 1 when 32 exist.
    AddLevel,
    // Deletes level number value; 1 when it is the only one or out of range.
    DeleteLevel,
    // Makes level number value the active one; does not mark the model changed.
    SetActive,
    // Moves the points like MovePoints, then fails with the value (1 when 0).
    Fail,
    // Fails like Fail, and merges as SetPropertyMerging does.
    FailMerging,
    OpCount
  };

  CITestCommand(Op op, int32_t value, std::vector<float> values, std::string text = {});

  // Makes the command take delayMs on the clock while it runs (never recorded).
  void SetDelay(ManualClock *clock, int64_t delayMs)
  {
    _clock = clock;
    _delayMs = delayMs;
  }
  void SetRecordable(bool recordable) { _recordable = recordable; }
  // While *failNow is set, Execute moves the points and fails with 9, whatever the op:
  // a test's way to make a replay fail.
  void SetFailSwitch(const bool *failNow) { _failNow = failNow; }

  int32_t Execute(LODObject *model) override;
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  bool CanMergeWith(const CICommand *previous) const override;
  // The stream loader: refuses an unknown op and counts the remaining bytes cannot hold.
  static CICommand *CreateFromStream(std::istream &in);

  Op GetOp() const { return _op; }

private:
  Op _op;
  int32_t _value;
  std::vector<float> _values;
  std::string _text;
  ManualClock *_clock = nullptr;
  int64_t _delayMs = 0;
  const bool *_failNow = nullptr;
};

// A clock that moves only when told.
class ManualClock final : public IClock
{
public:
  int64_t TickMs() override { return _now; }
  void Advance(int64_t ms) { _now += ms; }

private:
  int64_t _now = 0;
};

// Registers the test command with the process-wide factory (once; later calls change
// nothing).
void RegisterTestCommand();
