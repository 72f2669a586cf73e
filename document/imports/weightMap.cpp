/*
 * Splits a weight map list into records and turns picture intensity into point weights. Next moves
 * the cursor _pos through the text with the small helpers, and where ReadField stopped, at a TAB
 * or at the line's end, decides between a record and an error. Sampling is separate:
 * SampleWeightMap sends each vertex's UV through WeightMapTexel, once for the column and once for
 * the row, and raises the point's weight to the value found.
 */
#include "document/imports/weightMap.hpp"

#include "model/objectData.hpp"
#include "model/selection.hpp"
#include "model/uvSet.hpp"

#include <cmath>

namespace
{
// A TAB counts as a blank, so several TABs in a row separate two fields just as one does.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
} // namespace

bool WeightMapListReader::AtLineEnd() const { return _pos >= _text.size() || IsLineEnd(_text[_pos]); }

void WeightMapListReader::SkipBlanks()
{
  while (_pos < _text.size() && IsBlank(_text[_pos])) ++_pos;
}

bool WeightMapListReader::ReadField(std::string &out, bool toLineEnd)
{
  out.clear();
  size_t start = _pos;
  while (_pos < _text.size() && !IsLineEnd(_text[_pos]) && (toLineEnd || _text[_pos] != '\t')) ++_pos;
  size_t length = _pos - start;
  // Only the copy is cut; _pos has already passed the whole field, so the next one starts in the
  // right place.
  out.assign(_text.substr(start, length < WeightMapFieldMax ? length : WeightMapFieldMax));
  return length != 0;
}

WeightMapListReader::Step WeightMapListReader::Next(WeightMapRecord &record)
{
  for (;;)
  {
    while (_pos < _text.size() && (IsBlank(_text[_pos]) || IsLineEnd(_text[_pos]))) ++_pos;
    if (_pos >= _text.size())
      return End;
    if (_text.compare(_pos, 2, "//") != 0)
      break;
    while (!AtLineEnd()) ++_pos;
  }
  // The first non-blank character is neither a line end nor a TAB, so the tag is never
  // empty.
  ReadField(record.tag, false);
  if (AtLineEnd())
    return MissingName;
  ++_pos;
  SkipBlanks();
  if (!ReadField(record.selection, false) || AtLineEnd())
    return record.selection.empty() ? MissingName : MissingMap;
  ++_pos;
  SkipBlanks();
  if (!ReadField(record.image, true))
    return MissingMap;
  return Record;
}

// After a record _pos rests on its line end, not past it, so that newline is not counted yet.
int32_t WeightMapListReader::Line() const
{
  size_t end = _pos < _text.size() ? _pos : _text.size();
  int32_t line = 1;
  for (size_t i = 0; i < end; ++i) line += _text[i] == '\n';
  return line;
}

int32_t WeightMapTexel(float coordinate, int32_t size)
{
  // In single precision, as the coordinates are kept: a fraction just below 0 becomes 1
  // and samples past the last column, which the wrap below brings back to the first.
  float fraction = std::isfinite(coordinate) ? std::fmod(coordinate, 1.0f) : 0.0f;
  if (fraction < 0)
    fraction += 1.0f;
  // Halves round away from zero: a fraction of 0 gives -0.5, then -1, hence the clamp to 0 that
  // follows.
  int64_t texel = std::llround(double(fraction) * size - 0.5);
  if (texel < 0)
    texel = 0;
  if (texel >= size)
    texel -= size;
  return texel < size ? int32_t(texel) : size - 1;
}

void SampleWeightMap(const ObjectData &level, const IntensityImage &image, Selection &selection)
{
  if (!image.pixels || image.width < 1 || image.height < 1)
    return;
  const UVSet *uvs = level.GetActiveUVSet();
  const int32_t points = level.NPoints();
  selection.ValidatePoints();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t j = 0; j < face.n && j < 4; ++j)
    {
      const int32_t point = face.vs[j].point;
      if (point < 0 || point >= points)
        continue;
      const UVPair uv = uvs ? uvs->GetUV(j, f) : UVPair{0, 0};
      const int32_t x = WeightMapTexel(uv.u, image.width);
      const int32_t y = WeightMapTexel(uv.v, image.height);
      const uint8_t sample = image.pixels[size_t(y) * size_t(image.pitch) + size_t(x)];
      // The weight already held acts as a floor, so the order of the faces does not matter.
      if (sample > selection.PointWeight(point))
        selection.SetPointWeight(point, sample);
    }
  }
}
