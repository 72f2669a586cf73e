/*
 * Keeps a selection as one weight byte per point and one flag byte per face of the owning level.
 * The owner can change size on its own, so the setters, removals and permutations first fit the
 * arrays to its current counts. The set operators share one combining routine and differ only in
 * the operation passed to it. Saving and loading use the same layout, weights first and then
 * flags.
 */
#include "model/selection.hpp"

#include "model/byteStream.hpp"
#include "model/objectData.hpp"

#include <algorithm>
#include <istream>
#include <ostream>

Selection::Selection(ObjectData *owner) : _owner(owner) { Validate(); }

void Selection::FromNamed(const Selection &named, Selection &out, ObjectData *owner)
{
  out = named;
  out._owner = owner;
}

void Selection::ValidatePoints(int32_t n)
{
  int32_t count = _owner ? _owner->NPoints() : 0;
  // The larger count wins: Load can ask for 12 entries while the owner has 8 points, and gets 12.
  // Without an owner the size is n.
  ResizeZeroed(_weights, std::max(count, n));
}

void Selection::ValidateFaces(int32_t n)
{
  int32_t count = _owner ? _owner->NFaces() : 0;
  ResizeZeroed(_faceFlags, std::max(count, n));
}

void Selection::Clear()
{
  _weights.Resize(0);
  _faceFlags.Resize(0);
  Validate();
}

void Selection::SelectAll()
{
  for (auto &f : _faceFlags) f = 1;
  for (auto &w : _weights) w = 255;
}

void Selection::Invert()
{
  for (auto &f : _faceFlags) f = f ? 0 : 1;
  // The complement is 255 - w, so a partly selected point stays selected: 100 becomes 155.
  for (auto &w : _weights) w = uint8_t(~w);
}

int32_t Selection::NPoints() const
{
  int32_t n = 0;
  for (uint8_t w : _weights) n += w != 0;
  return n;
}

int32_t Selection::NFaces() const
{
  int32_t n = 0;
  for (uint8_t f : _faceFlags) n += f != 0;
  return n;
}

void Selection::SetFaceFlag(int32_t face, uint8_t value)
{
  ValidateFaces();
  _faceFlags[face] = value;
}

void Selection::SetPointSelected(int32_t point, bool on) { SetPointWeight(point, on ? 255 : 0); }

void Selection::SetPointWeight(int32_t point, uint8_t weight)
{
  ValidatePoints();
  _weights[point] = weight;
}

void Selection::RemovePoint(int32_t i)
{
  // Call this while the owner still counts the point. Were it gone already, the array would be cut
  // to the smaller count first and the deletion would then take a second entry.
  ValidatePoints();
  _weights.Delete(i);
}

void Selection::RemoveFace(int32_t i)
{
  ValidateFaces();
  _faceFlags.Delete(i);
}

namespace
{
void PermuteBytes(AutoArray<uint8_t> &array, int32_t n, const int32_t *newIndex)
{
  // newIndex[i] is where entry i goes, so {2, 0, 1} turns 10, 20, 30 into 20, 30, 10. Reading from
  // a copy keeps an entry from being overwritten before it is moved.
  AutoArray<uint8_t> old(array);
  for (int32_t i = 0; i < n; ++i) array[newIndex[i]] = old[i];
}
} // namespace

void Selection::PermutePoints(const int32_t *newIndex)
{
  ValidatePoints();
  PermuteBytes(_weights, _owner->NPoints(), newIndex);
}

void Selection::PermuteFaces(const int32_t *newIndex)
{
  ValidateFaces();
  PermuteBytes(_faceFlags, _owner->NFaces(), newIndex);
}

namespace
{
// self[i] = op(self[i], other[i]) over the n entries of self, of which the other array
// has m: the rest are combined with 0. Plain loops over bytes, which the compiler turns
// into vector code.
template <class Op>
void CombineBytes(uint8_t *self, int32_t n, const uint8_t *other, int32_t m, Op op)
{
  const int32_t common = std::min(n, m);
  for (int32_t i = 0; i < common; ++i) self[i] = uint8_t(op(self[i], other[i]));
  for (int32_t i = common; i < n; ++i) self[i] = uint8_t(op(self[i], 0));
}

// Runs the operation over the owner's counts; entries the other selection lacks (it may
// belong to a smaller level) count as 0.
template <class Weight, class Flag>
void Combine(Selection &self, const Selection &other, Weight weight, Flag flag)
{
  // Done before the Data pointers are taken, since a resize may move the storage. The other
  // selection is const and is read at the size it has.
  self.Validate();
  CombineBytes(self.Weights().Data(), self.Weights().Size(), other.Weights().Data(), other.Weights().Size(), weight);
  CombineBytes(self.FaceFlags().Data(), self.FaceFlags().Size(), other.FaceFlags().Data(), other.FaceFlags().Size(),
               [&](int f, int g) { return flag(f != 0, g != 0) ? 1 : 0; });
}
} // namespace

