// The seams tests put in place of the user and the clock: scripted answers, the timer
// clock and the observer of log and journal lines.
#include "classlib/testSeams.hpp"

#include <algorithm>
#include <cstdio>

// Holds queues of prepared answers for message boxes, dialogs, file and print choices, a timer
// clock that moves only when told to, and a capture of log and journal lines. The Answer calls
// append under a lock and the matching Take calls remove from the front, so answers are used in
// the order given. Timer calls made through GTimerClock reach the system until another clock is
// put there. A LineCapture installs itself in two global pointers for its lifetime and hands lines
// on to whatever was there before.
ScriptedAnswers *GScriptedAnswers = nullptr;

void ScriptedAnswers::AnswerMessageBox(UINT stringId, int answer)
{
  std::lock_guard<std::mutex> guard(_lock);
  _byId[stringId].push_back(answer);
}

void ScriptedAnswers::AnswerMessageBox(const char *text, int answer)
{
  std::lock_guard<std::mutex> guard(_lock);
  _byText[text ? text : ""].push_back(answer);
}

void ScriptedAnswers::AnswerDialog(UINT templateId, INT_PTR result)
{
  std::lock_guard<std::mutex> guard(_lock);
  _dialogs[templateId].push_back(result);
}

bool ScriptedAnswers::TakeMessageBox(UINT stringId, const char *text, int &answer)
{
  std::lock_guard<std::mutex> guard(_lock);
  // Recorded before the search, so a question nobody prepared an answer for is still listed.
  _asked.push_back(text ? text : "");
  auto take = [&answer](std::deque<int> &queue) {
    if (queue.empty())
      return false;
    answer = queue.front();
    queue.pop_front();
    return true;
  };
  // Answers under the id go first; once they run out, those under the text are tried. With two
  // answers for the id and one for the text, the third call takes the text's. On false, answer is
  // left as it was.
  if (stringId)
  {
    auto byId = _byId.find(stringId);
    if (byId != _byId.end() && take(byId->second))
      return true;
  }
  auto byText = _byText.find(text ? text : "");
  return byText != _byText.end() && take(byText->second);
}

bool ScriptedAnswers::TakeDialog(UINT templateId, INT_PTR &result)
{
  std::lock_guard<std::mutex> guard(_lock);
  _dialogsAsked.push_back(templateId);
  auto found = _dialogs.find(templateId);
  // A used-up queue stays in the map, so finding the id does not yet mean there is a front to
  // read.
  if (found == _dialogs.end() || found->second.empty())
    return false;
  result = found->second.front();
  found->second.pop_front();
  return true;
}

void ScriptedAnswers::AnswerFileDialog(const char *path)
{
  std::lock_guard<std::mutex> guard(_lock);
  // A null path is queued as an empty string and still counts as an answer: the take returns true
  // with an empty path.
  _files.push_back(path ? path : "");
}

void ScriptedAnswers::AnswerPrintDialog(const char *outputFile)
{
  std::lock_guard<std::mutex> guard(_lock);
  _prints.push_back(outputFile ? outputFile : "");
}

namespace
{
// Does no locking itself; the caller must hold the lock that guards the queue.
bool TakeFront(std::deque<std::string> &queue, std::string &value)
{
  if (queue.empty())
    return false;
  value = queue.front();
  queue.pop_front();
  return true;
}
} // namespace

bool ScriptedAnswers::TakeFileDialog(std::string &path)
{
  std::lock_guard<std::mutex> guard(_lock);
  return TakeFront(_files, path);
}

bool ScriptedAnswers::TakePrintDialog(std::string &outputFile)
{
  std::lock_guard<std::mutex> guard(_lock);
  return TakeFront(_prints, outputFile);
}

size_t ScriptedAnswers::GetPendingCount() const
{
  std::lock_guard<std::mutex> guard(_lock);
  size_t count = _files.size();
  for (auto &entry : _byId)
    count += entry.second.size();
  for (auto &entry : _byText)
    count += entry.second.size();
  for (auto &entry : _dialogs)
    count += entry.second.size();
  return count + _files.size() + _prints.size();
}

