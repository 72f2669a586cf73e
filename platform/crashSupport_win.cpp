/*
 * Connects a crash handler to the Windows unhandled-exception filter and gives it the means to
 * examine the process. Windows calls Filter, which packs the exception pointers into a FaultInfo
 * and returns the handler's answer. The FaultInfo carries the native pointers along, because
 * CallPreviousFilter and WriteMiniDump hand them back to the system. Functions that look at
 * arbitrary addresses ask VirtualQuery about the memory first, since a second fault inside the
 * handler would lose the report. Handler, kept filter and installed flag are shared by the
 * install, restore and remove functions.
 */
#include "platform/crashSupport.hpp"

#include <windows.h>

#include <dbghelp.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// Filter reads this on each fault; null makes it pass the exception on.
Platform::CrashHandler GHandler = nullptr;
// The filter that was in force before Filter; null stands for the system's default handling, both
// for SetUnhandledExceptionFilter and for CallPreviousFilter.
LPTOP_LEVEL_EXCEPTION_FILTER GPreviousFilter = nullptr;
bool GInstalled = false;

// Copies the registers by value, but context and native still point at the caller's records, so
// the result may be used in full only while those exist. The thread number is that of the calling
// thread, which is right because Windows runs the filter on the thread that faulted.
Platform::FaultInfo ToFaultInfo(EXCEPTION_POINTERS *pointers)
{
  Platform::FaultInfo fault{};
  const CONTEXT *c = pointers->ContextRecord;
  fault.code = pointers->ExceptionRecord->ExceptionCode;
  fault.address = reinterpret_cast<uint64_t>(pointers->ExceptionRecord->ExceptionAddress);
  Platform::FaultRegisters &r = fault.registers;
  r.rax = c->Rax, r.rbx = c->Rbx, r.rcx = c->Rcx, r.rdx = c->Rdx;
  r.rsi = c->Rsi, r.rdi = c->Rdi, r.rbp = c->Rbp, r.rsp = c->Rsp, r.rip = c->Rip;
  r.r8 = c->R8, r.r9 = c->R9, r.r10 = c->R10, r.r11 = c->R11;
  r.r12 = c->R12, r.r13 = c->R13, r.r14 = c->R14, r.r15 = c->R15;
  r.flags = c->EFlags;
  r.cs = c->SegCs, r.ss = c->SegSs, r.ds = c->SegDs, r.es = c->SegEs, r.fs = c->SegFs, r.gs = c->SegGs;
  fault.context = c;
  fault.contextSize = sizeof(CONTEXT);
  fault.native = pointers;
  fault.threadId = GetCurrentThreadId();
  return fault;
}

LONG WINAPI Filter(EXCEPTION_POINTERS *pointers)
{
  // EXCEPTION_CONTINUE_SEARCH is 0, the same answer the handler gives to let default handling end
  // the process.
  if (!GHandler) return EXCEPTION_CONTINUE_SEARCH;
  return GHandler(ToFaultInfo(pointers));
}

// Tells whether a region can be read without raising an exception. Committed memory alone is not
// enough: a page with only PAGE_EXECUTE is refused too, as that protection does not promise
// reading.
bool IsReadable(const MEMORY_BASIC_INFORMATION &info)
{
  if (info.State != MEM_COMMIT) return false;
  // Guard and no-access pages are ruled out first, because PAGE_GUARD is a modifier added to an
  // ordinary protection: PAGE_READWRITE with PAGE_GUARD would pass the test below, and reading it
  // would raise an exception.
  if (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  return (info.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                          PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

} // namespace

void Platform::InstallCrashHandler(CrashHandler handler)
{
  // Set before the filter goes in force, so that a fault right after the switch already finds the
  // handler.
  GHandler = handler;
  LPTOP_LEVEL_EXCEPTION_FILTER replaced = SetUnhandledExceptionFilter(Filter);
  // Installed a second time while still in force, the filter must not keep itself as
  // the one before it: a fault would then be handed round in a circle until the stack
  // ran out. The filter kept at the first installation stays.
  if (replaced != Filter) GPreviousFilter = replaced;
  else if (!GInstalled) GPreviousFilter = nullptr;
  GInstalled = true;
}

void Platform::RestorePreviousFilter()
{
  // GInstalled and GHandler stay as they are, which lets ReinstallCrashHandler work with no
  // argument and RemoveCrashHandler still clean up.
  SetUnhandledExceptionFilter(GPreviousFilter);
}

void Platform::ReinstallCrashHandler()
{
  SetUnhandledExceptionFilter(Filter);
}

void Platform::RemoveCrashHandler()
{
  if (!GInstalled) return;
  // The filter in force before ours comes back, also over a filter installed after ours
  // (the application's), whose owner is gone by now.
  SetUnhandledExceptionFilter(GPreviousFilter);
  GInstalled = false;
  GHandler = nullptr;
  GPreviousFilter = nullptr;
}

int32_t Platform::CallPreviousFilter(const FaultInfo &fault)
{
  if (!GPreviousFilter) return 0;
  // The kept filter is a native one, so it needs the original exception pointers and not the
  // FaultInfo; they must still be valid here.
  return GPreviousFilter(static_cast<EXCEPTION_POINTERS *>(fault.native));
}

bool Platform::CaptureCurrentContext(FaultInfo &fault, uint64_t instructionPointer)
{
  // Static, because the FaultInfo keeps pointers to these records after the return. A second call
  // overwrites what an earlier result points at, though its copied registers stay.
  static CONTEXT context;
  static EXCEPTION_RECORD record;
  static EXCEPTION_POINTERS pointers;
  RtlCaptureContext(&context);
  // The captured position lies in this function; the caller's address takes its place in both the
  // context and the exception record, so rip and address of the fault agree. The exception code
  // stays 0 from the cleared record.
  context.Rip = instructionPointer;
  record = {};
  record.ExceptionAddress = reinterpret_cast<void *>(context.Rip);
  pointers.ExceptionRecord = &record;
  pointers.ContextRecord = &context;
  fault = ToFaultInfo(&pointers);
  return true;
}

Platform::UnDecorateFunction Platform::FindSymbolUnDecorator()
{
  // The library is not released, since the returned function pointer is valid only while it stays
  // loaded.
  HMODULE library = LoadLibraryA("imagehlp.dll");
  if (!library) return nullptr;
  return reinterpret_cast<UnDecorateFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "UnDecorateSymbolName")));
}

