#pragma once
// What the weight dialogs show, without their windows: the rows of the weights dialog
// and the pixels of the space-warp curve.

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// A row of the weights dialog: the named selection's slot, its average weight in whole
// percent ("%2d") and its name.
struct WeightRow
{
  int32_t slot;
  std::string percent;
  std::string name;
};
// One row per named selection whose rounded average percentage is not 0, in slot order.
std::vector<WeightRow> WeightRows(const ObjectData &level);
// A row's text as OK reads it: its first three characters as a whole number of at least
// 0; false for anything else ("That weight is not valid").
bool ReadWeightPercent(const std::string &text, int32_t &percent);

// The row of the curve's black pixel in each column 0 to width - 2 of a box of that size:
// round((height - 1) * (1 - curve(i / (width - 1)))).
std::vector<int32_t> SpaceWarpCurveRows(int32_t width, int32_t height, int32_t start, int32_t end);