namespace
{
class SystemClock final : public ITimerClock
{
public:
  UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) override
  {
    return ::SetTimer(window, id, elapseMs, callback);
  }
  BOOL KillTimer(HWND window, UINT_PTR id) override { return ::KillTimer(window, id); }
  // The :: matters: without it the name would find this member, which would call itself without
  // end.
  DWORD GetTickCount() override { return ::GetTickCount(); }
};
SystemClock GSystemClock;
} // namespace

ITimerClock *SystemTimerClock() { return &GSystemClock; }
ITimerClock *GTimerClock = &GSystemClock;

UINT_PTR ManualTimerClock::SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback)
{
  // As with the system: a window's timer of the same id is replaced; a timer without a
  // window gets a new id.
  if (!window)
    id = ++_nextId;
  KillTimer(window, id);
  // A delay of 0 becomes 1, so a new timer is not due until the clock has moved: set at 1000, it
  // is due at 1001.
  _timers.push_back({window, id, std::max<UINT>(elapseMs, 1), callback, _now + std::max<UINT>(elapseMs, 1)});
  return id;
}

BOOL ManualTimerClock::KillTimer(HWND window, UINT_PTR id)
{
  auto found = std::find_if(_timers.begin(), _timers.end(),
                            [&](const Timer &timer) { return timer.window == window && timer.id == id; });
  if (found == _timers.end())
    return FALSE;
  _timers.erase(found);
  return TRUE;
}

void ManualTimerClock::Advance(DWORD ms)
{
  _now += ms;
  // Due timers fire once each, earliest first; a handler may set or kill timers.
  std::vector<Timer> due;
  for (Timer &timer : _timers)
  {
    // The signed difference survives the tick count's wrap: with now at 5 and due at 0xFFFFFFF0 it
    // is 21, so the timer is due.
    if (int32_t(_now - timer.due) >= 0)
    {
      // Copied before the next due time is set, so the sort below sees the old one. The next
      // counts from now: a 100 ms timer set at 0 and advanced by 350 fires once and is next due at
      // 450.
      due.push_back(timer);
      timer.due = _now + timer.elapse;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Timer &a, const Timer &b) { return int32_t(a.due - b.due) < 0; });
  for (const Timer &timer : due)
  {
    // An earlier handler in this round may have killed the timer; its copy must then not fire.
    bool alive = std::any_of(_timers.begin(), _timers.end(),
                             [&](const Timer &t) { return t.window == timer.window && t.id == timer.id; });
    if (!alive)
      continue;
    if (timer.callback)
      timer.callback(timer.window, WM_TIMER, timer.id, _now);
    else if (timer.window)
      ::SendMessageA(timer.window, WM_TIMER, timer.id, 0);
  }
}

ILineObserver *GLineObserver = nullptr;

void ObserveLine(LineKind kind, const char *text)
{
  if (GLineObserver)
    GLineObserver->OnLine(kind, text ? text : "");
}

LineCapture::LineCapture() : _previous(GAppFrameFunctions), _previousObserver(GLineObserver)
{
  GAppFrameFunctions = this;
  GLineObserver = this;
}

LineCapture::~LineCapture()
{
  GAppFrameFunctions = _previous;
  GLineObserver = _previousObserver;
}

void LineCapture::Log(const char *format, va_list args)
{
  va_list copy;
  // Formatting uses up the argument list, so it works on a copy and the original stays valid for
  // the previous functions.
  va_copy(copy, args);
  char line[1024];
  std::vsnprintf(line, sizeof line, format, copy);
  va_end(copy);
  OnLine(LineKind::Log, line);
  if (_previous)
    _previous->Log(format, args);
}

void LineCapture::OnLine(LineKind kind, const char *text)
{
  {
    // The lock ends with this block, so the previous observer is not called while it is held.
    std::lock_guard<std::mutex> guard(_lock);
    (kind == LineKind::Log ? _log : _journal).push_back(text);
  }
  if (_previousObserver)
    _previousObserver->OnLine(kind, text);
}
