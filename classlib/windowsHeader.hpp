#pragma once
// The one Windows header of the class library: every header of the layer includes it
// first, so that every unit sees the same Win32 declarations and the same A/W renaming.
//
// The system headers rename functions such as LoadString to LoadStringA or LoadStringW.
// A member of the same name in a class that units without these headers also see (the
// base library's CString) would be renamed in some units and not in others, and the
// renamed member would never be defined. Such names are un-renamed here; Win32 calls of
// them name their A or W form.

#ifndef STRICT
#define STRICT
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#undef LoadString
#undef GetUserName

// The 16-bit pointer qualifiers are defined as empty words, which would erase ordinary
// names such as a local called near. The multimedia header (sounds) still spells far, so
// it is read before they go.
#include <mmsystem.h>
#undef near
#undef far
