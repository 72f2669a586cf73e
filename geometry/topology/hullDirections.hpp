// Opposite directions among unit vectors from one point, for the convex hull's search for
// points between two others.
#pragma once

#include "geometry/topology/hullShared.hpp"

namespace HullParts
{
// True when the cosine of the angle between u and w, as the vector library computes
// it, is -0.999 or less: the corner point lies between the two others.
inline bool Opposite(const Vector3P &u, const Vector3P &w) { return u.CosAngle(w) <= -0.999f; }

// Unit directions, sorted into cells of a grid on the unit cube, for the pairs among
// them that may pass the float test: such a pair has |d1 + d2| <= 0.047 (cos <= -0.9989,
// the float test's cosine being within 1e-6 of the exact one), so a partner for a
// direction lies in the block of cells within 0.05 of its opposite. Such a pair has
// one direction with x > -0.05, so only those look. Seen from a point off the middle
// of the others, most cells have no filled cell opposite: their directions are left
// out whole. The cells are stamped with the round that filled them, so that a round
// costs what its filled cells do, not the whole grid.
class OppositeDirections
{
  static constexpr double Reach = 0.05;
  static constexpr double Cell = 0.1; // twice the reach: two cells a side cover it
  static constexpr int32_t Cells = 20; // 20 cells of 0.1 cover [-1, 1]
  struct Direction
  {
    float x, y, z;
    int32_t id;
  };
  struct Slot
  {
    uint32_t round = 0;
    int32_t count = 0, begin = 0, fill = 0;
  };
  std::vector<Direction> _added, _sorted;
  std::vector<int32_t> _cellOf, _filled;
  // Made at the first round: many searches never need one.
  std::vector<Slot> _slots;
  uint32_t _round = 0;

  static int32_t CellOf(double v) { return std::clamp(int32_t((v + 1.0) / Cell), 0, Cells - 1); }
  static int32_t Key(int32_t x, int32_t y, int32_t z) { return (x * Cells + y) * Cells + z; }
  bool Filled(int32_t cell) const { return _slots[size_t(cell)].round == _round; }

public:
  void Clear()
  {
    _added.clear(), _cellOf.clear(), _filled.clear();
    if (_slots.empty()) _slots.resize(size_t(Cells * Cells * Cells));
    if (++_round == 0) // wrapped: no stamp may match a later round
    {
      for (Slot &slot : _slots) slot.round = 0;
      _round = 1;
    }
  }
  void Add(double x, double y, double z, int32_t id)
  {
    _added.push_back({float(x), float(y), float(z), id});
    int32_t cell = Key(CellOf(x), CellOf(y), CellOf(z));
    _cellOf.push_back(cell);
    Slot &slot = _slots[size_t(cell)];
    if (slot.round != _round) slot = Slot{_round, 0, 0, 0}, _filled.push_back(cell);
    ++slot.count;
  }

  // Calls test(a, b) for the pairs of directions that may pass, until it returns true;
  // true then.
  template <class Test>
  bool Find(Test &&test)
  {
    // A cell is paired when some filled cell lies within the reach of the opposite of
    // its directions; both cells of a pair that may pass are, and only their
    // directions are sorted and looked at. The others keep no directions.
    auto range = [](int32_t k, int32_t &first, int32_t &last) {
      double lo = -1.0 + Cell * k; // the cell's values lie in [lo, lo + Cell]
      first = CellOf(-(lo + Cell) - Reach), last = CellOf(-lo + Reach);
    };
    int32_t total = 0;
    for (int32_t cell : _filled)
    {
      int32_t x0, x1, y0, y1, z0, z1;
      range(cell / (Cells * Cells), x0, x1), range(cell / Cells % Cells, y0, y1), range(cell % Cells, z0, z1);
      bool paired = false;
      for (int32_t gx = x0; gx <= x1 && !paired; ++gx)
        for (int32_t gy = y0; gy <= y1 && !paired; ++gy)
          for (int32_t gz = z0; gz <= z1 && !paired; ++gz) paired = Filled(Key(gx, gy, gz));
      Slot &slot = _slots[size_t(cell)];
      if (!paired) slot.count = 0;
      slot.begin = slot.fill = total;
      total += slot.count;
    }
    if (total == 0) return false;
    _sorted.resize(size_t(total));
    for (size_t a = 0; a < _added.size(); ++a)
    {
      Slot &slot = _slots[size_t(_cellOf[a])];
      if (slot.count > 0) _sorted[size_t(slot.fill++)] = _added[a];
    }
    for (const Direction &d : _sorted)
    {
      if (d.x <= -Reach) continue;
      int32_t x0 = CellOf(-d.x - Reach), x1 = CellOf(-d.x + Reach), y0 = CellOf(-d.y - Reach),
              y1 = CellOf(-d.y + Reach), z0 = CellOf(-d.z - Reach), z1 = CellOf(-d.z + Reach);
      for (int32_t gx = x0; gx <= x1; ++gx)
        for (int32_t gy = y0; gy <= y1; ++gy)
          for (int32_t gz = z0; gz <= z1; ++gz)
          {
            int32_t cell = Key(gx, gy, gz);
            if (!Filled(cell)) continue;
            const Slot &slot = _slots[size_t(cell)];
            for (int32_t k = slot.begin; k < slot.begin + slot.count; ++k)
            {
              const Direction &e = _sorted[size_t(k)];
              if (d.x * e.x + d.y * e.y + d.z * e.z > -0.9989f || e.id == d.id) continue;
              if (test(d.id, e.id)) return true;
            }
          }
    }
    return false;
  }
};
} // namespace HullParts
