#pragma once

#include "base/Common/compiler.hpp"

#include <cstdio>

// The journal of the command interpreter: a text file with one line per action opened,
// command executed, undo, redo and history reset, written as it happens so that the
// last lines before a crash are on disk. Lines end in CR LF on every build.
class ActionJournal
{
public:
  constexpr ActionJournal() = default;
  // The file is left to the end of the process, like every process-wide journal; Close
  // ends it earlier.
  ~ActionJournal() = default;

  ActionJournal(const ActionJournal &) = delete;
  ActionJournal &operator=(const ActionJournal &) = delete;

  // Creates or empties the file at a Windows-form path; false, and nothing is written
  // later, when it cannot be opened.
  bool Open(const char *path);
  void Close();
  bool IsOpen() const { return _file != nullptr; }
  // One line, formatted as printf does, handed to the system at once.
  void WriteLine(const char *format, ...) VX_PRINTF_FORMAT(2, 3);

private:
  std::FILE *_file = nullptr;
};

// The process-wide journal "actions.log" in the program's own folder. Opened by the
// first interpreter built (each later one tries again while it is not open); when the
// folder is not writable nothing is written.
ActionJournal *ProcessJournal();
// Opens the process-wide journal when it is not open yet.
void OpenProcessJournal();
