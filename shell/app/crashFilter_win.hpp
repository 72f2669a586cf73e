#pragma once
// The editor's crash filter. It replaces the base library's filter during start-up
// without keeping it (the base library puts its predecessor back when the globals are
// destroyed) and writes two minidumps beside the program from a thread of its own: a
// short one ("<program>.exe.short.dmp", indirectly referenced memory) and, when that
// worked, a full one ("<program>.exe.full.dmp"). Then the platform's handling goes on.

// Looks up MiniDumpWriteDump in the system's debug-help library (never a copy beside a
// model or in the current folder); false when the library or the function is missing.
bool FindMiniDumpWriter();
bool HasMiniDumpWriter();
// Makes the editor's filter the process's unhandled-exception filter.
void InstallAppCrashFilter();
