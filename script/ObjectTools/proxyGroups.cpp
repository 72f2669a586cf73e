// Proxy groups: the proxy graph (models cached, touching found through a grid), its
// division into groups, groups turned into model files, and recentred proxy models.
#include "script/ObjectTools/proxyGroups.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"
#include "geometry/checks/meshChecks.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/replaceFile.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Set once by a program or a test before any proxy graph is built.
constinit char GProxyModelRoot[1024] = "p:\\";

// Proxies whose positions lie closer than 3 may touch; parts touch closer than 0.5.
constexpr float NearProxies2 = 9;
constexpr float Touching2 = 0.25f;
constexpr double CellsPerUnit = 2; // cells of 0.5, the touching distance

std::string LowerKey(const char *path)
{
  std::string key(path);
  for (char &c : key) c = ToLowerAscii(c);
  return key;
}

// The points of a proxied model's level nearest to resolution 1, or none when the model
// does not load; each file is read once.
class ModelPointCache
{
  struct Entry
  {
    bool loaded = false;
    std::vector<Vector3P> points;
  };
  std::unordered_map<std::string, Entry> _entries;
  Divider::GraphStats *_stats;

public:
  explicit ModelPointCache(Divider::GraphStats *stats) : _stats(stats) {}

  const std::vector<Vector3P> *Points(const char *selectionName, const char *root)
  {
    Pathname file = ProxyPartFile(selectionName, root);
    auto [it, added] = _entries.try_emplace(LowerKey(file));
    Entry &entry = it->second;
    if (added)
    {
      if (_stats) ++_stats->modelLoads;
      LODObject model;
      if (LODObject::Load(model, file) >= 0 && model.NLevels() > 0)
      {
        const ObjectData &level = *model.Level(model.FindLevel(1.0f));
        entry.loaded = true;
        entry.points.reserve(size_t(level.NPoints()));
        for (int32_t i = 0; i < level.NPoints(); ++i) entry.points.push_back(level.Point(i).Position());
      }
    }
    return entry.loaded ? &entry.points : nullptr;
  }
};

bool Finite(const Vector3P &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The cell index along one axis, clamped: points closer than a cell stay at most one
// index apart after clamping, so the neighbour cells still hold every close pair.
int64_t CellIndex(float v)
{
  constexpr double Limit = double(1 << 20);
  double cell = std::floor(double(v) * CellsPerUnit);
  return int64_t(std::clamp(cell, -Limit, Limit - 1)) + (int64_t(1) << 20);
}

uint64_t CellKey(int64_t x, int64_t y, int64_t z) { return uint64_t(x) | uint64_t(y) << 21 | uint64_t(z) << 42; }
uint64_t CellKey(const Vector3P &p) { return CellKey(CellIndex(p.x), CellIndex(p.y), CellIndex(p.z)); }

// The bound of a box grown by the touching distance and a little more, so that no rounding
// of the points' differences lets a touching point fall outside; rounded outwards to a float.
float Grown(float v, bool up)
{
  double margin = 0.501 + 1e-6 * std::fabs(double(v));
  double bound = up ? double(v) + margin : double(v) - margin;
  float f = float(bound);
  if (up ? double(f) < bound : double(f) > bound) f = std::nextafter(f, up ? INFINITY : -INFINITY);
  return f;
}

// Points in cells of 0.5, sorted by cell, with an open-addressed table from a cell to its
// run of points.
class CellGrid
{
  struct Slot
  {
    uint64_t key = ~uint64_t(0);
    int32_t begin = 0, end = 0;
  };
  std::vector<std::pair<uint64_t, Vector3P>> _points;
  std::vector<Slot> _table;
  uint64_t _mask = 0;

  size_t Home(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> 20 & _mask); }

public:
  explicit CellGrid(const std::vector<Vector3P> &points)
  {
    _points.reserve(points.size());
    for (const Vector3P &p : points) _points.emplace_back(CellKey(p), p);
    std::sort(_points.begin(), _points.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    size_t size = 16;
    while (size < 2 * _points.size()) size *= 2;
    _table.resize(size);
    _mask = size - 1;
    for (size_t i = 0; i < _points.size();)
    {
      size_t j = i;
      while (j < _points.size() && _points[j].first == _points[i].first) ++j;
      size_t h = Home(_points[i].first);
      while (_table[h].key != ~uint64_t(0)) h = (h + 1) & _mask;
      _table[h] = Slot{_points[i].first, int32_t(i), int32_t(j)};
      i = j;
    }
  }

  bool HasPointNear(const Vector3P &p) const
  {
    int64_t x = CellIndex(p.x), y = CellIndex(p.y), z = CellIndex(p.z);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz)
        {
          uint64_t key = CellKey(x + dx, y + dy, z + dz);
          for (size_t h = Home(key); _table[h].key != ~uint64_t(0); h = (h + 1) & _mask)
          {
            if (_table[h].key != key) continue;
            for (int32_t i = _table[h].begin; i < _table[h].end; ++i)
              if ((_points[size_t(i)].second - p).SquareSize() < Touching2) return true;
            break;
          }
        }
    return false;
  }
};

