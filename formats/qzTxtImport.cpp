// Reads the universal text model format into the levels of a model.
#include "formats/qzTxtImport.hpp"

#include "formats/decimalNumber.hpp"
#include "formats/meshRules.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/resolutionNames.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace QzTXT;

namespace
{
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// Covers the characters that may stand inside a number. Advance leaves out e and E as a first
// character, or "edges" would be read as a number.
bool IsNumberChar(char c) { return DecimalNumber::IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A corner's weight byte from a fraction: nearest, clamped to 0 to 255.
uint8_t WeightByte(float value)
{
  // The value arrives already multiplied by 255: a weight of 0.5 gives 127.5, which rounds to 128.
  return uint8_t(std::clamp(std::round(value), 0.0f, 255.0f));
}
} // namespace

// The first error wins. TokError then stays until the next import resets the kind, so the loops
// that test for a token kind end by themselves and callers need no check after each step.
void CQzTXTImport::Raise(int32_t code)
{
  if (_kind == TokError) return;
  _kind = TokError;
  _error = code;
}

// Moves to the next token, the single one of lookahead: _kind says what it is, and _text,
// _integer, _float or _keyword holds its value. The next call may overwrite these, so callers take
// the value first. After an error it does nothing, which keeps _pos where FormatError needs it.
void CQzTXTImport::Advance()
{
  if (_kind == TokError) return;
  while (_pos < _data.size() && IsSpace(_data[_pos])) ++_pos;
  if (_pos >= _data.size())
  {
    _kind = TokEndOfFile;
    _text[0] = 0;
    return;
  }
  char c = _data[_pos];
  if (IsNumberChar(c) && c != 'e' && c != 'E')
    ReadNumber();
  else if (c == '"')
    ReadString();
  else if (c == ':' || IsLetter(c))
    ReadWord();
  else
    Raise(ErrUnknownToken);
}

// Takes the whole run of number characters first and then judges it, so the run is consumed even
// when only its front part is valid. A point or an exponent makes it a float: "12" is an integer,
// "12.0" and "1e3" are floats.
void CQzTXTImport::ReadNumber()
{
  size_t start = _pos, length = 0;
  while (_pos < _data.size() && IsNumberChar(_data[_pos]) && length < size_t(MaxTokenLength)) ++_pos, ++length;
  std::memcpy(_text, _data.data() + start, length);
  _text[length] = 0;
  bool isFloat = std::strpbrk(_text, ".eE") != nullptr;
  size_t valid = DecimalNumber::Prefix(_text, length, isFloat);
  if (valid == 0)
  {
    Raise(ErrInvalidNumber);
    return;
  }
  if (isFloat)
  {
    _kind = TokFloat;
    _float = DecimalNumber::ToFloat(_text, valid);
  }
  else
  {
    // Beyond 32 bits the value saturates, so that it fails the range checks.
    _text[valid] = 0;
    // strtoll itself stops at the 64-bit limits, so a very long run of digits also ends at the
    // clamp and doesn't wrap round. 4294967296 becomes INT32_MAX.
    long long value = std::strtoll(_text, nullptr, 10);
    _kind = TokInteger;
    _integer = int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
  }
}

void CQzTXTImport::ReadString()
{
  // Steps over the opening quote, so the stored text has neither quote. Line ends inside the
  // string are kept as part of it.
  size_t start = ++_pos;
  while (_pos < _data.size() && _data[_pos] != '"') ++_pos;
  size_t length = _pos - start;
  // Text that ends before the closing quote and a string of more than 1023 characters give the
  // same error. The length check must stand before the copy into _text.
  if (_pos >= _data.size() || length > size_t(MaxTokenLength))
  {
    Raise(ErrMissingQuotes);
    return;
  }
  std::memcpy(_text, _data.data() + start, length);
  _text[length] = 0;
  ++_pos;
  _kind = TokString;
}

// A word ends only at white space, so a quote directly after it becomes part of the word and the
// lookup fails. The colon stays in the text too, since the table holds section names with it.
void CQzTXTImport::ReadWord()
{
  bool section = _data[_pos] == ':';
  size_t start = _pos;
  while (_pos < _data.size() && !IsSpace(_data[_pos]) && _pos - start < size_t(MaxTokenLength)) ++_pos;
  size_t length = _pos - start;
  std::memcpy(_text, _data.data() + start, length);
  _text[length] = 0;
  // The blank that ends the word is taken with it, unless it ends the line: an error
  // found at this word must name the word's line, not the next one.
  if (_pos < _data.size() && IsSpace(_data[_pos]) && _data[_pos] != '\n') ++_pos;
  _keyword = FindKeyword(_text, int32_t(length));
  if (_keyword < 0)
  {
    Raise(ErrUnknownCommand);
    return;
  }
  _kind = section ? TokSection : TokKeyword;
}

// Expects the current token to be the first number and leaves the token after the third one
// current. The outputs are set only when all three were read: "1.0 2.0 3.0" gives a = 1, b = 3, c
// = 2.
bool CQzTXTImport::ReadVector(float &a, float &b, float &c)
{
  float v[3];
  for (float &x : v)
  {
    if (_kind != TokFloat)
    {
      Raise(ErrExpectFloat);
      return false;
    }
    x = _float;
    Advance();
  }
  // The file holds (x, z, y).
  a = v[0];
  b = v[2];
  c = v[1];
  return true;
}

bool CQzTXTImport::ReadPair(float &u, float &v)
{
  float pair[2];
  for (float &x : pair)
  {
    if (_kind != TokFloat)
    {
      Raise(ErrExpectFloat);
      return false;
    }
    x = _float;
    Advance();
  }
  u = pair[0];
  // Undoes the flip made by the writer: 0.75 in the file becomes 0.25.
  v = 1 - pair[1];
  return true;
}

void CQzTXTImport::ImportFile(LODObject &target, const char *path)
{
  _data.clear();
  _pos = 0;
  _kind = TokEndOfFile;
  std::ifstream in(Platform::NativePath(path), std::ios::binary);
  if (!in)
  {
    Raise(ErrFileOpen);
    return;
  }
  _data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad())
  {
    _data.clear();
    Raise(ErrFileOpen);
    return;
  }
  Import(target);
}

