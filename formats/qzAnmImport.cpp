// Reads the animation text format and applies its skeleton and frames to a level.
#include "formats/qzAnmImport.hpp"

#include "base/Strings/numberText.hpp"
#include "formats/motionCommon.hpp"
#include "model/objectData.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

using Motion::operator*;

namespace
{
struct Keyword
{
  const char *word;
  int32_t code;
};
const Keyword Keywords[] = {{"JOINT:", 0},      {"ROOT:", 1},   {"PARENT:", 2}, {"CHANNELS:", 6}, {"TRANSLATE:", 3},
                            {"ORIENT:", 4},     {"SCALE:", 5},  {"FRAME:", 11}, {"END", 7},       {"XSTEP:", 12},
                            {"ZSTEP:", 13}};
const char *const AxisOrders[] = {"XYZ", "YZX", "ZXY", "XZY", "ZYX", "YXZ", "XY", "XZ",
                                  "YX",  "YZ",  "ZX",  "ZY",  "X",   "Z",   "Y"};
const char *const ChannelNames[] = {"tx", "ty", "tz", "rx", "ry", "rz", "sx", "sy", "sz"};

// The values given in letter order, placed on x, y, z; an axis without a letter keeps base.
void AxisOrderValues(const char *order, const float *values, float base, float out[3])
{
  out[0] = out[1] = out[2] = base;
  for (int32_t k = 0; k < 3 && order[k]; ++k) out[order[k] - 'X'] = values[k];
}

// The right-handed rotations of the format as row-vector matrices: about y the base
// library's matrix turns the other way.
G3dMatrix RightHanded(char axis, float degrees)
{
  float a = degrees * 3.1415927f / 180;
  return Motion::Rotation(axis - 'X', axis == 'Y' ? -a : a);
}

// Each letter's rotation is applied after the previous ones.
G3dMatrix AxisOrderRotation(const char *order, const float *values)
{
  G3dMatrix r = Motion::Identity();
  for (int32_t k = 0; k < 3 && order[k]; ++k) r = r * RightHanded(order[k], values[k]);
  return r;
}

int32_t Letter(int32_t channel) { return channel % 3; }
} // namespace

// The last word of the text counts even without white space after it, so a file whose
// last line has no line end (also one that ends with its steps and has no frames) reads.
void CQZANMImport::ReadToken()
{
  Motion::TextCursor text{_data, _size, _pos};
  _text = text.Word(255);
  _pos = text.pos;
  if (_text.empty())
  {
    _code = EndOfFile;
    return;
  }
  for (const Keyword &k : Keywords)
    if (_text == k.word)
    {
      _code = k.code;
      return;
    }
  for (const char *order : AxisOrders)
    if (_text == order)
    {
      _code = AxisOrder;
      return;
    }
  _code = Word;
}

int32_t CQZANMImport::FindBone(const std::string &name) const
{
  for (size_t i = 0; i < _bones.size(); ++i)
    if (_bones[i].name == name) return int32_t(i);
  return -1;
}

int32_t CQZANMImport::CountLinesTo() const { return Motion::LineAt(_data, _size, _pos); }

int32_t CQZANMImport::LoadSkeleton(const char *data, size_t size, int32_t *line)
{
  _data = data;
  _size = size;
  _pos = 0;
  int32_t result = ReadSkeleton();
  if (line) *line = result ? CountLinesTo() : 0;
  return result;
}

int32_t CQZANMImport::LoadFrame(int32_t *line)
{
  int32_t result = ReadFrame();
  if (line) *line = result && result != NoMoreFrames ? CountLinesTo() : 0;
  return result;
}

