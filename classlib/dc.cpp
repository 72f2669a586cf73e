// Device contexts: taking and giving back, selection kept and restored, drawing calls
// and the run-time lookup of GradientFill.
#include "classlib/dc.hpp"

#include "classlib/gdiObject.hpp"
#include "classlib/window.hpp"

#include <atomic>
#include <cstring>

// Wraps GDI device contexts so that whatever was selected into one is swapped out again before the
// context goes away. SelectObject keeps the first pen, brush, font and bitmap it displaces, and
// RestoreSelection puts them back from Attach, Detach and the destructors. The derived classes
// obtain the handle in their constructors; their destructors restore, release it in the matching
// way and clear _hDC, so the base destructor that runs next finds nothing to do. Gradients go
// through a function pointer looked up once, and return FALSE when there is none.
CDC::~CDC() { RestoreSelection(); }

void CDC::RestoreSelection()
{
  if (!_hDC)
    return;
  // Clearing each slot makes a second call harmless and lets the next selection record its
  // original anew.
  for (HGDIOBJ *first : {&_firstPen, &_firstBrush, &_firstFont, &_firstBitmap})
  {
    if (*first)
      ::SelectObject(_hDC, *first);
    *first = nullptr;
  }
}

void CDC::Attach(HDC dc)
{
  // Must run while _hDC is still the old context, to which the kept objects belong. The old
  // context is not released here.
  RestoreSelection();
  _hDC = dc;
}

HDC CDC::Detach()
{
  // Copied first because Attach clears the member; from here on releasing the context is the
  // caller's task.
  HDC dc = _hDC;
  Attach(nullptr);
  return dc;
}

HGDIOBJ CDC::SelectObject(const CGdiObject &object) { return SelectObject(object.GetSafeHandle()); }

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
  if (!_hDC || !object)
    return nullptr;
  HGDIOBJ previous = ::SelectObject(_hDC, object);
  if (!previous || previous == HGDI_ERROR)
    return nullptr;
  HGDIOBJ *first = nullptr;
  switch (::GetObjectType(object))
  {
  case OBJ_PEN: case OBJ_EXTPEN: first = &_firstPen; break;
  case OBJ_BRUSH: first = &_firstBrush; break;
  case OBJ_FONT: first = &_firstFont; break;
  case OBJ_BITMAP: first = &_firstBitmap; break;
  default: break;
  }
  // Only the first displaced object counts: selecting pen A and then pen B keeps the original pen,
  // not A. Regions have no slot and are not restored.
  if (first && !*first)
    *first = previous;
  return previous;
}

