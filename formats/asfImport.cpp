// Reads ASF skeletons and AMC motions and applies the motion to a level.
#include "formats/asfImport.hpp"

#include "base/Strings/asciiCase.hpp"
#include "formats/motionCommon.hpp"
#include "model/objectData.hpp"

#include <cmath>

using Motion::operator*;

namespace
{
constexpr float DegreesToRadians = 0.017453292f;

// Keywords, channel names and bone names all match without regard to ASCII case, since FindBone
// compares through here too. Two bones whose names differ only in case therefore count as the same
// name.
bool Is(const std::string &word, const char *keyword) { return CompareNoCaseAscii(word.c_str(), keyword) == 0; }
} // namespace

// The reading primitives of both files over text in memory; a failed number leaves the
// error state set, as a stream's formatted input does.
struct CASFHierarchy::Reader : Motion::TextCursor
{
  // Sticky: a failed number sets it and nothing in the reader clears it, so ParseSkeleton can test
  // it once after a whole section.
  bool failed = false;

  // To the next line feed, then over white space; false at the end.
  bool SkipLineWs()
  {
    SkipLine();
    SkipSpace();
    return !AtEnd();
  }
  bool ReadWord(std::string &word)
  {
    word = Word(255);
    return !word.empty();
  }
  // True when a line feed follows the blanks (it stays unread).
  bool EndOfLine()
  {
    while (pos < size && data[pos] != '\n' && IsSpace(data[pos])) ++pos;
    return pos < size && data[pos] == '\n';
  }
  // A count of 0 from NumberAt means no number was there; out must then not be used, and the
  // cursor stays at the offending text so that an excerpt can show it.
  bool Float(float &out)
  {
    SkipSpace();
    size_t n = Motion::NumberAt(data + pos, size - pos, out);
    if (!n) failed = true;
    pos += n;
    return n != 0;
  }
  // Reads an optional sign and digits, and clamps instead of overflowing. For 3000000000 the value
  // grows from 300000000 to 3000000000 in 64 bits, stops growing and ends as 2147483647; further
  // digits are still consumed. Without a digit the cursor stays before the sign.
  bool Integer(int32_t &out)
  {
    SkipSpace();
    size_t i = pos;
    if (i < size && (data[i] == '+' || data[i] == '-')) ++i;
    size_t digits = i;
    int64_t value = 0;
    while (i < size && data[i] >= '0' && data[i] <= '9')
    {
      if (value < INT32_MAX) value = value * 10 + (data[i] - '0');
      ++i;
    }
    if (i == digits)
    {
      failed = true;
      return false;
    }
    if (value > INT32_MAX) value = INT32_MAX;
    // The sign is looked up at the old position, so this must come before the cursor moves.
    out = int32_t(data[pos] == '-' ? -value : value);
    pos = i;
    return true;
  }
  std::string Line(size_t max)
  {
    while (pos < size && data[pos] != '\n' && IsSpace(data[pos])) ++pos;
    std::string text = RestOfLine(max);
    while (!text.empty() && IsSpace(text.back())) text.pop_back();
    return text;
  }
  // The test that ends a section. The colon stays unread, so the main loop of ParseSkeleton reads
  // the next keyword whole.
  bool LineStartsWithColon()
  {
    SkipSpace();
    return Peek() == ':';
  }
};

// The table is sized once for MaxBones and _boneCount tells how many slots are in use. Swapping y
// and z twice gives the start again, so the exchange matrix is its own inverse.
CASFHierarchy::CASFHierarchy() : _bones(size_t(MaxBones))
{
  // A row (x, y, z, 1) becomes (x, z, y, 1).
  g3dMatrixZero(_exchange);
  _exchange(0, 0) = _exchange(1, 2) = _exchange(2, 1) = _exchange(3, 3) = 1;
}

// Takes at most 250 bytes from pos, with a carriage return put before each line feed. With size
// 1000, pos 100 ends at 350 and gets the dots, while pos 900 ends at 1000 without them. A pos at
// or past the end gives an empty string, which ParseSkeleton relies on to choose its other
// message.
std::string FormatStreamExcerpt(const char *data, size_t size, size_t pos)
{
  std::string out;
  size_t end = pos + std::min<size_t>(250, size > pos ? size - pos : 0);
  for (size_t i = pos; i < end; ++i)
  {
    if (data[i] == '\n') out += '\r';
    out += data[i];
  }
  if (end < size) out += "...";
  return out;
}

