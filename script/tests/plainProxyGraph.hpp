/*
 * Builds a graph of the proxies in a level's current selection, telling which reach below the
 * ground and which of the others touch. A first pass places each model's points and settles the
 * groups; a second links the proxies outside the ground group. The order matters, because the
 * second pass skips ground proxies by their group.
 */
#pragma once
// The proxy graph as first described, for tests and benchmarks to hold the library's graph
// to: every model loaded again for every use, every pair of points compared.

#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/proxyGroups.hpp"

#include <algorithm>
#include <string>
#include <vector>

struct PlainGraph
{
  int32_t modelLoads = 0;
  // Group 0 is the ground and -1 is none. Both lists use the same index, the order of the proxies
  // that have a face.
  std::vector<int32_t> group;
  std::vector<std::vector<int32_t>> links;
};

inline bool PlainPoints(const std::string &name, const char *root, const Matrix4P &m, std::vector<Vector3P> &out,
                        int32_t &loads)
{
  // Failed loads count too. On failure the output keeps its old points, so callers test the result
  // first.
  ++loads;
  LODObject model;
  if (LODObject::Load(model, ProxyPartFile(name.c_str(), root)) < 0) return false;
  const ObjectData &level = *model.Level(model.FindLevel(1.0f));
  out.clear();
  for (int32_t i = 0; i < level.NPoints(); ++i) out.push_back(m.TransformPoint(level.Point(i).Position()));
  return true;
}

inline PlainGraph BuildPlainGraph(ObjectData &level, const char *root)
{
  PlainGraph graph;
  std::vector<std::string> names;
  std::vector<Matrix4P> matrices;
  for (const RString &name : GetProxiesInSelection(level, *level.GetSelection()))
  {
    int32_t face = level.FirstFaceOfNamedSel(name);
    if (face < 0) continue;
    Matrix4P m;
    FaceT(&level, face).GetProxyTransform(m, false);
    std::vector<Vector3P> points;
    // One point below y = 0 is enough; a model that cannot be loaded stays at -1.
    bool ground = PlainPoints(name.Data(), root, m, points, graph.modelLoads) &&
                  std::any_of(points.begin(), points.end(), [](const Vector3P &p) { return p.y < 0; });
    names.push_back(name.Data());
    matrices.push_back(m);
    graph.group.push_back(ground ? 0 : -1);
  }
  graph.links.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i)
  {
    std::vector<Vector3P> a, b;
    if (!PlainPoints(names[i], root, matrices[i], a, graph.modelLoads)) continue;
    for (size_t j = i + 1; j < names.size(); ++j)
    {
      if (graph.group[i] == 0 || graph.group[j] == 0) continue;
      // Squared distances: origins 3 or more apart are never compared, and points touch when
      // closer than 0.5.
      if ((matrices[i].Position() - matrices[j].Position()).SquareSize() >= 9) continue;
      if (!PlainPoints(names[j], root, matrices[j], b, graph.modelLoads)) continue;
      bool touch = false;
      for (size_t p = 0; p < a.size() && !touch; ++p)
        for (size_t q = 0; q < b.size() && !touch; ++q) touch = (a[p] - b[q]).SquareSize() < 0.25f;
      // Stored at both ends; as j is greater than i, each list stays ascending.
      if (touch) graph.links[i].push_back(int32_t(j)), graph.links[j].push_back(int32_t(i));
    }
  }
  return graph;
}

