#include "model/rtm.hpp"

#include "base/Common/pathname.hpp"
#include "base/Common/progressBar.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
void IgnoreBoneWarning(const char *) {}

constexpr char Signature0101[8] = {'R', 'T', 'M', '_', '0', '1', '0', '1'};
constexpr char Signature0100[8] = {'R', 'T', 'M', '_', '0', '1', '0', '0'};
// Per frame: the time, then per bone a name and twelve floats.
constexpr uint64_t FrameHeadBytes = 4;
constexpr uint64_t RecordBytes = RtmName::Size + 12 * 4;

// Writes an RTM file or its text listing, field by field, in the bytes the Windows
// program writes: little-endian binary fields, or text lines ended by CR LF.
class RtmWriter
{
  std::ofstream _out;
  bool _text;

  void Bytes(const void *data, size_t n) { _out.write(static_cast<const char *>(data), std::streamsize(n)); }
  void U32(uint32_t value)
  {
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Bytes(bytes, 4);
  }
  void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
  // A float as the standard stream writes it by default: six significant digits.
  void Number(float value)
  {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%g", double(value));
    Bytes(text, size_t(n));
  }
  void Text(const char *text) { Bytes(text, std::strlen(text)); }
  void EndLine() { Bytes("\r\n", 2); }
  void Name(const char *name)
  {
    char field[RtmName::Size] = {};
    std::strncpy(field, name, RtmName::Size - 1);
    Bytes(field, sizeof field);
  }

public:
  RtmWriter(const char *path, bool text)
      : _out(Platform::NativePath(path), std::ios::binary | std::ios::out | std::ios::trunc), _text(text)
  {
  }
  bool IsOpen() const { return _out.is_open(); }

  void Header(float xStep, float yStep, float zStep)
  {
    if (_text)
    {
      const char *labels[3] = {"XStep length=", "YStep length=", "ZStep length="};
      float steps[3] = {xStep, yStep, zStep};
      for (int i = 0; i < 3; ++i) Text(labels[i]), Number(steps[i]), EndLine();
      return;
    }
    Bytes(Signature0101, 8);
    F32(xStep), F32(yStep), F32(zStep);
  }
  void Counts(uint32_t frames, uint32_t bones)
  {
    if (!_text) U32(frames), U32(bones);
  }
  void BoneName(const char *name)
  {
    if (_text)
      Text(name), EndLine();
    else
      Name(name);
  }
  void FrameTime(float time)
  {
    if (_text)
      Text("Key "), Number(time), EndLine();
    else
      F32(time);
  }
  void Record(const char *name, const Matrix4P &m)
  {
    if (_text)
    {
      Text(name), Text("={");
      for (int i = 0; i < 12; ++i) Number(m.Element(i)), Text(",");
      Text("};"), EndLine();
      return;
    }
    Name(name);
    for (int i = 0; i < 12; ++i) F32(m.Element(i));
  }
  // Closing flushes what is buffered: a full disk shows only then.
  bool Close()
  {
    _out.close();
    return !_out.fail();
  }
};

// Reads the fields of a byte range; every read past the end fails and leaves the
// reader failed.
class ByteReader
{
  const uint8_t *_at;
  const uint8_t *_end;

public:
  ByteReader(const uint8_t *data, size_t size) : _at(data), _end(data + size) {}
  uint64_t Remaining() const { return uint64_t(_end - _at); }
  bool Bytes(void *out, size_t n)
  {
    if (Remaining() < n) return false;
    std::memcpy(out, _at, n);
    _at += n;
    return true;
  }
  bool U32(uint32_t &value)
  {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool F32(float &value)
  {
    uint32_t bits;
    if (!U32(bits)) return false;
    value = std::bit_cast<float>(bits);
    return true;
  }
  bool Name(RtmName &name)
  {
    if (!Bytes(name.text, RtmName::Size)) return false;
    name.text[RtmName::Size] = 0;
    return true;
  }
};

float PropertyNumber(const ObjectData &level, const char *name, bool &present)
{
  const char *value = level.GetNamedProp(name);
  present = value != nullptr;
  return present ? float(LeadingDecimal(value)) : 0.0f;
}
} // namespace

BoneWarningFunction BoneWarningHook = IgnoreBoneWarning;

bool IsBoneName(const char *name)
{
  char c = name[0];
  return c != '*' && c != '-' && c != '.' && c != '!';
}

