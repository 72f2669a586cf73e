// What the face properties dialog shows and applies.
#include "tools/props/facePropModel.hpp"

#include "base/Strings/leadingDecimal.hpp"
#include "base/Strings/numberText.hpp"
#include "model/faceT.hpp"

#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
// Turns a set of faces into one FacePropFields record and such a record back into a change.
// MergeFaceFields seeds the record from the first face and blanks whatever later faces disagree
// on; BuildFaceMask then marks the fields that still hold something definite, and FaceMatches
// tests a face against those marks. A number left blank or a choice left mixed is therefore not
// filtered on. The second half reads and writes colour texture names independently of any face.
const char *UVFormat = "%.10f";

// Later entries win when several bits are set: 0x100020 matches entries 1 and 3 and gives 3. Entry
// 0 has no bit to test, so it is the result when none match.
int32_t LightingChoice(uint32_t flags)
{
  int32_t choice = 0;
  for (int32_t i = 1; i < 5; ++i)
    if (flags & FaceLightingValues[i]) choice = i;
  return choice;
}

CheckState Check(bool on) { return on ? CheckState::Checked : CheckState::Unchecked; }

void MergeName(std::string &field, const char *name)
{
  if (field != name) field = FaceMixedName;
}

template <class Type>
void MergeChoice(Type &field, Type value, Type mixed)
{
  // The mixed mark must lie outside the real values: once set, it differs from every later value
  // and so stays, as -1 does against lighting 0 to 4.
  if (field != value) field = mixed;
}

int32_t ShownVertices(const FaceT &face) { return face.N() > 3 ? 4 : 3; }
} // namespace

FacePropFields MergeFaceFields(const ObjectData &level, const std::vector<int32_t> &faces)
{
  FacePropFields fields;
  fields.count = int32_t(faces.size());
  bool first = true;
  for (int32_t index : faces)
  {
    FaceT face(const_cast<ObjectData *>(&level), index);
    uint32_t flags = face.GetFlags();
    int32_t lighting = LightingChoice(flags), zBias = int32_t((flags & FaceZBiasMask) >> 8);
    CheckState shadow = Check(!(flags & FaceNoShadow)), merging = Check(!(flags & FaceNoMerging));
    std::string user = FormatField("%d", int32_t(flags >> FaceUserShift));
    if (first)
    {
      // After a triangle the fourth vertex's texts stay empty, and a quad merged later keeps them
      // so.
      for (int32_t k = 0; k < ShownVertices(face); ++k)
      {
        fields.uv[2 * k] = FormatField(UVFormat, double(face.GetU(k)));
        fields.uv[2 * k + 1] = FormatField(UVFormat, double(face.GetV(k)));
      }
      fields.lighting = lighting;
      fields.zBias = zBias;
      fields.shadow = shadow;
      fields.merging = merging;
      fields.texture = face.GetTexture().Data();
      fields.material = face.GetMaterial().Data();
      fields.user = user;
      first = false;
      continue;
    }
    for (int32_t k = 0; k < ShownVertices(face); ++k)
    {
      MergeFieldText(fields.uv[2 * k], FormatField(UVFormat, double(face.GetU(k))));
      MergeFieldText(fields.uv[2 * k + 1], FormatField(UVFormat, double(face.GetV(k))));
    }
    MergeChoice(fields.lighting, lighting, -1);
    MergeChoice(fields.zBias, zBias, -1);
    MergeChoice(fields.shadow, shadow, CheckState::Mixed);
    MergeChoice(fields.merging, merging, CheckState::Mixed);
    MergeName(fields.texture, face.GetTexture().Data());
    MergeName(fields.material, face.GetMaterial().Data());
    MergeFieldText(fields.user, user);
  }
  return fields;
}

void BuildFaceMask(const FacePropFields &fields, FacePropFace &value, FacePropFace &mask)
{
  value = FacePropFace();
  mask = FacePropFace();
  for (int32_t k = 0; k < 4; ++k)
  {
    float number;
    if (ReadDecimalField(fields.uv[2 * k].c_str(), number)) value.u[k] = number, mask.u[k] = 1;
    if (ReadDecimalField(fields.uv[2 * k + 1].c_str(), number)) value.v[k] = number, mask.v[k] = 1;
  }
  int32_t user;
  if (ReadWholeField(fields.user.c_str(), user))
  {
    // Only seven bits fit above the shift: 3 becomes 0x06000000, while 200 loses its top bit and
    // is stored as 72.
    value.flags |= (uint32_t(user) << FaceUserShift) & FaceUserMask;
    mask.flags |= FaceUserMask;
  }
  if (fields.lighting >= 0 && fields.lighting < 5)
  {
    value.flags |= FaceLightingValues[fields.lighting];
    // The whole lighting mask is marked, not just the chosen bit, so the previous choice is
    // cleared. Going from 0x20 to choice 2 leaves 0x80 rather than 0xA0.
    mask.flags |= FaceLightingMask;
  }
  if (fields.zBias >= 0 && fields.zBias < 4)
  {
    value.flags |= uint32_t(fields.zBias) << 8;
    mask.flags |= FaceZBiasMask;
  }
  if (fields.shadow != CheckState::Mixed)
  {
    mask.flags |= FaceNoShadow;
    // The flag bits are negative, so an unchecked box sets the bit, while a checked one marks it
    // in the mask and leaves it clear in the value.
    if (fields.shadow == CheckState::Unchecked) value.flags |= FaceNoShadow;
  }
  if (fields.merging != CheckState::Mixed)
  {
    mask.flags |= FaceNoMerging;
    if (fields.merging == CheckState::Unchecked) value.flags |= FaceNoMerging;
  }
  if (fields.texture != FaceMixedName)
  {
    mask.texture = FacePropNameMark;
    value.texture = fields.texture.c_str();
  }
  if (fields.material != FaceMixedName)
  {
    mask.material = FacePropNameMark;
    value.material = fields.material.c_str();
  }
}

