#pragma once
// One run of a script inside the editor, apart from its windows: the interpreter state and
// the host, the registration road, the stored values, `this` bound to a deep copy of the
// document's model (or to "options"), the worker's part, and the result handed back as
// the model to put in the document's place. The frame drives it: Prepare on the
// user-interface thread, Execute on the worker, then TakeResult and Finish once the
// worker has ended.

#include "script/Evaluator/scriptDebuggerBase.hpp"

#include "links/loaders/debuggerLibrary.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CComInt;
class GameState;
class IScriptConfigKey;
class LODObject;
class LODObjectRef;
class VxScriptClass;

// The run's control: the run window sets its mode (4 stops the script at its next
// statement, 1 breaks into the debugger), the interpreter reads it between statements, and
// the debugger's session is shown where the script stops and what a watched variable gets.
class ScriptRunControl final : public ScriptDebuggerBase
{
public:
  // Binds the run to the debugger's session (null: none) for the script file: the names it
  // watches are watched from now on.
  void AttachDebugger(IDebuggerSession *session, const std::string &file);
  bool HasDebugger() const { return _session != nullptr; }
  // Without a debugger a break goes on running; with one, the session shows the line and
  // answers how the script goes on (a Cancel meanwhile still stops it).
  void Stop() override;
  void StopOnWatch(const char *name, const GameValue &value) override;
  // An echo is logged once, by the interpreter; the run adds no second line of it, and
  // hands it to the debugger.
  bool OnMessage(GameState *state, const char *text) override;
  // An error the interpreter shows: counted and handed to the debugger. Its lines reach the
  // log (and from there the script console) through the interpreter.
  bool OnError(GameState *state, const char *message) override;
  bool IsAborted() const { return GetRunMode() == ModeAbort; }
  // The errors shown while the script ran.
  int32_t GetErrorCount() const { return _errors.load(std::memory_order_relaxed); }

private:
  void GoOn(int32_t answer);

  IDebuggerSession *_session = nullptr;
  std::string _file;
  std::atomic<int32_t> _errors{0};
};

struct ScriptRunSettings
{
  std::string _scriptPath;
  // Option 1035: ";"-separated include folders.
  std::string _includeFolders;
  // `this` is the text "options" and nothing is applied.
  bool _optionsMode = false;
  // The document's model and path (not used in options mode).
  const LODObject *_document = nullptr;
  std::string _documentPath;
  // The parent window of the script's dialogs as "%x" text.
  std::string _dialogParent;
  // The script's stored values; null keeps none.
  IScriptConfigKey *_config = nullptr;
};

class ScriptRun
{
public:
  ScriptRun();
  ~ScriptRun();
  ScriptRun(const ScriptRun &) = delete;
  ScriptRun &operator=(const ScriptRun &) = delete;

  // Preprocesses the script; when that fails, false with the message in the error text and
  // nothing registered. Otherwise registers the editor's tables (after `registerApp`, the
  // editor's own functions, when given), loads the stored values and binds `this` and the
  // dialog parent.
  bool Prepare(const ScriptRunSettings &settings, void (*registerApp)(GameState &) = nullptr);
  const std::string &GetErrorText() const { return _errorText; }

  // The worker's part: runs the script; its result read as a number and rounded to the
  // nearest whole number, halves to even (nil and what is no number give 0).
  int32_t Execute();

  // After the worker has ended: the copy to put in the document's place, its normals
  // recomputed; null in options mode, for a negative exit code, for a stopped run and for
  // a run that left the model as the document holds it (the copy is deleted then), so
  // that a run that changed nothing leaves no step and no change mark.
  std::unique_ptr<LODObject> TakeResult(int32_t exitCode);
  // After the worker has ended: the stored values written back.
  void Finish();

  GameState &State() { return *_state; }
  ScriptRunControl &Control() { return _control; }

private:
  std::unique_ptr<GameState> _state;
  std::unique_ptr<VxScriptClass> _host;
  ScriptRunControl _control;
  ScriptRunSettings _settings;
  // The copy bound to `this`, held here without the values owning it.
  std::unique_ptr<LODObject> _copy;
  std::string _errorText;
  bool _prepared = false;
};

// The script's result rounded as the worker's exit code: halves to even, nil, not-a-number
// and what is no number 0, beyond the 32-bit range the nearest end.
int32_t ScriptExitCode(float result, bool isNumber);

// True when the two models hold the same: the same levels with the same resolutions,
// as the model file writes them, and the same active level.
bool SameModelContent(const LODObject &a, const LODObject &b);

// Puts the result in the document's place as one undoable action of that name; false when
// the interpreter refused it (the model is unchanged then).
bool ApplyScriptResult(CComInt &interpreter, std::unique_ptr<LODObject> result, const char *actionName);