bool FindBoneReference(const NamedSelection &bone, const AnimationPhase &reference, BoneReference &out)
{
  AutoArray<int32_t> points;
  int32_t n = std::min(bone.PointCount(), reference.Size());
  for (int32_t i = 0; i < n; ++i)
    if (bone.PointSelected(i)) points.Add(i);
  int32_t count = points.Size();

  // Every ordered quadruple of different points, origin first: the best frame is the
  // least flat one whose legs are the least alike. Unit vectors from the origin are
  // made once per origin.
  AutoArray<Vector3P> legs;
  legs.Resize(count);
  float best = 1e10f;
  int32_t found[4] = {-1, -1, -1, -1};
  bool done = false;
  for (int32_t i = 0; i < count && !done; ++i)
  {
    const Vector3P &origin = reference[points[i]];
    for (int32_t k = 0; k < count; ++k) legs[k] = (reference[points[k]] - origin).Normalized();
    for (int32_t j = 0; j < count && !done; ++j)
    {
      if (j == i) continue;
      const Vector3P &e1 = legs[j];
      for (int32_t k = 0; k < count && !done; ++k)
      {
        if (k == i || k == j) continue;
        const Vector3P &e2 = legs[k];
        float d12 = e1.Dot(e2);
        for (int32_t l = 0; l < count; ++l)
        {
          if (l == i || l == j || l == k) continue;
          const Vector3P &e3 = legs[l];
          Vector3P normal = e2.CrossProduct(e3).Normalized();
          float flatness = 1 - std::fabs(normal.Dot(e1));
          if (!std::isfinite(flatness)) continue;
          float score = flatness + std::max(d12, std::max(e1.Dot(e3), e2.Dot(e3)));
          // An exactly orthogonal frame scores 0 and is never taken.
          if (!(score > 0 && score < best)) continue;
          best = score;
          found[0] = i, found[1] = j, found[2] = k, found[3] = l;
          if (score < 0.1f)
          {
            done = true;
            break;
          }
        }
      }
    }
  }
  if (found[0] >= 0 && best <= 0.8f)
  {
    for (int32_t m = 0; m < 4; ++m) out.points[m] = points[found[m]];
    return true;
  }
  for (int32_t &p : out.points) p = -1;
  BoneWarningHook(bone.Name());
  return false;
}

int32_t FindAllBoneReferences(const ObjectData &level, const AnimationPhase &reference, BoneReference *out)
{
  int32_t n = 0;
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
  {
    const NamedSelection *bone = level.GetNamedSelConst(slot);
    if (!bone || !IsBoneName(bone->Name())) continue;
    BoneReference &found = out[n++];
    found.slot = slot;
    FindBoneReference(*bone, reference, found);
  }
  return n;
}

void ComputeBoneMatrix(Matrix4P &out, const BoneReference &bone, const AnimationPhase &frame,
                       const AnimationPhase &reference)
{
  if (!bone.IsFound())
  {
    out = M4IdentityP;
    return;
  }
  // Unknowns: row c of the orientation and component c of the translation at 4c..4c+3.
  // Equation 3m + c: that row applied to reference point m, plus the translation, gives
  // component c of point m in the frame.
  constexpr int N = 12;
  double a[N][N] = {}, x[N];
  for (int m = 0; m < 4; ++m)
  {
    const Vector3P &from = reference[bone.points[m]];
    const Vector3P &to = frame[bone.points[m]];
    for (int c = 0; c < 3; ++c)
    {
      double *row = a[3 * m + c] + 4 * c;
      row[0] = from.x, row[1] = from.y, row[2] = from.z, row[3] = 1;
      x[3 * m + c] = to[c];
    }
  }
  // Gauss-Jordan with partial pivoting. The inverse is the product of the row
  // operations, so they are applied to the right-hand side at once: the same result as
  // multiplying by the inverse, with fewer roundings. A column without a usable pivot
  // ends the elimination, and the inverse is taken as far as it got.
  for (int col = 0; col < N; ++col)
  {
    int pivot = -1;
    double largest = 0;
    for (int r = col; r < N; ++r)
      if (std::fabs(a[r][col]) > largest) largest = std::fabs(a[r][col]), pivot = r;
    if (pivot < 0) break;
    if (pivot != col)
    {
      for (int k = 0; k < N; ++k) std::swap(a[pivot][k], a[col][k]);
      std::swap(x[pivot], x[col]);
    }
    double scale = 1 / a[col][col];
    for (int k = 0; k < N; ++k) a[col][k] *= scale;
    x[col] *= scale;
    for (int r = 0; r < N; ++r)
    {
      double f = a[r][col];
      if (r == col || f == 0) continue;
      for (int k = 0; k < N; ++k) a[r][k] -= f * a[col][k];
      x[r] -= f * x[col];
    }
  }
  for (int c = 0; c < 3; ++c)
  {
    for (int k = 0; k < 3; ++k) out.Set(c, k) = float(x[4 * c + k]);
    out.Position()[c] = float(x[4 * c + 3]);
  }
}

