// A program of the tests that stands in for an outside editor: it appends its command
// line, and the folder it was started in, to the file named by VX_COMMAND_JOURNAL, and
// writes its command line to its standard output when it has one.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output && output != INVALID_HANDLE_VALUE)
  {
    DWORD written = 0;
    const char *line = ::GetCommandLineA();
    ::WriteFile(output, line, DWORD(std::strlen(line)), &written, nullptr);
  }
  const char *journal = std::getenv("VX_COMMAND_JOURNAL");
  if (!journal)
    return 1;
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  if (FILE *file = std::fopen(journal, "ab"))
  {
    std::fprintf(file, "%s\n%s\n", ::GetCommandLineA(), folder);
    std::fclose(file);
  }
  return 0;
}
