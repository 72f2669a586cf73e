// Pigmora.exe between real processes under Wine: each case lays out a program folder of its
// own (the program and plugin-stub.dll as its "tintra.dll"), starts the program with a file
// and watches the stand-in's journal, its windows, the boxes and the exit codes. The other
// sides are the stand-ins pkg-recv.exe (an editor's notifier answering 1, 0 or late),
// pkg-send.exe (damaged packages) and scc-stub.dll (the provider).
#include "base/tests/support/startProcess_win.hpp"
#include "classlib/testDriver.hpp"
#include "links/stubs/sccStubSetup_win.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char *const NotifierTitle = "ExternalNotifierWindow@Morphek2@KESTRAVO";
// Every search for a material window goes by this class, either with the opened file's name as
// title or with any title.
const char *const StubWindowClass = "VxStubMaterialEditor";
// PigmoraWinMain returns -1, and a process exit code is unsigned, so Wait reports 0xFFFFFFFF.
const DWORD PluginNotLoaded = DWORD(-1);

// An unset variable gives an empty path, so the copy or start that uses it fails and the test
// reports it. Slashes become backslashes because the build may pass "a/b.exe", while the paths
// made here use "\\".
std::string FromEnvironment(const char *variable)
{
  const char *value = std::getenv(variable);
  std::string path = value ? value : "";
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// A file that cannot be opened reads as empty. Tests rely on this: a journal nobody has written
// equals "", which is how they see that no plug-in was loaded. Binary mode keeps the "\r\n" line
// ends that the searches look for.
std::string ReadAll(const std::string &path)
{
  std::string bytes;
  if (FILE *f = std::fopen(path.c_str(), "rb"))
  {
    char buffer[512];
    // The loop ends at the first read of 0 bytes: a file of 1200 bytes comes as 512, 512 and 176.
    while (size_t got = std::fread(buffer, 1, sizeof buffer, f))
      bytes.append(buffer, got);
    std::fclose(f);
  }
  return bytes;
}

// Counts matches that do not overlap, anywhere in the text and not only at line starts. The
// searched line must not be empty, since the search moves on by its length and would stand still.
size_t CountOf(const std::string &text, const std::string &line)
{
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
    ++count;
  return count;
}

// Polls every 20 ms, so the default allows 500 checks with a sleep after each. Only the sleeps
// count towards the limit, not the time the condition takes. Many conditions also store the window
// they find, which the caller uses afterwards.
template <class Condition> bool WaitFor(Condition condition, DWORD ms = 10000)
{
  for (DWORD waited = 0; waited < ms; waited += 20)
  {
    if (condition())
      return true;
    Sleep(20);
  }
  // One more check after the last sleep, so a change during it still counts; with a limit of 0
  // this is the only check.
  return condition();
}

// A program started with its command line and folder; its exit code on Wait.
struct Program
{
  PROCESS_INFORMATION process{};
  // Tells whether the handles in process may be used; Wait, Running and the destructor look at it
  // first.
  bool started = false;
  // The arguments go into the command line as they are, so a caller that wants quotes around a
  // file name writes them itself. Only the program's path is quoted here.
  Program(const std::string &path, const std::string &arguments, const std::string &folder = {})
  {
    // In the system code page, as CreateProcessA reads its texts.
    auto wide = [](const std::string &text) {
      // One wide unit per byte is room enough, as no character needs more UTF-16 units than it has
      // bytes in the code page. The string is then cut to the count returned; an empty text gives
      // 0 and stays empty.
      std::wstring result(text.size(), L'\0');
      result.resize(size_t(
        MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), result.data(), int(result.size()))));
      return result;
    };
    Start(wide("\"" + path + "\"" + (arguments.empty() ? "" : " " + arguments)), wide(folder));
  }
  // Started with a wide command line, as the shell starts a file whose name has letters
  // outside the system code page.
  Program(const std::wstring &path, const std::wstring &arguments) { Start(L"\"" + path + L"\" " + arguments, {}); }
  void Start(const std::wstring &command, const std::wstring &folder)
  {
    STARTUPINFOW startup{};
    // Windows reads the structure's size from this field, so it must be set before the start.
    startup.cb = sizeof startup;
    started = StartProcess(nullptr, command, false, folder.empty() ? nullptr : folder.c_str(), startup, process);
  }
  // The codes 99 (never started), 98 (ended here after the limit) and 97 (exit code could not be
  // read) differ from the 0, 1 and -1 the tests expect, so a failed comparison shows which of
  // these happened.
  DWORD Wait(DWORD ms = 20000)
  {
    if (!started)
      return 99;
    if (WaitForSingleObject(process.hProcess, ms) != WAIT_OBJECT_0)
      TerminateProcess(process.hProcess, 98);
    DWORD code = 97;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
  // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means the process has not ended yet.
  bool Running() const { return started && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
  // Ends a program that a failed assertion left running; otherwise its windows would be found by
  // the next test, which searches by the same class and titles. TerminateProcess returns before
  // the process is gone, hence the wait before the handles are closed.
  ~Program()
  {
    if (!started)
      return;
    if (Running())
      TerminateProcess(process.hProcess, 96);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

// The texts of a window's children (a message box's text is one of them).
std::string ChildTexts(HWND window)
{
  std::string texts;
  // The callback has no captures, as Windows takes a plain function pointer, so the string travels
  // as the LPARAM.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM all) {
        char text[512] = {};
        GetWindowTextA(child, text, sizeof text);
        *reinterpret_cast<std::string *>(all) += std::string(text) + "\n";
        // TRUE keeps the enumeration going to the next child.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// A dialog-class window with the caption, shown by the process.
HWND FindBox(const char *caption, const Program &owner)
{
  HWND found = nullptr;
  // Another process may show a box with the same caption, so the search walks through all matches
  // and compares process ids. Null means the owner shows no such box yet, which the callers poll
  // for.
  for (HWND window = FindWindowA("#32770", caption); window; window = FindWindowExA(nullptr, window, "#32770", caption))
  {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == owner.process.dwProcessId)
      found = window;
  }
  return found;
}

class PigmoraProcesses : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    _root = std::string(temp) + "vx_pigmora_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // An earlier run of the same test may have left its folder, and an old journal would be
    // counted as this run's.
    SccStubSetup::RemoveFolder(_root);
    _bin = _root + "\\bin";
    std::filesystem::create_directories(_bin);
    std::filesystem::create_directories(_root + "\\cwd");
    _program = _bin + "\\Pigmora.exe";
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on without its
    // program.
    ASSERT_TRUE(CopyFileA(FromEnvironment("VX_PIGMORA").c_str(), _program.c_str(), FALSE)) << "VX_PIGMORA";
    PlacePlugin(_bin + "\\tintra.dll");
    _journal = _root + "\\journal.txt";
    // Both a first and a second instance inherit this path, so a plug-in loaded by either one
    // would show in the same journal.
    SetEnvironmentVariableA("VX_PLUGIN_STUB_LOG", _journal.c_str());
    SetEnvironmentVariableA("VX_PLUGIN_STUB_MODE", "window");
  }
  // The variables belong to the test process and would be inherited by the programs of later
  // tests; a null value removes them.
  void TearDown() override
  {
    for (const char *name : {"VX_PLUGIN_STUB_LOG", "VX_PLUGIN_STUB_MODE", "VX_PLUGIN_STUB_SERVICES", "VX_PKGRECV_LOG"})
      SetEnvironmentVariableA(name, nullptr);
    SccStubSetup::Unregister();
    SccStubSetup::ClearSwitches();
  }

  // Replaces a file already there. A failed copy leaves only this helper: called from a test's
  // body, it marks the test as failed but the body goes on.
  void PlacePlugin(const std::string &path)
  {
    ASSERT_TRUE(CopyFileA(FromEnvironment("VX_PLUGIN_STUB").c_str(), path.c_str(), FALSE)) << path;
  }
  std::string File(const char *name) const { return _root + "\\" + name; }
  std::string Journal() const { return ReadAll(_journal); }
  // The line end is part of the search, the line start is not: "open|" is found only where the
  // opened name is empty. Several lines joined by "\r\n" can be asked for at once, and then they
  // must follow each other directly.
  bool Journalled(const std::string &line) const { return Journal().find(line + "\r\n") != std::string::npos; }
  // The stand-in material editor's window for the file, once the host opened it.
  static HWND MaterialWindow(const std::string &title)
  {
    HWND window = nullptr;
    // The window is titled with the name the plug-in was given, so finding it also checks that
    // name. After 10 seconds without a match the result is null.
    WaitFor([&] { return (window = FindWindowA(StubWindowClass, title.c_str())) != nullptr; });
    return window;
  }
  // Closes the material window: the host's loop ends and it exits.
  static void CloseWindow(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

  // _bin holds the program and its tintra.dll. _root is the parent of _bin, so the fallback name
  // "..\\TINTRA.DLL" leads to _root.
  std::string _root, _bin, _program, _journal;
};

TEST_F(PigmoraProcesses, AHostOpensItsFileTakesASecondInstancesFileAndEndsWhenItsEditorCloses)
{
  Program first(_program, "\"" + File("a.qvmat") + "\"");
  HWND windowA = MaterialWindow(File("a.qvmat"));
  ASSERT_NE(windowA, nullptr) << Journal();
  EXPECT_TRUE(Journalled("open|" + File("a.qvmat"))) << "the quotes are gone";
  EXPECT_TRUE(Journalled("isfulleditor|0"));
  // One search for three lines, so it checks their order and that nothing was journalled between
  // them.
  EXPECT_TRUE(Journalled("getmaterialeditor|0\r\nsetappside|1\r\nactivate|0"));

  Program second(_program, "\"" + File("b.qvmat") + "\"");
  EXPECT_EQ(second.Wait(), 0u) << "the second instance hands its file over";
  ASSERT_NE(MaterialWindow(File("b.qvmat")), nullptr) << Journal();
  EXPECT_TRUE(Journalled("open|" + File("b.qvmat")));
  // The journal has one "main" line per load of the plug-in; a second one would mean the second
  // instance loaded its own.
  EXPECT_EQ(CountOf(Journal(), "main\r\n"), 1u) << "the second instance loads no plug-in";
  EXPECT_TRUE(first.Running());

  // The picture of the stand-in editor's window as the host opened it.
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string shot = std::filesystem::path(self).parent_path().string() + "\\pigmora_host.bmp";
  // The picture is taken from the screen's rectangle, so the window has to be in front and
  // painted; the pause leaves time for both.
  SetForegroundWindow(windowA);
  RedrawWindow(windowA, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Sleep(300);
  RECT rect;
  GetWindowRect(windowA, &rect);
  EXPECT_TRUE(SaveScreenShot(rect, shot.c_str()));

  CloseWindow(windowA);
  EXPECT_EQ(first.Wait(), 0u);
  std::string journal = Journal();
  // The three lines must follow each other: the window closes first, then come the shutdown and
  // the finish.
  EXPECT_NE(journal.find("windowclosed\r\nshutdown\r\nfinish\r\n"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("release"), std::string::npos) << "the host only frees the library";
}

TEST_F(PigmoraProcesses, WithoutAnArgumentTheEmptyNameIsOpenedAndHandedOn)
{
  // With no argument at all the file name is empty, and so is the title of the window searched
  // for.
  Program first(_program, "");
  HWND window = MaterialWindow("");
  ASSERT_NE(window, nullptr) << Journal();
  EXPECT_TRUE(Journalled("open|"));
  EXPECT_EQ(Program(_program, "").Wait(), 0u);
  // Polled, so the test does not depend on the host having opened the name by the time the second
  // instance ends.
  EXPECT_TRUE(WaitFor([&] { return CountOf(Journal(), "open|\r\n") == 2; })) << Journal();
  CloseWindow(window);
  EXPECT_EQ(first.Wait(), 0u);
}

TEST_F(PigmoraProcesses, TheFirstEditorThatTakesTheFileEndsTheSearch)
{
  std::string refusing = _root + "\\refusing.txt", taking = _root + "\\taking.txt";
  // Set anew before each of the two starts: each editor keeps the value it inherited, so the two
  // write separate logs.
  SetEnvironmentVariableA("VX_PKGRECV_LOG", refusing.c_str());
  Program editorWithout(FromEnvironment("VX_PKG_RECV"), std::string("\"") + NotifierTitle + "\" refuse");
  ASSERT_TRUE(WaitFor([] { return FindWindowA(nullptr, NotifierTitle) != nullptr; }));
  SetEnvironmentVariableA("VX_PKGRECV_LOG", taking.c_str());
  Program editorWith(FromEnvironment("VX_PKG_RECV"), std::string("\"") + NotifierTitle + "\"");
  // Both notifiers up.
  ASSERT_TRUE(WaitFor([] {
    int count = 0;
    for (HWND w = FindWindowA(nullptr, NotifierTitle); w; w = FindWindowExA(nullptr, w, nullptr, NotifierTitle))
      ++count;
    return count == 2;
  }));

  EXPECT_EQ(Program(_program, File("c.qvmat")).Wait(), 0u);
  // The log holds exactly one line, so the file was handed over once and with its full name.
  EXPECT_EQ(ReadAll(taking), "shared|" + File("c.qvmat") + "\r\n");
  EXPECT_EQ(Journal(), "") << "no plug-in was loaded";

  // Each close lets the next search return the other notifier; the loop ends when none is left.
  for (HWND w; (w = FindWindowA(nullptr, NotifierTitle)) != nullptr;)
  {
    SendMessageA(w, WM_CLOSE, 0, 0);
    Sleep(50);
  }
}

TEST_F(PigmoraProcesses, AnEditorAnsweringPastTheTimeOutIsPassedByButMayStillOpenTheFile)
{
  std::string late = _root + "\\late.txt";
  SetEnvironmentVariableA("VX_PKGRECV_LOG", late.c_str());
  // This editor answers later than the 500 ms of EditorAnswerTimeoutMs. The time-out ends only the
  // program's wait: the message has already reached the editor, so the file can be opened on both
  // sides.
  Program slowEditor(FromEnvironment("VX_PKG_RECV"), std::string("\"") + NotifierTitle + "\" late");
  ASSERT_TRUE(WaitFor([] { return FindWindowA(nullptr, NotifierTitle) != nullptr; }));

  Program host(_program, File("d.qvmat"));
  HWND window = MaterialWindow(File("d.qvmat"));
  ASSERT_NE(window, nullptr) << "the host went on to its own plug-in";
  // The host's window may be up before the slow editor has written its line, so the log is polled.
  EXPECT_TRUE(WaitFor([&] { return ReadAll(late) == "shared|" + File("d.qvmat") + "\r\n"; })) << ReadAll(late);
  CloseWindow(window);
  EXPECT_EQ(host.Wait(), 0u);
  PostMessageA(FindWindowA(nullptr, NotifierTitle), WM_CLOSE, 0, 0);
}

// The box a host shows when it has no material editor, and its exit code.
void ExpectCannotLoad(Program &host, const std::string &journal)
{
  // The box is modal, so the host cannot exit until it is answered; the box has to be found and
  // dismissed before the exit code is read.
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = FindBox("Tintra", host)) != nullptr; })) << journal;
  EXPECT_NE(ChildTexts(box).find("Unable to load TINTRA.DLL."), std::string::npos) << ChildTexts(box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  // A button press reaches a dialog as WM_COMMAND with the button's id, so this has the effect of
  // pressing OK.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(host.Wait(), PluginNotLoaded);
}

TEST_F(PigmoraProcesses, APlugInThatRefusesHasNoMaterialEditorOrIsMissingGivesTheBoxAndMinus1)
{
  // "missing" must stay last: it deletes the plug-in that the other two modes need.
  for (const char *mode : {"refuse", "noeditor", "missing"})
  {
    SCOPED_TRACE(mode);
    // Each mode needs a fresh journal, or the count of "main" lines would include the earlier
    // round's.
    DeleteFileA(_journal.c_str());
    SetEnvironmentVariableA("VX_PLUGIN_STUB_MODE", mode);
    if (std::string(mode) == "missing")
      DeleteFileA((_bin + "\\tintra.dll").c_str());
    Program host(_program, File("e.qvmat"));
    ExpectCannotLoad(host, Journal());
    std::string journal = Journal();
    // Both names were tried: the fallback is the program folder's parent's TINTRA.DLL.
    if (std::string(mode) != "missing")
    {
      // In these modes the library was loaded and ran once, so the box comes from its answer and
      // not from a missing file.
      EXPECT_EQ(CountOf(journal, "main\r\n"), 1u) << journal;
    }
    EXPECT_EQ(journal.find("open|"), std::string::npos) << journal;
  }
}

TEST_F(PigmoraProcesses, APlugInPlantedInTheCurrentFolderIsNeverLoaded)
{
  // Without the proper plug-in the program has to look further, and the only copies left are those
  // in its current folder.
  DeleteFileA((_bin + "\\tintra.dll").c_str());
  PlacePlugin(_root + "\\cwd\\tintra.dll");
  PlacePlugin(_root + "\\cwd\\TINTRA.DLL");
  Program host(_program, File("f.qvmat"), _root + "\\cwd");
  ExpectCannotLoad(host, Journal());
  // A planted copy would have journalled its load, so an empty journal shows that neither was
  // used.
  EXPECT_EQ(Journal(), "");
}

TEST_F(PigmoraProcesses, TheFallbackNameIsTheProgramFoldersParent)
{
  DeleteFileA((_bin + "\\tintra.dll").c_str());
  // The program is in _root\\bin, so "..\\TINTRA.DLL" is this file. The copy in the current folder
  // is a decoy that must stay unused.
  PlacePlugin(_root + "\\TINTRA.DLL");
  PlacePlugin(_root + "\\cwd\\tintra.dll");
  Program host(_program, File("g.qvmat"), _root + "\\cwd");
  HWND window = MaterialWindow(File("g.qvmat"));
  ASSERT_NE(window, nullptr) << Journal();
  std::string journal = Journal();
  EXPECT_EQ(journal.find(_root + "\\cwd"), std::string::npos) << journal;
  // A journal that names no module at all would pass the check above for nothing, so a module line
  // is required as well.
  EXPECT_NE(journal.find("module|"), std::string::npos) << journal;
  CloseWindow(window);
  EXPECT_EQ(host.Wait(), 0u);
}

TEST_F(PigmoraProcesses, DamagedPackagesToTheHostWindowAreIgnoredAndTheHostRunsOn)
{
  Program host(_program, File("a.qvmat"));
  HWND window = MaterialWindow(File("a.qvmat"));
  ASSERT_NE(window, nullptr);
  const std::string send = FromEnvironment("VX_PKG_SEND");
  // The host's answer is 1 for a damaged package too, so the answer cannot show whether a package
  // was accepted; the journal checked below does.
  for (const char *mode : {"damaged", "overlong", "nosection"})
    EXPECT_EQ(Program(send, "@host " + File("x.qvmat") + " " + mode + " 5000").Wait(), 1u)
        << mode << ": the host answers 1 in every case";
  // A sound package sent after the damaged ones shows that the host still takes files. Once its
  // window is up, the earlier packages have been dealt with, so a missing "open" line for x.qvmat
  // is not just a matter of time.
  EXPECT_EQ(Program(send, "@host " + File("y.qvmat") + " shared 5000").Wait(), 1u);
  ASSERT_NE(MaterialWindow(File("y.qvmat")), nullptr) << Journal();
  std::string journal = Journal();
  EXPECT_EQ(journal.find("open|" + File("x")), std::string::npos) << journal;
  // The two are a.qvmat from the command line and y.qvmat from the sound package.
  EXPECT_EQ(CountOf(journal, "open|"), 2u) << journal;
  EXPECT_TRUE(host.Running());
  CloseWindow(window);
  EXPECT_EQ(host.Wait(), 0u);
}

TEST_F(PigmoraProcesses, TheMaterialEditorReachesTheHostsServices)
{
  SccStubSetup::Folders scc = SccStubSetup::Fresh(_root + "\\scc");
  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath()));
  SccStubSetup::Switch("VX_SCC_STUB_PICK", ("$/materials|" + scc.local).c_str());
  std::string readOnly = File("locked.qvmat");
  if (FILE *f = std::fopen(readOnly.c_str(), "wb"))
    std::fclose(f);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string services =
      "isfulleditor|texturepath|viewerupdate|readonly=" + readOnly + "|hostaction|checkout=" + scc.local + "\\stone.qvmat";
  SetEnvironmentVariableA("VX_PLUGIN_STUB_SERVICES", services.c_str());

  Program host(_program, File("a.qvmat"));
  HWND window = MaterialWindow(File("a.qvmat"));
  ASSERT_NE(window, nullptr) << Journal();

  // The read-only guard's warning, for the window the plug-in gave; "Ok" leaves the file.
  HWND warning = nullptr;
  // The boxes come one after the other, so this warning has to be answered before the next box can
  // be waited for.
  ASSERT_TRUE(WaitFor([&] { return (warning = FindBox("Read only warning", host)) != nullptr; })) << Journal();
  EXPECT_EQ(GetWindow(warning, GW_OWNER), window);
  PostMessageA(warning, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return Journalled("checkreadonly|1"); })) << Journal();

  // The "not supported" box, owned by the window of the last CheckReadOnly.
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = FindBox("Tintra", host)) != nullptr; })) << Journal();
  EXPECT_NE(ChildTexts(box).find("Client doesn't support this function. Open material in Vorlix."),
            std::string::npos)
      << ChildTexts(box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), window);
  PostMessageA(box, WM_COMMAND, IDOK, 0);

  // The check-out asked the provider for a project first, then reached it.
  ASSERT_TRUE(WaitFor([&] { return Journal().find("checkout|") != std::string::npos; })) << Journal();
  std::string journal = Journal();
  EXPECT_TRUE(Journalled("isfulleditor|0"));
  EXPECT_TRUE(Journalled("texturepath|p:\\"));
  EXPECT_TRUE(Journalled("hostaction|done"));
  // No viewer runs: the link looked for one to attach to and is still not connected.
  EXPECT_TRUE(Journalled("viewerconnected|0"));
  EXPECT_EQ(journal.find("checkout|-50"), std::string::npos) << journal;
  std::string provider = ReadAll(scc.journal);
  size_t picked = provider.find("SccGetProjPath"), checkedOut = provider.find("SccCheckout");
  // npos is the largest size_t, so a missing check-out would pass the order check below; both
  // positions are therefore checked first.
  EXPECT_NE(picked, std::string::npos) << provider;
  EXPECT_NE(checkedOut, std::string::npos) << provider;
  EXPECT_LT(picked, checkedOut) << provider;

  CloseWindow(window);
  EXPECT_EQ(host.Wait(), 0u);
  // Windows does not delete a read-only file, and the next run of this test begins by removing the
  // folder.
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}
} // namespace

