// Reads BVH hierarchy-and-motion text and places bone meshes in a rest phase and one phase
// per frame.
#include "formats/bvhImport.hpp"

#include "base/Strings/asciiCase.hpp"
#include "formats/motionCommon.hpp"
#include "model/objectData.hpp"

#include <climits>
#include <cmath>
#include <cstdio>

using Motion::operator*;

namespace
{
// A word's index here is its Token value, so the order has to match the enum in the header: "{" at
// index 17 is TokOpen. ReadJoint also relies on the six channel names standing together.
const char *const Keywords[] = {"HIERARCHY", "ROOT",      "OFFSET",    "CHANNELS",  "JOINT",  "Xposition", "Yposition",
                                "Zposition", "Zrotation", "Xrotation", "Yrotation", "MOTION", "Frames:",   "Frame",
                                "Time:",     "End",       "Site",      "{",         "}"};
// Channel codes of the tokens Xposition .. Yrotation.
const int32_t ChannelOfToken[] = {BVHJoint::XPosition, BVHJoint::YPosition, BVHJoint::ZPosition,
                                  BVHJoint::ZRotation, BVHJoint::XRotation, BVHJoint::YRotation};
} // namespace

// Reads one word into _text and classifies it in _token, with a number's value in _number. The
// parser works with this one token of lookahead: _pos already stands past the word, where ReadName
// or the next call goes on.
void CBVHImport::ReadToken()
{
  Motion::TextCursor text{_data, _size, _pos};
  _text = text.Word(255);
  _pos = text.pos;
  if (_text.empty())
  {
    _token = TokEndOfFile;
    return;
  }
  // Keywords begin with a letter or a brace; frame data is numbers.
  char first = _text[0];
  // Testing the first character spares the frame values, the bulk of a motion file, the comparison
  // with the whole keyword table.
  if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.')
  {
    _token = Motion::ParseNumber(_text, _number) ? TokNumber : TokWord;
    return;
  }
  for (int32_t k = 0; k < int32_t(std::size(Keywords)); ++k)
    if (CompareNoCaseAscii(_text.c_str(), Keywords[k]) == 0)
    {
      _token = k;
      return;
    }
  _token = Motion::ParseNumber(_text, _number) ? TokNumber : TokWord;
}

// Takes the text up to the next "{" as a name, so names may hold spaces or equal a keyword: "Left
// Hip" followed by a brace on the next line gives "Left Hip". The brace stays unread for
// ReadJoint. At 1023 characters the name is cut, and the rest of it then meets ReadJoint's brace
// check.
void CBVHImport::ReadName()
{
  while (_pos < _size && Motion::TextCursor::IsSpace(_data[_pos])) ++_pos;
  size_t from = _pos;
  while (_pos < _size && _data[_pos] != '{' && _pos - from < 1023) ++_pos;
  size_t end = _pos;
  while (end > from && Motion::TextCursor::IsSpace(_data[end - 1])) --end;
  _text.assign(_data + from, end - from);
  _token = TokWord;
}

int32_t CBVHImport::Load(const char *data, size_t size, int32_t *line)
{
  _data = data;
  _size = size;
  _pos = 0;
  _joints.clear();
  // ReadMotion only ever sets this to true, so a reader used twice would keep the earlier file's
  // answer without the reset.
  _zTop = false;
  _flags = 0;
  int32_t result = Parse();
  // _pos is past the lookahead token, so the line reported is where that token ended. A callback's
  // non-zero result gets a line in the same way.
  if (line) *line = result ? Motion::LineAt(data, size, _pos) : 0;
  return result;
}

int32_t CBVHImport::LoadFile(const char *path, int32_t *line)
{
  if (line) *line = 0;
  std::string data;
  if (!Motion::ReadWholeFile(path, data)) return NotOpened;
  return Load(data.data(), data.size(), line);
}

