// What the weight dialogs show.
#include "tools/weights/weightRows.hpp"

#include "model/objectData.hpp"
#include "tools/props/propFields.hpp"
#include "tools/weights/spaceWarp.hpp"
#include "tools/weights/weightCommands.hpp"

#include <cmath>

// Prepares plain values for the weight dialogs: list rows built from the average weights of a
// level's named selections, a percentage read back from text, and the pixel rows of a curve.
std::vector<WeightRow> WeightRows(const ObjectData &level)
{
  std::vector<WeightRow> rows;
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
  {
    const NamedSelection *named = level.GetNamedSelConst(slot);
    if (!named) continue;
    long percent = std::lround(double(NamedAverageWeight(level, slot)) * 100);
    if (percent == 0) continue;
    rows.push_back({slot, FormatField("%2d", int32_t(percent)), named->Name()});
  }
  return rows;
}

bool ReadWeightPercent(const std::string &text, int32_t &percent)
{
  return ReadWholeField(text.substr(0, 3).c_str(), percent) && percent >= 0;
}

std::vector<int32_t> SpaceWarpCurveRows(int32_t width, int32_t height, int32_t start, int32_t end)
{
  std::vector<int32_t> rows;
  for (int32_t i = 0; i + 1 < width; ++i)
  {
    // The loop needs a width of at least 2, so the divisor is not zero.
    float y = SpaceWarpCurve(float(i) / float(width - 1), start, end);
    // Rows count downwards, hence 1 - y: with height 101, a y of 0.25 lands on row 75.
    rows.push_back(int32_t(std::lround(double(height - 1) * (1.0 - double(y)))));
  }
  return rows;
}
