// The document's drawing of a level into a view's drawing context: wireframe with point
// markers, shaded faces sorted back to front, proxies drawn as their models, and the
// helpers the views and the region selection share (drawing resolution, proxy region
// tests, the wireframe of a background level).
#pragma once

#include "base/Math/math3dP.hpp"
#include "base/Containers/autoArray.hpp"
#include "document/drawing/c3dc.hpp"
#include "document/drawing/colourGroups.hpp"
#include "document/drawing/drawnEdges.hpp"
#include "document/drawing/faceSort.hpp"
#include "document/drawing/proxyCache.hpp"

#include <cstdint>
#include <vector>

class ObjectData;
class LODObject;
class Selection;

// The process-wide pens and brushes of the model drawing.
namespace DrawPens
{
constexpr CanvasPen Black{CanvasPen::Solid, 1, CanvasRgb(0, 0, 0)};
constexpr CanvasPen Blue{CanvasPen::Solid, 1, CanvasRgb(0, 0, 255)};
// One of the model drawing's pens, kept with the others although no drawing of this editor
// picks it.
constexpr CanvasPen Purple{CanvasPen::Solid, 1, CanvasRgb(220, 0, 255)};
constexpr CanvasPen Red{CanvasPen::Solid, 1, CanvasRgb(255, 0, 0)};
constexpr CanvasPen Crimson{CanvasPen::Solid, 2, CanvasRgb(192, 0, 64)};
constexpr CanvasPen Green{CanvasPen::Solid, 1, CanvasRgb(0, 255, 0)};
constexpr CanvasPen Null{CanvasPen::Null, 1, 0};
constexpr CanvasBrush BlackBrush{CanvasBrush::Solid, 0};
constexpr CanvasBrush GrayBrush{CanvasBrush::Solid, CanvasRgb(128, 128, 128)};
constexpr CanvasBrush NullBrush{CanvasBrush::Null, 0};
constexpr CanvasBrush AutomapBrush{CanvasBrush::DiagonalCross, CanvasRgb(255, 128, 0)};
// One of 16 pens from blue to red for a weight 0..1: pen k in red 16k and blue 255 - 16k,
// chosen by round(w * 15).
const CanvasPen &GetWeightPen(float w);
} // namespace DrawPens

// Whether a resolution marks the geometry level (strictly between 1e12 and 1e14).
bool IsGeometryResolution(float resolution);

class ModelDrawing
{
protected:
  C3DC2 _drawContext{nullptr};
  CFaceSortList _sortList;
  DrawnEdges _drawnEdges;
  // The level's points projected once for the shaded drawing.
  std::vector<ProjPoint> _projected;
  ProxyCache *_proxies;

public:
  // Options and document state the drawing reads; the document keeps them current.
  bool _viewNormals = false;
  bool _automapActive = false;
  const Selection *_automapSelection = nullptr;
  const char *_dataRoot = "";
  // The colour groups' pens and fills; without a palette every group draws as group 0.
  const ColourGroupPalette *_palette = nullptr;
  // The free-hand transform shown on the selected points while it is dragged: the matrix
  // applied to row vectors, or with _moveAlongNormals its three translation components
  // summed, along the per-point directions of _pointNormals (missing ones do not move).
  bool _freeHandPreview = false;
  G3dMatrix _freeHandMatrix{};
  bool _moveAlongNormals = false;
  const AutoArray<Vector3P> *_pointNormals = nullptr;
  // The transform frame drawn on top: 0 hidden, 1 shown, 2 edited; rows X, Y, Z and
  // origin. The gizmo's mapping type chooses its circles.
  int32_t _frameMode = 0;
  bool _frameIsLocalAxis = false;
  G3dMatrix _frame{};
  int32_t _gizmoMappingType = 0;

  explicit ModelDrawing(ProxyCache *proxies);
  virtual ~ModelDrawing() = default;

  // Draws the level: mode 0 wireframe, 1 shaded, 2 shaded with outlines, and the frame on
  // top while it is shown. drawResolution chooses the levels of proxy models.
  bool Draw(C3DC &dc, ObjectData &level, float levelResolution, float drawResolution, int32_t mode);
  void DrawWireframe(C3DC &dc, ObjectData &level, bool geometry, float drawResolution);
  void DrawShaded(C3DC &dc, ObjectData &level, float drawResolution, const Vector3P &light, bool outline);
  // The model-space distance between the inverse projections of (100, 100) and (107, 107).
  static float GetNormalDisplayLength(const C3DC &dc);
  const CFaceSortList &GetSortList() const { return _sortList; }

  // The previewed position of point i at p: p moved by the free-hand transform, and with
  // f >= 0 only the part f of the way.
  Vector3P PreviewPointPosition(int32_t i, const Vector3P &p, float f) const;
  // The position point i is drawn at: previewed with its weight as the part of the move
  // while the preview is on and the point has a weight.
  Vector3P GetFaceVertexPosition(const ObjectData &level, int32_t i) const;

private:
  // Where a proxy's points go: the face's proxy transform, then the previewed free-hand
  // transform while the proxy's face is selected.
  struct ProxyPlacement
  {
    Matrix4P transform;
    const G3dMatrix *preview = nullptr;
    Vector3P Point(const Vector3P &p) const;
    Vector3P Normal(const Vector3P &n) const;
  };
  ProxyPlacement PlaceProxy(ObjectData &level, int32_t face) const;
  uint32_t GroupPenColour(const ObjectData &level, int32_t face) const;
  uint32_t GroupFillColour(const ObjectData &level, int32_t face) const;
  void DrawProxyWireframe(C3DC &dc, const ObjectData &model, const ProxyPlacement &place);
  ObjectData *FindProxyModel(ObjectData &level, int32_t face, float drawResolution);
};

// The level whose resolution is used for drawing decisions: its own for the geometry
// level, shadow-volume levels (10000 to below 20000), 6e15 and 7e15; else drawResolution.
float GetDrawResolution(float levelResolution, float drawResolution);

// The wireframe of a level in one colour, from an animation phase (index modulo the phase
// count) when phase is not -1 and the level has phases.
void DrawObjectWireframe(int32_t phase, C3DC &dc, const ObjectData &level, uint32_t colour);

// Proxy region tests: each face flagged in candidates that is not hidden and belongs to a
// shown proxy has its proxy model's points transformed by the face's proxy transform; at
// the first point the region accepts, the face is flagged 1 in result and its points get
// weight 255 there. Returns the number of faces flagged.
class IProxyRegion
{
public:
  virtual bool Accept(const Vector3P &p) const = 0;

protected:
  ~IProxyRegion() = default;
};
int32_t ProxyRegionTest(ObjectData &level, ProxyCache &cache, float drawResolution, const Selection &candidates,
                        const IProxyRegion &region, Selection *result);

// The rectangle variant: a point is accepted when its projection lies inside the
// rectangle (inclusive) and in front.
class ProxyRectRegion : public IProxyRegion
{
  const C3DC &_dc;
  DrawRect _rect;

public:
  ProxyRectRegion(const C3DC &dc, const DrawRect &rect) : _dc(dc), _rect(rect) {}
  bool Accept(const Vector3P &p) const override;
};

// The mask variant: a point is accepted where the context's canvas is black (pixel 0) at
// its projection; a point behind the camera never is.
class ProxyMaskRegion : public IProxyRegion
{
  C3DC &_dc;

public:
  explicit ProxyMaskRegion(C3DC &dc) : _dc(dc) {}
  bool Accept(const Vector3P &p) const override { return _dc.GetPixel3D(p.x, p.y, p.z) == 0; }
};
