// The command interpreter: actions, execution, undo by snapshot and replay, redo, going
// to a step, history trimming and the history list.
#include "document/commands/comInt.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Debugging/diag.hpp"
#include "document/commands/actionJournal.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/commands/commandStream.hpp"
#include "model/lodObject.hpp"
#include "base/Strings/cString.hpp"

#include <ostream>
#include <vector>

// Runs commands on the model and links them into a chain once they succeed, so that an earlier
// state can be made again by copying a snapshot and executing what follows it. Reset must supply a
// model before actions begin. BeginAction opens a marker, and Execute runs each command before it
// touches the chain. Undo, backward moves and rollbacks rebuild a separate state through
// BuildStateAt and swap it in with PutModel, while Redo runs directly on the live model. _current
// and _stepCount have to change together, because a marker alone does not tell whether its action
// is open or undone.
constinit CComInt *GComInt = nullptr;

// The journal pointer may be taken before the file is opened, since it is the address of a static
// object. If opening fails, WriteLine returns without writing.
CComInt::CComInt() : _clock(SystemClock()), _journal(ProcessJournal()) { OpenProcessJournal(); }

CComInt::~CComInt()
{
  // What was recorded reaches the file even when the editor closes with a recording
  // open. The window side may be gone already: no list is refilled here.
  WriteAllMarked();
  _recordStream.reset();
  // The chain goes with _head.
}

// Null selects the system clock, so Execute can read _clock without a check.
void CComInt::SetClock(IClock *clock) { _clock = clock ? clock : SystemClock(); }

CIBeginAction *CComInt::MarkerAt(int32_t k) const
{
  if (k <= 0) return nullptr;
  for (CICommand *command = _head.Next(); command; command = command->Next())
    if (command->IsActionMarker() && --k == 0) return static_cast<CIBeginAction *>(command);
  return nullptr;
}

int32_t CComInt::OrdinalOf(const CICommand *marker, CICommand **before) const
{
  // The count includes the marker itself. For the first marker, the command before it is &_head,
  // which Execute tests for before it tries to merge.
  int32_t ordinal = 0;
  const CICommand *previous = &_head;
  for (CICommand *command = _head.Next(); command; command = command->Next())
  {
    if (command->IsActionMarker()) ++ordinal;
    if (command == marker)
    {
      if (before) *before = const_cast<CICommand *>(previous);
      return ordinal;
    }
    previous = command;
  }
  DiagFatal("the marker is not in the history");
  return 0;
}

CICommand *CComInt::Before(const CICommand *command) const
{
  CICommand *previous = const_cast<CICommand *>(&_head);
  while (previous && previous->Next() != command) previous = previous->Next();
  return previous;
}

int32_t CComInt::BuildStateAt(const CICommand *stop, std::unique_ptr<LODObject> &state)
{
  // The last snapshot at or before stop, and how many actions lie between it and stop.
  const CICommand *start = &_head;
  // A marker's snapshot holds the model before that action's commands, so replay starts just after
  // the marker. With a snapshot at marker 3 and stop at marker 5, actions ends at 2 and the
  // commands of actions 3 and 4 run.
  const LODObject *from = _baseSnapshot.get();
  int32_t actions = 0;
  for (const CICommand *command = &_head; command; command = command->Next())
  {
    if (command->IsActionMarker())
    {
      ++actions;
      if (const LODObject *snapshot = static_cast<const CIBeginAction *>(command)->Snapshot())
      {
        start = command;
        from = snapshot;
        actions = 0;
      }
    }
    if (command == stop) break;
  }
  // Works on a copy, so the kept snapshot can serve again and a failing replay leaves the live
  // model alone.
  state = std::make_unique<LODObject>(*from);
  ProgressBar<int32_t> progress(actions);
  for (CICommand *command = start == stop ? nullptr : start->Next(); command; command = command->Next())
  {
    if (command->IsActionMarker())
      progress.AdvanceNext(1);
    else if (int32_t result = command->Execute(state.get()))
    {
      state.reset();
      return result;
    }
    if (command == stop) break;
  }
  return 0;
}

void CComInt::PutModel(LODObject &state)
{
  // Exchanges contents, so the model's address stays the same; the old content goes into state and
  // is freed with it by the caller.
  _model->Swap(state);
  _model->SetDirty();
}

