#include "base/Common/progressBar.hpp"
#include "model/faceT.hpp"
#include "platform/pages.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace
{
bool IsSmoothMode(uint32_t flags)
{
  uint32_t mode = flags & FaceNormalModeMask;
  return mode != FaceNormalToMidpoint && mode != FaceNormalFromOrigin && mode != FaceNormalFlat;
}

// Lines and points join no smoothing group: they have no normal to share, and a line
// running both ways would join faces that meet the wrong way round.
bool IsSmoothFace(const ObjectData &level, int32_t face)
{
  const FaceRecord &record = level.Face(face);
  return record.n >= 3 && IsSmoothMode(record.flags);
}

// The first slot of the face that holds the point (the face's count when none does).
int32_t FirstSlotOf(const FaceRecord &face, int32_t point)
{
  int32_t at = 0;
  while (at < face.n && face.vs[at].point != point) ++at;
  return at;
}

// The smooth faces that share an edge with a face and hold a given point, found without
// listing every pair of neighbours: faces stacked on the same points neighbour each other
// over every edge, and a list of the pairs would grow with the square of their number.
// A face runs the edge b -> c when b is the point before the first slot of c in it. The
// corners of the faces are listed by the larger of b and c (around a pole the pole is one
// end of every spoke, the other end tells them apart), then by c and b: the faces of one
// edge are one run of a list, and the faces that run d -> c are the neighbours over the
// edge c -> d. A long run (a busy edge) is also split by each point the faces hold, and
// each part is walked once for its point in all: after that every face in it has the
// point recorded.
class SmoothNeighbours
{
  static constexpr int32_t LongRun = 8;
  struct Corner
  {
    int32_t c, b, corner; // corner: a face times 4 plus the slot of c
    bool operator<(const Corner &o) const
    {
      return c != o.c ? c < o.c : b != o.b ? b < o.b : corner < o.corner;
    }
  };
  const ObjectData &_level;
  int32_t _nPoints;
  std::vector<int32_t> _start;      // list k: _list[_start[k]] up to _list[_start[k + 1]]
  std::vector<Corner> _list;
  std::vector<int32_t> _run;        // at the start of a run: its end, or -1 - the long run's index
  std::vector<int32_t> _against;    // per face and slot: the start of the run against its edge, or -1
  std::vector<int32_t> _longGroups; // the parts of long run l: _longGroups[l] up to _longGroups[l + 1]
  std::vector<int32_t> _groupPoint; // the point of each part, ascending within a run
  std::vector<int32_t> _groupStart; // part g: _corners[_groupStart[g]] up to _corners[_groupStart[g + 1]]
  std::vector<int32_t> _corners;    // a face times 4 plus the first slot of the part's point
  std::vector<uint8_t> _walked;     // per part

  int32_t ListOf(int32_t c, int32_t b) const
  {
    int32_t p = c > b ? c : b;
    return uint32_t(p) < uint32_t(_nPoints) ? p : _nPoints;
  }

public:
  SmoothNeighbours(const ObjectData &level, ObjectData::FaceFilter filter) : _level(level), _nPoints(level.NPoints())
  {
    int32_t nPoints = _nPoints, nFaces = level.NFaces();
    std::vector<uint8_t> taking(static_cast<size_t>(nFaces));
    for (int32_t a = 0; a < nFaces; ++a) taking[size_t(a)] = filter(level, a) ? 1 : 0;
    // The corners of the faces that take part, a point twice in a face once.
    auto each = [&](auto &&visit) {
      for (int32_t a = 0; a < nFaces; ++a)
      {
        if (!taking[size_t(a)]) continue;
        const FaceRecord &face = level.Face(a);
        for (int32_t k = 0; k < face.n; ++k)
        {
          int32_t c = face.vs[k].point;
          if (uint32_t(c) < uint32_t(nPoints) && FirstSlotOf(face, c) == k)
            visit(Corner{c, face.vs[k > 0 ? k - 1 : face.n - 1].point, a * 4 + k});
        }
      }
    };
    _start.assign(size_t(nPoints) + 2, 0);
    each([&](const Corner &e) { ++_start[size_t(ListOf(e.c, e.b)) + 1]; });
    for (size_t k = 1; k < _start.size(); ++k) _start[k] += _start[k - 1];
    _list.resize(size_t(_start.back()));
    {
      std::vector<int32_t> fill(_start.begin(), _start.end() - 1);
      each([&](const Corner &e) { _list[size_t(fill[size_t(ListOf(e.c, e.b))]++)] = e; });
    }
    _run.resize(_list.size());
    std::vector<std::pair<int32_t, int32_t>> held; // the points of a long run, with their counts
    std::vector<int32_t> place;                     // per point: its count, then its next place
    for (size_t k = 0; k + 1 < _start.size(); ++k)
    {
      auto first = _list.begin() + _start[k], last = _list.begin() + _start[k + 1];
      if (last - first > 16)
        std::sort(first, last);
      else
        for (auto h = first; h != last; ++h)
          for (auto m = h; m != first && *m < *(m - 1); --m) std::swap(*m, *(m - 1));
      for (auto i = first, j = first; i != last; i = j)
      {
        while (j != last && j->c == i->c && j->b == i->b) ++j;
        size_t at = size_t(i - _list.begin());
        if (j - i <= LongRun)
        {
          _run[at] = int32_t(j - _list.begin());
          continue;
        }
        _run[at] = -1 - int32_t(_longGroups.size());
        _longGroups.push_back(int32_t(_groupPoint.size()));
        // The parts by point, counted and then filled, each in the run's face order.
        held.clear();
        auto eachHeld = [&](auto &&visit) {
          for (auto e = i; e != j; ++e)
          {
            const FaceRecord &face = level.Face(e->corner / 4);
            for (int32_t s = 0; s < face.n; ++s)
            {
              int32_t p = face.vs[s].point;
              if (uint32_t(p) < uint32_t(nPoints) && FirstSlotOf(face, p) == s) visit(p, e->corner / 4 * 4 + s);
            }
          }
        };
        if (place.empty()) place.assign(size_t(nPoints), -1);
        eachHeld([&](int32_t p, int32_t) {
          if (place[size_t(p)] < 0) place[size_t(p)] = 0, held.emplace_back(p, 0);
          ++place[size_t(p)];
        });
        std::sort(held.begin(), held.end());
        int32_t end = int32_t(_corners.size());
        for (auto &[p, count] : held)
        {
          _groupPoint.push_back(p);
          _groupStart.push_back(end);
          count = place[size_t(p)];
          place[size_t(p)] = end;
          end += count;
        }
        _corners.resize(size_t(end));
        eachHeld([&](int32_t p, int32_t corner) { _corners[size_t(place[size_t(p)]++)] = corner; });
        for (const auto &h : held) place[size_t(h.first)] = -1;
      }
    }
    _longGroups.push_back(int32_t(_groupPoint.size()));
    _groupStart.push_back(int32_t(_corners.size()));
    _walked.assign(_groupPoint.size(), 0);
    // The run against each edge c -> d of a face that takes part, found once here rather
    // than in every walk that passes the face.
    _against.assign(size_t(nFaces) * 4, -1);
    for (int32_t a = 0; a < nFaces; ++a)
    {
      if (!taking[size_t(a)]) continue;
      const FaceRecord &face = level.Face(a);
      for (int32_t k = 0; k < face.n; ++k)
      {
        int32_t c = face.vs[k].point, d = face.vs[k + 1 < face.n ? k + 1 : 0].point;
        if (uint32_t(c) >= uint32_t(nPoints)) continue;
        int32_t list = ListOf(c, d);
        auto first = _list.begin() + _start[size_t(list)], last = _list.begin() + _start[size_t(list) + 1], at = first;
        if (last - first > 16)
          at = std::lower_bound(first, last, Corner{c, d, INT32_MIN});
        else
          while (at != last && (at->c != c || at->b != d)) ++at;
        if (at != last && at->c == c && at->b == d) _against[size_t(a) * 4 + size_t(k)] = int32_t(at - _list.begin());
      }
    }
  }

  // Calls reach (face, first slot of p in it) for the faces that run the edge of slot k of
  // face f the other way and hold p (f itself among them when it runs both ways); a part
  // of a long run only the first time it is asked for. The face f takes part.
  template <class Reach>
  void Neighbours(int32_t f, int32_t k, int32_t p, Reach &&reach)
  {
    int32_t run = _against[size_t(f) * 4 + size_t(k)];
    if (run < 0) return;
    int32_t info = _run[size_t(run)];
    if (info >= 0)
    {
      for (int32_t i = run; i < info; ++i)
      {
        int32_t n = _list[size_t(i)].corner / 4;
        const FaceRecord &face = _level.Face(n);
        int32_t at = FirstSlotOf(face, p);
        if (at < face.n) reach(n, at);
      }
      return;
    }
    int32_t l = -1 - info;
    auto first = _groupPoint.begin() + _longGroups[size_t(l)], last = _groupPoint.begin() + _longGroups[size_t(l) + 1];
    auto g = std::lower_bound(first, last, p);
    if (g == last || *g != p) return;
    size_t group = size_t(g - _groupPoint.begin());
    if (_walked[group]) return;
    _walked[group] = 1;
    for (int32_t i = _groupStart[group]; i < _groupStart[group + 1]; ++i) reach(_corners[size_t(i)] / 4, _corners[size_t(i)] % 4);
  }
};

} // namespace

