// Wireframe and shaded drawing of a level, proxies, and the drawing helpers.
#include "document/drawing/modelDrawing.hpp"

#include "document/drawing/frameAxes.hpp"
#include "model/edges.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"
#include "model/selection.hpp"

#include <array>
#include <cmath>

namespace DrawPens
{
// Draws a level into a view as a wireframe or as sorted shaded faces, and supplies the proxy
// region tests and the wireframe of a background level. Draw is the entry: it hands the proxy
// cache its root, runs one of the two drawings and puts the frame on top. Both drawings take the
// level's points from GetFaceVertexPosition, so a dragged transform shows before it is applied,
// and both reach proxy models through FindProxyModel and PlaceProxy. The projection must already
// be set in the context, because the facing tests, the light and the length of normals depend on
// it.
const CanvasPen &GetWeightPen(float w)
{
  static const auto pens = [] {
    std::array<CanvasPen, 16> p{};
    for (uint32_t i = 0; i < 16; ++i) p[i] = {CanvasPen::Solid, 1, CanvasRgb(i * 16, 0, 255 - i * 16)};
    return p;
  }();
  // A weight of 0.5 gives 7.5, which rounds to 8: the pen with red 128 and blue 127.
  float k = std::round(w * 15);
  // The range is tested on the float, before the conversion, so weights outside 0..1 take the end
  // pens and a NaN takes pen 0.
  int32_t i = k > 0 ? (k < 15 ? int32_t(k) : 15) : 0;
  return pens[size_t(i)];
}
} // namespace DrawPens

bool IsGeometryResolution(float r)
{
  // The sign is ignored: -1e13 counts as geometry just as 1e13 does.
  float m = std::fabs(r);
  return m > 1e12f && m < 1e14f;
}

float GetDrawResolution(float r, float drawResolution)
{
  if (r == LODObject::GeometryResolution || (r >= 10000 && r < 20000) || r == 6e15f || r == 7e15f) return r;
  return drawResolution;
}

namespace
{
// Callers copy a face into arrays of four entries, so a damaged count must not exceed 4 or fall
// below 0.
int32_t FaceCount(const FaceRecord &f) { return f.n < 0 ? 0 : f.n > 4 ? 4 : f.n; }


Vector3P Unproject(const G3dMatrix &inverse, float x, float y, float z)
{
  G3dVector v{x, y, z, 1}, o;
  g3dTransformVector4(inverse, v, o);
  // A zero w has no finite point; the zero factor turns the result into the origin instead of
  // dividing by zero.
  float inv = o.w != 0 ? 1 / o.w : 0;
  return Vector3P(o.x * inv, o.y * inv, o.z * inv);
}

// Selects a pen only when it differs from the one selected last.
struct PenState
{
  C3DC &dc;
  CanvasPen last{};
  // False until the first selection, and to be cleared again whenever other code may have changed
  // the pen, or Use would skip a selection that is needed.
  bool known = false;
  void Use(const CanvasPen &pen)
  {
    if (known && last == pen) return;
    dc.SelectPen(pen);
    last = pen, known = true;
  }
};
} // namespace

float ModelDrawing::GetNormalDisplayLength(const C3DC &dc)
{
  G3dMatrix inverse;
  g3dMatrixInvert(dc.GetProjection(), inverse);
  // The two places differ by 7 in x and in y, so the result is the model-space length of a screen
  // diagonal of about 9.9 units.
  Vector3P a = Unproject(inverse, 100, 100, 0), b = Unproject(inverse, 107, 107, 0);
  return (b - a).Size();
}

namespace
{
// (p, 1) times the matrix, row-vector style; the fourth component is dropped.
Vector3P ApplyRows(const G3dMatrix &m, const Vector3P &p)
{
  return Vector3P(p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0), p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
                  p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2));
}
} // namespace

ModelDrawing::ModelDrawing(ProxyCache *proxies) : _proxies(proxies)
{
  g3dMatrixIdentity(_freeHandMatrix);
  g3dMatrixIdentity(_frame);
}

