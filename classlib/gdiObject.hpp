#pragma once
// Drawing objects: pens, brushes, bitmaps and fonts. Each owns the object it created and
// deletes it when it goes (a stock object is never deleted). Select them into a CDC,
// which puts back what was selected before when it goes (dc.hpp), so an object is never
// deleted while still selected.

#include "classlib/windowsHeader.hpp"

class CGdiObject
{
public:
  CGdiObject() = default;
  ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject &) = delete;
  CGdiObject &operator=(const CGdiObject &) = delete;

  HGDIOBJ GetSafeHandle() const { return _handle; }
  operator HGDIOBJ() const { return _handle; }
  // A system object, wrapped without ownership.
  BOOL CreateStockObject(int index);
  void Attach(HGDIOBJ handle, bool owned = true);
  HGDIOBJ Detach();
  BOOL DeleteObject();

protected:
  HGDIOBJ _handle = nullptr;
  bool _owned = false;
};

class CPen : public CGdiObject
{
public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  operator HPEN() const { return static_cast<HPEN>(_handle); }
};

class CBrush : public CGdiObject
{
public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  operator HBRUSH() const { return static_cast<HBRUSH>(_handle); }
};

// The header of a top-down 32-bit device-independent bitmap of the size.
BITMAPINFO TopDownBitmapInfo32(int cx, int cy);

class CBitmap : public CGdiObject
{
public:
  BOOL LoadBitmap(UINT id);
  // A bitmap in the format of the device context's surface.
  BOOL CreateCompatibleBitmap(HDC dc, int cx, int cy);
  // A 32-bit top-down bitmap whose pixels (0x00RRGGBB) the caller reads and writes.
  BOOL CreateDIBSection32(int cx, int cy, DWORD **pixels);
  SIZE GetSize() const;
  operator HBITMAP() const { return static_cast<HBITMAP>(_handle); }
};

class CFont : public CGdiObject
{
public:
  BOOL CreateFontIndirect(const LOGFONTA &font);
  // A font of the height in tenths of a point on the screen.
  BOOL CreatePointFont(int tenthsOfPoint, const char *face);
  BOOL GetLogFont(LOGFONTA *font) const;
  operator HFONT() const { return static_cast<HFONT>(_handle); }
};