// Searches only the bones read so far, in slot order, so the first of two equal names wins. The
// bone data must therefore come before the hierarchy that refers to it.
int32_t CASFHierarchy::FindBone(const std::string &name) const
{
  for (int32_t i = 0; i < _boneCount; ++i)
    if (Is(_bones[size_t(i)].name, name.c_str())) return i;
  return -1;
}

bool CASFHierarchy::LoadSkeleton(std::string &message, const char *path)
{
  std::string data;
  if (!Motion::ReadWholeFile(path, data))
  {
    message = "Unable to open file!";
    return false;
  }
  return ParseSkeleton(message, data.data(), data.size());
}

// Dispatches on the section keywords, then checks the parent chains and builds the order in which
// the pose is computed. The root section has to precede the bone data, because ReadRoot sets the
// bone count back to 1. An unknown keyword fails the load.
bool CASFHierarchy::ParseSkeleton(std::string &message, const char *data, size_t size)
{
  Reader in;
  in.data = data;
  in.size = size;
  message.clear();
  _boneCount = 0;
  _degrees = true;
  _localAxes = false;
  _order.clear();
  in.SkipSpace();
  std::string word;
  bool ok = true;
  while (ok && in.ReadWord(word))
  {
    if (Is(word, ":version"))
      ok = in.Float(_version);
    else if (Is(word, ":name"))
    {
      _name = in.Line(511);
      continue; // the line is read
    }
    else if (Is(word, ":units"))
    {
      in.SkipLine();
      while (ok && !in.LineStartsWithColon() && in.ReadWord(word))
      {
        if (Is(word, "mass"))
          ok = in.Float(_mass);
        else if (Is(word, "length"))
          ok = in.Float(_length);
        else if (Is(word, "angle"))
        {
          in.ReadWord(word);
          if (Is(word, "deg"))
            _degrees = true;
          else if (Is(word, "rad"))
            _degrees = false;
          else
            ok = false;
        }
        if (ok) in.SkipLine();
      }
    }
    else if (Is(word, ":documentation"))
    {
      in.SkipLine();
      _documentation.clear();
      while (!in.LineStartsWithColon() && !in.AtEnd()) _documentation += in.Line(1 << 16) + "\n";
    }
    else if (Is(word, ":axis-rotation"))
    {
      in.ReadWord(word);
      if (Is(word, "global"))
        _localAxes = false;
      else if (Is(word, "local"))
        _localAxes = true;
      else
        ok = false;
    }
    else if (word == "#")
      in.SkipLine();
    else if (Is(word, ":root"))
      ok = ReadRoot(in);
    else if (Is(word, ":bonedata"))
      ok = ReadBoneData(in, message);
    else if (Is(word, ":hierarchy"))
      ok = ReadHierarchy(in, message);
    else
      ok = false;
    ok = ok && !in.failed;
    // Section readers stop in front of the next keyword, and skipping a line there would lose it.
    // The skip is for single-value keywords that leave other text behind them.
    if (ok && !in.LineStartsWithColon()) in.SkipLine();
  }
  if (!ok)
  {
    if (message.empty()) message = FormatStreamExcerpt(data, size, in.pos);
    // At the end of the file the excerpt is empty; the message still says why.
    if (message.empty()) message = "Unexpected end of file";
    return false;
  }
  // The root's parent comes from no line of the file; any parent chain must end at a
  // bone without one, or the pose could never be computed.
  std::vector<int32_t> depth(size_t(_boneCount), -1);
  // Walks from each bone up to its top and counts the bones on the way. With three bones in a
  // chain the depths are 1, 2 and 3; if two of them were each other's parent, the count would
  // reach 4, more than there are bones, which proves a cycle.
  for (int32_t i = 0; i < _boneCount; ++i)
  {
    int32_t steps = 0;
    for (int32_t b = i; b >= 0; b = _bones[size_t(b)].parent)
      if (++steps > _boneCount)
      {
        message = "The hierarchy's parents form a cycle (bone \"" + _bones[size_t(i)].name + "\")";
        _boneCount = 0;
        return false;
      }
    depth[size_t(i)] = steps;
  }
  // Lists the bones by depth, and by slot within a depth, so that a parent stands before its
  // children. ComputeGlobals needs this because the file may define a child before its parent.
  _order.clear();
  for (int32_t d = 1; d <= _boneCount; ++d)
    for (int32_t i = 0; i < _boneCount; ++i)
      if (depth[size_t(i)] == d) _order.push_back(i);
  return true;
}

