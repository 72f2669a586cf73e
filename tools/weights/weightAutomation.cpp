// Weight automation: the definition reader, texture masks, pyramid and point bones, the
// "BASE" remainder and the run through the interpreter.
#include "tools/weights/weightAutomation.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "document/commands/comInt.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "model/lodObject.hpp"
#include "model/uvSet.hpp"
#include "platform/fileIo.hpp"
#include "model/weightFloat.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Turns a text list of bones into weights for the points of a target level. RunWeightAutomation
// reads and parses the file, lets ComputeWeightAutomation work on plain byte arrays, and only then
// opens an action and hands the resulting selections to the interpreter. For each bone, the
// distance to a pyramid's axis or to the bone's points goes through one falloff function, the
// largest byte per point wins, and the texture mask scales it. Points whose total passes 1 are
// scaled back, and what is left over goes to "BASE". A byte of 255 stands for a weight of 1.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A line of the text without its line end (LF, and a CR before it).
std::string_view LineAt(std::string_view text, size_t start, size_t &next)
{
  // Without a further LF, next becomes the text's size, which ends the caller's loop. Otherwise it
  // lies past the LF, so each call moves forward even over an empty line.
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos)
    end = next = text.size();
  else
    next = end + 1;
  size_t length = end - start;
  if (length > 0 && text[start + length - 1] == '\r') --length;
  return text.substr(start, length);
}

void SkipBlanks(std::string_view line, size_t &i)
{
  while (i < line.size() && IsBlank(line[i])) ++i;
}

// The whole file (Windows path form); false when it cannot be read.
bool ReadDefinitionFile(const char *path, std::string &text)
{
  // Binary mode keeps a CR LF pair as it stands in the file; LineAt drops the CR.
  std::ifstream in(Platform::NativePath(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file sets a fail state on the string stream only, so it passes this test and gives an
  // empty text.
  if (in.bad()) return false;
  text = bytes.str();
  return true;
}

bool EqualNoCase(const std::string &a, const std::string &b)
{
  return a.size() == b.size() && CompareNoCaseAscii(a.c_str(), b.c_str()) == 0;
}
} // namespace

WeightDefResult ReadWeightDefinition(std::string_view text, std::vector<WeightBoneDef> &bones)
{
  WeightDefResult result;
  int32_t lineNumber = 0;
  for (size_t start = 0, next = 0; start < text.size(); start = next)
  {
    std::string_view line = LineAt(text, start, next);
    // The number reader needs a terminated text.
    std::string held(line);
    // Counted before blank lines are passed over, so an error names the line's real place in the
    // text.
    ++lineNumber;
    size_t i = 0;
    SkipBlanks(line, i);
    if (i == line.size()) continue;
    float numbers[4];
    int32_t count = 0;
    for (; count < 4; ++count)
    {
      SkipBlanks(line, i);
      const char *end = nullptr;
      double value = LeadingDecimal(held.c_str() + i, &end);
      // An end that has not moved means no number stands here. With fewer than four numbers the
      // outer loop then stops without an error, and the bones read so far stand.
      if (end == held.c_str() + i) break;
      numbers[count] = float(value);
      i = size_t(end - held.c_str());
    }
    if (count < 4) break;
    SkipBlanks(line, i);
    // One npos covers both a missing opening quote and a missing closing one.
    size_t close = i < line.size() && line[i] == '"' ? line.find('"', i + 1) : std::string_view::npos;
    if (close == std::string_view::npos)
    {
      result.error = WeightDefError::MissingQuote;
      result.errorLine = lineNumber;
      return result;
    }
    // The length between the quotes: with i = 10 and close = 13 it is 2. An empty pair gives 0 and
    // passes.
    if (close - i - 1 > MaxTextureName)
    {
      result.error = WeightDefError::TextureTooLong;
      result.errorLine = lineNumber;
      return result;
    }
    WeightBoneDef bone;
    for (int32_t k = 0; k < 3; ++k) bone.gradient[k] = numbers[k];
    bone.solid = numbers[3];
    bone.texture.assign(line.substr(i + 1, close - i - 1));
    i = close + 1;
    SkipBlanks(line, i);
    // Blanks inside or after the name stay part of it, and the skeleton's selection is looked up
    // with them.
    bone.name.assign(line.substr(i));
    bone.line = lineNumber;
    bones.push_back(std::move(bone));
  }
  return result;
}

std::string WeightDefErrorText(const WeightDefResult &result)
{
  // The missing quote has its text of old, word for word; the long texture is refused
  // rather than cut to another name, and says on which line.
  if (result.error != WeightDefError::TextureTooLong) return "Excepting name of texture quoted in \"\"";
  return "Texture name longer than " + std::to_string(MaxTextureName) + " characters (line " +
         std::to_string(result.errorLine) + ")";
}

std::string WeightDefinitionLine(const char *gradient, const char *solid, const char *texture, const char *name)
{
  std::string line;
  for (int32_t k = 0; k < 3; ++k) (line += gradient) += '\t';
  line += solid;
  line += "\t\"";
  line += texture;
  line += "\"\t";
  line += name;
  line += "\r\n";
  return line;
}

void ComputeTextureMask(const ObjectData &target, const MaskPicture *picture, std::vector<uint8_t> &mask)
{
  mask.assign(size_t(target.NPoints()), 0);
  // A picture counts only when the last pixel the lookup can reach lies inside its bytes. One that
  // fails this is treated as no picture, so points in faces get 255.
  bool image = picture && picture->width > 0 && picture->height > 0 && picture->pitch >= picture->width &&
               picture->pixels.size() >= size_t(picture->pitch) * size_t(picture->height);
  const UVSet *uvs = target.GetActiveUVSet();
  for (int32_t f = 0; f < target.NFaces(); ++f)
  {
    const FaceRecord &face = target.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t point = face.vs[k].point;
      // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
      if (uint32_t(point) >= uint32_t(mask.size())) continue;
      uint8_t value = 255;
      if (image)
      {
        UVPair uv = uvs ? uvs->GetUV(k, f) : UVPair{0, 0};
        // fmod keeps the sign, so -0.25 stays -0.25 and the next lines bring it to 0.75, which in
        // a picture 256 wide is column 192.
        float u = std::fmod(uv.u, 1.0f), v = std::fmod(uv.v, 1.0f);
        if (u < 0) u += 1;
        if (v < 0) v += 1;
        // Written so that a NaN lands on 0 and 1.0 (a tiny negative plus one) on the last.
        float x = u * float(picture->width), y = v * float(picture->height);
        int32_t column = x >= float(picture->width) ? picture->width - 1 : x > 0 ? int32_t(x) : 0;
        int32_t row = y >= float(picture->height) ? picture->height - 1 : y > 0 ? int32_t(y) : 0;
        value = picture->pixels[size_t(row) * size_t(picture->pitch) + size_t(column)];
      }
      // Faces that share a point may give it different UVs; taking the largest makes the result
      // independent of face order.
      if (value > mask[size_t(point)]) mask[size_t(point)] = value;
    }
  }
}

