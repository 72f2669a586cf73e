// The scripted user, the window helpers and the bitmaps of setup's in-process tests.
#include "installer/app/tests/setupAppFixture.hpp"

#include "classlib/testDriver.hpp"

// Plays a test's user from inside modal loops: each timer tick tries the front step of the queue,
// which is dropped only once it returns true. Steps find their windows with the helpers below,
// which search the calling thread's visible dialogs, and return false while a window has yet to
// open. After a time-out no step runs again: later ticks only cancel dialogs, so Done stays false.
void ScriptedUser::Run()
{
  if (_steps.empty()) return;
  // Zero means that no step is waiting, so the time-out is counted for each step from its first
  // try, not over the whole script.
  if (_waitingSince == 0) _waitingSince = ::GetTickCount();
  if (!_timedOut && ::GetTickCount() - _waitingSince > _timeoutMs)
  {
    ADD_FAILURE() << "a step of the user waited in vain for " << _timeoutMs << " ms";
    _timedOut = true;
  }
  if (_timedOut)
  {
    // Every dialog of the thread is cancelled; the question that may follow is answered.
    if (GScriptedAnswers)
      GScriptedAnswers->AnswerMessageBox(
        WideToUtf8(ReplaceAll(LocalizeSetupText(u"SETUP_STR_CANCEL_SETUP_VERIFY"), u"%0",
                              SetupTexts().applicationName))
          .c_str(),
        IDYES);
    FindThreadDialog([](HWND window) {
      ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      // False keeps the search going, so one tick reaches all visible dialogs. The message is
      // posted, so a question opened by a cancel cannot hold up the search.
      return false;
    });
    return;
  }
  Step step = _steps.front();
  if (step())
  {
    _steps.pop_front();
    _waitingSince = 0;
  }
}

HWND FindThreadDialog(const std::function<bool(HWND)> &wanted)
{
  struct Search
  {
    const std::function<bool(HWND)> *wanted;
    HWND found;
  } search{&wanted, nullptr};
  ::EnumThreadWindows(
    ::GetCurrentThreadId(),
    [](HWND window, LPARAM data) -> BOOL {
      auto *search = reinterpret_cast<Search *>(data);
      wchar_t name[16] = {};
      ::GetClassNameW(window, name, 16);
      // TRUE goes on to the next window, FALSE ends the enumeration at the first match.
      if (::lstrcmpW(name, L"#32770") != 0 || !::IsWindowVisible(window) || !(*search->wanted)(window)) return TRUE;
      search->found = window;
      return FALSE;
    },
    LPARAM(&search));
  return search.found;
}

HWND FindWizard()
{
  return FindThreadDialog([](HWND window) { return ::GetDlgItem(window, 0x3024) != nullptr; });
}

HWND FindDialogWithControl(int id)
{
  return FindThreadDialog([id](HWND window) { return ::GetDlgItem(window, id) != nullptr; });
}

HWND CurrentPage(HWND sheet)
{
  return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

bool PageHas(HWND sheet, int id)
{
  HWND page = sheet ? CurrentPage(sheet) : nullptr;
  return page && ::GetDlgItem(page, id);
}

bool ButtonUsable(HWND sheet, int id)
{
  HWND button = ::GetDlgItem(sheet, id);
  return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
}

void Click(HWND dialog, int id)
{
  ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

bool SaveWindowShot(HWND window, const char *path)
{
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  return SaveScreenShot(rect, path);
}

std::wstring ControlText(HWND dialog, int id)
{
  return GetWindowTextWide(::GetDlgItem(dialog, id));
}
