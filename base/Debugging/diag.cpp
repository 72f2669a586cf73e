/*
 * Sends diagnostic text from the free Diag functions to the service object that GAppFrameFunctions
 * points at, and supplies the default object that pointer starts with. The variadic functions pack
 * their arguments into a va_list and make one virtual call. In the default object the printing
 * methods meet in Log, which writes to the debugger output. On-screen messages take a second path,
 * from DiagWrapLines through DiagShowMessage to ShowMessageTimed. The pointer is used without a
 * null test, so it must point at a live object whenever a report is made.
 */
#include "base/Debugging/diag.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/Strings/bString.hpp"

#include <cstring>

namespace
{
bool IsWhiteSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constinit ServiceDefault<AppFrameFunctions> GDefaultAppFrame;
}

// Both the object and this pointer are set without run-time code, so the constructors of other
// globals can already report.
constinit AppFrameFunctions *GAppFrameFunctions = &GDefaultAppFrame.object;

AppFrameFunctions *DefaultAppFrameFunctions()
{
  return &GDefaultAppFrame.object;
}

AppFrameFunctions::~AppFrameFunctions()
{
  // An object that was replaced earlier must not touch the pointer, or its destruction would
  // disconnect its successor.
  if (GAppFrameFunctions == this) GAppFrameFunctions = &GDefaultAppFrame.object;
}

void AppFrameFunctions::Log(const char *format, va_list args)
{
  // Formats on the stack: the default object allocates nothing and keeps no state.
  BString<512> text;
  text.PrintFV(format, args);
  // A text that already fills the buffer goes out without the newline.
  if (text.GetLength() < text.Capacity() - 1) text.Append("\n");
  Platform::DebugOutput(text);
}

void AppFrameFunctions::LogThrough(const char *format, va_list args)
{
  Log(format, args);
}

void AppFrameFunctions::Warning(const char *format, va_list args) { LogThrough(format, args); }
void AppFrameFunctions::Error(const char *format, va_list args) { LogThrough(format, args); }
void AppFrameFunctions::LogAlternate(const char *format, va_list args) { LogThrough(format, args); }
void AppFrameFunctions::UserError(const char *format, va_list args) { LogThrough(format, args); }
void AppFrameFunctions::ErrorLevel(int32_t, const char *format, va_list args) { LogThrough(format, args); }
void AppFrameFunctions::DataError(const char *format, va_list args) { LogThrough(format, args); }
// The default discards on-screen texts, so DiagWrapLines shows nothing until a program installs
// its own object.
void AppFrameFunctions::ShowTextLevel(int32_t, const char *) {}
void AppFrameFunctions::ShowMessageTimed(int32_t *, int32_t, const char *) {}
int32_t AppFrameFunctions::GetTickValue() { return 0; }
Ref<RefCount> AppFrameFunctions::GetContextValue() { return {}; }
int32_t AppFrameFunctions::QueryPair(int32_t, int32_t) { return 0; }
int32_t AppFrameFunctions::QueryFlag() { return 0; }

// A macro, because va_start must stand in the variadic function itself. Extra arguments go in
// front of the format: DiagErrorLevel becomes ErrorLevel(level, format, args), and __VA_OPT__
// leaves out the comma when there are none.
#define VX_FORWARD(operation, format, ...) \
  va_list args;                            \
  va_start(args, format);                  \
  GAppFrameFunctions->operation(__VA_ARGS__ __VA_OPT__(, ) format, args); \
  va_end(args)

void DiagLog(const char *format, ...) { VX_FORWARD(Log, format); }
void DiagWarning(const char *format, ...) { VX_FORWARD(Warning, format); }
void DiagError(const char *format, ...) { VX_FORWARD(Error, format); }
void DiagLogAlternate(const char *format, ...) { VX_FORWARD(LogAlternate, format); }
void DiagUserError(const char *format, ...) { VX_FORWARD(UserError, format); }
void DiagErrorLevel(int32_t level, const char *format, ...) { VX_FORWARD(ErrorLevel, format, level); }
void DiagDataError(const char *format, ...) { VX_FORWARD(DataError, format); }

#undef VX_FORWARD

void DiagLogV(const char *format, va_list args) { GAppFrameFunctions->Log(format, args); }
void DiagWarningV(const char *format, va_list args) { GAppFrameFunctions->Warning(format, args); }
void DiagErrorV(const char *format, va_list args) { GAppFrameFunctions->Error(format, args); }

void DiagTextLevel(int32_t level, const char *format, ...)
{
  BString<512> text;
  va_list args;
  va_start(args, format);
  text.PrintFV(format, args);
  va_end(args);
  GAppFrameFunctions->ShowTextLevel(level, text);
}

void DiagShowMessage(int32_t *handle, const char *text)
{
  // The message time is in milliseconds, so this asks for ten seconds.
  GAppFrameFunctions->ShowMessageTimed(handle, 10000, text);
}

int32_t DiagGetTickValue()
{
  return GAppFrameFunctions->GetTickValue();
}

void DiagWrapLines(const char *text)
{
  constexpr int LineWidth = 80;
  constexpr int HandleCount = 25;
  // The cells outlive the call, so the next text passes the same handles and can replace the lines
  // of the one before.
  static int32_t handles[HandleCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int lineNumber = 1;
  int32_t *handle = &handles[0];

  auto show = [](int32_t *lineHandle, const char *line, size_t length) {
    BString<LineWidth + 1> piece;
    std::memcpy(piece.Data(), line, length);
    piece.Data()[length] = 0;
    DiagShowMessage(lineHandle, piece);
  };

  for (;;)
  {
    const char *lineEnd = std::strchr(text, '\n');
    const char *next;
    size_t length;
    // A newline at index 80 still fits, because it is not copied.
    if (lineEnd && lineEnd - text <= LineWidth)
    {
      length = size_t(lineEnd - text);
      next = lineEnd + 1;
    }
    else if (std::strlen(text) <= size_t(LineWidth))
    {
      break;
    }
    else
    {
      // Breaks at the last blank among indices 79 to 1. A 100-character text whose last such blank
      // is at 60 gives a line of 60, drops the blank and leaves 39 characters as the tail. Index 0
      // is not tried, since it would give an empty line.
      int space = LineWidth - 1;
      while (space >= 1 && !IsWhiteSpace(text[space])) --space;
      if (space >= 1)
      {
        length = size_t(space);
        next = text + space + 1;
      }
      else
      {
        length = LineWidth;
        next = text + LineWidth;
      }
    }
    show(handle, text, length);
    text = next;
    // From the 25th line on, the last cell is used again and again.
    if (lineNumber < HandleCount)
    {
      ++handle;
      ++lineNumber;
    }
  }
  show(&handles[HandleCount - 1], text, std::strlen(text));
}
