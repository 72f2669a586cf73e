// Shaded faces collected, lit, ordered back to front and filled with colour gradients.
#pragma once

#include "document/drawing/c3dc.hpp"

#include <cstdint>
#include <vector>

struct SFaceSortInfo
{
  float depthKey;
  DrawPlane plane;
  ProjPoint v[4];
  int32_t n;
  uint32_t colours[4];
  // Screen bounding box: faces whose boxes are apart cannot cover each other.
  float minX, minY, maxX, maxY;
};

// The vertex colour of a face colour lit from light and seen along view (unit vectors)
// at a vertex of normal n.
uint32_t ShadeVertexColour(uint32_t colour, const Vector3P &n, const Vector3P &light, const Vector3P &view);

class CFaceSortList
{
  // Faces as added, then copied in depth order, so that the ordering pass and the filling
  // walk memory forwards; the buffers stay from one drawing to the next.
  std::vector<SFaceSortInfo> _faces, _sorted;
  std::vector<SFaceSortInfo *> _order;
  // Per face its decreasing-depth key above its index: what the sort reads.
  std::vector<uint64_t> _keys, _keysSwap;

public:
  void Clear() { _faces.clear(), _sorted.clear(), _order.clear(), _keys.clear(); }
  int32_t Size() const { return int32_t(_faces.size()); }
  // Projects the face (3 or 4 vertices) through dc and keeps it unless it faces away;
  // false when it was not kept.
  bool Add(const C3DC &dc, const Vector3P *points, const Vector3P *normals, int32_t n, uint32_t colour,
           const Vector3P &light, const Vector3P &view);
  // Orders farthest first (faces of equal depth keep the order they were added in), then
  // lets a nearer face move in front of an overlapping one that its plane test puts
  // behind it; false when there is nothing to draw. Linear in the faces but for the
  // moves.
  bool Sort();
  const SFaceSortInfo &Ordered(int32_t i) const { return *_order[size_t(i)]; }
  void Draw(C3DC &dc, bool outline) const;
  // +1 or -1: the side of e's plane that f lies on, 0 when on it; -1 when they cross.
  static int32_t PlaneTest(const SFaceSortInfo &e, const SFaceSortInfo &f);
};
