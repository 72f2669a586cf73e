// Drawing objects: creation and ownership of pens, brushes, bitmaps and fonts.
#include "classlib/gdiObject.hpp"

#include "classlib/resources.hpp"

#include <cstring>
#include <utility>

BOOL CGdiObject::CreateStockObject(int index)
{
  Attach(::GetStockObject(index), false);
  return _handle != nullptr;
}

void CGdiObject::Attach(HGDIOBJ handle, bool owned)
{
  DeleteObject();
  _handle = handle;
  _owned = owned && handle;
}

HGDIOBJ CGdiObject::Detach()
{
  _owned = false;
  return std::exchange(_handle, nullptr);
}

BOOL CGdiObject::DeleteObject()
{
  bool owned = _owned;
  HGDIOBJ handle = Detach();
  return handle && owned && ::DeleteObject(handle);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
  Attach(::CreatePen(style, width, color));
  return _handle != nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
  Attach(::CreateSolidBrush(color));
  return _handle != nullptr;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
  Attach(::CreateHatchBrush(hatch, color));
  return _handle != nullptr;
}

BOOL CBitmap::LoadBitmap(UINT id)
{
  Attach(LoadBitmapResource(id));
  return _handle != nullptr;
}

BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int cx, int cy)
{
  Attach(::CreateCompatibleBitmap(dc, cx, cy));
  return _handle != nullptr;
}

BITMAPINFO TopDownBitmapInfo32(int cx, int cy)
{
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = cx;
  info.bmiHeader.biHeight = -cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

BOOL CBitmap::CreateDIBSection32(int cx, int cy, DWORD **pixels)
{
  BITMAPINFO info = TopDownBitmapInfo32(cx, cy);
  void *bits = nullptr;
  Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (pixels)
    *pixels = _handle ? static_cast<DWORD *>(bits) : nullptr;
  return _handle != nullptr;
}

SIZE CBitmap::GetSize() const
{
  BITMAP info = {};
  if (!_handle || !::GetObjectA(_handle, sizeof info, &info))
    return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

BOOL CFont::CreateFontIndirect(const LOGFONTA &font)
{
  Attach(::CreateFontIndirectA(&font));
  return _handle != nullptr;
}

BOOL CFont::CreatePointFont(int tenthsOfPoint, const char *face)
{
  LOGFONTA font = {};
  HDC screen = ::GetDC(nullptr);
  font.lfHeight = -::MulDiv(tenthsOfPoint, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
  ::ReleaseDC(nullptr, screen);
  font.lfCharSet = DEFAULT_CHARSET;
  if (face)
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirect(font);
}

BOOL CFont::GetLogFont(LOGFONTA *font) const
{
  return _handle && font && ::GetObjectA(_handle, sizeof *font, font) == sizeof *font;
}
