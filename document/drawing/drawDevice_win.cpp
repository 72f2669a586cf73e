// The Windows drawing context's device: a GDI canvas over an attached device handle.
#include "drawDevice.hpp"

#include "document/drawing/gdiCanvas.hpp"

DrawDevice::DrawDevice(ICanvas *canvas) : _canvas(canvas) {}

DrawDevice::~DrawDevice() = default;

void DrawDevice::ShareDevice(const DrawDevice &other)
{
  CDC::Attach(other.GetSafeHdc());
  _canvas = other._canvas;
}

void DrawDevice::Attach(HDC dc)
{
  _gdi.reset();
  CDC::Attach(dc);
  if (dc) _gdi = std::make_unique<GdiCanvas>(dc);
  _canvas = _gdi.get();
}
