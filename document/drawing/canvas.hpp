// The small 2D canvas the 3D drawing context draws through: pens, brushes, lines, markers,
// polygons, text, pixel read and gradient triangles, in integer device coordinates.
#pragma once

#include <cstdint>

// Colours are 0x00BBGGRR.
constexpr uint32_t CanvasRgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct CanvasPen
{
  enum Style : uint8_t { Solid = 0, Null = 5 };
  uint8_t style = Solid;
  int16_t width = 1;
  uint32_t colour = 0;
  bool operator==(const CanvasPen &) const = default;
};

struct CanvasBrush
{
  enum Kind : uint8_t { Solid, Null, DiagonalCross };
  uint8_t kind = Solid;
  uint32_t colour = 0xFFFFFF;
  bool operator==(const CanvasBrush &) const = default;
};

struct CanvasPoint
{
  int32_t x, y;
};

// One corner of a gradient triangle: position and 16-bit colour channels with alpha.
struct CanvasVertex
{
  int32_t x, y;
  uint16_t red, green, blue, alpha;
};

// Pens and brushes are values: a canvas keeps whatever device objects it needs behind
// them. Lines leave out their last pixel; rectangles and ellipses take the box
// (left, top, right, bottom) with right and bottom excluded, outlined with the pen and
// filled with the brush.
class ICanvas
{
public:
  virtual ~ICanvas() = default;

  // Each returns the previously selected one.
  virtual CanvasPen SelectPen(const CanvasPen &pen) = 0;
  virtual CanvasBrush SelectBrush(const CanvasBrush &brush) = 0;
  virtual bool SetTransparentBackground(bool transparent) = 0;

  virtual void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
  virtual void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void Polygon(const CanvasPoint *points, int32_t count) = 0;
  virtual void Polyline(const CanvasPoint *points, int32_t count) = 0;
  virtual void Text(int32_t x, int32_t y, const char *text, int32_t length) = 0;
  virtual uint32_t GetPixel(int32_t x, int32_t y) = 0;
  // Fills the triangles (three vertex indices each) with gradients; false when the canvas
  // has no gradient fill, in which case nothing is drawn.
  virtual bool GradientTriangles(const CanvasVertex *vertices, int32_t vertexCount, const uint32_t *indices,
                                 int32_t triangleCount) = 0;
};

// A canvas that draws nothing: what remains of a drawing is projection, clipping and
// sorting.
class NullCanvas : public ICanvas
{
  CanvasPen _pen;
  CanvasBrush _brush;

public:
  CanvasPen SelectPen(const CanvasPen &pen) override;
  CanvasBrush SelectBrush(const CanvasBrush &brush) override;
  bool SetTransparentBackground(bool) override { return false; }
  void Line(int32_t, int32_t, int32_t, int32_t) override {}
  void Rectangle(int32_t, int32_t, int32_t, int32_t) override {}
  void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
  void Polygon(const CanvasPoint *, int32_t) override {}
  void Polyline(const CanvasPoint *, int32_t) override {}
  void Text(int32_t, int32_t, const char *, int32_t) override {}
  uint32_t GetPixel(int32_t, int32_t) override { return 0; }
  bool GradientTriangles(const CanvasVertex *, int32_t, const uint32_t *, int32_t) override { return true; }
};
