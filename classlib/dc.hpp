#pragma once
// Device contexts. A CDC wraps a device context; the derived classes get and give back
// the kinds a window draws with: CPaintDC (in WM_PAINT), CClientDC (the client area
// outside WM_PAINT), CWindowDC (the whole window) and CMemoryDC (an off-screen surface
// for a bitmap).
//
// SelectObject returns what it displaced; the first displaced pen, brush, font and
// bitmap are also kept, and put back before the context is given back, so objects the
// caller deletes afterwards are never still selected.
//
// GradientFill lives in a library that is not everywhere; it is looked up when first
// used, and without it GradientFill draws nothing and returns false.

#include "classlib/windowsHeader.hpp"

class CGdiObject;
class CWnd;

class CDC
{
public:
  CDC() = default;
  // Wraps a context without owning it.
  explicit CDC(HDC dc) : _hDC(dc) {}
  virtual ~CDC();
  CDC(const CDC &) = delete;
  CDC &operator=(const CDC &) = delete;

  HDC GetSafeHdc() const { return _hDC; }
  // Wraps another context from now on (null: none), without owning it; the one wrapped
  // before is given back first, with the objects displaced in it put back. A derived
  // context that draws through more than the handle follows it here.
  virtual void Attach(HDC dc);
  // Attach(null), returning the context given back.
  HDC Detach();
  operator HDC() const { return _hDC; }
  // Puts back the objects displaced since the context was taken.
  void RestoreSelection();

  HGDIOBJ SelectObject(const CGdiObject &object);
  HGDIOBJ SelectObject(HGDIOBJ object);
  HGDIOBJ SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }

  COLORREF SetTextColor(COLORREF color) const { return ::SetTextColor(_hDC, color); }
  COLORREF SetBkColor(COLORREF color) const { return ::SetBkColor(_hDC, color); }
  int SetBkMode(int mode) const { return ::SetBkMode(_hDC, mode); }

  BOOL MoveTo(int x, int y) const { return ::MoveToEx(_hDC, x, y, nullptr); }
  BOOL LineTo(int x, int y) const { return ::LineTo(_hDC, x, y); }
  BOOL Rectangle(int left, int top, int right, int bottom) const { return ::Rectangle(_hDC, left, top, right, bottom); }
  BOOL Ellipse(int left, int top, int right, int bottom) const { return ::Ellipse(_hDC, left, top, right, bottom); }
  BOOL Polygon(const POINT *points, int count) const { return ::Polygon(_hDC, points, count); }
  BOOL Polyline(const POINT *points, int count) const { return ::Polyline(_hDC, points, count); }
  void FillRect(const RECT &rect, HBRUSH brush) const { ::FillRect(_hDC, &rect, brush); }
  void FillSolidRect(const RECT &rect, COLORREF color) const;
  void FrameRect(const RECT &rect, HBRUSH brush) const { ::FrameRect(_hDC, &rect, brush); }
  BOOL TextOut(int x, int y, const char *text, int length = -1) const;
  int DrawText(const char *text, RECT &rect, UINT format) const { return ::DrawTextA(_hDC, text, -1, &rect, format); }
  SIZE GetTextExtent(const char *text, int length = -1) const;
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(_hDC, x, y); }
  COLORREF SetPixel(int x, int y, COLORREF color) const { return ::SetPixel(_hDC, x, y, color); }
  BOOL BitBlt(int x, int y, int cx, int cy, HDC source, int sourceX, int sourceY, DWORD rop = SRCCOPY) const
  {
    return ::BitBlt(_hDC, x, y, cx, cy, source, sourceX, sourceY, rop);
  }
  // Scales with the halftone mode, which averages the source pixels a target pixel
  // covers instead of dropping all but one.
  BOOL StretchBltHalftone(int x, int y, int cx, int cy, HDC source, int sourceX, int sourceY, int sourceCx,
                          int sourceCy) const;
  // Fills the rectangle with a gradient from the first colour to the second, horizontal
  // or vertical; false (nothing drawn) when the system lacks the call.
  BOOL GradientFill(const RECT &rect, COLORREF from, COLORREF to, bool vertical) const;
  // Fills the triangles (three vertex indices each) with gradients; false (nothing drawn)
  // when the system lacks the call.
  BOOL GradientFillTriangles(const TRIVERTEX *vertices, ULONG count, const GRADIENT_TRIANGLE *triangles,
                             ULONG triangleCount) const;
  // Whether GradientFill can draw here; a test may turn the lookup off.
  static bool HasGradientFill();
  static void DisableGradientFillForTest(bool disabled);

  HDC _hDC = nullptr;

protected:
  HGDIOBJ _firstPen = nullptr, _firstBrush = nullptr, _firstFont = nullptr, _firstBitmap = nullptr;
};

class CPaintDC : public CDC
{
public:
  explicit CPaintDC(const CWnd *window);
  ~CPaintDC() override;
  PAINTSTRUCT _paint = {};

private:
  HWND _window;
};

class CClientDC : public CDC
{
public:
  explicit CClientDC(const CWnd *window);
  ~CClientDC() override;

private:
  HWND _window;
};

class CWindowDC : public CDC
{
public:
  explicit CWindowDC(const CWnd *window);
  ~CWindowDC() override;

private:
  HWND _window;
};

// A memory context compatible with another (null: the screen).
class CMemoryDC : public CDC
{
public:
  explicit CMemoryDC(HDC compatible = nullptr);
  ~CMemoryDC() override;
};
