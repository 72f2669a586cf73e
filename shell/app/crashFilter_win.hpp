#pragma once
// The editor's crash filter. It replaces the base library's filter during start-up
// without keeping it (the base library puts its predecessor back when the globals are
// destroyed) and writes two minidumps beside the program from a thread of its own: a
// short one ("<program>.exe.short.dmp", indirectly referenced memory) and, when that
// worked, a full one ("<program>.exe.full.dmp").
//
// A fault can come while the faulting thread holds a lock the dump writer needs (the
// process heap's, the loader's, the log's). So everything the filter needs is made at
// installation: the dump thread already runs and waits for a request, the log file has
// a handle of its own opened for appending, the paths are formatted. The faulting thread
// then allocates nothing: it writes a log line, hands the fault to the dump thread and
// waits for it only while it makes progress (a message box to the user gets a longer
// time). Then it ends the process with the exception code, never zero, so a caller sees
// the failure and nothing hangs on a lock that is never given back.

#include <cstdint>

// Looks up MiniDumpWriteDump in the system's debug-help library (never a copy beside a
// model or in the current folder); false when the library or the function is missing.
bool FindMiniDumpWriter();
bool HasMiniDumpWriter();

// Makes the editor's filter the process's unhandled-exception filter; its lines go to
// the log file at logPath (none when null or empty). The first call starts the dump
// thread; later calls only put the filter back in force.
// stallLimitMs: how long the dump thread may go without progress before the process is
// ended without waiting for it further.
void InstallAppCrashFilter(const char *logPath, uint32_t stallLimitMs = 10000);
