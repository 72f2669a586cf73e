#pragma once

#include "base/Debugging/diag.hpp"

#include <mutex>
#include <string>
#include <vector>

// Service object for tests: records every report with the operation that received it,
// so a test can assert what a call reported. Installed for its lifetime; the object it
// replaced comes back when it is destroyed.
class RecordingAppFrame : public AppFrameFunctions
{
public:
  enum class Kind
  {
    Log,
    Warning,
    Error,
    LogAlternate,
    UserError,
    ErrorLevel,
    DataError,
    TextLevel,
    Message
  };
  struct Report
  {
    Kind kind;
    int32_t level; // ErrorLevel and TextLevel only
    std::string text;
    int32_t *handle; // Message only
  };

  // echoToStderr: also print each report, so a death test can match it in the output of
  // the dying process.
  explicit RecordingAppFrame(bool echoToStderr = false);
  ~RecordingAppFrame() override;

  void Log(const char *format, va_list args) override;
  void Warning(const char *format, va_list args) override;
  void Error(const char *format, va_list args) override;
  void LogAlternate(const char *format, va_list args) override;
  void UserError(const char *format, va_list args) override;
  void ErrorLevel(int32_t level, const char *format, va_list args) override;
  void DataError(const char *format, va_list args) override;
  void ShowTextLevel(int32_t level, const char *text) override;
  void ShowMessageTimed(int32_t *handle, int32_t timeMs, const char *text) override;

  std::vector<Report> Reports() const;
  // The texts of the reports of one kind, in order.
  std::vector<std::string> Texts(Kind kind) const;
  void Clear();

private:
  void Record(Kind kind, int32_t level, std::string text, int32_t *handle = nullptr);

  AppFrameFunctions *_previous;
  bool _echo;
  mutable std::mutex _lock;
  std::vector<Report> _reports;
};
