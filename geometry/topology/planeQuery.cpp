// The box tree of PointPlaneIndex and its conservative front test.
#include "geometry/topology/planeQuery.hpp"

#include "model/faceT.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr int32_t LeafSize = 8;
} // namespace

PointPlaneIndex::PointPlaneIndex(const ObjectData &level, const std::vector<int32_t> &points) : _points(points)
{
  _positions.reserve(_points.size());
  for (int32_t p : _points)
  {
    const Vector3P &v = level.Point(p);
    _positions.push_back(v);
    _allFinite &= std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  }
  if (!_points.empty()) Build(0, int32_t(_points.size()));
}

int32_t PointPlaneIndex::Build(int32_t begin, int32_t end)
{
  int32_t index = int32_t(_nodes.size());
  _nodes.push_back(Node{});
  Node node{};
  node.begin = begin, node.end = end;
  for (int a = 0; a < 3; ++a) node.lo[a] = INFINITY, node.hi[a] = -INFINITY;
  bool finite = true;
  for (int32_t k = begin; k < end; ++k)
    for (int a = 0; a < 3; ++a)
    {
      double v = _positions[k][a];
      finite &= std::isfinite(v);
      node.lo[a] = std::min(node.lo[a], v);
      node.hi[a] = std::max(node.hi[a], v);
    }
  if (!finite)
    for (int a = 0; a < 3; ++a) node.lo[a] = -INFINITY, node.hi[a] = INFINITY;
  // The depth stays below the query's stack: halving ranges of at most 2^31 points.
  if (end - begin > LeafSize)
  {
    int axis = 0;
    double widest = -1;
    for (int a = 0; a < 3; ++a)
      if (finite && node.hi[a] - node.lo[a] > widest) widest = node.hi[a] - node.lo[a], axis = a;
    int32_t mid = begin + (end - begin) / 2;
    std::vector<int32_t> order(size_t(end - begin));
    std::iota(order.begin(), order.end(), begin);
    auto key = [&](int32_t k) { return std::isfinite(_positions[k][axis]) ? _positions[k][axis] : INFINITY; };
    std::nth_element(order.begin(), order.begin() + (mid - begin), order.end(),
                     [&](int32_t x, int32_t y) { return key(x) < key(y); });
    std::vector<int32_t> points(order.size());
    std::vector<Vector3P> positions(order.size());
    for (size_t i = 0; i < order.size(); ++i) points[i] = _points[order[i]], positions[i] = _positions[order[i]];
    std::copy(points.begin(), points.end(), _points.begin() + begin);
    std::copy(positions.begin(), positions.end(), _positions.begin() + begin);
    node.left = Build(begin, mid);
    node.right = Build(mid, end);
  }
  _nodes[index] = node;
  return index;
}

bool PointPlaneIndex::SurelyInFront(const Node &node, const Vector3P &n, float d) const
{
  // The smallest exact n . P + d over the box, less the most that the float sum of four
  // products can round by (a few units in the last place of the sum of magnitudes).
  double low = d, magnitude = std::fabs(double(d));
  for (int a = 0; a < 3; ++a)
  {
    double na = n[a];
    low += std::min(na * node.lo[a], na * node.hi[a]);
    magnitude += std::fabs(na) * std::max(std::fabs(node.lo[a]), std::fabs(node.hi[a]));
  }
  double slack = magnitude * 1e-6 + 1e-37;
  return low - slack > 0;
}
