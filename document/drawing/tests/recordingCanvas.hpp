// A canvas that records what is drawn, with the pen and brush each call was made with.
#pragma once

#include "document/drawing/canvas.hpp"

#include <string>
#include <vector>

// Keeps drawing calls in memory so that tests can check them without a screen. Shape, text and
// gradient calls go through Add, which appends one CanvasOp with a copy of the pen and brush
// selected at that moment; text and gradient calls then complete the entry just appended. Tests
// read ops in call order or filter it by kind with Of. The canvas never empties ops itself.
struct CanvasOp
{
  enum Kind { Line, Rect, Ellipse, Polygon, Polyline, Text, Gradient } kind;
  // Two ends for a line, the left-top and right-bottom corners for a rectangle or ellipse, the
  // position for a text, and empty for a gradient.
  std::vector<CanvasPoint> points;
  CanvasPen pen;
  CanvasBrush brush;
  std::string text;
  std::vector<CanvasVertex> vertices;
  std::vector<uint32_t> indices;
};

class RecordingCanvas : public ICanvas
{
public:
  std::vector<CanvasOp> ops;
  CanvasPen pen;
  CanvasBrush brush;
  bool transparent = false;
  // When false, GradientTriangles records nothing and returns false, so a test can drive a
  // caller's path without gradients.
  bool hasGradient = true;
  uint32_t pixel = 0x123456;

  CanvasPen SelectPen(const CanvasPen &p) override
  {
    CanvasPen old = pen;
    pen = p;
    return old;
  }
  CanvasBrush SelectBrush(const CanvasBrush &b) override
  {
    CanvasBrush old = brush;
    brush = b;
    return old;
  }
  bool SetTransparentBackground(bool t) override
  {
    bool old = transparent;
    transparent = t;
    return old;
  }
  // The initialiser follows the field order of CanvasOp, with text, vertices and indices left
  // empty; reordering the fields means changing this line too.
  void Add(CanvasOp::Kind kind, std::vector<CanvasPoint> pts) { ops.push_back({kind, std::move(pts), pen, brush, {}, {}, {}}); }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override { Add(CanvasOp::Line, {{x0, y0}, {x1, y1}}); }
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override { Add(CanvasOp::Rect, {{l, t}, {r, b}}); }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override { Add(CanvasOp::Ellipse, {{l, t}, {r, b}}); }
  void Polygon(const CanvasPoint *p, int32_t n) override { Add(CanvasOp::Polygon, {p, p + n}); }
  void Polyline(const CanvasPoint *p, int32_t n) override { Add(CanvasOp::Polyline, {p, p + n}); }
  void Text(int32_t x, int32_t y, const char *s, int32_t n) override
  {
    Add(CanvasOp::Text, {{x, y}});
    ops.back().text.assign(s, size_t(n));
  }
  uint32_t GetPixel(int32_t, int32_t) override { return pixel; }
  bool GradientTriangles(const CanvasVertex *v, int32_t nv, const uint32_t *idx, int32_t nt) override
  {
    if (!hasGradient) return false;
    Add(CanvasOp::Gradient, {});
    ops.back().vertices.assign(v, v + nv);
    // Each triangle takes three indices, so two triangles copy six.
    ops.back().indices.assign(idx, idx + 3 * nt);
    return true;
  }
  // Returns copies, which stay valid after ops is cleared.
  std::vector<CanvasOp> Of(CanvasOp::Kind kind) const
  {
    std::vector<CanvasOp> out;
    for (const CanvasOp &op : ops)
      if (op.kind == kind) out.push_back(op);
    return out;
  }
};
