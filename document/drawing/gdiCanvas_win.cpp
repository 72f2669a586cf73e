// The canvas over a Windows device context.
#include "document/drawing/gdiCanvas.hpp"

// Carries out the canvas calls on a GDI device context held in a CDC. SelectPen and SelectBrush
// look the requested value up among the GDI objects already made, create and keep one when it is
// new, and return the previous value so that a caller can put it back. The shape and text calls
// draw with whatever is selected at that moment. On destruction the context gets its first objects
// back before the kept ones are deleted.
GdiCanvas::GdiCanvas(HDC dc) : _dc(dc)
{
  _dc.SelectStockObject(BLACK_PEN);
  _dc.SelectStockObject(WHITE_BRUSH);
}

GdiCanvas::~GdiCanvas()
{
  // The objects made here are deselected before they are deleted.
  _dc.RestoreSelection();
  // Stock objects never enter these lists, so only objects created here are deleted.
  for (auto &p : _pens) DeleteObject(p.second);
  for (auto &b : _brushes) DeleteObject(b.second);
}

CanvasPen GdiCanvas::SelectPen(const CanvasPen &pen)
{
  CanvasPen old = _pen;
  HGDIOBJ object = nullptr;
  for (auto &p : _pens)
    if (p.first == pen) object = p.second;
  if (!object)
  {
    object = pen.style == CanvasPen::Null ? GetStockObject(NULL_PEN) : CreatePen(PS_SOLID, pen.width, COLORREF(pen.colour));
    if (pen.style != CanvasPen::Null) _pens.emplace_back(pen, object);
  }
  _dc.SelectObject(object);
  _pen = pen;
  return old;
}

CanvasBrush GdiCanvas::SelectBrush(const CanvasBrush &brush)
{
  CanvasBrush old = _brush;
  HGDIOBJ object = nullptr;
  for (auto &b : _brushes)
    if (b.first == brush) object = b.second;
  if (!object)
  {
    if (brush.kind == CanvasBrush::Null) object = GetStockObject(NULL_BRUSH);
    else
    {
      // GDI fills the gaps of a hatch brush with the background colour unless the background mode
      // is transparent.
      object = brush.kind == CanvasBrush::DiagonalCross ? CreateHatchBrush(HS_DIAGCROSS, COLORREF(brush.colour))
                                                        : CreateSolidBrush(COLORREF(brush.colour));
      _brushes.emplace_back(brush, object);
    }
  }
  _dc.SelectObject(object);
  _brush = brush;
  return old;
}

// SetBkMode returns the mode it replaces, so the comparison tells whether the background was
// transparent before this call.
bool GdiCanvas::SetTransparentBackground(bool transparent) { return _dc.SetBkMode(transparent ? TRANSPARENT : OPAQUE) == TRANSPARENT; }

void GdiCanvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
  _dc.MoveTo(x0, y0);
  _dc.LineTo(x1, y1);
}

void GdiCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) { _dc.Rectangle(l, t, r, b); }
void GdiCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) { _dc.Ellipse(l, t, r, b); }

static_assert(sizeof(CanvasPoint) == sizeof(POINT), "canvas points pass to the system as they are");

void GdiCanvas::Polygon(const CanvasPoint *p, int32_t n) { _dc.Polygon(reinterpret_cast<const POINT *>(p), n); }
void GdiCanvas::Polyline(const CanvasPoint *p, int32_t n) { _dc.Polyline(reinterpret_cast<const POINT *>(p), n); }
void GdiCanvas::Text(int32_t x, int32_t y, const char *s, int32_t n) { _dc.TextOut(x, y, s, n); }
uint32_t GdiCanvas::GetPixel(int32_t x, int32_t y) { return uint32_t(_dc.GetPixel(x, y)); }

bool GdiCanvas::GradientTriangles(const CanvasVertex *v, int32_t nv, const uint32_t *idx, int32_t nt)
{
  // The local arrays hold one quad: four vertices and two triangles. Anything larger is refused
  // before drawing, and false tells the caller so.
  if (nv > 4 || nt > 2) return false;
  TRIVERTEX tv[4];
  for (int32_t i = 0; i < nv; ++i) tv[i] = {LONG(v[i].x), LONG(v[i].y), v[i].red, v[i].green, v[i].blue, v[i].alpha};
  GRADIENT_TRIANGLE tri[2];
  for (int32_t i = 0; i < nt; ++i) tri[i] = {ULONG(idx[3 * i]), ULONG(idx[3 * i + 1]), ULONG(idx[3 * i + 2])};
  return _dc.GradientFillTriangles(tv, ULONG(nv), tri, ULONG(nt)) != 0;
}
