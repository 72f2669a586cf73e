// Bone meshes, phases and the text cursor of the motion imports.
#include "formats/motionCommon.hpp"

#include "base/Strings/leadingDecimal.hpp"
#include "formats/decimalNumber.hpp"
#include "platform/fileIo.hpp"

#include <cstdint>
#include <fstream>

namespace Motion
{
bool ReadWholeFile(const char *path, std::string &out)
{
  // Opened at its end, the file gives its size through tellg, and binary mode keeps that equal to
  // the bytes read. An empty file succeeds with an empty string.
  std::ifstream in(Platform::NativePath(path), std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0 || uint64_t(size) > SIZE_MAX / 2) return false;
  out.resize(size_t(size));
  in.seekg(0);
  return bool(in.read(out.data(), std::streamsize(size)));
}

int32_t LineAt(const char *data, size_t size, size_t pos)
{
  // A position past the end counts the whole text, so the loop never reads beyond data.
  if (pos > size) pos = size;
  int32_t line = 1;
  for (size_t i = 0; i < pos; ++i)
    if (data[i] == '\n') ++line;
  return line;
}

G3dMatrix Identity()
{
  G3dMatrix m;
  g3dMatrixIdentity(m);
  return m;
}

G3dMatrix Translation(float x, float y, float z)
{
  G3dMatrix m;
  g3dMatrixTranslation(m, x, y, z);
  return m;
}

G3dMatrix Rotation(int32_t axis, float angle)
{
  G3dMatrix m;
  if (axis == 0)
    g3dMatrixRotationX(m, angle);
  else if (axis == 1)
    g3dMatrixRotationY(m, angle);
  else
    g3dMatrixRotationZ(m, angle);
  return m;
}

namespace
{
// Corners are offsets from first, the index of P0. Each corner uses normal 0, which
// AddPyramidPoints makes sure exists.
void AddFace(ObjectData &level, int32_t first, std::initializer_list<int32_t> corners, uint32_t flags)
{
  FaceRecord &face = level.Face(level.NewFace());
  face.n = int32_t(corners.size());
  int32_t k = 0;
  for (int32_t c : corners) face.vs[k++] = FaceVertex{first + c, 0};
  face.flags = flags;
}

// P0 = -F o, P1 = a u, P2 = F o, P3 = F s, P4 = -F s.
int32_t AddPyramidPoints(ObjectData &level, const Vector3P &u, const Vector3P &o, const Vector3P &s, float a)
{
  float f = a / 5;
  int32_t first = level.ReservePoints(5);
  const Vector3P at[5] = {o * -f, u * a, o * f, s * f, s * -f};
  for (int32_t k = 0; k < 5; ++k) level.Point(first + k) = PointRecord(at[k]);
  if (level.NNormals() == 0) level.NewNormal();
  return first;
}
} // namespace

void CreateBoneMesh(ObjectData &level, const Vector3P &d, float a)
{
  if (std::fabs(a) < 0.00001f) return;
  Vector3P u = d.Normalized();
  Vector3P ox = u.CrossProduct(Vector3P(1, 0, 0)), oy = u.CrossProduct(Vector3P(0, 1, 0));
  // For a unit u the two squared lengths add up to at least 1, so the longer is at least 0.5 and
  // can be normalized without trouble. With u along X, ox vanishes and oy has length 1.
  Vector3P o = (ox.SquareSize() >= oy.SquareSize() ? ox : oy).Normalized();
  Vector3P s = u.CrossProduct(o).Normalized();
  int32_t p = AddPyramidPoints(level, u, o, s, a);
  AddFace(level, p, {0, 1, 4}, 0x1000);
  AddFace(level, p, {1, 2, 4}, 0);
  AddFace(level, p, {1, 3, 2}, 0);
  AddFace(level, p, {0, 3, 1}, 0);
  // P0 and P2 are opposite corners of the base, as are P3 and P4, so the order 0, 4, 2, 3 walks
  // round the square without crossing it.
  AddFace(level, p, {0, 4, 2, 3}, 0);
}

void CreateASFBoneMesh(ObjectData &level, const Vector3P &v, float a)
{
  Vector3P o = v.CrossProduct(Vector3P(1, 0, 0));
  if (o.SquareSize() <= MinSquareSizeP) o = v.CrossProduct(Vector3P(0, 1, 0));
  o = o.Normalized();
  Vector3P s = v.CrossProduct(o).Normalized();
  // Here v goes in unnormalized, so the apex lies at a x v and the height is a only for a unit v;
  // the base still measures a/5.
  int32_t p = AddPyramidPoints(level, v, o, s, a);
  // Each face runs round the opposite way to its counterpart in CreateBoneMesh.
  AddFace(level, p, {0, 4, 1}, 0x1000);
  AddFace(level, p, {1, 4, 2}, 0);
  AddFace(level, p, {1, 2, 3}, 0);
  AddFace(level, p, {0, 1, 3}, 0);
  AddFace(level, p, {0, 3, 2, 4}, 0);
}

PrimitiveParams JointBox(float edge)
{
  PrimitiveParams box;
  box.kind = PrimitiveBox;
  box.sizeX = box.sizeY = box.sizeZ = edge;
  return box;
}

int32_t FindOrAddRestPhase(ObjectData &level)
{
  int32_t rest = level.AnimationIndex(RestTime);
  if (rest >= 0) return rest;
  rest = AddPhaseFrom(level, RestTime, -1);
  level.RedefineAnimation(rest);
  return rest;
}

namespace
{
// Fills a phase built for this level before it is added: with the positions of phase source, or
// with the level's current points when source is negative.
void StartPhase(ObjectData &level, AnimationPhase &phase, float time, int32_t source)
{
  phase.SetTime(time);
  if (source >= 0)
    phase.Values() = level.GetAnimation(source)->Values();
  else
    phase.Redefine(&level);
}
} // namespace

int32_t AddPhaseFrom(ObjectData &level, float time, int32_t source)
{
  AnimationPhase phase(&level);
  StartPhase(level, phase, time, source);
  if (!level.AddAnimation(phase)) return -1;
  // Sorting can move the new phase, so its index is looked up again by time. Adding -0.5 to phases
  // at 0 and 1 gives index 0 and shifts the others to 1 and 2, so indices a caller held before may
  // be stale.
  level.SortAnimations();
  return level.AnimationIndex(time);
}

int32_t AppendPhaseFrom(ObjectData &level, float time, int32_t source)
{
  bool added;
  // An existing source phase is passed on directly; a temporary one is built only for the current
  // points.
  if (source >= 0)
    added = level.AppendAnimation(*level.GetAnimation(source), time);
  else
  {
    AnimationPhase phase(&level);
    StartPhase(level, phase, time, source);
    added = level.AppendAnimation(phase, time);
  }
  return added ? level.NAnimations() - 1 : -1;
}

void NamedSelPoints(const ObjectData &level, const char *name, std::vector<int32_t> &out)
{
  out.clear();
  int32_t found = level.FindNamedSel(name);
  if (found < 0) return;
  const NamedSelection &sel = *level.GetNamedSelConst(found);
  // The smaller count keeps both the selection lookups and the indices handed out within range.
  int32_t n = std::min(sel.PointCount(), level.NPoints());
  for (int32_t i = 0; i < n; ++i)
    if (sel.PointSelected(i)) out.push_back(i);
}

// Line ends count as white space, so a word may come from a later line. A longer word is split,
// not dropped: "abcdef" with max 4 gives "abcd", and the next call "ef".
std::string TextCursor::Word(size_t max)
{
  SkipSpace();
  size_t from = pos;
  while (pos < size && pos - from < max && !IsSpace(data[pos])) ++pos;
  return std::string(data + from, pos - from);
}

std::string TextCursor::RestOfLine(size_t max)
{
  size_t from = pos;
  while (pos < size && data[pos] != '\n') ++pos;
  size_t end = pos;
  if (pos < size) ++pos;
  if (end > from && data[end - 1] == '\r') --end;
  // The cursor has already passed the line, so text cut off here is lost to later reads, unlike in
  // Word.
  if (end - from > max) end = from + max;
  return std::string(data + from, end - from);
}

void TextCursor::SkipLine()
{
  while (pos < size && data[pos] != '\n') ++pos;
  if (pos < size) ++pos;
}

size_t NumberAt(const char *text, size_t length, float &out)
{
  size_t n = DecimalNumber::Prefix(text, length, true);
  // The copy ends the number with a zero, which text itself need not have. Without a number, out
  // keeps its old value.
  if (n) out = float(LeadingDecimal(std::string(text, n).c_str()));
  return n;
}

bool ParseNumber(const std::string &word, float &out, bool whole)
{
  size_t n = NumberAt(word.data(), word.size(), out);
  // "1.5x" passes as 1.5 unless whole is set, since 3 of its 4 characters are the number; out is
  // written even when whole makes the result false.
  return n && (!whole || n == word.size());
}
} // namespace Motion
