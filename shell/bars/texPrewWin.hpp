#pragma once
// The texture library's preview window: a tool window owned by the main window that shows
// one picture, reduced to fit two thirds of the desktop, centred, unscaled when painted.

#include "classlib/window.hpp"

#include <cstdint>
#include <vector>

class CTexPrewWin : public CWnd
{
public:
  VX_DECLARE_MESSAGES();

  ~CTexPrewWin() override;
  // Loads the file and opens the window captioned "Preview - path"; false (no window)
  // when the file cannot be read.
  bool Open(const char *path, CWnd *owner);
  int32_t Width() const { return _width; }
  int32_t Height() const { return _height; }

protected:
  void OnPaint();

private:
  int32_t _width = 0, _height = 0;
  std::vector<uint32_t> _pixels;
};

// The size a picture is reduced to so that it fits the limits, its aspect kept; at least
// one pixel each way, never larger than the picture.
void FitPreviewSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int32_t &fitWidth,
                    int32_t &fitHeight);
