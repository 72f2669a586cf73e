// Runs arbitrary text as a script in a state with every table registered (the engine's,
// the script services' string and preprocessing tables and the model's), inside a host's
// scope: nothing may crash, loop without end or grow without bound. A statement budget,
// spent through the debugger's abort, bounds the run as the run window's Cancel does, so
// that every loop kind is known to end on it. The scripts reach no file: the file access
// of the commands refuses every name, and the model's file commands are registered refused.
#include "fuzz/paramFuzzSupport.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Services/scriptFileAccess.hpp"
#include "script/Services/scriptServices.hpp"

#include <string>

namespace
{
class Budget final : public IScriptDebugger
{
public:
  int32_t statements = 0;
  bool OnStatement(GameState *) override { return ++statements <= 5000; }
  bool OnMessage(GameState *, const char *) override { return true; }
  bool OnBreak(GameState *) override { return true; }
  bool OnError(GameState *, const char *) override { return true; }
  bool OnAssignment(GameState *, const char *, const GameValue &, bool) override { return true; }
};

class NoFiles final : public ScriptFileFunctions
{
public:
  bool ReadTextFile(const char *, RString &text) override
  {
    text = RString();
    return false;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  static NoFiles noFiles;
  GScriptFileFunctions = &noFiles;
  std::string text(reinterpret_cast<const char *>(data), size);
  GameState state;
  RegisterModelTables(state, ModelFileAccess::Refused);
  RegisterStringCommands(state);
  RegisterPreprocCommands(state);
  Budget budget;
  state.SetDebugger(&budget);
  GameVarSpace host;
  state.BeginContext(&host);
  GameValue result = state.EvaluateMultiple(text.c_str());
  result.GetText();
  state.EndContext();
  if (state.GetContextIndex() != 0) __builtin_trap();
  state.SetDebugger(nullptr);
  return 0;
}
