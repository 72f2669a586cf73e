#pragma once
// The Touch Edges tool of the views: the edge point (or, with Ctrl, the vertex) nearest
// the ray under the mouse, the two clicks that split a face between two of its edges,
// and the Insert key that puts a point on the touched edge of every face sharing it.
// The tool keeps its first point for all views, as one mouse tool does.

#include "tools/toolGeometry.hpp"

#include <cstdint>

class ObjectData;

// What a search touched: up to 10 pairs of (index within the face, face). The index is
// the start vertex of the touched edge, or the touched vertex.
struct TouchList
{
  static constexpr int32_t Capacity = 10;
  struct Pair
  {
    int32_t vertex;
    int32_t face;
  };
  Pair pairs[Capacity];
  int32_t count = 0;

  void Clear() { count = 0; }
};

// The point on an edge of a face that is not hidden nearest the ray, within the distance
// 1 of it; edges nearly as near (within 1.1 of the best, their points within 1.1 of it)
// are listed too, so that the faces sharing an edge are all named. False when none.
bool FindTouchedEdges(const ToolLine &ray, const ObjectData &level, Vector3P &point, TouchList *list);
// The same for the vertices of the faces that are not hidden.
bool FindTouchedVertices(const ToolLine &ray, const ObjectData &level, Vector3P &point, TouchList *list);

// The tool's first point and what it touched; it exists while the list holds a pair.
struct TouchEdgesState
{
  Vector3P first{0, 0, 0};
  TouchList list;

  bool HasFirst() const { return list.count > 0; }
  void Clear() { list.Clear(); }
};
TouchEdgesState &GetTouchEdgesState();

// A click of the tool on the active level of the interpreter's model: the touched point
// becomes the first point, unless it touches another edge of a face the first point
// touched, when the action "SplitFaces" splits that face between the two points (within
// the tolerance, existing points are reused) and the first point goes. True when
// something was touched (the views must be drawn again).
bool TouchEdgesClick(const ToolLine &ray, const ObjectData &level, float tolerance, bool vertex);
// The Insert key in the tool: one new point on the touched edge, shared by every face
// beside it, in the action "Insert Edge Point". True when it was inserted.
bool InsertEdgePoints(const ToolLine &ray, const ObjectData &level);
