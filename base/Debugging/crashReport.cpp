/*
 * Records what the process was doing when it faulted: a text report, a binary stack dump and a
 * minidump, with names derived from the program's path. InstallCrashFilter sets the path and hooks
 * CrashFilter, which opens the report, fills it, writes the minidump and closes the report again.
 * Call stacks come from scanning stack words for return addresses; FilterFrames then thins them
 * with function starts from the map file. Non-fatal texts take the same route through ReportText,
 * which leaves the report open. Application details come in through one replaceable object, and
 * TrimReport cuts a long report to its tail.
 */
#include "base/Debugging/crashReport.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/Debugging/crc32.hpp"
#include "base/Debugging/diag.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// ---- the application's additions ----

ApplicationInfoFunctions::~ApplicationInfoFunctions() = default;
uint32_t ApplicationInfoFunctions::GetBuildNumber() { return 0; }
const char *ApplicationInfoFunctions::GetVersionText() { return "0.00"; }
int32_t ApplicationInfoFunctions::GetVersionNumber() { return 0; }
int32_t ApplicationInfoFunctions::QueryValue() { return 0; }
int32_t ApplicationInfoFunctions::QuerySecondValue() { return 0; }
// True means the header is done: WriteApplicationHeader then stops asking. An override that
// returns false is asked again at the next opportunity.
bool ApplicationInfoFunctions::WriteHeader(Platform::FileHandle) { return true; }
void ApplicationInfoFunctions::WriteContext(Platform::FileHandle) {}
void ApplicationInfoFunctions::WriteExceptionContext(Platform::FileHandle) {}
void ApplicationInfoFunctions::Notify() {}

namespace
{
// Constant initialisation makes this object and the pointer to it usable before any dynamic
// initialiser runs, so a report written that early still finds the defaults.
constinit ServiceDefault<ApplicationInfoFunctions> GDefaultApplicationInfo;

// Writes the whole block, in pieces the file layer takes.
bool WriteAll(Platform::FileHandle file, const void *data, size_t size)
{
  if (file == Platform::InvalidFile) return false;
  const char *bytes = static_cast<const char *>(data);
  while (size > 0)
  {
    // A single request is capped at 1 GiB, which keeps the cast to 32 bits exact for a larger
    // size_t.
    uint32_t chunk = size > 0x40000000 ? 0x40000000u : uint32_t(size);
    int64_t written = Platform::WriteFileData(file, bytes, chunk);
    // A short write is no failure: the loop goes on with the rest. Zero counts as failure, since
    // retrying without progress could loop forever.
    if (written <= 0) return false;
    bytes += written;
    size -= size_t(written);
  }
  return true;
}
} // namespace
constinit ApplicationInfoFunctions *GApplicationInfoFunctions = &GDefaultApplicationInfo.object;

constinit CrashReport GCrashReport;

// ---- memory ----

namespace
{
class ProcessMemoryView final : public MemoryView
{
public:
  bool Read(uint64_t address, void *out, size_t size) const override { return Platform::ReadMemory(address, out, size); }
  bool IsCode(uint64_t address) const override { return Platform::IsCodeAddress(address); }
};
constinit ProcessMemoryView GProcessMemory;

// False means the value could not be read; callers must not use it then, as it may be unset.
template <class Type>
bool ReadValue(const MemoryView &memory, uint64_t address, Type &value)
{
  return memory.Read(address, &value, sizeof(value));
}

constexpr uint64_t StackWord = 8; // the x86_64 stack holds 8-byte words
} // namespace

const MemoryView &ProcessMemory()
{
  return GProcessMemory;
}

// ---- names and paths ----

bool ReplaceExtension(char *out, size_t size, const char *path, const char *extension)
{
  // Both buffers must be distinct, because out is emptied before path is measured. Every failure
  // with a non-zero size leaves out as an empty string, which OpenReport takes as "no report".
  if (size == 0) return false;
  out[0] = 0;
  size_t length = std::strlen(path);
  // Only a dot in the file name starts an extension, not one in a folder's name.
  size_t nameStart = 0;
  // A colon counts as a separator only at index 1, the place of a drive letter; elsewhere it is
  // part of the name.
  for (size_t i = 0; i < length; ++i)
    if (path[i] == '\\' || path[i] == '/' || (path[i] == ':' && i == 1)) nameStart = i + 1;
  // Without a dot the whole path is the stem and the extension is simply appended. The search runs
  // backwards, so "a.b.exe" loses only ".exe".
  size_t stem = length;
  for (size_t i = length; i > nameStart; --i)
    if (path[i - 1] == '.')
    {
      stem = i - 1;
      break;
    }
  size_t extensionLength = std::strlen(extension);
  // The extra 1 is the terminating null: "game.exe" with ".RPT" has a stem of 4 and needs 4 + 4 +
  // 1 = 9 bytes.
  if (stem + extensionLength + 1 > size) return false;
  std::memcpy(out, path, stem);
  std::memcpy(out + stem, extension, extensionLength + 1);
  return true;
}

