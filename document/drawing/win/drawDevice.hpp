// What the drawing context stands on in the Windows build: the class library's device
// context. A context attached to a device handle draws through a GDI canvas of its own
// over that handle; one made over a canvas (a test's recording canvas) draws there and
// has no handle. The build picks this folder's header or the portable one by include
// path.
#pragma once

#include "classlib/dc.hpp"

#include "document/drawing/canvas.hpp"

#include <memory>

class GdiCanvas;

class DrawDevice : public CDC
{
protected:
  ICanvas *_canvas;

  explicit DrawDevice(ICanvas *canvas);
  // Gives the device context back as it was found: the pens and brushes the canvas made
  // are deselected and deleted.
  ~DrawDevice() override;
  // Draws where the other one draws, on the same device handle; the canvas stays the
  // other one's.
  void ShareDevice(const DrawDevice &other);

public:
  // Draws on the device context from now on, through a GDI canvas over it. Attaching
  // again (or detaching) first gives back the context attached before.
  void Attach(HDC dc) override;

private:
  std::unique_ptr<GdiCanvas> _gdi;
};