void CDC::FillSolidRect(const RECT &rect, COLORREF color) const
{
  // An opaque ExtTextOut without characters just fills the rectangle with the background colour,
  // so no brush has to be made.
  COLORREF old = ::SetBkColor(_hDC, color);
  ::ExtTextOutA(_hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(_hDC, old);
}

BOOL CDC::TextOut(int x, int y, const char *text, int length) const
{
  // A negative length means that the text is null-terminated and is measured here.
  return ::TextOutA(_hDC, x, y, text, length < 0 ? int(std::strlen(text)) : length);
}

SIZE CDC::GetTextExtent(const char *text, int length) const
{
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(_hDC, text, length < 0 ? int(std::strlen(text)) : length, &size);
  return size;
}

BOOL CDC::StretchBltHalftone(int x, int y, int cx, int cy, HDC source, int sourceX, int sourceY, int sourceCx,
                             int sourceCy) const
{
  int oldMode = ::SetStretchBltMode(_hDC, HALFTONE);
  // The halftone mode wants the brush origin set again after it is chosen.
  POINT oldOrigin;
  ::SetBrushOrgEx(_hDC, 0, 0, &oldOrigin);
  BOOL done = ::StretchBlt(_hDC, x, y, cx, cy, source, sourceX, sourceY, sourceCx, sourceCy, SRCCOPY);
  ::SetStretchBltMode(_hDC, oldMode);
  ::SetBrushOrgEx(_hDC, oldOrigin.x, oldOrigin.y, nullptr);
  return done;
}

namespace
{
using GradientFillCall = BOOL(WINAPI *)(HDC, TRIVERTEX *, ULONG, void *, ULONG, ULONG);
std::atomic<bool> gGradientDisabled{false};

GradientFillCall LookUpGradientFill()
{
  // Looked up on first use, failure included. The library stays loaded because the pointer is used
  // for the rest of the run.
  static GradientFillCall call = [] {
    // Only the system folder: a library of that name beside an opened file never loads.
    HMODULE library = ::LoadLibraryExA("msimg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library ? reinterpret_cast<GradientFillCall>(reinterpret_cast<void *>(::GetProcAddress(library, "GradientFill")))
                   : nullptr;
  }();
  // The flag is tested outside the cached lookup, so it can be switched on and off at any time.
  return gGradientDisabled ? nullptr : call;
}

// Gradient channels are 16 bits wide with the colour in the high byte: 255 becomes 65280.
COLOR16 Channel(BYTE value) { return COLOR16(value << 8); }
} // namespace

bool CDC::HasGradientFill() { return LookUpGradientFill() != nullptr; }
void CDC::DisableGradientFillForTest(bool disabled) { gGradientDisabled = disabled; }

BOOL CDC::GradientFill(const RECT &rect, COLORREF from, COLORREF to, bool vertical) const
{
  GradientFillCall call = LookUpGradientFill();
  if (!call)
    return FALSE;
  TRIVERTEX vertices[2] = {
    {rect.left, rect.top, Channel(GetRValue(from)), Channel(GetGValue(from)), Channel(GetBValue(from)), 0},
    {rect.right, rect.bottom, Channel(GetRValue(to)), Channel(GetGValue(to)), Channel(GetBValue(to)), 0},
  };
  // Indices into vertices: the upper-left and lower-right corners span the rectangle.
  GRADIENT_RECT mesh = {0, 1};
  return call(_hDC, vertices, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

BOOL CDC::GradientFillTriangles(const TRIVERTEX *vertices, ULONG count, const GRADIENT_TRIANGLE *triangles,
                                ULONG triangleCount) const
{
  GradientFillCall call = LookUpGradientFill();
  if (!call)
    return FALSE;
  // The call reads both arrays only; its declaration predates const.
  return call(_hDC, const_cast<TRIVERTEX *>(vertices), count, const_cast<GRADIENT_TRIANGLE *>(triangles), triangleCount,
              GRADIENT_FILL_TRIANGLE);
}

// Keeps the window handle and the filled _paint, since EndPaint needs the same pair.
CPaintDC::CPaintDC(const CWnd *window) : _window(window->_hWnd) { _hDC = ::BeginPaint(_window, &_paint); }

CPaintDC::~CPaintDC()
{
  // Has to come before EndPaint, after which the context may no longer be used.
  RestoreSelection();
  ::EndPaint(_window, &_paint);
  _hDC = nullptr;
}

// A null window gives the context of the whole screen.
CClientDC::CClientDC(const CWnd *window) : _window(window ? window->_hWnd : nullptr) { _hDC = ::GetDC(_window); }

CClientDC::~CClientDC()
{
  RestoreSelection();
  ::ReleaseDC(_window, _hDC);
  _hDC = nullptr;
}

CWindowDC::CWindowDC(const CWnd *window) : _window(window ? window->_hWnd : nullptr)
{
  // Unlike GetDC this covers the title bar and frame too, with the origin at the window's corner.
  _hDC = ::GetWindowDC(_window);
}

CWindowDC::~CWindowDC()
{
  RestoreSelection();
  ::ReleaseDC(_window, _hDC);
  _hDC = nullptr;
}

// A new memory context holds a 1 by 1 monochrome bitmap, so a real bitmap must be selected before
// drawing.
CMemoryDC::CMemoryDC(HDC compatible) { _hDC = ::CreateCompatibleDC(compatible); }

CMemoryDC::~CMemoryDC()
{
  // Takes the caller's bitmap out before the context is deleted; the bitmap itself stays the
  // caller's to delete.
  RestoreSelection();
  if (_hDC)
    ::DeleteDC(_hDC);
  _hDC = nullptr;
}