Vector3P ModelDrawing::PreviewPointPosition(int32_t i, const Vector3P &p, float f) const
{
  Vector3P q;
  if (!_moveAlongNormals) q = ApplyRows(_freeHandMatrix, p);
  else
  {
    const G3dMatrix &m = _freeHandMatrix;
    // Only the sum counts: a translation of (0, 0, 2) moves each point 2 along its normal, and (1,
    // -1, 0) moves nothing.
    float t = m(3, 0) + m(3, 1) + m(3, 2);
    bool known = _pointNormals && uint32_t(i) < uint32_t(_pointNormals->Size());
    q = known ? p + (*_pointNormals)[i] * t : p;
  }
  // With f = 0.5 a point lands halfway to its moved place. A negative f asks for the whole move,
  // without blending.
  return f >= 0 ? p + (q - p) * f : q;
}

Vector3P ModelDrawing::GetFaceVertexPosition(const ObjectData &level, int32_t i) const
{
  const Vector3P &p = level.Point(i).Position();
  if (!_freeHandPreview) return p;
  // The weight byte becomes the fraction of the move: 255 follows the drag fully, 51 a fifth of
  // the way, and 0 leaves the point where it is.
  uint8_t w = level.GetSelection()->PointWeight(i);
  return w ? PreviewPointPosition(i, p, w / 255.0f) : p;
}

Vector3P ModelDrawing::ProxyPlacement::Point(const Vector3P &p) const
{
  // The order matters: the preview matrix works in the level's space, which the point reaches only
  // through the proxy transform.
  Vector3P q = transform.TransformPoint(p);
  return preview ? ApplyRows(*preview, q) : q;
}

Vector3P ModelDrawing::ProxyPlacement::Normal(const Vector3P &n) const
{
  Vector3P q = transform.Orientation() * n;
  if (preview)
  {
    const G3dMatrix &m = *preview;
    // Only the upper three rows apply, as a direction must not pick up the translation in row 3.
    q = Vector3P(q.x * m(0, 0) + q.y * m(1, 0) + q.z * m(2, 0), q.x * m(0, 1) + q.y * m(1, 1) + q.z * m(2, 1),
                 q.x * m(0, 2) + q.y * m(1, 2) + q.z * m(2, 2));
  }
  // Either transform may scale, so the length is brought back to one after both.
  q.Normalize();
  return q;
}

ModelDrawing::ProxyPlacement ModelDrawing::PlaceProxy(ObjectData &level, int32_t face) const
{
  ProxyPlacement place;
  FaceT(&level, face).GetProxyTransform(place.transform, false);
  // The placement points at the live matrix instead of copying it, so it must not outlive this
  // object.
  if (_freeHandPreview && level.GetSelection()->FaceSelected(face)) place.preview = &_freeHandMatrix;
  return place;
}

uint32_t ModelDrawing::GroupPenColour(const ObjectData &level, int32_t face) const
{
  return _palette ? _palette->Pen(ColourGroupOfFlags(level.Face(face).flags)) : 0;
}

uint32_t ModelDrawing::GroupFillColour(const ObjectData &level, int32_t face) const
{
  return _palette ? _palette->Fill(ColourGroupOfFlags(level.Face(face).flags)) : CanvasRgb(192, 192, 192);
}