// The order of the tests matters: once both are passed, s <= d < 1 holds, so the divisor 1 - s is
// above 0. A NaN distance fails the second test and gives -1. With s = 0.5 and d = 0.75 the weight
// is 1 - 0.25 / 0.5, one half.
int32_t BoneFalloffWeight(float d, float s)
{
  if (s > d) return 255;
  if (!(d < 1)) return -1;
  return WeightFromFloat(1 - (d - s) / (1 - s));
}

namespace
{
// The pyramid's frame: origin c at the base centre, unit axes, Z towards the apex.
struct PyramidFrame
{
  Vector3P c, x, y, z;
  // Distance from c to the apex; points whose local z lies between 0 and this get no falloff along
  // the axis.
  float length;
};

// The frame of a pyramid bone, false when the selection is no pyramid or its frame
// cannot be formed (then it acts as point bones).
bool FindPyramid(const ObjectData &skeleton, const Selection &bone, PyramidFrame &frame)
{
  // Four base corners and an apex make five points, a base and four sides five faces.
  if (bone.NPoints() != 5 || bone.NFaces() != 5) return false;
  int32_t base = -1;
  for (int32_t f = 0; f < skeleton.NFaces() && base < 0; ++f)
    if (bone.FaceSelected(f) && skeleton.Face(f).n == 4) base = f;
  if (base < 0) return false;
  const FaceRecord &face = skeleton.Face(base);
  int32_t apex = -1;
  for (int32_t p = 0; p < skeleton.NPoints() && apex < 0; ++p)
  {
    if (!bone.PointSelected(p)) continue;
    bool corner = false;
    for (int32_t k = 0; k < 4; ++k) corner |= face.vs[k].point == p;
    // The first selected point that is not a corner of the base is the apex.
    if (!corner) apex = p;
  }
  if (apex < 0) return false;
  Vector3P c(0, 0, 0);
  for (int32_t k = 0; k < 4; ++k)
  {
    int32_t p = face.vs[k].point;
    if (uint32_t(p) >= uint32_t(skeleton.NPoints())) return false;
    c += skeleton.Point(p).Position();
  }
  c *= 0.25f;
  Vector3P axis = skeleton.Point(apex).Position() - c;
  float length = std::sqrt(axis.SquareSize());
  // Written as a negation so that a NaN fails too. An apex in the base centre has no axis to
  // offer.
  if (!(length > 0) || !std::isfinite(length)) return false;
  frame.c = c;
  frame.length = length;
  frame.z = axis * (1 / length);
  // The sign of x and y does not matter, since ComputeBoneWeights squares both parts.
  Vector3P x = Vector3P(0, 0, 1).CrossProduct(frame.z);
  float xLength = std::sqrt(x.SquareSize());
  // An axis along z gives no X from the world's up; the world's X is then square to it.
  frame.x = xLength > 1e-6f ? x * (1 / xLength) : Vector3P(1, 0, 0);
  Vector3P y = frame.x.CrossProduct(frame.z);
  float yLength = std::sqrt(y.SquareSize());
  if (!(yLength > 0) || !std::isfinite(yLength)) return false;
  frame.y = y * (1 / yLength);
  return true;
}

inline void Raise(uint8_t &weight, float d, float s)
{
  // Compared as int, so the -1 of a point out of reach is below any byte and changes nothing.
  // Where several bone points reach a target point, the strongest counts, not their sum.
  int32_t w = BoneFalloffWeight(d, s);
  if (w > weight) weight = uint8_t(w);
}
} // namespace