const char *ExceptionName(uint32_t code)
{
  switch (code)
  {
  case 0x80000001: return "GUARD_PAGE";
  case 0x80000002: return "DATATYPE_MISALIGNMENT";
  case 0x80000003: return "BREAKPOINT";
  case 0x80000004: return "SINGLE_STEP";
  case 0xC0000005: return "ACCESS_VIOLATION";
  case 0xC0000006: return "IN_PAGE_ERROR";
  case 0xC0000008: return "INVALID_HANDLE";
  case 0xC000001D: return "ILLEGAL_INSTRUCTION";
  case 0xC0000025: return "NONCONTINUABLE_EXCEPTION";
  case 0xC0000026: return "INVALID_DISPOSITION";
  case 0xC000008C: return "ARRAY_BOUNDS_EXCEEDED";
  case 0xC000008D: return "FLT_DENORMAL_OPERAND";
  case 0xC000008E: return "FLT_DIVIDE_BY_ZERO";
  case 0xC000008F: return "FLT_INEXACT_RESULT";
  case 0xC0000090: return "FLT_INVALID_OPERATION";
  case 0xC0000091: return "FLT_OVERFLOW";
  case 0xC0000092: return "FLT_STACK_CHECK";
  case 0xC0000093: return "FLT_UNDERFLOW";
  case 0xC0000094: return "INT_DIVIDE_BY_ZERO";
  case 0xC0000095: return "INT_OVERFLOW";
  case 0xC0000096: return "PRIV_INSTRUCTION";
  case 0xC00000FD: return "STACK_OVERFLOW";
  // Null tells the caller to ask the platform for a message text instead.
  default: return nullptr;
  }
}

// ---- stack walk ----

uint64_t CallTargetOf(const MemoryView &memory, uint64_t returnAddress)
{
  // Seven bytes cover the longest indirect call form tested below. The lower bound on the address
  // keeps the subtraction from wrapping.
  uint8_t before[7];
  if (returnAddress < sizeof(before) || !memory.Read(returnAddress - sizeof(before), before, sizeof(before)))
    return NoCall;
  // before[7 - k] is the byte at returnAddress - k.
  if (before[2] == 0xE8)
  {
    // A direct call is E8 plus a signed 32-bit displacement, five bytes in all, counted from the
    // instruction after it, which is the return address. With return address 0x401005 and
    // displacement 0x20 the target is 0x401025; sign extension lets calls go backwards too.
    int32_t displacement;
    std::memcpy(&displacement, before + 3, 4);
    return returnAddress + uint64_t(int64_t(displacement));
  }
  // An indirect call is FF with 2 in the middle three bits of the next byte, and is 2 to 7 bytes
  // long here. FF D0, call rax, passes at k = 2: 0xD0 >> 3 is 0x1A, whose low three bits are 2.
  // The target depends on run-time values, so 0 stands for "a call, target unknown", as distinct
  // from NoCall.
  for (int k = 2; k <= 7; ++k)
    if (before[7 - k] == 0xFF && ((before[7 - k + 1] >> 3) & 7) == 2) return 0;
  return NoCall;
}

// Returns the bytes the function's prologue reserves, or 0 when the start is unknown, unreadable
// or of another form. Callers treat 0 as "no size to show".
uint32_t StackSizeOf(const MemoryView &memory, uint64_t function)
{
  if (function == 0) return 0;
  // The x86_64 forms of "sub rsp, n", alone or after "push rbp; mov rbp, rsp" (which
  // adds the pushed word).
  uint8_t code[11];
  // Eleven bytes hold the longest accepted form: the 4-byte frame prologue plus the 7-byte sub
  // with a 32-bit operand.
  if (!memory.Read(function, code, sizeof(code))) return 0;
  static const uint8_t framePrologue[] = {0x55, 0x48, 0x89, 0xE5};
  int64_t size = 0;
  const uint8_t *sub = code;
  int64_t extra = 0;
  if (std::memcmp(code, framePrologue, sizeof(framePrologue)) == 0)
  {
    sub = code + 4;
    extra = int64_t(StackWord);
  }
  // The short form has a signed 8-bit operand. 48 83 EC 28 gives 40; 55 48 89 E5 48 83 EC 20 gives
  // 32 + 8 = 40.
  if (sub[0] == 0x48 && sub[1] == 0x83 && sub[2] == 0xEC) size = int8_t(sub[3]) + extra;
  else if (sub[0] == 0x48 && sub[1] == 0x81 && sub[2] == 0xEC)
  {
    int32_t n;
    std::memcpy(&n, sub + 3, 4);
    size = n + extra;
  }
  else return 0;
  if (size % int64_t(StackWord) != 0)
  {
    DiagLog("Stack not aligned - %x", unsigned(size));
    // Rounds towards zero to a whole word, so 44 becomes 40.
    size -= size % int64_t(StackWord);
  }
  return size > 0 ? uint32_t(size) : 0;
}