bool ModelDrawing::Draw(C3DC &dc, ObjectData &level, float levelResolution, float drawResolution, int32_t mode)
{
  // Both drawings may ask the cache for models, so the root has to be set before either starts.
  _proxies->SetRoot(_dataRoot);
  if (mode == 0) DrawWireframe(dc, level, IsGeometryResolution(levelResolution), drawResolution);
  else
  {
    G3dMatrix inverse;
    g3dMatrixInvert(dc.GetProjection(), inverse);
    // The light comes from the view: (0, 0, 1) is taken back through the inverse projection and
    // used as a direction. It is recomputed for each shaded drawing, so it turns with the view.
    G3dVector v{0, 0, 1, 1}, o;
    g3dTransformVector4(inverse, v, o);
    Vector3P light(o.x, o.y, o.z);
    light.Normalize();
    DrawShaded(dc, level, drawResolution, light, mode == 2);
  }
  if (_frameMode != 0)
  {
    // The frame follows the drag when it is being edited or is the local axis; a mapping gizmo
    // that is merely shown stays in place.
    bool moved = _freeHandPreview && (_frameMode == 2 || _frameIsLocalAxis);
    DrawFrameAxes(dc, _frame, moved ? &_freeHandMatrix : nullptr, {_frameMode, _frameIsLocalAxis, _gizmoMappingType});
  }
  return true;
}

ObjectData *ModelDrawing::FindProxyModel(ObjectData &level, int32_t face, float drawResolution)
{
  // Clearing the flag changes the level's set of shown proxies, not just this drawing. The
  // wireframe goes on to draw the plain face at once, while the shaded drawing, which has already
  // set the face aside, shows it the next time.
  NamedSelection *proxy = level.FindProxyOfFace(face, true);
  ObjectData *model = proxy ? _proxies->GetLevelOfSelection(proxy, drawResolution) : nullptr;
  // A missing model shows its triangle as a plain face from now on.
  if (!model)
    if (NamedSelection *shown = level.GetShownProxies()) shown->SetFaceFlag(face, 0);
  return model;
}

void ModelDrawing::DrawProxyWireframe(C3DC &dc, const ObjectData &model, const ProxyPlacement &place)
{
  // The model numbers its points from zero as the level does, so it gets a context of its own;
  // projecting into the caller's would overwrite the level's vertices, which later faces still
  // need.
  C3DC2 pdc(nullptr);
  pdc.CopyFrom(dc);
  int32_t np = model.NPoints();
  pdc.Reserve(np);
  for (int32_t i = 0; i < np; ++i)
  {
    pdc.ProjectVertex(i, place.Point(model.Point(i).Position()));
    pdc.SetVertexMarker(i, 2);
  }
  // A separate edge record for the same reason: edge 0-1 of the model is not edge 0-1 of the
  // level.
  DrawnEdges drawn;
  drawn.Reset(np);
  for (int32_t f = 0; f < model.NFaces(); ++f)
  {
    const FaceRecord &face = model.Face(f);
    int32_t n = FaceCount(face);
    // Two-point faces have no side to test and are drawn as lines; larger ones are left out when
    // they face away.
    if (n < 2 || (n >= 3 && !pdc.IsFrontFacing(face.vs[0].point, face.vs[1].point, face.vs[2].point))) continue;
    for (int32_t k = 0; k < n; ++k)
    {
      // The last edge wraps round to the first point, so a triangle gives 0-1, 1-2 and 2-0.
      int32_t a = face.vs[k].point, b = face.vs[k + 1 < n ? k + 1 : 0].point;
      if (uint32_t(a) < uint32_t(np) && uint32_t(b) < uint32_t(np) && drawn.Take(a, b)) pdc.LineBetween(a, b);
    }
  }
  pdc.DrawVertexMarkers(np);
  pdc.ForgetSaved();
}

