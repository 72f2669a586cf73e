// Stand-in of an outside installer program (the OpenAL installer "OpenALwEAX.exe", and
// any program an installation runs once): journals its own path and its raw command
// line, and ends with the configured exit code ("program.exit"); with "program.stay" set it
// stays running (the installed game a user has started) until it is ended from outside.
#include "installer/tests/standins/standin.hpp"

int main()
{
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  Standin::Journal("program " + Standin::Utf8(self) + " cmdline=" + Standin::Utf8(GetCommandLineW()));
  if (Standin::Number("program.stay", 0)) Sleep(INFINITE);
  return int(Standin::Number("program.exit", 0));
}