// Fills frames from the innermost outwards and returns how many were stored, at most maxFrames. A
// non-zero framePointer selects the linked chain of saved frame pointers; zero selects a scan of
// every stack word, which can also pick up stale return addresses left by finished calls.
int32_t WalkStack(const MemoryView &memory, const MapFile &map, const CodeRange &code, uint64_t framePointer,
                  uint64_t stackPointer, uint64_t stackEnd, StackFrameInfo *frames, int32_t maxFrames)
{
  int32_t count = 0;
  bool symbols = !map.IsEmpty();
  // A function start of 0 means unknown: the map has no symbols, or the address lies outside the
  // range it covers.
  auto functionOf = [&](uint64_t address) -> uint64_t {
    return symbols && code.Holds(address) ? map.FunctionStart(address) : 0;
  };

  if (framePointer != 0)
  {
    uint64_t frame = framePointer;
    uint64_t probe;
    // A first frame outside the stack range is tolerated only if it can be read; otherwise there
    // is nothing to follow.
    if ((frame < stackPointer || frame >= stackEnd) && !(frame >= 16385 && ReadValue(memory, frame, probe))) return 0;
    while (frame < stackEnd && frame >= 0x10000 && count < maxFrames)
    {
      // With frame pointers, the word at the frame is the caller's frame and the word above it is
      // the return address.
      uint64_t next, returnAddress;
      if (!ReadValue(memory, frame, next) || !ReadValue(memory, frame + StackWord, returnAddress)) break;
      // Either test is enough here, because the chain itself vouches for the word. Code outside
      // the map's range is therefore listed too, with function 0.
      if (code.Holds(returnAddress) || memory.IsCode(returnAddress))
        frames[count++] = {returnAddress, functionOf(returnAddress), CallTargetOf(memory, returnAddress), 0};
      if (next == 0) break;
      frame = next;
    }
    return count;
  }

  // Testing the end of the word, not its start, keeps the last read inside the range. The step is
  // one word, so stackPointer must be word-aligned for return addresses to be seen.
  for (uint64_t at = stackPointer; at + StackWord <= stackEnd && count < maxFrames; at += StackWord)
  {
    uint64_t value;
    if (!ReadValue(memory, at, value)) break;
    // A scanned word has no chain to vouch for it, so it must pass both tests, and below it must
    // also follow a call instruction. Plain data that happens to look like a code address is
    // mostly dropped this way.
    if (!code.Holds(value) || !memory.IsCode(value)) continue;
    uint64_t target = CallTargetOf(memory, value);
    if (target == NoCall) continue;
    uint64_t function = functionOf(value);
    frames[count++] = {value, function, target, StackSizeOf(memory, function)};
  }
  return count;
}

// Works in place on frames ordered innermost first and returns the new count. Both passes compare
// call targets with function starts, so they depend on the map's symbols.
int32_t FilterFrames(const MapFile &map, uint64_t faultAddress, StackFrameInfo *frames, int32_t count)
{
  // A frame whose caller is found further up: the frames between them are stale.
  for (int32_t i = 1; i < count; ++i)
  {
    // Looks outwards for the frame that called the previous frame's function. With functions A, X,
    // Y, B, where B's call targets A, the search stops at n = 3, B moves to index 1 and the count
    // falls from 4 to 2. A further frame of the same function ends the search, which keeps
    // recursion from being skipped over.
    uint64_t function = frames[i - 1].function;
    for (int32_t n = i; n < count && frames[n].function != function; ++n)
      if (frames[n].callTarget == function)
      {
        // The ranges can overlap, hence memmove. When n equals i the caller is already adjacent
        // and nothing changes.
        std::memmove(frames + i, frames + n, size_t(count - n) * sizeof(StackFrameInfo));
        count -= n - i;
        break;
      }
  }
  // A direct call to a function that is on no frame below it was no call of this stack.
  uint64_t faultFunction = map.FunctionStart(faultAddress);
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i)
  {
    uint64_t target = frames[i].callTarget;
    // Indirect calls and frames without a recognised call cannot be checked, so they stay.
    bool keep = target == 0 || target == NoCall || target == faultFunction;
    // Only frames already kept can justify a later one, so a dropped frame does not bring in its
    // own callers. Writing at kept is in-place compaction, since kept never passes i.
    for (int32_t j = 0; !keep && j < kept; ++j) keep = frames[j].function == target;
    if (keep) frames[kept++] = frames[i];
  }
  return kept;
}

// ---- the report file ----

bool CrashReport::SetProgramPath(const char *programPath)
{
  return ReplaceExtension(_reportPath, sizeof(_reportPath), programPath, ".RPT");
}

void CrashReport::Write(const char *text, size_t length)
{
  if (_file == Platform::InvalidFile) return;
  WriteAll(_file, text, length);
  // Counts writes rather than lines: the 101st since the last flush forces the text out, which
  // bounds what can be lost if the process dies.
  if (++_lineCounter > 100) FlushReport();
}

// Returns the number of characters held in text. vsnprintf reports the length the full text would
// have had, so a longer one is clamped to the 1024 characters that fit.
size_t CrashReport::WriteFormatted(char (&text)[1025], const char *format, va_list args)
{
  int length = std::vsnprintf(text, sizeof(text), format, args);
  if (length < 0) return 0;
  size_t size = std::min(size_t(length), sizeof(text) - 1);
  Write(text, size);
  return size;
}

void CrashReport::ReportPrintf(const char *format, ...)
{
  char text[1025];
  va_list args;
  va_start(args, format);
  WriteFormatted(text, format, args);
  va_end(args);
}

void CrashReport::ReportPrintfDebug(const char *format, ...)
{
  char text[1025];
  va_list args;
  va_start(args, format);
  size_t size = WriteFormatted(text, format, args);
  va_end(args);
  // The debugger output gets the text with its line ends as one line feed.
  size_t end = size;
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  // The file has already received the original ending. "abc\r\n" has size 5 and end 3, so the line
  // feed lands at 3 and the null at 4, within what was written before.
  if (end < size)
  {
    text[end] = '\n';
    text[end + 1] = 0;
  }
  Platform::DebugOutput(text);
}

