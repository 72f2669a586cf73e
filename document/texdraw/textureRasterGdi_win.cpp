// Rows of a background image stretched onto a device context.
#include "document/texdraw/textureRasterGdi.hpp"

void GdiTextureRowTarget::GetClipBox(int32_t &left, int32_t &top, int32_t &right, int32_t &bottom) const
{
  // Zeroed first, so a call that leaves it untouched gives an empty box and no row is drawn.
  RECT box{};
  ::GetClipBox(_dc, &box);
  left = box.left, top = box.top, right = box.right, bottom = box.bottom;
}

void GdiTextureRowTarget::PutRow(const TextureRow &row)
{
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // The full row, not the clipped part: GDI derives the row's byte length from it, and sourceX
  // counts within it.
  info.bmiHeader.biWidth = row.rowWidth;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  ::StretchDIBits(_dc, row.x, row.y, row.width, row.height, row.sourceX, 0, row.sourceWidth, 1, row.bgr, &info,
                  DIB_RGB_COLORS, SRCCOPY);
}