int32_t CBVHImport::Parse()
{
  ReadToken();
  if (_token != TokHierarchy) return ExpectHierarchy;
  ReadToken();
  if (_token != TokRoot) return ExpectRoot;
  ReadName();
  // _text still holds the name from ReadName, and ReadJoint takes it from there. On success the
  // current token is the one after the root's closing brace, so a second ROOT ends in
  // ExpectMotion.
  if (int32_t result = ReadJoint(-1, false)) return result;
  if (_token != TokMotion) return ExpectMotion;
  ReadToken();
  return ReadMotion();
}

// Expects the joint's name in _text and its opening brace as the next token; returns with the
// token after the closing brace current. The joint is appended before its children are read, so a
// parent's index is lower than its children's, which ComputePose, BVHApplyOptions and
// BuildRestMeshes depend on. The joint limit also bounds the recursion.
int32_t CBVHImport::ReadJoint(int32_t parent, bool endSite)
{
  // The table is fixed; a longer skeleton is refused rather than cut.
  if (int32_t(_joints.size()) >= MaxJoints) return TooManyJoints;
  // The index outlives the recursion; a reference would not, because a child's emplace_back can
  // move the vector.
  int32_t self = int32_t(_joints.size());
  BVHJoint &created = _joints.emplace_back();
  created.name = _text;
  g3dMatrixIdentity(created.local);
  g3dMatrixIdentity(created.global);
  created.parent = parent;
  created.endSite = endSite;
  ReadToken();
  if (_token != TokOpen) return ExpectOpenBrace;
  ReadToken();
  while (_token != TokClose)
  {
    // Fetched again on each pass, since the block before may have been a child that made the
    // vector grow.
    BVHJoint &joint = _joints[size_t(self)];
    switch (_token)
    {
    case TokOffset:
      for (int32_t k = 0; k < 3; ++k)
      {
        ReadToken();
        if (_token != TokNumber) return ExpectFloat;
        joint.offset[k] = _number;
      }
      joint.offset[3] = 1;
      break;
    case TokChannels:
    {
      ReadToken();
      if (_token != TokNumber) return ExpectFloat;
      // Checked before the cast and before the fixed arrays are filled. Written as a negated range
      // so that a NaN fails too; 0 is refused, and 3.7 becomes 3.
      if (!(_number >= 1 && _number <= BVHJoint::MaxChannels)) return IntegerOutOfRange;
      joint.channelCount = int32_t(_number);
      for (int32_t k = 0; k < joint.channelCount; ++k)
      {
        ReadToken();
        // Catches a list shorter than its count: with "CHANNELS 6" and three names, the fourth
        // read meets another keyword. Names beyond the count fall to the default case of the
        // switch.
        if (_token < TokFirstChannel || _token > TokLastChannel) return UnknownChannel;
        // Zrotation is token 8, so entry 3 is taken, which is ZRotation.
        joint.channels[k] = ChannelOfToken[_token - TokFirstChannel];
      }
      break;
    }
    case TokJoint:
      ReadName();
      if (int32_t result = ReadJoint(self, false)) return result;
      continue; // the child read the token after its block
    case TokEnd:
    {
      ReadToken();
      if (_token != TokSite) return ExpectSite;
      char name[32];
      // End Sites have no name in the file. The text position differs for each, which keeps their
      // named selections apart in BuildRestMeshes.
      std::snprintf(name, sizeof(name), "Terminator %lld", static_cast<long long>(_pos));
      _text = name;
      if (int32_t result = ReadJoint(self, true)) return result;
      continue;
    }
    default: return ExpectJointKeyword;
    }
    ReadToken();
  }
  ReadToken();
  return Ok;
}