int32_t CQZANMImport::ReadSkeleton()
{
  _bones.clear();
  _parentNames.clear();
  _bones.reserve(MaxBones);
  _steps = false;
  ReadToken();
  if (_code == EndOfFile) return ReadError;
  // A text that does not open with a bone is no skeleton: saying so here keeps the options
  // dialog and an empty rest phase from coming before the error.
  if (_code != KwJoint && _code != KwRoot) return ExpectJoint;
  while (_code == KwJoint || _code == KwRoot)
    if (int32_t result = ReadBone()) return result;
  if (int32_t result = SortBones()) return result;
  ComputePose(true);
  while (_code == KwXStep || _code == KwZStep)
  {
    bool x = _code == KwXStep;
    ReadToken();
    if (_code == EndOfFile) return ReadError;
    // Read by our decimal grammar, which takes no hexadecimal forms and no "inf".
    float value = 0;
    Motion::ParseNumber(_text, value);
    (x ? _xStep : _zStep) = value;
    ReadToken();
    _steps = true;
  }
  return Ok;
}

int32_t CQZANMImport::ReadBone()
{
  // The table is fixed; a longer skeleton is refused rather than cut.
  if (int32_t(_bones.size()) >= MaxBones) return TooManyBones;
  QZANMBone bone;
  std::string parentName;
  if (int32_t result = ReadBoneBody(bone, parentName)) return result;
  int32_t self = int32_t(_bones.size());
  _bones.push_back(bone);
  ReadToken();
  if (!parentName.empty())
  {
    // A parent may follow its children: the definitions after this one are read until it
    // turns up (each one bounded by the table's size).
    while (FindBone(parentName) < 0)
      if (int32_t result = ReadBone()) return result;
    _bones[size_t(self)].parent = FindBone(parentName);
  }
  return Ok;
}

int32_t CQZANMImport::ReadBoneBody(QZANMBone &bone, std::string &parentName)
{
  if (_code != KwJoint && _code != KwRoot) return ExpectJoint;
  ReadToken();
  if (_code != Word) return ExpectBoneName;
  std::string name = _text;
  ReadToken();
  if (_code == KwParent)
  {
    ReadToken();
    if (_code != KwTranslate && _code != KwOrient && _code != KwScale && _code != KwChannels && _code != KwEnd &&
        _code != EndOfFile)
    {
      parentName = _text;
      ReadToken();
    }
  }
  while (_code != KwEnd)
  {
    if (_code == KwTranslate || _code == KwOrient || _code == KwScale)
    {
      char *order = _code == KwTranslate ? bone.translateOrder : _code == KwOrient ? bone.orientOrder : bone.scaleOrder;
      float *values = _code == KwTranslate ? bone.translate : _code == KwOrient ? bone.orient : bone.scale;
      ReadToken();
      if (_code != AxisOrder) return ExpectAxisOrder;
      std::memset(order, 0, 4);
      std::memcpy(order, _text.data(), _text.size());
      for (size_t k = 0, n = std::strlen(order); k < n; ++k)
      {
        ReadToken();
        if (!Motion::ParseNumber(_text, values[k])) return ExpectReal;
      }
      ReadToken();
    }
    else if (_code == KwChannels)
    {
      int32_t n = 0;
      ReadToken();
      while (_code == Word && n < QZANMBone::MaxChannels)
      {
        int32_t channel = -1;
        for (int32_t c = 0; c < QZANMBone::MaxChannels; ++c)
          if (_text == ChannelNames[c]) channel = c;
        if (channel < 0) return UnknownChannel;
        bone.channels[n++] = channel;
        ReadToken();
      }
      if (n < QZANMBone::MaxChannels) bone.channels[n] = QZANMBone::EndOfChannels;
    }
    else
      return ExpectEntry;
  }
  bone.name = name;
  return Ok;
}

