// Point sets shaped like models, for the convex hull: on a sphere, on a capped cylinder,
// on a subdivided box, on a torus and on a terrain, about a given count of points each.
// The oracle tests and the benchmark take the same sets, and a digest of the level the
// hull leaves lets a run at any size be compared with another.
#pragma once

#include "base/Common/progressBar.hpp"
#include "model/objectData.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace HullShapes
{
// Points shaped like models: on surfaces, as a modeller's vertices lie, about count of
// them. Each is made the way a mesh would be: rings, grids and subdivided sides, so many
// points share planes and circles, which a ball of random points never does.
inline std::vector<Vector3P> SpherePoints(int32_t count)
{
  std::mt19937 random(11);
  std::normal_distribution<float> normal(0, 1);
  std::vector<Vector3P> points;
  while (int32_t(points.size()) < count)
  {
    Vector3P p(normal(random), normal(random), normal(random));
    if (p.SquareSize() < 1e-6f) continue;
    p.Normalize();
    points.push_back(p);
  }
  return points;
}

// A cylinder of radius 1 and height 2: rings of k points up the side, and caps of
// concentric rings, as a subdivided cylinder primitive has.
inline std::vector<Vector3P> CylinderPoints(int32_t count)
{
  // Side rings: k points each, k / 2 rings; each cap: k / 4 rings of k points.
  int32_t k = std::max(8, int32_t(std::lround(std::sqrt(double(count)))));
  int32_t rings = std::max(2, k / 2), capRings = std::max(1, k / 4);
  std::vector<Vector3P> points;
  for (int32_t r = 0; r < rings; ++r)
    for (int32_t i = 0; i < k; ++i)
    {
      float a = 6.2831853f * float(i) / float(k);
      points.emplace_back(std::cos(a), std::sin(a), -1 + 2 * float(r) / float(rings - 1));
    }
  for (float z : {-1.0f, 1.0f})
  {
    points.emplace_back(0, 0, z);
    for (int32_t c = 1; c < capRings; ++c)
      for (int32_t i = 0; i < k; ++i)
      {
        float a = 6.2831853f * float(i) / float(k), radius = float(c) / float(capRings);
        points.emplace_back(std::cos(a) * radius, std::sin(a) * radius, z);
      }
  }
  return points;
}

// A cube of side 2 whose six sides are divided into s x s quads: every point but the
// edges' shares its side's plane with s * s others.
inline std::vector<Vector3P> BoxPoints(int32_t count)
{
  int32_t s = std::max(2, int32_t(std::lround(std::sqrt(count / 6.0))));
  std::map<std::array<int32_t, 3>, int32_t> seen;
  std::vector<Vector3P> points;
  for (int32_t a = 0; a < 3; ++a)
    for (int32_t side : {0, s})
      for (int32_t u = 0; u <= s; ++u)
        for (int32_t v = 0; v <= s; ++v)
        {
          std::array<int32_t, 3> q{};
          q[size_t(a)] = side, q[size_t((a + 1) % 3)] = u, q[size_t((a + 2) % 3)] = v;
          if (!seen.emplace(q, 0).second) continue;
          points.emplace_back(-1 + 2 * float(q[0]) / float(s), -1 + 2 * float(q[1]) / float(s),
                              -1 + 2 * float(q[2]) / float(s));
        }
  return points;
}

// A torus (radii 1 and 0.3) divided into 4m x m quads.
inline std::vector<Vector3P> TorusPoints(int32_t count)
{
  int32_t m = std::max(3, int32_t(std::lround(std::sqrt(count / 4.0))));
  int32_t around = 4 * m;
  std::vector<Vector3P> points;
  for (int32_t i = 0; i < around; ++i)
    for (int32_t j = 0; j < m; ++j)
    {
      float u = 6.2831853f * float(i) / float(around), v = 6.2831853f * float(j) / float(m);
      float r = 1 + 0.3f * std::cos(v);
      points.emplace_back(r * std::cos(u), r * std::sin(u), 0.3f * std::sin(v));
    }
  return points;
}

// Terrain: an s x s grid over 20 x 20 units with gentle hills and noise of a few
// centimetres, as a height map gives.
inline std::vector<Vector3P> HeightFieldPoints(int32_t count)
{
  int32_t s = std::max(2, int32_t(std::lround(std::sqrt(double(count)))));
  std::mt19937 random(13);
  std::uniform_real_distribution<float> noise(-0.03f, 0.03f);
  std::vector<Vector3P> points;
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = 0; x < s; ++x)
    {
      float fx = 20 * float(x) / float(s - 1), fy = 20 * float(y) / float(s - 1);
      float h = 0.8f * std::sin(fx * 0.7f) * std::cos(fy * 0.4f) + 0.3f * std::sin(fx * 2.1f + fy * 1.3f);
      points.emplace_back(fx, fy, h + noise(random));
    }
  return points;
}

struct Shape
{
  const char *name;
  std::vector<Vector3P> (*make)(int32_t count);
};
inline const std::array<Shape, 5> &Shapes()
{
  static const std::array<Shape, 5> shapes{{{"sphere", SpherePoints},
                                            {"cylinder", CylinderPoints},
                                            {"box", BoxPoints},
                                            {"torus", TorusPoints},
                                            {"heightField", HeightFieldPoints}}};
  return shapes;
}

// A level of the points, all selected, no faces.
inline void Fill(ObjectData &level, const std::vector<Vector3P> &points)
{
  int32_t first = level.ReservePoints(int32_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i) level.Point(first + int32_t(i)) = PointRecord(points[i]);
  level.GetSelection()->SelectAll();
}

// FNV-1a over the positions of the points and the corners of the faces, in their order,
// cut to 48 bits so that a benchmark counter holds it exactly.
inline uint64_t Digest(const ObjectData &level)
{
  uint64_t hash = 14695981039346656037ull;
  auto add = [&](uint32_t word) {
    for (int b = 0; b < 4; ++b) hash = (hash ^ ((word >> (8 * b)) & 0xff)) * 1099511628211ull;
  };
  add(uint32_t(level.NPoints()));
  for (int32_t i = 0; i < level.NPoints(); ++i)
    for (int a = 0; a < 3; ++a)
    {
      float v = level.Point(i)[a];
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      add(bits);
    }
  add(uint32_t(level.NFaces()));
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    add(uint32_t(face.n));
    for (int32_t k = 0; k < face.n && k < 4; ++k) add(uint32_t(face.vs[k].point));
  }
  return hash & ((uint64_t(1) << 48) - 1);
}
// While it lives, shows progress and stops the hull as its pass over points between two
// others reaches the last of count points: the pass refreshes once as its bar starts,
// then once before each point.
class StopAtLastRun : public ProgressBarFunctions
{
  int64_t _refreshes = 0, _last;
  ProgressBarFunctions *_previous = SetProgressFunctions(this);

public:
  explicit StopAtLastRun(int64_t count) : _last(count + 1) {}
  ~StopAtLastRun() override { SetProgressFunctions(_previous); }
  bool IsActive() override { return true; }
  void Refresh() override
  {
    if (++_refreshes == _last) RequestStop();
  }
};
} // namespace HullShapes