namespace
{
// The names the plug-in was asked to open, in order.
std::vector<std::string> OpenedNames(const std::string &journal)
{
  std::vector<std::string> names;
  // Counts "open|" only at the start of a line, so the same letters inside a longer line give no
  // name. In "open|c:\\a" followed by "\r\n" the line end is at 9, and 9 - 0 - 5 leaves the 4
  // characters of the name.
  for (size_t at = journal.find("open|"); at != std::string::npos; at = journal.find("open|", at + 5))
    if (at == 0 || journal[at - 1] == '\n')
      names.push_back(journal.substr(at + 5, journal.find("\r\n", at) - at - 5));
  return names;
}

// Opens the file by the same narrow name the plug-in was given, so the content shows which file
// that name really leads to. A failure returns a text with the name, which then appears in the
// test's message. At most 64 bytes are read, enough for the short texts written here.
std::string ReadByName(const std::string &name)
{
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "<cannot open " + name + ">";
  char bytes[64] = {};
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  return std::string(bytes, got);
}

// Replaces an existing file and writes the text without its terminating zero, so ReadByName
// returns exactly the same text.
void WriteText(const std::string &path, const char *text)
{
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
  CloseHandle(file);
}

// Closes every window of the stand-in (once they are up): the host ends.
void CloseMaterialWindows()
{
  // A null title matches any, so this also reaches windows whose names the test did not keep.
  for (HWND w = FindWindowA(StubWindowClass, nullptr); w; w = FindWindowExA(nullptr, w, StubWindowClass, nullptr))
    PostMessageA(w, WM_CLOSE, 0, 0);
}

// The titles of the stand-in's windows, for the failure messages.
std::string MaterialTitles()
{
  std::string titles;
  for (HWND w = FindWindowA(StubWindowClass, nullptr); w; w = FindWindowExA(nullptr, w, StubWindowClass, nullptr))
  {
    char title[512] = {};
    GetWindowTextA(w, title, sizeof title);
    titles += std::string("[") + title + "]";
  }
  return titles;
}
} // namespace