void ModelDrawing::DrawWireframe(C3DC &dc, ObjectData &level, bool geometry, float drawResolution)
{
  // This length serves parallel projections only; in perspective each normal gets its length from
  // the w of its point.
  float normalLength = _viewNormals ? GetNormalDisplayLength(dc) : 0;
  dc.SelectPen(DrawPens::Black);
  C3DC2 &c = _drawContext;
  c.CopyFrom(dc);
  const Selection &sel = *level.GetSelection();
  const Selection &hidden = *level.GetHidden();
  const Selection &locked = *level.GetLocked();
  const NamedSelection *shown = level.GetShownProxies();
  if (geometry)
  {
    c.SelectBrush(DrawPens::BlackBrush);
    c.SelectPen(DrawPens::Blue);
    Vector3P centre;
    level.GetMassCentre(centre, false);
    c.DrawPoint3D(MarkerCross, 6, &centre);
    if (!sel.IsEmpty())
    {
      level.GetMassCentre(centre, true);
      c.DrawPoint3D(MarkerEllipse, 4, &centre);
    }
  }
  int32_t np = level.NPoints();
  // All points are projected before any face is drawn, because the facing test, GetScreenPoint and
  // LineBetween work on vertex numbers.
  c.Reserve(np);
  for (int32_t i = 0; i < np; ++i)
  {
    c.ProjectVertex(i, GetFaceVertexPosition(level, i));
    // Points of shown proxies get no marker here, since the proxy's model brings its own.
    bool noMarker = hidden.PointSelected(i) || (shown && shown->PointSelected(i));
    c.SetVertexMarker(i, noMarker ? 0 : 2);
  }
  auto valid = [np](const FaceRecord &f, int32_t n) {
    // The cast to unsigned makes a negative index huge, so one comparison rejects both ends of the
    // range.
    for (int32_t k = 0; k < n; ++k)
      if (uint32_t(f.vs[k].point) >= uint32_t(np)) return false;
    return true;
  };
  if (_automapActive)
  {
    // The hatch goes down before the wires so that the edges stay visible on top. It marks the
    // faces that are neither hidden nor in the automap selection.
    c.SelectBrush(DrawPens::AutomapBrush);
    // Without this the gaps of the hatch would be painted over. The earlier mode is kept and put
    // back after the loop.
    bool wasTransparent = c.GetCanvas()->SetTransparentBackground(true);
    c.SelectPen(DrawPens::Null);
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      int32_t n = FaceCount(face);
      if (n < 3 || hidden.FaceSelected(f) || (_automapSelection && _automapSelection->FaceSelected(f)) || !valid(face, n))
        continue;
      CanvasPoint pts[4];
      bool ok = true;
      // One corner without a screen point drops the whole face, as a polygon cannot be drawn from
      // part of its corners.
      for (int32_t k = 0; k < n && ok; ++k) ok = c.GetScreenPoint(face.vs[k].point, pts[k]);
      if (ok && c.IsFrontFacing(face.vs[0].point, face.vs[1].point, face.vs[2].point)) c.GetCanvas()->Polygon(pts, n);
    }
    c.GetCanvas()->SetTransparentBackground(wasTransparent);
    c.SelectBrush(DrawPens::NullBrush);
  }
  // Sharp edges matter only on selected faces; most drawings have none.
  CEdges sharp;
  bool sharpKnown = false;
  // The record must be emptied for each drawing and sized to this level, or edges drawn last time
  // would be missing now.
  _drawnEdges.Reset(np);
  // A nonzero entry here makes w depend on z, which is what separates a perspective projection
  // from a parallel one.
  bool perspective = dc.GetProjection()(2, 3) != 0;
  bool normals = _viewNormals && level.NNormals() > 0;
  PenState pens{c};
  // Without selected faces the first pass has nothing to draw.
  for (int32_t pass = sel.NFaces() > 0 ? 0 : 1; pass < 2; ++pass)
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      bool selected = sel.FaceSelected(f);
      // Pass 0 takes the selected faces and pass 1 the rest. An edge shared by both kinds is thus
      // claimed by the selected face and keeps the selection colour.
      if (selected != (pass == 0)) continue;
      if (shown && shown->FaceSelected(f))
      {
        if (ObjectData *model = FindProxyModel(level, f, drawResolution))
        {
          pens.Use(DrawPens::Black);
          DrawProxyWireframe(c, *model, PlaceProxy(level, f));
          // The proxy was drawn through a copied context, so the remembered pen may no longer be
          // the one selected; the next Use must select again.
          pens.known = false;
          continue;
        }
      }
      const FaceRecord &face = level.Face(f);
      int32_t n = FaceCount(face);
      if (n < 2 || hidden.FaceSelected(f)) continue;
      // The face's points once, the first again after the last, so that edge k runs from
      // v[k] to v[k + 1].
      int32_t v[5];
      bool ok = true;
      for (int32_t k = 0; k < n; ++k) v[k] = face.vs[k].point, ok &= uint32_t(v[k]) < uint32_t(np);
      // A face with any point out of range is skipped whole, before its numbers reach the context.
      if (!ok) continue;
      v[n] = v[0];
      if (n >= 3 && !c.IsFrontFacing(v[0], v[1], v[2])) continue;
      bool isLocked = locked.FaceSelected(f);
      CanvasPen group{CanvasPen::Solid, 1, selected ? 0 : GroupPenColour(level, f)};
      // Lock is looked at only for selected faces: those show green when locked and red when not,
      // while unselected faces keep the colour of their group.
      const CanvasPen &base = !selected ? group : isLocked ? DrawPens::Green : DrawPens::Red;
      // Only the edges of a selected face that is not locked differ in pen (sharp ones).
      bool penPerEdge = selected && !isLocked;
      if (!penPerEdge) pens.Use(base);
      for (int32_t k = 0; k < n; ++k)
      {
        int32_t a = v[k], b = v[k + 1];
        // Normals come before the edge record is asked, since a corner's normal must appear even
        // when the edge starting there was drawn by another face.
        if (normals && sel.PointSelected(a))
        {
          int32_t ni = face.vs[k].normal;
          if (uint32_t(ni) < uint32_t(level.NNormals()))
          {
            float w = c.GetPoint(a).w;
            // In perspective a w of 0.01 gives a length of 3; a w of zero gives no length instead
            // of a division by zero.
            float length = perspective ? (w != 0 ? 0.03f / w : 0) : normalLength;
            Vector3P p = GetFaceVertexPosition(level, a);
            pens.Use(base);
            c.MoveTo3D(p);
            // The line runs against the stored normal, hence the minus.
            c.LineTo3D(p - level.Normal(ni) * length);
          }
        }
        if (!_drawnEdges.Take(a, b)) continue;
        if (penPerEdge)
        {
          // The sharp edges are gathered at the first edge that needs them and kept for the rest
          // of this drawing, so a level without unlocked selected faces never pays for them.
          if (!sharpKnown) level.GetSharpEdges(sharp), sharpKnown = true;
          // Both directions are asked, because the edge may be recorded from either end.
          pens.Use(sharp.IsEdge(b, a) || sharp.IsEdge(a, b) ? DrawPens::Crimson : base);
        }
        c.LineBetween(a, b);
      }
    }
  c.SelectPen(DrawPens::Black);
  // Markers follow all the lines so that no edge crosses over them.
  c.DrawVertexMarkers(np);
  if (!sel.IsEmpty())
  {
    c.SelectBrush(geometry ? DrawPens::GrayBrush : DrawPens::NullBrush);
    double maxMass = geometry ? level.GetMaxMass() : 0;
    for (int32_t i = 0; i < np; ++i)
    {
      uint8_t w = sel.PointWeight(i);
      if (w == 0) continue;
      int32_t size = 3;
      if (geometry)
      {
        double mass = i < level.Mass().Size() ? level.Mass()[i] : 0;
        // Size grows with the share of the heaviest mass: at a maximum of 9, a point of mass 9
        // gets 1 + 9 = 10 and a massless one gets 1. The added 1 keeps the divisor above zero when
        // no point has mass.
        size = 1 + int32_t(10 * mass / (maxMass + 1));
      }
      bool isLocked = locked.PointSelected(i);
      c.SelectPen(isLocked ? DrawPens::Green : DrawPens::GetWeightPen(w / 255.0f));
      const Vector3P &at = level.Point(i).Position();
      // A locked point is marked at its stored position. The others pass f = 1, so the marker
      // shows the whole move whatever the weight.
      Vector3P p = isLocked || !_freeHandPreview ? at : PreviewPointPosition(i, at, 1);
      c.DrawPoint3D(MarkerRect, size, &p);
    }
  }
  c.ForgetSaved();
}