int32_t CQZANMImport::SortBones()
{
  std::vector<QZANMBone> old = _bones;
  std::vector<int32_t> newIndex(old.size(), -1);
  _bones.clear();
  auto place = [&](size_t i) {
    newIndex[i] = int32_t(_bones.size());
    _bones.push_back(old[i]);
    if (old[i].parent >= 0) _bones.back().parent = newIndex[size_t(old[i].parent)];
  };
  for (size_t i = 0; i < old.size(); ++i)
    if (old[i].parent < 0) place(i);
  for (bool changed = true; changed;)
  {
    changed = false;
    for (size_t i = 0; i < old.size(); ++i)
      if (newIndex[i] < 0 && old[i].parent >= 0 && newIndex[size_t(old[i].parent)] >= 0)
      {
        place(i);
        changed = true;
      }
  }
  // Bones whose parents form a cycle are never placed; their pose could not be computed.
  return _bones.size() == old.size() ? Ok : ParentCycle;
}

void CQZANMImport::ComputeBoneLocal(QZANMBone &bone, bool rest)
{
  float s[3], t[3];
  AxisOrderValues(bone.scaleOrder, bone.scale, 1, s);
  G3dMatrix scale;
  g3dMatrixScale(scale, s[0], s[1], s[2]);
  G3dMatrix r = AxisOrderRotation(bone.orientOrder, bone.orient);
  if (rest)
    bone.restOrientation = r;
  else
    r = r * bone.restOrientation;
  AxisOrderValues(bone.translateOrder, bone.translate, 0, t);
  bone.local = scale * r * Motion::Translation(t[0], t[1], t[2]);
}

void CQZANMImport::ComputePose(bool rest)
{
  for (QZANMBone &bone : _bones)
  {
    ComputeBoneLocal(bone, rest);
    bone.global = bone.parent < 0 ? bone.local : bone.local * _bones[size_t(bone.parent)].global;
  }
}

int32_t CQZANMImport::ReadFrame()
{
  if (_code == EndOfFile) return NoMoreFrames;
  if (_code != KwFrame) return ExpectFrame;
  ReadToken();
  float number;
  if (!Motion::ParseNumber(_text, number)) return ExpectInteger;
  for (;;)
  {
    ReadToken();
    if (_code == KwEnd) break;
    if (_text.empty() || _text.back() != ':') return ExpectColon;
    int32_t b = FindBone(_text.substr(0, _text.size() - 1));
    if (b < 0) return UnknownBone;
    if (int32_t result = ReadChannelValues(_bones[size_t(b)])) return result;
  }
  ComputePose(false);
  ReadToken();
  return Ok;
}

int32_t CQZANMImport::ReadChannelValues(QZANMBone &bone)
{
  std::memset(bone.orient, 0, sizeof(bone.orient));
  for (int32_t k = 0; k < QZANMBone::MaxChannels && bone.channels[k] != QZANMBone::EndOfChannels; ++k)
  {
    int32_t channel = bone.channels[k];
    ReadToken();
    float value;
    if (!Motion::ParseNumber(_text, value)) return ExpectReal;
    const char *order = channel < 3 ? bone.translateOrder : channel < 6 ? bone.orientOrder : bone.scaleOrder;
    float *values = channel < 3 ? bone.translate : channel < 6 ? bone.orient : bone.scale;
    const char *slot = std::strchr(order, 'X' + Letter(channel));
    if (!slot) return ChannelMismatch;
    values[slot - order] = value;
  }
  return Ok;
}

void CQZANMImport::BuildSkeletonGeometry(ObjectData &level, float scale, bool invertX, bool invertZ)
{
  level.ClearSelection();
  int32_t n = level.NPoints();
  for (size_t b = 0; b < _bones.size(); ++b)
  {
    for (size_t k = b + 1; k < _bones.size(); ++k)
    {
      if (_bones[k].parent != int32_t(b)) continue;
      const G3dMatrix &local = _bones[k].local;
      Vector3P v(local(3, 0), local(3, 1), local(3, 2));
      float size = v.SquareSize() > MinSquareSizeP ? v.Size() : 0;
      if (size > 0) Motion::CreateBoneMesh(level, v * (1 / size), size);
    }
    Selection *sel = level.GetSelection();
    sel->Validate();
    for (int32_t i = n; i < level.NPoints(); ++i) sel->SetPointWeight(i, 255);
    level.SelectFacesFromPoints();
    level.SaveNamedSel(_bones[b].name.c_str());
    level.ClearSelection();
    n = level.NPoints();
  }
  if (_steps)
  {
    level.SetNamedProp("step", FormatGeneral(scale * (invertZ ? -_zStep : _zStep)));
    level.SetNamedProp("Xstep", FormatGeneral(scale * (invertX ? -_xStep : _xStep)));
  }
}

