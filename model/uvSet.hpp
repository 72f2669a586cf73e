#pragma once

#include "base/Containers/autoArray.hpp"

#include <cstdint>
#include <iosfwd>

namespace ModelIo
{
class ByteReader;
class ByteWriter;
} // namespace ModelIo

class ObjectData;
class Selection;

struct UVPair
{
  float u, v;
  bool operator==(const UVPair &other) const { return u == other.u && v == other.v; }
};

template <>
struct ArrayTraits<UVPair> : ArrayTraitsZeroFilled<UVPair>
{
};

// Texture coordinates of one mapping of a level's faces: slot 4i + j holds vertex j of
// face i, four slots per face whatever its vertex count. The set is sized lazily: adding
// faces leaves it short, reads past its end give (0, 0), writes validate first.
class UVSet
{
  AutoArray<UVPair> _coords;
  int32_t _id = 0;
  ObjectData *_owner = nullptr;

public:
  UVSet() = default;
  UVSet(const UVSet &source) : _coords(source._coords) {}
  UVSet &operator=(const UVSet &source)
  {
    _coords = source._coords;
    return *this;
  }

  int32_t GetId() const { return _id; }
  void SetId(int32_t id) { _id = id; }
  ObjectData *GetOwner() const { return _owner; }
  void SetOwner(ObjectData *owner) { _owner = owner; }
  int32_t Size() const { return _coords.Size(); }

  // Exactly four pairs per face of the owner.
  void Validate();
  void GetUV(UVPair &out, int32_t vertex, int32_t face) const
  {
    int64_t slot = int64_t(face) * 4 + vertex;
    if (slot >= 0 && slot < _coords.Size())
      out = _coords[int32_t(slot)];
    else
      out = UVPair{0, 0};
  }
  UVPair GetUV(int32_t vertex, int32_t face) const
  {
    UVPair pair;
    GetUV(pair, vertex, face);
    return pair;
  }
  void SetUV(int32_t vertex, int32_t face, const UVPair &pair);
  void DeleteFace(int32_t face);
  // Drops the four slots of every face the selection flags, keeping the others in order.
  // A set shorter than the level stays short: the faces it lacks read (0, 0) anyway.
  void Compact(const Selection &sel);
  // Moves the slots of face from to face to (both within the set after validation).
  void MoveFace(int32_t from, int32_t to);
  AutoArray<UVPair> &Coords() { return _coords; }
  const AutoArray<UVPair> &Coords() const { return _coords; }

  // The "#UVSet#" tag of the file form: the id, then the pairs of the n vertices of
  // every face in order. TagSize is its byte count; Read is false when the stream
  // ended early.
  uint32_t TagSize() const;
  void Write(ModelIo::ByteWriter &out) const;
  // Read keeps the storage the set holds when it has the right size.
  bool Read(ModelIo::ByteReader &in);
};
