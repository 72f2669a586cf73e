// The canvas over a Windows device context (windows build only): pens and brushes become
// GDI objects kept for the canvas's life, gradients go through the class library's
// GradientFill when the system has it. It brings in the system headers, which define
// near and far as macros: include it after the math headers.
#pragma once

#include "document/drawing/canvas.hpp"
#include "classlib/dc.hpp"

#include <vector>

class GdiCanvas : public ICanvas
{
public:
  // The objects selected in dc at construction come back at destruction.
  explicit GdiCanvas(HDC dc);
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
  // Keeps the first pen and brush it displaced, and puts them back.
  CDC _dc;
  CanvasPen _pen;
  CanvasBrush _brush;
  std::vector<std::pair<CanvasPen, HGDIOBJ>> _pens;
  std::vector<std::pair<CanvasBrush, HGDIOBJ>> _brushes;
};
