#include "base/Debugging/crashReport.hpp"
#include "base/Debugging/crc32.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using testing::HasSubstr;
using testing::Not;

namespace
{
std::string Beside(const char *fileName)
{
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  folder.resize(folder.rfind('\\') + 1);
  return folder + fileName;
}

// Runs the crasher with an argument after removing what an earlier run left; returns its
// exit code.
DWORD RunCrasher(const char *mode)
{
  for (const char *extension : {".RPT", ".qzdmp", ".mdmp", ".chained"})
    DeleteFileA(Beside((std::string("crasher") + extension).c_str()).c_str());
  std::string commandLine = "\"" + Beside("crasher.exe") + "\" " + mode;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 0xFFFFFFFF;
  // The full-memory dump is about 100 MB under Wine and takes over a minute on a busy
  // machine; the bound only keeps a hung crasher from outliving its test, so that the next
  // case does not start beside it.
  if (WaitForSingleObject(process.hProcess, 420000) == WAIT_TIMEOUT)
  {
    TerminateProcess(process.hProcess, 0xFFFFFFFD);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD code = 0xFFFFFFFE;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The .text section of the crasher as its file holds it.
std::string CodeSectionOfFile(const std::string &file)
{
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(file.data());
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(file.data() + dos->e_lfanew);
  auto section = IMAGE_FIRST_SECTION(nt);
  return file.substr(section->PointerToRawData, section->SizeOfRawData);
}
} // namespace

TEST(CrashReporterUnderWine, ACrashLeavesTheReportTheStackDumpAndTheMinidump)
{
  ASSERT_EQ(RunCrasher("plain"), 0xC0000005u);

  std::string report = ReadFileBytes(Beside("crasher.RPT"));
  const std::string parts[] = {
      std::string(69, '=') + "\r\n== ",
      "crasher.exe\r\n",
      "Exe version: ",
      "Exception code: C0000005 ACCESS_VIOLATION at ",
      "Version 0.00.0\r\n",
      "Fault address:  ",
      " 01:",
      "Prev. code bytes: ",
      "Fault code bytes: ",
      "\r\nRegisters:\r\nRAX:",
      "CS:RIP:",
      "\r\nCall stack:\r\n",
      "crasher.map (empty 0)\r\n",
      "note: Minidump has been generated into the file ",
  };
  for (const std::string &part : parts) EXPECT_THAT(report, HasSubstr(part));

  // The stack is named from the map: the fault line names the crashing function, the
  // frames its caller and main.
  size_t optimised = report.find("------- Begin:: Optimized callstack:");
  ASSERT_NE(optimised, std::string::npos) << report;
  std::string listing = report.substr(optimised);
  size_t faultLine = listing.find("Stack size\r\n") + std::strlen("Stack size\r\n");
  std::string firstLine = listing.substr(faultLine, listing.find("\r\n", faultLine) - faultLine);
  EXPECT_THAT(firstLine, HasSubstr("+ WriteThroughNullPointer(int volatile*)")) << report;
  EXPECT_THAT(listing, HasSubstr("+ CrashFromCaller(int volatile*)")) << report;
  EXPECT_THAT(listing, HasSubstr("+ main")) << report;

  std::string dump = ReadFileBytes(Beside("crasher.qzdmp"));
  ASSERT_GT(dump.size(), 17 + sizeof(CONTEXT));
  EXPECT_EQ(dump.substr(0, 5), std::string("STK7\0", 5));
  EXPECT_EQ(LittleU32(dump, 5), 102u);
  EXPECT_EQ(LittleU32(dump, 9), 0u);
  EXPECT_EQ(LittleU32(dump, 13), sizeof(CONTEXT));
  CONTEXT context;
  std::memcpy(&context, dump.data() + 17, sizeof(CONTEXT));
  char faultText[32];
  std::snprintf(faultText, sizeof(faultText), "at %08llX\r\n", (unsigned long long)context.Rip);
  EXPECT_THAT(report, HasSubstr(faultText)) << "the context's instruction pointer is the fault address";
  size_t at = 17 + sizeof(CONTEXT);
  EXPECT_EQ(LittleU32(dump, at), 12u);
  EXPECT_EQ(dump.substr(at + 4, 12), std::string("crasher.exe\0", 12));
  at += 16;
  uint32_t computerSize = LittleU32(dump, at);
  at += 4 + computerSize;
  std::string exe = ReadFileBytes(Beside("crasher.exe"));
  EXPECT_EQ(LittleU32(dump, at), exe.size());
  at += 6;
  uint32_t sectionSize = LittleU32(dump, at + 8);
  std::string code = CodeSectionOfFile(exe);
  EXPECT_EQ(sectionSize, code.size());
  at += 20;
  // The first code page is summed as loaded; it holds no relocated address, so it reads
  // as in the file.
  ASSERT_GE(code.size(), 4096u);
  EXPECT_EQ(LittleU32(dump, at), Crc32::PageSum(code.data()));
  at += 4 * (sectionSize / 4096);
  uint64_t stackEnd = LittleU64(dump, at);
  uint32_t stackSize = LittleU32(dump, at + 8);
  EXPECT_EQ(stackEnd - stackSize, context.Rsp);
  EXPECT_GT(stackSize, 0u);
  EXPECT_EQ(dump.size(), at + 12 + stackSize);

  // The full-memory dump is large: only its signature is checked, and it is not kept.
  char signature[4] = {};
  std::ifstream(Beside("crasher.mdmp"), std::ios::binary).read(signature, 4);
  EXPECT_EQ(std::string(signature, 4), "MDMP");
  DeleteFileA(Beside("crasher.mdmp").c_str());
}

TEST(CrashReporterUnderWine, TheFilterInstalledBeforeTheReporterGetsTheExceptionAfterIt)
{
  ASSERT_EQ(RunCrasher("chained"), 0xC0000005u);
  EXPECT_THAT(ReadFileBytes(Beside("crasher.RPT")), HasSubstr("Exception code: C0000005 ACCESS_VIOLATION"));
  EXPECT_NE(GetFileAttributesA(Beside("crasher.chained").c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(Beside("crasher.mdmp").c_str());
}

namespace
{
LONG WINAPI FirstFilter(EXCEPTION_POINTERS *) { return EXCEPTION_CONTINUE_SEARCH; }
LONG WINAPI OtherFilter(EXCEPTION_POINTERS *) { return EXCEPTION_CONTINUE_SEARCH; }
} // namespace

TEST(CrashReporterUnderWine, RemovingTheFilterPutsBackTheOneBeforeIt)
{
  LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(FirstFilter);
  InstallCrashFilter();
  EXPECT_THAT(GCrashReport.GetReportPath(), HasSubstr("base_crash_win_tests.RPT"));
  LPTOP_LEVEL_EXCEPTION_FILTER reporter = SetUnhandledExceptionFilter(OtherFilter);
  EXPECT_NE(reporter, FirstFilter);
  EXPECT_NE(reporter, nullptr);
  // The application replaces the reporter's filter; at exit the one before the reporter
  // comes back.
  RemoveCrashFilter();
  EXPECT_EQ(SetUnhandledExceptionFilter(original), FirstFilter);
}

TEST(CrashReporterUnderWine, InstalledTwiceTheFilterStillPutsBackTheOneBeforeIt)
{
  // A program whose start-up installed the filter may install it again: the filter must
  // not then keep itself as the one before it, or a fault would be handed round forever.
  LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(FirstFilter);
  InstallCrashFilter();
  InstallCrashFilter();
  RemoveCrashFilter();
  EXPECT_EQ(SetUnhandledExceptionFilter(original), FirstFilter);
}

namespace
{
__attribute__((noinline)) int32_t CollectCallStackHere(uint64_t *addresses, int32_t capacity)
{
  int32_t count = GetCallStack(addresses, capacity);
  __asm__ volatile("");
  return count;
}

__attribute__((noinline)) void DumpThreadStackHere()
{
  GCrashReport.WriteThreadStackDump();
  __asm__ volatile("");
}
} // namespace

TEST(CrashReporterUnderWine, TheCallStackOfTheRunningThreadIsNamedFromTheMap)
{
  GMapFile.Load();
  ASSERT_FALSE(GMapFile.IsEmpty()) << GMapFile.GetMapPath();
  uint64_t addresses[8] = {};
  int32_t count = CollectCallStackHere(addresses, 8);
  ASSERT_GE(count, 2);
  EXPECT_THAT(GMapFile.NameAt(addresses[0]), HasSubstr("CollectCallStackHere"));
  EXPECT_THAT(GMapFile.NameAt(addresses[1]), HasSubstr("TheCallStackOfTheRunningThreadIsNamedFromTheMap"));
  EXPECT_EQ(CollectCallStackHere(addresses, 1), 1);
}

TEST(CrashReporterUnderWine, TheRunningThreadsStackDumpHasItsCallerAsInstructionPointer)
{
  GMapFile.Load();
  ASSERT_TRUE(GCrashReport.SetProgramPath(Beside("base_crash_win_tests.exe").c_str()));
  DeleteFileA(Beside("base_crash_win_tests.qzdmp").c_str());
  DumpThreadStackHere();
  std::string dump = ReadFileBytes(Beside("base_crash_win_tests.qzdmp"));
  ASSERT_GT(dump.size(), 17 + sizeof(CONTEXT));
  EXPECT_EQ(LittleU32(dump, 13), sizeof(CONTEXT));
  CONTEXT context;
  std::memcpy(&context, dump.data() + 17, sizeof(CONTEXT));
  EXPECT_THAT(GMapFile.NameAt(context.Rip), HasSubstr("DumpThreadStackHere"));
}

TEST(CrashReporterUnderWine, ThePlatformsUndecoratorIsFoundAndItsTextShortened)
{
  Platform::UnDecorateFunction undecorate = Platform::FindSymbolUnDecorator();
  ASSERT_NE(undecorate, nullptr);
  EXPECT_EQ(GUnDecorateSymbolName, undecorate) << "the start-up puts it in place";
  char out[256];
  UnDecorateName(out, "?Open@QFBank@@QAE_NXZ");
  char compilers[256];
  UnDecorateName(compilers, "_ZN7Crasher5CrashEv");
  EXPECT_THAT(out, HasSubstr("QFBank::Open"));
  EXPECT_THAT(out, Not(HasSubstr("public:")));
  EXPECT_THAT(out, Not(HasSubstr("__thiscall")));
  // The compiler's own names still go to the C++ run time.
  EXPECT_STREQ(compilers, "Crasher::Crash()");
}