void CComInt::Reset(LODObject *model)
{
  DiagAssert(model);
  // Has to come before the chain is deleted, as the marked commands are read from it.
  WriteAllMarked();
  _model = model;
  _baseSnapshot = std::make_unique<LODObject>(*model);
  _current = &_head;
  delete _head.DetachNext();
  _stepCount = 0;
  FillHistoryList();
  NotifyChanged();
  _textureListsStale = true;
  if (_journal) _journal->WriteLine("--------------------- RESET -----------------");
}

void CComInt::Detach()
{
  WriteAllMarked();
  _current = &_head;
  delete _head.DetachNext();
  _baseSnapshot.reset();
  _model = nullptr;
  _stepCount = 0;
}

void CComInt::LeaveAtExit()
{
  WriteAllMarked();
  (void)_head.DetachNext();
  (void)_baseSnapshot.release();
  _current = &_head;
  _model = nullptr;
  _stepCount = 0;
}

int32_t CComInt::BeginAction(const char *name)
{
  if (IsLocked(true)) return -1;
  DiagAssert(_model);
  {
    ProgressBar<int32_t> progress(1);
    progress.SetMessage(264, name);
  }
  _lastActionName = name;

  // After undoing action 3, _current is marker 3 and _stepCount is 2. The next action renames that
  // marker, deletes its old commands and all later actions, and sets _stepCount back to 3.
  if (_current->IsActionMarker())
  {
    // An empty or undone action: it takes the new name and becomes the open one.
    auto *marker = static_cast<CIBeginAction *>(_current);
    marker->SetName(name);
    delete marker->DetachNext();
    _stepCount = OrdinalOf(marker, nullptr);
    if (_journal) _journal->WriteLine("------ Action : %s ----", name);
    if (_recordStream) marker->SetMarked(true);
    FillHistoryList();
    if (_slowCommandSeen) marker->TakeSnapshot(*_model);
    _slowCommandSeen = false;
    return 0;
  }

  auto *marker = new CIBeginAction(name);
  // The snapshot must be taken before any command of the new action runs, because BuildStateAt
  // treats it as the state at the marker.
  if (_slowCommandSeen) marker->TakeSnapshot(*_model);
  _slowCommandSeen = false;
  return Execute(marker);
}

int32_t CComInt::Execute(CICommand *command)
{
  if (!command) return -1;
  // Refuses without a message, unlike BeginAction, and still deletes the command because ownership
  // has already passed here.
  if (_lockCount > 0)
  {
    delete command;
    return -1;
  }
  DiagAssert(_model);
  if (_journal)
  {
    if (command->IsActionMarker())
      _journal->WriteLine("------ Action : %s ----", static_cast<CIBeginAction *>(command)->GetName().c_str());
    else
      _journal->WriteLine("%s", command->JournalName().c_str());
  }

  // At a marker, the previous command is the one before it; an undone action is opened
  // again, since the command goes after its marker.
  CICommand *previous = _current;
  int32_t previousStep = _stepCount;
  // Reopening an undone action raises _stepCount to its ordinal before the command runs; RollBack
  // compares the two to find the open action. previousStep keeps the step to return to if a merge
  // removes this marker.
  if (_current->IsActionMarker())
  {
    _stepCount = OrdinalOf(_current, &previous);
    previousStep = _stepCount - 1;
  }
  // Merging moves the position only once the command has succeeded, so a failing command
  // never touches the step before it.
  bool merge = !command->IsActionMarker() && previous != &_head && command->CanMergeWith(previous);

  if (_recordStream)
  {
    if (!command->IsRecordable())
    {
      CString text;
      text.LoadString(208);
      GetMessageBox()->ShowMessage(text, IMessageBox::Plain);
      RollBack();
      delete command;
      return -1;
    }
    command->SetMarked(true);
  }

  int64_t started = _clock->TickMs();
  int32_t result = command->ExecuteGuarded(_model);
  // Exactly 3000 ms does not count as slow, and a failing command can set the flag too. It stays
  // set until the next BeginAction uses it.
  if (_clock->TickMs() - started > SlowCommandMs) _slowCommandSeen = true;
  if (result != 0)
  {
    // The failed command was never linked into the chain, so it is deleted here by hand, after
    // RollBack has been given its answer about the model.
    RollBack(command->LeftModelAsItWas());
    delete command;
    return result;
  }

  if (merge)
  {
    // Moving back before the previous command makes the deletion below remove it, along with an
    // open marker after it. For marker 1, c1, marker 2, a command merging with c1 ends up right
    // after marker 1 and _stepCount returns to 1. Replay then runs only the new command, so it
    // must account for c1's effect as well.
    _current = Before(previous);
    _stepCount = previousStep;
  }
  // Trimming may have to delete the command with the whole history: read it first.
  bool marksModelChanged = command->MarksModelChanged();
  // The redo tail is dropped only now, after success.
  delete _current->DetachNext();
  _current->LinkNext(command);
  _current = command;
  if (command->IsActionMarker())
  {
    ++_stepCount;
    if (_stepCount > _undoDepth) DropOldestAction();
    FillHistoryList();
  }
  else if (merge)
    FillHistoryList();

  NotifyChanged();
  if (marksModelChanged) _model->SetDirty();
  ++_executedCount;
  return 0;
}

