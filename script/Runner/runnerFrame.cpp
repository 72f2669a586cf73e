// The console runner's application service object.
#include "script/Runner/runnerFrame.hpp"

#include <cstdio>
#include <string>

// With an empty path the handle stays invalid, which is what Log tests before it formats anything.
RunnerFrame::RunnerFrame(const std::string &logPath)
{
  if (!logPath.empty()) _log = Platform::OpenFileAppend(logPath.c_str());
}

void RunnerFrame::Log(const char *format, va_list args)
{
  if (_log == Platform::InvalidFile) return;
  // The measuring pass uses up its argument list, so it gets a copy and the original remains for
  // the real formatting.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return;
  std::string line(size_t(length) + 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, args);
  line.resize(size_t(length));
  line += "\r\n";
  Platform::WriteFileData(_log, line.data(), uint32_t(line.size()));
}

void RunnerFrame::ShowMessageTimed(int32_t *handle, int32_t, const char *text)
{
  if (handle) *handle = 0;
  // The runner's main turns a count above zero into exit code 1.
  _shown.fetch_add(1);
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
