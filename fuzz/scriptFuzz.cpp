// Runs arbitrary text as a script in a state with every table registered (the engine's,
// the script services' string and preprocessing tables and the model's), inside a host's
// scope: nothing may crash, loop without end or grow without bound. A statement budget,
// spent through the debugger's abort, bounds the run as the run window's Cancel does, so
// that every loop kind is known to end on it. The scripts reach no file: the file access
// of the commands refuses every name, and the model's file commands are registered refused.
// Every input runs twice, with code values in their compiled form and with the one-pass
// reader alone: the two runs must show the same (script/tests/differentialRun.hpp), or
// the target stops. An input that ends within the statement budget runs twice more
// without a debugger, where code blocks may run in their caller's context, and those two
// runs must show the same too.
#include "fuzz/paramFuzzSupport.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Services/scriptFileAccess.hpp"
#include "script/Services/scriptServices.hpp"
#include "script/tests/differentialRun.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class NoFiles final : public ScriptFileFunctions
{
public:
  bool ReadTextFile(const char *, RString &text) override
  {
    text = RString();
    return false;
  }
};

// The tables a script can reach besides the engine's own.
void RegisterTables(GameState &state)
{
  // What the values may hold is kept small: a script that would take more ends with the
  // engine's error long before the replay's memory limit.
  state.SetValueBudget(int64_t(32) << 20);
  RegisterModelTables(state, ModelFileAccess::Refused);
  RegisterMatrixTables(state);
  RegisterModelImportTables(state, ModelFileAccess::Refused);
  RegisterStringCommands(state);
  RegisterPreprocCommands(state);
}

// Runs the text compiled and by the reader alone and stops the target where the two differ.
void CompareRuns(const std::string &text, const Differential::RunOptions &options)
{
  std::string compiled = Differential::Transcript(text, true, options);
  std::string reader = Differential::Transcript(text, false, options);
  // Every context the run began has ended again.
  if (compiled.find("end depth 0\n") == std::string::npos) __builtin_trap();
  if (compiled != reader)
  {
    std::fprintf(stderr, "compiled run:\n%s\nreader run:\n%s\n", compiled.c_str(), reader.c_str());
    __builtin_trap();
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  static NoFiles noFiles;
  GScriptFileFunctions = &noFiles;
  std::string text(reinterpret_cast<const char *>(data), size);
  // The text ends at its first zero, as a script text does.
  text.resize(std::strlen(text.c_str()));
  Differential::RunOptions options;
  options.budget = 5000;
  options.setup = RegisterTables;
  // The transcripts write every value at every assignment: a value's text is written only
  // this far, or a few statements of shared halves would write gigabytes into them.
  options.valueText = 4096;
  bool spent = false;
  options.budgetSpent = &spent;
  CompareRuns(text, options);
  if (spent) return 0;
  // The same statements run without a debugger, so they end as they did with one.
  options.debugger = false;
  options.budgetSpent = nullptr;
  CompareRuns(text, options);
  return 0;
}