bool CASFHierarchy::ReadRoot(Reader &in)
{
  // The root takes slot 0, and ComputePose, ReadMotionFrame and ImportMotionText recognise it by
  // that index.
  ASFBone &root = _bones[0];
  root = ASFBone();
  std::string word;
  in.SkipLine();
  while (!in.LineStartsWithColon() && in.ReadWord(word))
  {
    if (Is(word, "axis"))
    {
      in.ReadWord(word);
      // A missing letter is stored as 0, which ComputeBoneRest turns into an identity rotation.
      for (size_t k = 0; k < 3; ++k) root.axisOrder[k] = k < word.size() ? word[k] : 0;
    }
    else if (Is(word, "order"))
    {
      // The index of a name is its channel code: below 3 a translation, from 3 a rotation. The
      // line "TX TY TZ RZ RY RX" is stored as 0, 1, 2, 5, 4, 3, and ReadMotionFrame uses these
      // codes as slots for its values.
      static const char *const names[] = {"TX", "TY", "TZ", "RX", "RY", "RZ"};
      int32_t n = 0;
      while (!in.EndOfLine() && !in.AtEnd())
      {
        in.ReadWord(word);
        int32_t code = -1;
        for (int32_t c = 0; c < 6; ++c)
          if (Is(word, names[c])) code = c;
        if (code < 0 || n == 6) return false;
        _rootOrder[n++] = code;
      }
      if (n != 6) return false;
    }
    else if (Is(word, "position"))
    {
      for (int32_t k = 0; k < 3; ++k)
        if (!in.Float(root.direction[k])) return false;
    }
    else if (Is(word, "orientation"))
    {
      for (int32_t k = 0; k < 3; ++k)
        if (!in.Float(root.axis[k])) return false;
    }
    in.SkipLine();
  }
  // With length 0 the root's children get a zero offset whatever its direction holds, and
  // ImportMotionText makes no mesh for it.
  root.length = 0;
  root.name = "root";
  root.parent = -1;
  _boneCount = 1;
  return true;
}

// Reads one begin-to-end block per bone. A bone is counted only after its end word, so a block
// that fails halfway is not in use.
bool CASFHierarchy::ReadBoneData(Reader &in, std::string &message)
{
  std::string word;
  in.SkipLine();
  while (!in.LineStartsWithColon() && in.ReadWord(word))
  {
    if (!Is(word, "begin")) return false;
    if (_boneCount >= MaxBones)
    {
      message = "Too many bones: a skeleton holds at most 300\r\n\r\n" + FormatStreamExcerpt(in.data, in.size, in.pos);
      return false;
    }
    ASFBone &bone = _bones[size_t(_boneCount)];
    // The slot may hold a bone of a skeleton loaded earlier, so it is reset before the block is
    // read.
    bone = ASFBone();
    int32_t dofCount = 0;
    in.SkipLine();
    for (;;)
    {
      if (!in.ReadWord(word)) return false; // the block never ends
      if (Is(word, "end")) break;
      if (Is(word, "id"))
      {
        int32_t id;
        // The id must be a number but is not kept, as bones are found by name.
        if (!in.Integer(id)) return false;
      }
      else if (Is(word, "name"))
      {
        bone.name = in.Line(255);
        continue; // the line is read
      }
      else if (Is(word, "direction"))
      {
        for (int32_t k = 0; k < 3; ++k)
          if (!in.Float(bone.direction[k])) return false;
      }
      else if (Is(word, "length"))
      {
        if (!in.Float(bone.length)) return false;
      }
      else if (Is(word, "axis"))
      {
        for (int32_t k = 0; k < 3; ++k)
          if (!in.Float(bone.axis[k])) return false;
        in.ReadWord(word);
        for (size_t k = 0; k < 3; ++k) bone.axisOrder[k] = k < word.size() ? word[k] : 0;
      }
      else if (Is(word, "dof"))
      {
        dofCount = 0;
        while (!in.EndOfLine() && !in.AtEnd())
        {
          in.ReadWord(word);
          char letter = Is(word, "rx") ? 'x' : Is(word, "ry") ? 'y' : Is(word, "rz") ? 'z' : Is(word, "l") ? 'l' : 0;
          if (!letter) return false;
          // Names past the tenth are checked but not stored, which keeps the index of the closing
          // zero at 10 or less.
          if (dofCount < 10) bone.dof[dofCount++] = letter;
        }
        bone.dof[dofCount] = 0;
      }
      else if (Is(word, "limits"))
      {
        // Expects one bracketed pair for each stored degree of freedom, so the dof line must come
        // first. For three of them the second and third pairs are sought after a line skip each.
        // The numbers are passed over, but a bracket must close on the line where it opened.
        for (int32_t k = 0; k < dofCount; ++k)
        {
          if (k > 0) in.SkipLine();
          in.SkipSpace();
          if (in.Peek() != '(') return false;
          while (!in.AtEnd() && in.Peek() != ')' && in.Peek() != '\n') ++in.pos;
          if (in.Peek() != ')') return false;
          ++in.pos;
        }
      }
      in.SkipLine();
    }
    // A loaded bone gets no mesh until its import flag is set before the motion is imported.
    bone.import = false;
    ++_boneCount;
    in.SkipLine();
  }
  return true;
}

