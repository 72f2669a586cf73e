// The gizmo mapping preview: drawing into a back buffer and the mouse.
#include "shell/tools/gizmoTexWnd.hpp"

#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "tools/mapping/gizmoMap.hpp"

#include "shell/res/resource.h"

#include "classlib/dc.hpp"

#include <cmath>
#include <cstdlib>

// Draws a texture preview with its mapping rectangle and lets the mouse change that rectangle or
// the view. Painting goes through a cached bitmap: OnPaint renders only when there is none, so a
// change to the bounds, the view or the picture shows once Redraw has dropped the old one. The
// bounds live in the shared mapping state, while _view turns coordinates into pixels and _drag
// interprets the mouse. A press takes the mouse capture, moves count only while it is held, and
// the parent is told by a posted message. Attach binds the window and sets up the view.
VX_MESSAGES(CGizmoTexWnd, CStatic, Msg::Paint(&CGizmoTexWnd::OnPaint), Msg::Size(&CGizmoTexWnd::OnSize),
            Msg::Mouse(WM_LBUTTONDOWN, &CGizmoTexWnd::OnButtonDown),
            Msg::Mouse(WM_RBUTTONDOWN, &CGizmoTexWnd::OnButtonDown),
            Msg::Mouse(WM_LBUTTONUP, &CGizmoTexWnd::OnButtonUp), Msg::Mouse(WM_RBUTTONUP, &CGizmoTexWnd::OnButtonUp),
            Msg::Mouse(WM_MOUSEMOVE, &CGizmoTexWnd::OnMouseMove), Msg::SetCursor(&CGizmoTexWnd::OnSetCursor),
            Msg::Message(WM_NCHITTEST, &CGizmoTexWnd::OnHitTest),
            Msg::Message(WM_ERASEBKGND, &CGizmoTexWnd::OnEraseBackground))

namespace
{
// Four floats in the order uFrom, uTo, vFrom, vTo. They are fetched at each use, so drawing and
// dragging work on the live state and not on a copy.
float *Bounds() { return GetGizmoMappingState().bounds; }

// A pixel coordinate for GDI, kept where GDI's 32-bit space holds it.
int Pixel(float value)
{
  // The limit also leaves room for differences: two clamped values are at most 2e7 apart, well
  // inside an int. 12.6 gives 13, 5e9 gives 10000000, and an infinity or NaN gives 0.
  constexpr float Limit = 1e7f;
  return std::isfinite(value) ? int(std::lround(std::fmax(-Limit, std::fmin(Limit, value)))) : 0;
}

void Line(HDC dc, float x0, float y0, float x1, float y1)
{
  ::MoveToEx(dc, Pixel(x0), Pixel(y0), nullptr);
  ::LineTo(dc, Pixel(x1), Pixel(y1));
}

LPCSTR CursorName(GizmoCursor cursor)
{
  switch (cursor)
  {
  case GizmoCursor::SizeWestEast: return IDC_SIZEWE;
  case GizmoCursor::SizeNorthSouth: return IDC_SIZENS;
  case GizmoCursor::SizeNorthWestSouthEast: return IDC_SIZENWSE;
  case GizmoCursor::SizeNorthEastSouthWest: return IDC_SIZENESW;
  case GizmoCursor::SizeAll: return IDC_SIZEALL;
  case GizmoCursor::Cross: break;
  }
  return IDC_CROSS;
}
} // namespace

CGizmoTexWnd::~CGizmoTexWnd()
{
  // The window owns both the GDI buffer and the picture block; the block is released with free, as
  // in LoadPicture.
  DropBuffer();
  std::free(_picture);
}

bool CGizmoTexWnd::Attach(CWnd *dialog)
{
  // Subclassing comes first because GetClientRect needs the window handle it sets.
  if (!SubclassDlgItem(IDC_GIZMO_PREVIEW, dialog))
    return false;
  RECT client;
  GetClientRect(&client);
  _view = GizmoPreviewView::Start(Bounds(), client.right, client.bottom);
  return true;
}