// Entered with the token after MOTION current. Header entries may come in either order or be
// absent; the first number ends the header and stays in _token as the first value of frame 0.
int32_t CBVHImport::ReadMotion()
{
  if (!_callback) return NoCallback;
  _frameTime = 0.04f;
  // Without a "Frames:" entry the frames run until the text ends.
  _frameCount = INT_MAX;
  while (_token != TokNumber)
  {
    if (_token == TokFrames)
    {
      ReadToken();
      if (_token != TokNumber) return ExpectFloat;
      // Truncated as the file's integer; beyond the int range it stands for "until the end".
      _frameCount = _number < 0 ? 0 : _number < float(INT_MAX) ? int32_t(_number) : INT_MAX;
    }
    else if (_token == TokFrame)
    {
      ReadToken();
      if (_token != TokTime) return ExpectTime;
      ReadToken();
      if (_token != TokNumber) return ExpectFloat;
      _frameTime = _number;
    }
    else
      return ExpectFrames;
    ReadToken();
  }

  int32_t count = int32_t(_joints.size());
  int32_t result = _callback(_joints.data(), count, -2, _frameCount, 0, _user, &_flags);
  // Z on top can be asked for by flag or by result; both have to be known before the first
  // ComputePose, which turns the root accordingly.
  if (_flags & FlagZTop) _zTop = true;
  if (result == NeedZTop)
    _zTop = true;
  else if (result)
    return result;

  // Must follow the setup call, because the callback may have changed the length factors.
  ComputePose(false);
  if ((result = _callback(_joints.data(), count, -1, _frameCount, 0, _user, &_flags))) return result;

  // A skeleton without channels has frames without values: nothing would ever move, and
  // an unbounded frame count would never end, so the rest pose is the whole import.
  int32_t channels = 0;
  for (const BVHJoint &joint : _joints) channels += joint.channelCount;
  if (channels == 0) return Ok;

  // Values are taken in joint order, which is the order of the blocks in the file. Text that ends
  // between frames ends the import with Ok even if "Frames:" promised more; text that ends inside
  // a frame gives ExpectFloat, and that frame never reaches the callback.
  for (int32_t i = 0; i < _frameCount; ++i)
  {
    for (BVHJoint &joint : _joints)
      for (int32_t k = 0; k < joint.channelCount; ++k)
      {
        if (_token != TokNumber) return ExpectFloat;
        joint.values[k] = _number;
        ReadToken();
      }
    ComputePose(true);
    if ((result = _callback(_joints.data(), count, i, _frameCount, float(i) * _frameTime, _user, &_flags)))
      return result;
    if (_token == TokEndOfFile) break;
  }
  return Ok;
}

// One forward pass is enough because parents precede their children. The translation sits in row 3
// of a matrix, and a child's global is its local times the parent's global.
void CBVHImport::ComputePose(bool withChannels)
{
  for (BVHJoint &joint : _joints)
  {
    float f = joint.lengthFactor;
    G3dMatrix local = Motion::Translation(joint.offset[0] * f, joint.offset[1] * f, joint.offset[2] * f);
    if (withChannels)
      for (int32_t k = 0; k < joint.channelCount; ++k)
      {
        float v = joint.values[k];
        // Degrees to radians, used by the rotation channels only: 90 gives about 1.5708.
        float a = v * 3.1415927f / 180;
        switch (joint.channels[k])
        {
        // Position channels add to the offset rather than replace it: offset 10, value 5 and
        // factor 0.1 give 1.5.
        case BVHJoint::XPosition: local(3, 0) += v * f; break;
        case BVHJoint::YPosition: local(3, 1) += v * f; break;
        case BVHJoint::ZPosition: local(3, 2) += v * f; break;
        // Each rotation is multiplied on the left, so the file's channel order matters: Z, X, Y
        // gives Y * X * Z * translation. The Y angle is negated, unlike the other two.
        case BVHJoint::XRotation: local = Motion::Rotation(0, a) * local; break;
        case BVHJoint::YRotation: local = Motion::Rotation(1, -a) * local; break;
        default: local = Motion::Rotation(2, a) * local; break;
        }
      }
    joint.local = local;
    if (joint.parent >= 0)
      joint.global = local * _joints[size_t(joint.parent)].global;
    else
      joint.global = _zTop ? local * Motion::Rotation(0, -1.5707964f) : local;
  }
}