// The first word of a line is the parent and the others are its children: "root a b" gives a and b
// the parent 0. A later line naming the same child replaces its parent. Cycles are not looked for
// here but at the end of ParseSkeleton.
bool CASFHierarchy::ReadHierarchy(Reader &in, std::string &message)
{
  std::string word;
  in.SkipLine();
  if (!in.ReadWord(word) || !Is(word, "begin")) return false;
  in.SkipLine();
  for (;;)
  {
    if (!in.ReadWord(word)) return false;
    if (Is(word, "end")) return true;
    int32_t parent = FindBone(word);
    if (parent < 0) return false;
    while (!in.EndOfLine() && !in.AtEnd())
    {
      in.ReadWord(word);
      int32_t child = FindBone(word);
      if (child < 0) return false;
      _bones[size_t(child)].parent = parent;
    }
    (void)message;
  }
}

// Pose maths.

void CASFHierarchy::ComputeBoneRest(ASFBone &bone)
{
  // c gathers the axis rotations in the order of the letters. Its inverse and its product with the
  // offset are kept for ReadMotionFrame, which puts the motion between them. With no motion,
  // inverse(c) x c x t is just t, the rest matrix set below.
  G3dMatrix c = Motion::Identity(), last = Motion::Identity();
  for (int32_t i = 0; i < 3; ++i)
  {
    float angle = bone.axis[i] * (_degrees ? DegreesToRadians : 1.0f);
    // Clearing bit 0x20 makes a lower-case letter upper-case, and a 0 stays 0.
    char letter = char(bone.axisOrder[i] & ~0x20);
    last = letter >= 'X' && letter <= 'Z' ? Motion::Rotation(letter - 'X', angle) : Motion::Identity();
    c = c * last;
  }
  g3dMatrixInvert(c, bone.inverseC);
  if (bone.parent >= 0)
  {
    const ASFBone &parent = _bones[size_t(bone.parent)];
    // A bone begins where its parent ends, so the offset uses the parent's length and direction. A
    // parent of length 2 along (0, 1, 0) at scale 0.5 gives the offset (0, 1, 0).
    float k = parent.length * _scale;
    G3dMatrix t = Motion::Translation(parent.direction[0] * k, parent.direction[1] * k, parent.direction[2] * k);
    bone.cOffset = c * t;
    bone.local = t;
  }
  else
  {
    bone.cOffset = c;
    bone.local = last;
  }
}

void CASFHierarchy::ComputeGlobals()
{
  // Points are row vectors, so the bone's own matrix stands left of its parent's global one. The
  // parent's must already be from this pose, which the order of the list ensures.
  for (int32_t i : _order)
  {
    ASFBone &bone = _bones[size_t(i)];
    bone.global = bone.parent < 0 ? bone.local : bone.local * _bones[size_t(bone.parent)].global;
  }
}

// Puts the bones into the rest pose. It also fills the matrices that ReadMotionFrame needs, so it
// has to run before the first frame and again after a change of scale or skeleton.
void CASFHierarchy::ComputePose()
{
  for (int32_t i = 0; i < _boneCount; ++i) ComputeBoneRest(_bones[size_t(i)]);
  // Exchanging the axes at the root is enough for the bones below it, which inherit it through the
  // global matrices. Doing it per bone would swap y and z repeatedly.
  if (_boneCount > 0) _bones[0].local = _bones[0].local * _exchange;
  ComputeGlobals();
}

// Motion.