void CrashReport::ReportLine(const char *format, ...)
{
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  OpenReport();
  // The finished text goes through "%s", so a percent sign in it is not taken as a format. Text
  // beyond 255 characters has been cut by then.
  ReportPrintf("%s\r\n", text);
}

void CrashReport::OpenReport()
{
  // Does nothing when the report is already open or no path was set, so callers may call it freely
  // before writing. The file is appended to, which keeps earlier runs.
  if (_file != Platform::InvalidFile || !_reportPath[0]) return;
  _file = Platform::OpenFileAppend(_reportPath);
  if (_file == Platform::InvalidFile) return;
  WriteRunHeader();
}

void CrashReport::CloseReport()
{
  if (_file == Platform::InvalidFile) return;
  Platform::CloseFile(_file);
  _file = Platform::InvalidFile;
  // The header flags stay set, so reopening in the same run does not repeat the run header.
  _lineCounter = 0;
}

void CrashReport::FlushReport()
{
  Platform::FlushFile(_file);
  _lineCounter = 0;
}

void CrashReport::WriteRunHeader()
{
  if (_headerWritten) return;
  _headerWritten = true;
  char program[260];
  if (!Platform::ProgramPath(program, sizeof(program))) program[0] = 0;
  static const char line69[] = "=====================================================================";
  ReportPrintf("\r\n\r\n%s\r\n== %s\r\n%s\r\n", line69, program, line69);
  struct stat status;
  if (program[0] && stat(program, &status) == 0)
  {
    time_t modified = status.st_mtime;
    // The C run time's text ends in its own line feed.
    if (const char *text = std::ctime(&modified)) ReportPrintf("Exe version: %s\r\n", text);
  }
  WriteApplicationHeader();
}

void CrashReport::WriteApplicationHeader()
{
  // Asked again on later reports until the application says the header was written.
  if (!_appHeaderWritten) _appHeaderWritten = GApplicationInfoFunctions->WriteHeader(_file);
}

namespace
{
const char Line55Equals[] = "=======================================================";
const char Line55Dashes[] = "-------------------------------------------------------";
} // namespace

void CrashReport::WriteFaultDetails(const Platform::FaultInfo &fault, bool headers)
{
  if (headers)
  {
    WriteApplicationHeader();
    ReportPrintf("Version %s.%d\r\n", GApplicationInfoFunctions->GetVersionText(),
                 int(GApplicationInfoFunctions->GetVersionNumber()));
  }
  char module[260];
  uint32_t section;
  uint64_t offset;
  Platform::ModuleSectionOf(fault.address, module, sizeof(module), section, offset);
  ReportPrintf("Fault address:  %08llX %02X:%08llX %s\r\n", (unsigned long long)fault.address, section,
               (unsigned long long)offset, module);
  GApplicationInfoFunctions->WriteContext(_file);

  uint8_t code[32];
  // The 32 bytes are 16 before the fault address and 16 from it on, read as one block: if any part
  // is unreadable, both lines are omitted. The bound keeps a fault at or near address 0 from
  // wrapping.
  if (fault.address >= 16 && ProcessMemory().Read(fault.address - 16, code, sizeof(code)))
  {
    char text[16 * 3 + 1];
    for (int half = 0; half < 2; ++half)
    {
      // Three characters per byte; the size of 4 leaves room for the null, which the next byte
      // overwrites.
      for (int i = 0; i < 16; ++i) std::snprintf(text + i * 3, 4, " %02X", code[half * 16 + i]);
      ReportPrintf(half == 0 ? "Prev. code bytes:%s\r\n" : "Fault code bytes:%s\r\n", text);
    }
  }

  const Platform::FaultRegisters &r = fault.registers;
  using U = unsigned long long;
  ReportPrintf("\r\nRegisters:\r\n");
  ReportPrintf("RAX:%016llX RBX:%016llX\r\nRCX:%016llX RDX:%016llX\r\nRSI:%016llX RDI:%016llX\r\n", U(r.rax),
               U(r.rbx), U(r.rcx), U(r.rdx), U(r.rsi), U(r.rdi));
  ReportPrintf("R8:%016llX  R9:%016llX\r\nR10:%016llX R11:%016llX\r\nR12:%016llX R13:%016llX\r\n"
               "R14:%016llX R15:%016llX\r\n",
               U(r.r8), U(r.r9), U(r.r10), U(r.r11), U(r.r12), U(r.r13), U(r.r14), U(r.r15));
  ReportPrintf("CS:RIP:%04X:%016llX\r\n", r.cs, U(r.rip));
  ReportPrintf("SS:RSP:%04X:%016llX  RBP:%016llX\r\n", r.ss, U(r.rsp), U(r.rbp));
  ReportPrintf("DS:%04X  ES:%04X  FS:%04X  GS:%04X\r\n", r.ds, r.es, r.fs, r.gs);
  ReportPrintf("Flags:%08X\r\n", r.flags);
}

