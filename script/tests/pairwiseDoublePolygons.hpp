#pragma once
// The double-polygon rule as the tool always wrote it, for tests and benchmarks to hold the
// sorted-set search to: every polygon compared with every later one, then each pair's two
// textures tested.

#include "geometry/polygon/doublePolygons.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

inline void SelectDoublePolygonsPairwise(Selection &selection, const char *pattern)
{
  ObjectData &level = *selection.GetOwner();
  std::vector<MeshPolygon> polygons;
  if (!GrowDoublePolygonCandidates(level, selection, polygons)) return;
  auto within = [](const MeshPolygon &a, const MeshPolygon &b) {
    for (int32_t p : a.points)
      if (std::find(b.points.begin(), b.points.end(), p) == b.points.end()) return false;
    return true;
  };
  auto contains = [&](const char *text) { return !pattern || std::strstr(text ? text : "", pattern) != nullptr; };
  selection.Clear();
  selection.Validate();
  for (size_t i = 0; i < polygons.size(); ++i)
    for (size_t j = i + 1; j < polygons.size(); ++j)
      if (polygons[j].points.Size() == polygons[i].points.Size() && within(polygons[i], polygons[j]) &&
          contains(polygons[i].texture) && contains(polygons[j].texture))
      {
        for (int32_t f : polygons[i].faces) selection.SetFaceFlag(f, 1);
        for (int32_t f : polygons[j].faces) selection.SetFaceFlag(f, 1);
      }
}
