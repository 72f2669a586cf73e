// Which points of a set lie behind a plane, answered without testing every point.
#pragma once

#include "model/faceT.hpp"

#include <cstdint>
#include <vector>

// A tree of boxes over some points of a level. A point is behind the plane (n, d) when
// PointInFrontOfPlane says it is not in front: the answers are exactly that test's. A box
// is passed over only when every point in it is in front beyond any rounding of the
// test, so the tree never changes an answer; it only skips work. Points whose
// coordinates are not finite keep their boxes open, and the test decides for them.
class PointPlaneIndex
{
  struct Node
  {
    double lo[3], hi[3];
    int32_t begin, end;
    int32_t left = -1, right = -1;
  };
  std::vector<Node> _nodes;
  std::vector<int32_t> _points;
  std::vector<Vector3P> _positions;
  bool _allFinite = true;

  int32_t Build(int32_t begin, int32_t end);
  // True when every point of the node is surely in front.
  bool SurelyInFront(const Node &node, const Vector3P &n, float d) const;

public:
  // Indexes the given points of the level, positions as they are now.
  PointPlaneIndex(const ObjectData &level, const std::vector<int32_t> &points);

  // Calls visit(point) for each indexed point behind the plane, in no set order.
  template <class Visit>
  void ForEachBehind(const Vector3P &n, float d, Visit &&visit) const
  {
    Query(n, d, [&](int32_t point) {
      visit(point);
      return true;
    });
  }
  // True when some indexed point, other than those that skip says to leave out, is
  // behind the plane.
  template <class Skip>
  bool AnyBehind(const Vector3P &n, float d, Skip &&skip) const
  {
    bool found = false;
    Query(n, d, [&](int32_t point) {
      if (skip(point)) return true;
      found = true;
      return false;
    });
    return found;
  }
  bool AnyBehind(const Vector3P &n, float d) const
  {
    return AnyBehind(n, d, [](int32_t) { return false; });
  }

private:
  // visit returns false to end the walk.
  template <class Visit>
  void Query(const Vector3P &n, float d, Visit &&visit) const
  {
    if (_nodes.empty()) return;
    // A plane with a zero normal through finite points has s = 0 everywhere: in front.
    if (_allFinite && n.x == 0 && n.y == 0 && n.z == 0 && d == 0) return;
    int32_t stack[64];
    int32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
      const Node &node = _nodes[stack[--depth]];
      if (SurelyInFront(node, n, d)) continue;
      if (node.left < 0)
      {
        for (int32_t k = node.begin; k < node.end; ++k)
          if (!PointInFrontOfPlane(_positions[k], n, d) && !visit(_points[k])) return;
        continue;
      }
      stack[depth++] = node.right;
      stack[depth++] = node.left;
    }
  }
};
