// The unwrap of a structure. Working sets are kept as flag arrays over the level's points
// and faces: the group G (the selection), the island I (the part that turns next) and the
// flat set F (faces lying in y = 0 and their points).
#include "tools/shape/unwrap.hpp"

#include "base/Common/progressBar.hpp"
#include "document/commands/comInt.hpp"
#include "model/lodObject.hpp"
#include "tools/shape/primitive.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

int32_t FindNearestFaceGroup(const ObjectData &level, const Vector3P &pin)
{
  const Selection &sel = *level.GetSelection();
  int32_t best = -1;
  float bestDistance = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    if (face.n <= 0) continue;
    Vector3P centre(0, 0, 0);
    for (int32_t j = 0; j < face.n; ++j) centre += level.Point(face.vs[j].point).Position();
    centre *= 1.0f / float(face.n);
    float distance = (centre - pin).SquareSize();
    if (best < 0 || distance < bestDistance) best = f, bestDistance = distance;
  }
  return best;
}

namespace
{
// Rows x, y, z axes and the origin: a frame that carries local points into the world.
void Frame(const Vector3P &normal, const Vector3P &e, const Vector3P &origin, G3dMatrix &m)
{
  Vector3P y = normal;
  y.Normalize();
  Vector3P z = normal.CrossProduct(e);
  z.Normalize();
  // The normalised normal: with the raw one the x axis would stretch the face along
  // its edge by the normal's length.
  Vector3P x = y.CrossProduct(z);
  g3dMatrixIdentity(m);
  const Vector3P rows[4] = {x, y, z, origin};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m(r, c) = rows[r][c];
}
} // namespace

bool UnfoldTransform(const ObjectData &level, int32_t face, int32_t edge, G3dMatrix &out)
{
  const FaceRecord &rec = level.Face(face);
  auto at = [&](int32_t j) { return level.Point(rec.vs[(edge + j) % rec.n].point).Position(); };
  Vector3P p0 = at(0), p1 = at(1), p2 = at(2);
  Vector3P e = p1 - p0;
  Vector3P v = e.CrossProduct(p2 - p0);
  if (!(v.SquareSize() > 0) || !std::isfinite(v.SquareSize())) return false;
  // The target frame's x axis is the edge's part in the plane y = 0; an upright edge has
  // none, and its frame would squeeze the whole island onto one line.
  Vector3P flat(e.x, 0, e.z);
  if (!(flat.SquareSize() > 1e-12f * e.SquareSize())) flat = Vector3P(1, 0, 0);
  G3dMatrix source, target, back;
  Frame(v, e, p0, source);
  Frame(Vector3P(0, -1, 0), flat, Vector3P(p0.x, 0, p0.z), target);
  g3dMatrixInvert(source, back);
  g3dMatrixMultiply(back, target, out);
  return true;
}

namespace
{
class Unwrapper
{
public:
  Unwrapper(ObjectData &level, const std::function<void()> &showIsland) : _level(level), _showIsland(showIsland)
  {
    const Selection &sel = *level.GetSelection();
    _nFaces = level.NFaces();
    for (int32_t i = 0; i < level.NPoints(); ++i) _gWeight.push_back(sel.PointWeight(i));
    for (int32_t f = 0; f < _nFaces; ++f) _gFace.push_back(sel.FaceSelected(f) && level.Face(f).n >= 3);
    _fFace.assign(size_t(_nFaces), 0);
    _fPoint.assign(_gWeight.size(), 0);
    _tried.assign(size_t(_nFaces), 0);
  }

