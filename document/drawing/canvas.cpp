// The canvas that draws nothing.
#include "document/drawing/canvas.hpp"

// Keeps the selected pen and brush by value, so selecting a returned one restores the earlier
// state.
CanvasPen NullCanvas::SelectPen(const CanvasPen &pen)
{
  CanvasPen old = _pen;
  _pen = pen;
  return old;
}

CanvasBrush NullCanvas::SelectBrush(const CanvasBrush &brush)
{
  CanvasBrush old = _brush;
  _brush = brush;
  return old;
}