bool FaceMatches(const ObjectData &level, int32_t index, const FacePropFace &value, const FacePropFace &mask)
{
  FaceT face(const_cast<ObjectData *>(&level), index);
  // XOR leaves the bits that differ, and the mask drops those not asked about: with mask 0x300,
  // flags 0x110 match value 0x100.
  if ((face.GetFlags() ^ value.flags) & mask.flags) return false;
  for (int32_t k = 0; k < 4; ++k)
  {
    // Negating the less-than test makes a NaN difference fail the filter, which a plain
    // greater-or-equal test would let through.
    if (mask.u[k] != 0 && !(std::fabs(face.GetU(k) - value.u[k]) < FaceFilterTolerance)) return false;
    if (mask.v[k] != 0 && !(std::fabs(face.GetV(k) - value.v[k]) < FaceFilterTolerance)) return false;
  }
  if (std::strcmp(mask.texture.Data(), FacePropNameMark) == 0 &&
      std::strcmp(face.GetTexture().Data(), value.texture.Data()) != 0)
    return false;
  if (std::strcmp(mask.material.Data(), FacePropNameMark) == 0 &&
      std::strcmp(face.GetMaterial().Data(), value.material.Data()) != 0)
    return false;
  return true;
}

// Procedural colour names.

namespace
{
// A sequential reader of the name's parts, as a scanf format would take them.
struct NameReader
{
  const char *p;

  bool Literal(const char *text)
  {
    size_t n = std::strlen(text);
    if (std::strncmp(p, text, n) != 0) return false;
    p += n;
    return true;
  }
  // At most 49 characters up to a comma or a closing parenthesis; at least one.
  bool Word(std::string &out)
  {
    const char *start = p;
    while (*p && *p != ',' && *p != ')' && p - start < 49) ++p;
    if (p == start) return false;
    out.assign(start, p);
    return true;
  }
  bool Whole()
  {
    int32_t value;
    const char *start = p;
    while (std::isspace(uint8_t(*p))) ++p;
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(uint8_t(*p)) || !ReadWholeField(start, value)) return false;
    while (std::isdigit(uint8_t(*p))) ++p;
    return true;
  }
  bool Decimal(float &out)
  {
    const char *end = p;
    double value = LeadingDecimal(p, &end);
    if (end == p) return false;
    out = float(value);
    p = end;
    return true;
  }
};
} // namespace

ProceduralColour ParseProceduralColour(const char *name)
{
  ProceduralColour colour;
  NameReader in{name ? name : ""};
  std::string format, tag;
  float alpha;
  // The chain stops at the first part that does not fit, keeping components already stored:
  // "#(argb,8,8,3)color(1,0.5,x" gives red 1, green 0.5, blue 0 and the tag CO. The closing
  // parenthesis is not required, since Word merely stops there.
  bool whole = in.Literal("#(") && in.Word(format) && in.Literal(",") && in.Whole() && in.Literal(",") &&
               in.Whole() && in.Literal(",") && in.Whole() && in.Literal(")color(") && in.Decimal(colour.red) &&
               in.Literal(",") && in.Decimal(colour.green) && in.Literal(",") && in.Decimal(colour.blue) &&
               in.Literal(",") && in.Decimal(alpha) && in.Literal(",") && in.Word(tag);
  colour.tag = whole ? tag : "CO";
  return colour;
}

std::string FormatProceduralColour(float red, float green, float blue, const std::string &tag)
{
  return std::string("#(argb,8,8,3)color(") + FormatGeneral(red).Data() + "," + FormatGeneral(green).Data() + "," +
         FormatGeneral(blue).Data() + ",1.0," + tag + ")";
}

int32_t ColourComponentByte(float value)
{
  // The negated test also sends NaN to 0. Further down, 0.5 gives 127.5 and rounds to 128, and 1.5
  // gives 383, capped at 255.
  if (!(value > 0)) return 0;
  long byte = std::lround(double(value) * 255.0);
  return byte > 255 ? 255 : int32_t(byte);
}