void CQzTXTImport::ImportText(LODObject &target, const char *data, size_t size)
{
  // The text is copied, so the caller's buffer isn't needed after the call.
  _data.assign(data, size);
  _pos = 0;
  _kind = TokEndOfFile;
  Import(target);
}

// Runs the header, the body and the closing ":end" in that order. Levels enter target as soon as
// they are read, so after an error it may already hold those that came before it.
void CQzTXTImport::Import(LODObject &target)
{
  // The header sets the base only when it has "index-base", so a value from an earlier import must
  // not remain.
  _indexBase = 1;
  _droppedLevels = 0;
  Advance();
  if (!IsWord(KwHeader) || _kind != TokSection)
  {
    // Whatever stands first, also a word or a character no file of the format holds, says
    // that this is no such file.
    _kind = TokError;
    // Set directly because Raise would keep an error the first token has already caused, such as
    // an unknown command.
    _error = ErrMissingHeader;
    return;
  }
  Advance();
  ReadHeader();
  ReadBody(target);
  if (Failed()) return;
  if (!IsWord(KwEnd) || _kind != TokSection)
  {
    // A text that stops early is told apart from a section standing where ":end" belongs.
    Raise(_kind == TokEndOfFile ? ErrUnexpectedEnd : ErrStructure);
    return;
  }
  // A new model starts with one empty level at 0; the file's levels replace it.
  for (int32_t i = 0; i < target.NLevels(); ++i)
  {
    const ObjectData *level = target.Level(i);
    if (target.Resolution(i) == 0 && level->NPoints() == 0 && level->NFaces() == 0)
    {
      target.DeleteLevel(i);
      // Only one level is removed, and the loop must stop here because the deletion shifts the
      // levels behind it.
      break;
    }
  }
}