bool CASFHierarchy::ParseMotionHeader(Reader &in)
{
  in.SkipSpace();
  _samplesPerSecond = 1.0f;
  // Stays -1 when the header gives no count. The import does not depend on it, as frames are read
  // until the text ends.
  _sampleCount = -1;
  _fullySpecified = false;
  std::string word;
  while (in.ReadWord(word))
  {
    // The only successful way out of the header: the frames begin on the next line, and a text
    // without this word is refused.
    if (Is(word, ":degrees"))
    {
      in.SkipLine();
      return true;
    }
    if (Is(word, ":asf-file"))
      _asfFile = in.Line(1023);
    else if (Is(word, ":asf-path"))
      _asfPath = in.Line(1023);
    else if (Is(word, ":smpte"))
      _smpte = in.Line(1023);
    else
    {
      if (Is(word, ":samples-per-second"))
      {
        if (!in.Float(_samplesPerSecond)) return false;
      }
      else if (Is(word, ":sample-count"))
      {
        if (!in.Integer(_sampleCount)) return false;
      }
      else if (Is(word, ":fully-specified"))
        _fullySpecified = true;
      // Unknown words, comment lines among them, are dropped with the rest of their line.
      in.SkipLine();
    }
  }
  return false;
}

// Returns 0 for a frame read, 1 when the text has ended and -1 on an error. A bone without a line
// in the frame keeps its matrix from the frame before, or from the rest pose; named tells the
// caller which bones had one.
int32_t CASFHierarchy::ReadMotionFrame(Reader &in, std::vector<uint8_t> &named)
{
  named.assign(size_t(_boneCount), 0);
  in.SkipSpace();
  if (in.AtEnd()) return 1;
  int32_t frame;
  if (!in.Integer(frame)) return -1;
  float unit = _degrees ? DegreesToRadians : 1.0f;
  std::string name;
  for (;;)
  {
    in.SkipSpace();
    // A digit begins the next frame's number, so it ends this frame and stays unread.
    if (in.AtEnd() || (in.Peek() >= '0' && in.Peek() <= '9')) break;
    size_t at = in.pos;
    in.ReadWord(name);
    int32_t b = FindBone(name);
    if (b < 0)
    {
      // Goes back to the unknown name so that the error excerpt starts with it.
      in.pos = at;
      return -1;
    }
    ASFBone &bone = _bones[size_t(b)];
    named[size_t(b)] = 1;
    if (b == 0)
    {
      float v[6] = {};
      for (int32_t k = 0; k < 6; ++k)
      {
        float value;
        if (!in.Float(value)) return -1;
        // The code picks both the slot and the unit: with 5 stored first, the first number of the
        // line is an angle and lands in v[5], while codes 0 to 2 are lengths and take the
        // skeleton's scale.
        int32_t code = _rootOrder[k];
        v[code] = code < 3 ? value * _scale : value * unit;
      }
      bone.local = Motion::Rotation(2, v[5]) * Motion::Rotation(0, v[3]) * Motion::Rotation(1, -v[4]) *
                   Motion::Translation(v[0], v[1], v[2]) * _exchange;
    }
    else
    {
      G3dMatrix m = Motion::Identity();
      // Consumes one number per stored letter, in the order of the dof line. An 'l' turns nothing,
      // but its number must still be read or the following ones would go to the wrong axes.
      for (const char *letter = bone.dof; *letter; ++letter)
      {
        float value;
        if (!in.Float(value)) return -1;
        value *= unit;
        if (*letter == 'x')
          m = m * Motion::Rotation(0, value);
        else if (*letter == 'y')
          m = m * Motion::Rotation(1, -value);
        else if (*letter == 'z')
          m = m * Motion::Rotation(2, value);
      }
      bone.local = bone.inverseC * m * bone.cOffset;
    }
    in.SkipLine();
  }
  // Done after the whole frame, since its lines may name a child before its parent.
  ComputeGlobals();
  return 0;
}

bool CASFHierarchy::ImportMotion(ObjectData &level, const char *path, std::string &message)
{
  std::string data;
  if (!Motion::ReadWholeFile(path, data))
  {
    message = "Unable to open file!";
    return false;
  }
  return ImportMotionText(level, data.data(), data.size(), message);
}

