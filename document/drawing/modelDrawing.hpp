// The document's drawing of a level into a view's drawing context: wireframe with point
// markers, shaded faces sorted back to front, proxies drawn as their models, and the
// helpers the views and the region selection share (drawing resolution, proxy region
// tests, the wireframe of a background level).
#pragma once

#include "base/Math/math3dP.hpp"
#include "document/drawing/c3dc.hpp"
#include "document/drawing/faceSort.hpp"
#include "document/drawing/proxyCache.hpp"

#include <cstdint>

class ObjectData;
class LODObject;
class Selection;

// The process-wide pens and brushes of the model drawing.
namespace DrawPens
{
constexpr CanvasPen Black{CanvasPen::Solid, 1, CanvasRgb(0, 0, 0)};
constexpr CanvasPen Blue{CanvasPen::Solid, 1, CanvasRgb(0, 0, 255)};
constexpr CanvasPen Red{CanvasPen::Solid, 1, CanvasRgb(255, 0, 0)};
constexpr CanvasPen Crimson{CanvasPen::Solid, 2, CanvasRgb(192, 0, 64)};
constexpr CanvasPen Green{CanvasPen::Solid, 1, CanvasRgb(0, 255, 0)};
constexpr CanvasPen Null{CanvasPen::Null, 1, 0};
constexpr CanvasBrush BlackBrush{CanvasBrush::Solid, 0};
constexpr CanvasBrush GrayBrush{CanvasBrush::Solid, CanvasRgb(128, 128, 128)};
constexpr CanvasBrush NullBrush{CanvasBrush::Null, 0};
constexpr CanvasBrush AutomapBrush{CanvasBrush::DiagonalCross, CanvasRgb(255, 128, 0)};
// One of 16 pens from blue to red for a weight 0..1.
const CanvasPen &Weight(float w);
} // namespace DrawPens

// Whether a resolution marks the geometry level (strictly between 1e12 and 1e14).
bool IsGeometryResolution(float resolution);

class ModelDrawing
{
protected:
  C3DC2 _drawContext{nullptr};
  CFaceSortList _sortList;
  ProxyCache *_proxies;

public:
  // Options and document state the drawing reads; the document keeps them current.
  bool _viewNormals = false;
  bool _automapActive = false;
  const Selection *_automapSelection = nullptr;
  const char *_dataRoot = "";

  explicit ModelDrawing(ProxyCache *proxies) : _proxies(proxies) {}
  virtual ~ModelDrawing() = default;

  // Draws the level: mode 0 wireframe, 1 shaded, 2 shaded with outlines. drawResolution
  // chooses the levels of proxy models.
  bool Draw(C3DC &dc, ObjectData &level, float levelResolution, float drawResolution, int32_t mode);
  void DrawWireframe(C3DC &dc, ObjectData &level, bool geometry, float drawResolution);
  void DrawShaded(C3DC &dc, ObjectData &level, float drawResolution, const Vector3P &light, bool outline);
  // The model-space distance between the inverse projections of (100, 100) and (107, 107).
  static float GetNormalDisplayLength(const C3DC &dc);
  const CFaceSortList &GetSortList() const { return _sortList; }

protected:
  // The position a point is drawn at (the document shows the free-hand preview here).
  virtual Vector3P PointPosition(const ObjectData &level, int32_t i) const;
  // The colour group's pen colour and fill colour of a face.
  virtual uint32_t GroupPenColour(const ObjectData &, int32_t) const { return 0; }
  virtual uint32_t GroupFillColour(const ObjectData &, int32_t) const { return CanvasRgb(192, 192, 192); }
  // The proxy transform of a face (the document applies the free-hand preview).
  virtual void ProxyTransform(const ObjectData &level, int32_t face, Matrix4P &out) const;

private:
  void DrawProxyWireframe(C3DC &dc, const ObjectData &model, const Matrix4P &transform);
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