// The order is fixed: version, sharp and its kind, the angle for that kind only, then an optional
// index base. On success the first token of the body is current.
void CQzTXTImport::ReadHeader()
{
  if (Failed()) return;
  if (_kind != TokKeyword || _keyword != KwVersion) return Raise(ErrExpectVersion);
  Advance();
  if (_kind != TokFloat) return Raise(ErrExpectFloat);
  _version = _float;
  if (_version != 1.0f) return Raise(ErrVersion);
  Advance();
  if (_kind != TokKeyword || _keyword != KwSharp) return Raise(ErrExpectSharp);
  Advance();
  if (_kind != TokKeyword ||
      (_keyword != KwAngle && _keyword != KwSG && _keyword != KwEdges && _keyword != KwNormals))
    return Raise(ErrExpectSharpKind);
  _sharpKind = _keyword;
  Advance();
  if (_sharpKind == KwAngle)
  {
    if (_kind != TokFloat) return Raise(ErrExpectFloat);
    _angle = _float;
    Advance();
  }
  if (_kind == TokKeyword && _keyword == KwIndexBase)
  {
    Advance();
    if (_kind != TokInteger) return Raise(ErrExpectInteger);
    // Any 32-bit value is accepted; the readers subtract it in 64 bits and then check the range.
    _indexBase = _integer;
    Advance();
  }
}

// Takes the body's forms in one fixed order: ":lod" levels, then bare ":object" sections, then
// bare ":points", the last two going into the active level. A ":lod" after a bare object matches
// no later loop, so Import reports it as a structure error. ":material" always stops the import.
void CQzTXTImport::ReadBody(LODObject &target)
{
  while (!Failed() && _kind == TokSection && _keyword == KwMaterialSection)
  {
    Advance();
    Raise(ErrNotImplemented);
  }
  while (!Failed() && _kind == TokSection && _keyword == KwLod)
  {
    Advance();
    ReadLevel(target);
  }
  // Makes a level at resolution 0 when target has none, so that bare objects have somewhere to go.
  auto active = [&]() -> ObjectData & {
    if (target.NLevels() == 0) target.InsertLevel(new ObjectData, 0);
    return *target.Active();
  };
  while (!Failed() && _kind == TokSection && _keyword == KwObject)
  {
    Advance();
    ReadObjects(active());
  }
  while (!Failed() && _kind == TokSection && _keyword == KwPoints)
  {
    ObjectData &level = active();
    ReadObject(level);
    FormatsMesh::SortFacesByTexture(level);
  }
}

void CQzTXTImport::ReadLevel(LODObject &target)
{
  float resolution;
  switch (_kind)
  {
  case TokFloat: resolution = _float; break;
  case TokInteger: resolution = float(_integer); break;
  // The name must be turned into a number before Advance, which may overwrite _text.
  case TokString: resolution = NameToResolution(_text); break;
  default: return Raise(ErrExpectResolution);
  }
  Advance();
  if (_kind != TokSection || _keyword != KwObject) return Raise(ErrExpectObject);
  // The level is built apart from target, so an error inside it frees it and leaves target without
  // a half-read level.
  auto level = std::make_unique<ObjectData>();
  Advance();
  ReadObjects(*level);
  if (Failed()) return;
  // A resolution already present, also from an earlier ":lod" of this file, gets its content
  // replaced by a copy, and the new level is freed on return.
  int32_t found = target.FindLevelExact(resolution);
  if (found >= 0)
    *target.Level(found) = *level;
  else if (target.InsertLevel(level.get(), resolution) >= 0)
    level.release();
  else
    ++_droppedLevels;
}

// Each object is read into its own ObjectData because its point numbers start again at its first
// point; Merge then joins it to the destination. The loop goes on while another ":object" follows
// and leaves the next section current.
void CQzTXTImport::ReadObjects(ObjectData &destination)
{
  RString name;
  for (;;)
  {
    if (_kind == TokString)
    {
      // Kept outside the loop's scope, so it also applies to later objects that give no name of
      // their own.
      name = RString(_text);
      Advance();
    }
    ObjectData object;
    ReadObject(object);
    if (Failed()) break;
    if (name.GetLength() > 0)
    {
      // The name becomes a named selection of the whole object: all points get full weight, the
      // faces follow from them, and the current selection is cleared before the merge.
      Selection &sel = *object.GetSelection();
      sel.Clear();
      for (int32_t i = 0; i < object.NPoints(); ++i) sel.SetWeightRaw(i, 255);
      object.SelectFacesFromPoints();
      object.SaveNamedSel(name);
      object.ClearSelection();
    }
    destination.Merge(object);
    if (_kind != TokSection || _keyword != KwObject) break;
    Advance();
  }
  if (_sortFaces) FormatsMesh::SortFacesByTexture(destination);
}

