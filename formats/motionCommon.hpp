// What the motion imports (BVH, ASF/AMC, the animation text format, SDA) share: bone
// meshes, the joint box, the rest phase and frame phases of a level, the text cursor
// they read with and the whole-file read.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "model/objectData.hpp"
#include "tools/shape/primitive.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Motion
{
// The rest phase of an imported motion lies before the animation.
inline constexpr float RestTime = -0.5f;

// Reads a whole file (Windows path form); false when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const char *path, std::string &out);

// 1 + the line feeds before pos.
int32_t LineAt(const char *data, size_t size, size_t pos);

// Row vector times matrix: (p, 1) x m.
inline Vector3P Transform(const G3dMatrix &m, const Vector3P &p)
{
  return Vector3P(p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
                  p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
                  p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2));
}
// The rotation matrices of the base library about axis 0 (x), 1 (y) or 2 (z).
G3dMatrix Rotation(int32_t axis, float angle);
G3dMatrix Translation(float x, float y, float z);
G3dMatrix Identity();
inline G3dMatrix operator*(const G3dMatrix &a, const G3dMatrix &b)
{
  G3dMatrix out;
  g3dMatrixMultiply(a, b, out);
  return out;
}

// The pyramid of a bone along direction d (any length) of length a, apex at a x d/|d|, its
// square base of half-diagonal a/5 around the origin; the cross directions are taken from
// the longer of d x X and d x Y, so every direction has them. Nothing when |a| < 0.00001.
void CreateBoneMesh(ObjectData &level, const Vector3P &d, float a);
// The skeleton-format pyramid: the same shape with its own face order, the cross direction
// taken from v x X (from v x Y when v lies along X, where the first vanishes).
void CreateASFBoneMesh(ObjectData &level, const Vector3P &v, float a);
// The primitive of a joint or marker box: one segment per axis, the edge length on every
// axis, centred (CreatePrimitive under the identity puts it on the origin).
PrimitiveParams JointBox(float edge);

// The index of the phase at RestTime; when there is none, one is added holding the current
// points and made current. Phases stay sorted by time.
int32_t FindOrAddRestPhase(ObjectData &level);
// Adds a phase at time whose positions are those of phase source (the current points when
// source is -1), keeps the phases sorted by time and gives its index; -1 when a phase of
// that time exists already.
int32_t AddPhaseFrom(ObjectData &level, float time, int32_t source);
// The same for a time later than every phase's, in constant time (phases sorted): the
// index of the new last phase, -1 when the time is not later.
int32_t AppendPhaseFrom(ObjectData &level, float time, int32_t source);
// The points with a non-zero weight in the named selection (none when it is missing).
void NamedSelPoints(const ObjectData &level, const char *name, std::vector<int32_t> &out);

// A position in a text held in memory; reads past the end see a zero character.
struct TextCursor
{
  const char *data = nullptr;
  size_t size = 0;
  size_t pos = 0;

  bool AtEnd() const { return pos >= size; }
  char Peek() const { return pos < size ? data[pos] : 0; }
  static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  void SkipSpace()
  {
    while (pos < size && IsSpace(data[pos])) ++pos;
  }
  // Skips white space, then takes at most max characters up to the next white space.
  std::string Word(size_t max = 255);
  // The rest of the line (without its line end), the line feed consumed.
  std::string RestOfLine(size_t max);
  // Skips to after the next line feed (or the end).
  void SkipLine();
  int32_t Line() const { return LineAt(data, size, pos); }
};

// The length of the decimal number at text (0 when none), its value in out; the base
// library's grammar, so both builds read the same value.
size_t NumberAt(const char *text, size_t length, float &out);
// The number a word starts with, read by the base library's decimal grammar; false when it
// does not start with one. whole: the word must be nothing but the number.
bool ParseNumber(const std::string &word, float &out, bool whole = false);
} // namespace Motion
