// A child program of the stream tests (win64 tree): it gives up its console and standard
// handles, as a window program has none, then opens the standard streams from a script.
// Exit codes: 0 when a console window was made for them, offered no Close command, and
// went with the last stream; 1 without a console; 4 with handles but no window to look
// at; 2 when it can be closed; 3 when it stayed.
#include "base/tests/support/recordingAppFrame.hpp"
#include "platform/console.hpp"
#include "script/tests/servicesTestSupport.hpp"

#include <windows.h>

int main()
{
  FreeConsole();
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, nullptr);
  RecordingAppFrame frame;
  int code = 0;
  {
    ServicesState s;
    s.Run("_s = openStandardIO; _s << \"console\"");
    if (!GetConsoleWindow()) code = Platform::HasStandardHandle() ? 4 : 1;
    else if (Platform::ConsoleWindowCanClose()) code = 2;
    s.Run("_s = nil");
  }
  if (code == 0 && Platform::HasStandardHandle()) code = 3;
  return code;
}