bool Platform::ReadMemory(uint64_t address, void *out, size_t size)
{
  if (size == 0) return true;
  uint64_t end = address + size;
  // The sum wraps round when the range runs past the top of the address space, which makes end
  // smaller than address.
  if (end < address || address == 0) return false;
  // Every region the range touches must be readable.
  for (uint64_t at = address; at < end;)
  {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void *>(at), &info, sizeof(info)) == 0) return false;
    if (!IsReadable(info)) return false;
    // Goes to the start of the next region, not by a fixed step: a range of 0x3000 bytes in one
    // region takes one query, however many pages it covers.
    at = reinterpret_cast<uint64_t>(info.BaseAddress) + info.RegionSize;
  }
  std::memcpy(out, reinterpret_cast<const void *>(address), size);
  return true;
}

// Differs from IsReadable in that PAGE_EXECUTE alone is enough, since the address is only judged
// and not read.
bool Platform::IsCodeAddress(uint64_t address)
{
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(reinterpret_cast<const void *>(address), &info, sizeof(info)) == 0) return false;
  if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
  return (info.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

void Platform::ModuleSectionOf(uint64_t address, char *path, size_t pathSize, uint32_t &section, uint64_t &offset)
{
  // The outputs get their "unknown" values first, so each early return below leaves a complete
  // answer.
  section = 0;
  offset = address;
  std::snprintf(path, pathSize, "%s", "Unknown module");
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(reinterpret_cast<const void *>(address), &info, sizeof(info)) == 0) return;
  // For a loaded image the allocation base is the module's load address, which is also its module
  // handle. Heap or stack memory has a base as well, but the header checks below turn it away.
  uint64_t base = reinterpret_cast<uint64_t>(info.AllocationBase);
  if (!base) return;
  char name[MAX_PATH];
  if (GetModuleFileNameA(reinterpret_cast<HMODULE>(info.AllocationBase), name, sizeof(name)))
    std::snprintf(path, pathSize, "%s", name);

  IMAGE_DOS_HEADER dos;
  if (!ReadMemory(base, &dos, sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE) return;
  IMAGE_NT_HEADERS nt;
  uint64_t ntAt = base + uint32_t(dos.e_lfanew);
  if (!ReadMemory(ntAt, &nt, sizeof(nt)) || nt.Signature != IMAGE_NT_SIGNATURE) return;
  // The section table follows the optional header, whose size is taken from the file header and
  // not from the structure's type.
  uint64_t sectionsAt = ntAt + offsetof(IMAGE_NT_HEADERS, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
  uint64_t rva = address - base;
  for (uint32_t i = 0; i < nt.FileHeader.NumberOfSections; ++i)
  {
    IMAGE_SECTION_HEADER header;
    if (!ReadMemory(sectionsAt + i * sizeof(header), &header, sizeof(header))) return;
    uint64_t start = header.VirtualAddress;
    // The larger of the two sizes counts: zero-filled data makes the virtual size larger, file
    // alignment the raw size.
    uint64_t length = header.Misc.VirtualSize > header.SizeOfRawData ? header.Misc.VirtualSize : header.SizeOfRawData;
    if (rva >= start && rva <= start + length)
    {
      // Numbered from 1, because 0 means no section was found. With the module at 0x140000000 and
      // its first section at 0x1000, address 0x140001234 gives section 1, offset 0x234.
      section = i + 1;
      offset = rva - start;
      return;
    }
  }
}

bool Platform::ProgramFirstSection(uint64_t &start, uint32_t &size)
{
  uint64_t base = reinterpret_cast<uint64_t>(GetModuleHandleA(nullptr));
  IMAGE_DOS_HEADER dos;
  if (!ReadMemory(base, &dos, sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
  IMAGE_NT_HEADERS nt;
  uint64_t ntAt = base + uint32_t(dos.e_lfanew);
  if (!ReadMemory(ntAt, &nt, sizeof(nt)) || nt.Signature != IMAGE_NT_SIGNATURE) return false;
  if (nt.FileHeader.NumberOfSections == 0) return false;
  IMAGE_SECTION_HEADER header;
  uint64_t sectionsAt = ntAt + offsetof(IMAGE_NT_HEADERS, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
  if (!ReadMemory(sectionsAt, &header, sizeof(header))) return false;
  // The section lies at its virtual address; its file offset would point into the
  // headers' page for most images.
  start = base + header.VirtualAddress;
  size = header.SizeOfRawData;
  return true;
}

bool Platform::ProgramPath(char *path, size_t size)
{
  DWORD length = GetModuleFileNameA(nullptr, path, DWORD(size));
  // A path that does not fit is cut and reported with length equal to size, so only a smaller
  // length means the whole path.
  return length > 0 && length < size;
}

const char *Platform::ProcessCommandLine()
{
  return GetCommandLineA();
}

void Platform::ComputerName(char *name, size_t size)
{
  DWORD length = DWORD(size);
  if (!GetComputerNameA(name, &length) && size) name[0] = 0;
}

void Platform::SystemMessageText(uint32_t code, char *text, size_t size)
{
  if (size == 0) return;
  text[0] = 0;
  // NTDLL holds the texts of the NTSTATUS codes, which exception codes belong to. Inserts are
  // ignored because the texts can contain placeholders such as %1 and no arguments are passed. On
  // failure the text stays empty from the line above.
  FormatMessageA(FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE, GetModuleHandleA("NTDLL.DLL"), code, 0,
                 text, DWORD(size), nullptr);
}

void Platform::DateText(char *text, size_t size)
{
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The year keeps its last two digits: 7 March 2025 gives 03/07/25.
  std::snprintf(text, size, "%02u/%02u/%02u", now.wMonth, now.wDay, now.wYear % 100);
}

void Platform::TimeText(char *text, size_t size)
{
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::snprintf(text, size, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
}

Platform::MiniDumpResult Platform::WriteMiniDump(const char *path, uint32_t dumpType, const FaultInfo &fault,
                                                 void (*beforeWrite)(), uint32_t &error)
{
  error = 0;
  // From the system folder only: a bare name would search the current folder first.
  char libraryPath[MAX_PATH] = {};
  UINT length = GetSystemDirectoryA(libraryPath, MAX_PATH);
  // The appended name takes 12 characters and a terminator. With MAX_PATH at 260, folder lengths
  // up to 245 pass; a larger value, also the needed size returned for a short buffer, is refused.
  if (length == 0 || length + 14 >= MAX_PATH) return MiniDumpResult::LibraryMissing;
  std::strcat(libraryPath, "\\dbghelp.dll");
  HMODULE library = LoadLibraryA(libraryPath);
  if (!library) return MiniDumpResult::LibraryMissing;
  using WriteDump = BOOL(WINAPI *)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                   PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
  auto write = reinterpret_cast<WriteDump>(reinterpret_cast<void (*)()>(GetProcAddress(library, "MiniDumpWriteDump")));
  if (!write)
  {
    FreeLibrary(library);
    return MiniDumpResult::FunctionMissing;
  }
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
  {
    error = GetLastError();
    FreeLibrary(library);
    return MiniDumpResult::CannotCreate;
  }
  // Called only after the library, the function and the file are all at hand, so the callback does
  // not run for a dump that cannot start.
  if (beforeWrite) beforeWrite();
  MINIDUMP_EXCEPTION_INFORMATION info;
  info.ThreadId = fault.threadId;
  info.ExceptionPointers = static_cast<EXCEPTION_POINTERS *>(fault.native);
  info.ClientPointers = TRUE;
  BOOL ok = write(GetCurrentProcess(), GetCurrentProcessId(), file, MINIDUMP_TYPE(dumpType), &info, nullptr, nullptr);
  // Read before CloseHandle and FreeLibrary, which may change the thread's last error.
  if (!ok) error = GetLastError();
  CloseHandle(file);
  FreeLibrary(library);
  return ok ? MiniDumpResult::Written : MiniDumpResult::WriteFailed;
}
