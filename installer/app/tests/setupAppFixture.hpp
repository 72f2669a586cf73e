// What the in-process tests of setup share: the fixture's localisation table, a platform
// that records message boxes (answered from the script by the class library) and gives
// the free space, drives and language the test chooses, a user that acts from inside the
// modal loops, window helpers and bitmaps.
#pragma once

#include "base/tests/support/testFiles.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/window.hpp"
#include "classlib/wideText.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/app/setupAppServices.hpp"
#include "installer/app/setupWindowText.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/bitmapBytes.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Loads testdata/installer/setup.csv as the table "global", with the rows given (CR LF
// ended) ahead of the file's, so that they win over the file's rows of the same id.
inline void LoadSetupTexts(const std::string &overrides = std::string())
{
  std::string table = ReadFileBytes(TestDataPath("installer/setup.csv"));
  ASSERT_FALSE(table.empty()) << "testdata/installer/setup.csv";
  table.insert(table.find('\n') + 1, overrides);
  ClearStringtables();
  SetStringtableLanguage("English");
  QIStrStream in(table.data(), QFileSize(table.size()));
  GetStringtable().Load("global", in, 0, true);
}

// The program's platform (message boxes through the class library's scripted answers)
// with the boxes recorded and the free space, drives and language of the test.
class TestSetupPlatform final : public CSetupAppPlatform
{
public:
  struct Box
  {
    WString text;
    uint32_t style;
  };
  std::vector<Box> boxes;
  // Free bytes of every folder; unset: the system's answer. With freeError set, the
  // question fails with that error code.
  std::optional<uint64_t> freeBytes;
  unsigned long freeError = 0;
  std::optional<uint16_t> languageId;
  // Sees each box's text as it is about to open.
  std::function<void(const WString &)> onBox;
  // When set, the drives present and their labels.
  std::optional<std::vector<WString>> driveRoots;
  std::map<WString, WString> labels;

  TestSetupPlatform() : CSetupAppPlatform(*DefaultSetupPlatform()), _previous(GSetupPlatform)
  {
    GSetupPlatform = this;
  }
  ~TestSetupPlatform() override { GSetupPlatform = _previous; }

  int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) override
  {
    if (onBox) onBox(text);
    boxes.push_back({text, style});
    return CSetupAppPlatform::ShowMessageBox(text, caption, style);
  }
  bool GetFreeBytes(const WString &folder, uint64_t &bytes) override
  {
    if (freeError)
    {
      ::SetLastError(freeError);
      return false;
    }
    if (!freeBytes) return CSetupAppPlatform::GetFreeBytes(folder, bytes);
    bytes = *freeBytes;
    return true;
  }
  uint16_t GetUserDefaultLanguageId() override
  {
    return languageId ? *languageId : CSetupAppPlatform::GetUserDefaultLanguageId();
  }
  std::vector<WString> GetDriveRoots() override
  {
    return driveRoots ? *driveRoots : CSetupAppPlatform::GetDriveRoots();
  }
  bool GetVolumeLabel(const WString &root, WString &label) override
  {
    if (!driveRoots) return CSetupAppPlatform::GetVolumeLabel(root, label);
    auto found = labels.find(root);
    if (found == labels.end()) return false;
    label = found->second;
    return true;
  }
  std::vector<WString> BoxTexts() const
  {
    std::vector<WString> texts;
    for (const Box &box : boxes) texts.push_back(box.text);
    return texts;
  }

private:
  ISetupPlatform *_previous;
};

// The user: every 20 ms (a thread timer, so inside whatever modal loop runs) the first of
// its steps runs; a step answers true when it is done, false to be tried on the next tick.
// A step that waits longer than the time-out fails the test, and then every dialog of the
// thread is cancelled so that the test ends. The time-out only bounds a test that hangs:
// on a busy machine Wine's folder browser alone can take many seconds to read its drives.
class ScriptedUser
{
public:
  using Step = std::function<bool()>;

  explicit ScriptedUser(DWORD timeoutMs = 60000) : _timeoutMs(timeoutMs)
  {
    _current = this;
    _timer = ::SetTimer(nullptr, 0, 20, &Tick);
  }
  ~ScriptedUser()
  {
    ::KillTimer(nullptr, _timer);
    _current = nullptr;
  }
  ScriptedUser &Then(Step step)
  {
    _steps.push_back(std::move(step));
    return *this;
  }
  // A step that always finishes.
  ScriptedUser &Do(std::function<void()> action)
  {
    return Then([action] {
      action();
      return true;
    });
  }
  bool Done() const { return _steps.empty(); }
  bool TimedOut() const { return _timedOut; }

private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    ScriptedUser *user = _current;
    if (!user || user->_running) return;
    user->_running = true;
    user->Run();
    user->_running = false;
  }
  void Run();

  static inline ScriptedUser *_current = nullptr;
  std::deque<Step> _steps;
  UINT_PTR _timer = 0;
  DWORD _timeoutMs;
  DWORD _waitingSince = 0;
  bool _running = false;
  bool _timedOut = false;
};

// The seams of a test that shows setup's windows: the table, the application named
// "Zephra", scripted answers that let unscripted dialogs show, the manual clock and the
// recording platform; at the end no window object is left in the thread's map.
class SetupWindowsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LoadSetupTexts();
    SetupTexts() = SetupTextState();
    SetupTexts().applicationName = u"Zephra";
    GScriptedAnswers = &answers;
    answers._showUnscriptedDialogs = true;
    GTimerClock = &clock;
  }
  void TearDown() override
  {
    GScriptedAnswers = nullptr;
    GTimerClock = SystemTimerClock();
    setup.StopCopy();
    CWnd::DeleteTempMap();
    EXPECT_EQ(CWnd::GetMappedCount(), 0u);
  }

  ScriptedAnswers answers;
  ManualTimerClock clock;
  TestSetupPlatform platform;
  CSetupObject setup;
};

// The visible dialog window of this thread that the test wants, or null.
HWND FindThreadDialog(const std::function<bool(HWND)> &wanted);
// The wizard sheet (it has the Next button), the disc prompt, the result dialog.
HWND FindWizard();
HWND FindDialogWithControl(int id);
// The page the sheet shows, and whether it holds the control.
HWND CurrentPage(HWND sheet);
bool PageHas(HWND sheet, int id);
// Whether the sheet's button (Back 0x3023, Next 0x3024) is shown and enabled.
bool ButtonUsable(HWND sheet, int id);
// A click of the button, as the user gives it.
void Click(HWND dialog, int id);
std::wstring ControlText(HWND dialog, int id);
// The window as the screen shows it once it has painted, written to the BMP file.
bool SaveWindowShot(HWND window, const char *path);
inline std::wstring WindowText(HWND window) { return GetWindowTextWide(window); }