uint64_t ObjectData::FaceGraphMemoryLimit()
{
  // Half of what the system can hand out: the command that asked for the graph still needs
  // room to work with it. A system that cannot tell sets no limit of its own; a process
  // with nothing left keeps a limit all the same (0 would be none).
  uint64_t available = Platform::AvailableMemory();
  return available ? std::max<uint64_t>(available / 2, 1) : 0;
}

bool ObjectData::BuildFaceGraph(CEdges &graph, const CEdges &sharp, FaceFilter filter, uint64_t memoryLimit) const
{
  int32_t nFaces = NFaces(), nPoints = NPoints();
  if (memoryLimit == 0) memoryLimit = FaceGraphMemoryLimit();
  graph.SetVertices(nFaces);
  auto refuse = [&] {
    graph.SetVertices(0);
    return false;
  };

  // The blocking edges as unordered pairs: a row of the table is searched end to end, and
  // around a pole with many sharp spokes every test would be that long.
  PairSet blocked;
  for (int32_t i = 0; i < sharp.Size(); ++i)
    for (int32_t j = 0, k; (k = sharp.GetEdge(i, j)) >= 0; ++j) blocked.Add(i, k);
  blocked.Seal();
  bool anySharp = !blocked.Empty();
  // A sharp edge joins no faces: its neighbours need not be looked for.
  auto joins = [&](int32_t c, int32_t d) { return uint32_t(c) < uint32_t(nPoints) && !(anySharp && blocked.Has(c, d)); };

  // The faces of each point in face order, counted first and then filled into one array;
  // each entry is the face times 4 plus the point's first slot in it, so that a neighbour's
  // edge is read without searching the face again.
  std::vector<int32_t> start;
  auto eachCorner = [&](auto &&visit) {
    for (int32_t f = 0; f < nFaces; ++f)
    {
      if (!filter(*this, f)) continue;
      const FaceRecord &face = _faces[f];
      for (int32_t k = 0; k < face.n; ++k)
      {
        int32_t p = face.vs[k].point;
        // A point twice in one face lists the face once; points outside the level none.
        if (uint32_t(p) >= uint32_t(nPoints) || FirstSlotOf(face, p) != k) continue;
        visit(p, f, k);
      }
    }
  };
  start.assign(size_t(nPoints) + 1, 0);
  eachCorner([&](int32_t p, int32_t, int32_t) { ++start[size_t(p) + 1]; });
  auto facesAt = [&](int32_t p) { return int64_t(start[size_t(p) + 1]); };

  // What the graph will hold, before any of it is made. Faces stacked on one edge each list
  // every face turned the other way, and their lists grow with the square of their number:
  // such a graph is refused rather than left to exhaust the memory. The faces that hold both
  // ends of an edge are at most as many as the shorter list of faces at an end.
  std::vector<int64_t> lengths(size_t(nFaces), 0);
  for (int32_t j = 0; j < nFaces; ++j)
  {
    const FaceRecord &face = _faces[j];
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t c = face.vs[k].point, d = face.vs[k + 1 < face.n ? k + 1 : 0].point;
      if (joins(c, d)) lengths[size_t(j)] += uint32_t(d) < uint32_t(nPoints) ? std::min(facesAt(c), facesAt(d)) : facesAt(c);
    }
  }
  if (memoryLimit != 0 && CEdges::BytesFor(nFaces, lengths) > memoryLimit)
  {
    // The bound counts a face once for each edge it shares, and faces that hold both points
    // without running the edge back. The faces that run one edge of a face back are all its
    // neighbours, so the most over any one edge is a floor: past the limit with that, the
    // graph cannot fit; short of it, the graph is made and held to the limit as it grows.
    // A face runs d -> c when d is the point before the first slot of c in it.
    auto key = [](int32_t from, int32_t to) { return uint64_t(uint32_t(from)) << 32 | uint32_t(to); };
    std::vector<uint64_t> runs;
    eachCorner([&](int32_t p, int32_t f, int32_t k) {
      const FaceRecord &face = _faces[f];
      runs.push_back(key(face.vs[k > 0 ? k - 1 : face.n - 1].point, p));
    });
    std::sort(runs.begin(), runs.end());
    auto facesRunning = [&](uint64_t edge) {
      auto range = std::equal_range(runs.begin(), runs.end(), edge);
      return int64_t(range.second - range.first);
    };
    for (int32_t j = 0; j < nFaces; ++j)
    {
      const FaceRecord &face = _faces[j];
      bool taking = filter(*this, j);
      int64_t longest = 0;
      for (int32_t k = 0; k < face.n; ++k)
      {
        int32_t c = face.vs[k].point, d = face.vs[k + 1 < face.n ? k + 1 : 0].point;
        if (!joins(c, d)) continue;
        int64_t others = facesRunning(key(d, c));
        // The face itself, when it runs the edge back too, is not its own neighbour.
        int32_t at = FirstSlotOf(face, c);
        if (taking && face.vs[at > 0 ? at - 1 : face.n - 1].point == d) --others;
        longest = std::max(longest, others);
      }
      lengths[size_t(j)] = longest;
    }
    if (CEdges::BytesFor(nFaces, lengths) > memoryLimit) return refuse();
  }

  // Made when the first edge that is not sharp needs them: with every edge sharp (after
  // Sharp Edges on the whole level) no face has a neighbour to look for.
  std::vector<uint32_t> facesOfPoint;
  bool listed = false;
  auto list = [&] {
    for (int32_t p = 0; p < nPoints; ++p) start[size_t(p) + 1] += start[size_t(p)];
    facesOfPoint.resize(static_cast<size_t>(start[size_t(nPoints)]));
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    eachCorner([&](int32_t p, int32_t f, int32_t k) { facesOfPoint[size_t(fill[size_t(p)]++)] = uint32_t(f) * 4 + uint32_t(k); });
    listed = true;
  };

  // The graph may not outgrow the limit either, where the count above could not tell.
  uint64_t ownLimit = graph.MemoryLimit();
  if (memoryLimit != 0 && (ownLimit == 0 || memoryLimit < ownLimit)) graph.LimitMemory(memoryLimit);
  bool complete = true;
  // The neighbours of face j are appended once each: the list of j is empty before its
  // turn, so a face seen again (over a second shared edge) is known by its stamp instead
  // of a search of the list, which around a busy edge holds thousands of faces.
  std::vector<int32_t> addedFor;
  for (int32_t j = 0; j < nFaces && complete; ++j)
  {
    const FaceRecord &face = _faces[j];
    int32_t count = 0;
    for (int32_t k = 0; k < face.n && complete; ++k)
    {
      int32_t c = face.vs[k].point, d = face.vs[k + 1 < face.n ? k + 1 : 0].point;
      if (!joins(c, d)) continue;
      if (!listed)
      {
        list();
        addedFor.assign(size_t(nFaces), -1);
      }
      auto add = [&](int32_t a) {
        if (addedFor[size_t(a)] == j) return;
        addedFor[size_t(a)] = j;
        complete = complete && graph.AppendEdge(j, a, count++);
      };
      // The faces that run the edge from d to c hold both points: the shorter of the two
      // lists finds them, in face order either way. Around a pole every face holds the
      // pole, and only two hold each rim point.
      bool byD = uint32_t(d) < uint32_t(nPoints) && start[size_t(d) + 1] - start[size_t(d)] < start[size_t(c) + 1] - start[size_t(c)];
      int32_t p = byD ? d : c;
      for (int32_t i = start[size_t(p)]; i < start[size_t(p) + 1] && complete; ++i)
      {
        int32_t a = int32_t(facesOfPoint[size_t(i)] / 4);
        if (a == j) continue;
        const FaceRecord &other = _faces[a];
        int32_t at = byD ? FirstSlotOf(other, c) : int32_t(facesOfPoint[size_t(i)] % 4);
        if (at == other.n) continue;
        int32_t b = other.vs[at > 0 ? at - 1 : other.n - 1].point;
        // The other face runs the edge from d to c, against this one, and it is smooth.
        if (b == d) add(a);
      }
    }
  }
  graph.LimitMemory(ownLimit);
  // A graph that lost an entry would join the wrong faces: none is better.
  return complete ? true : refuse();
}

