#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

class ProgressBarBase;

// The process-wide progress object: it shows the progress of the chain of bars that
// long operations keep on their stacks, the text of the running operation and the
// user's stop request. The default object shows nothing; a program with a progress
// display installs its own object through SetProgressFunctions.
class ProgressBarFunctions
{
public:
  // The two ids of SetMessage that carry no text: -1234 announces a duration in
  // milliseconds, -10 lets the user stop the operation running now.
  static constexpr int32_t MessageEstimate = -1234;
  static constexpr int32_t MessageStopAllowed = -10;

  constexpr ProgressBarFunctions() = default;
  // When the installed object is torn down, the default object is in force again.
  virtual ~ProgressBarFunctions();

  // Guards the chain. The chain is shared by every thread that reports progress, so
  // even the default object, which shows nothing, really locks.
  virtual void Lock();
  virtual void Unlock();
  // True while progress is being shown.
  virtual bool IsActive();
  // Redraws the display.
  virtual void Refresh();
  // Sets the text of the running operation from a string-table id and its arguments.
  virtual void SetMessage(int32_t id, va_list args);

  // The outermost bar, null while no bar is alive; walk the chain only between Lock
  // and Unlock, because another thread may end its bars at any time.
  ProgressBarBase *FirstBar() const { return _firstBar; }
  // The overall fraction done, read under the lock: what a watchdog thread shows.
  // 0 while no bar is alive.
  float GetProgress();
  // The user's stop request: sets the stop flag of every bar then in the chain. Long
  // operations read their own bar's flag and decide how to end early.
  void RequestStop();

  ProgressBarFunctions(const ProgressBarFunctions &) = delete;
  ProgressBarFunctions &operator=(const ProgressBarFunctions &) = delete;

private:
  friend class ProgressBarBase;
  ProgressBarBase *_firstBar = nullptr;
  // The default lock: a flag spun on, because a mutex cannot be built by constant
  // initialisation on every platform, and the chain is held for a few pointer moves.
  std::atomic<bool> _chainLocked{false};
};

// The object in force: the one installed last, else the default object; never null.
ProgressBarFunctions *GetProgressFunctions();
// Installs an object (null puts the default back) and returns the one installed
// before, null when none was.
ProgressBarFunctions *SetProgressFunctions(ProgressBarFunctions *functions);

// One link of the chain of progress bars. A bar created while another is alive becomes
// its inner bar and subdivides the outer bar's current step.
class ProgressBarBase
{
public:
  // The current position becomes the end of the current step.
  virtual void FinishStep() = 0;
  // The fraction done, 0 to 1, inner bars included. The inner bars may belong to other
  // threads: read it between the progress object's Lock and Unlock.
  virtual float GetProgress() const = 0;

  ProgressBarBase *Next() const { return _next.load(std::memory_order_acquire); }
  // Set by a stop request while the bar is in the chain; a new bar starts with the flag
  // of the bar it is linked behind, so work nested in a stopped operation stops too.
  bool IsStopRequested() const { return _stop.load(std::memory_order_relaxed); }

  ProgressBarBase(const ProgressBarBase &) = delete;
  ProgressBarBase &operator=(const ProgressBarBase &) = delete;

protected:
  ProgressBarBase() = default;
  ~ProgressBarBase() = default;

  // Appends the bar to the chain of the object in force; answers whether progress is
  // being shown.
  bool Link();
  // Takes the bar and every bar inside it out of the chain and completes the step of
  // the bar outside it. A bar that already dropped out of the chain changes nothing.
  void Unlink();

  // The fraction of a bar at position p, step end e and maximum m.
  float Fraction(float p, float e, float m) const;

  std::atomic<ProgressBarBase *> _next{nullptr};
  // Copied from the bar this one is linked behind; kept for the progress object.
  int32_t _linkValue = 0;
  ProgressBarFunctions *_functions = nullptr;
  bool _active = false;
  std::atomic<bool> _stop{false};

  friend class ProgressBarFunctions;
};

// A scoped progress reporter counting in int or float. A loop creates it with the
// number of items and calls AdvanceNext(1) before each item, so that the bars created
// while handling the item subdivide exactly that item.
//
// Positions are written by the owning thread and read by whichever thread shows the
// progress, hence atomic; the owner's writes need no lock.
template <class Type>
class ProgressBar : public ProgressBarBase
{
  std::atomic<Type> _position{0};
  std::atomic<Type> _stepEnd{0};
  Type _max;

public:
  explicit ProgressBar(Type max) : _max(max)
  {
    if (Link()) Refresh();
  }
  ~ProgressBar() { Unlink(); }

  // Starts the next step of n units: the position moves to the end of the last step.
  void AdvanceNext(Type n)
  {
    Type end = _stepEnd.load(std::memory_order_relaxed);
    _position.store(end, std::memory_order_relaxed);
    _stepEnd.store(end + n, std::memory_order_relaxed);
    if (_active) Refresh();
  }
  void FinishStep() override { _position.store(_stepEnd.load(std::memory_order_relaxed), std::memory_order_relaxed); }
  float GetProgress() const override
  {
    return Fraction(float(_position.load(std::memory_order_relaxed)),
                    float(_stepEnd.load(std::memory_order_relaxed)), float(_max));
  }

  // Asks the progress object to redraw, whether or not it is showing progress.
  void Refresh() { _functions->Refresh(); }
  // Hands the string-table id and its arguments to the progress object unchanged.
  void SetMessage(int32_t id, ...)
  {
    va_list args;
    va_start(args, id);
    _functions->SetMessage(id, args);
    va_end(args);
  }
};