void ModelDrawing::DrawShaded(C3DC &dc, ObjectData &level, float drawResolution, const Vector3P &light, bool outline)
{
  _sortList.Clear();
  const Selection &sel = *level.GetSelection();
  const Selection &hidden = *level.GetHidden();
  NamedSelection *shown = level.GetShownProxies();
  int32_t np = level.NPoints(), nn = level.NNormals();
  _projected.resize(size_t(np));
  // Neighbouring faces share points, so each is projected once here and the faces copy the
  // results.
  for (int32_t i = 0; i < np; ++i) dc.Project(GetFaceVertexPosition(level, i), _projected[size_t(i)]);
  AutoArray<int32_t> proxyFaces;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (shown && shown->FaceSelected(f))
    {
      // Proxy faces are set aside and expanded after this loop. Their model faces join the same
      // sort list, so they are ordered by depth together with the level's own faces.
      proxyFaces.Add(f);
      continue;
    }
    if (hidden.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    int32_t n = FaceCount(face);
    if (n < 3) continue;
    ProjPoint pts[4];
    Vector3P nrm[4];
    bool ok = true;
    for (int32_t k = 0; k < n && ok; ++k)
    {
      ok = uint32_t(face.vs[k].point) < uint32_t(np);
      if (ok) pts[k] = _projected[size_t(face.vs[k].point)];
      int32_t ni = face.vs[k].normal;
      // A missing normal is replaced by a fixed one, so the face is still lit and drawn instead of
      // being dropped.
      nrm[k] = uint32_t(ni) < uint32_t(nn) ? level.Normal(ni) : Vector3P(0, 0, 1);
    }
    if (!ok) continue;
    uint32_t colour = sel.FaceSelected(f) ? CanvasRgb(255, 0, 0) : GroupFillColour(level, f);
    _sortList.Add(pts, nrm, n, colour, light, light);
  }
  for (int32_t i = 0; i < proxyFaces.Size(); ++i)
  {
    int32_t f = proxyFaces[i];
    ObjectData *model = FindProxyModel(level, f, drawResolution);
    if (!model) continue;
    ProxyPlacement place = PlaceProxy(level, f);
    // The model's faces all take the colour of the one proxy face that stands for them, red when
    // it is selected.
    uint32_t colour = sel.FaceSelected(f) ? CanvasRgb(255, 0, 0) : GroupFillColour(level, f);
    int32_t mp = model->NPoints(), mn = model->NNormals();
    for (int32_t g = 0; g < model->NFaces(); ++g)
    {
      const FaceRecord &face = model->Face(g);
      int32_t n = FaceCount(face);
      if (n < 3) continue;
      Vector3P pts[4], nrm[4];
      bool ok = true;
      for (int32_t k = 0; k < n && ok; ++k)
      {
        ok = uint32_t(face.vs[k].point) < uint32_t(mp);
        if (ok) pts[k] = place.Point(model->Point(face.vs[k].point).Position());
        int32_t ni = face.vs[k].normal;
        nrm[k] = uint32_t(ni) < uint32_t(mn) ? place.Normal(model->Normal(ni)) : Vector3P(0, 0, 1);
      }
      // Model points are passed unprojected along with the context, unlike the level's faces
      // above, whose points were projected beforehand.
      if (ok) _sortList.Add(dc, pts, nrm, n, colour, light, light);
    }
  }
  dc.SelectPen(DrawPens::Black);
  if (_sortList.Sort()) _sortList.Draw(dc, outline);
  // The selection is drawn after the faces, which would otherwise cover markers on the far side.
  if (!sel.IsEmpty())
  {
    dc.SelectBrush(DrawPens::BlackBrush);
    const Selection &locked = *level.GetLocked();
    for (int32_t i = 0; i < np; ++i)
    {
      uint8_t w = sel.PointWeight(i);
      if (w == 0) continue;
      bool isLocked = locked.PointSelected(i);
      dc.SelectPen(isLocked ? DrawPens::Green : DrawPens::GetWeightPen(w / 255.0f));
      const Vector3P &at = level.Point(i).Position();
      Vector3P p = isLocked || !_freeHandPreview ? at : PreviewPointPosition(i, at, 1);
      dc.DrawPoint3D(MarkerRect, 3, &p);
    }
  }
}

