// The editor's log file: the service object that turns every report into a log line.
#include "shell/app/vxAppFuncts.hpp"

#include "base/Strings/stringRes.hpp"
#include "platform/crashSupport.hpp"
#include "platform/debugOutput.hpp"
#include "platform/thread.hpp"

#include <cstring>

namespace
{
// Writes the bytes with each "\n" as CR LF, as a Windows text-mode file would.
void WriteText(FILE *file, const char *text, size_t length)
{
  // start is the first byte not yet written: "a\nb" goes out as "a", CR LF and "b".
  size_t start = 0;
  for (size_t i = 0; i < length; ++i)
  {
    if (text[i] != '\n')
      continue;
    std::fwrite(text + start, 1, i - start, file);
    std::fwrite("\r\n", 1, 2, file);
    start = i + 1;
  }
  std::fwrite(text + start, 1, length - start, file);
}
} // namespace

std::string FormatLogPrefix(const std::tm &time, uint32_t threadId)
{
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &time);
  char prefix[48];
  // The line break leads the entry, so a line is ended by the next one. The mask keeps the id at
  // four digits: 0x12345 shows as 2345.
  std::snprintf(prefix, sizeof prefix, "\n%s - [%04X]", clock, unsigned(threadId & 0xFFFFu));
  return prefix;
}

std::string LogPathOf(const char *programPath)
{
  if (!programPath || !*programPath)
    return {};
  std::string path = programPath;
  size_t name = path.find_last_of("\\/:");
  size_t dot = path.find_last_of('.');
  // A dot counts only after the last separator: "C:\v1.2\edit" keeps its folder and becomes
  // "C:\v1.2\edit.log".
  if (dot != std::string::npos && (name == std::string::npos || dot > name))
    path.resize(dot);
  return path + ".log";
}

VxAppFuncts::VxAppFuncts()
{
  char program[1024] = {};
  if (Platform::ProgramPath(program, sizeof program))
    Open(LogPathOf(program).c_str());
}

VxAppFuncts::VxAppFuncts(const char *logPath) { Open(logPath); }

VxAppFuncts::~VxAppFuncts()
{
  std::lock_guard<std::mutex> guard(_lock);
  if (_logFile)
    std::fclose(_logFile);
  _logFile = nullptr;
}

void VxAppFuncts::Open(const char *path)
{
  if (!path || !*path)
    return;
  // The path is kept even when the file cannot be opened; IsOpen tells the difference.
  _logPath = path;
  // Binary, so both builds write the same bytes; line ends are written as CR LF.
  _logFile = std::fopen(path, "wb");
}

void VxAppFuncts::SetThreadListener(uint32_t threadId, LineListener listener, void *context)
{
  std::lock_guard<std::mutex> guard(_lock);
  // There is one listener at a time. Log calls it after releasing the lock, so the context must
  // stay valid until a call already under way has returned.
  _listenedThread = threadId;
  _listener = listener;
  _listenerContext = context;
}

void VxAppFuncts::Log(const char *format, va_list args)
{
  const uint32_t thread = Platform::CurrentThreadId();
  LineListener listener = nullptr;
  void *context = nullptr;
  std::string heard;
  {
    std::lock_guard<std::mutex> guard(_lock);
    bool listened = _listener && thread == _listenedThread;
    if (!_logFile && !listened)
      return;
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and leaves args for the real
    // formatting.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
      return;
    // One byte more for the terminator that vsnprintf writes; the later resize takes it off again.
    _text.resize(size_t(length) + 1);
    std::vsnprintf(_text.data(), _text.size(), format, args);
    _text.resize(size_t(length));

    if (_logFile)
    {
      std::time_t now = std::time(nullptr);
      // Under the lock: localtime's result is shared by the whole process.
      std::tm local = *std::localtime(&now);
      std::string prefix = FormatLogPrefix(local, thread);
      WriteText(_logFile, prefix.data(), prefix.size());
      WriteText(_logFile, _text.data(), _text.size());
      // Flushed at each entry, so lines already logged survive a crash of the program.
      std::fflush(_logFile);
      std::string debug = _text + "\r\n";
      Platform::DebugOutput(debug.c_str());
    }
    if (listened)
    {
      listener = _listener;
      context = _listenerContext;
      // A copy, because another thread may overwrite _text once the lock is free.
      heard = _text;
    }
  }
  // Outside the lock: the listener may wait (a full pipe) while other threads log.
  if (listener)
    listener(context, heard.c_str());
}

std::string FormatSccTextOutput(const char *text, uint32_t type)
{
  static const char *const Types[] = {"Note", "Warning", "Error", "Status"};
  // Types 1 to 4 take entries 0 to 3; 0 and anything above 4 are "Unknown".
  const char *name = type >= 1 && type <= 4 ? Types[type - 1] : "Unknown";
  return std::string("(SS) ") + name + ": " + (text ? text : "") + "\r\n";
}

int32_t SccTextOutput(const char *text, uint32_t type)
{
  std::string line = FormatSccTextOutput(text, type);
  Platform::WriteStandardOutput(line.data(), line.size());
  DiagLog("%s", line.c_str());
  return 0;
}

void PrintResourceToStdout(uint32_t id, ...)
{
  va_list args;
  va_start(args, id);
  CString text = FormatResourceStringV(id, args);
  va_end(args);
  Platform::WriteStandardOutput(text, size_t(text.GetLength()));
}
