// Runs arbitrary text as a script in a state with every table registered, inside a
// host's scope: nothing may crash, loop without end or grow without bound. A statement
// budget, spent through the debugger's abort, bounds the run as the run window's Cancel
// does, so that every loop kind is known to end on it. The model's file commands are
// registered refused: fuzzed text reads and writes no file.
#include "fuzz/paramFuzzSupport.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/Model/modelTables.hpp"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  std::string text(reinterpret_cast<const char *>(data), size);
  GameState state;
  RegisterModelTables(state, ModelFileAccess::Refused);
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
