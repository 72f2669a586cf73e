// Reads Wavefront OBJ text into a mesh level.
#include "formats/objImport.hpp"

#include "formats/decimalNumber.hpp"
#include "formats/meshRules.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
using DecimalNumber::IsDigit;

// Points of the current group by grid cell of side 0.00002: a point closer than 0.00001
// on an axis lies in the same cell or in the one on the nearer side, so eight cells hold
// every candidate. Each bucket chains its points newest first, so a walk stops at the
// first point older than the group. (Beyond about 1e3 two different floats are never
// that close, and equal ones fall in the same cell.)
class PointGrid
{
  std::vector<int32_t> _heads;
  std::vector<int32_t> _next;
  uint64_t _mask = 0;

  // The cell along one axis and the side (-1 or +1) of its nearer neighbour.
  static int64_t Cell(float v, int64_t *side = nullptr)
  {
    double scaled = double(v) * 5e4;
    double cell = std::floor(scaled);
    if (side) *side = scaled - cell < 0.5 ? -1 : 1;
    if (!(cell > -1e12 && cell < 1e12)) return cell < 0 ? -(int64_t(1) << 41) : (int64_t(1) << 41);
    return int64_t(cell);
  }
  uint64_t Bucket(int64_t x, int64_t y, int64_t z) const
  {
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(z) * 0x165667B19E3779F9ull;
    return (h ^ (h >> 29)) & _mask;
  }
  void Link(const Vector3P &p, int32_t index)
  {
    uint64_t b = Bucket(Cell(p.x), Cell(p.y), Cell(p.z));
    _next[size_t(index)] = _heads[b];
    _heads[b] = index;
  }

public:
  // The newest point from first on within 0.00001 of p on every axis; -1 when none.
  int32_t Find(const std::vector<Vector3P> &points, const Vector3P &p, int32_t first) const
  {
    if (_heads.empty()) return -1;
    int64_t sx, sy, sz;
    int64_t cx = Cell(p.x, &sx), cy = Cell(p.y, &sy), cz = Cell(p.z, &sz);
    int32_t best = -1;
    for (int32_t corner = 0; corner < 8; ++corner)
    {
      uint64_t b = Bucket(cx + (corner & 1 ? sx : 0), cy + (corner & 2 ? sy : 0), cz + (corner & 4 ? sz : 0));
      for (int32_t i = _heads[b]; i > best && i >= first; i = _next[size_t(i)])
      {
        const Vector3P &q = points[size_t(i)];
        if (std::fabs(q.x - p.x) < 0.00001f && std::fabs(q.y - p.y) < 0.00001f && std::fabs(q.z - p.z) < 0.00001f)
        {
          best = i;
          break;
        }
      }
    }
    return best;
  }
  // Adds the newest point, points.back(); grows the table to keep chains short.
  void Add(const std::vector<Vector3P> &points, int32_t first)
  {
    int32_t index = int32_t(points.size()) - 1;
    _next.resize(points.size());
    if (_heads.size() < 2 * points.size())
    {
      size_t size = std::max<size_t>(1024, _heads.size() * 2);
      while (size < 2 * points.size()) size *= 2;
      _heads.assign(size, -1);
      _mask = size - 1;
      for (int32_t i = first; i < index; ++i) Link(points[size_t(i)], i);
    }
    Link(points[size_t(index)], index);
  }
};

// How a file's bytes hold its text. OBJ text is ASCII outside its names, so a file whose
// second (or first) byte is zero is UTF-16 even without a byte-order mark.
enum class TextForm
{
  Plain,
  Utf8Marked,
  Utf16Little,
  Utf16Big
};

TextForm FormOf(const char *data, size_t size)
{
  auto byte = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
  if (size >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return TextForm::Utf8Marked;
  if (size < 2) return TextForm::Plain;
  if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) != 0 && byte(1) == 0)) return TextForm::Utf16Little;
  if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && byte(1) != 0)) return TextForm::Utf16Big;
  return TextForm::Plain;
}

