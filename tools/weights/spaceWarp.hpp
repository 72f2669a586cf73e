#pragma once
// Space warp: points near the selection join it with weights that fall off with their
// distance to the nearest selected point along a shaped curve.

#include "document/commands/command.hpp"

#include "base/Math/math3dP.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// The settings of the space-warp dialog; they live as long as the program.
struct SpaceWarpSettings
{
  int32_t start = 0; // 0 to 100
  int32_t end = 0;   // 0 to 100
  float distance = 0;
  // The restricting named selection; empty for all points.
  std::string selection;
  bool saveToSelection = false;
};

// 1 - (x^(start+1) + 1 - (1-x)^(end+1)) / 2 for x in 0..1, in floats: 1 at 0, 0 at 1.
float SpaceWarpCurve(float x, int32_t start, int32_t end);

// The nearest of a fixed set of points, by a k-d tree: the same squared distances as a
// plain search over every point.
class NearestPoints
{
public:
  explicit NearestPoints(std::vector<Vector3P> points);
  bool Empty() const { return _points.empty(); }
  // The least squared distance from p to a point of the set; +infinity for an empty set.
  float NearestSquared(const Vector3P &p) const;

private:
  void Build(int32_t begin, int32_t end, int32_t depth);
  void Search(const Vector3P &p, int32_t begin, int32_t end, int32_t depth, float &best) const;

  // Each range [begin, end) holds its splitting point at its middle, the nearer half
  // before it and the farther after it, split on the axis depth mod 3.
  std::vector<Vector3P> _points;
};
// The same by looking at every point.
float NearestSquaredPlain(const std::vector<Vector3P> &points, const Vector3P &p);

// The space warp over the level's current selection; 0.
int32_t ComputeSpaceWarpWeights(const SpaceWarpSettings &settings, ObjectData &level);

// The document's space-warp command with a copy of the dialog's settings. Not recordable.
class CIElasticSel : public CICommand
{
public:
  explicit CIElasticSel(const SpaceWarpSettings &settings);
  int32_t Execute(LODObject *model) override;

private:
  SpaceWarpSettings _settings;
};