void CQzTXTImport::ReadObject(ObjectData &object)
{
  bool hasChannels = false;
  if (_kind == TokKeyword && _keyword == KwUVChannels)
  {
    hasChannels = true;
    Advance();
    // Each set keeps the id the file gives it, a negative one too, so that a face's "uv"
    // finds it again; each new set is found by a walk over the others, hence the bound.
    constexpr int32_t MaxUVSets = 256;
    while (_kind == TokInteger)
    {
      // An id that already exists is let through at the limit; only a new one is refused.
      if (!object.GetUVSet(_integer) && object.NUVSets() >= MaxUVSets) return Raise(ErrIntegerRange);
      object.UVSetOfId(_integer);
      Advance();
    }
  }
  if (_kind != TokSection || _keyword != KwPoints) return Raise(ErrExpectPoints);
  Advance();
  // Only a float starts a point, so an integer token ends the list and then fails the section test
  // below.
  while (_kind == TokFloat)
  {
    float x, y, z;
    if (!ReadVector(x, y, z)) break;
    PointRecord *point = object.NewPoint();
    // Back from thousandths: 1500.0 in the file becomes 1.5.
    point->SetPosition(Vector3P(x * 0.001f, y * 0.001f, z * 0.001f));
  }
  if (Failed()) return;
  if (_kind != TokSection) return Raise(ErrExpectSection);
  while (_kind == TokSection)
  {
    int32_t section = _keyword;
    // A section that doesn't belong to an object, such as ":object", ":lod" or ":end", stays
    // current for the caller.
    if (section != KwFace && section != KwEdgesSection && section != KwSelection && section != KwMass) break;
    Advance();
    if (section == KwFace)
      ReadFace(object, hasChannels);
    else if (section == KwEdgesSection)
      ReadEdges(object);
    else if (section == KwSelection)
      ReadSelection(object);
    else
    {
      ReadMasses(object);
      // Masses close the object, so the check for a following section is skipped here and left to
      // the callers.
      break;
    }
    if (Failed()) return;
    if (_kind != TokSection) return Raise(ErrExpectSection);
  }
  if (Failed()) return;
  // Has to wait until all faces are in, since the edges are derived from the normals, masks or
  // angles of neighbouring faces.
  DeriveSharpEdges(object);
}

