#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"

#include <algorithm>
#include <cstdint>
#include <iosfwd>

class ObjectData;
namespace ModelIo
{
class ByteReader;
class ByteWriter;
} // namespace ModelIo

// Resizes a plain-value array; the slots that come alive read as zero.
template <class Type>
void ResizeZeroed(AutoArray<Type> &array, int32_t n)
{
  int32_t old = array.Size();
  array.Resize(n);
  // Elements whose traits zero new slots are zero already.
  if constexpr (!std::is_base_of_v<ArrayTraitsZeroFilled<Type>, ArrayTraits<Type>>)
    if (n > old) std::fill(array.Data() + old, array.Data() + n, Type());
}

// Marks parts of one mesh level: a weight per point (0 not selected, 1 to 255 the
// strength, 255 a full member) and a flag per face (0 not selected). The sizes follow
// the owner's counts through validation before every write.
class Selection
{
protected:
  ObjectData *_owner = nullptr;
  AutoArray<uint8_t> _weights;
  AutoArray<uint8_t> _faceFlags;

public:
  explicit Selection(ObjectData *owner);
  Selection(const Selection &source) = default;
  Selection &operator=(const Selection &source) = default;
  ~Selection() = default;

  static void FromNamed(const Selection &named, Selection &out, ObjectData *owner);

  ObjectData *GetOwner() const { return _owner; }
  void SetOwner(ObjectData *owner) { _owner = owner; }

  // n = -1: exactly the owner's count; else the larger of the two.
  void ValidatePoints(int32_t n = -1);
  void ValidateFaces(int32_t n = -1);
  void Validate()
  {
    ValidatePoints();
    ValidateFaces();
  }

  void Clear();
  void SelectAll();
  void Invert();
  int32_t NPoints() const;
  int32_t NFaces() const;
  bool IsEmpty() const { return NPoints() == 0 && NFaces() == 0; }

  int32_t PointCount() const { return _weights.Size(); }
  int32_t FaceCount() const { return _faceFlags.Size(); }
  // Reads past the arrays give 0: a selection of another level may be shorter.
  uint8_t PointWeight(int32_t i) const { return uint32_t(i) < uint32_t(_weights.Size()) ? _weights[i] : 0; }
  bool PointSelected(int32_t i) const { return PointWeight(i) != 0; }
  uint8_t FaceFlag(int32_t i) const { return uint32_t(i) < uint32_t(_faceFlags.Size()) ? _faceFlags[i] : 0; }
  bool FaceSelected(int32_t i) const { return FaceFlag(i) != 0; }
  // Writes without validation, for loops that validated once.
  void SetWeightRaw(int32_t i, uint8_t w) { _weights[i] = w; }
  void SetFaceFlagRaw(int32_t i, uint8_t f) { _faceFlags[i] = f; }

  void SetFaceFlag(int32_t face, uint8_t value);
  void SetPointSelected(int32_t point, bool on);
  void SetPointWeight(int32_t point, uint8_t weight);
  void RemovePoint(int32_t i);
  void RemoveFace(int32_t i);
  void PermutePoints(const int32_t *newIndex);
  void PermuteFaces(const int32_t *newIndex);

  Selection &operator+=(const Selection &other);
  Selection &operator-=(const Selection &other);
  Selection &operator&=(const Selection &other);
  Selection &operator|=(const Selection &other);

  void SelectPointsFromFaces();
  void SelectFacesFromPoints();
  void WeightedCenter(Vector3P &out) const;

  // The stored form: one byte per point (the weight negated modulo 256), then the face
  // flags.
  void Save(std::ostream &out);
  void Save(ModelIo::ByteWriter &out);
  // False when the stream ended early.
  bool Load(int32_t nPoints, std::istream &in, int32_t nFaces, int32_t skip);
  bool Load(int32_t nPoints, ModelIo::ByteReader &in, int32_t nFaces, int32_t skip);

  // Direct access for the level's renumbering passes.
  AutoArray<uint8_t> &Weights() { return _weights; }
  AutoArray<uint8_t> &FaceFlags() { return _faceFlags; }
  const AutoArray<uint8_t> &Weights() const { return _weights; }
  const AutoArray<uint8_t> &FaceFlags() const { return _faceFlags; }
};

class NamedSelection : public Selection
{
  RString _name;

public:
  NamedSelection(ObjectData *owner, const char *name) : Selection(owner), _name(name) {}
  NamedSelection(const Selection &source, const char *name) : Selection(source), _name(name) {}
  const char *Name() const { return _name.Data(); }
  void SetName(const char *name) { _name = RString(name); }
};

// The counted form that script values hold.
class SelectionRef : public Selection, public RefCount
{
public:
  explicit SelectionRef(ObjectData *owner) : Selection(owner) {}
  explicit SelectionRef(const Selection &source) : Selection(source) {}
};