void CrashReport::WriteExceptionReport(const Platform::FaultInfo &fault)
{
  char date[32], time[32];
  Platform::DateText(date, sizeof(date));
  Platform::TimeText(time, sizeof(time));
  ReportPrintf("%s\r\nDate: %s  Time: %s\r\n%s\r\n", Line55Equals, date, time, Line55Dashes);
  GApplicationInfoFunctions->WriteExceptionContext(_file);

  char message[512];
  const char *name = ExceptionName(fault.code);
  if (!name)
  {
    Platform::SystemMessageText(fault.code, message, sizeof(message));
    name = message;
  }
  ReportPrintf("Exception code: %08X %s at %08llX\r\n", fault.code, name, (unsigned long long)fault.address);
  // Flushed before the dump, so the exception line is already handed on if the memory reads that
  // follow go wrong.
  FlushReport();
  WriteStackDump(fault);
  WriteFaultDetails(fault, true);
  ReportPrintf("%s\r\n", Line55Equals);
  // The frame-pointer chain of x86-32 code has no counterpart in x86_64 code built
  // without frame pointers, so the stack is scanned for return addresses.
  WriteCallStack(ProcessMemory(), GMapFile, fault.registers.rip, 0, fault.registers.rsp,
                 uint64_t(reinterpret_cast<uintptr_t>(&KnownFunctionAddress)));
  ReportPrintf("\r\n");
  FlushReport();
}

void CrashReport::WriteCallStack(const MemoryView &memory, MapFile &map, uint64_t pc, uint64_t framePointer,
                                 uint64_t stackPointer, uint64_t knownFunction)
{
  using U = unsigned long long;
  // A range of 256 KiB is only an upper limit: the walk stops at the first word it cannot read.
  uint64_t stackEnd = stackPointer + 262144;
  ReportPrintfDebug("\r\nCall stack:\r\n");
  ReportPrintfDebug("\r\nStack %08llX %08llX\r\n", U(stackPointer), U(stackEnd));

  map.Load();
  // The code may lie elsewhere than the linker planned; the known function tells how far.
  uint64_t inMap = map.KnownFunctionAddressInMap();
  if (inMap != 0 && inMap != knownFunction)
  {
    // If the map says 0x401000 and the function runs at 0x501000, the difference is 0x100000.
    // Unsigned subtraction followed by the cast also gives the right negative value when the code
    // was loaded lower.
    int64_t difference = int64_t(knownFunction - inMap);
    DiagLog("Applying offset %llx to mapfile", U(difference));
    map.ApplyOffset(difference);
  }
  ReportPrintfDebug("mapfile: %s (empty %d)\r\n", map.GetMapPath(), map.IsEmpty() ? 1 : 0);
  if (map.IsEmpty()) return;

  CodeRange code{map.FirstAddress(), map.CodeEnd()};
  // The frame list is static: the filter may run on a thread whose stack is exhausted.
  static StackFrameInfo frames[MaxStackFrames];
  if (framePointer != 0) ReportPrintfDebug("\r\nStack frames used\r\n");
  int32_t count = WalkStack(memory, map, code, framePointer, stackPointer, stackEnd, frames, MaxStackFrames);
  // The raw list is written first because FilterFrames overwrites it. Having both lets a reader
  // recover a real frame that the filter dropped.
  WriteFrames(map, pc, frames, count);
  if (framePointer == 0)
  {
    ReportPrintfDebug("\r\n------- Begin:: Optimized callstack:\r\n");
    count = FilterFrames(map, pc, frames, count);
    WriteFrames(map, pc, frames, count);
    ReportPrintfDebug("\r\n------- End  :: Optimized callstack:\r\n");
  }
}

void CrashReport::WriteFrames(const MapFile &map, uint64_t faultAddress, const StackFrameInfo *frames, int32_t count)
{
  using U = unsigned long long;
  ReportPrintfDebug("%8s %8s %19s %26s\r\n", "Address", "Logical", "Function", "Stack size");
  // Logical addresses are offsets in a section, as the map gives them.
  uint64_t logicalShift = map.FirstAddress() - map.FirstOffset();

  char module[260];
  uint32_t section;
  uint64_t offset;
  Platform::ModuleSectionOf(faultAddress, module, sizeof(module), section, offset);
  const MapSymbol *faultSymbol = map.FindSymbol(faultAddress);
  // Start of the function one level further in. A frame whose call leads exactly there needs no
  // remark; any other direct target is printed after an arrow.
  uint64_t previousFunction = faultSymbol ? faultSymbol->physAddress : 0;
  // On Linux no module is known; the map still names the address.
  if (faultSymbol && (section == 1 || section == 0))
  {
    uint64_t start;
    uint64_t logical = faultAddress - logicalShift;
    const char *name = map.NameByOffset(logical, &start);
    ReportPrintfDebug("%8llX %8llX %8llX + %s", U(faultAddress), U(start), U(logical - start), name);
  }
  else ReportPrintfDebug("%08llX %04X:%08llX       %s", U(faultAddress), section, U(offset), module);
  ReportPrintfDebug("\r\n");

  for (int32_t i = 0; i < count; ++i)
  {
    const StackFrameInfo &frame = frames[i];
    uint64_t start;
    uint64_t logical = frame.returnAddress - logicalShift;
    const char *name = map.NameByOffset(logical, &start);
    char line[512];
    int length = std::snprintf(line, sizeof(line), "%8llX %8llX %8llX + %-30s", U(frame.returnAddress), U(start),
                               U(logical - start), name);
    if (frame.stackSize) std::snprintf(line + length, sizeof(line) - size_t(length), "%5d", int(frame.stackSize));
    else std::snprintf(line + length, sizeof(line) - size_t(length), "%5s", "");
    if (frame.callTarget == 0) ReportPrintfDebug("%s     (Indirect)\r\n", line);
    else if (frame.callTarget == previousFunction) ReportPrintfDebug("%s\r\n", line);
    else ReportPrintfDebug("%s     -> %8llX\r\n", line, U(frame.callTarget));
    // The frame just printed becomes the callee that the next frame's call is compared with.
    previousFunction = map.FunctionStart(frame.returnAddress);
  }
}