void CComInt::RollBack(bool modelAsItWas)
{
  // The marker of the open action, if any: the last marker up to _current when its
  // ordinal is the step count.
  CICommand *marker = nullptr;
  int32_t ordinal = 0, count = 0;
  for (CICommand *command = _head.Next(); command; command = command->Next())
  {
    if (command->IsActionMarker())
    {
      ++count;
      marker = command;
      ordinal = count;
    }
    if (command == _current) break;
  }
  const CICommand *target = marker && ordinal == _stepCount ? marker : _current;
  // Earlier commands of the same action must be taken back as well. With marker 2, c2 and a
  // failing c3, the target is marker 2 rather than c2, so the model is rebuilt even if c3 changed
  // nothing.
  if (!modelAsItWas || target != _current)
  {
    std::unique_ptr<LODObject> state;
    if (BuildStateAt(target, state) != 0)
    {
      RestartHistory();
      FillHistoryList();
      NotifyChanged();
      return;
    }
    PutModel(*state);
  }
  if (target != _current || _current->IsActionMarker())
  {
    _current = const_cast<CICommand *>(target);
    // The action's earlier commands stay in the chain after its marker, now as the redo tail. A
    // failure outside any action skips this and keeps its position.
    _stepCount = ordinal - 1;
  }
  SelectCurrentStep();
  NotifyChanged();
}

void CComInt::DropOldestAction()
{
  CICommand *oldest = _head.DetachNext();
  // The rest of the chain is detached from the oldest marker first, as deleting a command also
  // deletes what is linked after it.
  _head.LinkNext(oldest->DetachNext());
  delete oldest;
  if (_recordStream) SaveMarkedCommands(_head.Next(), *_recordStream);

  CICommand *next = _head.Next();
  while (next && !next->IsActionMarker()) next = next->Next();
  auto *nextMarker = static_cast<CIBeginAction *>(next);
  if (nextMarker && nextMarker->Snapshot())
    // The snapshot is the base from now on; one copy of that state is enough.
    _baseSnapshot = nextMarker->ReleaseSnapshot();
  else if (_head.ExecuteChain(_baseSnapshot.get(), 0, nullptr) != 0)
  {
    // The restart sets _stepCount to 0 and deletes the whole chain, including the marker Execute
    // has just linked. Returning here avoids the decrement below, which would make it -1.
    RestartHistory();
    return;
  }
  _head.DeleteUntilMarker();
  --_stepCount;
}

void CComInt::WriteAllMarked()
{
  if (!_recordStream) return;
  SaveAllMarkedCommands(_head.Next(), *_recordStream);
  _recordStream->flush();
}

// Takes the model's present content as the new base, even when a failed redo left it partly
// changed. The history list is not refreshed here; that is left to the callers.
void CComInt::RestartHistory()
{
  WriteAllMarked();
  _baseSnapshot = std::make_unique<LODObject>(*_model);
  delete _head.DetachNext();
  _current = &_head;
  _stepCount = 0;
}

