// Writes a model in the universal text model format.
#include "formats/qzTxtExport.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Strings/numberText.hpp"
#include "formats/meshRules.hpp"
#include "formats/qzTxtCommon.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include <cstring>
#include <fstream>

using namespace QzTXT;

namespace
{
// Appends tokens to a string owned by the caller, which must outlive the writer. Word, Float,
// Integer and String each put a blank after their token, so calls can follow one another without
// separators.
class Writer
{
  std::string &_out;

public:
  explicit Writer(std::string &out) : _out(out) {}

  // The code must be one of the table: KeywordText gives null for others, and null can't be
  // appended to a string.
  void Word(int32_t code)
  {
    _out += KeywordText(code);
    _out += ' ';
  }
  void Float(float value)
  {
    RString text = FormatGeneral(double(value));
    _out += text.Data();
    // The reader tells floats from integers by one of these characters alone. Without the suffix a
    // coordinate of 1 would come back as an integer token and end the list of points.
    if (!std::strpbrk(text.Data(), ".eE")) _out += ".0";
    _out += ' ';
  }
  void Integer(int64_t value)
  {
    _out += std::to_string(value);
    _out += ' ';
  }
  void String(const char *text)
  {
    // The text goes in unchanged, since the reader knows no escapes and ends a string at the next
    // quote.
    _out += '"';
    _out += text;
    _out += "\" ";
  }
  // A model vector in the file's axis order.
  void Vector(const Vector3P &v)
  {
    Float(v.x);
    Float(v.z);
    Float(v.y);
  }
  void Pair(const UVPair &uv)
  {
    Float(uv.u);
    // V runs the other way in the file: 0.25 is written as 0.75, and ReadPair turns it back with
    // the same subtraction.
    Float(1 - uv.v);
  }
  void LineEnd() { _out += "\r\n"; }
};

void WriteObject(Writer &w, int32_t mode, const ObjectData &level)
{
  AutoArray<uint32_t> masks;
  // One mask per face of the level, indexed by face number below, so skipped faces keep their
  // slot.
  if (mode == ModeSmoothGroups) FormatsMesh::GetSmoothGroups(level, masks);
  w.Word(KwObject);
  w.LineEnd();
  w.Word(KwPoints);
  w.LineEnd();
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    // The file holds thousandths of the model's unit: 1.5 is written as 1500.0, and the reader
    // multiplies by 0.001.
    w.Vector(level.Point(i).Position() * 1000.0f);
    w.LineEnd();
  }
  w.LineEnd();

  const UVSet *uvs = level.GetActiveUVSet();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    // The format has no polygon of fewer than three corners; such a face could not be
    // read back, so it is left out.
    if (face.n < 3 || face.n > 4) continue;
    w.Word(KwFace);
    w.LineEnd();
    w.Word(KwIndex);
    // Points count from 1 here, the reader's base when the header has no "index-base". The sum is
    // made in 64 bits so that it can't overflow.
    for (int32_t k = 0; k < face.n; ++k) w.Integer(int64_t(face.vs[k].point) + 1);
    w.LineEnd();
    if (mode == ModeNormals)
    {
      w.Word(KwNormal);
      for (int32_t k = 0; k < face.n; ++k)
      {
        int32_t normal = face.vs[k].normal;
        // The unsigned comparison also refuses negative indices. A zero vector takes the place of
        // a missing normal because the reader expects one vector for each corner.
        w.Vector(uint32_t(normal) < uint32_t(level.NNormals()) ? level.Normal(normal) : Vector3P(0, 0, 0));
      }
      w.LineEnd();
    }
    bool mapped = false;
    UVPair uv[4] = {};
    for (int32_t k = 0; k < face.n; ++k)
    {
      if (uvs) uv[k] = uvs->GetUV(k, f);
      // The "uv" line is left out when all corners are at (0, 0), as they also are without an
      // active set.
      mapped = mapped || uv[k].u != 0 || uv[k].v != 0;
    }
    if (mapped)
    {
      w.Word(KwUV);
      for (int32_t k = 0; k < face.n; ++k) w.Pair(uv[k]);
      w.LineEnd();
    }
    if (mode == ModeSmoothGroups)
    {
      w.Word(KwSG);
      // Written as a signed number because the reader clamps to the signed 32-bit range:
      // 0xFFFFFFFF goes out as -1 and comes back whole, while 4294967295 would become 0x7FFFFFFF.
      w.Integer(int32_t(masks[f]));
      w.LineEnd();
    }
    if (!face.texture.GetRString().IsEmpty())
    {
      w.Word(KwTexture);
      w.String(face.texture.Data());
      w.LineEnd();
    }
    if (!face.material.GetRString().IsEmpty())
    {
      w.Word(KwMaterial);
      w.String(face.material.Data());
      w.LineEnd();
    }
  }
  if (mode == ModeEdgeList)
  {
    w.Word(KwEdgesSection);
    w.LineEnd();
    int32_t cursor = 0, a, b;
    while (level.EnumSharpEdges(cursor, a, b))
    {
      // Edge ends count from 0, unlike face and selection points; ReadEdges takes them without an
      // index base.
      w.Integer(std::min(a, b));
      w.Integer(std::max(a, b));
    }
    w.LineEnd();
  }
  w.LineEnd();
  for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
  {
    const NamedSelection *named = level.GetNamedSelConst(s);
    if (!named) continue;
    w.Word(KwSelection);
    w.String(named->Name());
    w.LineEnd();
    for (int32_t i = 0; i < level.NPoints(); ++i)
    {
      uint8_t weight = named->PointWeight(i);
      if (weight == 0) continue;
      w.Integer(int64_t(i) + 1);
      // A fraction with a point, since the reader takes an integer as percent. 51 is written as
      // 0.2 and rounds back to 51.
      w.Float(float(weight) / 255.0f);
      w.LineEnd();
    }
  }
  w.LineEnd();
}