// ---- the binary stack dump ----

namespace
{
struct DumpWriter
{
  Platform::FileHandle file;
  // Turns false at the first failed write and stays so. Later writes are skipped, so the caller
  // can emit all fields and test once at the end.
  bool ok = true;
  void Bytes(const void *data, size_t size)
  {
    if (ok) ok = WriteAll(file, data, size);
  }
  void U32(uint32_t value)
  {
    // Low byte first whatever the host's order: 0x12345678 is stored as 78 56 34 12.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Bytes(bytes, 4);
  }
  void U64(uint64_t value)
  {
    U32(uint32_t(value));
    U32(uint32_t(value >> 32));
  }
  void Text(const char *text)
  {
    // The stored length includes the null, so "ab" is written as 3 followed by three bytes.
    uint32_t size = uint32_t(std::strlen(text) + 1);
    U32(size);
    Bytes(text, size);
  }
};
} // namespace

bool WriteStackDumpFile(const char *path, const StackDumpInput &input, const MemoryView &memory)
{
  Platform::FileHandle file = Platform::OpenFileWrite(path);
  if (file == Platform::InvalidFile) return false;
  DumpWriter out{file};
  // Five bytes, because the null of the literal is part of the file. The fields have no tags, so
  // their order and widths are the format and a reader must follow them exactly.
  out.Bytes("STK7", 5);
  out.U32(102);
  out.U32(input.buildNumber);
  out.U32(input.contextSize);
  out.Bytes(input.context, input.contextSize);
  out.Text(input.programName);
  out.Text(input.computerName);
  out.U32(input.programFileSize);
  static const uint8_t reserved[2] = {0, 0};
  out.Bytes(reserved, 2);
  out.U64(input.sectionStart);
  out.U32(input.sectionSize);
  out.U64(input.knownFunction);

  // Static buffers: the filter allocates nothing and may have little stack left.
  static uint8_t page[Crc32::PageSize];
  // Takes whole pages only, so two and a half pages give two sums. An unreadable page still gets a
  // 0, which keeps the number of entries derivable from the section size.
  for (uint64_t at = 0; at + Crc32::PageSize <= input.sectionSize; at += Crc32::PageSize)
    out.U32(memory.Read(input.sectionStart + at, page, sizeof(page)) ? Crc32::PageSum(page) : 0);

  constexpr uint64_t StackCopy = 16384;
  // Starts 16 KiB above the stack pointer and comes down 16 bytes at a time until the last four
  // bytes can be read. With the stack pointer at 0x7000 and readable memory ending at 0x8000, the
  // end falls from 0xB000 to 0x8000 and 4096 bytes are saved. It is held at the stack pointer,
  // giving size 0, if nothing is readable.
  uint64_t end = input.stackPointer + StackCopy;
  uint32_t probe;
  while (end > input.stackPointer && !memory.Read(end - 4, &probe, 4)) end = end - 16 < input.stackPointer ? input.stackPointer : end - 16;
  uint32_t size = uint32_t(end - input.stackPointer);
  out.U64(end);
  out.U32(size);
  static uint8_t stack[StackCopy];
  // Only the top was probed, so the full read can still fail; zeros then keep the data as long as
  // the size already written.
  if (size && !memory.Read(input.stackPointer, stack, size)) std::memset(stack, 0, size);
  out.Bytes(stack, size);
  Platform::CloseFile(file);
  return out.ok;
}

void CrashReport::WriteStackDump(const Platform::FaultInfo &fault)
{
  char dumpPath[260];
  if (!ReplaceExtension(dumpPath, sizeof(dumpPath), _reportPath, ".qzdmp")) return;
  char program[260];
  if (!Platform::ProgramPath(program, sizeof(program))) program[0] = 0;
  // Keeps only what follows the last separator of either kind, so the dump names the program
  // without its folder.
  const char *name = program;
  for (const char *c = program; *c; ++c)
    if (*c == '\\' || *c == '/') name = c + 1;
  char computer[1025];
  Platform::ComputerName(computer, sizeof(computer));
  struct stat status;
  uint32_t fileSize = program[0] && stat(program, &status) == 0 ? uint32_t(status.st_size) : 0;
  uint64_t sectionStart = 0;
  // A size of 0 makes WriteStackDumpFile emit no page sums.
  uint32_t sectionSize = 0;
  Platform::ProgramFirstSection(sectionStart, sectionSize);

  StackDumpInput input{GApplicationInfoFunctions->GetBuildNumber(),
                       fault.context,
                       fault.contextSize,
                       name,
                       computer,
                       fileSize,
                       sectionStart,
                       sectionSize,
                       uint64_t(reinterpret_cast<uintptr_t>(&KnownFunctionAddress)),
                       fault.registers.rsp};
  WriteStackDumpFile(dumpPath, input, ProcessMemory());
}

