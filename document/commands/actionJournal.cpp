// The interpreter's journal file and the process-wide journal beside the program.
#include "document/commands/actionJournal.hpp"

#include "platform/fileIo.hpp"

#include <cstdarg>
#include <string>

bool ActionJournal::Open(const char *path)
{
  Close();
  // Binary, so that the line ends are the same CR LF on every build.
  _file = std::fopen(Platform::NativePath(path).c_str(), "wb");
  return _file != nullptr;
}

void ActionJournal::Close()
{
  if (_file) std::fclose(_file);
  _file = nullptr;
}

void ActionJournal::WriteLine(const char *format, ...)
{
  if (!_file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(_file, format, args);
  va_end(args);
  std::fputs("\r\n", _file);
  std::fflush(_file);
}

namespace
{
constinit ActionJournal GProcessJournal;
} // namespace

ActionJournal *ProcessJournal() { return &GProcessJournal; }

void OpenProcessJournal()
{
  if (GProcessJournal.IsOpen()) return;
  std::string path = Platform::GetExecutablePath();
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return;
  path.resize(slash);
  path += "\\actions.log";
  GProcessJournal.Open(path.c_str());
}
