#pragma once

#include "model/lodObject.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>


// The undoable command: every change the editor makes to the open model is an object of
// a class derived from CICommand. A command is built with all its parameters, handed to
// the command interpreter (CComInt), executed once on the model and then kept in the
// interpreter's history, a singly linked chain in which each command owns the rest of
// the chain after it.
//
// Commands have no inverse: undo restores an earlier copy of the model and executes the
// kept commands again. So Execute must act only on the model it is given (the
// interpreter also runs it on copies), keep no pointer into the model between calls,
// and give the same result each time it runs on the same model state.
class CICommand
{
public:
  CICommand() = default;
  // Deletes the whole rest of the chain, one command after the other, so that a long
  // chain never deepens the stack.
  virtual ~CICommand();

  CICommand(const CICommand &) = delete;
  CICommand &operator=(const CICommand &) = delete;

  // Runs the chain from this command on the model: every command up to the first action
  // marker that it may not pass (markersToPass markers are passed and not executed).
  // Reports in *last, when given, the command reached: the failing command, the marker
  // it stopped at, or the chain's last command. 0, or the first error code.
  virtual int32_t ExecuteChain(LODObject *model, int32_t markersToPass, CICommand **last);
  // Deletes the commands that follow this one up to the next action marker and returns
  // that marker (null when the chain ends first).
  virtual CICommand *DeleteUntilMarker();
  // Changes the model: 0 for success, any other value is an error code. The model may be
  // left partly changed on error: the interpreter then restores it.
  virtual int32_t Execute(LODObject *model);
  // Execute, with memory that runs out inside it shown as a message and answered as an
  // error (the interpreter then restores the model).
  int32_t ExecuteGuarded(LODObject *model);
  // After an Execute that failed: true when it ended before it changed anything (an
  // operation the user stopped early), so that taking it back needs no rebuilt model.
  virtual bool LeftModelAsItWas() const { return false; }
  // Returns the next command and clears the link, so that this command no longer owns it.
  virtual CICommand *DetachNext();
  virtual bool IsActionMarker() const { return false; }
  // Writes the command's own data to a command stream (after its type id, which the
  // writer puts first). The base shows "Aptempt to record abstract command" and writes
  // nothing.
  virtual void Save(std::ostream &out) const;
  // The type id by which the command factory rebuilds the command from a stream; -1 for
  // a command that has none.
  virtual int32_t GetMacroTypeId() const { return -1; }
  // True when this command supersedes the previous command of the history, which the
  // interpreter then drops.
  virtual bool CanMergeWith(const CICommand *previous) const;

  CICommand *Next() const { return _next; }
  // Links a command after this one, which must have none; this one owns it from now on.
  void LinkNext(CICommand *next);

  bool IsRecordable() const { return _recordable; }
  bool IsMarked() const { return _marked; }
  void SetMarked(bool marked) { _marked = marked; }
  bool MarksModelChanged() const { return _marksModelChanged; }

  // The class name as the journal writes it: "class " and the class's own name.
  std::string JournalName() const;

protected:
  // Runs the chain from first; the shared body of both ExecuteChain overrides.
  static int32_t RunChain(CICommand *first, LODObject *model, int32_t markersToPass, CICommand **last);

  CICommand *_next = nullptr;
  // False makes the interpreter refuse the command while an action recording runs.
  bool _recordable = true;
  // Set by the interpreter when the command ran while recording; cleared once written.
  bool _marked = false;
  // After a successful execution the interpreter marks the model changed.
  bool _marksModelChanged = true;
};

// The memory against which a command that adds many points and faces weighs its result
// (ObjectData::GrowthFits), or a command that needs the level's face graph weighs the graph
// (ObjectData::BuildFaceGraph). Its size is decided once, when the user makes the step: on
// the first run the result must fit the memory at hand (0 asks the system). Once it has
// run, undo, redo and history trimming replay it with no memory limit: what is free at
// that moment says nothing about the step, and a replay refused by it would fail the undo
// and then empty the history. Memory that really runs out still ends the replay
// (ExecuteGuarded). A command rebuilt from a stream is a new step and is weighed again.
class GrowthBudget
{
public:
  uint64_t AvailableBytes() const { return _ranOnce ? UINT64_MAX : 0; }
  // After a successful run: every later run is a replay.
  void RanOnce() { _ranOnce = true; }

private:
  bool _ranOnce = false;
};

// The action marker: opens one user-visible step of the history. It executes nothing.
// When the command before it was slow, it keeps a full copy of the model as it was when
// the action began, so that undo does not repeat that command.
class CIBeginAction : public CICommand
{
public:
  explicit CIBeginAction(std::string name);
  ~CIBeginAction() override;

  int32_t ExecuteChain(LODObject *model, int32_t markersToPass, CICommand **last) override;
  // Deletes nothing and returns the next command.
  CICommand *DeleteUntilMarker() override;
  bool IsActionMarker() const override { return true; }
  // A marker has no record.
  void Save(std::ostream &out) const override;

  std::string GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  // Replaces any earlier snapshot by a full copy of the model.
  void TakeSnapshot(const LODObject &model);
  const LODObject *Snapshot() const { return _snapshot.get(); }
  // Hands the snapshot over, leaving the marker without one.
  std::unique_ptr<LODObject> ReleaseSnapshot() { return std::move(_snapshot); }

private:
  std::string _name;
  std::unique_ptr<LODObject> _snapshot;
};
