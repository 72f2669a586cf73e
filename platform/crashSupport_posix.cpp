/*
 * Answers the crash reporter's questions on Linux with fixed neutral results where Windows would
 * do real work, and with real values for the program path, command line, host name, date and time.
 * The functions that fail still fill their outputs where they have any to fill, so a caller can
 * print them without testing the platform. The command line is the one piece of state kept between
 * calls.
 */
#include "platform/crashSupport.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

// Linux: no filter is installed, since the sanitizers handle the fault signals; memory of
// the process is never read through here. The files and texts work, so the portable
// report writer can be tested.

void Platform::InstallCrashHandler(CrashHandler) {}
void Platform::RestorePreviousFilter() {}
void Platform::ReinstallCrashHandler() {}
void Platform::RemoveCrashHandler() {}
int32_t Platform::CallPreviousFilter(const FaultInfo &) { return 0; }

bool Platform::CaptureCurrentContext(FaultInfo &, uint64_t) { return false; }
Platform::UnDecorateFunction Platform::FindSymbolUnDecorator() { return nullptr; }

// An empty range counts as readable, as it does on Windows; any other request fails and leaves the
// output buffer untouched.
bool Platform::ReadMemory(uint64_t, void *, size_t size) { return size == 0; }
bool Platform::IsCodeAddress(uint64_t) { return false; }

void Platform::ModuleSectionOf(uint64_t address, char *path, size_t pathSize, uint32_t &section, uint64_t &offset)
{
  std::snprintf(path, pathSize, "%s", "Unknown module");
  section = 0;
  offset = address;
}

bool Platform::ProgramFirstSection(uint64_t &start, uint32_t &size)
{
  start = 0;
  size = 0;
  return false;
}

bool Platform::ProgramPath(char *path, size_t size)
{
  if (size == 0) return false;
  // readlink adds no terminator, so one byte is held back for the zero written below.
  ssize_t length = readlink("/proc/self/exe", path, size - 1);
  if (length <= 0) return false;
  path[length] = 0;
  return true;
}

const char *Platform::ProcessCommandLine()
{
  static char line[1024];
  // The buffer is filled once and then reused; after a failed read it is still empty, so the next
  // call tries again.
  if (!line[0])
  {
    int file = open("/proc/self/cmdline", O_RDONLY);
    if (file >= 0)
    {
      // The arguments are NUL-separated; joined with blanks they read as a command line.
      ssize_t length = read(file, line, sizeof(line) - 1);
      close(file);
      // The last byte is left out so that the final argument's NUL does not become a trailing
      // blank: "a", NUL, "b", NUL has length 4 and reads "a b".
      for (ssize_t i = 0; i + 1 < length; ++i)
        if (line[i] == 0) line[i] = ' ';
      line[length > 0 ? length : 0] = 0;
    }
  }
  return line;
}

void Platform::ComputerName(char *name, size_t size)
{
  if (size == 0) return;
  if (gethostname(name, size) != 0) name[0] = 0;
  // gethostname may leave a cut name without a terminator.
  name[size - 1] = 0;
}

void Platform::SystemMessageText(uint32_t, char *text, size_t size)
{
  if (size) text[0] = 0;
}

void Platform::DateText(char *text, size_t size)
{
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(text, size, "%m/%d/%y", &local);
}

void Platform::TimeText(char *text, size_t size)
{
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(text, size, "%H:%M:%S", &local);
}

Platform::MiniDumpResult Platform::WriteMiniDump(const char *, uint32_t, const FaultInfo &, void (*)(), uint32_t &error)
{
  // beforeWrite is not called here, since no dump file comes to exist.
  error = 0;
  return MiniDumpResult::LibraryMissing;
}