void CGizmoTexWnd::LoadPicture(const char *path)
{
  // The old picture goes before the new one is read, so a failed load leaves _picture null and
  // Render draws only the grid and the rectangle.
  std::free(_picture);
  _picture = nullptr;
  if (path && *path)
    if (Raster *raster = LoadRasterFile(path))
    {
      // The bitmap block is separate from the raster: the raster is freed here, the block stays
      // with _picture.
      _picture = RasterToDIB(raster, true, 512, 512);
      std::free(raster);
    }
  Redraw();
}

void CGizmoTexWnd::Redraw()
{
  DropBuffer();
  // Without a window there is nothing to repaint, and the next OnPaint finds no buffer and renders
  // anew.
  if (_hWnd)
  {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CGizmoTexWnd::DropBuffer()
{
  // The original bitmap goes back into the DC first, because GDI does not delete a bitmap that is
  // still selected. The handles are nulled so that a second call does nothing.
  if (_bufferDC)
  {
    ::SelectObject(_bufferDC, _bufferOld);
    ::DeleteDC(_bufferDC);
    _bufferDC = nullptr;
  }
  if (_buffer)
    ::DeleteObject(_buffer);
  _buffer = nullptr;
}

void CGizmoTexWnd::OnSize(UINT, int cx, int cy)
{
  // At least 1 x 1, as a minimised or collapsed control reports 0 and the buffer takes its size
  // from here.
  _view.width = cx > 0 ? cx : 1;
  _view.height = cy > 0 ? cy : 1;
  Redraw();
}

void CGizmoTexWnd::OnPaint()
{
  CPaintDC paint(this);
  if (!_bufferDC)
  {
    _bufferDC = ::CreateCompatibleDC(paint._hDC);
    // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would be monochrome too.
    _buffer = ::CreateCompatibleBitmap(paint._hDC, _view.width, _view.height);
    _bufferOld = ::SelectObject(_bufferDC, _buffer);
    Render(_bufferDC);
  }
  ::BitBlt(paint._hDC, 0, 0, _view.width, _view.height, _bufferDC, 0, 0, SRCCOPY);
}

void CGizmoTexWnd::Render(HDC dc)
{
  RECT all{0, 0, _view.width, _view.height};
  ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_WINDOW));
  const float *bounds = Bounds();
  if (_picture)
  {
    const auto *info = reinterpret_cast<const BITMAPINFO *>(_picture);
    const BITMAPINFOHEADER &head = info->bmiHeader;
    const uint8_t *bits = _picture + DibHeaderSize + (head.biBitCount == 32 ? 4 : 0);
    ::SetStretchBltMode(dc, _quality ? HALFTONE : COLORONCOLOR);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    GizmoSpan tilesU, tilesV;
    GizmoTiles(_view, bounds, tilesU, tilesV);
    for (int64_t i = tilesU.first; i <= tilesU.last; ++i)
      for (int64_t j = tilesV.first; j <= tilesV.last; ++j)
      {
        // Both edges are rounded on their own and then subtracted, so neighbouring tiles share an
        // edge with no gap. Edges at 10.4, 20.6 and 30.8 become 10, 21 and 31, which gives widths
        // of 11 and 10.
        float x0, y0, x1, y1;
        _view.ToPixel(float(i), float(j), x0, y0);
        _view.ToPixel(float(i + 1), float(j + 1), x1, y1);
        ::StretchDIBits(dc, Pixel(x0), Pixel(y0), Pixel(x1) - Pixel(x0), Pixel(y1) - Pixel(y0), 0, 0, head.biWidth,
                        head.biHeight, bits, info, DIB_RGB_COLORS, SRCCOPY);
      }
  }

  // The grid: dotted lines at whole coordinates, the one at 0 in the highlight colour.
  GizmoSpan gridU, gridV;
  GizmoGridLines(_view, gridU, gridV);
  HPEN grey = ::CreatePen(PS_DOT, 1, ::GetSysColor(COLOR_GRAYTEXT));
  HPEN zero = ::CreatePen(PS_DOT, 1, ::GetSysColor(COLOR_HIGHLIGHT));
  // Only this first call returns the DC's own pen; the later SelectObject calls return pens made
  // here, so their results are dropped.
  HGDIOBJ oldPen = ::SelectObject(dc, grey);
  ::SetBkMode(dc, TRANSPARENT);
  for (int64_t i = gridU.first; i <= gridU.last; ++i)
  {
    float x, y;
    _view.ToPixel(float(i), 0, x, y);
    ::SelectObject(dc, i == 0 ? zero : grey);
    Line(dc, x, 0, x, float(_view.height));
  }
  for (int64_t j = gridV.first; j <= gridV.last; ++j)
  {
    float x, y;
    _view.ToPixel(0, float(j), x, y);
    ::SelectObject(dc, j == 0 ? zero : grey);
    Line(dc, 0, y, float(_view.width), y);
  }

  // The rectangle, hatched at 45 degrees every 2 pixels and outlined.
  float x0, y0, x1, y1;
  _view.ToPixel(bounds[0], bounds[2], x0, y0);
  _view.ToPixel(bounds[1], bounds[3], x1, y1);
  HPEN desk = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_DESKTOP));
  ::SelectObject(dc, desk);
  // The bounds may run either way, so the edges are sorted before they serve as a clip region.
  int left = Pixel(std::fmin(x0, x1)), right = Pixel(std::fmax(x0, x1));
  int top = Pixel(std::fmin(y0, y1)), bottom = Pixel(std::fmax(y0, y1));
  HRGN clip = ::CreateRectRgn(std::max(left, -1), std::max(top, -1), std::min(right, _view.width + 1),
                              std::min(bottom, _view.height + 1));
  ::SelectClipRgn(dc, clip);
  // The hatch lines run down to the right, so they start one view height left of the rectangle to
  // reach its lower left part. With left 100 and height 200 the first starts at -100 and meets x =
  // 100 after 200 rows. Starting on an even x keeps the pattern still while the left edge moves.
  int from = std::max(left, -_view.height) - _view.height, to = std::min(right, 2 * _view.width);
  for (int x = from - from % 2; x <= to; x += 2)
  {
    ::MoveToEx(dc, x, std::max(top, -1), nullptr);
    ::LineTo(dc, x + _view.height + 2, std::max(top, -1) + _view.height + 2);
  }
  ::SelectClipRgn(dc, nullptr);
  ::DeleteObject(clip);
  // The null brush keeps the hatching visible inside the outline. Rectangle leaves out its right
  // and bottom edge, hence the + 1 on both.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, left, top, right + 1, bottom + 1);

  // The uFrom edge from the vTo corner to the vFrom corner, with its arrow head there.
  HPEN arrow = ::CreatePen(PS_SOLID, 3, RGB(0, 0, 200));
  ::SelectObject(dc, arrow);
  float ex, ey;
  _view.ToPixel(bounds[0], bounds[3], ex, ey);
  Line(dc, ex, ey, x0, y0);
  // A rectangle without height in pixels has no arrow direction; the test on the length avoids
  // dividing by zero.
  float dx = x0 - ex, dy = y0 - ey, length = std::sqrt(dx * dx + dy * dy);
  if (length > 0)
  {
    dx /= length;
    dy /= length;
    // Each stroke runs 10 pixels back from the tip, turned 30 degrees to one side. For an arrow
    // pointing straight down (0, 1) the strokes end at (x0 + 5, y0 - 8.66) and (x0 - 5, y0 -
    // 8.66).
    constexpr float Stroke = 10, Cos = 0.8660254f, Sin = 0.5f;
    Line(dc, x0, y0, x0 - Stroke * (dx * Cos - dy * Sin), y0 - Stroke * (dy * Cos + dx * Sin));
    Line(dc, x0, y0, x0 - Stroke * (dx * Cos + dy * Sin), y0 - Stroke * (dy * Cos - dx * Sin));
  }

  // The corner squares.
  HBRUSH corner = ::CreateSolidBrush(RGB(255, 120, 120));
  for (const float *c : {bounds + 0, bounds + 1})
    for (float v : {bounds[2], bounds[3]})
    {
      float x, y;
      _view.ToPixel(*c, v, x, y);
      RECT square{Pixel(x) - 5, Pixel(y) - 5, Pixel(x) + 5, Pixel(y) + 5};
      ::FillRect(dc, &square, corner);
    }

  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  // The DC has its old pen and brush back by now, which must come first: GDI does not delete a pen
  // that is still selected.
  for (HGDIOBJ object : {HGDIOBJ(grey), HGDIOBJ(zero), HGDIOBJ(desk), HGDIOBJ(arrow), HGDIOBJ(corner)})
    ::DeleteObject(object);
}

