// The editor's crash filter under Wine: a program that faults (in a second thread, while
// holding the heap's lock, with its heap damaged) ends within a bounded time with the
// exception code, its log lines and, where the heap is usable, its two dumps. The dumps
// of even a small process take Wine about a minute to write, several on a busy machine, so
// the bounds only catch a hang; only one case writes them.
#include "classlib/windowsHeader.hpp"

#include "editorTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
std::string Beside(const char *name)
{
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  folder.resize(folder.find_last_of('\\') + 1);
  return folder + name;
}

bool FileExists(const std::string &path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs the probe's command line; false when it did not end within the bound (a hang fails,
// never waits on), else its exit code.
bool RunProbe(std::string command, DWORD boundMs, DWORD &code)
{
  std::string probe = Beside("crash_probe.exe");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(probe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return false;
  DWORD waited = ::WaitForSingleObject(process.hProcess, boundMs);
  if (waited != WAIT_OBJECT_0)
    ::TerminateProcess(process.hProcess, 99);
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return waited == WAIT_OBJECT_0;
}

struct ProbeCase
{
  const char *mode;
  int stallMs;
  DWORD boundMs; // how long the probe may take before the test calls it a hang
  bool dumps; // whether the heap is usable, so the dumps must be written
  const char *lastLine;
};

class CrashFilterTest : public ::testing::TestWithParam<ProbeCase>
{
};

TEST_P(CrashFilterTest, EndsTheProgramInBoundedTimeWithTheCodeAndALogLine)
{
  const ProbeCase &test = GetParam();
  std::string probe = Beside("crash_probe.exe");
  std::string log = Beside((std::string("crash_probe_") + test.mode + ".log").c_str());
  for (const std::string &old : {log, probe + ".short.dmp", probe + ".full.dmp"})
    ::DeleteFileA(old.c_str());
  // The editor's log exists before the filter opens it for appending.
  if (FILE *file = std::fopen(log.c_str(), "wb"))
    std::fclose(file);

  std::string command = "\"" + probe + "\" " + test.mode + " \"" + log + "\" " + std::to_string(test.stallMs);
  DWORD code = 0;
  ASSERT_TRUE(RunProbe(command, test.boundMs, code)) << "the probe hung after its fault (" << test.mode << ")";

  EXPECT_EQ(code, DWORD(EXCEPTION_ACCESS_VIOLATION));
  std::string text = EditorTests::ReadFile(log);
  EXPECT_NE(text.find("]Crash: exception 0xC0000005 at 0x"), std::string::npos) << text;
  EXPECT_NE(text.find(test.lastLine), std::string::npos) << text;
  EXPECT_EQ(text.compare(0, 2, "\r\n"), 0) << "a log line starts a new line";
  if (test.dumps)
  {
    EXPECT_TRUE(FileExists(probe + ".short.dmp"));
    EXPECT_TRUE(FileExists(probe + ".full.dmp"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashFilterTest,
    ::testing::Values(ProbeCase{"thread", 10000, 600000, true, "]Crash: crash dumps written: "},
                      ProbeCase{"heaplock", 2000, 60000, false, "]Crash: the crash dump writer stopped making progress"},
                      ProbeCase{"heap", 2000, 60000, false, "]Crash: "}),
    [](const ::testing::TestParamInfo<ProbeCase> &info) { return std::string(info.param.mode); });

// A fault in a script run writes "vxScript.mdmp" beside the script, a dump of the whole
// memory, then the system's handling ends the process with the fault's code; with a
// script debugger attached the debugger is told and the process ends at once, never with
// code 0.
TEST(ScriptCrashFilterTest, AFaultInAScriptRunWritesItsDumpBesideTheScript)
{
  for (const char *mode : {"script", "scriptdebug"})
  {
    SCOPED_TRACE(mode);
    bool debugger = std::string(mode) == "scriptdebug";
    std::string folder = Beside("") + "script crash";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string dump = folder + "\\vxScript.mdmp", notice = folder + "\\notice.txt";
    ::DeleteFileA(dump.c_str());
    ::DeleteFileA(notice.c_str());
    std::string probe = Beside("crash_probe.exe");
    std::string command = "\"" + probe + "\" " + mode + " \"" + folder + "\\fault.qzvxs\"";
    DWORD code = 0;
    ASSERT_TRUE(RunProbe(command, 420000, code)) << "the probe hung after its fault";
    EXPECT_EQ(code, DWORD(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_TRUE(FileExists(dump));
    // A dump of the whole memory holds the probe's code and data: far more than the
    // threads and stacks alone.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(::GetFileAttributesExA(dump.c_str(), GetFileExInfoStandard, &data));
    EXPECT_GT(data.nFileSizeLow | (uint64_t(data.nFileSizeHigh) << 32), 1000000u) << "a full-memory dump";
    std::string told;
    if (std::FILE *file = std::fopen(notice.c_str(), "rb"))
    {
      char text[128] = {};
      told.assign(text, std::fread(text, 1, sizeof text - 1, file));
      std::fclose(file);
    }
    EXPECT_EQ(told, debugger ? "Internal Error: Unhanded Exception" : "") << "only an attached debugger is told";
    ::DeleteFileA(dump.c_str());
    ::DeleteFileA(notice.c_str());
  }
}
} // namespace

