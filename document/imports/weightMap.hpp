#pragma once
// The weight map list (".weightMap"): one record a line, naming a named selection and the
// picture whose intensity, sampled at the faces' texture coordinates, gives its point
// weights. The reader and the sampler need no window; the import road drives them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ObjectData;
class Selection;

struct WeightMapRecord
{
  std::string tag;        // the first field: read, not used, never empty
  std::string selection;  // the named selection to define
  std::string image;      // the picture, in the folder of the list file
};

// The longest field a record keeps; the rest of a longer field is skipped.
inline constexpr size_t WeightMapFieldMax = 255;

// Reads the records of a list held in memory. A line whose first two non-blank characters
// are "//" is a comment; every other line holds the three fields, each after optional
// blanks, separated by a TAB. A record never reaches into the next line, so a line short
// of a field is reported as that field missing.
class WeightMapListReader
{
public:
  enum Step : int32_t
  {
    Record,       // the record was read
    End,          // nothing but blanks and comments left
    MissingName,  // the line ends before the selection's name
    MissingMap    // the line ends before the picture's name
  };

  explicit WeightMapListReader(std::string_view text) : _text(text) {}
  // The next record; after End, MissingName or MissingMap the reading is over.
  Step Next(WeightMapRecord &record);
  // The line (the first is 1) of the record Next read last, so that a message can name it.
  int32_t Line() const;

private:
  std::string_view _text;
  size_t _pos = 0;

  void SkipBlanks();
  // Reads up to the stop character or the line's end; false when the field is empty.
  bool ReadField(std::string &out, bool toLineEnd);
  bool AtLineEnd() const;
};

// The column (or row) of a picture size pixels wide (high) that a texture coordinate
// samples: the fractional part (a non-finite coordinate counts as 0) times the size less
// a half, rounded; negative taken as 0, at or past the size reduced by it once, and kept
// inside the picture. Undefined for a size below 1.
int32_t WeightMapTexel(float coordinate, int32_t size);

// 8-bit intensity pixels, top row first.
struct IntensityImage
{
  const uint8_t *pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
};

// Samples the picture at every vertex of every face of the level, by the active UV set
// (none: every vertex at (0, 0)), and gives each point the largest of its samples when it
// is above the weight the selection holds for it already. Vertices of missing points are
// passed by; a picture without pixels changes nothing.
void SampleWeightMap(const ObjectData &level, const IntensityImage &image, Selection &selection);
