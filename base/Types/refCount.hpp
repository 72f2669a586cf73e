#pragma once

#include <cstdint>
#include <utility>

// Intrusive reference count for objects that one thread uses at a time. The creator or
// the first holder takes the first reference; the release that brings the count to 0
// destroys the object.
class RefCount
{
  mutable int32_t _count = 0;

public:
  RefCount() = default;
  // A copy is a new object: it never inherits the holders of its source.
  RefCount(const RefCount &) : _count(0) {}
  RefCount &operator=(const RefCount &) { return *this; }
  virtual ~RefCount() = default;

  virtual void ReservedHook() {}
  // Called once, by the release that brings the count to 0.
  virtual void Destroy() const { delete this; }
  // Bytes the object owns beyond its own size, for memory statistics.
  virtual double GetMemoryUsed() const { return 0; }

  int32_t AddRef() const { return ++_count; }
  int32_t Release() const
  {
    int32_t count = --_count;
    if (count == 0) Destroy();
    return count;
  }
  int32_t GetRefCount() const { return _count; }
};

// Holds one reference to a counted object, or null.
template <class Type>
class Ref
{
  Type *_ref = nullptr;

public:
  Ref() = default;
  Ref(Type *source) : _ref(source)
  {
    if (_ref) _ref->AddRef();
  }
  Ref(const Ref &source) : Ref(source._ref) {}
  Ref(Ref &&source) noexcept : _ref(std::exchange(source._ref, nullptr)) {}
  ~Ref() { Free(); }

  Ref &operator=(Type *source)
  {
    if (source == _ref) return *this;
    if (source) source->AddRef();
    Type *old = std::exchange(_ref, source);
    if (old) old->Release();
    return *this;
  }
  // The new object gains its reference before the old one loses its own, so assigning
  // a holder to itself, or to a holder of the same object, never destroys it.
  Ref &operator=(const Ref &source)
  {
    Type *ref = source._ref;
    if (ref) ref->AddRef();
    Type *old = std::exchange(_ref, ref);
    if (old) old->Release();
    return *this;
  }
  Ref &operator=(Ref &&source) noexcept
  {
    if (this != &source)
    {
      Type *old = std::exchange(_ref, std::exchange(source._ref, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  // Releases the held object and leaves the holder null; returns the count the release
  // gave (0 when the object was destroyed or none was held).
  int32_t Free()
  {
    Type *old = std::exchange(_ref, nullptr);
    return old ? old->Release() : 0;
  }

  Type *GetRef() const { return _ref; }
  bool IsNull() const { return _ref == nullptr; }
  bool NotNull() const { return _ref != nullptr; }
  Type *operator->() const { return _ref; }
  Type &operator*() const { return *_ref; }
  explicit operator bool() const { return _ref != nullptr; }

  // Each holder is charged its share of the object's memory.
  double GetMemoryUsed() const
  {
    if (!_ref) return 0;
    return (_ref->GetMemoryUsed() + double(sizeof(Type))) / _ref->GetRefCount();
  }
};
