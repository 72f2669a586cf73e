// Open edges, connected components and repeating faces of one mesh level.
#include "geometry/topology/faceAdjacency.hpp"

#include "geometry/topology/meshEdges.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using MeshEdges::VertexCount;

void ComponentName(char (&name)[32], int32_t c) { std::snprintf(name, sizeof name, "Component%02d", c); }

void CheckClosed(ObjectData &level)
{
  // An open pair is open from every face that runs it, so each unbalanced pair selects
  // its two points once.
  MeshEdges::EdgeBalance balance(level);
  Selection &sel = *level.GetSelection();
  sel.Clear();
  int32_t nPoints = sel.PointCount();
  balance.ForEachUnbalanced([&](int32_t a, int32_t b) {
    if (uint32_t(a) < uint32_t(nPoints)) sel.SetWeightRaw(a, 255);
    if (uint32_t(b) < uint32_t(nPoints)) sel.SetWeightRaw(b, 255);
  });
}

void RemoveComponents(ObjectData &level)
{
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
  {
    const char *name = level.NamedSelName(i);
    if (!name) continue;
    if (std::strncmp(name, "Component", 9) == 0 || std::strncmp(name, "cc_", 3) == 0)
    {
      std::string copy(name);
      level.DeleteNamedSel(copy.c_str());
    }
  }
}

namespace
{
int32_t FindRoot(std::vector<int32_t> &parent, int32_t i)
{
  while (parent[i] != i)
  {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}
} // namespace

void CreateComponents(ObjectData &level, const Selection *exclude)
{
  // The classes of points joined by face edges. Each class is met first at its lowest
  // point, which is where a fill in point order would start it, so numbering the classes
  // in order of their lowest point gives the fill's numbers.
  int32_t nPoints = level.NPoints(), nFaces = level.NFaces();
  std::vector<int32_t> parent(static_cast<size_t>(nPoints));
  std::iota(parent.begin(), parent.end(), 0);
  for (int32_t f = 0; f < nFaces; ++f)
  {
    const FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face);
    for (int32_t k = 0; k < n; ++k)
    {
      int32_t a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      if (uint32_t(a) >= uint32_t(nPoints) || uint32_t(b) >= uint32_t(nPoints)) continue;
      int32_t ra = FindRoot(parent, a), rb = FindRoot(parent, b);
      // The lower root stays, so every root is its class's lowest point.
      if (ra < rb)
        parent[rb] = ra;
      else if (rb < ra)
        parent[ra] = rb;
    }
  }
  std::vector<int32_t> component(static_cast<size_t>(nPoints));
  int32_t nComponents = 0;
  for (int32_t i = 0; i < nPoints; ++i)
  {
    int32_t root = FindRoot(parent, i);
    component[i] = root == i ? nComponents++ : component[root];
  }

  // Members of each class, points and faces, in index order. A face belongs to the class
  // of its points when they all share one; a face with no vertex has all of its (no)
  // points selected in every class, so each class flags it.
  std::vector<int32_t> pointStart(size_t(nComponents) + 1, 0), faceStart(size_t(nComponents) + 1, 0);
  std::vector<int32_t> faceClass(size_t(nFaces), -1), emptyFaces;
  for (int32_t i = 0; i < nPoints; ++i) ++pointStart[component[i] + 1];
  for (int32_t f = 0; f < nFaces; ++f)
  {
    const FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face);
    if (face.n <= 0)
    {
      emptyFaces.push_back(f);
      continue;
    }
    int32_t c = -1;
    for (int32_t k = 0; k < n; ++k)
    {
      int32_t p = face.vs[k].point;
      int32_t pc = uint32_t(p) < uint32_t(nPoints) ? component[p] : -1;
      if (pc < 0 || (k > 0 && pc != c))
      {
        c = -1;
        break;
      }
      c = pc;
    }
    faceClass[f] = c;
    if (c >= 0) ++faceStart[c + 1];
  }
  for (int32_t c = 0; c < nComponents; ++c)
  {
    pointStart[c + 1] += pointStart[c];
    faceStart[c + 1] += faceStart[c];
  }
  std::vector<int32_t> points(static_cast<size_t>(nPoints)), faces(static_cast<size_t>(faceStart[nComponents]));
  {
    std::vector<int32_t> fillP(pointStart.begin(), pointStart.end() - 1), fillF(faceStart.begin(), faceStart.end() - 1);
    for (int32_t i = 0; i < nPoints; ++i) points[fillP[component[i]]++] = i;
    for (int32_t f = 0; f < nFaces; ++f)
      if (faceClass[f] >= 0) faces[fillF[faceClass[f]]++] = f;
  }

  RemoveComponents(level);
  int32_t number = 0;
  for (int32_t c = 0; c < nComponents; ++c)
  {
    Selection sel(&level);
    sel.Validate();
    bool any = false;
    for (int32_t k = pointStart[c]; k < pointStart[c + 1]; ++k)
    {
      int32_t i = points[k];
      int32_t w = 255 - (exclude ? exclude->PointWeight(i) : 0);
      sel.SetWeightRaw(i, uint8_t(w));
      any |= w != 0;
    }
    auto flag = [&](int32_t f) {
      if (exclude && exclude->FaceSelected(f)) return;
      sel.SetFaceFlagRaw(f, 1);
      any = true;
    };
    for (int32_t k = faceStart[c]; k < faceStart[c + 1]; ++k) flag(faces[k]);
    for (int32_t f : emptyFaces) flag(f);
    if (!any) continue;
    char name[32];
    ComponentName(name, ++number);
    // Every component name was deleted above, so a false result means no slot is free:
    // no later component can be stored either.
    if (!level.SaveNamedSel(name, &sel)) break;
  }
}

void SelectDoubleFaces(ObjectData &level, Selection *faces)
{
  struct Key
  {
    std::array<int32_t, 4> points;
    int32_t n;
    bool operator<(const Key &o) const
    {
      if (n != o.n) return n < o.n;
      for (int32_t k = 0; k < n; ++k)
        if (points[k] != o.points[k]) return points[k] < o.points[k];
      return false;
    }
    bool operator==(const Key &o) const { return !(*this < o) && !(o < *this); }
  };
  std::vector<Key> keys;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (faces && !faces->FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    Key key{{0, 0, 0, 0}, VertexCount(face)};
    for (int32_t k = 0; k < key.n; ++k) key.points[k] = face.vs[k].point;
    // At most four indices: an insertion sort.
    for (int32_t i = 1; i < key.n; ++i)
      for (int32_t j = i; j > 0 && key.points[j] < key.points[j - 1]; --j) std::swap(key.points[j], key.points[j - 1]);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());

  Selection result(&level);
  result.Validate();
  int32_t nPoints = result.PointCount();
  for (size_t i = 1; i < keys.size(); ++i)
  {
    if (!(keys[i] == keys[i - 1])) continue;
    for (int32_t k = 0; k < keys[i].n; ++k)
      if (uint32_t(keys[i].points[k]) < uint32_t(nPoints)) result.SetWeightRaw(keys[i].points[k], 255);
  }
  if (faces)
    *faces = result;
  else
    *level.GetSelection() = result;
}
