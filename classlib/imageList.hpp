#pragma once
// Image lists: rows of same-sized pictures that list, tree and tool controls draw from.
// One made from a bitmap treats every pixel of the mask colour as transparent.

#include "classlib/windowsHeader.hpp"

class CImageList
{
public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList &) = delete;
  CImageList &operator=(const CImageList &) = delete;

  operator HIMAGELIST() const { return _list; }
  BOOL Create(int cx, int cy, UINT flags = ILC_COLOR32 | ILC_MASK, int initial = 4, int grow = 4);
  // Cuts the bitmap into pictures cx wide (the bitmap stays the caller's).
  BOOL CreateFromBitmap(HBITMAP bitmap, int cx, COLORREF mask);
  // From a bitmap of the resources.
  BOOL CreateFromBitmap(UINT bitmapId, int cx, COLORREF mask);
  // Adds the pictures of a bitmap; the index of the first, -1 on failure.
  int AddMasked(HBITMAP bitmap, COLORREF mask) { return ImageList_AddMasked(_list, bitmap, mask); }
  int GetImageCount() const { return ImageList_GetImageCount(_list); }
  BOOL Draw(HDC dc, int image, int x, int y, UINT style = ILD_TRANSPARENT) const
  {
    return ImageList_Draw(_list, image, dc, x, y, style);
  }
  BOOL DeleteImageList();
  HIMAGELIST Detach();

  HIMAGELIST _list = nullptr;
};

// Registers the common control classes once per process.
void EnsureCommonControls();