// ---- the minidump ----

namespace
{
void AnnounceMiniDump()
{
  DiagLog("Generating minidump please wait.\r\n");
}
} // namespace

void CrashReport::WriteMiniDump(const Platform::FaultInfo &fault)
{
  char dumpPath[260];
  if (!ReplaceExtension(dumpPath, sizeof(dumpPath), _reportPath, ".mdmp")) return;
  uint32_t error = 0;
  // Type 3: data segments and full memory.
  switch (Platform::WriteMiniDump(dumpPath, 3, fault, AnnounceMiniDump, error))
  {
  case Platform::MiniDumpResult::Written:
    // Each outcome also goes to the debugger output, so it is visible even when no report file is
    // open.
    ReportPrintfDebug("note: Minidump has been generated into the file %s\r\n", dumpPath);
    break;
  case Platform::MiniDumpResult::LibraryMissing:
    ReportPrintfDebug("error: Minidump is unavailable, dlghelp.dll load error...\r\n");
    break;
  case Platform::MiniDumpResult::FunctionMissing:
    ReportPrintfDebug("error: Minidump is unavailable, cannot link function MiniDumpWriteDump from dlghelp.dll...\r\n");
    break;
  case Platform::MiniDumpResult::CannotCreate:
    ReportPrintfDebug("error: Minidump is unavailable. Cannot create minidump file %s (error 0x%x)\r\n", dumpPath,
                      error);
    break;
  case Platform::MiniDumpResult::WriteFailed:
    ReportPrintfDebug("error: Minidump is unavailable. MiniDumpWriteDump into %s failed (error 0x%x).\r\n", dumpPath,
                      error);
    break;
  }
}

// ---- texts with a stack listing ----

void CrashReport::ReportText(uint64_t pc, uint64_t framePointer, uint64_t stackPointer, const char *text,
                             bool withStack, bool everyTime)
{
  // The text itself is written on every call; the tests below decide only about the stack listing.
  OpenReport();
  ReportPrintf("%s\r\n", text);
  if (!withStack) return;
  if (!everyTime)
  {
    // Stored copies may be cut, so only the characters a slot can hold are compared. Two long
    // texts that differ beyond that count as the same.
    for (int32_t i = 0; i < _rememberedCount; ++i)
      if (std::strncmp(_remembered[i], text, sizeof(_remembered[i]) - 1) == 0) return;
  }
  // The 33rd text empties the list and takes slot 0, after which an earlier text gets its stack
  // listed once more.
  if (_rememberedCount >= 32) _rememberedCount = 0;
  std::snprintf(_remembered[_rememberedCount++], sizeof(_remembered[0]), "%s", text);
  WriteApplicationHeader();
  GApplicationInfoFunctions->WriteContext(_file);
  WriteCallStack(ProcessMemory(), GMapFile, pc, framePointer, stackPointer,
                 uint64_t(reinterpret_cast<uintptr_t>(&KnownFunctionAddress)));
  FlushReport();
}