// Every array is sized once: the normals are numbered first (a count, no values), then
// the array is made that long and filled; only a vertex whose contribution would cancel its
// normal appends one more. With every edge sharp a quad needs four normals, and an array
// grown by steps would move them into fresh memory again and again.
void ObjectData::RecalcNormals()
{
  int32_t nPoints = NPoints(), nFaces = NFaces();
  bool anyKept = false;
  for (const PointRecord &point : _points) anyKept = anyKept || (point.flags & PointKeepNormal) != 0;

  // Points that keep their normal remember it; the last vertex in face order wins.
  AutoArray<Vector3P> saved;
  if (anyKept)
  {
    saved.Resize(nPoints);
    for (const FaceRecord &face : _faces)
      for (int32_t k = 0; k < face.n; ++k)
      {
        const FaceVertex &v = face.vs[k];
        if (uint32_t(v.point) < uint32_t(nPoints) && (_points[v.point].flags & PointKeepNormal) &&
            uint32_t(v.normal) < uint32_t(_normals.Size()))
          saved[v.point] = _normals[v.normal];
      }
  }

  // The sharp edges as the edge table of them would list them: only where the first point
  // is in the level.
  PairSet sharp;
  for (const SharpEdge &edge : _sharpEdges)
    if (uint32_t(edge.a) < uint32_t(nPoints)) sharp.Add(edge.a, edge.b);
  sharp.Seal();
  for (FaceRecord &face : _faces)
    for (auto &v : face.vs) v.normal = 0;

  // The smooth face graph, walked through the faces of each edge.
  SmoothNeighbours neighbours(*this, IsSmoothFace);

  // Which points already got a normal in which face: a flag on the first slot of the
  // point in the face.
  std::vector<uint8_t> recorded(size_t(nFaces) * 4, 0);
  auto isRecorded = [&](int32_t f, int32_t slot) -> uint8_t & { return recorded[size_t(f) * 4 + size_t(slot)]; };
  std::vector<int32_t> keptIndex(anyKept ? size_t(nPoints) : 0, -1);
  std::vector<int32_t> pending;
  int32_t count = 0;

  {
    ProgressBar<int> progress(nFaces);
    for (int32_t f = 0; f < nFaces; ++f)
    {
      progress.AdvanceNext(1);
      FaceRecord &rec = _faces[f];
      if (!IsFaceUsableForNormals(rec))
      {
        // A neighbour's fill may have reached it; it takes no part all the same.
        for (auto &v : rec.vs) v.normal = 0;
        continue;
      }
      uint32_t mode = rec.flags & FaceNormalModeMask;
      if (mode == FaceNormalToMidpoint || mode == FaceNormalFromOrigin)
      {
        for (int32_t k = 0; k < rec.n; ++k) rec.vs[k].normal = count++;
        continue;
      }
      if (mode == FaceNormalFlat)
      {
        int32_t index = count++;
        for (int32_t k = 0; k < rec.n; ++k) rec.vs[k].normal = index;
        continue;
      }
      for (int32_t k = 0; k < rec.n; ++k)
      {
        int32_t p = rec.vs[k].point;
        if (_points[p].flags & PointKeepNormal)
        {
          if (keptIndex[size_t(p)] < 0) keptIndex[size_t(p)] = count++;
          rec.vs[k].normal = keptIndex[size_t(p)];
          continue;
        }
        // Reached from a neighbour: the vertex has its index already.
        uint8_t &own = isRecorded(f, FirstSlotOf(rec, p));
        if (own) continue;
        int32_t g = count++;
        own = 1;
        rec.vs[k].normal = g;
        // Every smooth face reachable through neighbours that all hold p shares g.
        pending.clear();
        pending.push_back(f);
        while (!pending.empty())
        {
          int32_t source = pending.back();
          const FaceRecord &from = _faces[source];
          pending.pop_back();
          for (int32_t s = 0; s < from.n; ++s)
          {
            // A neighbour runs the edge c -> d the other way; a sharp edge joins no faces.
            int32_t c = from.vs[s].point, d = from.vs[s + 1 < from.n ? s + 1 : 0].point;
            if (uint32_t(c) >= uint32_t(nPoints) || sharp.Has(c, d)) continue;
            neighbours.Neighbours(source, s, p, [&](int32_t n, int32_t at) {
              if (isRecorded(n, at)) return;
              isRecorded(n, at) = 1;
              _faces[n].vs[at].normal = g;
              pending.push_back(n);
            });
          }
        }
      }
    }
  }

  // The numbered normals, all zero, in the array's storage when it is long enough.
  _normals.Resize(0);
  if (_normals.MaxSize() < count) _normals.Realloc(count);
  _normals.Resize(count);
  std::fill(_normals.begin(), _normals.end(), Vector3P(0, 0, 0));

  // The faces whose normals do not come from their neighbours.
  for (int32_t f = 0; f < nFaces; ++f)
  {
    FaceRecord &rec = _faces[f];
    uint32_t mode = rec.flags & FaceNormalModeMask;
    if (mode != FaceNormalToMidpoint && mode != FaceNormalFromOrigin && mode != FaceNormalFlat) continue;
    FaceT face(this, f);
    if (!IsFaceUsableForNormals(rec)) continue;
    if (mode == FaceNormalToMidpoint)
      for (int32_t k = 0; k < rec.n; ++k)
      {
        const Vector3P &prev = face.Position((k + rec.n - 1) % rec.n), &next = face.Position((k + 1) % rec.n);
        _normals[rec.vs[k].normal] = (prev + next) * 0.5f - face.Position(k);
      }
    else if (mode == FaceNormalFromOrigin)
      for (int32_t k = 0; k < rec.n; ++k) _normals[rec.vs[k].normal] = face.Position(k).Normalized();
    else
      face.CalculateNormal(_normals[rec.vs[0].normal]);
  }

  // Accumulate the corner contributions of the smooth faces.
  for (int32_t f = 0; f < nFaces; ++f)
  {
    FaceRecord &rec = _faces[f];
    if (!IsFaceUsableForNormals(rec) || !IsSmoothMode(rec.flags)) continue;
    bool negate = (rec.flags & FaceNormalModeMask) == FaceNormalReversed;
    int32_t own = -1;
    for (int32_t j = 0; j < rec.n; ++j)
    {
      int32_t k = rec.vs[j].normal, p = rec.vs[j].point;
      if (_points[p].flags & PointKeepNormal)
      {
        _normals[k] = saved[p];
        continue;
      }
      Vector3P c;
      CalculateCornerNormal(*this, rec, j, c);
      for (int32_t axis = 0; axis < 3; ++axis)
        if (c[axis] == FLT_MAX) c[axis] = 0;
      if (negate) c = -c;
      Vector3P &normal = _normals[k];
      if (!(normal == Vector3P(0, 0, 0)) && (normal + c).SquareSize() < 1e-12f)
      {
        // The contribution would cancel the normal: the vertex gets one of its own.
        if (own < 0) own = AddNormal(c);
        rec.vs[j].normal = own;
        continue;
      }
      normal += c;
    }
  }

  for (Vector3P &normal : _normals) normal.Normalize();

  // Vertices of unusable faces name normal 0: it must exist.
  if (_normals.IsEmpty() && nFaces > 0) AddNormal(Vector3P(0, 1, 0));
}
