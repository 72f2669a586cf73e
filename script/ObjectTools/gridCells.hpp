#pragma once
// Cells of a uniform grid over positions, for the object tools' near-neighbour searches:
// two positions closer than the cell size lie in the same or neighbouring cells. Searches
// take cells a quarter wider than their distance, so that rounding never puts two positions
// at that distance two cells apart.

#include "base/Math/math3dP.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The cell size of a search for positions within the distance.
inline constexpr double GridCellFor(double distance) { return distance * 1.25; }

struct GridCell
{
  int64_t x, y, z;
  bool operator==(const GridCell &o) const { return x == o.x && y == o.y && z == o.z; }
  GridCell Moved(int64_t dx, int64_t dy, int64_t dz) const { return GridCell{x + dx, y + dy, z + dz}; }
};

struct GridCellHash
{
  size_t operator()(const GridCell &c) const
  {
    uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= uint64_t(c.z) * 0x165667B19E3779F9ull + (h >> 31);
    return size_t(h);
  }
};

// The cell of the position; false for a position off the finite space, which is near no
// other. Coordinates beyond the integer range share the outermost cells.
inline bool GridCellOf(const Vector3P &v, double size, GridCell &cell)
{
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  auto along = [size](float c) { return int64_t(std::floor(std::clamp(double(c) / size, -1e15, 1e15))); };
  cell = GridCell{along(v.x), along(v.y), along(v.z)};
  return true;
}

// Calls visit(cell) for the 27 cells around and including the cell.
template <class Visit>
void ForEachNeighbourCell(const GridCell &cell, Visit &&visit)
{
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dz = -1; dz <= 1; ++dz) visit(cell.Moved(dx, dy, dz));
}
