// Reads surface-data motion text into markers and phases.
#include "formats/sdaImport.hpp"

#include "formats/motionCommon.hpp"
#include "model/objectData.hpp"
#include "base/Common/progressBar.hpp"

#include <algorithm>
#include <climits>

#include <cstdlib>
#include <cstring>

// Turns a text of captured marker positions into points, named selections and animation phases.
// ImportSDA drives it: ReadSdaHeader reads the column names through ReadSdaWord and hands back
// where the data lines start, the markers are created and saved by name, and then each accepted
// line fills a phase. Moving a marker looks its points up by that name. The markers must be
// complete before the rest phase is stored, because every field starts from it.
std::string ReadSdaWord(const char *data, size_t size, size_t &pos)
{
  while (pos < size && uint8_t(data[pos]) < ' ') ++pos;
  size_t from = pos;
  while (pos < size && uint8_t(data[pos]) > ' ') ++pos;
  std::string word(data + from, std::min<size_t>(pos - from, 255));
  return word;
}

int32_t ReadSdaHeader(const char *data, size_t size, SdaHeader &header, size_t *end)
{
  header = SdaHeader();
  size_t pos = 0;
  if (ReadSdaWord(data, size, pos) != "Field" || pos >= size) return -1;
  header.separator = data[pos++];
  if (ReadSdaWord(data, size, pos) != "Time") return -1;
  std::string previous;
  bool first = true;
  for (;;)
  {
    // The header ends at its line feed; words are separated by control characters.
    while (pos < size && uint8_t(data[pos]) < ' ' && data[pos] != '\n') ++pos;
    if (pos >= size || data[pos] == '\n') break;
    std::string name = ReadSdaWord(data, size, pos);
    if (name.empty())
    {
      ++pos; // a space
      continue;
    }
    // The last colon splits the name, so an object may hold colons itself: "a:b:X" is object "a:b"
    // with component "X".
    size_t colon = name.rfind(':');
    SdaHeader::Column column;
    std::string object = colon == std::string::npos ? name : name.substr(0, colon);
    if (colon != std::string::npos) column.component = name.substr(colon + 1);
    // Neighbouring columns of one object share an entry: "Hip:X", "Hip:Y", "Knee:X" gives the
    // indices 0, 0, 1. A name that returns after another object gets a second entry.
    if (first || object != previous)
    {
      if (int32_t(header.objects.size()) >= SdaHeader::MaxObjects) return -2;
      header.objects.push_back(object);
    }
    first = false;
    previous = object;
    column.object = int32_t(header.objects.size()) - 1;
    header.columns.push_back(column);
  }
  if (end) *end = pos < size ? pos + 1 : pos;
  return 0;
}

const char *SdaErrorText(int32_t code)
{
  switch (code)
  {
  case 0: return "";
  case -2: return "Unable to load file. The file names more than 255 objects.";
  default: return "Unable to load file. Load error.";
  }
}

float SdaMasterScale(const char *text)
{
  const char *colon = std::strchr(text, ':');
  std::string left = colon ? std::string(text, size_t(colon - text)) : std::string(text);
  float a = 1, b = 1;
  if (!Motion::ParseNumber(left.c_str() + std::strspn(left.c_str(), " \t"), a)) a = 1;
  if (colon && !Motion::ParseNumber(colon + 1 + std::strspn(colon + 1, " \t"), b)) b = 1;
  // A zero divisor would make every position infinite.
  if (b == 0) b = 1;
  return a / b;
}

bool SdaAddPrimitiveLetter(std::vector<std::string> &letters, const std::vector<int32_t> &selected, char &next)
{
  const char start = next;
  for (const std::string &row : letters)
    if (row.find(next) != std::string::npos)
    {
      next = next == 'Z' ? 'A' : char(next + 1);
      if (next == start) return false;
    }
  // The new letter goes in front and the cut falls at the back, so a full row loses its last one:
  // "ABCDEFGHI" with 'J' becomes "JABCDEFGH".
  for (int32_t row : selected)
    if (row >= 0 && size_t(row) < letters.size())
      letters[size_t(row)] = (next + letters[size_t(row)]).substr(0, SdaMaxLetters);
  return true;
}

void SdaDeletePrimitiveLetter(std::vector<std::string> &letters, const std::vector<int32_t> &selected)
{
  if (selected.empty() || selected[0] < 0 || size_t(selected[0]) >= letters.size() || letters[size_t(selected[0])].empty())
    return;
  const char letter = letters[size_t(selected[0])][0];
  for (std::string &row : letters) row.erase(std::remove(row.begin(), row.end(), letter), row.end());
}