TEST_F(PigmoraProcesses, ANameOutsideTheCodePageReachesThePlugInAsANameOfTheSameFile)
{
  // Each char becomes one wide character, which is right only while the folder's path is plain
  // ASCII.
  const std::wstring root(_root.begin(), _root.end());
  const std::wstring program(_program.begin(), _program.end());
  const std::wstring first = root + L"\\\u041c\u0430\u0442\u0435\u0440\u0438\u0430\u043b one.qvmat";
  const std::wstring second = root + L"\\\u041c\u0430\u0442\u0435\u0440\u0438\u0430\u043b two.qvmat";
  // Letters the code page has no form of but a look-alike ("\u0141\u00f3d\u017a" would read as
  // "L\u00f3dz"): that name is another file.
  const std::wstring third = root + L"\\\u0141\u00f3d\u017a.qvmat";
  const std::wstring lookAlike = root + L"\\L\u00f3dz.qvmat";
  // Each file has its own content, as the names the plug-in gets may be spelled differently from
  // these. Reading "another file" would mean that the third name had turned into its look-alike.
  for (const auto &[path, text] : {std::pair{first, "the first material"}, std::pair{second, "the second material"},
                                   std::pair{third, "the third material"}, std::pair{lookAlike, "another file"}})
  {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
    CloseHandle(file);
  }

  Program host(program, L"\"" + first + L"\"");
  ASSERT_TRUE(WaitFor([&] { return OpenedNames(Journal()).size() == 1; })) << Journal();
  const std::string opened = OpenedNames(Journal())[0];
  EXPECT_EQ(ReadByName(opened), "the first material") << "the plug-in's name opens the file: " << opened;
  // A conversion to the code page commonly puts "?" where it has no letter, and "?" cannot be part
  // of a file name.
  EXPECT_EQ(opened.find('?'), std::string::npos) << opened;

  // A second start hands its file to the running host the same way.
  EXPECT_EQ(Program(program, L"\"" + second + L"\"").Wait(), 0u);
  ASSERT_TRUE(WaitFor([&] { return OpenedNames(Journal()).size() == 2; })) << Journal();
  EXPECT_EQ(ReadByName(OpenedNames(Journal())[1]), "the second material") << OpenedNames(Journal())[1];
  EXPECT_EQ(Program(program, L"\"" + third + L"\"").Wait(), 0u);
  ASSERT_TRUE(WaitFor([&] { return OpenedNames(Journal()).size() == 3; })) << Journal();
  EXPECT_EQ(ReadByName(OpenedNames(Journal())[2]), "the third material") << OpenedNames(Journal())[2];

  HWND window = MaterialWindow(opened);
  ASSERT_NE(window, nullptr);
  // The windows are looked up by the names the plug-in was given, since the original wide names
  // cannot be used for a narrow search.
  for (const std::string &name : OpenedNames(Journal()))
    if (HWND other = FindWindowA(StubWindowClass, name.c_str()))
      CloseWindow(other);
  EXPECT_EQ(host.Wait(), 0u);
}