int32_t ObjectData::ExportRTM(const char *path, float zStep, float xStep)
{
  int32_t n = _phases.Size();
  if (n < 2) return -2;
  ValidatePhases();
  RtmWriter out(path, CompareNoCaseAscii(Pathname::GetExtensionFromPath(path), ".txt") == 0);
  if (!out.IsOpen()) return -1;
  out.Header(xStep, 0, zStep);

  const AnimationPhase &reference = *_phases[0];
  AutoArray<BoneReference> bones;
  bones.Resize(MaxNamedSel);
  int32_t nBones = FindAllBoneReferences(*this, reference, bones.Data());
  out.Counts(uint32_t(n - 1), uint32_t(nBones));
  for (int32_t b = 0; b < nBones; ++b) out.BoneName(NamedSelName(bones[b].slot));

  ProgressBar<int> progress(n);
  for (int32_t i = 1; i < n; ++i)
  {
    progress.AdvanceNext(1);
    const AnimationPhase &frame = *_phases[i];
    out.FrameTime(frame.GetTime());
    for (int32_t b = 0; b < nBones; ++b)
    {
      Matrix4P m;
      ComputeBoneMatrix(m, bones[b], frame, reference);
      out.Record(NamedSelName(bones[b].slot), m);
    }
  }
  return out.Close() ? 0 : -1;
}

int32_t ExportRTMWithSteps(const char *selection, const ObjectData &level, const char *path)
{
  ObjectData copy(level);
  bool hasStep, hasXStep;
  float step = PropertyNumber(copy, "Step", hasStep);
  float xStep = PropertyNumber(copy, "XStep", hasXStep);
  if (selection && *selection && copy.FindNamedSel(selection) >= 0)
  {
    // Put back the steps that an earlier import or export took out, then measure.
    if (hasStep) copy.RemoveAnimationStep(Vector3P(0, 0, -step));
    if (hasXStep) copy.RemoveAnimationStep(Vector3P(-xStep, 0, 0));
    Vector3P v = copy.ComputeAnimationStep(selection);
    copy.RemoveAnimationStep(Vector3P(0, 0, v.z));
    copy.RemoveAnimationStep(Vector3P(v.x, 0, 0));
    return copy.ExportRTM(path, v.z, v.x);
  }
  return copy.ExportRTM(path, step, xStep);
}

bool ReadRtm(const uint8_t *data, size_t size, RtmAnimation &out)
{
  ByteReader in(data, size);
  char signature[8];
  if (!in.Bytes(signature, 8)) return false;
  out = RtmAnimation();
  if (std::memcmp(signature, Signature0101, 8) == 0)
  {
    if (!in.F32(out.stepX) || !in.F32(out.stepY) || !in.F32(out.stepZ)) return false;
  }
  else if (std::memcmp(signature, Signature0100, 8) == 0)
  {
    if (!in.F32(out.stepZ)) return false;
  }
  else
    return false;
  uint32_t nFrames, nBones;
  if (!in.U32(nFrames) || !in.U32(nBones)) return false;

  // The counts must fit the bytes that follow, and the records the arrays.
  uint64_t remaining = in.Remaining();
  if (uint64_t(nBones) * RtmName::Size > remaining) return false;
  remaining -= uint64_t(nBones) * RtmName::Size;
  uint64_t frameBytes = FrameHeadBytes + uint64_t(nBones) * RecordBytes;
  if (nFrames > remaining / frameBytes) return false;
  if (uint64_t(nFrames) * nBones > uint64_t(INT32_MAX)) return false;

  out.bones.Resize(int32_t(nBones));
  for (RtmName &name : out.bones) in.Name(name);
  out.times.Resize(int32_t(nFrames));
  out.records.Resize(int32_t(nFrames * nBones));
  RtmRecord *record = out.records.Data();
  for (float &time : out.times)
  {
    in.F32(time);
    // Phases are ordered and matched by time; a time that is not a number has no place.
    if (std::isnan(time)) return false;
    for (uint32_t b = 0; b < nBones; ++b, ++record)
    {
      in.Name(record->name);
      for (int i = 0; i < 12; ++i) in.F32(record->matrix.Element(i));
    }
  }
  return true;
}

