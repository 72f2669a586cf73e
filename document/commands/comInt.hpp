#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class ActionJournal;
class IChangeNotice;
class IClock;
class IHistoryView;
class LODObject;

// The command interpreter: runs every editing command on the model and keeps the undo
// history. A handler opens a named action (BeginAction), then hands one or more commands
// to Execute. Undo, redo and going to a step restore the nearest kept copy of the model
// (the base snapshot, or a snapshot that an action marker took after a slow command) and
// execute the kept commands again; nothing is ever undone by an inverse operation.
//
// The history is the chain _head -> c1 -> c2 -> ... in execution order; action markers
// cut it into actions, the k-th marker (from 1) opening action k. Invariants after each
// public call:
// - at most _undoDepth markers in the chain;
// - the commands after _current are the redo tail;
// - when _current is a plain command (or _head), _stepCount is the number of markers up
//   to it; when it is a marker, _stepCount is its ordinal (the action is open, applied,
//   and holds no command yet) or its ordinal minus 1 (the action is undone);
// - _baseSnapshot plus the commands up to _current, executed in order, give the model.
// Every failure keeps these: a failing command, redo or step leaves model and history
// in step.
//
// User-interface thread only. The action lock is not a thread lock: long operations that
// pump messages raise it so that no other command starts meanwhile.
class CComInt
{
public:
  static constexpr int32_t DefaultUndoDepth = 20;
  // A command that runs longer makes the next action keep a snapshot.
  static constexpr int64_t SlowCommandMs = 3000;
  static constexpr int32_t DefaultNotifyCommand = 102;

  // An empty history, usable after Reset. Opens the process-wide journal when it is not
  // open yet.
  CComInt();
  // A recording still open is written out and its stream closed; the history view is
  // not touched (the window side may be gone).
  virtual ~CComInt();

  CComInt(const CComInt &) = delete;
  CComInt &operator=(const CComInt &) = delete;

  // Forgets the history and starts over on the model (not owned). Commands recorded and
  // not yet written are written first; the recording goes on.
  void Reset(LODObject *model);
  // Lets go of the model before it is deleted: the history and the kept copies go now,
  // while the string banks and face records they use still exist (the process-wide
  // interpreter outlives them). Commands recorded and not yet written are written first.
  void Detach();
  // At the end of the process only: like Detach, but the history and the kept copies
  // are left to the system instead of being freed block by block.
  void LeaveAtExit();
  // Opens a named action: 0, or -1 when the actions are locked (after the message).
  int32_t BeginAction(const char *name);
  // Runs a command and keeps it; the interpreter owns the command from here on, whether
  // it succeeds or not. 0; -1 when locked or when the command cannot be recorded during
  // a recording; else the command's error code, after the current action has been
  // rolled back (it stays as an undone step that the next action reuses).
  int32_t Execute(CICommand *command);
  // Steps back one action: 0; -1 when locked or at step 0 (nothing changes); else the
  // code of a command that failed in the replay (nothing changes).
  int32_t Undo();
  // Steps forward one action: 0; -1 when locked or with nothing to redo (nothing
  // changes); else the failing command's code, with model and history as before.
  int32_t Redo();
  // Moves to any step (a step number of the history list): back by one replay, forward
  // action by action until the step, the end, or a failing action.
  void GoToStep(int32_t target);

  // True while the action lock is held; with show, the user is told.
  bool IsLocked(bool show) const;
  void LockActions() { ++_lockCount; }
  void UnlockActions()
  {
    if (_lockCount > 0) --_lockCount;
  }
  bool CanUndo() const { return _lockCount == 0 && _stepCount > 0; }
  bool CanRedo() const { return _lockCount == 0 && _current->Next() != nullptr; }

  // Rebuilds the history list: one line per action, "* " before the name of an action
  // marked for recording, the current step selected.
  void FillHistoryList();
  void SelectCurrentStep();
  // Posts the change notice unless one is pending.
  void NotifyChanged();
  // The notice was handled: the next change posts one again.
  void ClearNotify() { _notifyPosted = false; }
  // The count of commands executed since it was last cleared; cleared once it has
  // reached the limit.
  int32_t TakeExecutedCount(int32_t limit);