bool IsGeometryLevel(float resolution)
{
  // Both ranges leave out their ends: 1e13 and -1e13 pass, 1e12 and 1e14 don't. Only levels in
  // these ranges get a ":mass" section.
  return (resolution > 1e12f && resolution < 1e14f) || (resolution > -1e14f && resolution < -1e12f);
}
} // namespace

std::string QzTXT::WriteText(int32_t mode, const LODObject &model)
{
  std::string text;
  Writer w(text);
  w.Word(KwHeader);
  w.LineEnd();
  w.Word(KwVersion);
  // Goes out as "1.0"; ReadHeader refuses an integer token here.
  w.Float(1);
  w.LineEnd();
  w.Word(KwSharp);
  static constexpr int32_t Kinds[] = {KwNormals, KwSG, KwEdges};
  if (mode >= ModeNormals && mode <= ModeEdgeList)
  {
    w.Word(Kinds[mode - 1]);
    w.LineEnd();
    w.LineEnd();
  }
  // The points and faces of every level: each level is a step of its points and faces.
  int64_t total = 0;
  for (int32_t i = 0; i < model.NLevels(); ++i) total += int64_t(model.Level(i)->NPoints()) + model.Level(i)->NFaces();
  ProgressBar<int64_t> progress(total);
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    const ObjectData &level = *model.Level(i);
    progress.AdvanceNext(int64_t(level.NPoints()) + level.NFaces());
    w.Word(KwLod);
    w.Float(model.Resolution(i));
    w.LineEnd();
    if (mode == ModeNormals)
    {
      ObjectData copy(level);
      copy.RecalcNormals();
      WriteObject(w, mode, copy);
    }
    else
      WriteObject(w, mode, level);
    if (IsGeometryLevel(model.Resolution(i)))
    {
      // Must follow the object's other sections, because the reader ends the object after its
      // masses.
      w.Word(KwMass);
      w.LineEnd();
      const PointAttrib<float> &mass = level.Mass();
      // One value for each point, in point order; points beyond the end of the mass array get 0.
      for (int32_t p = 0; p < level.NPoints(); ++p) w.Float(p < mass.Size() ? mass[p] : 0.0f);
      w.LineEnd();
    }
  }
  w.Word(KwEnd);
  return text;
}

uint8_t QzTXTExport(int32_t mode, const char *path, const LODObject &model)
{
  std::string text = QzTXT::WriteText(mode, model);
  std::ofstream out(Platform::NativePath(path), std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  out.write(text.data(), std::streamsize(text.size()));
  // Closing flushes the buffer, so a write that fails only then is still seen by the check below.
  out.close();
  return out.fail() ? 0 : 1;
}
