// The commands of the view's edge tools: a face cut along the line between points on two
// of its edges (CISplitFaceEx), and a point put on one edge of a face, which is cut into
// the faces around it (CIPointAtEdge). Neither is recordable: the touched faces and edges
// are found under the mouse, so a recording could not repeat them.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>

// Splits a face of the active level between a point on its first edge and one on its
// second (an edge k runs from vertex k to the next, cyclically). Each point reuses the
// nearest point that is not hidden and lies closer than the tolerance, else becomes a
// new point; both take the face's selection (weight 255 when it is selected, else 0).
// The two halves take the face's data, with texture coordinates interpolated along the
// cut edges; corners outside both halves become triangles of their own; repeated points
// go and faces left with fewer than 3 vertices are dropped; the split face is deleted.
// 1 when the face or an edge does not exist.
class CISplitFaceEx : public CICommand
{
public:
  // first is the point on the first edge (the tool's first point), second the point on
  // the second edge.
  CISplitFaceEx(const Vector3P &first, const Vector3P &second, int32_t face, int32_t firstEdge, int32_t secondEdge,
                float tolerance);

  int32_t Execute(LODObject *model) override;

private:
  int32_t _face, _firstEdge, _secondEdge;
  Vector3P _first, _second;
  float _tolerance;
};

// Puts a point on edge b of a face and replaces the face: a triangle by the quad (b, P,
// b+1, b+2), a quad by the quad (b, P, b+2, b+3) and the triangle (b+2, P, b+1); P's
// texture coordinates are interpolated along the edge. The point index: a negative one
// or one past the points asks for a new point; after Execute it holds the index used, so
// that the faces beside the same edge can share the point. 1 when the face or the edge
// does not exist.
class CIPointAtEdge : public CICommand
{
public:
  CIPointAtEdge(const Vector3P &point, int32_t face, int32_t edge, int32_t pointIndex);

  int32_t Execute(LODObject *model) override;

  int32_t GetPointIndex() const { return _pointIndex; }

private:
  int32_t _face, _edge;
  Vector3P _point;
  int32_t _pointIndex;
};