  void Run(int32_t start)
  {
    if (uint32_t(start) >= uint32_t(_nFaces) || !_gFace[size_t(start)]) return;
    // A step per face of the group; each turn takes one.
    ProgressBar<int> progress(int32_t(std::count(_gFace.begin(), _gFace.end(), uint8_t(1))));
    // The first turn takes the start's whole connected part (nothing is flat yet), so a
    // selected piece that no edge joins to it keeps its position.
    GrowIsland(start);
    Turn(start, 0);
    int32_t face, edge;
    while (LowestPick(face, edge))
      do
      {
        progress.AdvanceNext(1);
        GrowIsland(face);
        ShowIsland();
        Turn(face, edge);
      } while (DirectionPick(face, edge));
    Selection &sel = *_level.GetSelection();
    sel.Clear();
    for (size_t i = 0; i < _gWeight.size(); ++i) sel.SetWeightRaw(int32_t(i), _gWeight[i]);
    for (int32_t f = 0; f < _nFaces; ++f) sel.SetFaceFlagRaw(f, _gFace[size_t(f)]);
  }

private:
  void ShowIsland()
  {
    if (!_showIsland) return;
    Selection &sel = *_level.GetSelection();
    sel.Clear();
    for (size_t i = 0; i < _iPoint.size() && i < size_t(_level.NPoints()); ++i)
      if (_iPoint[i]) sel.SetWeightRaw(int32_t(i), 255);
    for (int32_t f = 0; f < _nFaces; ++f)
      if (_iFace[size_t(f)]) sel.SetFaceFlagRaw(f, 1);
    _showIsland();
  }

  int32_t PointOf(int32_t f, int32_t j) const
  {
    const FaceRecord &face = _level.Face(f);
    return face.vs[j % face.n].point;
  }
  void MarkPoints(int32_t f, std::vector<uint8_t> &points)
  {
    const FaceRecord &face = _level.Face(f);
    for (int32_t j = 0; j < face.n; ++j) points[size_t(face.vs[j].point)] = 1;
  }

  // Turns the island by the unfold transform of (face, edge) and finds the flat set again.
  // Every face is turned at most once, so the picks end even where a face cannot be laid
  // flat (a degenerate face, or one whose transform is not finite, turns nothing).
  void Turn(int32_t face, int32_t edge)
  {
    _tried[size_t(face)] = 1;
    G3dMatrix m;
    bool finite = UnfoldTransform(_level, face, edge, m);
    for (float v : m.m) finite = finite && std::isfinite(v);
    if (finite) MoveIsland(m);
    FindFlat();
  }

  // Points of both G and the island go through the transform. A flat point that would
  // move stays for the flat faces, and a copy takes the new place for the island's faces:
  // that is the seam.
  void MoveIsland(const G3dMatrix &m)
  {
    const int32_t n = int32_t(_gWeight.size());
    std::vector<int32_t> copyOf(size_t(n), -1);
    for (int32_t i = 0; i < n; ++i)
    {
      if (!_gWeight[size_t(i)] || !_iPoint[size_t(i)]) continue;
      Vector3P p = _level.Point(i).Position();
      Vector3P q = TransformPrimitivePoint(m, p);
      if (!_fPoint[size_t(i)] || (q - p).SquareSize() <= 0.0001f)
      {
        _level.Point(i).SetPosition(q);
        continue;
      }
      int32_t j = _level.ReservePoints(1);
      _level.Point(j) = _level.Point(i);
      _level.Point(j).SetPosition(q);
      for (int32_t k = 0; k < _level.NAnimations(); ++k)
      {
        AnimationPhase &phase = *_level.GetAnimation(k);
        phase[j] = phase[i];
      }
      _gWeight.push_back(255);
      _iPoint.push_back(0);
      _fPoint.push_back(0);
      copyOf[size_t(i)] = j;
    }
    for (int32_t f = 0; f < _nFaces; ++f)
    {
      if (!_iFace[size_t(f)]) continue;
      FaceRecord &face = _level.Face(f);
      for (int32_t j = 0; j < face.n; ++j)
        if (int32_t copy = copyOf[size_t(face.vs[j].point)]; copy >= 0) face.vs[j].point = copy;
    }
  }

  void FindFlat()
  {
    _fFace.assign(size_t(_nFaces), 0);
    _fPoint.assign(_gWeight.size(), 0);
    for (int32_t f = 0; f < _nFaces; ++f)
    {
      if (!_gFace[size_t(f)]) continue;
      const FaceRecord &face = _level.Face(f);
      bool flat = true;
      for (int32_t j = 0; j < face.n && flat; ++j) flat = std::fabs(_level.Point(face.vs[j].point).y) < 0.01f;
      if (!flat) continue;
      _fFace[size_t(f)] = 1;
      MarkPoints(f, _fPoint);
    }
  }

