// Objects that belong to one thread: made on first use there, destroyed when that thread ends.
#pragma once

#include <new>

namespace Platform
{
// How to make and destroy one kind of per-thread object; one static instance per kind,
// its address names the kind.
struct PerThreadKind
{
  void *(*make)();
  void (*destroy)(void *object);
};

// The calling thread's object of this kind, made on first use. The objects of a thread
// are destroyed when it ends (newest first); the main thread's at exit on Linux, never
// on Windows (the process is going away).
// Why not a plain thread_local: the Windows build's thread-locals are emulated, and their
// storage can be freed before the destructors of other thread-locals run, which then
// write into freed heap. The Windows side keeps the objects under a fiber-local slot
// whose callback runs at thread end, independent of that emulation.
// Returns nullptr once the thread's objects are being destroyed or are gone (work done
// later in the thread's exit, e.g. another object's destructor): the caller falls back
// to something that needs no per-thread state. Never touches freed memory.
void *PerThreadObject(const PerThreadKind &kind);

template <class T>
const PerThreadKind &PerThreadKindOf()
{
  static const PerThreadKind kind{[]() -> void * { return new T(); },
                                  [](void *object) { delete static_cast<T *>(object); }};
  return kind;
}

// The calling thread's T, or nullptr once the thread's objects have ended (see above).
template <class T>
T *PerThread()
{
  return static_cast<T *>(PerThreadObject(PerThreadKindOf<T>()));
}
} // namespace Platform
