// Import of surface-data motion text (".sda"): a header naming the tracked objects column
// by column, then one line per captured field. Every object becomes a marker (a point, a
// box or another primitive) with a named selection of its name, and every field a phase.
// The import dialog only gathers the parameter record; the import itself is here.
#pragma once

#include "tools/shape/primitive.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// The header: the field separator, and per column its component and object.
struct SdaHeader
{
  // The column map holds an object's number in a byte.
  static constexpr int32_t MaxObjects = 255;

  char separator = '\t';
  struct Column
  {
    std::string component;
    int32_t object = 0; // index into objects
  };
  std::vector<Column> columns;
  std::vector<std::string> objects;
};

// Reads the header line. 0 when read; -1 when the text does not start with "Field", a
// separator and "Time"; -2 when it names more objects than a column map can number.
[[nodiscard]] int32_t ReadSdaHeader(const char *data, size_t size, SdaHeader &header, size_t *end = nullptr);
const char *SdaErrorText(int32_t code);

// The word of the format at pos: characters below the space are skipped; at most 255
// characters above the space are taken (the rest of a longer word is skipped); empty at a
// space or the end.
std::string ReadSdaWord(const char *data, size_t size, size_t &pos);

// The factor a / b of a master scale text "a:b" (each 1 when absent; a b of 0 counts as 1).
float SdaMasterScale(const char *text);

// "New Prim." over the rows' primitive letters: the rows are scanned once in order, and
// whenever a row holds the next letter, it moves on (after "Z" comes "A"); when it comes
// back to the letter it started from nothing is done (false). Else the letter is put in
// front of the letters of every selected row (at most 9 are kept) and true returned.
bool SdaAddPrimitiveLetter(std::vector<std::string> &letters, const std::vector<int32_t> &selected, char &next);
// "Del Prim.": the first letter of the first selected row leaves the letters of every row.
void SdaDeletePrimitiveLetter(std::vector<std::string> &letters, const std::vector<int32_t> &selected);
// The letters a row keeps.
inline constexpr size_t SdaMaxLetters = 9;

// The import dialog's values.
struct SdaImportOptions
{
  enum Kind : int32_t
  {
    SingleVertices = 0,
    Boxes = 1,
    Other = 2
  };
  uint32_t minField = 0;
  uint32_t maxField = 99999;
  Kind kind = SingleVertices;
  // The edge length of a box marker.
  float boxSize = 0.1f;
  std::string masterScale = "1000:1";
  // Per object in header order (missing entries: the header's name, no letters): the
  // named selection's name and the primitive letters (A to Z) joining markers into faces.
  std::vector<std::string> names;
  std::vector<std::string> letters;
  // "Other": the primitive added at the origin (under the identity), which becomes the
  // current selection; kind 157 when none was chosen.
  PrimitiveParams primitive;
};

struct SdaImportReport
{
  int32_t fieldsImported = 0;
  // "Some selections contain empty fields..." once per import, else empty.
  std::string warning;
};

// Imports the text into level; the result of ReadSdaHeader (nothing is created on an
// error). Values that are missing or no number count as 0; lines outside the field range
// are skipped.
[[nodiscard]] int32_t ImportSDA(ObjectData &level, const char *data, size_t size, const SdaImportOptions &options,
                                SdaImportReport *report = nullptr);