namespace
{
// "Loading frame %d" in the string table.
constexpr int32_t TextLoadingFrame = 529;
const char EmptyFieldWarning[] = "Some selections contain empty fields. These fields will be interpreted as zero (0.000)";

// The integer a field starts with (after blanks); false when there is none.
bool LeadingInteger(const std::string &text, int64_t &out)
{
  size_t i = std::strspn(text.c_str(), " \t");
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = i;
  out = 0;
  // Digits past 2^40 are consumed but no longer added, which rules out overflow. The value is then
  // already above any 32-bit field limit, so ImportSDA's range test still rejects it.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (out < (int64_t(1) << 40)) out = out * 10 + (text[i] - '0');
  if (negative) out = -out;
  return i > digits;
}

// The fields of one line, split at the separator.
void SplitLine(const char *line, size_t length, char separator, std::vector<std::string> &fields)
{
  fields.clear();
  size_t from = 0;
  // Running one step past the last character closes the last field too, so even an empty line
  // yields one field and the caller may read fields[0] unchecked.
  for (size_t i = 0; i <= length; ++i)
    if (i == length || line[i] == separator)
    {
      size_t end = i;
      if (end > from && line[end - 1] == '\r') --end;
      fields.emplace_back(line + from, end - from);
      from = i + 1;
    }
}

// For each letter, joins the first points of up to four rows that carry it: three make a triangle,
// four a closed solid, fewer nothing. A row whose selection has no points drops the letter's face
// altogether.
void CreateMarkerFaces(ObjectData &level, const std::vector<std::string> &names, const std::vector<std::string> &letters)
{
  for (char letter = 'A'; letter <= 'Z'; ++letter)
  {
    int32_t p[4], n = 0;
    bool skip = false;
    for (size_t row = 0; row < letters.size() && n < 4 && !skip; ++row)
    {
      if (letters[row].find(letter) == std::string::npos) continue;
      std::vector<int32_t> points;
      Motion::NamedSelPoints(level, names[row].c_str(), points);
      if (points.empty())
        skip = true;
      else
        p[n++] = points[0];
    }
    if (skip || n < 3) continue;
    auto face = [&](int32_t a, int32_t b, int32_t c) {
      FaceRecord &f = level.Face(level.NewFace());
      f.n = 3;
      f.vs[0] = FaceVertex{a, 0};
      f.vs[1] = FaceVertex{b, 0};
      f.vs[2] = FaceVertex{c, 0};
    };
    // The corners refer to normal 0, so one must exist before the first face.
    if (level.NNormals() == 0) level.NewNormal();
    face(p[0], p[1], p[2]);
    if (n == 4)
    {
      // With the first triangle these enclose the four points. A shared edge runs in opposite
      // directions in its two triangles (0 to 1 above, 1 to 0 here), which keeps the winding
      // consistent.
      face(p[1], p[0], p[3]);
      face(p[3], p[0], p[2]);
      face(p[2], p[1], p[3]);
    }
  }
}
} // namespace

