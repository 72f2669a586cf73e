// Stand-in of the DirectX setup library "dsetup.dll": the version query answers the
// configured version, the installer call journals its arguments and answers the
// configured result ("dsetup.result": 0, above 0 for a restart, below 0 for a failure).
#include "installer/tests/standins/standin.hpp"

extern "C" INT WINAPI DirectXSetupGetVersion(DWORD *version, DWORD *revision)
{
  if (!version || !revision) return 0;
  *version = DWORD(Standin::Number("dsetup.version", 0x00040009));
  *revision = DWORD(Standin::Number("dsetup.revision", 0x904));
  Standin::Journal("DirectXSetupGetVersion " + Standin::ModulePath());
  return 1;
}

extern "C" INT WINAPI DirectXSetupA(HWND, LPSTR root, DWORD flags)
{
  char text[64];
  snprintf(text, sizeof(text), " flags=0x%lX", (unsigned long)flags);
  Standin::Journal("DirectXSetupA " + Standin::ModulePath() + " root=" + std::string(root ? root : "") + text);
  return INT(Standin::Number("dsetup.result", 0));
}