void CQZANMImport::ApplyFrameToPhase(const ObjectData &level, AnimationPhase &phase, float scale, bool invertX,
                                     bool invertY, bool invertZ) const
{
  phase.Validate(level.NPoints());
  float fx = invertX ? -scale : scale, fy = invertY ? -scale : scale, fz = invertZ ? -scale : scale;
  std::vector<int32_t> points;
  for (const QZANMBone &bone : _bones)
  {
    Motion::NamedSelPoints(level, bone.name.c_str(), points);
    for (int32_t k : points)
    {
      Vector3P g = Motion::Transform(bone.global, level.Point(k).Position());
      phase[k] = Vector3P(g.x * fx, g.y * fy, g.z * fz);
    }
  }
}

const char *CQZANMImport::ErrorText(int32_t code)
{
  switch (code)
  {
  case Ok: return "No errors found";
  case ReadError: return "General read error";
  case ExpectJoint: return "Excepting JOINT: or ROOT: keyword (maybe missing one bone definition)";
  case ExpectBoneName: return "Excepting bone name";
  case ExpectEntry: return "Excepting TRANSLATE or ORIENT or SCALE or CHANNELS or END";
  case ExpectAxisOrder: return "Excepting axis order (eg. 'XYZ' or 'ZYX' etc.)";
  case ExpectReal: return "Excepting real number";
  case UnknownChannel: return "Unknown channel";
  case TooManyBones: return "Maximum bones reached. Number of bones in one skeleton is limited to 256 items. ";
  case ExpectInteger: return "Excepting integer number";
  case UnknownBone: return "Referenced bone has not been defined in skeleton";
  case ChannelMismatch: return "Channel definition mismatch (error in skeleton definition)";
  case NoMoreFrames: return "No more frames (import ok)";
  case ExpectColon: return "Exception ':'";
  case ExpectFrame: return "Excepting FRAME or end of file";
  case ParentCycle: return "The bones' parents form a cycle";
  case NotOpened: return "Unable to open file!";
  default: return "Unspecified error";
  }
}

namespace
{
// Replaces the phase at the time, or adds it; the phases stay sorted.
void StorePhase(ObjectData &level, const AnimationPhase &phase)
{
  int32_t at = level.AnimationIndex(phase.GetTime());
  if (at >= 0)
  {
    level.GetAnimation(at)->Values() = phase.Values();
    if (at == level.CurrentAnimation()) level.GetAnimation(at)->ApplyTo(&level);
    return;
  }
  level.AddAnimation(phase);
  level.SortAnimations();
}
} // namespace

int32_t ImportQZANM(ObjectData &level, const char *data, size_t size, const QZANMImportOptions &options, int32_t *line)
{
  CQZANMImport reader;
  int32_t result = reader.LoadSkeleton(data, size, line);
  if (result) return result;
  ObjectData skeleton;
  reader.BuildSkeletonGeometry(skeleton, options.masterScale, options.invertX, options.invertZ);
  level.Merge(skeleton);
  auto apply = [&](float time) {
    AnimationPhase phase(&level);
    phase.SetTime(time);
    phase.SetFromPoints();
    reader.ApplyFrameToPhase(level, phase, options.masterScale, options.invertX, options.invertY, options.invertZ);
    StorePhase(level, phase);
  };
  apply(Motion::RestTime);
  for (int32_t frame = 0;; ++frame)
  {
    result = reader.LoadFrame(line);
    if (result) break;
    apply(float(frame));
  }
  return result == CQZANMImport::NoMoreFrames ? CQZANMImport::Ok : result;
}