Selection &Selection::operator+=(const Selection &other)
{
  // Sums are formed in int and capped, so 200 + 100 gives 255 instead of wrapping to 44.
  Combine(*this, other, [](int w, int v) { return std::min(w + v, 255); }, [](bool f, bool g) { return f || g; });
  return *this;
}

Selection &Selection::operator-=(const Selection &other)
{
  Combine(*this, other, [](int w, int v) { return std::max(w - v, 0); }, [](bool f, bool g) { return f && !g; });
  return *this;
}

Selection &Selection::operator&=(const Selection &other)
{
  Combine(*this, other, [](int w, int v) { return std::min(w, v); }, [](bool f, bool g) { return f && g; });
  return *this;
}

Selection &Selection::operator|=(const Selection &other)
{
  Combine(*this, other, [](int w, int v) { return std::max(w, v); }, [](bool f, bool g) { return f || g; });
  return *this;
}

void Selection::SelectPointsFromFaces()
{
  Validate();
  for (int32_t i = 0; i < _owner->NFaces(); ++i)
  {
    if (!_faceFlags[i]) continue;
    const FaceRecord &face = _owner->Face(i);
    for (int32_t j = 0; j < face.n; ++j) _weights[face.vs[j].point] = 255;
  }
}

void Selection::SelectFacesFromPoints()
{
  Validate();
  for (int32_t i = 0; i < _owner->NFaces(); ++i)
  {
    if (_faceFlags[i]) continue;
    const FaceRecord &face = _owner->Face(i);
    // A nonzero weight is enough to count as selected, and a face with no points passes too.
    bool all = true;
    for (int32_t j = 0; j < face.n && all; ++j) all = _weights[face.vs[j].point] != 0;
    if (all) _faceFlags[i] = 1;
  }
}

void Selection::WeightedCenter(Vector3P &out) const
{
  Vector3P sum(0, 0, 0);
  int32_t count = 0;
  // A const method cannot refit the array, so only the indices that both sides have are read.
  int32_t n = std::min(_owner->NPoints(), _weights.Size());
  for (int32_t i = 0; i < n; ++i)
  {
    if (!_weights[i]) continue;
    sum += _owner->Point(i).Position() * (_weights[i] / 255.0f);
    ++count;
  }
  // With nothing selected the centre is 0 / 0 in every component, as callers expect.
  float c = float(count);
  out = Vector3P(sum.x / c, sum.y / c, sum.z / c);
}

void Selection::Save(std::ostream &out)
{
  ModelIo::ByteWriter writer(out);
  Save(writer);
}

void Selection::Save(ModelIo::ByteWriter &out)
{
  Validate();
  const int32_t n = _weights.Size();
  char *to = out.Room(size_t(n));
  const uint8_t *from = _weights.Data();
  // Weights are stored negated modulo 256: 255 is written as 1, 100 as 156, and 0 stays 0. Load
  // negates again, which restores them.
  for (int32_t i = 0; i < n; ++i) to[i] = char(uint8_t(-from[i]));
  out.Commit(size_t(n));
  out.Write(_faceFlags.Data(), size_t(_faceFlags.Size()));
}

bool Selection::Load(int32_t nPoints, std::istream &in, int32_t nFaces, int32_t skip)
{
  ModelIo::ByteReader reader(in);
  return Load(nPoints, reader, nFaces, skip);
}

bool Selection::Load(int32_t nPoints, ModelIo::ByteReader &in, int32_t nFaces, int32_t skip)
{
  if (nPoints < 0 || nFaces < 0 || skip < 0) return false;
  ValidatePoints(nPoints);
  ValidateFaces(nFaces);
  // Taken after the resize and captured by reference, so that each piece continues where the last
  // one ended.
  uint8_t *weight = _weights.Data();
  bool read = in.Pieces(uint64_t(nPoints), [&weight](const char *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) weight[i] = uint8_t(-uint8_t(bytes[i]));
    weight += n;
  });
  return read && in.Read(_faceFlags.Data(), size_t(nFaces)) && in.Skip(uint64_t(skip));
}
