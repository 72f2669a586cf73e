// One run of a script inside the editor, apart from its windows.
#include "shell/script/scriptRun.hpp"

#include "document/commands/comInt.hpp"
#include "document/handlers/updateObjectCommand.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "script/Host/editorScriptTables.hpp"
#include "script/Host/vxScriptHost.hpp"
#include "script/Model/modelValues.hpp"
#include "shell/script/scriptConfig.hpp"

#include <cfenv>
#include <cmath>
#include <sstream>

void ScriptRunControl::AttachDebugger(IDebuggerSession *session, const std::string &file)
{
  _session = session;
  _file = file;
  if (!session) return;
  // A debugger that lists names without end is not asked for ever.
  for (int32_t i = 0; i < 1024; ++i)
  {
    const char *name = session->GetWatch(i);
    if (!name) break;
    if (*name) AddWatch(name);
  }
}

void ScriptRunControl::GoOn(int32_t answer)
{
  if (answer < ModeRun || answer > ModeStepOut) answer = ModeRun;
  // A stepping mode compares with where the script stopped.
  if (answer == ModeStepOver || answer == ModeStepWithin || answer == ModeStepOut) RememberRecordedPosition();
  SetRunModeUnlessAborted(answer);
}

void ScriptRunControl::Stop()
{
  if (!_session) return;
  GoOn(_session->OnStop(_file.c_str(), GetLine()));
}

void ScriptRunControl::StopOnWatch(const char *name, const GameValue &value)
{
  if (!_session) return;
  RString text = value.GetText();
  GoOn(_session->OnWatch(name ? name : "", text.Data() ? text.Data() : "", GetLine()));
}

bool ScriptRunControl::OnMessage(GameState *, const char *text)
{
  if (_session && text) _session->OnMessage(text);
  return true;
}

bool ScriptRunControl::OnError(GameState *, const char *message)
{
  _errors.fetch_add(1, std::memory_order_relaxed);
  if (_session && message) _session->OnMessage(message);
  return true;
}

ScriptRun::ScriptRun() = default;

ScriptRun::~ScriptRun()
{
  // The values go with the state before the copy they may name.
  if (_state) _state->SetDebugger(nullptr);
  _state.reset();
  _host.reset();
}

bool ScriptRun::Prepare(const ScriptRunSettings &settings, void (*registerApp)(GameState &))
{
  _settings = settings;
  _state = std::make_unique<GameState>();
  _host = std::make_unique<VxScriptClass>();
  _host->SetIncludePaths(settings._includeFolders.c_str());
  if (!_host->LoadScriptFile(settings._scriptPath.c_str()))
  {
    _errorText = _host->GetPreprocessErrorText().Data();
    return false;
  }
  if (registerApp) registerApp(*_state);
  RegisterEditorScriptTables(*_state);
  if (settings._config) LoadScriptConfig(*settings._config, *_state);
  if (settings._optionsMode || !settings._document)
    _state->VarSet("this", GameValue("options"), false);
  else
  {
    _copy = std::make_unique<LODObject>(*settings._document);
    Ref<LODObjectRef> holder(new LODObjectRef(_copy.get(), false));
    Pathname path(settings._documentPath.empty() ? nullptr : settings._documentPath.c_str());
    _state->VarSet("this", GameValue(new GdLODObject(holder.GetRef(), path)), false);
  }
  // A local name: it lives in the run's outermost scope, the host.
  _host->VarSet("___current_dialog", GameValue(settings._dialogParent.c_str()), false);
  _state->SetDebugger(&_control);
  _prepared = true;
  return true;
}

int32_t ScriptRun::Execute()
{
  if (!_prepared) return -1;
  GameValue result = _host->Execute(*_state);
  return ScriptExitCode(result.GetScalar(), !result.IsNil() && result.GetType() == GameScalar);
}

int32_t ScriptExitCode(float result, bool isNumber)
{
  if (!isNumber || std::isnan(result)) return 0;
  if (result >= 2147483647.0f) return INT32_MAX;
  if (result <= -2147483648.0f) return INT32_MIN;
  // The default rounding: to nearest, halves to even.
  return int32_t(std::nearbyint(result));
}

bool SameModelContent(const LODObject &a, const LODObject &b)
{
  if (a.NLevels() != b.NLevels() || a.ActiveIndex() != b.ActiveIndex()) return false;
  std::ostringstream first, second;
  // A model the file cannot hold (a placeholder level) counts as changed.
  if (LODObject::SaveData(first, true, a, false) < 0 || LODObject::SaveData(second, true, b, false) < 0) return false;
  return first.str() == second.str();
}

std::unique_ptr<LODObject> ScriptRun::TakeResult(int32_t exitCode)
{
  if (!_copy || exitCode < 0 || _control.IsAborted()) return nullptr;
  // Compared before the normals are recomputed, which alone would change a model whose
  // stored normals differ from computed ones.
  if (_settings._document && SameModelContent(*_copy, *_settings._document))
  {
    _copy.reset();
    return nullptr;
  }
  for (int32_t i = 0; i < _copy->NLevels(); ++i) _copy->Level(i)->RecalcNormals();
  return std::move(_copy);
}

void ScriptRun::Finish()
{
  if (_prepared && _settings._config) SaveScriptConfig(*_settings._config, *_state);
}

bool ApplyScriptResult(CComInt &interpreter, std::unique_ptr<LODObject> result, const char *actionName)
{
  if (!result) return false;
  if (interpreter.BeginAction(actionName) != 0) return false;
  return interpreter.Execute(new CIUpdateObject(std::move(result))) == 0;
}