// The points of the other set that lie near the box.
void PointsNear(const Divider::PlacedPoints &set, const Divider::PlacedPoints &box, std::vector<Vector3P> &out)
{
  float lx = Grown(box.min.x, false), ly = Grown(box.min.y, false), lz = Grown(box.min.z, false);
  float hx = Grown(box.max.x, true), hy = Grown(box.max.y, true), hz = Grown(box.max.z, true);
  out.clear();
  // Not-a-number fails every comparison; infinities pass only a box that reaches them and
  // then never come close to anything.
  for (const Vector3P &p : set.points)
    if (p.x >= lx && p.x <= hx && p.y >= ly && p.y <= hy && p.z >= lz && p.z <= hz) out.push_back(p);
}

void Link(Divider::Node &a, Divider::Node &b)
{
  a.neighbours.Add(&b);
  b.neighbours.Add(&a);
  ++a.freeNeighbours;
  ++b.freeNeighbours;
}

void Assign(Divider::Node &node, int32_t group)
{
  node.group = group;
  for (Divider::Node *neighbour : node.neighbours) --neighbour->freeNeighbours;
}

std::string GroupName(const char *prefix, int32_t g)
{
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", int(g));
  return std::string(prefix) + digits;
}
} // namespace

const char *GetProxyModelRoot() { return GProxyModelRoot; }

void SetProxyModelRoot(const char *root) { std::snprintf(GProxyModelRoot, sizeof GProxyModelRoot, "%s", root ? root : ""); }

AutoArray<RString> GetProxiesInSelection(const ObjectData &level, const Selection &selection)
{
  AutoArray<const NamedSelection *> proxies;
  proxies.Resize(level.EnumProxies(static_cast<const NamedSelection **>(nullptr)));
  level.EnumProxies(proxies.Data());
  // The first proxy of each face, found in one pass per proxy rather than per face.
  std::vector<int32_t> owner(size_t(level.NFaces()), -1);
  for (int32_t p = proxies.Size() - 1; p >= 0; --p)
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (proxies[p]->FaceSelected(f)) owner[size_t(f)] = p;
  AutoArray<RString> out;
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (selection.FaceSelected(f) && owner[size_t(f)] >= 0) out.Add(RString(proxies[owner[size_t(f)]]->Name()));
  return out;
}