bool CASFHierarchy::ImportMotionText(ObjectData &level, const char *data, size_t size, std::string &message)
{
  message.clear();
  if (_boneCount > 0) _bones[0].import = false;
  ComputePose();
  Reader in;
  in.data = data;
  in.size = size;
  if (!ParseMotionHeader(in))
  {
    message = FormatStreamExcerpt(data, size, in.pos);
    return false;
  }

  int32_t rest = level.AnimationIndex(Motion::RestTime);
  if (rest >= 0)
    level.UseAnimation(rest);
  else
    rest = Motion::AddPhaseFrom(level, Motion::RestTime, -1);

  // The points of every bone that got a mesh: the named selection of its name holds the
  // points selected when the import began and the bone's own.
  std::vector<std::vector<int32_t>> points(static_cast<size_t>(_boneCount));
  std::vector<int32_t> meshed;
  for (int32_t b = 0; b < _boneCount; ++b)
  {
    ASFBone &bone = _bones[size_t(b)];
    if (!bone.import || bone.length == 0) continue;
    level.SaveNamedSel(bone.name.c_str());
    // The counts before the mesh is made mark where its points and faces begin. With 100 points
    // before and 108 after, points 100 to 107 go into the bone's selection.
    int32_t firstPoint = level.NPoints(), firstFace = level.NFaces();
    Motion::CreateASFBoneMesh(level, Vector3P(bone.direction[0], bone.direction[1], bone.direction[2]),
                              _scale * bone.length);
    if (NamedSelection *sel = level.GetNamedSelByName(bone.name.c_str()))
    {
      sel->Validate();
      for (int32_t i = firstPoint; i < level.NPoints(); ++i) sel->SetPointWeight(i, 255);
      for (int32_t i = firstFace; i < level.NFaces(); ++i) sel->SetFaceFlag(i, 1);
    }
    Motion::NamedSelPoints(level, bone.name.c_str(), points[size_t(b)]);
    meshed.push_back(b);
  }
  // The rest phase is looked up again by its time now that the meshes have been added.
  rest = level.AnimationIndex(Motion::RestTime);
  level.RedefineAnimation(rest);

  // Transforms from the level's own points, not from the phase, so movement does not build up from
  // frame to frame. A point held by several bones ends where the last of them puts it.
  auto place = [&](AnimationPhase &phase) {
    phase.Validate();
    for (int32_t b : meshed)
      for (int32_t k : points[size_t(b)]) phase[k] = Motion::Transform(_bones[size_t(b)].global, level.Point(k).Position());
  };

  // Phases with negative times are passed over; frames then overwrite the existing phases in
  // order, and new ones are added when these run out. In a level with only such phases the first
  // two frames get the times 1 and 2.
  int32_t i = 0;
  while (i < level.NAnimations() && level.GetAnimation(i)->GetTime() < 0) ++i;
  float t = 0;
  // The bones of the frame before: a last frame that lacks one of them was cut short.
  std::vector<uint8_t> previous, named;
  for (;;)
  {
    in.SkipSpace();
    size_t frameStart = in.pos;
    int32_t result = ReadMotionFrame(in, named);
    if (result == 1) break;
    // Frames placed before the error stay in the level.
    if (result < 0)
    {
      message = FormatStreamExcerpt(data, size, in.pos) + "\r\n\r\nIncomplette data imported!";
      return false;
    }
    // Trailing white space is skipped first, so that the last frame is recognised by the end of
    // the text. Only that frame is compared with the one before; an earlier frame may leave bones
    // out.
    in.SkipSpace();
    for (size_t b = 0; in.AtEnd() && b < previous.size(); ++b)
      if (previous[b] && !named[b])
      {
        message = FormatStreamExcerpt(data, size, frameStart) + "\r\n\r\nIncomplette data imported!";
        return false;
      }
    previous.swap(named);
    if (i >= level.NAnimations())
    {
      // New frames start from the rest phase, so points outside the bones keep their places.
      // t is the last phase's time, so the new phase comes last and the phases stay sorted.
      int32_t added = Motion::AppendPhaseFrom(level, t + 1.0f, rest);
      if (added < 0)
      {
        // Only a time beyond the float's whole numbers does not grow by 1.0.
        message = FormatStreamExcerpt(data, size, in.pos) + "\r\n\r\nIncomplette data imported!";
        return false;
      }
      i = added;
    }
    AnimationPhase &phase = *level.GetAnimation(i);
    t = phase.GetTime();
    place(phase);
    ++i;
  }

  level.UseAnimation(-1);
  // The frames have overwritten the bones' matrices, so the rest pose is computed anew before the
  // rest phase is placed. Its index still holds because new phases were added at the end.
  ComputePose();
  place(*level.GetAnimation(rest));
  level.UseAnimation(0);
  return true;
}