  // Action recording (commandStream.hpp). While a stream is set, every command executed
  // is marked, and commands that cannot be recorded are refused. The interpreter holds
  // the stream until StopRecording hands it back, or closes it itself when destroyed.
  void SetRecordStream(std::unique_ptr<std::ostream> stream);
  // Writes the marked commands of the whole chain (the redo tail too) and hands the
  // stream back; null when no recording runs.
  std::unique_ptr<std::ostream> StopRecording();
  bool IsRecording() const { return _recordStream != nullptr; }
  // Replays a command stream (outside input) as one action named "Loaded Action". The
  // whole stream is read first: a record with an unknown type id or damaged data stops
  // the replay with a message before anything runs. A command that fails is reported
  // with its type id and its action rolled back. 0, or -1 / the failing code.
  int32_t PlayActionStream(std::istream &in);

  // What the owner provides; none is owned. Without a view no list is kept, without a
  // notice sink no notice is posted.
  void SetHistoryView(IHistoryView *view) { _historyView = view; }
  void SetNotify(IChangeNotice *notice, int32_t command)
  {
    _notice = notice;
    _notifyCommand = command;
  }
  void SetClock(IClock *clock);
  // The journal written to; the process-wide one unless set (null writes none).
  void SetJournal(ActionJournal *journal) { _journal = journal; }

  LODObject *GetModel() const { return _model; }
  int32_t GetStepCount() const { return _stepCount; }
  int32_t GetUndoDepth() const { return _undoDepth; }
  const CICommand *GetCurrent() const { return _current; }
  // The first kept command (null for an empty history).
  const CICommand *FirstCommand() const { return _head.Next(); }
  const LODObject *GetBaseSnapshot() const { return _baseSnapshot.get(); }
  const std::string &GetLastActionName() const { return _lastActionName; }
  bool IsTextureListsStale() const { return _textureListsStale; }
  void SetTextureListsStale(bool stale) { _textureListsStale = stale; }

private:
  // The k-th marker of the chain (from 1), null when there are fewer.
  CIBeginAction *MarkerAt(int32_t k) const;
  // The ordinal of a marker of the chain, and the command before it.
  int32_t OrdinalOf(const CICommand *marker, CICommand **before) const;
  // The command before one of the chain (null for _head).
  CICommand *Before(const CICommand *command) const;
  // The model as it is after the chain's commands up to and including stop: a copy of
  // the nearest snapshot at or before stop, and the commands after it executed. 0, or
  // the code of the command that failed.
  int32_t BuildStateAt(const CICommand *stop, std::unique_ptr<LODObject> &state);
  // Puts a rebuilt model in place of the model's content, marked changed.
  void PutModel(LODObject &state);
  // Back to where the current action began after a command failed or was refused. When
  // the failed command left the model as it was and began its action (or ran outside
  // any), the model is already there and is not rebuilt: a stop costs no copy of it.
  void RollBack(bool modelAsItWas = false);
  // Replays from the base snapshot past the oldest action and forgets it.
  void DropOldestAction();
  // The history can no longer describe the model: it starts over from the model as it
  // is (recorded commands are written first).
  void RestartHistory();
  void WriteAllMarked();

  CICommand _head;
  CICommand *_current = &_head;
  LODObject *_model = nullptr;
  std::unique_ptr<LODObject> _baseSnapshot;
  std::string _lastActionName;
  int32_t _undoDepth = DefaultUndoDepth;
  int32_t _stepCount = 0;
  IHistoryView *_historyView = nullptr;
  std::unique_ptr<std::ostream> _recordStream;
  bool _slowCommandSeen = false;
  IChangeNotice *_notice = nullptr;
  bool _notifyPosted = false;
  int32_t _notifyCommand = DefaultNotifyCommand;
  int32_t _lockCount = 0;
  int32_t _executedCount = 0;
  bool _textureListsStale = false;
  IClock *_clock;
  ActionJournal *_journal;
};

// The program's one interpreter, the open model's; set at start-up (null before).
extern constinit CComInt *GComInt;