TEST_F(PigmoraProcesses, AFileStartedByItsShortFormIsTitledWithItsLongNameAndOpens)
{
  // Long names the system code page says: the short form given (as some shells do) becomes
  // the file's own name, for the first start and for one handing its file over.
  const std::string folder = File("Long folder name");
  std::filesystem::create_directories(folder);
  const std::string first = folder + "\\A long material name.qvmat";
  const std::string second = folder + "\\Another long material name.qvmat";
  // The files must exist before their short forms are asked for, as GetShortPathNameA fails for a
  // path that is not there.
  WriteText(first, "stone");
  WriteText(second, "wood");
  char shortFirst[MAX_PATH] = {}, shortSecond[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameA(first.c_str(), shortFirst, MAX_PATH), 0u);
  ASSERT_NE(GetShortPathNameA(second.c_str(), shortSecond, MAX_PATH), 0u);
  // On a volume without short names the call returns the long name, and the test would then prove
  // nothing.
  ASSERT_NE(shortFirst, first) << "the file has a short form to start with";
  ASSERT_NE(shortSecond, second);

  Program host(_program, std::string("\"") + shortFirst + "\"");
  HWND window = MaterialWindow(first);
  ASSERT_NE(window, nullptr) << "the first file's window is titled with its long name: " << MaterialTitles();
  EXPECT_EQ(Program(_program, std::string("\"") + shortSecond + "\"").Wait(), 0u);
  EXPECT_NE(MaterialWindow(second), nullptr) << "the running host's window too: " << MaterialTitles();
  const std::vector<std::string> opened = OpenedNames(Journal());
  ASSERT_EQ(opened.size(), 2u) << Journal();
  EXPECT_EQ(opened[0], first);
  EXPECT_EQ(opened[1], second);
  EXPECT_EQ(ReadByName(opened[0]), "stone");
  EXPECT_EQ(ReadByName(opened[1]), "wood");

  // The picture of the first window as the user sees its title, widened to show it whole.
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // The title bar is part of the picture, so the window is made 1000 wide to fit the long path and
  // its frame is redrawn below.
  SetWindowPos(window, HWND_TOP, 0, 0, 1000, 240, SWP_SHOWWINDOW);
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_TRUE(SaveScreenShot(rect, (std::filesystem::path(self).parent_path().string() + "\\pigmora_long_title.bmp").c_str()));

  CloseMaterialWindows();
  EXPECT_EQ(host.Wait(), 0u);
}