// Results outside the list, such as the -255 of a cancelled dialog, get the default text.
const char *CBVHImport::ErrorText(int32_t code)
{
  switch (code)
  {
  case Ok: return "No errors found";
  case ExpectHierarchy: return "Excepting HIERARCHY keyword";
  case ExpectMotion: return "Excepting MOTION keyword";
  case ExpectRoot: return "Excepting ROOT keyword";
  case ExpectOpenBrace: return "Excepting begin of the block ('{')";
  case ExpectCloseBrace: return "Excepting end of the block ('}')";
  case ExpectJointKeyword: return "Excepting keyword: OFFSET, CHANNELS or JOINT";
  case ExpectFloat: return "Excepting float number";
  case IntegerOutOfRange: return "Integer out of range";
  case UnknownChannel: return "Unknown channel name or list is shorter then specified";
  case NoCallback: return "Internal error: Callback is set to NULL, unable to load motion.";
  case ExpectFrames: return "Exceptiong Frames: or Frame Time: or motion data";
  case ExpectTime: return "Exceptiong 'Time:' word";
  case ExpectSite: return "Exceptiong 'Site' word";
  case NeedZTop: return "Need Z top (not an error)";
  case TooManyJoints: return "Too many joints: a skeleton holds at most 256 (End Sites included)";
  case NotOpened: return "Unable to open file!";
  default: return "User defined error (raised from callback function)";
  }
}

// The editor's callback.

void BVHApplyOptions(BVHJoint *joints, int32_t count, const BVHImportOptions &options)
{
  for (int32_t i = 0; i < count; ++i)
  {
    bool import = size_t(i) < options.import.size() ? options.import[size_t(i)] != 0 : true;
    if (options.excludeTerminators && joints[i].endSite) import = false;
    joints[i].import = import;
    float p = (size_t(i) < options.percent.size() ? options.percent[size_t(i)] : 100.0f) / 100;
    // A parent visited earlier has already put its percentage here, so this multiplies that by the
    // master scale: 50 percent and 0.1 give 0.05. The root has only the master scale. Doing the
    // loop below first, or visiting children before parents, would lose a factor.
    joints[i].lengthFactor *= options.masterScale;
    for (int32_t k = i + 1; k < count; ++k)
      if (joints[k].parent == i) joints[k].lengthFactor = p;
  }
}

namespace
{
float TranslationLength(const G3dMatrix &m) { return Vector3P(m(3, 0), m(3, 1), m(3, 2)).Size(); }

// Writes every imported joint's points, placed by its global matrix, into the phase.
void PlaceJoints(const BVHJoint *joints, int32_t count, const BVHImportTarget &target, int32_t phase)
{
  // Reads the mesh from the level's points and writes the placed result to the phase, so one
  // frame's transform doesn't build on another's.
  ObjectData &level = *target.level;
  AnimationPhase &positions = *level.GetAnimation(phase);
  positions.Validate();
  for (int32_t j = 0; j < count; ++j)
  {
    if (!joints[j].import || size_t(j) >= target.jointPoints.size()) continue;
    for (int32_t k : target.jointPoints[size_t(j)])
    {
      Vector3P p = Motion::Transform(joints[j].global, level.Point(k).Position());
      // The axes are mirrored after the global transform, so the flip acts on the finished pose
      // and not on single joints.
      positions[k] = Vector3P(p.x * float(target.sign[0]), p.y * float(target.sign[1]), p.z * float(target.sign[2]));
    }
  }
}

void BuildRestMeshes(const BVHJoint *joints, int32_t count, BVHImportTarget &target, int32_t rest)
{
  ObjectData &level = *target.level;
  float total = 0;
  for (int32_t j = 0; j < count; ++j) total += TranslationLength(joints[j].local);
  // A fifth of the mean bone length, with joints that are not imported counted too: 4 joints
  // totalling 8 give 0.4.
  float box = total / (5.0f * float(count));

  level.UseAnimation(rest);
  level.ClearSelection();
  target.jointPoints.assign(size_t(count), {});
  for (int32_t j = 0; j < count; ++j)
  {
    if (!joints[j].import) continue;
    level.DeleteNamedSel(joints[j].name.c_str());
    // Geometry added from here on belongs to this joint; the loops below select it by these two
    // starting indices.
    int32_t firstPoint = level.NPoints(), firstFace = level.NFaces();
    bool hasChild = false;
    for (int32_t k = j + 1; k < count; ++k)
      if (joints[k].parent == j)
      {
        hasChild = true;
        Vector3P d(joints[k].offset[0], joints[k].offset[1], joints[k].offset[2]);
        // The offset goes in unscaled and the length scaled: offset (0, 10, 0) with factor 0.05
        // gives length 0.5.
        Motion::CreateBoneMesh(level, d, TranslationLength(joints[k].local));
      }
    // A joint without children, End Sites included, has no bone to draw and gets a box instead.
    if (!hasChild) CreatePrimitive(level, Motion::JointBox(box), Motion::Identity());
    level.ClearSelection();
    Selection *sel = level.GetSelection();
    for (int32_t i = firstPoint; i < level.NPoints(); ++i)
    {
      sel->SetPointWeight(i, 255);
      // Later steps find the points through this list, not through the selection, so joints that
      // share a name still move separately.
      target.jointPoints[size_t(j)].push_back(i);
    }
    for (int32_t i = firstFace; i < level.NFaces(); ++i) sel->SetFaceFlag(i, 1);
    level.SaveNamedSel(joints[j].name.c_str());
    level.ClearSelection();
  }
  level.RedefineAnimation(rest);
  level.UseAnimation(-1);
}
} // namespace

