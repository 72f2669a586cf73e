// The texture library's preview window.
#include "document/texdraw/textureImage.hpp"

#include "shell/bars/texPrewWin.hpp"

#include "shell/bars/sideBar.hpp"

#include "classlib/gdiObject.hpp"

#include <algorithm>

// A picture file becomes a popup window that holds its own reduced copy of the pixels. Open
// decodes the file, picks the size with FitPreviewSize, resamples into _pixels and only then
// creates the window. OnPaint merely copies that buffer, so _width, _height and _pixels must agree
// before the first paint.
VX_MESSAGES(CTexPrewWin, CWnd, Msg::Paint(&CTexPrewWin::OnPaint))

CTexPrewWin::~CTexPrewWin()
{
  if (_hWnd) DestroyWindow();
}

// For example, 3000 x 1000 within 1280 x 720 compares 2160000 with 1280000, so the width is the
// limit and the result is 1280 x 426.
void FitPreviewSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int32_t &fitWidth,
                    int32_t &fitHeight)
{
  fitWidth = width, fitHeight = height;
  if (width > maxWidth || height > maxHeight)
  {
    // The smaller of the two ratios, in integers: width * maxHeight against height * maxWidth.
    if (int64_t(width) * maxHeight >= int64_t(height) * maxWidth)
      fitWidth = maxWidth, fitHeight = int32_t(int64_t(height) * maxWidth / width);
    else
      fitHeight = maxHeight, fitWidth = int32_t(int64_t(width) * maxHeight / height);
  }
  // The integer division can give 0: 4000 x 2 within 1280 x 720 has the height 2 * 1280 / 4000.
  fitWidth = std::max(fitWidth, 1), fitHeight = std::max(fitHeight, 1);
}

bool CTexPrewWin::Open(const char *path, CWnd *owner)
{
  // The previous preview closes even if the new file then cannot be read.
  if (_hWnd) DestroyWindow();
  std::unique_ptr<TexImage> image = LoadTexImage(path);
  if (!image || image->width <= 0 || image->height <= 0) return false;
  int32_t maxWidth = 2 * ::GetSystemMetrics(SM_CXSCREEN) / 3, maxHeight = 2 * ::GetSystemMetrics(SM_CYSCREEN) / 3;
  FitPreviewSize(image->width, image->height, maxWidth, maxHeight, _width, _height);
  _pixels.resize(size_t(_width) * size_t(_height));
  for (int32_t y = 0; y < _height; ++y)
  {
    // Nearest source row; y stays below _height, so the quotient stays below image->height.
    const uint32_t *row = image->pixels.data() + size_t(int64_t(y) * image->height / _height) * size_t(image->width);
    for (int32_t x = 0; x < _width; ++x) _pixels[size_t(y) * size_t(_width) + size_t(x)] = row[int64_t(x) * image->width / _width];
  }
  constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, exStyle = WS_EX_TOOLWINDOW;
  // The client area has to match the picture, so the frame is added around it.
  RECT frame{0, 0, _width, _height};
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int32_t outerWidth = frame.right - frame.left, outerHeight = frame.bottom - frame.top;
  int32_t left = (::GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2, top = (::GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
  RECT place{left, top, left + outerWidth, top + outerHeight};
  static const char *windowClass = RegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  CString caption = FormatNumbered(137, path);
  if (!CreateEx(exStyle, windowClass, caption, style, place, owner, 0)) return false;
  ShowWindow(SW_SHOW);
  return true;
}

void CTexPrewWin::OnPaint()
{
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(_hWnd, &paint);
  BITMAPINFO info = TopDownBitmapInfo32(_width, _height);
  ::SetDIBitsToDevice(dc, 0, 0, DWORD(_width), DWORD(_height), 0, 0, 0, UINT(_height), _pixels.data(), &info,
                      DIB_RGB_COLORS);
  ::EndPaint(_hWnd, &paint);
}