// Reads one polygon of 3 to 256 corners, splits it into faces and then applies the attribute lines
// to all of them. Without "index" it returns at once and makes no face.
void CQzTXTImport::ReadFace(ObjectData &object, bool hasChannels)
{
  if (_kind != TokKeyword || _keyword != KwIndex) return;
  Advance();
  int32_t corners[MaxPolygonCorners];
  int32_t k = 0;
  while (_kind == TokInteger)
  {
    if (k == MaxPolygonCorners) return Raise(ErrTooManyVertices);
    // Made in 64 bits, so an extreme index or base can't wrap into the valid range. With base 1,
    // index 1 is point 0, and index 0 is refused.
    int64_t index = int64_t(_integer) - _indexBase;
    if (index < 0 || index >= object.NPoints()) return Raise(ErrIntegerRange);
    corners[k++] = int32_t(index);
    Advance();
  }
  if (Failed()) return;
  if (k < 3) return Raise(ErrTooFewVertices);

  // A fan of quads (and a last triangle for an odd count) around the first corner.
  int32_t first = object.NFaces();
  int32_t faces = 0;
  // Two new corners are used per step. Five corners give the quad 0 1 2 3 and the triangle 0 3 4;
  // four give a single quad. Neighbouring faces share the line from corner 0 to the last corner of
  // the earlier one, which the normal and uv loops below rely on.
  for (int32_t j = 2; j < k; j += 2, ++faces)
  {
    FaceT face;
    face.AttachNew(&object);
    int32_t n = j + 1 < k ? 4 : 3;
    face.SetN(n);
    face.SetPoint(0, corners[0]);
    for (int32_t c = 1; c < n; ++c) face.SetPoint(c, corners[j - 2 + c]);
    for (int32_t c = 0; c < n; ++c) face.SetNormal(c, 0);
  }

  while (_kind == TokKeyword)
  {
    int32_t word = _keyword;
    if (word == KwNormal)
    {
      Advance();
      Vector3P centre;
      if (!ReadVector(centre[0], centre[1], centre[2])) return;
      for (int32_t i = 0; i < faces; ++i)
      {
        FaceT face(&object, first + i);
        if (i > 0)
        {
          FaceT previous(&object, first + i - 1);
          // This corner was read with the previous face, so its normal is reused and no vector is
          // taken from the file. For five corners the quad takes vectors 0 to 3 and the triangle
          // only vector 4.
          face.SetNormal(1, previous.GetNormal(previous.N() - 1));
        }
        for (int32_t c = i > 0 ? 2 : 1; c < face.N(); ++c)
        {
          Vector3P v;
          if (!ReadVector(v[0], v[1], v[2])) return;
          face.SetNormal(c, object.AddNormal(v));
        }
        face.SetNormal(0, object.AddNormal(centre));
      }
    }
    else if (word == KwUV)
    {
      Advance();
      if (hasChannels)
      {
        if (_kind != TokInteger) return Raise(ErrExpectInteger);
        // With declared channels the set's id stands before the pairs, and an id not found in the
        // object is an error.
        if (!object.SetActiveUVSet(_integer)) return Raise(ErrIntegerRange);
        Advance();
      }
      float cu, cv;
      if (!ReadPair(cu, cv)) return;
      for (int32_t i = 0; i < faces; ++i)
      {
        FaceT face(&object, first + i);
        if (i > 0)
        {
          FaceT previous(&object, first + i - 1);
          UVPair last = previous.GetUV(previous.N() - 1);
          // The same sharing as for normals: the corner between two faces has one pair in the file
          // and is copied from the earlier face.
          face.SetUV(1, last.u, last.v);
        }
        for (int32_t c = i > 0 ? 2 : 1; c < face.N(); ++c)
        {
          float u, v;
          if (!ReadPair(u, v)) return;
          face.SetUV(c, u, v);
        }
        face.SetUV(0, cu, cv);
      }
    }
    else if (word == KwTexture || word == KwMaterial)
    {
      Advance();
      if (_kind != TokString) return Raise(ErrExpectString);
      RString name(_text);
      for (int32_t i = 0; i < faces; ++i)
      {
        FaceT face(&object, first + i);
        if (word == KwTexture)
          face.SetTexture(name);
        else
          face.SetMaterial(name);
      }
      Advance();
    }
    else if (word == KwSG)
    {
      Advance();
      if (_kind != TokInteger) return Raise(ErrExpectInteger);
      // The flags only carry the mask until DeriveSharpEdges collects it. The cast brings back the
      // high bit: -1 becomes 0xFFFFFFFF.
      for (int32_t i = 0; i < faces; ++i) object.Face(first + i).flags = uint32_t(_integer);
      Advance();
    }
    else
      break;
  }
}

// Reads pairs of point numbers that count from 0; _indexBase isn't applied, in line with the
// writer. "0 1" therefore joins the first two points, while a face names them 1 and 2.
void CQzTXTImport::ReadEdges(ObjectData &object)
{
  std::vector<SharpEdge> edges;
  while (_kind == TokInteger)
  {
    int32_t a = _integer;
    if (a < 0 || a >= object.NPoints()) return Raise(ErrIntegerRange);
    Advance();
    if (_kind != TokInteger) return Raise(ErrExpectInteger);
    int32_t b = _integer;
    if (b < 0 || b >= object.NPoints()) return Raise(ErrIntegerRange);
    // The smaller end goes first, so an edge has one form whichever way round the file gives it.
    edges.push_back(SharpEdge{std::min(a, b), std::max(a, b)});
    Advance();
  }
  // Largest first: each lands at the front of the level's sorted list.
  std::sort(edges.begin(), edges.end());
  for (auto it = edges.rbegin(); it != edges.rend(); ++it) object.AddSharpEdge(it->a, it->b);
}