namespace Divider
{
void PlacedPoints::Assign(std::vector<Vector3P> placed)
{
  points = std::move(placed);
  empty = true;
  for (const Vector3P &p : points)
  {
    if (!Finite(p)) continue;
    if (empty) min = max = p, empty = false;
    for (int a = 0; a < 3; ++a) min[a] = std::min(min[a], p[a]), max[a] = std::max(max[a], p[a]);
  }
}

bool PointSetsTouch(const PlacedPoints &a, const PlacedPoints &b)
{
  // Only points near the other set's box can touch it.
  if (a.empty || b.empty) return false;
  std::vector<Vector3P> nearA, nearB;
  PointsNear(a, b, nearA);
  if (nearA.empty()) return false;
  PointsNear(b, a, nearB);
  if (nearB.empty()) return false;
  bool aSmaller = nearA.size() <= nearB.size();
  CellGrid grid(aSmaller ? nearA : nearB);
  for (const Vector3P &p : aSmaller ? nearB : nearA)
    if (grid.HasPointNear(p)) return true;
  return false;
}

bool PointSetsTouch(const Vector3P *a, int32_t na, const Vector3P *b, int32_t nb)
{
  PlacedPoints setA, setB;
  setA.Assign(std::vector<Vector3P>(a, a + std::max(na, 0)));
  setB.Assign(std::vector<Vector3P>(b, b + std::max(nb, 0)));
  return PointSetsTouch(setA, setB);
}

void BuildProxyGraph(ObjectData &level, Nodes &nodes, const char *root, GraphStats *stats)
{
  nodes.Clear();
  ModelPointCache cache(stats);
  // Each node's model points placed in the world with their box, made once.
  std::vector<PlacedPoints> world;
  std::vector<bool> loaded;
  for (const RString &name : GetProxiesInSelection(level, *level.GetSelection()))
  {
    int32_t face = level.FirstFaceOfNamedSel(name);
    if (face < 0) continue;
    Ref<Node> node = new Node;
    node->name = name;
    FaceT(&level, face).GetProxyTransform(node->transform, false);
    std::vector<Vector3P> placed;
    const std::vector<Vector3P> *points = cache.Points(name, root);
    if (points)
    {
      placed.reserve(points->size());
      for (const Vector3P &p : *points) placed.push_back(node->transform.TransformPoint(p));
      if (std::any_of(placed.begin(), placed.end(), [](const Vector3P &p) { return p.y < 0; })) node->group = 0;
    }
    world.emplace_back().Assign(std::move(placed));
    loaded.push_back(points != nullptr);
    nodes.Add(node);
  }

  for (int32_t i = 0; i < nodes.Size(); ++i)
  {
    if (!loaded[size_t(i)]) continue;
    Node &a = *nodes[i];
    for (int32_t j = i + 1; j < nodes.Size(); ++j)
    {
      Node &b = *nodes[j];
      if (a.group == 0 || b.group == 0) continue;
      if ((a.transform.Position() - b.transform.Position()).SquareSize() >= NearProxies2) continue;
      if (!loaded[size_t(j)]) continue;
      if (stats) ++stats->touchTests;
      if (PointSetsTouch(world[size_t(i)], world[size_t(j)])) Link(a, b);
    }
  }
}

AutoArray<AutoArray<RString>> DivideProxyGraph(Nodes &nodes, int32_t firstSize, int32_t wrapSize)
{
  int32_t group = 1, limit = firstSize;
  for (;;)
  {
    Node *seed = nullptr;
    for (const Ref<Node> &node : nodes)
      if (node->group == -1 && (!seed || node->freeNeighbours < seed->freeNeighbours)) seed = node.GetRef();
    if (!seed) break;

    Assign(*seed, group);
    int32_t size = 1;
    AutoArray<Node *> frontier, next;
    frontier.Add(seed);
    while (frontier.Size() > 0 && size < limit)
    {
      next.Clear();
      for (Node *node : frontier)
        for (Node *neighbour : node->neighbours)
        {
          if (size >= limit) break;
          if (neighbour->group != -1) continue;
          Assign(*neighbour, group);
          next.Add(neighbour);
          ++size;
        }
      frontier.Swap(next);
    }

    if (size > 2)
      ++group;
    else
    {
      // A group of one or two joins the group of a grouped neighbour when every member
      // has one; its number is then free for the next group.
      bool allJoined = true;
      for (const Ref<Node> &node : nodes)
      {
        if (node->group != group) continue;
        Node *host = nullptr;
        for (Node *neighbour : node->neighbours)
          if (neighbour->group >= 0 && neighbour->group != group)
          {
            host = neighbour;
            break;
          }
        if (host) node->group = host->group;
        else allJoined = false;
      }
      if (!allJoined) ++group;
    }

    // The largest size a script can ask for stays the largest: it never wraps negative.
    if (limit < INT32_MAX) ++limit;
    if (limit == wrapSize) limit = firstSize;
  }

  AutoArray<AutoArray<RString>> groups;
  groups.Resize(1);
  for (const Ref<Node> &node : nodes)
  {
    if (node->group < 0) continue;
    if (node->group >= groups.Size()) groups.Resize(node->group + 1);
    groups[node->group].Add(node->name);
  }
  return groups;
}
} // namespace Divider

