// OBJ import: a Wavefront OBJ text into one new mesh level.
#pragma once

#include "model/objectData.hpp"

#include <cstddef>
#include <cstdint>

// What the import dialog asks for.
struct ObjImportOptions
{
  float scale = 1.0f;
  bool invertX = false;
  bool invertY = false;
  bool invertZ = false;
  // Faces meeting at more than this many degrees get a sharp edge; negative: none.
  float autoSharpAngle = -1.0f;
};

// Reads one OBJ text into its level. Points of the same group that lie within 0.00001
// of each other on every axis become one point (found through a grid, not a search of
// every earlier point); "g" lines store the points and faces of the group they end as the
// named selection "-" + the group's name; "usemtl" names the texture of the faces that
// follow. Both names are "-" and the line after the keyword, its first blank kept and the
// further ones dropped: "g body" names the group "- body", saved as "-- body", and
// "usemtl wood" the texture "- wood". Polygons of more than four corners become a fan of quads (and a last triangle)
// around their first corner, sharing that corner's normal and texture coordinates.
// Position lines may carry up to four colour values after the coordinates (r g b [a]),
// which are read and left out. Text saved as UTF-16 (with or without its byte-order mark)
// reads as the same text saved as UTF-8; a UTF-8 mark is skipped.
// The first error ends the reading; what was read stays in the level.
class COBJFileImport
{
public:
  enum Result : int32_t
  {
    Ok = 0,
    NotOpened = -1,
    ExpectInteger = -2,
    PointOutOfRange = -3,
    TextureOutOfRange = -4,
    NormalOutOfRange = -5,
    TooManyCorners = -6,
    ExtraCharacters = -7,
    ReadError = -8
  };
  // A polygon has at most this many corners.
  static constexpr int32_t MaxCorners = 256;

  explicit COBJFileImport(const ObjImportOptions &options = ObjImportOptions()) : _options(options) {}
  virtual ~COBJFileImport() = default;

  void SetScale(float scale) { _options.scale = scale; }
  void SetAxisFlags(bool invertX, bool invertY, bool invertZ)
  {
    _options.invertX = invertX;
    _options.invertY = invertY;
    _options.invertZ = invertZ;
  }
  void SetAutoSharpAngle(float degrees) { _options.autoSharpAngle = degrees; }

  // Reads the text; lines (optional) receives the number of lines read, or after an error
  // the number of the line that failed (the first line is 1).
  [[nodiscard]] int32_t Read(const char *data, size_t size, int32_t *lines = nullptr);
  // Reads a file (Windows path form); NotOpened when it cannot be read.
  [[nodiscard]] int32_t ReadFile(const char *path, int32_t *lines = nullptr);

  ObjectData &Level() { return _level; }
  static const char *ErrorText(int32_t code);

private:
  ObjImportOptions _options;
  ObjectData _level;
};