// A static control without SS_NOTIFY answers HTTRANSPARENT, which would send the mouse messages to
// the dialog instead.
LRESULT CGizmoTexWnd::OnHitTest(WPARAM, LPARAM) { return HTCLIENT; }

void CGizmoTexWnd::OnButtonDown(UINT, POINT point)
{
  // A second button pressed during a drag does not restart it; it only shows up as "both" in
  // OnMouseMove.
  if (::GetCapture() == _hWnd)
    return;
  ::SetCapture(_hWnd);
  // Frames during the drag are stretched with the quicker COLORONCOLOR; OnButtonUp sets this back
  // before its Redraw, so the final picture uses HALFTONE.
  _quality = false;
  // Alt is asked from the keyboard because the flags of a mouse message have no bit for it.
  _drag.Press(_view, Bounds(), float(point.x), float(point.y), ::GetKeyState(VK_MENU) < 0);
}

void CGizmoTexWnd::OnButtonUp(UINT, POINT)
{
  _quality = true;
  if (::GetCapture() == _hWnd)
    ::ReleaseCapture();
  Redraw();
}

void CGizmoTexWnd::OnMouseMove(UINT flags, POINT point)
{
  if (::GetCapture() != _hWnd)
    return;
  bool both = (flags & MK_LBUTTON) && (flags & MK_RBUTTON);
  if (_drag.Move(_view, Bounds(), float(point.x), float(point.y), both, (flags & MK_CONTROL) != 0))
    ::PostMessageA(::GetParent(_hWnd), WM_COMMAND, MAKEWPARAM(IDC_GIZMO_PREVIEW, 0), LPARAM(_hWnd));
  // Redrawn even when Move returns false, since a pan or zoom changes the view and not the bounds.
  Redraw();
}

BOOL CGizmoTexWnd::OnSetCursor(CWnd *, UINT, UINT)
{
  // During a drag the cursor keeps the region of the drag; otherwise the region under the pointer
  // decides.
  GizmoRegion region = _drag.Region();
  if (::GetCapture() != _hWnd)
  {
    POINT point;
    ::GetCursorPos(&point);
    ::ScreenToClient(_hWnd, &point);
    const float *bounds = Bounds();
    float x0, y0, x1, y1;
    _view.ToPixel(bounds[0], bounds[2], x0, y0);
    _view.ToPixel(bounds[1], bounds[3], x1, y1);
    region = GizmoRegionAt(float(point.x), float(point.y), x0, y0, x1, y1);
  }
  ::SetCursor(::LoadCursorA(nullptr, CursorName(GizmoCursorOf(region))));
  // TRUE ends the processing, so the default handler does not put another cursor over this one.
  return TRUE;
}