void DrawObjectWireframe(int32_t phase, C3DC &dc, const ObjectData &level, uint32_t colour)
{
  CanvasPen pen{CanvasPen::Solid, 1, colour};
  // The pen is selected on the canvas directly and the caller's pen is put back at the end.
  CanvasPen old = dc.GetCanvas()->SelectPen(pen);
  const AnimationPhase *positions = nullptr;
  if (phase != -1 && level.NAnimations() > 0)
  {
    int32_t count = level.NAnimations();
    // The double modulo also brings negative phases into range: with three phases, 7 gives 1 and
    // -2 gives 1 as well.
    positions = level.GetAnimation(((phase % count) + count) % count);
  }
  int32_t np = level.NPoints();
  auto at = [&](int32_t i) {
    // A phase with fewer positions than the level has points leaves the remaining points at their
    // stored places.
    return positions && i < positions->Size() ? (*positions)[i] : level.Point(i).Position();
  };
  const Selection &hidden = *level.GetHidden();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (hidden.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    int32_t n = FaceCount(face);
    if (n < 2) continue;
    bool ok = true;
    for (int32_t k = 0; k < n; ++k) ok = ok && uint32_t(face.vs[k].point) < uint32_t(np);
    if (!ok) continue;
    dc.MoveTo3D(at(face.vs[0].point));
    for (int32_t k = 1; k < n; ++k) dc.LineTo3D(at(face.vs[k].point));
    // A two-point face is already complete after one line; closing it would draw the same line
    // back.
    if (n > 2) dc.LineTo3D(at(face.vs[0].point));
  }
  dc.GetCanvas()->SelectPen(old);
}

