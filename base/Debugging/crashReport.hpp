#pragma once

#include "base/Common/compiler.hpp"
#include "base/Debugging/mapFile.hpp"
#include "platform/crashSupport.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The crash reporter: catches every exception nothing else handles and leaves three
// files beside the program for the developers:
//   <program>.RPT    a text report (appended): the exception, the faulting code bytes,
//                    the registers and a call stack named from the program's map file;
//   <program>.qzdmp  a binary stack dump: the thread's context record, a checksum of
//                    every code page and a copy of the stack;
//   <program>.mdmp   a full-memory minidump of the platform's debug-help library.
// The minidump holds the whole memory of the process (whatever texts, paths and
// credentials it held at the time) and the stack dump the computer's name: they are for
// the program's developers and must be treated as such.
//
// The program is 64-bit: the context record is the platform's native x86_64 one, and
// addresses in the report and the stack dump are 64-bit.

// Replaceable: lets the application add its own lines to the report. The default writes
// nothing and reports version 0.00.
class ApplicationInfoFunctions
{
public:
  constexpr ApplicationInfoFunctions() = default;
  virtual ~ApplicationInfoFunctions();
  virtual uint32_t GetBuildNumber();
  virtual const char *GetVersionText();
  virtual int32_t GetVersionNumber();
  virtual int32_t QueryValue();
  virtual int32_t QuerySecondValue();
  // Writes the application's header into the report; false to be asked again next time.
  virtual bool WriteHeader(Platform::FileHandle report);
  virtual void WriteContext(Platform::FileHandle report);
  virtual void WriteExceptionContext(Platform::FileHandle report);
  virtual void Notify();

  ApplicationInfoFunctions(const ApplicationInfoFunctions &) = delete;
  ApplicationInfoFunctions &operator=(const ApplicationInfoFunctions &) = delete;
};
extern constinit ApplicationInfoFunctions *GApplicationInfoFunctions;

// One frame of a call stack.
struct StackFrameInfo
{
  uint64_t returnAddress;
  uint64_t function;   // start of the function that holds it (from the map), 0 when unknown
  uint64_t callTarget; // target of the direct call before it; 0 indirect; NoCall: no call
  uint32_t stackSize;  // estimated bytes of the function's frame, 0 when unknown
};
constexpr uint64_t NoCall = ~uint64_t(0);
constexpr int32_t MaxStackFrames = 2048;

// Memory as the stack walk sees it: the process's own memory in the crash filter, a
// prepared image in tests.
class MemoryView
{
public:
  virtual ~MemoryView() = default;
  // Copies the bytes when all of them can be read.
  virtual bool Read(uint64_t address, void *out, size_t size) const = 0;
  // Whether the address lies in memory that holds executable code.
  virtual bool IsCode(uint64_t address) const = 0;
};
// The process's own memory.
const MemoryView &ProcessMemory();

// Builds the path of a file beside the program: the program path with the extension of
// its file name replaced (or, without one, followed) by the given extension (".RPT").
// False when it does not fit.
bool ReplaceExtension(char *out, size_t size, const char *path, const char *extension);

// The name of an exception code, null when it is not one of the well-known codes.
const char *ExceptionName(uint32_t code);

// The call target before a return address: the target of a direct call, 0 for an
// indirect call, NoCall when the bytes before it are no call (or cannot be read).
uint64_t CallTargetOf(const MemoryView &memory, uint64_t returnAddress);
// The frame size the function's first instructions reserve, 0 when unknown.
uint32_t StackSizeOf(const MemoryView &memory, uint64_t function);

// The code addresses the walk accepts: [start, end] from the map, or the program's
// first section.
struct CodeRange
{
  uint64_t start;
  uint64_t end;
  bool Holds(uint64_t address) const { return address >= start && address <= end; }
};

// Walks a stack into frames: along the frame-pointer chain when framePointer is not 0,
// otherwise by scanning every stack word for return addresses. Returns the count.
int32_t WalkStack(const MemoryView &memory, const MapFile &map, const CodeRange &code, uint64_t framePointer,
                  uint64_t stackPointer, uint64_t stackEnd, StackFrameInfo *frames, int32_t maxFrames);
