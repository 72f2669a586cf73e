#pragma once

#include "platform/fileIo.hpp"

#include <cstddef>
#include <cstdint>

// What the crash reporter needs of the operating system. On Windows every function does
// its work; on Linux no filter is installed (the sanitizers own the fault signals there),
// memory is never read through these functions and the file functions work on plain files,
// so the portable report writer can be tested.
namespace Platform
{
// The registers of a faulting thread (x86_64), copied out of the native context record.
struct FaultRegisters
{
  uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp, rip;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint32_t flags;
  uint16_t cs, ss, ds, es, fs, gs;
};

struct FaultInfo
{
  uint32_t code;          // exception code
  uint64_t address;       // exception address
  FaultRegisters registers;
  const void *context;    // the native context record of the fault
  uint32_t contextSize;   // its size in bytes
  void *native;           // the platform's exception pointers
  uint32_t threadId;
};

// Called for an exception nobody handled; returns the filter result (0: go on searching,
// so the platform's default handling ends the process).
using CrashHandler = int32_t (*)(const FaultInfo &fault);

// Makes the handler the process's unhandled-exception filter and keeps the filter it
// replaces (unless that is this filter itself, installed before). Does nothing on Linux.
void InstallCrashHandler(CrashHandler handler);
// Puts the kept filter back as the process filter (the handler stays known, so
// ReinstallCrashHandler can put it in force again).
void RestorePreviousFilter();
void ReinstallCrashHandler();
// Removes the handler for good: the kept filter comes back when the handler is still
// the one in force.
void RemoveCrashHandler();
// Hands the fault to the kept filter; 0 when there is none.
int32_t CallPreviousFilter(const FaultInfo &fault);

// Takes the calling thread's own context (into storage that the next call reuses), with
// its instruction pointer set to the given address. False where the platform cannot
// (Linux).
bool CaptureCurrentContext(FaultInfo &fault, uint64_t instructionPointer);

// The platform's undecorator of decorated names, looked up in the debug-help library;
// null where there is none.
using UnDecorateFunction = uint32_t (*)(const char *decorated, char *out, uint32_t outSize, uint32_t flags);
UnDecorateFunction FindSymbolUnDecorator();

// Copies memory of this process when all of it can be read; false otherwise.
bool ReadMemory(uint64_t address, void *out, size_t size);
// Whether the address lies in committed memory that may be executed.
bool IsCodeAddress(uint64_t address);

// The module that holds an address, the number of its section (from 1) and the offset in
// that section. The path is "Unknown module" when the module has no file; an unreadable
// module gives section 0 and the address itself as offset.
void ModuleSectionOf(uint64_t address, char *path, size_t pathSize, uint32_t &section, uint64_t &offset);
// The program's own first section in memory: the module base plus the section's file
// offset, and its raw size. False when the headers cannot be read.
bool ProgramFirstSection(uint64_t &start, uint32_t &size);

// The full path of the program file; the process command line.
bool ProgramPath(char *path, size_t size);
const char *ProcessCommandLine();
// The computer's name (empty when unknown).
void ComputerName(char *name, size_t size);
// The system's message text for a code (empty when it has none).
void SystemMessageText(uint32_t code, char *text, size_t size);
// The run time's date and time texts ("mm/dd/yy" and "hh:mm:ss").
void DateText(char *text, size_t size);
void TimeText(char *text, size_t size);

// Writes a minidump of the given dump type for the fault. Returns 0 when written, else
// one of the failures below, with the platform's error code in error.
enum class MiniDumpResult
{
  Written,
  LibraryMissing,
  FunctionMissing,
  CannotCreate,
  WriteFailed
};
// beforeWrite runs once the file exists, just before the dump is written.
MiniDumpResult WriteMiniDump(const char *path, uint32_t dumpType, const FaultInfo &fault, void (*beforeWrite)(),
                             uint32_t &error);
} // namespace Platform
