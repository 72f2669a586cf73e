#pragma once

#include <atomic>
#include <cstdint>

// The process-wide random source: two tables of 32768 15-bit values filled once from
// the ISAAC generator, and a counter that walks through the second table. A draw is one
// table read and one multiplication, and for given seeds every run draws the same
// numbers.
class RandomTables
{
public:
  static constexpr int32_t TableSize = 32768;
  static constexpr int32_t IndexMask = TableSize - 1;
  // The seed of table B, the same in every run.
  static constexpr uint32_t SeedB = 120;
  // How far ahead of table A's seed the counter starts.
  static constexpr int32_t CounterStart = 3256;

  // Seeds table A with the application's tick value and starts the counter 3256 after
  // it.
  RandomTables();
  RandomTables(int32_t counter, int32_t seedA);

  // A float in [0, 1): the next entry of table B times 2^-15. Any thread may draw; the
  // counter moves by one atomic increment per draw.
  float Next()
  {
    int32_t at = _counter.fetch_add(1, std::memory_order_relaxed);
    return _tableB[at & IndexMask] * (1.0f / TableSize);
  }
  // Uniform in [centre - halfWidth, centre + halfWidth).
  float Range(float centre, float halfWidth) { return Next() * 2 * halfWidth + (centre - halfWidth); }
  // Triangular between low and high with its peak at middle, from the mean of four
  // draws.
  float Triangular(float low, float middle, float high);

  int32_t ValueAt(int32_t index) const { return _tableA[index & IndexMask]; }
  float FloatAt(int32_t index) const { return _tableB[ValueAt(index)] * (1.0f / TableSize); }
  // 12 bits interleaving the low six bits of the table A values at x and y: X0 Y0 X1 Y1
  // ... X5 Y5 from bit 11 down.
  int32_t Bits2(int32_t x, int32_t y) const;
  // 12 bits interleaving the low four bits of the table A values at x, y and z: Y0 Z0
  // X0 Y1 Z1 X1 ... Y3 Z3 X3 from bit 11 down.
  int32_t Bits3(int32_t x, int32_t y, int32_t z) const;

  RandomTables(const RandomTables &) = delete;
  RandomTables &operator=(const RandomTables &) = delete;

private:
  void Fill(int32_t counter, int32_t seedA);

  std::atomic<int32_t> _counter{0};
  int16_t _tableA[TableSize];
  int16_t _tableB[TableSize];
};

// Fills a table with the first draws of an ISAAC generator whose first accumulator is
// the seed, each masked to 15 bits.
void FillRandomTable(int16_t *table, int32_t count, uint32_t seed);

// The program's random tables, built at start-up (step 81 of base/Common/startupStep.hpp)
// from the application object in force then: the default one, whose tick value is 0.
extern RandomTables GRandomTables;