void AppendUtf8(std::string &out, char32_t c)
{
  if (c < 0x80)
    out += char(c);
  else if (c < 0x800)
    out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
  else if (c < 0x10000)
    out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  else
    out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

// UTF-16 text (its mark, when it has one, dropped; an odd last byte ignored) as the same
// text in UTF-8, which is how the reader meets the text of any other file: a name keeps
// its characters. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char *data, size_t size, bool big)
{
  auto unit = [&](size_t i) {
    auto a = static_cast<unsigned char>(data[i]), b = static_cast<unsigned char>(data[i + 1]);
    return char32_t(big ? (a << 8 | b) : (b << 8 | a));
  };
  std::string out;
  out.reserve(size / 2);
  size_t i = size >= 2 && unit(0) == 0xFEFF ? 2 : 0;
  for (; i + 1 < size; i += 2)
  {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < size && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF)
    {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    }
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

struct Corner
{
  int32_t point, normal, uv;
};

// A face read but not yet in the level; its unused corners and coordinates are zero;
// texture is an index into the names met. Plain values only, so that a new block is not
// written twice.
struct PendingFace
{
  int32_t n;
  int32_t texture;
  int32_t point[4];
  int32_t normal[4];
  UVPair uv[4];
};

class ObjReader
{
  ObjectData &_level;
  const ObjImportOptions &_options;
  float _fx, _fy, _fz;
  const char *_p = nullptr, *_end = nullptr;

  std::vector<int32_t> _vertexMap;
  std::vector<UVPair> _uvs;
  std::vector<Vector3P> _points;
  PointGrid _grid;
  std::vector<LockedRString> _textures{LockedRString()};
  int32_t _texture = 0;
  std::string _group;
  int32_t _groupPoints = 0, _groupFaces = 0;

  // Read but not yet in the level: adding points and faces one by one would walk every
  // selection of the level each time, and the level's face array grows by moving every
  // face it holds, so the faces of a group wait in blocks that never move and go into
  // the level at once, which sizes its array exactly.
  static constexpr size_t FaceBlock = 4096;
  int32_t _flushedPoints = 0;
  std::vector<std::unique_ptr<PendingFace[]>> _blocks;
  size_t _pending = 0;
  bool _anyUV = false;
  int32_t _uvFaces = 0; // faces of the level whose coordinates this reading has set
  int32_t _faceCount = 0;

  int32_t _result = 0;
  int32_t _lines = 0;

public:
  ObjReader(ObjectData &level, const ObjImportOptions &options) : _level(level), _options(options)
  {
    _fx = options.invertX ? -options.scale : options.scale;
    _fy = options.invertY ? -options.scale : options.scale;
    _fz = options.invertZ ? -options.scale : options.scale;
    _faceCount = level.NFaces();
    _uvFaces = level.NFaces();
    _flushedPoints = level.NPoints();
    for (int32_t i = 0; i < level.NPoints(); ++i) _points.push_back(level.Point(i).Position());
    _groupPoints = level.NPoints();
    _groupFaces = level.NFaces();
  }

  // Reads the whole lines of data, and with last also a final line without its end;
  // returns the bytes used. The first error ends the reading (Result() tells it).
  size_t Feed(const char *data, size_t size, bool last)
  {
    _p = data;
    _end = data + size;
    const char *used = data;
    while (_result == 0 && _p < _end)
    {
      const char *lineEnd = static_cast<const char *>(std::memchr(_p, '\n', size_t(_end - _p)));
      if (!lineEnd && !last) break;
      if (!lineEnd) lineEnd = _end;
      _result = Line(lineEnd);
      if (_result != 0) break;
      ++_lines;
      _p = used = lineEnd < _end ? lineEnd + 1 : _end;
    }
    return size_t(used - data);
  }

  int32_t Result() const { return _result; }

  // Gives the lines read, or after an error the number of the line that failed, counted
  // from 1 as an editor shows it.
  int32_t Finish(int32_t *lines)
  {
    Flush();
    if (lines) *lines = _result != 0 ? _lines + 1 : _lines;
    return _result;
  }

  void AutoSharp()
  {
    Selection &sel = *_level.GetSelection();
    sel.Clear();
    for (int32_t f = 0; f < _level.NFaces(); ++f) sel.SetFaceFlagRaw(f, 1);
    _level.SelectPointsFromFaces();
    FormatsMesh::AutoSharpEdges(_level, _options.autoSharpAngle * (3.1415927f / 180.0f));
  }

private:
  void SkipBlanks(const char *lineEnd)
  {
    while (_p < lineEnd && IsBlank(*_p)) ++_p;
  }

  bool Float(const char *lineEnd, float &out)
  {
    SkipBlanks(lineEnd);
    size_t length = DecimalNumber::Prefix(_p, size_t(lineEnd - _p), true);
    if (length == 0 || length > 1023) return false;
    // Both round to nearest; the common number is read in place, and what lies beyond
    // the float range still takes the value the shared reader gives it.
    const char *first = _p + (*_p == '+');
    auto [end, error] = std::from_chars(first, _p + length, out);
    if (error != std::errc() || end != _p + length) out = DecimalNumber::ToFloat(_p, length);
    _p += length;
    return true;
  }

  // A whole number of a face reference; false when there is none.
  bool Integer(const char *lineEnd, int64_t &out)
  {
    const char *q = _p;
    bool negative = false;
    if (q < lineEnd && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q >= lineEnd || !IsDigit(*q)) return false;
    int64_t value = 0;
    while (q < lineEnd && IsDigit(*q))
    {
      if (value < (int64_t(1) << 40)) value = value * 10 + (*q - '0');
      ++q;
    }
    out = negative ? -value : value;
    _p = q;
    return true;
  }

  int32_t LineEndFollows(const char *lineEnd)
  {
    SkipBlanks(lineEnd);
    return _p < lineEnd ? COBJFileImport::ExtraCharacters : 0;
  }

  // The rest of the line without the blanks around it.
  std::string Rest(const char *lineEnd)
  {
    SkipBlanks(lineEnd);
    const char *e = lineEnd;
    while (e > _p && IsBlank(e[-1])) --e;
    return std::string(_p, e);
  }

  // The name a "g" or "usemtl" line gives: "-", the character right after the keyword (a
  // blank in every file) and the rest of the line after any further blanks, so "g body"
  // names "- body". Blanks at the line's end (a CR too) are no part of it.
  std::string Name(const char *lineEnd)
  {
    const char *e = lineEnd;
    while (e > _p && IsBlank(e[-1])) --e;
    std::string name = "-";
    if (_p < e) name += *_p++;
    return name + Rest(lineEnd);
  }

  int32_t Line(const char *lineEnd)
  {
    SkipBlanks(lineEnd);
    const char *word = _p;
    while (_p < lineEnd && !IsBlank(*_p)) ++_p;
    size_t length = size_t(_p - word);
    if (length == 0 || length > 49) return 0;
    auto is = [&](const char *keyword) { return std::strlen(keyword) == length && std::memcmp(word, keyword, length) == 0; };
    if (is("v")) return Vertex(lineEnd);
    if (is("vn")) return Normal(lineEnd);
    if (is("vt")) return TexturePair(lineEnd);
    if (is("f")) return Face(lineEnd);
    if (is("g"))
    {
      EndGroup();
      _group = Name(lineEnd);
      return 0;
    }
    if (is("usemtl"))
    {
      LockedRString name;
      name.SetBanked(RString(Name(lineEnd).c_str()));
      _texture = 0;
      while (_texture < int32_t(_textures.size()) && _textures[size_t(_texture)] != name) ++_texture;
      if (_texture == int32_t(_textures.size())) _textures.push_back(name);
      return 0;
    }
    return 0;
  }

  int32_t Vertex(const char *lineEnd)
  {
    float v[3];
    for (float &x : v)
      if (!Float(lineEnd, x)) return COBJFileImport::ReadError;
    // Up to four colour values may follow the position (a common extension); they are
    // read and left out. Anything else after them is still an error.
    float colour;
    for (int32_t k = 0; k < 4; ++k)
      if (!Float(lineEnd, colour)) break;
    Vector3P p(v[0] * _fx, v[1] * _fy, v[2] * _fz);
    int32_t found = _grid.Find(_points, p, _groupPoints);
    if (found < 0)
    {
      _points.push_back(p);
      _grid.Add(_points, _groupPoints);
      found = int32_t(_points.size()) - 1;
    }
    _vertexMap.push_back(found);
    return LineEndFollows(lineEnd);
  }

  int32_t Normal(const char *lineEnd)
  {
    float v[3];
    for (float &x : v)
      if (!Float(lineEnd, x)) return COBJFileImport::ReadError;
    _level.AddNormal(Vector3P(-v[0] * _fx, -v[1] * _fy, -v[2] * _fz));
    return LineEndFollows(lineEnd);
  }

  int32_t TexturePair(const char *lineEnd)
  {
    float u, v, w;
    if (!Float(lineEnd, u) || !Float(lineEnd, v)) return COBJFileImport::ReadError;
    SkipBlanks(lineEnd);
    if (_p < lineEnd && !Float(lineEnd, w)) return COBJFileImport::ReadError;
    _uvs.push_back(UVPair{u, v});
    return LineEndFollows(lineEnd);
  }

  int32_t Face(const char *lineEnd)
  {
    Corner corners[COBJFileImport::MaxCorners];
    int32_t k = 0;
    for (;;)
    {
      SkipBlanks(lineEnd);
      if (_p >= lineEnd) break;
      if (k == COBJFileImport::MaxCorners) return COBJFileImport::TooManyCorners;
      int64_t v = 0, t = 0, n = 0;
      bool hasT = false, hasN = false;
      if (!Integer(lineEnd, v)) return COBJFileImport::ExpectInteger;
      if (_p < lineEnd && *_p == '/')
      {
        ++_p;
        if (_p < lineEnd && *_p != '/')
        {
          if (!Integer(lineEnd, t)) return COBJFileImport::ExpectInteger;
          hasT = true;
        }
        if (_p < lineEnd && *_p == '/')
        {
          ++_p;
          if (!Integer(lineEnd, n)) return COBJFileImport::ExpectInteger;
          hasN = true;
        }
      }
      // Numbers count from 1; relative (negative) numbers are not taken.
      if (v < 1 || v > int64_t(_vertexMap.size())) return COBJFileImport::PointOutOfRange;
      if (hasT && (t < 1 || t > int64_t(_uvs.size()))) return COBJFileImport::TextureOutOfRange;
      if (hasN && (n < 1 || n > _level.NNormals())) return COBJFileImport::NormalOutOfRange;
      corners[k++] = Corner{_vertexMap[size_t(v - 1)], int32_t(n) - 1, int32_t(t) - 1};
    }
    if (k == 0) return 0;
    if (k <= 4)
      AddFace(corners, k);
    else
      for (int32_t j = 2; j < k; j += 2)
      {
        Corner fan[4] = {corners[0], corners[j - 1], corners[j], j + 1 < k ? corners[j + 1] : corners[0]};
        AddFace(fan, j + 1 < k ? 4 : 3);
      }
    return 0;
  }

  void AddFace(const Corner *corners, int32_t n)
  {
    if (_pending == _blocks.size() * FaceBlock) _blocks.emplace_back(new PendingFace[FaceBlock]);
    PendingFace &face = _blocks[_pending / FaceBlock][_pending % FaceBlock];
    ++_pending;
    face.n = n;
    face.texture = _texture;
    for (int32_t c = 0; c < 4; ++c)
    {
      face.point[c] = face.normal[c] = 0;
      face.uv[c] = UVPair{0, 0};
    }
    for (int32_t c = 0; c < n; ++c)
    {
      face.point[c] = corners[c].point;
      face.normal[c] = corners[c].normal;
      if (corners[c].uv >= 0)
      {
        const UVPair &pair = _uvs[size_t(corners[c].uv)];
        face.uv[c] = UVPair{pair.u, 1 - pair.v};
        _anyUV = true;
      }
    }
    ++_faceCount;
  }

  void EndGroup()
  {
    int32_t points = int32_t(_points.size());
    if (points > _groupPoints && _faceCount > _groupFaces)
    {
      Flush();
      Selection &sel = *_level.GetSelection();
      sel.Clear();
      for (int32_t i = _groupPoints; i < points; ++i) sel.SetWeightRaw(i, 255);
      for (int32_t f = _groupFaces; f < _faceCount; ++f) sel.SetFaceFlagRaw(f, 1);
      _level.SaveNamedSel(("-" + _group).c_str());
      _level.ClearSelection();
    }
    _groupPoints = points;
    _groupFaces = _faceCount;
  }

  void Flush()
  {
    int32_t newPoints = int32_t(_points.size()) - _flushedPoints;
    if (newPoints > 0)
    {
      int32_t first = _level.ReservePoints(newPoints);
      for (int32_t i = 0; i < newPoints; ++i) _level.Point(first + i).SetPosition(_points[size_t(_flushedPoints + i)]);
      _flushedPoints += newPoints;
    }
    if (_pending == 0) return;
    int32_t first = _level.ReserveFaces(int32_t(_pending));
    for (size_t i = 0; i < _pending; ++i)
    {
      const PendingFace &pending = _blocks[i / FaceBlock][i % FaceBlock];
      FaceRecord &face = _level.Face(first + int32_t(i));
      face.n = pending.n;
      for (int32_t k = 0; k < 4; ++k) face.vs[k] = FaceVertex{pending.point[k], pending.normal[k]};
      if (pending.texture != 0) face.texture = _textures[size_t(pending.texture)];
    }
    if (_anyUV)
    {
      UVSet *set = _level.GetActiveUVSet();
      if (!set) set = _level.AddUVSet(-1);
      set->Validate();
      AutoArray<UVPair> &coords = set->Coords();
      // Faces of earlier groups read before the first coordinates have none.
      for (int32_t i = _uvFaces * 4; i < first * 4; ++i) coords[i] = UVPair{0, 0};
      for (size_t i = 0; i < _pending; ++i)
      {
        const PendingFace &pending = _blocks[i / FaceBlock][i % FaceBlock];
        for (int32_t k = 0; k < 4; ++k) coords[(first + int32_t(i)) * 4 + k] = pending.uv[k];
      }
      _uvFaces = first + int32_t(_pending);
    }
    _pending = 0;
  }
};
} // namespace

int32_t COBJFileImport::Read(const char *data, size_t size, int32_t *lines)
{
  ObjReader reader(_level, _options);
  TextForm form = FormOf(data, size);
  if (form == TextForm::Utf16Little || form == TextForm::Utf16Big)
  {
    std::string text = Utf16ToUtf8(data, size, form == TextForm::Utf16Big);
    reader.Feed(text.data(), text.size(), true);
  }
  else if (form == TextForm::Utf8Marked)
    reader.Feed(data + 3, size - 3, true);
  else
    reader.Feed(data, size, true);
  int32_t result = reader.Finish(lines);
  if (result == Ok && _options.autoSharpAngle >= 0) reader.AutoSharp();
  return result;
}

// The file goes through a small block that is used again and again: holding the whole
// file would cost a fresh page of memory for every 4 KB read.
int32_t COBJFileImport::ReadFile(const char *path, int32_t *lines)
{
  if (lines) *lines = 0;
  std::ifstream in(Platform::NativePath(path), std::ios::binary);
  if (!in) return NotOpened;
  char head[3];
  in.read(head, sizeof(head));
  TextForm form = FormOf(head, size_t(in.gcount()));
  in.clear();
  in.seekg(form == TextForm::Utf8Marked ? 3 : 0);
  if (form == TextForm::Utf16Little || form == TextForm::Utf16Big)
  {
    // Rare enough to be read whole.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return NotOpened;
    return Read(bytes.data(), bytes.size(), lines);
  }
  ObjReader reader(_level, _options);
  std::vector<char> block(size_t(64) << 10);
  size_t kept = 0; // the start of an unfinished line, at the front of the block
  bool failed = false;
  for (;;)
  {
    // A line longer than the block gets a bigger one.
    if (kept == block.size()) block.resize(block.size() * 2);
    in.read(block.data() + kept, std::streamsize(block.size() - kept));
    size_t size = kept + size_t(in.gcount());
    bool last = !in;
    failed = in.bad() || (last && !in.eof());
    size_t used = reader.Feed(block.data(), size, last);
    if (last || reader.Result() != Ok) break;
    kept = size - used;
    std::memmove(block.data(), block.data() + used, kept);
  }
  int32_t result = reader.Finish(lines);
  if (result == Ok && failed) return NotOpened;
  if (result == Ok && _options.autoSharpAngle >= 0) reader.AutoSharp();
  return result;
}

const char *COBJFileImport::ErrorText(int32_t code)
{
  switch (code)
  {
  case ExpectInteger: return "Excepting integer number";
  case PointOutOfRange: return "File integrity error: point's reference is out of range";
  case TextureOutOfRange: return "File integrity error: texture's reference is out of range";
  case NormalOutOfRange: return "File integrity error: normal's reference is out of range";
  case TooManyCorners: return "Extra characters on line (maybe more vertices on face, than supported - 256)";
  case ExtraCharacters: return "Extra characters on line";
  case ReadError: return "General read error (maybe float values are invalid)";
  default: return "Undetermined error";
  }
}
