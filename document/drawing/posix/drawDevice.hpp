// What the drawing context stands on where there is no window system: the canvas it
// draws through. The build picks this folder's header or the Windows one by include path.
#pragma once

#include "document/drawing/canvas.hpp"

class DrawDevice
{
protected:
  ICanvas *_canvas;

  explicit DrawDevice(ICanvas *canvas) : _canvas(canvas) {}
  // Draws where the other one draws.
  void ShareDevice(const DrawDevice &other) { _canvas = other._canvas; }
};
