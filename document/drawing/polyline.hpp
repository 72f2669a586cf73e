// Screen-space snapping to model points and the process-wide polyline buffer that the
// face-drawing tools and the lasso build.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "document/drawing/canvas.hpp"

#include <cstdint>
#include <memory>

class ObjectData;

class CPointAttacher
{
  std::unique_ptr<CanvasPoint[]> _points;
  std::unique_ptr<int32_t[]> _indices;
  int32_t _count = 0;

public:
  virtual ~CPointAttacher() = default;
  void Clear() { _points.reset(), _indices.reset(), _count = 0; }
  int32_t Count() const { return _count; }
  // Candidates: the selected points when any point is selected (selected faces alone
  // restrict nothing), else the points that are not hidden; each in front of the
  // combined matrix, truncated to whole pixels.
  void Prepare(const ObjectData &level, const G3dMatrix &combined);
  // The level index of the nearest entry (the first of equals), and point moved onto it;
  // -1 and point unchanged when empty.
  int32_t Nearest(CanvasPoint &point) const;
};

constexpr int32_t PolylineMax = 300;
// The pen the buffer and the selected edges of the model drawing are drawn with.
constexpr CanvasPen PolylinePen{CanvasPen::Solid, 1, CanvasRgb(255, 0, 0)};

void PolylinePush(CanvasPoint point, int32_t index);
void PolylineSetLast(CanvasPoint point, int32_t index);
// Whether two entries stand for the same point: the same model point, or for entries of
// none (-1) the same position.
bool PolylineRepeats(int32_t a, int32_t b);
void PolylineDropRepeats();
void PolylinePop();
void PolylineClear();
bool PolylineThin();
int32_t PolylineCount();
const CanvasPoint *PolylinePoints();
int32_t PolylineIndex(int32_t i);
void DrawPolyline(ICanvas &canvas, bool outline);
void DrawStrip(ICanvas &canvas);
void DrawFan(ICanvas &canvas);
