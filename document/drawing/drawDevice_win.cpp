// The Windows drawing context's device: a GDI canvas over an attached device handle.
#include "drawDevice.hpp"

#include "document/drawing/gdiCanvas.hpp"

DrawDevice::DrawDevice(ICanvas *canvas) : _canvas(canvas) {}

DrawDevice::~DrawDevice() = default;

void DrawDevice::ShareDevice(const DrawDevice &other)
{
  _canvas = other._canvas;
  _hDC = other._hDC;
}

void DrawDevice::Attach(HDC dc)
{
  _gdi.reset();
  _hDC = dc;
  if (dc) _gdi = std::make_unique<GdiCanvas>(dc);
  _canvas = _gdi.get();
}
