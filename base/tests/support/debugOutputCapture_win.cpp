#include "base/tests/support/debugOutputCapture.hpp"

#include <windows.h>

namespace
{
std::string *GCaptured;
void *GHandler;

// OutputDebugStringA raises this exception so that a debugger can take the text; a
// vectored handler sees it first and lets it go on to the system's own handling.
LONG CALLBACK CatchDebugPrint(EXCEPTION_POINTERS *info)
{
  const EXCEPTION_RECORD *record = info->ExceptionRecord;
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2 && GCaptured)
  {
    size_t length = size_t(record->ExceptionInformation[0]);
    const char *text = reinterpret_cast<const char *>(record->ExceptionInformation[1]);
    if (length > 0) GCaptured->append(text, length - 1); // the count includes the NUL
  }
  return EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

DebugOutputCapture::DebugOutputCapture()
{
  GCaptured = new std::string;
  GHandler = AddVectoredExceptionHandler(1, CatchDebugPrint);
}

DebugOutputCapture::~DebugOutputCapture()
{
  if (_active) Finish();
}

std::string DebugOutputCapture::Finish()
{
  _active = false;
  RemoveVectoredExceptionHandler(GHandler);
  GHandler = nullptr;
  std::string text = std::move(*GCaptured);
  delete GCaptured;
  GCaptured = nullptr;
  return text;
}