void ComputeBoneWeights(const ObjectData &target, const ObjectData &skeleton, const Selection &bone,
                        const WeightBoneDef &def, bool findBones, std::vector<uint8_t> &weights)
{
  // Only added elements become 0; weights already there are kept and can only be raised.
  weights.resize(size_t(target.NPoints()), 0);
  // Each axis is measured in its own radius, which makes the reach an ellipsoid. With radii 2, 1,
  // 1 and solid 0, a point 1 away along x lies at 0.5, while one 1 away along y lies at 1 and gets
  // nothing.
  const float ix = 1 / def.gradient[0], iy = 1 / def.gradient[1], iz = 1 / def.gradient[2];
  const float s = def.solid;
  const int32_t n = target.NPoints();
  PyramidFrame frame;
  if (findBones && FindPyramid(skeleton, bone, frame))
  {
    for (int32_t p = 0; p < n; ++p)
    {
      Vector3P r = target.Point(p).Position() - frame.c;
      float lx = r.Dot(frame.x) * ix, ly = r.Dot(frame.y) * iy, lz = r.Dot(frame.z);
      float sum = lx * lx + ly * ly;
      // Only the part beyond the base or the apex adds to the distance. With length 4 and a z
      // radius of 2, a local z of 5 adds 0.5 squared, and a local z of 3 adds nothing.
      if (lz < 0 || lz > frame.length)
      {
        float a = (lz < 0 ? lz : lz - frame.length) * iz;
        sum += a * a;
      }
      Raise(weights[size_t(p)], std::sqrt(sum), s);
    }
    // A pyramid is done here; going on would let its five points act as point bones as well.
    return;
  }
  for (int32_t b = 0; b < skeleton.NPoints(); ++b)
  {
    if (!bone.PointSelected(b)) continue;
    const Vector3P at = skeleton.Point(b).Position();
    for (int32_t p = 0; p < n; ++p)
    {
      const PointRecord &point = target.Point(p);
      float dx = (point.x - at.x) * ix, dy = (point.y - at.y) * iy, dz = (point.z - at.z) * iz;
      Raise(weights[size_t(p)], std::sqrt(dx * dx + dy * dy + dz * dz), s);
    }
  }
}