void ApplyRtm(ObjectData &level, const RtmAnimation &animation)
{
  if (level.NAnimations() > 0)
  {
    if (level.CurrentAnimation() != 0) level.UseAnimation(0);
    level.SetDirty();
    level.DeleteAllAnimations();
  }

  int32_t nBones = animation.bones.Size();
  AutoArray<int32_t> boneSlots;
  boneSlots.Resize(nBones);
  bool isBone[ObjectData::MaxNamedSel] = {};
  for (int32_t b = 0; b < nBones; ++b)
  {
    boneSlots[b] = level.FindNamedSel(animation.bones[b].text);
    if (boneSlots[b] >= 0) isBone[boneSlots[b]] = true;
  }

  // Each point's bones in slot order with weights that sum to 1; the lists of all
  // points one after the other, point i's from start[i] to start[i + 1].
  struct Influence
  {
    int32_t slot;
    float weight;
  };
  int32_t nPoints = level.NPoints();
  AutoArray<Influence> influences;
  AutoArray<int32_t> start;
  start.Resize(nPoints + 1);
  for (int32_t i = 0; i < nPoints; ++i)
  {
    start[i] = influences.Size();
    float sum = 0;
    for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
    {
      if (!isBone[slot]) continue;
      uint8_t w = level.GetNamedSelConst(slot)->PointWeight(i);
      if (w == 0) continue;
      influences.Add(Influence{slot, w / 255.0f});
      sum += w / 255.0f;
    }
    for (int32_t k = start[i]; k < influences.Size(); ++k) influences[k].weight /= sum;
  }
  start[nPoints] = influences.Size();

  AnimationPhase rest(&level);
  rest.Redefine(&level);
  rest.SetTime(-0.5f);
  level.AddAnimation(rest);

  AutoArray<Matrix4P> matrices;
  matrices.Resize(ObjectData::MaxNamedSel);
  const RtmRecord *record = animation.records.Data();
  for (float time : animation.times)
  {
    AnimationPhase phase(rest);
    phase.SetTime(time);
    for (Matrix4P &m : matrices) m = M4ZeroP;
    for (int32_t b = 0; b < nBones; ++b, ++record)
    {
      // Frames list the header's bones in its order; other names are looked up.
      int32_t slot = std::strcmp(record->name.text, animation.bones[b].text) == 0 ? boneSlots[b]
                                                                                  : level.FindNamedSel(record->name.text);
      if (slot >= 0) matrices[slot] = record->matrix;
    }
    for (int32_t i = 0; i < nPoints; ++i)
    {
      if (start[i] == start[i + 1]) continue;
      Vector3P sum;
      for (int32_t k = start[i]; k < start[i + 1]; ++k)
        sum += matrices[influences[k].slot].TransformPoint(rest[i]) * influences[k].weight;
      phase[i] = sum;
    }
    level.AddAnimation(phase);
  }

  char text[51];
  std::snprintf(text, sizeof text, "%f", double(animation.stepZ));
  level.SetNamedProp("step", text);
  std::snprintf(text, sizeof text, "%f", double(animation.stepX));
  level.SetNamedProp("xStep", text);
  if (level.NAnimations() > 0) level.UseAnimation(0);
}

bool ReadRtmFile(const char *path, RtmAnimation &out)
{
  std::ifstream in(Platform::NativePath(path), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  std::string bytes(size_t(size), '\0');
  if (!in.read(bytes.data(), size)) return false;
  return ReadRtm(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out);
}

int32_t ObjectData::ImportRTM(const char *path)
{
  RtmAnimation animation;
  if (!ReadRtmFile(path, animation)) return -1;
  ApplyRtm(*this, animation);
  return 0;
}
