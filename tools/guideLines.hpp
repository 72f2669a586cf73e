// The guide lines of a view: up to six horizontal and six vertical lines in window pixels
// that the view draws over the model and to which mouse points snap while tools drag.
#pragma once

#include "document/drawing/canvas.hpp"

#include <cstdint>

struct GuideLines
{
  static constexpr int32_t Count = 6;
  // Bits of Snap's answer and of Set's flags.
  static constexpr int32_t Horizontal = 1;
  static constexpr int32_t Vertical = 2;

  // The snapping reach in pixels.
  int32_t _snapDistance = 2;
  // y of the horizontal and x of the vertical lines; 0 is no line.
  int32_t _y[Count] = {};
  int32_t _x[Count] = {};
  CanvasPen _pen{CanvasPen::Solid, 1, CanvasRgb(255, 255, 0)};

  // Moves the point onto the nearest line of each axis closer than the snap distance.
  // Every position takes part, also those at 0 (no line is shown there, yet a point near
  // the window's edge snaps to it); the lower index wins a tie. Answers Vertical when x
  // snapped, Horizontal when y snapped; each index asked for gets the snapped line or -1.
  int32_t Snap(CanvasPoint &point, int32_t *horizontal = nullptr, int32_t *vertical = nullptr) const;
  // Draws the lines that are not at 0 across the clip box (0, 0)-(right, bottom) with the
  // pen, and selects the canvas's pen back afterwards.
  void Draw(ICanvas &canvas, int32_t clipRight, int32_t clipBottom) const;
  // Horizontal in flags sets _y[index] to value, Vertical sets _x[index]; a negative value
  // is stored as 0, which removes the line. An index outside 0-5 changes nothing.
  void Set(int32_t value, int32_t index, int32_t flags);
  // The positions and the snap distance of another record (not its pen): what a new view
  // copies from the active one.
  void CopyPositions(const GuideLines &other);
};