bool ProxyRectRegion::Accept(const Vector3P &p) const
{
  ProjPoint q;
  _dc.Project(p, q);
  // The rectangle must have left <= right and top <= bottom, otherwise no point passes.
  return q.InFront() && q.x >= _rect.left && q.x <= _rect.right && q.y >= _rect.top && q.y <= _rect.bottom;
}

int32_t ProxyRegionTest(ObjectData &level, ProxyCache &cache, float drawResolution, const Selection &candidates,
                        const IProxyRegion &region, Selection *result)
{
  const Selection &hidden = *level.GetHidden();
  int32_t flagged = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!candidates.FaceSelected(f) || hidden.FaceSelected(f)) continue;
    NamedSelection *proxy = level.FindProxyOfFace(f, true);
    ObjectData *model = proxy ? cache.GetLevelOfSelection(proxy, drawResolution) : nullptr;
    // Unlike FindProxyModel, a missing model leaves the shown flag alone; the face is just not
    // counted.
    if (!model) continue;
    Matrix4P transform;
    // The bare proxy transform is used, so a dragged preview has no part in the test.
    FaceT(&level, f).GetProxyTransform(transform, false);
    for (int32_t i = 0; i < model->NPoints(); ++i)
    {
      if (!region.Accept(transform.TransformPoint(model->Point(i).Position()))) continue;
      ++flagged;
      // Without a result selection the call only counts.
      if (result)
      {
        result->SetFaceFlag(f, 1);
        const FaceRecord &face = level.Face(f);
        for (int32_t k = 0; k < FaceCount(face); ++k)
          if (uint32_t(face.vs[k].point) < uint32_t(level.NPoints())) result->SetPointWeight(face.vs[k].point, 255);
      }
      // One accepted point settles the face, so the count is of faces and not of points.
      break;
    }
  }
  return flagged;
}