// Must not be inlined: the return address and frame read here would then belong to the caller's
// own frame, and the listing would start one level too far out.
__attribute__((noinline)) void CrashReport::ReportTextHere(const char *text, bool withStack, bool everyTime)
{
  // The caller's place: where it goes on after this call, with the stack from here up.
  uint64_t pc = uint64_t(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  uint64_t stackPointer = uint64_t(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  ReportText(pc, 0, stackPointer, text, withStack, everyTime);
}

// Kept out of line so that the return address is the place in the caller where the thread goes on.
// If the context cannot be captured, no dump is written.
__attribute__((noinline)) void CrashReport::WriteThreadStackDump()
{
  Platform::FaultInfo fault;
  if (Platform::CaptureCurrentContext(fault, uint64_t(reinterpret_cast<uintptr_t>(__builtin_return_address(0)))))
    WriteStackDump(fault);
}

// Describes a given context without an exception name or a dump. It closes the report at the end,
// even if it was open on entry.
void CrashReport::WriteContextReport(const Platform::FaultInfo &fault, const char *title)
{
  OpenReport();
  ReportPrintf("===%s====>>>>>>BEG\r\n", title ? title : "");
  WriteFaultDetails(fault, false);
  FlushReport();
  WriteCallStack(ProcessMemory(), GMapFile, fault.registers.rip, 0, fault.registers.rsp,
                 uint64_t(reinterpret_cast<uintptr_t>(&KnownFunctionAddress)));
  ReportPrintf("===%s====>>>>>>END\r\n", title ? title : "");
  FlushReport();
  CloseReport();
}

__attribute__((noinline)) int32_t GetCallStack(uint64_t *addresses, int32_t capacity)
{
  constexpr int32_t MaxFrames = 256;
  // Local rather than static, so threads can take their call stacks at the same time; the cost is
  // 256 entries of stack space.
  StackFrameInfo frames[MaxFrames];
  uint64_t here = uint64_t(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  // This function stands where the fault would: its callers' calls lead here.
  uint64_t pc = uint64_t(reinterpret_cast<uintptr_t>(&GetCallStack));
  CodeRange code{0, 0};
  // The map's range is preferred. Without a usable map the program's first section serves, and if
  // that is not found either, the range stays empty.
  if (GMapFile.IsLoaded() && !GMapFile.IsEmpty()) code = {GMapFile.FirstAddress(), GMapFile.CodeEnd()};
  else
  {
    uint64_t start;
    uint32_t size;
    if (Platform::ProgramFirstSection(start, size)) code = {start, start + size};
  }
  // x86_64 code keeps no frame-pointer chain: the stack is scanned, as in the crash report.
  int32_t count = WalkStack(ProcessMemory(), GMapFile, code, 0, here, here + 262144, frames, MaxFrames);
  // Matching calls to callers needs function starts, which come from the map; without a loaded one
  // the unfiltered scan is returned.
  if (GMapFile.IsLoaded()) count = FilterFrames(GMapFile, pc, frames, count);
  int32_t copied = std::min(count, capacity);
  for (int32_t i = 0; i < copied; ++i) addresses[i] = frames[i].returnAddress;
  return copied;
}

// ---- the filter ----

__attribute__((noinline, used)) void KnownFunctionAddress()
{
  // Kept apart from every other empty function, so the linker cannot fold it into one.
  __asm__ volatile("");
}

namespace
{
// Set while one thread writes its report; only the thread that set it clears it.
std::atomic<bool> GFilterBusy{false};
}

int32_t CrashFilter(const Platform::FaultInfo &fault)
{
  // One fault at a time: while this one is written, the previous filter is the
  // process's filter, so a fault inside the reporter cannot come back here. A second
  // thread that enters at the same moment is handed straight to the previous filter.
  Platform::RestorePreviousFilter();
  if (GFilterBusy.exchange(true)) return Platform::CallPreviousFilter(fault);
  DiagLog("Unhandled exception.\r\n");
  GCrashReport.OpenReport();
  // The text report needs an open file, but the minidump has its own and is attempted regardless.
  if (GCrashReport.IsOpen()) GCrashReport.WriteExceptionReport(fault);
  GCrashReport.WriteMiniDump(fault);
  GCrashReport.CloseReport();
  int32_t result = Platform::CallPreviousFilter(fault);
  // Cleared before the handler is put back, so a fault arriving right after reinstallation is
  // reported rather than passed on as busy.
  GFilterBusy.store(false);
  Platform::ReinstallCrashHandler();
  return result;
}

void InstallCrashFilter()
{
  char program[260];
  // The path is set before the handler goes in, so a fault straight after installation finds it.
  // If the program's path is unknown, the handler is still installed but no text report can be
  // opened.
  if (Platform::ProgramPath(program, sizeof(program))) GCrashReport.SetProgramPath(program);
  Platform::InstallCrashHandler(CrashFilter);
}

void RemoveCrashFilter()
{
  // Unhooked first, so a later fault does not reopen the report after it is closed here.
  Platform::RemoveCrashHandler();
  GCrashReport.CloseReport();
}

// ---- trimming ----

bool TrimReport(const char *path)
{
  constexpr long long Keep = 2097152;
  constexpr size_t Block = 65536;
  FILE *in = std::fopen(path, "rb");
  if (!in) return false;
  if (std::fseek(in, 0, SEEK_END) != 0)
  {
    std::fclose(in);
    return false;
  }
  long long size = std::ftell(in);
  if (size <= Keep)
  {
    std::fclose(in);
    return true;
  }
  static char block[Block];
  // Keeps the last 2 MiB, then moves on to the start of a line. For 3000000 bytes the cut is at
  // 902848; a line feed at index 40 of the block moves it to 902889. If the first 64 KiB hold no
  // line feed, the cut stays inside a line.
  long long from = size - Keep;
  std::fseek(in, long(from), SEEK_SET);
  size_t got = std::fread(block, 1, Block, in);
  const char *lineFeed = static_cast<const char *>(std::memchr(block, '\n', got));
  if (lineFeed) from += lineFeed - block + 1;

  // The whole name, however long: a name cut to a buffer could be another file's, which
  // the trimmed text would overwrite and the rename would take away.
  std::string temporaryName = std::string(path) + ".tmp";
  const char *temporary = temporaryName.c_str();
  FILE *out = std::fopen(temporary, "wb");
  // Reading the block moved the position, so it is set again to the final cut.
  bool ok = out != nullptr && std::fseek(in, long(from), SEEK_SET) == 0;
  while (ok)
  {
    size_t n = std::fread(block, 1, Block, in);
    if (n == 0) break;
    ok = std::fwrite(block, 1, n, out) == n;
  }
  // fread returns 0 both at the end and on an error; this check stops a partial copy from
  // replacing the report.
  ok = ok && !std::ferror(in);
  std::fclose(in);
  // Buffered data may reach the disk only on closing, so a failure here counts as a failed write.
  if (out && std::fclose(out) != 0) ok = false;
  // The old file goes first because the C standard leaves renaming onto an existing name to the
  // platform.
  if (ok) ok = std::remove(path) == 0 && std::rename(temporary, path) == 0;
  if (!ok) std::remove(temporary);
  return ok;
}