void CQzTXTImport::ReadSelection(ObjectData &object)
{
  if (_kind != TokString) return Raise(ErrExpectString);
  // Cleared first so that the saved selection starts empty; the loop below then fills it point by
  // point.
  object.ClearSelection();
  object.SaveNamedSel(_text);
  NamedSelection *named = object.GetNamedSelByName(_text);
  if (named) named->Validate();
  Advance();
  while (_kind == TokInteger)
  {
    int64_t index = int64_t(_integer) - _indexBase;
    if (index < 0 || index >= object.NPoints()) return Raise(ErrIntegerRange);
    Advance();
    uint8_t weight;
    if (_kind == TokFloat)
    {
      // Written as a negated test so that a NaN fails it too.
      if (!(_float >= 0 && _float <= 1)) return Raise(ErrFloatRange);
      weight = WeightByte(_float * 255.0f);
    }
    else if (_kind == TokInteger)
    {
      if (_integer < 0 || _integer > 100) return Raise(ErrIntegerRange);
      // An integer weight is a percentage, so "1" gives 2.55 and rounds to 3, while "1.0" is full
      // weight, 255.
      weight = WeightByte(float(_integer) * 0.01f * 255.0f);
    }
    else
      return Raise(ErrExpectFloat);
    if (named) named->SetWeightRaw(int32_t(index), weight);
    Advance();
  }
  // Waits until all weights are set, because the faces are chosen from the points.
  if (named) named->SelectFacesFromPoints();
}

void CQzTXTImport::ReadMasses(ObjectData &object)
{
  object.Mass().Validate();
  // Values go to the points in order. The loop ends early at a token that isn't a float, and
  // numbers beyond the point count stay unread, which Import then reports as a structure error.
  for (int32_t i = 0; i < object.NPoints() && _kind == TokFloat; ++i)
  {
    object.Mass()[i] = _float;
    Advance();
  }
}

// Turns the kind of sharpness named in the header into sharp edges. An explicit list needs nothing
// here, as ReadEdges has already added its edges.
void CQzTXTImport::DeriveSharpEdges(ObjectData &object)
{
  switch (_sharpKind)
  {
  case KwSG:
  {
    AutoArray<uint32_t> masks;
    masks.Resize(object.NFaces());
    for (int32_t f = 0; f < object.NFaces(); ++f)
    {
      masks[f] = object.Face(f).flags;
      // The flags are emptied once the mask is copied, so that the smoothing group doesn't remain
      // as face flags.
      object.Face(f).flags = 0;
    }
    FormatsMesh::SmoothGroupsToSharpEdges(object, masks);
    break;
  }
  case KwNormals: FormatsMesh::SharpEdgesFromNormals(object); break;
  case KwAngle:
  {
    // Every face of the object takes part.
    Selection &sel = *object.GetSelection();
    sel.Clear();
    for (int32_t f = 0; f < object.NFaces(); ++f) sel.SetFaceFlagRaw(f, 1);
    FormatsMesh::AutoSharpEdges(object, _angle);
    object.ClearSelection();
    break;
  }
  default: break;
  }
}

void CQzTXTImport::ErrorPosition(int32_t &line, int32_t &character) const
{
  size_t end = std::min(_pos, _data.size());
  line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < end; ++i)
    if (_data[i] == '\n')
    {
      ++line;
      lineStart = i + 1;
    }
  character = int32_t(end - lineStart) + 1;
}

void CQzTXTImport::FormatError(char *out, size_t size) const
{
  if (!out || size == 0) return;
  int32_t line, character;
  ErrorPosition(line, character);
  // A message longer than the buffer is cut off but still ends with a zero. Meaningful only after
  // a failed import, as the text is taken from _error.
  std::snprintf(out, size, "%s at line %d character %d", ErrorMessage(_error), line, character);
}

float CQzTXTImportVx::NameToResolution(const char *name) { return LODNameToResol(name); }

RString CQzTXTImportVx::ResolutionToName(float) { return RString(); }
