// The canvas over a Windows device context (windows build only): pens and brushes become
// GDI objects kept for the canvas's life, gradients go through GradientFill when the
// system has it.
#pragma once

#include "document/drawing/canvas.hpp"

#include <vector>

class GdiCanvas : public ICanvas
{
public:
  using GradientFn = int(__stdcall *)(void *dc, void *vertices, unsigned long nVertices, void *mesh,
                                      unsigned long nMesh, unsigned long mode);

  // Looks GradientFill up in the system's module on first use and remembers the answer, also when
  // it is missing.
  static GradientFn SystemGradientFill();
  // The same lookup in another module of the system folder, for a system without it.
  static GradientFn LookUpGradientFill(const char *module);

  // dc is the device context handle; the objects selected at construction come back at
  // destruction.
  explicit GdiCanvas(void *dc, GradientFn gradient = SystemGradientFill());
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas &) = delete;
  GdiCanvas &operator=(const GdiCanvas &) = delete;

  CanvasPen SelectPen(const CanvasPen &pen) override;
  CanvasBrush SelectBrush(const CanvasBrush &brush) override;
  bool SetTransparentBackground(bool transparent) override;
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void Polygon(const CanvasPoint *points, int32_t count) override;
  void Polyline(const CanvasPoint *points, int32_t count) override;
  void Text(int32_t x, int32_t y, const char *text, int32_t length) override;
  uint32_t GetPixel(int32_t x, int32_t y) override;
  bool GradientTriangles(const CanvasVertex *vertices, int32_t vertexCount, const uint32_t *indices,
                         int32_t triangleCount) override;

private:
  void *_dc;
  GradientFn _gradient;
  void *_originalPen, *_originalBrush;
  CanvasPen _pen;
  CanvasBrush _brush;
  std::vector<std::pair<CanvasPen, void *>> _pens;
  std::vector<std::pair<CanvasBrush, void *>> _brushes;
};