int32_t BVHImportCallback(BVHJoint *joints, int32_t count, int32_t step, int32_t, float, void *user, int32_t *flags)
{
  BVHImportTarget &target = *static_cast<BVHImportTarget *>(user);
  if (step == -2)
  {
    // Ends the parse before the level has been touched.
    if (!target.options) return -255;
    const BVHImportOptions &options = *target.options;
    BVHApplyOptions(joints, count, options);
    *flags = (options.zIsTop ? CBVHImport::FlagZTop : 0) | (options.invertX ? CBVHImport::FlagInvertX : 0) |
             (options.invertY ? CBVHImport::FlagInvertY : 0) | (options.invertZ ? CBVHImport::FlagInvertZ : 0);
    // The reader itself acts only on the Z-top flag; the inversions take effect through these
    // signs in PlaceJoints.
    target.sign[0] = options.invertX ? -1 : 1;
    target.sign[1] = options.invertY ? -1 : 1;
    target.sign[2] = options.invertZ ? -1 : 1;
    return 0;
  }
  ObjectData &level = *target.level;
  // Nothing but this import adds phases meanwhile: the rest phase found once stays found.
  if (target.rest < 0) target.rest = Motion::FindOrAddRestPhase(level);
  int32_t phase = target.rest;
  if (step == -1)
    BuildRestMeshes(joints, count, target, target.rest);
  else
  {
    // Frame 0 goes to phase 1. In a level with 3 phases, frames 0 and 1 reuse phases 1 and 2, and
    // frame 2 is appended. A new phase's time is the last one's plus 1; the frame time passed in
    // is not used.
    phase = step + 1;
    // New frames start from the rest phase, so points outside the skeleton keep their
    // places; they come after every phase, so the phases stay sorted.
    if (phase >= level.NAnimations())
      phase = Motion::AppendPhaseFrom(level, level.GetAnimation(level.NAnimations() - 1)->GetTime() + 1.0f, target.rest);
    // When no phase could be had, the frame is skipped and the parse goes on.
    if (phase < 0) return 0;
  }
  PlaceJoints(joints, count, target, phase);
  return 0;
}

int32_t ImportBVH(ObjectData &level, const char *data, size_t size, const BVHImportOptions *options, int32_t *line)
{
  // Made anew for each import, so rest starts at -1 and is looked up in this level.
  BVHImportTarget target;
  target.level = &level;
  target.options = options;
  CBVHImport reader;
  reader.SetCallback(BVHImportCallback, &target);
  return reader.Load(data, size, line);
}