int32_t CComInt::Undo()
{
  if (IsLocked(true)) return -1;
  if (_stepCount <= 0) return -1;
  if (_journal) _journal->WriteLine("### Undo (%d) ###", _undoDepth - _stepCount);
  CIBeginAction *marker = MarkerAt(_stepCount);
  std::unique_ptr<LODObject> state;
  // Nothing has moved yet, so a failing replay can simply return.
  if (int32_t result = BuildStateAt(marker, state)) return result;
  _current = marker;
  PutModel(*state);
  --_stepCount;
  SelectCurrentStep();
  NotifyChanged();
  return 0;
}

int32_t CComInt::Redo()
{
  if (IsLocked(true)) return -1;
  if (!_current->Next()) return -1;
  if (_journal) _journal->WriteLine("### Redo ###");
  CICommand *last = nullptr;
  // Runs on the live model without copying it first, which is why a failure needs the rebuild
  // below.
  if (int32_t result = _current->Next()->ExecuteChain(_model, 0, &last))
  {
    // The action ran in part: the model goes back to the current step.
    std::unique_ptr<LODObject> state;
    if (BuildStateAt(_current, state) == 0)
      PutModel(*state);
    else
    {
      RestartHistory();
      FillHistoryList();
    }
    NotifyChanged();
    return result;
  }
  bool changed = false;
  // Walks from the old position to the last command run, so it must finish before _current moves.
  for (CICommand *command = _current->Next(); command; command = command->Next())
  {
    if (!command->IsActionMarker()) changed |= command->MarksModelChanged();
    if (command == last) break;
  }
  if (changed) _model->SetDirty();
  ++_stepCount;
  _current = last;
  SelectCurrentStep();
  NotifyChanged();
  return 0;
}

void CComInt::GoToStep(int32_t target)
{
  if (IsLocked(true) || target == _stepCount) return;
  if (target < _stepCount)
  {
    if (target < 0) return;
    // One replay straight to the wanted step.
    if (_journal) _journal->WriteLine("### Undo (%d) ###", _undoDepth - (target + 1));
    // Going from step 5 to step 2 rebuilds the state at marker 3 and leaves action 3 undone. The
    // journal gets the same number as a single Undo from step 3, which is 17 at the default depth
    // of 20.
    CIBeginAction *marker = MarkerAt(target + 1);
    std::unique_ptr<LODObject> state;
    if (BuildStateAt(marker, state) == 0)
    {
      _current = marker;
      PutModel(*state);
      _stepCount = target;
    }
  }
  else
  {
    ProgressBar<int32_t> progress(target - _stepCount);
    while (_stepCount < target && _current->Next())
    {
      progress.AdvanceNext(1);
      if (Redo() != 0) break;
    }
  }
  SelectCurrentStep();
  NotifyChanged();
}

bool CComInt::IsLocked(bool show) const
{
  if (_lockCount != 0 && show)
  {
    CString text;
    text.LoadString(223);
    GetMessageBox()->ShowMessage(text, IMessageBox::Failure);
  }
  return _lockCount != 0;
}

void CComInt::FillHistoryList()
{
  if (!_historyView) return;
  std::vector<std::string> texts;
  for (CICommand *command = _head.Next(); command; command = command->Next())
    if (command->IsActionMarker())
    {
      auto *marker = static_cast<CIBeginAction *>(command);
      texts.push_back(marker->IsMarked() ? "* " + marker->GetName() : marker->GetName());
    }
  // Pointers into the strings are taken only once texts is complete, since a growing vector would
  // move them. They are valid only until this function returns.
  std::vector<IHistoryView::Line> lines;
  lines.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) lines.push_back({texts[i].c_str(), int32_t(i + 1)});
  _historyView->SetLines(lines.data(), int32_t(lines.size()), _stepCount);
}

void CComInt::SelectCurrentStep()
{
  if (_historyView) _historyView->SelectStep(_stepCount);
}

void CComInt::NotifyChanged()
{
  // One operation may get here repeatedly: going forward three steps calls this four times, yet
  // posts at most one notice.
  if (_notifyPosted) return;
  if (_notice) _notice->PostChangeNotice(_notifyCommand);
  _notifyPosted = true;
}

int32_t CComInt::TakeExecutedCount(int32_t limit)
{
  // With a limit of 10, a count of 9 is returned and kept, while 12 is returned and cleared.
  // Execute adds to it on success, markers included; undo and redo do not.
  int32_t count = _executedCount;
  if (count >= limit) _executedCount = 0;
  return count;
}
