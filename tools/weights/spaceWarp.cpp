// Space warp: weights by distance to the selection.
#include "tools/weights/spaceWarp.hpp"

#include "model/objectData.hpp"
#include "model/weightFloat.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

// Spreads a selection to nearby points, with weights that fall as the distance to the nearest
// selected point grows. ComputeSpaceWarpWeights puts the selected positions into a NearestPoints
// tree, turns each eligible point's distance into a fraction of the reach and passes it through
// SpaceWarpCurve. New weights gather in a separate array, are written back together, and the face
// flags are then derived from them. CIElasticSel runs this on a model's active level.
float SpaceWarpCurve(float x, int32_t start, int32_t end)
{
  float a = std::exp(std::log(x) * float(start + 1));
  float b = std::exp(std::log(1.0f - x) * float(end + 1));
  return 1.0f - (a + 1.0f - b) / 2.0f;
}

namespace
{
float Axis(const Vector3P &v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

float Squared(const Vector3P &a, const Vector3P &b)
{
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
} // namespace

NearestPoints::NearestPoints(std::vector<Vector3P> points) : _points(std::move(points))
{
  Build(0, int32_t(_points.size()), 0);
}

void NearestPoints::Build(int32_t begin, int32_t end, int32_t depth)
{
  while (end - begin > 1)
  {
    int32_t mid = begin + (end - begin) / 2, axis = depth % 3;
    // Only the median is put in its place, with smaller or equal values before it and larger or
    // equal ones after, which is all Search needs.
    std::nth_element(_points.begin() + begin, _points.begin() + mid, _points.begin() + end,
                     [axis](const Vector3P &a, const Vector3P &b) { return Axis(a, axis) < Axis(b, axis); });
    // Recurses into the first half and loops on the second; as the halves are even, the recursion
    // depth stays logarithmic.
    Build(begin, mid, depth + 1);
    begin = mid + 1;
    ++depth;
  }
}

void NearestPoints::Search(const Vector3P &p, int32_t begin, int32_t end, int32_t depth, float &best) const
{
  while (end > begin)
  {
    // Middle and axis must be computed just as in Build, since the tree exists only as the order
    // of the array.
    int32_t mid = begin + (end - begin) / 2, axis = depth % 3;
    const Vector3P &split = _points[size_t(mid)];
    best = std::min(best, Squared(p, split));
    float delta = Axis(p, axis) - Axis(split, axis);
    // The near side first; the far side only when the splitting plane is nearer than the
    // best so far.
    if (delta < 0)
    {
      Search(p, begin, mid, depth + 1, best);
      // Every point beyond the plane is at least |delta| away, so none there can improve on best.
      if (delta * delta >= best) return;
      begin = mid + 1;
    }
    else
    {
      Search(p, mid + 1, end, depth + 1, best);
      if (delta * delta >= best) return;
      end = mid;
    }
    ++depth;
  }
}

float NearestPoints::NearestSquared(const Vector3P &p) const
{
  float best = std::numeric_limits<float>::infinity();
  Search(p, 0, int32_t(_points.size()), 0, best);
  return best;
}

float NearestSquaredPlain(const std::vector<Vector3P> &points, const Vector3P &p)
{
  float best = std::numeric_limits<float>::infinity();
  for (const Vector3P &q : points) best = std::min(best, Squared(p, q));
  return best;
}

int32_t ComputeSpaceWarpWeights(const SpaceWarpSettings &settings, ObjectData &level)
{
  Selection &current = *level.GetSelection();
  current.Validate();
  std::vector<Vector3P> selected;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (current.PointSelected(i)) selected.push_back(level.Point(i).Position());
  NearestPoints nearest(std::move(selected));
  const NamedSelection *limit =
    settings.selection.empty() ? nullptr : level.GetNamedSelByName(settings.selection.c_str());
  // Starts from the existing weights, so points that get no new weight keep theirs.
  std::vector<uint8_t> result(current.Weights().Data(), current.Weights().Data() + level.NPoints());
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    // Points that already have a weight, even a partial one, are left as they are.
    if (result[size_t(i)] != 0 || (limit && !limit->PointSelected(i))) continue;
    // With nothing selected every eligible point lies at distance 0.
    float l = nearest.Empty() ? 0.0f : std::sqrt(nearest.NearestSquared(level.Point(i).Position()));
    // The strict test keeps the fraction below 1 and rules out dividing by a zero distance. With
    // distance 2, a point 0.5 away has fraction 0.25 and, on the straight curve, weight 0.75.
    if (settings.distance > l)
      result[size_t(i)] = WeightFromFloat(SpaceWarpCurve(l / settings.distance, settings.start, settings.end));
  }
  // The weights must be in place before the face loop, which asks PointSelected for the new state.
  for (int32_t i = 0; i < level.NPoints(); ++i) current.SetWeightRaw(i, result[size_t(i)]);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    // A face is flagged only if all its corners are selected; one without corners isn't.
    bool all = face.n > 0;
    for (int32_t k = 0; k < face.n && k < 4; ++k) all = all && current.PointSelected(face.vs[k].point);
    current.SetFaceFlagRaw(f, all ? 1 : 0);
  }
  if (settings.saveToSelection)
  {
    // Deleting first replaces an old selection of that name. It may be the very one limit points
    // to, so this must come after the weights are computed.
    level.DeleteNamedSel(settings.selection.c_str());
    level.SaveNamedSel(settings.selection.c_str());
  }
  return 0;
}

CIElasticSel::CIElasticSel(const SpaceWarpSettings &settings) : _settings(settings) { _recordable = false; }

int32_t CIElasticSel::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  return level ? ComputeSpaceWarpWeights(_settings, *level) : 0;
}
