#pragma once
// The rectangles the main frame docks its bars into: beside or below another bar on the
// first start, at the right end of a bar's row, and the document-state bar kept at the
// top right of the client. Screen coordinates; right and bottom are exclusive.

#include <cstdint>

struct BarRect
{
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const BarRect &) const = default;
};

// The zero-width rectangle that docks a bar of the given rectangle next to a reference
// bar: the reference moved by a x (its width + 10) and b x (its height + 10), as tall as
// the bar. (0, 1) is below the reference, (1, 0) to its right.
BarRect DockRectNextTo(const BarRect &reference, const BarRect &bar, int32_t a, int32_t b);
// The reference bar's rectangle with its horizontal extent moved to the last 10 pixels
// before the frame's right edge: the end of the reference's row.
BarRect DockRectAtRowEnd(const BarRect &reference, int32_t frameRight);
// Where the document-state bar belongs: flush with the top right corner of the client.
// False when it is within 5 pixels of there already (it is not moved then).
bool StateBarTarget(const BarRect &bar, const BarRect &client, BarRect &target);
