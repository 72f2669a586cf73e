// The Windows-only links of the stream group: the shell's verbs on a file type this test
// registers for our echo program, and a console of the program's own (in a child program
// without one, stream_console_peer) that offers no Close command.
#include "base/tests/support/recordingAppFrame.hpp"
#include "platform/fileIo.hpp"
#include "platform/process.hpp"
#include "script/tests/servicesTestSupport.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
std::string BesideTest(const char *program)
{
  std::string self = Platform::GetExecutablePath();
  return self.substr(0, self.rfind('\\') + 1) + program;
}

// The text as a script string literal.
std::string ShellLiteral(const std::string &text)
{
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

bool SetDefault(HKEY root, const std::string &key, const std::string &value)
{
  HKEY handle = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                               DWORD(value.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

// The file type ".vxecho62", opened by the echo program, which creates the file named
// by the opened one followed by ".started"; removed again at the end. Registered as a
// user's own type, and in the merged view too where it may be written (Wine's shell looks
// only there).
class EchoFileType
{
public:
  EchoFileType()
  {
    std::string command = "\"" + BesideTest("stream_echo_peer.exe") + "\" touch \"%1.started\"";
    _made = SetDefault(HKEY_CURRENT_USER, "Software\\Classes\\.vxecho62", "vxecho62.file") &&
            SetDefault(HKEY_CURRENT_USER, "Software\\Classes\\vxecho62.file\\shell\\open\\command", command);
    SetDefault(HKEY_CLASSES_ROOT, ".vxecho62", "vxecho62.file");
    SetDefault(HKEY_CLASSES_ROOT, "vxecho62.file\\shell\\open\\command", command);
  }
  ~EchoFileType()
  {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "vxecho62.file");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".vxecho62");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\vxecho62.file");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\.vxecho62");
  }
  bool Made() const { return _made; }

private:
  bool _made = false;
};

bool Exists(const std::string &path)
{
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
} // namespace

TEST(ShellVerbs, OpenStartsTheRegisteredProgramAndAnUnknownVerbFails)
{
  EchoFileType type;
  ASSERT_TRUE(type.Made());
  char folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  std::string file = std::string(folder) + "vx-shell-" + std::to_string(GetCurrentProcessId()) + ".vxecho62";
  std::string started = file + ".started";
  DeleteFileA(started.c_str());
  HANDLE made = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);

  RecordingAppFrame frame;
  ServicesState s;
  EXPECT_EQ(s.Run(ShellLiteral(file) + " shell \"open\""), "true|0");
  // The program runs on its own: wait for what it makes.
  for (int wait = 0; wait < 3000 && !Exists(started); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Exists(started)) << "the echo program did not run for the opened file";
  EXPECT_EQ(s.Run(ShellLiteral(file) + " shell \"noSuchVerbOfOurs\""), "false|0");
  EXPECT_EQ(s.Run(ShellLiteral(file + ".missing") + " shell \"open\""), "false|0");
  DeleteFileA(started.c_str());
  DeleteFileA(file.c_str());
}

TEST(ConsoleStreams, AnAllocatedConsoleHasNoCloseCommandAndGoesWithItsLastStream)
{
  // Exit 0: the console was made, had no Close command, and was freed with the stream.
  EXPECT_EQ(Platform::RunProcess(("\"" + BesideTest("stream_console_peer.exe") + "\"").c_str(), true), 0);
}
