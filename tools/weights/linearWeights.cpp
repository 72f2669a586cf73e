// The linear weight ramp of "Linear Deform".
#include "tools/weights/linearWeights.hpp"

#include "document/view/screenProjection.hpp"
#include "model/objectData.hpp"
#include "model/weightFloat.hpp"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float RampLimit = 10000;
}

// Each projection keeps its level point index, which ApplyLinearRamp needs to write the weight
// back.
std::vector<RampPoint> ProjectRampPoints(const ObjectData &level, const Selection &sel, const G3dMatrix &camera)
{
  std::vector<RampPoint> points;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (!sel.PointSelected(i)) continue;
    ScreenPoint s = ProjectToScreen(camera, level.Point(i).Position());
    // The negated comparisons also drop NaN coordinates, which would otherwise upset the minimum
    // and maximum of the ramp.
    if (!(s.z >= 0) || !(std::fabs(s.x) <= RampLimit) || !(std::fabs(s.y) <= RampLimit)) continue;
    points.push_back({i, s.x, s.y});
  }
  return points;
}

bool RampBounds(const std::vector<RampPoint> &points, float bounds[4])
{
  if (points.empty()) return false;
  // Starting from the first point needs no sentinel values, but relies on the empty check above.
  bounds[0] = bounds[2] = points[0].x;
  bounds[1] = bounds[3] = points[0].y;
  for (const RampPoint &p : points)
  {
    bounds[0] = std::min(bounds[0], p.x);
    bounds[1] = std::min(bounds[1], p.y);
    bounds[2] = std::max(bounds[2], p.x);
    bounds[3] = std::max(bounds[3], p.y);
  }
  return true;
}

void ApplyLinearRamp(const std::vector<RampPoint> &points, float dx, float dy, const Selection &faces, Selection &out)
{
  out.Clear();
  out.FaceFlags() = faces.FaceFlags();
  out.Validate();
  if (points.empty()) return;
  float dd = dx * dx + dy * dy;
  std::vector<float> t(points.size());
  // The sign puts the largest t where the direction starts. For d = (100, 0), points at x = 0, 50
  // and 100 get t = 0, -0.5 and -1, hence weights 1, 0.5 and 0.
  for (size_t k = 0; k < points.size(); ++k) t[k] = -(dx * points[k].x + dy * points[k].y) / dd;
  auto [low, high] = std::minmax_element(t.begin(), t.end());
  float tmin = *low, range = *high - *low;
  // A zero direction makes each t NaN; range > 0 is then false and the points get 0.
  for (size_t k = 0; k < points.size(); ++k)
    out.SetWeightRaw(points[k].index, range > 0 ? WeightFromFloat((t[k] - tmin) / range) : 0);
}