// Removes the frames a scan found that are stale return addresses, not callers.
int32_t FilterFrames(const MapFile &map, uint64_t faultAddress, StackFrameInfo *frames, int32_t count);

// The process-wide report.
class CrashReport
{
public:
  // The report path from the program's path; false when there is none.
  bool SetProgramPath(const char *programPath);
  const char *GetReportPath() const { return _reportPath; }

  void OpenReport();
  void CloseReport();
  void FlushReport();
  bool IsOpen() const { return _file != Platform::InvalidFile; }
  void ReportPrintf(const char *format, ...) VX_PRINTF_FORMAT(2, 3);
  void ReportPrintfDebug(const char *format, ...) VX_PRINTF_FORMAT(2, 3);
  // Formats into 256 characters and writes the text as one line.
  void ReportLine(const char *format, ...) VX_PRINTF_FORMAT(2, 3);

  void WriteExceptionReport(const Platform::FaultInfo &fault);
  void WriteStackDump(const Platform::FaultInfo &fault);
  void WriteMiniDump(const Platform::FaultInfo &fault);
  // The fault details: module, section, code bytes and registers of the context.
  void WriteFaultDetails(const Platform::FaultInfo &fault, bool headers);
  // The named call stack of a context (instruction, frame and stack pointer).
  void WriteCallStack(const MemoryView &memory, MapFile &map, uint64_t pc, uint64_t framePointer,
                      uint64_t stackPointer, uint64_t knownFunction);
  // Writes the text; with the stack flag also the call stack for the given registers,
  // the first time a text comes (every time with the every-time flag).
  void ReportText(uint64_t pc, uint64_t framePointer, uint64_t stackPointer, const char *text, bool withStack,
                  bool everyTime);
  // The same with the caller's own place as the registers.
  void ReportTextHere(const char *text, bool withStack, bool everyTime);
  void WriteContextReport(const Platform::FaultInfo &fault, const char *title);
  // The binary stack dump of the calling thread, as if it had faulted where it was called.
  void WriteThreadStackDump();

private:
  void WriteRunHeader();
  void WriteApplicationHeader();
  void WriteFrames(const MapFile &map, uint64_t faultAddress, const StackFrameInfo *frames, int32_t count);
  void Write(const char *text, size_t length);
  // Formats at most 1024 characters, writes them and returns their count.
  size_t WriteFormatted(char (&text)[1025], const char *format, va_list args);

  char _reportPath[260] = {};
  Platform::FileHandle _file = Platform::InvalidFile;
  bool _headerWritten = false;
  bool _appHeaderWritten = false;
  uint32_t _lineCounter = 0;
  // Texts that got a stack listing already.
  char _remembered[32][256] = {};
  int32_t _rememberedCount = 0;
};
extern constinit CrashReport GCrashReport;

// Installs the crash filter (Windows; nothing on Linux) and builds the report path.
void InstallCrashFilter();
// Puts back the filter that was in force before and closes the report.
void RemoveCrashFilter();
// The filter itself: writes the report, the stack dump and the minidump, then hands the
// exception to the filter that was in force before it.
int32_t CrashFilter(const Platform::FaultInfo &fault);

// An empty function whose address, compared with its address in the map, tells how far
// the code was moved from where the linker planned it.
void KnownFunctionAddress();

// The return addresses of the calling thread's stack, filtered as for the optimised
// listing when the map is loaded: at most 256 are collected, capacity are copied.
int32_t GetCallStack(uint64_t *addresses, int32_t capacity);

// Keeps the last 2 MiB of a text file (from a line start). False when it was not trimmed
// because of a failure; true when it was trimmed or small enough.
bool TrimReport(const char *path);

// The binary stack dump with its inputs, so it can be written and checked anywhere.
struct StackDumpInput
{
  uint32_t buildNumber;
  const void *context;
  uint32_t contextSize;
  const char *programName;   // file name without folder
  const char *computerName;
  uint32_t programFileSize;
  uint64_t sectionStart;     // the program's first section in memory
  uint32_t sectionSize;
  uint64_t knownFunction;
  uint64_t stackPointer;
};
bool WriteStackDumpFile(const char *path, const StackDumpInput &input, const MemoryView &memory);