TEST_F(PigmoraProcesses, ARelativeNameIsHandedOnAsTheFileItNamesInTheFolderItWasGivenIn)
{
  for (const char *folder : {"Materials", "Other"})
  {
    // Both folders get a file of the same name whose content is the folder's own name, so reading
    // it tells which one was opened.
    std::filesystem::create_directories(File(folder));
    WriteText(File(folder) + "\\plain.qvmat", folder);
  }
  Program host(_program, "plain.qvmat", File("Materials"));
  ASSERT_TRUE(WaitFor([&] { return OpenedNames(Journal()).size() == 1; })) << Journal();
  EXPECT_EQ(OpenedNames(Journal())[0], File("Materials") + "\\plain.qvmat");

  // From another folder the same relative name names another file.
  EXPECT_EQ(Program(_program, "plain.qvmat", File("Other")).Wait(), 0u);
  ASSERT_TRUE(WaitFor([&] { return OpenedNames(Journal()).size() == 2; })) << Journal();
  EXPECT_EQ(OpenedNames(Journal())[1], File("Other") + "\\plain.qvmat") << "the name the running host was handed";
  EXPECT_EQ(ReadByName(OpenedNames(Journal())[1]), "Other") << "the running host opened the second start's file";
  CloseMaterialWindows();
  // The host must be gone before the next part, so that the editor is the only one left to take
  // the file.
  EXPECT_EQ(host.Wait(), 0u);

  // An editor gets the full path too.
  std::string taking = _root + "\\taking.txt";
  SetEnvironmentVariableA("VX_PKGRECV_LOG", taking.c_str());
  Program editor(FromEnvironment("VX_PKG_RECV"), std::string("\"") + NotifierTitle + "\"");
  ASSERT_TRUE(WaitFor([] { return FindWindowA(nullptr, NotifierTitle) != nullptr; }));
  EXPECT_EQ(Program(_program, "plain.qvmat", File("Other")).Wait(), 0u);
  EXPECT_EQ(ReadAll(taking), "shared|" + File("Other") + "\\plain.qvmat\r\n");
  PostMessageA(FindWindowA(nullptr, NotifierTitle), WM_CLOSE, 0, 0);
}
