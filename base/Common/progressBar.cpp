#include "base/Common/progressBar.hpp"

#include "base/Common/serviceObject.hpp"

#include <thread>

namespace
{
constinit ServiceDefault<ProgressBarFunctions> GDefaultProgress;
// The installed object, null while the default is in force. Read by every thread that
// creates a bar, so it is atomic.
constinit std::atomic<ProgressBarFunctions *> GProgressFunctions{nullptr};
} // namespace

ProgressBarFunctions::~ProgressBarFunctions()
{
  ProgressBarFunctions *self = this;
  GProgressFunctions.compare_exchange_strong(self, nullptr);
}

void ProgressBarFunctions::Lock()
{
  while (_chainLocked.exchange(true, std::memory_order_acquire))
  {
    while (_chainLocked.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
}

void ProgressBarFunctions::Unlock()
{
  _chainLocked.store(false, std::memory_order_release);
}
bool ProgressBarFunctions::IsActive() { return false; }
void ProgressBarFunctions::Refresh() {}
void ProgressBarFunctions::SetMessage(int32_t, va_list) {}

float ProgressBarFunctions::GetProgress()
{
  Lock();
  float progress = _firstBar ? _firstBar->GetProgress() : 0.0f;
  Unlock();
  return progress;
}

void ProgressBarFunctions::RequestStop()
{
  Lock();
  for (ProgressBarBase *bar = _firstBar; bar; bar = bar->Next()) bar->_stop.store(true, std::memory_order_relaxed);
  Unlock();
}

ProgressBarFunctions *GetProgressFunctions()
{
  ProgressBarFunctions *functions = GProgressFunctions.load(std::memory_order_acquire);
  return functions ? functions : &GDefaultProgress.object;
}

ProgressBarFunctions *SetProgressFunctions(ProgressBarFunctions *functions)
{
  return GProgressFunctions.exchange(functions, std::memory_order_acq_rel);
}

bool ProgressBarBase::Link()
{
  ProgressBarFunctions *functions = GetProgressFunctions();
  _functions = functions;
  functions->Lock();
  if (!functions->_firstBar)
  {
    functions->_firstBar = this;
  }
  else
  {
    ProgressBarBase *last = functions->_firstBar;
    while (ProgressBarBase *next = last->Next()) last = next;
    _linkValue = last->_linkValue;
    _stop.store(last->_stop.load(std::memory_order_relaxed), std::memory_order_relaxed);
    last->_next.store(this, std::memory_order_release);
  }
  _active = functions->IsActive();
  functions->Unlock();
  return _active;
}

void ProgressBarBase::Unlink()
{
  ProgressBarFunctions *functions = _functions;
  functions->Lock();
  // The chain holds only live bars: every bar takes itself out when it ends. A bar
  // whose outer bar ended first has dropped out with it and is found nowhere; since
  // threads share the chain, a new chain may have grown meanwhile, which must not be
  // cut.
  ProgressBarBase *outer = nullptr;
  bool linked = functions->_firstBar == this;
  if (!linked)
  {
    for (ProgressBarBase *bar = functions->_firstBar; bar; bar = bar->Next())
    {
      if (bar->Next() == this)
      {
        outer = bar;
        linked = true;
        break;
      }
    }
  }
  if (linked)
  {
    if (outer)
      outer->_next.store(nullptr, std::memory_order_release);
    else
      functions->_firstBar = nullptr;
    // The bars inside this one leave the chain with it; they forget their own inner
    // bars, so that none of them points at a bar that ends later.
    for (ProgressBarBase *bar = this; bar;) bar = bar->_next.exchange(nullptr, std::memory_order_acq_rel);
    if (outer) outer->FinishStep();
  }
  functions->Unlock();
}

float ProgressBarBase::Fraction(float p, float e, float m) const
{
  float v = p;
  ProgressBarBase *inner = Next();
  if (e > p && inner) v = p + inner->GetProgress() * (e - p);
  if (v < 0) return 0;
  if (v >= m) return 1;
  return v / m;
}