int32_t ImportSDA(ObjectData &level, const char *data, size_t size, const SdaImportOptions &options, SdaImportReport *report)
{
  SdaImportReport local;
  if (!report) report = &local;
  *report = SdaImportReport();
  SdaHeader header;
  size_t pos = 0;
  if (int32_t result = ReadSdaHeader(data, size, header, &pos)) return result;
  size_t objects = header.objects.size();
  std::vector<std::string> names(objects), letters(objects);
  bool anyLetters = false;
  for (size_t i = 0; i < objects; ++i)
  {
    names[i] = i < options.names.size() ? options.names[i] : header.objects[i];
    letters[i] = i < options.letters.size() ? options.letters[i].substr(0, 9) : std::string();
    anyLetters |= !letters[i].empty();
  }
  float factor = SdaMasterScale(options.masterScale.c_str());

  // Markers.
  for (size_t i = 0; i < objects; ++i)
  {
    Selection *sel = level.GetSelection();
    int32_t marker = -1;
    if (options.kind == SdaImportOptions::SingleVertices || !letters[i].empty())
    {
      marker = level.ReservePoints(1);
      sel->SetPointWeight(marker, 255);
    }
    if (options.kind == SdaImportOptions::Boxes)
      CreatePrimitive(level, Motion::JointBox(options.boxSize), Motion::Identity());
    else if (options.kind == SdaImportOptions::Other && options.primitive.kind != PrimitiveAnyKind)
      CreatePrimitive(level, options.primitive, Motion::Identity());
    // The primitive replaced the selection; the marker point stays in its object, or it
    // would stand at the origin in every phase.
    if (marker >= 0) level.GetSelection()->SetPointWeight(marker, 255);
    level.SaveNamedSel(names[i].c_str());
    level.ClearSelection();
  }
  // Runs after all objects are saved, since it finds its corners through the named selections.
  if (anyLetters) CreateMarkerFaces(level, names, letters);

  int32_t rest = Motion::AddPhaseFrom(level, Motion::RestTime, -1);
  if (rest < 0) rest = level.AnimationIndex(Motion::RestTime);
  level.RedefineAnimation(rest);

  std::vector<std::string> fields;
  std::vector<int32_t> points;
  // Over the bytes of the file: a step per line.
  ProgressBar<int> progress(int(std::min<size_t>(size, INT_MAX)));
  while (pos < size)
  {
    const char *line = data + pos;
    const char *feed = static_cast<const char *>(std::memchr(line, '\n', size - pos));
    size_t length = feed ? size_t(feed - line) : size - pos;
    pos += length + (feed ? 1 : 0);
    progress.AdvanceNext(int(std::min<size_t>(length + 1, INT_MAX)));
    SplitLine(line, length, header.separator, fields);
    int64_t number;
    if (!LeadingInteger(fields[0], number)) continue;
    if (number < int64_t(options.minField) || number > int64_t(options.maxField)) continue;
    progress.SetMessage(TextLoadingFrame, int(number));
    float time = 0;
    if (fields.size() > 1) Motion::ParseNumber(fields[1], time);
    // Taken before the new phase is added, and kept as a time because indices can shift when a
    // phase goes in.
    float previousTime = level.GetAnimation(level.NAnimations() - 1)->GetTime();
    int32_t phase = Motion::AddPhaseFrom(level, time, -1);
    if (phase < 0) phase = level.AnimationIndex(time);
    // The points go back to rest before the phase is taken from them, so a field's values are
    // displacements from rest and do not add up over the fields.
    rest = level.AnimationIndex(Motion::RestTime);
    level.UseAnimation(rest);
    level.RedefineAnimation(phase = level.AnimationIndex(time));
    int32_t previous = level.AnimationIndex(previousTime);
    if (previous == phase) previous = -1;

    float offset[3] = {0, 0, 0};
    bool incomplete = false;
    auto move = [&](int32_t object) {
      Motion::NamedSelPoints(level, names[size_t(object)].c_str(), points);
      for (int32_t k : points)
      {
        PointRecord &p = level.Point(k);
        // An object with an unreadable value keeps its position from the previous phase, if there
        // is one. Otherwise the offset is added with y and z exchanged: 1, 2, 3 for X, Y, Z move a
        // point by (1, 3, 2).
        if (incomplete && previous >= 0)
          p.SetPosition((*level.GetAnimation(previous))[k]);
        else
          p.SetPosition(p.Position() + Vector3P(offset[0], offset[2], offset[1]));
      }
    };
    for (size_t c = 0; c < header.columns.size(); ++c)
    {
      const SdaHeader::Column &column = header.columns[c];
      // A change of object means that the one before has had its run of columns and can be moved;
      // the last object is moved after the loop.
      if (c > 0 && header.columns[c - 1].object != column.object)
      {
        move(header.columns[c - 1].object);
        incomplete = false;
      }
      // Fields 0 and 1 are the number and the time, so column 0 reads field 2. A line that ends
      // early gives empty strings, treated like empty fields.
      const std::string &text = c + 2 < fields.size() ? fields[c + 2] : std::string();
      float value = 0;
      if (text.empty())
      {
        if (report->warning.empty()) report->warning = EmptyFieldWarning;
      }
      else if (!Motion::ParseNumber(text, value))
        incomplete = true;
      value *= factor;
      if (column.component.size() == 1 && column.component[0] >= 'X' && column.component[0] <= 'Z')
        offset[column.component[0] - 'X'] = value;
    }
    if (!header.columns.empty()) move(header.columns.back().object);
    ++report->fieldsImported;
  }
  // The last field's positions go into its phase.
  if (level.CurrentAnimation() >= 0) level.RedefineAnimation(level.CurrentAnimation());
  return 0;
}