void ComputeWeightAutomation(const ObjectData &target, const ObjectData &skeleton,
                             const std::vector<WeightBoneDef> &defs, bool findBones, const MaskLoader &loadMask,
                             std::vector<NamedSelection> &results, int32_t *skippedOverLimit)
{
  // Points into defs, which must stay unchanged while the weights are computed.
  std::vector<const WeightBoneDef *> used;
  int32_t skipped = 0;
  for (const WeightBoneDef &def : defs)
  {
    // Tested before the limit, so a bone the skeleton lacks neither takes a place nor counts as
    // skipped.
    if (skeleton.FindNamedSel(def.name.c_str()) < 0) continue;
    if (int32_t(used.size()) < MaxAutomationBones)
      used.push_back(&def);
    else
      ++skipped;
  }
  if (skippedOverLimit) *skippedOverLimit = skipped;

  ObjectData *owner = const_cast<ObjectData *>(&target);
  const size_t n = size_t(target.NPoints());
  std::vector<std::vector<uint8_t>> weights(used.size());
  std::vector<uint8_t> mask;
  ProgressBar<int32_t> progress(int32_t(used.size()));
  for (size_t b = 0; b < used.size(); ++b)
  {
    progress.AdvanceNext(1);
    const WeightBoneDef &def = *used[b];
    // The mask of the previous bone is kept while the texture name stays the same, case aside.
    // Only neighbours are compared: textures A, A, B, A load three times, so grouping bones by
    // texture saves loads.
    if (b == 0 || !EqualNoCase(def.texture, used[b - 1]->texture))
    {
      MaskPicture picture;
      bool loaded = loadMask && loadMask(def.texture.c_str(), picture);
      ComputeTextureMask(target, loaded ? &picture : nullptr, mask);
    }
    // The first pass kept only names the skeleton has, so the slot is valid here.
    const Selection &bone = *skeleton.GetNamedSelConst(skeleton.FindNamedSel(def.name.c_str()));
    std::vector<uint8_t> &w = weights[b];
    w.assign(n, 0);
    ComputeBoneWeights(target, skeleton, bone, def, findBones, w);
    // A mask of 255 would multiply by 1, so such points skip the float conversion; a mask of 0
    // clears the weight.
    for (size_t p = 0; p < n; ++p)
      if (mask[p] != 255) w[p] = WeightFromFloat(WeightToFloat(w[p]) * WeightToFloat(mask[p]));
  }

  // Every point's weights add up to at most 255; "BASE" takes the rest.
  std::vector<uint8_t> base(n, 0);
  for (size_t p = 0; p < n; ++p)
  {
    uint32_t total = 0;
    for (const std::vector<uint8_t> &w : weights) total += w[p];
    float sum = float(total) / 255.0f;
    // Two bones at 255 give a sum of 2, so each is halved and "BASE" gets 0. Weights of 100 and 55
    // stay as they are and leave about 100 for "BASE".
    if (sum > 1)
    {
      for (std::vector<uint8_t> &w : weights) w[p] = WeightFromFloat(WeightToFloat(w[p]) / sum);
      sum = 1;
    }
    base[p] = WeightFromFloat(1 - sum);
  }

  results.clear();
  // One more than the bones, for "BASE", so the vector need not grow and move selections already
  // built.
  results.reserve(used.size() + 1);
  auto add = [&](const char *name, const std::vector<uint8_t> &w) {
    NamedSelection &sel = results.emplace_back(owner, name);
    sel.Validate();
    for (size_t p = 0; p < n; ++p) sel.SetWeightRaw(int32_t(p), w[p]);
  };
  for (size_t b = 0; b < used.size(); ++b) add(used[b]->name.c_str(), weights[b]);
  add("BASE", base);
}

int32_t RunWeightAutomation(LODObject &model, int32_t skeletonIndex, const char *definitionPath, bool findBones,
                            const MaskLoader &loadMask)
{
  ObjectData *target = model.Active();
  // The interpreter is checked before any work, since the results can only be stored through it.
  if (!target || skeletonIndex < 0 || skeletonIndex >= model.NLevels() || !GComInt) return -1;
  const ObjectData *skeleton = model.Level(skeletonIndex);
  std::string text;
  if (!definitionPath || !ReadDefinitionFile(definitionPath, text))
  {
    GetMessageBox()->ShowMessage("Unable to open definition file", IMessageBox::Failure);
    return -1;
  }
  std::vector<WeightBoneDef> defs;
  WeightDefResult read = ReadWeightDefinition(text, defs);
  if (read.error != WeightDefError::None)
  {
    GetMessageBox()->ShowMessage(WeightDefErrorText(read).c_str(), IMessageBox::Failure);
    return -1;
  }
  std::vector<NamedSelection> results;
  int32_t skipped = 0;
  ComputeWeightAutomation(*target, *skeleton, defs, findBones, loadMask, results, &skipped);
  if (skipped > 0)
    DiagLog("Weight Automation: %d bones past the first %d are not used", int(skipped), int(MaxAutomationBones));

  // Reading and computing are finished before the action opens, so a bad definition leaves no
  // empty action behind.
  if (GComInt->BeginAction("Weight Automation") != 0) return -1;
  for (const NamedSelection &result : results)
    if (GComInt->Execute(new CIDefineNamedSelection(result)) != 0) return -1;
  return 0;
}
