// The planar region search and its outline.
#include "model/planarRegion.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The bits of e pick which squares enter the result: for n = 5 (binary 101) the first pass
// multiplies in x and the third x^4. For n = 0 the loop never runs and the result is 1.
float PowInt(float x, int32_t n)
{
  bool invert = n < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the lowest int32_t, where
  // -n would overflow.
  uint32_t e = invert ? 0u - uint32_t(n) : uint32_t(n);
  float result = 1, square = x;
  for (; e; e >>= 1)
  {
    if (e & 1) result *= square;
    square *= square;
  }
  return invert ? 1 / result : result;
}

namespace
{
bool SameName(const LockedRString &a, const LockedRString &b)
{
  return a == b || CompareNoCaseAscii(a.Data(), b.Data()) == 0;
}

// The cast of b to uint32_t stops a negative value from spreading its sign bits over the half that
// holds a. Callers pass the smaller point first, so both directions of an edge share one key.
uint64_t Key(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

// The clamp keeps the corner loop within four vertices; a zero or negative count simply adds no
// edges.
int32_t VertexCount(const FaceRecord &face) { return std::clamp(face.n, int32_t(0), int32_t(4)); }

// The boundary entries of a region: for each point the points its edges lead to, in the
// order they were added. Sized by the region, not by the level.
class BoundaryTable
{
  std::unordered_map<int32_t, std::vector<int32_t>> _to;

public:
  bool Has(int32_t a, int32_t b) const
  {
    auto at = _to.find(a);
    return at != _to.end() && std::find(at->second.begin(), at->second.end(), b) != at->second.end();
  }
  void Add(int32_t a, int32_t b)
  {
    std::vector<int32_t> &list = _to[a];
    if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
  }
  void Remove(int32_t a, int32_t b)
  {
    auto at = _to.find(a);
    if (at == _to.end()) return;
    auto it = std::find(at->second.begin(), at->second.end(), b);
    // The list may end up empty but stays in the map, which is why First and Starts test for empty
    // lists as well as missing ones.
    if (it != at->second.end()) at->second.erase(it);
  }
  // The first point a leads to, -1 when none.
  int32_t First(int32_t a) const
  {
    auto at = _to.find(a);
    return at == _to.end() || at->second.empty() ? -1 : at->second.front();
  }
  std::vector<int32_t> Starts() const
  {
    std::vector<int32_t> starts;
    for (const auto &[a, list] : _to)
      if (!list.empty()) starts.push_back(a);
    // The hash map yields its keys in no fixed order; sorting makes the outline repeatable and
    // lets the search for the next loop move forward only.
    std::sort(starts.begin(), starts.end());
    return starts;
  }
};
} // namespace

int32_t CollectPlanarRegion(int32_t start, ObjectData &level, const CEdges &graph, int32_t *outline, int32_t capacity,
                            uint32_t flags, const CEdges *blocking, std::vector<int32_t> &faces,
                            const std::vector<uint8_t> *allowed)
{
  faces.clear();
  int32_t nFaces = level.NFaces(), nPoints = level.NPoints();
  // As unsigned, a negative start becomes a huge number, so one comparison rejects both ends of
  // the range. The list has been cleared by then, so the caller gets an empty region.
  if (uint32_t(start) >= uint32_t(nFaces) || capacity <= 0) return 0;
  Vector3P ns;
  FaceT(&level, start).CalculateNormal(ns);
  float tolerance = PowInt(0.1f, int32_t(flags & PolygonToleranceMask));
  // Squared once here, so that the normal difference can be tested without a root: exponent 2
  // gives 0.01, compared as 0.0001.
  float tolerance2 = tolerance * tolerance;
  std::unordered_set<int32_t> visited{start};
  // The result list doubles as the search queue: q walks along it while neighbours are appended,
  // and nothing is taken out.
  std::vector<int32_t> &queue = faces;
  // A plain strip of n triangles has n + 2 boundary points, so a capacity of 10 allows 8 faces.
  // The start face is always kept, even at capacity 1.
  int32_t queueCapacity = std::max(capacity - 2, int32_t(1));
  queue.push_back(start);

  BoundaryTable boundary;
  std::unordered_set<uint64_t> interior;
  auto validPoint = [&](int32_t p) { return uint32_t(p) < uint32_t(nPoints); };
  for (size_t q = 0; q < queue.size(); ++q)
  {
    int32_t f = queue[q];
    FaceT face(&level, f);
    const FaceRecord &rec = face.Rec();
    int32_t n = VertexCount(rec);
    for (int32_t k = 0; k < n; ++k)
    {
      // The edge runs from the previous corner to this one; for k = 0 in a quad, (0 + 4 - 1) % 4
      // picks corner 3 and closes the face.
      int32_t v = rec.vs[(k + n - 1) % n].point, u = rec.vs[k].point;
      if (!validPoint(v) || !validPoint(u) || interior.count(Key(std::min(u, v), std::max(u, v)))) continue;
      // An edge met a second time lies between two region faces and leaves the boundary, whichever
      // way each face winds. Its interior key keeps a third face on the same edge from adding it
      // again.
      if (boundary.Has(v, u) || boundary.Has(u, v))
      {
        boundary.Remove(v, u);
        boundary.Remove(u, v);
        interior.insert(Key(std::min(u, v), std::max(u, v)));
      }
      else
        boundary.Add(v, u);
    }
    for (int32_t j = 0, g; (g = graph.GetEdge(f, j)) >= 0; ++j)
    {
      if (allowed && !(uint32_t(g) < allowed->size() && (*allowed)[g])) continue;
      // A full queue stops the growth only; the outer loop still goes through the faces already
      // queued, so that their edges reach the boundary.
      if (int32_t(queue.size()) >= queueCapacity) break;
      if (uint32_t(g) >= uint32_t(nFaces) || visited.count(g)) continue;
      FaceT other(&level, g);
      if (blocking)
      {
        int32_t a, b;
        // Without a shared edge there is nothing to look up in blocking, and the neighbour goes on
        // to the other tests.
        if (face.FindSharedEdge(other, a, b) && (blocking->IsEdge(b, a) || blocking->IsEdge(a, b))) continue;
      }
      const FaceRecord &o = other.Rec();
      if ((flags & PolygonSameFlags) && o.flags != rec.flags) continue;
      if ((flags & PolygonSameMaterial) && !SameName(o.material, rec.material)) continue;
      if ((flags & PolygonSameTexture) && !SameName(o.texture, rec.texture)) continue;
      Vector3P normal;
      other.CalculateNormal(normal);
      // Comparing with the start normal keeps small bends from adding up along a curved surface.
      // The negated form also rejects a normal that is not a number.
      if (!((normal - ns).SquareSize() < tolerance2)) continue;
      if ((flags & PolygonSameMapping) && !face.HasMatchingUVsOnSharedEdge(other)) continue;
      queue.push_back(g);
      // Marked only on acceptance: a face refused from here may still pass the shared edge tests
      // when reached from another neighbour.
      visited.insert(g);
    }
  }

  // The loops, each from the lowest point that still starts a boundary entry; entries
  // only go, so the lowest such point only grows.
  int32_t written = 0;
  std::vector<int32_t> starts = boundary.Starts();
  for (size_t next = 0; written < capacity;)
  {
    while (next < starts.size() && boundary.First(starts[next]) < 0) ++next;
    if (next >= starts.size()) break;
    int32_t lowest = starts[next];
    if (written > 0) outline[written++] = -1;
    int32_t p = lowest;
    while (written < capacity)
    {
      outline[written++] = p;
      int32_t to = boundary.First(p);
      if (to < 0) break;
      // Each entry is used up as it is walked, so the walk must end, and a point where loops touch
      // keeps its other entries for a later loop.
      boundary.Remove(p, to);
      p = to;
      if (p == lowest) break;
    }
  }
  return written;
}

int32_t CollectPlanarPolygon(int32_t start, ObjectData &level, const CEdges &graph, int32_t *outline, int32_t capacity,
                             uint32_t flags, const CEdges *blocking, Selection *region, const Selection *allowed)
{
  std::vector<uint8_t> allowedFaces;
  if (allowed)
  {
    // The flags are copied before the search and region is written after it, so one selection can
    // serve as both.
    allowedFaces.resize(size_t(level.NFaces()));
    for (int32_t f = 0; f < level.NFaces(); ++f) allowedFaces[f] = allowed->FaceSelected(f);
  }
  std::vector<int32_t> faces;
  int32_t written =
      CollectPlanarRegion(start, level, graph, outline, capacity, flags, blocking, faces, allowed ? &allowedFaces : nullptr);
  // Flags are only set: faces already selected in region stay selected.
  if (region)
    for (int32_t f : faces) region->SetFaceFlag(f, 1);
  return written;
}

