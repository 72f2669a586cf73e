// The canvas over a Windows device context.
#include "document/drawing/gdiCanvas.hpp"

#include <windows.h>

#include <cstring>

GdiCanvas::GradientFn GdiCanvas::LookUpGradientFill(const char *module)
{
  // Only the system folder: a library of that name beside a model never loads.
  HMODULE m = LoadLibraryExA(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return m ? reinterpret_cast<GradientFn>(reinterpret_cast<void *>(GetProcAddress(m, "GradientFill"))) : nullptr;
}

GdiCanvas::GradientFn GdiCanvas::SystemGradientFill()
{
  static const GradientFn fn = LookUpGradientFill("msimg32.dll");
  return fn;
}

GdiCanvas::GdiCanvas(void *dc, GradientFn gradient) : _dc(dc), _gradient(gradient)
{
  HDC h = HDC(_dc);
  _originalPen = SelectObject(h, GetStockObject(BLACK_PEN));
  _originalBrush = SelectObject(h, GetStockObject(WHITE_BRUSH));
}

GdiCanvas::~GdiCanvas()
{
  HDC h = HDC(_dc);
  SelectObject(h, HGDIOBJ(_originalPen));
  SelectObject(h, HGDIOBJ(_originalBrush));
  for (auto &p : _pens) DeleteObject(HGDIOBJ(p.second));
  for (auto &b : _brushes) DeleteObject(HGDIOBJ(b.second));
}

CanvasPen GdiCanvas::SelectPen(const CanvasPen &pen)
{
  CanvasPen old = _pen;
  void *object = nullptr;
  for (auto &p : _pens)
    if (p.first == pen) object = p.second;
  if (!object)
  {
    object = pen.style == CanvasPen::Null ? GetStockObject(NULL_PEN) : CreatePen(PS_SOLID, pen.width, COLORREF(pen.colour));
    if (pen.style != CanvasPen::Null) _pens.emplace_back(pen, object);
  }
  SelectObject(HDC(_dc), HGDIOBJ(object));
  _pen = pen;
  return old;
}

CanvasBrush GdiCanvas::SelectBrush(const CanvasBrush &brush)
{
  CanvasBrush old = _brush;
  void *object = nullptr;
  for (auto &b : _brushes)
    if (b.first == brush) object = b.second;
  if (!object)
  {
    if (brush.kind == CanvasBrush::Null) object = GetStockObject(NULL_BRUSH);
    else
    {
      object = brush.kind == CanvasBrush::DiagonalCross ? CreateHatchBrush(HS_DIAGCROSS, COLORREF(brush.colour))
                                                        : CreateSolidBrush(COLORREF(brush.colour));
      _brushes.emplace_back(brush, object);
    }
  }
  SelectObject(HDC(_dc), HGDIOBJ(object));
  _brush = brush;
  return old;
}

bool GdiCanvas::SetTransparentBackground(bool transparent)
{
  return SetBkMode(HDC(_dc), transparent ? TRANSPARENT : OPAQUE) == TRANSPARENT;
}

void GdiCanvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
  MoveToEx(HDC(_dc), x0, y0, nullptr);
  LineTo(HDC(_dc), x1, y1);
}

void GdiCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) { ::Rectangle(HDC(_dc), l, t, r, b); }
void GdiCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) { ::Ellipse(HDC(_dc), l, t, r, b); }

static_assert(sizeof(CanvasPoint) == sizeof(POINT), "canvas points pass to the system as they are");

void GdiCanvas::Polygon(const CanvasPoint *p, int32_t n) { ::Polygon(HDC(_dc), reinterpret_cast<const POINT *>(p), n); }
void GdiCanvas::Polyline(const CanvasPoint *p, int32_t n) { ::Polyline(HDC(_dc), reinterpret_cast<const POINT *>(p), n); }
void GdiCanvas::Text(int32_t x, int32_t y, const char *s, int32_t n) { TextOutA(HDC(_dc), x, y, s, n); }
uint32_t GdiCanvas::GetPixel(int32_t x, int32_t y) { return uint32_t(::GetPixel(HDC(_dc), x, y)); }

bool GdiCanvas::GradientTriangles(const CanvasVertex *v, int32_t nv, const uint32_t *idx, int32_t nt)
{
  if (!_gradient || nv > 4 || nt > 2) return false;
  TRIVERTEX tv[4];
  for (int32_t i = 0; i < nv; ++i) tv[i] = {LONG(v[i].x), LONG(v[i].y), v[i].red, v[i].green, v[i].blue, v[i].alpha};
  GRADIENT_TRIANGLE tri[2];
  for (int32_t i = 0; i < nt; ++i) tri[i] = {ULONG(idx[3 * i]), ULONG(idx[3 * i + 1]), ULONG(idx[3 * i + 2])};
  return _gradient(_dc, tv, ULONG(nv), tri, ULONG(nt), GRADIENT_FILL_TRIANGLE) != 0;
}
