/*
 * Keeps at most one answer under a mutex shared by the delivering and the waiting thread. Arming
 * must come before the request is sent, because delivery to an unarmed slot is refused; waiting or
 * taking then empties the slot for the next request.
 */
#include "links/viewer/viewerAnswer.hpp"

#include "links/viewer/viewerConfig.hpp"

namespace Viewer
{
bool IsAnswerId(uint32_t message) { return message >= AppBase && message != MsgDoUpdate && message != MsgObjectUpdated; }

void AnswerSlot::Arm(uint32_t message)
{
  std::lock_guard<std::mutex> hold(_lock);
  _expected = message;
  _armed = true;
  _full = false;
}

bool AnswerSlot::Deliver(const Answer &answer)
{
  {
    std::lock_guard<std::mutex> hold(_lock);
    // A second answer with the expected id is dropped while the first is still held.
    if (!_armed || _full || answer.message != _expected) return false;
    _answer = answer;
    _full = true;
  }
  _arrived.notify_all();
  return true;
}

int32_t AnswerSlot::Wait(uint32_t timeoutMs, Answer *out)
{
  std::unique_lock<std::mutex> hold(_lock);
  // The predicate is tested before sleeping, so an early answer returns at once and a spurious
  // wake-up does not end the wait.
  bool got = _arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return _full; });
  if (got && out) *out = _answer;
  _armed = false;
  _full = false;
  return got ? Ok : Timeout;
}

bool AnswerSlot::TryTake(Answer *out)
{
  std::lock_guard<std::mutex> hold(_lock);
  if (!_full) return false;
  if (out) *out = _answer;
  _armed = false;
  _full = false;
  return true;
}

void AnswerSlot::Disarm()
{
  std::lock_guard<std::mutex> hold(_lock);
  _armed = false;
  _full = false;
}
} // namespace Viewer
