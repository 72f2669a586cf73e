// The docking rectangles of the main frame's bars.
#include "shell/frame/frameLayout.hpp"

#include <cstdlib>

BarRect DockRectNextTo(const BarRect &reference, const BarRect &bar, int32_t a, int32_t b)
{
  BarRect rect = reference;
  // With a reference 100 wide at left 0, a = 1 puts the new left edge at 110, a gap of 10.
  int32_t dx = a * (reference.Width() + 10);
  int32_t dy = b * (reference.Height() + 10);
  rect.left += dx;
  rect.top += dy;
  rect.bottom = rect.top + bar.Height();
  rect.right = rect.left;
  return rect;
}

BarRect DockRectAtRowEnd(const BarRect &reference, int32_t frameRight)
{
  BarRect rect = reference;
  rect.left = frameRight - 10;
  rect.right = frameRight;
  return rect;
}

bool StateBarTarget(const BarRect &bar, const BarRect &client, BarRect &target)
{
  target.left = client.right - bar.Width();
  target.top = client.top;
  target.right = client.right;
  target.bottom = client.top + bar.Height();
  // The target is filled in either way; a left edge 5 pixels off gives false, 6 gives true.
  return std::abs(target.left - bar.left) > 5;
}
