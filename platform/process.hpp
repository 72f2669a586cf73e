#pragma once

#include "platform/fileIo.hpp"

#include <cstdint>

// Child processes started from a command line, and the shell's verbs on files. A command
// line is the Windows one on both builds: the program (searched as the system searches
// it), then its arguments, split by the Windows rules of blanks, double quotes and the
// backslashes before them. Linux runs the program directly, never through a shell.
namespace Platform
{
// Starts the command line as a child process without a console window whose standard
// input and output are pipes to this process and whose standard error is this
// process's. fromChild reads what the child writes, toChild feeds its input; both are
// this process's own ends, which no other child inherits. The child's ends stay open
// until it ends (a watcher thread then closes them), so a read meets the end of the
// output only once the child has ended. A program that does not start still gives both
// ends, the child's closed at once, as for a child that ended at once: the first read
// meets the end and a write fails (never a signal). False, with nothing left open, only
// when a pipe cannot be made.
bool StartPipedProcess(const char *commandLine, FileHandle *fromChild, FileHandle *toChild);

// Starts the command line as a child process that inherits this process's handles.
// Waiting: the child's exit code (0 to 4294967295) once it has ended; not waiting: 0 at
// once. -1 when the program does not start.
int64_t RunProcess(const char *commandLine, bool wait);

// Asks the shell to carry out the verb ("open", "print") on the file, shown normally;
// true when the shell accepted it. Linux has no such shell: always false.
bool ShellExecuteVerb(const char *file, const char *verb);
} // namespace Platform
