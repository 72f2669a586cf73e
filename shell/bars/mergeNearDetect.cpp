// Nearest selected neighbours by a k-d tree, and the merge distance they suggest.
#include "shell/bars/mergeNearDetect.hpp"

#include "base/Common/progressBar.hpp"

#include <algorithm>
#include <cmath>

namespace
{
// The search begins at this squared distance: NoNeighbourDistance squared.
constexpr float FarthestSquare = 1e12f;

bool IsFinite(const Vector3P &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

float SquareDistance(const Vector3P &a, const Vector3P &b)
{
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// A k-d tree kept in one array of nodes: the node of a range [first, last) of more than
// LeafSize nodes is its middle element, split on an axis; the nodes before it lie at or
// below it on that axis, the nodes after it at or above. Smaller ranges are leaves read
// whole. Nodes hold their point, so a search reads one array.
class KdTree
{
public:
  // Sixteen bytes: the point, and the point's index with the split axis in its low bits.
  struct Node
  {
    Vector3P point;
    uint32_t indexAxis;
    int32_t Index() const { return int32_t(indexAxis >> 2); }
    int32_t Axis() const { return int32_t(indexAxis & 3); }
  };

  KdTree(const Vector3P *points, const std::vector<int32_t> &indices)
  {
    _nodes.reserve(indices.size());
    for (int32_t i : indices) _nodes.push_back(Node{points[i], uint32_t(i) << 2});
    Build(0, int32_t(_nodes.size()));
  }

  const std::vector<Node> &Nodes() const { return _nodes; }

  // The smallest squared distance from node self to another node, if it is below best.
  float Nearest(int32_t self, float best) const
  {
    const Vector3P &q = _nodes[size_t(self)].point;
    // The nodes around it in the array lie in the same small part of the space: a bound
    // from them first, so that the search prunes from its first step.
    int32_t size = int32_t(_nodes.size());
    for (int32_t k = std::max(self - Neighbourhood, 0); k < std::min(self + Neighbourhood + 1, size); ++k)
      if (k != self) best = std::min(best, SquareDistance(q, _nodes[size_t(k)].point));
    Search(self, q, 0, size, best);
    return best;
  }

private:
  // The axis of the widest extent of the range is measured at the top levels only;
  // below them the axes take turns, which costs no pass over the nodes.
  void Build(int32_t first, int32_t last, int32_t depth = 0, int32_t axis = 0)
  {
    while (last - first > LeafSize)
    {
      if (depth < MeasuredLevels)
      {
        Vector3P low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
        for (int32_t i = first; i < last; ++i)
        {
          const Vector3P &p = _nodes[size_t(i)].point;
          for (int32_t a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
        }
        axis = 0;
        for (int32_t a = 1; a < 3; ++a)
          if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
      }
      else
        axis = (axis + 1) % 3;
      int32_t middle = first + (last - first) / 2;
      std::nth_element(_nodes.begin() + first, _nodes.begin() + middle, _nodes.begin() + last,
                       [axis](const Node &a, const Node &b) { return a.point[axis] < b.point[axis]; });
      _nodes[size_t(middle)].indexAxis = (_nodes[size_t(middle)].indexAxis & ~3u) | uint32_t(axis);
      Build(first, middle, depth + 1, axis);
      first = middle + 1;
      ++depth;
    }
  }

  void Search(int32_t self, const Vector3P &q, int32_t first, int32_t last, float &best) const
  {
    while (last - first > LeafSize)
    {
      int32_t middle = first + (last - first) / 2;
      const Node &node = _nodes[size_t(middle)];
      if (middle != self)
      {
        float d = SquareDistance(q, node.point);
        if (d < best) best = d;
      }
      int32_t axis = node.Axis();
      float difference = q[axis] - node.point[axis];
      // The near side first; the far side only while a point there can be nearer: its
      // squared distance is at least the square of the difference on the axis.
      if (difference <= 0)
      {
        Search(self, q, first, middle, best);
        if (!(difference * difference < best)) return;
        first = middle + 1;
      }
      else
      {
        Search(self, q, middle + 1, last, best);
        if (!(difference * difference < best)) return;
        last = middle;
      }
    }
    // A leaf: its few nodes in a row.
    for (int32_t k = first; k < last; ++k)
      if (k != self) best = std::min(best, SquareDistance(q, _nodes[size_t(k)].point));
  }

  static constexpr int32_t Neighbourhood = 4;
  static constexpr int32_t MeasuredLevels = 6;
  // Ranges this small are not split: they are read whole.
  static constexpr int32_t LeafSize = 32;
  std::vector<Node> _nodes;
};
} // namespace

std::vector<float> NearestNeighbourDistances(const Vector3P *points, int32_t count, ProgressBar<int> *progress)
{
  std::vector<float> distances(size_t(std::max(count, 0)), NoNeighbourDistance);
  std::vector<int32_t> finite;
  for (int32_t i = 0; i < count; ++i)
    if (IsFinite(points[i])) finite.push_back(i);
  KdTree tree(points, finite);
  // The points taken in the tree's order, so that each search starts near the last one.
  const std::vector<KdTree::Node> &nodes = tree.Nodes();
  for (int32_t k = 0; k < int32_t(nodes.size()); ++k)
  {
    if (progress) progress->AdvanceNext(1);
    distances[size_t(nodes[size_t(k)].Index())] = std::sqrt(tree.Nearest(k, FarthestSquare));
  }
  // The points off the finite space are counted too.
  if (progress)
    for (size_t k = nodes.size(); k < size_t(std::max(count, 0)); ++k) progress->AdvanceNext(1);
  return distances;
}

bool SuggestMergeDistance(const std::vector<float> &distances, float &suggestion)
{
  if (distances.empty()) return false;
  static constexpr float Limits[8] = {0.01f, 0.02f, 0.04f, 0.08f, 0.16f, 0.32f, 0.5f, 1.0f};
  float smallest = FarthestSquare, largest = 0;
  for (float d : distances) smallest = std::min(smallest, d), largest = std::max(largest, d);
  float span = largest - smallest;
  int32_t counts[7] = {};
  for (float d : distances)
  {
    float offset = d - smallest;
    for (int32_t k = 0; k < 7; ++k)
      if (span * Limits[k] <= offset && offset < span * Limits[k + 1])
      {
        ++counts[k];
        break;
      }
  }
  int32_t best = 0;
  for (int32_t k = 1; k < 7; ++k)
    if (counts[k] > counts[best]) best = k;
  suggestion = smallest + span * Limits[best + 1] + 0.00001f;
  return true;
}

bool DetectMergeDistance(const Vector3P *points, int32_t count, float &suggestion)
{
  ProgressBar<int> progress(count);
  return SuggestMergeDistance(NearestNeighbourDistances(points, count, &progress), suggestion);
}
