// Match direction of a motion-captured animation.
#include "tools/anim/matchDirection.hpp"

#include "base/Strings/rString.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/rtm.hpp"
#include "platform/fileIo.hpp"

#include <cmath>

namespace
{
Vector3P Cross(const Vector3P &a, const Vector3P &b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Of the three pairwise squared distances, q is the vertex shared by the two shorter
// edges, r the other end of the shortest and s the other end of the middle one: for a
// proxy triangle the corner, the end of the short leg and the end of the long leg.
void ProxyFrame(const Vector3P p[3], Vector3P &aside, Vector3P &up, Vector3P &direction)
{
  // Edge k joins the two vertices other than k.
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = (p[(k + 1) % 3] - p[(k + 2) % 3]).SquareSize();
  int shortest = 0, longest = 0;
  for (int k = 1; k < 3; ++k)
  {
    if (d[k] < d[shortest]) shortest = k;
    if (d[k] >= d[longest]) longest = k;
  }
  if (shortest == longest) longest = (shortest + 1) % 3;
  // The vertex shared by the two shorter edges is the one opposite the longest.
  int q = longest;
  int r = 3 - q - shortest; // the shortest edge joins q and r
  int s = shortest;         // the middle edge joins q and s
  direction = (p[r] - p[q]).Normalized();
  Vector3P leg = p[s] - p[q];
  up = (leg - direction * direction.Dot(leg)).Normalized();
  aside = Cross(up, direction);
}

// The first point with a non-zero weight in the selection, point 0 when none.
int32_t FirstWeightedPoint(const ObjectData &level, const Selection &sel)
{
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (sel.PointSelected(p)) return p;
  return 0;
}

// translate(-c) x rotation x translate(c) applied to p, blended from p by the weight.
Vector3P TurnAbout(const Vector3P &p, const Vector3P &c, int axis, float angle, uint8_t weight)
{
  float cs = std::cos(angle), sn = std::sin(angle);
  Vector3P v = p - c, t;
  if (axis == 1)
    t = Vector3P(v.x * cs - v.z * sn, v.y, v.x * sn + v.z * cs);
  else
    t = Vector3P(v.x, v.y * cs - v.z * sn, v.y * sn + v.z * cs);
  Vector3P turned = t + c;
  return p + (turned - p) * (float(weight) / 255.0f);
}

const char *const NotFound = "Selection has not been found.";

std::string Message(const char *format, const char *path) { return Format(format, path).Data(); }
} // namespace

Vector3P MeasureProxyDirection(ObjectData &level, int32_t face, const Vector3P &proxyVector)
{
  Vector3P pv = -proxyVector;
  pv.Normalize();
  Vector3P sum;
  for (int32_t i = 1; i < level.NAnimations(); ++i)
  {
    level.UseAnimation(i);
    FaceT f(&level, face);
    Vector3P p[3] = {f.Position(0), f.Position(1), f.Position(2)};
    Vector3P aside, up, direction;
    ProxyFrame(p, aside, up, direction);
    sum += aside * pv.x + up * pv.y + direction * pv.z;
  }
  sum.Normalize();
  return sum;
}

void MatchAngles(const Vector3P &measured, const Vector3P &wanted, float &rotY, float &rotX)
{
  const Vector3P &s = measured, &d = wanted;
  rotY = std::atan2(d.x, d.z) - std::atan2(s.x, s.z);
  rotX = std::atan2(s.y, std::sqrt(s.x * s.x + s.z * s.z)) - std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

std::string MatchDirection(LODObject &model, const MatchDirectionValues &values,
                           const std::function<std::string(const ObjectData &level)> &chooseCentre)
{
  int32_t mi = model.FindLevelExact(1e15f), si = model.FindLevel(0.5f);
  if (mi < 0 || si < 0) return "Invalid object";
  ObjectData &m = *model.Level(mi);
  ObjectData &s = *model.Level(si);
  const char *source = values.source.c_str();
  if (m.ImportRTM(source) != 0 || s.ImportRTM(source) != 0)
    return Message("Unable to read the animation \"%s\".", source);

  const NamedSelection *proxy = m.GetNamedSelByName(values.refProxy.c_str());
  if (!proxy) return NotFound;
  int32_t face = 0;
  while (face < m.NFaces() && !proxy->FaceSelected(face)) ++face;
  if (face == m.NFaces()) face = 0;
  if (face >= m.NFaces() || m.Face(face).n < 3) return NotFound;

  float rotY, rotX;
  MatchAngles(MeasureProxyDirection(m, face, values.proxyVector), values.direction, rotY, rotX);

  const NamedSelection *yCentre = m.GetNamedSelByName(values.yCentre.c_str());
  const NamedSelection *xCentre = m.GetNamedSelByName(values.xCentre.c_str());
  const NamedSelection *yTurn = s.GetNamedSelByName(values.yRotation.c_str());
  const NamedSelection *xTurn = s.GetNamedSelByName(values.xRotation.c_str());
  if (!yCentre || !xCentre || !yTurn || !xTurn || m.NPoints() == 0) return NotFound;
  Vector3P cy = m.Point(FirstWeightedPoint(m, *yCentre)).Position();
  Vector3P cx = m.Point(FirstWeightedPoint(m, *xCentre)).Position();

  for (int32_t i = 1; i < s.NAnimations(); ++i)
  {
    s.UseAnimation(i);
    for (int32_t p = 0; p < s.NPoints(); ++p)
    {
      Vector3P v = s.Point(p).Position();
      if (uint8_t w = yTurn->PointWeight(p)) v = TurnAbout(v, cy, 1, -rotY, w);
      if (uint8_t w = xTurn->PointWeight(p)) v = TurnAbout(v, cx, 0, -rotX, w);
      s.Point(p).SetPosition(v);
    }
  }
  if (s.CurrentAnimation() >= 0) s.RedefineAnimation(s.CurrentAnimation());

  std::string centre = chooseCentre ? chooseCentre(s) : std::string();
  std::string temporary = values.source + ".$$$";
  const char *temp = temporary.c_str();
  if (ExportRTMWithSteps(centre.c_str(), s, temp) != 0)
  {
    Platform::RemoveFileAt(temp);
    return Message("Unable to write the animation \"%s\".", temp);
  }
  if (values.onlyPreview)
  {
    int32_t read = m.ImportRTM(temp);
    Platform::RemoveFileAt(temp);
    return read == 0 ? std::string() : Message("Unable to read the animation \"%s\".", temp);
  }
  if (values.createBackup && Platform::TestFileAccess(source, 0))
  {
    std::string backup = values.source + ".bak";
    if (!Platform::MoveFileOver(source, backup.c_str()))
    {
      Platform::RemoveFileAt(temp);
      return Message("Unable to create the backup \"%s\"; the animation was not written.", backup.c_str());
    }
  }
  if (!Platform::MoveFileOver(temp, source))
  {
    Platform::RemoveFileAt(temp);
    return Message("Unable to write the animation \"%s\".", source);
  }
  return m.ImportRTM(source) == 0 ? std::string() : Message("Unable to read the animation \"%s\".", source);
}
