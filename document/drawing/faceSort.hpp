// Shaded faces collected, lit, ordered back to front and filled with colour gradients.
#pragma once

#include "document/drawing/c3dc.hpp"

#include <cstdint>
#include <vector>

// A shaded face as drawn: its projected vertices with their lit colours.
struct SFaceSortInfo
{
  float depthKey;
  ProjPoint v[4];
  int32_t n;
  uint32_t colours[4];
};

// The vertex colour of a face colour lit from light and seen along view (unit vectors)
// at a vertex of normal n.
uint32_t ShadeVertexColour(uint32_t colour, const Vector3P &n, const Vector3P &light, const Vector3P &view);

class CFaceSortList
{
public:
  // What the ordering pass reads of a face, in 56 bytes so that the pass walks as little
  // memory as it can: the screen plane and the first three projected vertices.
  struct SortFace
  {
    DrawPlane plane;
    float x[3], y[3], z[3];
    uint32_t face; // the face's place in the order of adding
  };

private:
  // Faces as added, and their sort records, which are then copied in depth order, so that
  // the ordering pass walks memory forwards; the buffers stay from one drawing to the next.
  std::vector<SFaceSortInfo> _faces;
  std::vector<SortFace> _added, _sorted;
  // Per face its decreasing-depth key above its index: what the sort reads.
  std::vector<uint64_t> _keys, _keysSwap;

public:
  void Clear() { _faces.clear(), _added.clear(), _sorted.clear(), _keys.clear(); }
  int32_t Size() const { return int32_t(_faces.size()); }
  // Projects the face (3 or 4 vertices) through dc and keeps it unless it faces away;
  // false when it was not kept.
  bool Add(const C3DC &dc, const Vector3P *points, const Vector3P *normals, int32_t n, uint32_t colour,
           const Vector3P &light, const Vector3P &view);
  // The same for vertices already projected through the drawing context, so that a mesh
  // projects each point once, not once for every face around it.
  bool Add(const ProjPoint *projected, const Vector3P *normals, int32_t n, uint32_t colour, const Vector3P &light,
           const Vector3P &view);
  // Orders farthest first (faces of equal depth keep the order they were added in), then
  // moves each face, from the second on, towards the front one exchange at a time while
  // the plane test of its predecessor and it answers a positive value (it lies behind
  // the predecessor's plane); false when there is nothing to draw. Faces apart on the
  // screen move too: stopping at the first face a face cannot cover would leave a face
  // behind a farther one's plane painted over it (the test's answer, not the screen
  // boxes, decides where it belongs).
  bool Sort();
  const SFaceSortInfo &Ordered(int32_t i) const { return _faces[_sorted[size_t(i)].face]; }
  void Draw(C3DC &dc, bool outline) const;
  // +1 or -1: the side of e's plane that f lies on, 0 when on it; -1 when they cross.
  static int32_t PlaneTest(const SortFace &e, const SortFace &f);
};
