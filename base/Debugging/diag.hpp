#pragma once

#include "base/Common/compiler.hpp"
#include "base/Types/refCount.hpp"
#include "platform/debugOutput.hpp"

#include <cstdarg>
#include <cstdint>

// The application service object: every report of the libraries and the programs ends
// here. The default object writes to the debugger output; a program installs its own
// object once at start-up by pointing GAppFrameFunctions at it.
class AppFrameFunctions
{
public:
  constexpr AppFrameFunctions() = default;
  // When the installed object is torn down, later reports go to the default object.
  virtual ~AppFrameFunctions();

  virtual void Log(const char *format, va_list args);
  virtual void Warning(const char *format, va_list args);
  virtual void Error(const char *format, va_list args);
  virtual void LogAlternate(const char *format, va_list args);
  virtual void UserError(const char *format, va_list args);
  virtual void ErrorLevel(int32_t level, const char *format, va_list args);
  virtual void DataError(const char *format, va_list args);
  virtual void ShowTextLevel(int32_t level, const char *text);
  virtual void ShowMessageTimed(int32_t *handle, int32_t timeMs, const char *text);
  virtual int32_t GetTickValue();
  virtual Ref<RefCount> GetContextValue();
  virtual int32_t QueryPair(int32_t a, int32_t b);
  virtual int32_t QueryFlag();

  AppFrameFunctions(const AppFrameFunctions &) = delete;
  AppFrameFunctions &operator=(const AppFrameFunctions &) = delete;

protected:
  // Calls Log through the object, so that a derived Log receives every report.
  void LogThrough(const char *format, va_list args);
};

// The current application service object; set once at start-up, before other threads.
extern constinit AppFrameFunctions *GAppFrameFunctions;
// The statically built default object.
AppFrameFunctions *DefaultAppFrameFunctions();

void DiagLog(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
void DiagWarning(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
void DiagError(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
void DiagLogAlternate(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
void DiagUserError(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
void DiagErrorLevel(int32_t level, const char *format, ...) VX_PRINTF_FORMAT(2, 3);
void DiagDataError(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
void DiagTextLevel(int32_t level, const char *format, ...) VX_PRINTF_FORMAT(2, 3);
void DiagLogV(const char *format, va_list args);
void DiagWarningV(const char *format, va_list args);
void DiagErrorV(const char *format, va_list args);

// Message handles: -1 while no message is shown; the service object may store its own
// identifier in the cell so that later messages replace earlier ones.
void DiagShowMessage(int32_t *handle, const char *text);
int32_t DiagGetTickValue();
// Shows a long text as lines of at most 80 characters, on at most 25 message handles.
void DiagWrapLines(const char *text);

// A failed check reports the source position and stops at a breakpoint trap. Only
// internal misuse may reach these; bad data is reported and returned as an error.
#define DiagAssert(expr)                                                     \
  do                                                                         \
  {                                                                          \
    if (!(expr))                                                             \
    {                                                                        \
      DiagError("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, #expr); \
      PLATFORM_BREAKPOINT();                                                 \
    }                                                                        \
  } while (false)

#define DiagFatal(message)                                 \
  do                                                       \
  {                                                        \
    DiagError("%s(%d) : %s", __FILE__, __LINE__, message); \
    PLATFORM_BREAKPOINT();                                 \
  } while (false)
