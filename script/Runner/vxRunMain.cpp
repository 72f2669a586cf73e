// The console script runner: runs one script file as the editor's host runs it (the
// host's outermost scope, the include folders, the preprocessor, the core tables and the
// editor's registration road),
// prints the text of the result, and on failure the error report.
//
// Command line: [options] script [arguments...]. Options are words that begin with "-"
// before the script's path; "-I<folders>" gives the include folders (";"-separated),
// others are ignored. The arguments after the script (the document's path and the log
// path the editor appends) are bound to `this` as an array of texts.
//
// Exit codes: 0 the script ran without an error report, 1 a script error was shown,
// 2 no script given or preprocessing failed.
#include "platform/fileIo.hpp"
#include "script/Host/editorScriptTables.hpp"
#include "script/Host/scriptErrorTexts.hpp"
#include "script/Host/vxScriptHost.hpp"
#include "script/Runner/runnerFrame.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The log file beside the program: its path with the extension ".log".
std::string LogPath()
{
  std::string path = Platform::GetExecutablePath();
  size_t slash = path.rfind('\\');
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path.empty() ? path : path + ".log";
}

// A path as given on the command line, in the Windows form.
std::string WindowsForm(const char *text)
{
  std::string path = text;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}
} // namespace

int main(int argc, char **argv)
{
  // Kept for the whole process, also for the lines the libraries write after main.
  RunnerFrame *frame = new RunnerFrame(LogPath());
  GAppFrameFunctions = frame;
  // Errors are reported in the string table's words, with their reasons, as the editor's
  // console shows them.
  static constinit ScriptErrorTexts errorTexts;
  GScriptLocalizeStringFunctions = &errorTexts;

  std::string includeFolders;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first)
    if (std::strncmp(argv[first], "-I", 2) == 0) includeFolders = argv[first] + 2;
  if (first >= argc)
  {
    std::fputs("usage: vxrun [-I<folders>] script [arguments...]\n", stderr);
    return 2;
  }

  int exitCode = 0;
  {
    GameState state;
    VxScriptClass host;
    host.SetIncludePaths(includeFolders.c_str());
    std::string script = WindowsForm(argv[first]);
    if (!host.LoadScriptFile(script.c_str()))
    {
      std::fprintf(stderr, "%s\n", host.GetPreprocessErrorText().Data());
      return 2;
    }
    RegisterEditorScriptTables(state);
    GameValue arguments = state.CreateGameValue(GameArray);
    for (int i = first + 1; i < argc; ++i) arguments.GetArray().Add(GameValue(argv[i]));
    state.VarSet("this", arguments, true);

    GameValue result = host.Execute(state);
    std::printf("%s\n", result.GetText().Data());
    std::fflush(stdout);
    if (frame->GetShownCount() > 0) exitCode = 1;
  }
  return exitCode;
}
