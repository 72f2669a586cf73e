/*
 * Turns each report into a finished string and appends it to one list. The operations differ only
 * in the kind and level they pass to Record, which takes the mutex for the append; the readers
 * copy out under the same mutex, so threads may report while a test looks. The constructor swaps
 * the global service pointer and the destructor puts the old one back, so nested recorders must
 * end in reverse order.
 */
#include "base/tests/support/recordingAppFrame.hpp"

#include <cstdio>

namespace
{
std::string Format(const char *format, va_list args)
{
  va_list copy;
  // vsnprintf uses up the argument list it is given, so the measuring pass gets a copy and `args`
  // stays fresh for the writing pass.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length, which means the format failed, gives an empty text.
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  // The extra byte is for the terminator, which lands on the string's own: "abc" has length 3 and
  // a bound of 4.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}
} // namespace

RecordingAppFrame::RecordingAppFrame(bool echoToStderr) : _previous(GAppFrameFunctions), _echo(echoToStderr)
{
  GAppFrameFunctions = this;
}

RecordingAppFrame::~RecordingAppFrame()
{
  GAppFrameFunctions = _previous;
}

void RecordingAppFrame::Record(Kind kind, int32_t level, std::string text, int32_t *handle)
{
  // Printed and flushed before the report is stored, so the text is out even if the process dies
  // right after.
  if (_echo)
  {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  std::lock_guard<std::mutex> guard(_lock);
  _reports.push_back({kind, level, std::move(text), handle});
}

void RecordingAppFrame::Log(const char *format, va_list args) { Record(Kind::Log, 0, Format(format, args)); }
void RecordingAppFrame::Warning(const char *format, va_list args) { Record(Kind::Warning, 0, Format(format, args)); }
void RecordingAppFrame::Error(const char *format, va_list args) { Record(Kind::Error, 0, Format(format, args)); }
void RecordingAppFrame::LogAlternate(const char *format, va_list args)
{
  Record(Kind::LogAlternate, 0, Format(format, args));
}
void RecordingAppFrame::UserError(const char *format, va_list args) { Record(Kind::UserError, 0, Format(format, args)); }
void RecordingAppFrame::ErrorLevel(int32_t level, const char *format, va_list args)
{
  Record(Kind::ErrorLevel, level, Format(format, args));
}
void RecordingAppFrame::DataError(const char *format, va_list args) { Record(Kind::DataError, 0, Format(format, args)); }
void RecordingAppFrame::ShowTextLevel(int32_t level, const char *text) { Record(Kind::TextLevel, level, text); }
// The display time is dropped; the handle pointer is kept as given and is not read or written
// here.
void RecordingAppFrame::ShowMessageTimed(int32_t *handle, int32_t, const char *text)
{
  Record(Kind::Message, 0, text, handle);
}

std::vector<RecordingAppFrame::Report> RecordingAppFrame::Reports() const
{
  std::lock_guard<std::mutex> guard(_lock);
  return _reports;
}

std::vector<std::string> RecordingAppFrame::Texts(Kind kind) const
{
  std::lock_guard<std::mutex> guard(_lock);
  std::vector<std::string> texts;
  for (const Report &report : _reports)
    if (report.kind == kind) texts.push_back(report.text);
  return texts;
}

void RecordingAppFrame::Clear()
{
  std::lock_guard<std::mutex> guard(_lock);
  _reports.clear();
}
