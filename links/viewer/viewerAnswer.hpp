#pragma once

// How an answer of the viewer crosses from the link's working thread, whose window
// receives it, to the thread waiting for it. A waiter arms the slot with the message id it
// expects before it asks the viewer, so that an answer arriving before the wait starts is
// kept; any other message is left alone at once, so that a stray or forged message neither
// stands in for the awaited answer nor holds the working thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Viewer
{
struct Answer
{
  uint32_t message = 0;
  uint64_t wParam = 0;
  uint64_t lParam = 0;
  uint32_t time = 0;
};

// Message ids the notifier window takes as answers: every id from WM_APP on, except the
// update request and the viewer's "object updated" note.
bool IsAnswerId(uint32_t message);

class AnswerSlot
{
  std::mutex _lock;
  std::condition_variable _arrived;
  uint32_t _expected = 0;
  bool _armed = false;
  bool _full = false;
  Answer _answer;

public:
  // Expects the answer message; forgets any answer held.
  void Arm(uint32_t message);
  // The working thread's side: true when the answer was the one expected and is kept.
  bool Deliver(const Answer &answer);
  // Waits for the expected answer: 0 with the answer copied out (when out is given), 7
  // when the time ran out; the slot is disarmed either way.
  int32_t Wait(uint32_t timeoutMs, Answer *out);
  // Takes the expected answer when it has arrived (disarming the slot); false otherwise,
  // the slot staying armed. For a waiter that pumps its own messages.
  bool TryTake(Answer *out);
  // The slot is disarmed without waiting (the request could not be sent).
  void Disarm();
};
} // namespace Viewer