  // The island: the face and every face of G, not flat, joined to it through edges, with
  // all their points.
  void GrowIsland(int32_t start)
  {
    _iFace.assign(size_t(_nFaces), 0);
    _iPoint.assign(_gWeight.size(), 0);
    _iFace[size_t(start)] = 1;
    MarkPoints(start, _iPoint);
    for (bool grew = true; grew;)
    {
      grew = false;
      for (int32_t f = 0; f < _nFaces; ++f)
      {
        if (!_gFace[size_t(f)] || _iFace[size_t(f)] || _fFace[size_t(f)]) continue;
        const int32_t n = _level.Face(f).n;
        for (int32_t c = 0; c < n; ++c)
          if (_iPoint[size_t(PointOf(f, c))] && _iPoint[size_t(PointOf(f, c + 1))])
          {
            _iFace[size_t(f)] = 1;
            MarkPoints(f, _iPoint);
            grew = true;
            break;
          }
      }
    }
  }

  bool Waiting(int32_t f) const { return _gFace[size_t(f)] && !_fFace[size_t(f)] && !_tried[size_t(f)]; }
  bool FlatEdge(int32_t f, int32_t c) const
  {
    return _fPoint[size_t(PointOf(f, c))] && _fPoint[size_t(PointOf(f, c + 1))];
  }
  Vector3P Direction(int32_t f, int32_t c) const
  {
    Vector3P d = _level.Point(PointOf(f, c + 1)).Position() - _level.Point(PointOf(f, c)).Position();
    d.Normalize();
    return d;
  }

  // The waiting face with a flat edge that stands lowest (the smallest largest |y|), and
  // its last flat edge.
  bool LowestPick(int32_t &face, int32_t &edge)
  {
    float best = 1e20f;
    face = -1;
    for (int32_t f = 0; f < _nFaces; ++f)
    {
      if (!Waiting(f)) continue;
      const int32_t n = _level.Face(f).n;
      int32_t last = -1;
      float highest = 0;
      for (int32_t c = 0; c < n; ++c)
      {
        if (FlatEdge(f, c)) last = c;
        highest = std::max(highest, std::fabs(_level.Point(PointOf(f, c)).y));
      }
      if (last >= 0 && highest < best) best = highest, face = f, edge = last;
    }
    if (face < 0) return false;
    _direction = Direction(face, edge);
    return true;
  }

  // The flat edge of a waiting face that runs most nearly along the previous one (cosine
  // above 0.5).
  bool DirectionPick(int32_t &face, int32_t &edge)
  {
    float best = 0.5f;
    face = -1;
    for (int32_t f = 0; f < _nFaces; ++f)
    {
      if (!Waiting(f)) continue;
      for (int32_t c = 0; c < _level.Face(f).n; ++c)
      {
        if (!FlatEdge(f, c)) continue;
        float cosine = Direction(f, c).Dot(_direction);
        if (cosine > best) best = cosine, face = f, edge = c;
      }
    }
    if (face < 0) return false;
    _direction = Direction(face, edge);
    return true;
  }

  ObjectData &_level;
  const std::function<void()> &_showIsland;
  int32_t _nFaces = 0;
  std::vector<uint8_t> _gWeight, _gFace, _iPoint, _iFace, _fPoint, _fFace, _tried;
  Vector3P _direction{1, 0, 0};
};
} // namespace

void UnwrapLevel(ObjectData &level, int32_t startFace, const std::function<void()> &showIsland)
{
  Unwrapper(level, showIsland).Run(startFace);
}

namespace
{
std::function<void(LODObject *)> &IslandShown()
{
  static std::function<void(LODObject *)> show;
  return show;
}
} // namespace

void CISarvikSkinner::SetIslandShown(std::function<void(LODObject *)> show) { IslandShown() = std::move(show); }

int32_t CISarvikSkinner::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  // The islands are shown only while the interpreter works on the model (a replay into a
  // copy shows nothing).
  std::function<void()> show;
  if (IslandShown() && GComInt && GComInt->GetModel() == model) show = [model] { IslandShown()(model); };
  UnwrapLevel(*level, _startFace, show);
  return 0;
}
