#pragma once

#include <atomic>
#include <cstdint>

// The process-wide locks. Both are an owner thread id changed by compare-exchange: the
// uncontended paths cost one interlocked operation and no system call, and a zeroed
// object is a free lock, usable before any constructor of the program runs. A thread
// that has to wait sleeps in the system's address wait on the owner word.

// Recursive lock around the banked strings that several threads copy and release.
class SharedStringLock
{
  std::atomic<uint32_t> _owner{0};
  int32_t _recursion = 0; // written only by the owner
  std::atomic<int32_t> _waiters{0};

public:
  constexpr SharedStringLock() = default;
  SharedStringLock(const SharedStringLock &) = delete;
  SharedStringLock &operator=(const SharedStringLock &) = delete;

  void Enter();
  // Does nothing on a thread that does not own the lock.
  void Leave();

  bool IsOwnedByCaller() const;
  bool IsFree() const { return _owner.load(std::memory_order_relaxed) == 0; }
  int32_t GetRecursion() const { return _recursion; }
};

// Not recursive: guards the process-wide default path.
class GlobalPathLock
{
  std::atomic<uint32_t> _owner{0};
  std::atomic<int32_t> _waiters{0};

public:
  constexpr GlobalPathLock() = default;
  GlobalPathLock(const GlobalPathLock &) = delete;
  GlobalPathLock &operator=(const GlobalPathLock &) = delete;

  // Returns true once the caller owns the lock.
  bool Lock();
  // From a thread that is not the owner it leaves the owner alone, but still wakes the
  // waiters, who then wait again.
  void Unlock();

  bool IsFree() const { return _owner.load(std::memory_order_relaxed) == 0; }
};

extern constinit SharedStringLock GSharedStringLock;
extern constinit GlobalPathLock GGlobalPathLock;

// Holds the shared-string lock for a scope, also when the scope ends by an exception.
class SharedStringLockScope
{
  SharedStringLock &_lock;

public:
  explicit SharedStringLockScope(SharedStringLock &lock = GSharedStringLock) : _lock(lock) { _lock.Enter(); }
  ~SharedStringLockScope() { _lock.Leave(); }
  SharedStringLockScope(const SharedStringLockScope &) = delete;
  SharedStringLockScope &operator=(const SharedStringLockScope &) = delete;
};