int32_t CreateProxyGroups(ObjectData &level, const char *prefix, int32_t firstSize, int32_t wrapSize)
{
  Divider::Nodes nodes;
  Divider::BuildProxyGraph(level, nodes, GetProxyModelRoot());
  AutoArray<AutoArray<RString>> groups = Divider::DivideProxyGraph(nodes, firstSize, wrapSize);
  for (int32_t g = 0; g < groups.Size(); ++g)
  {
    Selection selection(&level);
    for (const RString &name : groups[g])
    {
      int32_t face = level.FirstFaceOfNamedSel(name);
      if (face >= 0) selection.SetFaceFlag(face, 1);
    }
    selection.SelectPointsFromFaces();
    level.SaveNamedSel(GroupName(prefix, g).c_str(), &selection);
  }
  return groups.Size();
}

AutoArray<RString> CreateProxiesFromGroups(ObjectData &level, const char *prefix, const char *folder)
{
  AutoArray<RString> written;
  size_t prefixLength = std::strlen(prefix);
  // The groups as they are now: the proxies made below are not groups to process.
  AutoArray<RString> groupNames;
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
  {
    const char *name = level.NamedSelName(slot);
    if (name && std::strncmp(name, prefix, prefixLength) == 0) groupNames.Add(RString(name));
  }

  for (const RString &groupName : groupNames)
  {
    const NamedSelection *group = level.GetNamedSelByName(groupName);
    if (!group) continue;
    AutoArray<RString> proxies = GetProxiesInSelection(level, *group);
    if (proxies.Size() == 0) continue;

    const char *partName = groupName.Data() + prefixLength;
    Pathname file = PartFileIn(partName, folder);
    LODObject part(0);
    Matrix4P frame;
    CreateLODObjectFromProxies(level, part, proxies, frame, folder, true, false);
    bool saved = file.CreateFolder() && ObjectToolsFiles::ReplaceFile(file, [&](const char *temporary) {
                   return LODObject::Save(temporary, part, true) == 0;
                 });
    if (!saved)
    {
      DiagLog("Group %s not made a proxy: cannot write '%s'", groupName.Data(), file.GetFullPath());
      continue;
    }
    written.Add(RString(file.GetFullPath()));

    level.CreateProxyFromMatrix(frame, partName);
    for (const RString &proxy : proxies)
    {
      if (const NamedSelection *faces = level.GetNamedSelByName(proxy))
      {
        Selection copy(*faces);
        level.SelectionDeleteFaces(&copy);
      }
      SelectIsolatedPoints(level);
      level.SelectionDelete();
      level.DeleteNamedSel(proxy);
    }
  }
  return written;
}

bool CenterProxies(ObjectData &level, const AutoArray<RString> &proxies, const char *folder)
{
  std::unordered_map<std::string, Vector3P> offsets;
  for (const RString &name : proxies)
  {
    if (level.FindNamedSel(name) < 0)
    {
      DiagWarning("No selection '%s' in the level: proxy not recentred", name.Data());
      continue;
    }
    int32_t face = level.FirstFaceOfNamedSel(name);
    if (face < 0) continue;
    Pathname file = ProxyPartFile(name, folder);
    Matrix4P m;
    FaceT(&level, face).GetProxyTransform(m, false);

    std::string key = LowerKey(file);
    auto found = offsets.find(key);
    if (found == offsets.end())
    {
      LODObject model;
      // A model read only in part is not written back: the rest of the file would be lost.
      if (LODObject::Load(model, file) != 0) continue;
      Vector3P centre = model.CenterAll();
      if (!ObjectToolsFiles::ReplaceFile(file, [&](const char *temporary) { return LODObject::Save(temporary, model, true) == 0; }))
      {
        DiagLog("Proxy %s not recentred: cannot write '%s'", name.Data(), file.GetFullPath());
        continue;
      }
      found = offsets.emplace(key, centre).first;
    }
    Vector3P shift = m.Orientation() * found->second;
    FaceRecord &record = level.Face(face);
    for (int32_t k = 0; k < record.n; ++k)
    {
      PointRecord &point = level.Point(record.vs[k].point);
      point.SetPosition(point.Position() + shift);
    }
  }
  return true;
}
