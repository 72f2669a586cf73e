#pragma once

#include "model/lodObject.hpp"

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Small levels for the selection and transform tests, and compact views of selections.

// Points at the given positions and faces by their point indices (3 or 4 each).
inline void BuildLevel(ObjectData &level, std::initializer_list<Vector3P> points,
                       std::initializer_list<std::initializer_list<int32_t>> faces)
{
  int32_t p = level.ReservePoints(int32_t(points.size()));
  for (const Vector3P &v : points) level.Point(p++).SetPosition(v);
  for (auto &face : faces)
  {
    int32_t f = level.NewFace();
    FaceRecord &rec = level.Face(f);
    rec.n = int32_t(face.size());
    int32_t k = 0;
    for (int32_t point : face) rec.vs[k++].point = point;
  }
  level.GetSelection()->Validate();
  level.GetHidden()->Validate();
  level.GetLocked()->Validate();
}

// A strip of three quads in the plane z = 0 and a lone triangle beside it, not joined:
//   points 0-7: x = 0..3 at y = 0 (0, 2, 4, 6) and y = 1 (1, 3, 5, 7);
//   faces 0 (0 2 3 1), 1 (2 4 5 3), 2 (4 6 7 5); triangle face 3 of points 8, 9, 10.
inline void StripLevel(ObjectData &level)
{
  BuildLevel(level,
             {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {3, 1, 0}, {5, 0, 0},
              {6, 0, 0}, {5, 1, 0}},
             {{0, 2, 3, 1}, {2, 4, 5, 3}, {4, 6, 7, 5}, {8, 9, 10}});
}

// Three quads over six points, each sharing two edges with the others:
// A (0 2 3 1), B (2 4 5 3), C (0 4 5 1). A thinning walk drops the last face it meets.
inline void RingLevel(ObjectData &level)
{
  BuildLevel(level, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
             {{0, 2, 3, 1}, {2, 4, 5, 3}, {0, 4, 5, 1}});
}

// Sets point weights and face flags of a selection from texts: one character per point
// ('.' 0, '#' 255, '+' 128) and one per face ('.' 0, '#' 1).
inline void SetSel(Selection &sel, const std::string &points, const std::string &faces)
{
  sel.Validate();
  for (size_t i = 0; i < points.size(); ++i)
    sel.SetWeightRaw(int32_t(i), points[i] == '#' ? 255 : points[i] == '+' ? 128 : 0);
  for (size_t i = 0; i < faces.size(); ++i) sel.SetFaceFlagRaw(int32_t(i), faces[i] == '#' ? 1 : 0);
}

// The selection as "points|faces" in the characters SetSel reads (other weights as '?').
inline std::string SelText(const Selection &sel, const ObjectData &level)
{
  std::string text;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    uint8_t w = sel.PointWeight(i);
    text += w == 0 ? '.' : w == 255 ? '#' : w == 128 ? '+' : '?';
  }
  text += '|';
  for (int32_t f = 0; f < level.NFaces(); ++f) text += sel.FaceSelected(f) ? '#' : '.';
  return text;
}

// The faces as their point lists, "0 2 3 1|...".
inline std::string Faces(const ObjectData &level)
{
  std::string text;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (f) text += '|';
    for (int32_t k = 0; k < level.Face(f).n; ++k) text += (k ? " " : "") + std::to_string(level.Face(f).vs[k].point);
  }
  return text;
}

// A test name made of a case's description: every character that is not a letter or a
// digit becomes '_'.
struct CaseName
{
  template <class Info>
  std::string operator()(const Info &info) const
  {
    std::string name = info.param.name;
    for (char &ch : name)
      if (!std::isalnum(uint8_t(ch))) ch = '_';
    return name;
  }
};
