/*
 * Fills two tables from an ISAAC generator and turns their entries into triangular draws and
 * interleaved bit patterns. Both constructors go through Fill, which sets the counter and both
 * tables. Triangular advances that shared counter, while Bits2 and Bits3 only read table A, so
 * equal arguments give equal results.
 */
#include "base/Math/randomTables.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Math/isaac.hpp"

// GRandomTables is built among the start-up steps of the program's globals unit
// (base/Common/startupStep81.inl).

void FillRandomTable(int16_t *table, int32_t count, uint32_t seed)
{
  QTIsaac<8, unsigned> generator;
  generator.Seed(seed, 0, 0, nullptr);
  for (int32_t i = 0; i < count; ++i) table[i] = int16_t(generator.Rand() & 0x7FFF);
}

RandomTables::RandomTables()
{
  // One reading of the tick value, so that the counter and the seed agree.
  int32_t seed = DiagGetTickValue();
  // Added as unsigned, so that a large seed wraps instead of overflowing.
  Fill(int32_t(uint32_t(seed) + CounterStart), seed);
}

RandomTables::RandomTables(int32_t counter, int32_t seedA)
{
  Fill(counter, seedA);
}

void RandomTables::Fill(int32_t counter, int32_t seedA)
{
  _counter.store(counter, std::memory_order_relaxed);
  FillRandomTable(_tableA, TableSize, uint32_t(seedA));
  FillRandomTable(_tableB, TableSize, SeedB);
}

float RandomTables::Triangular(float low, float middle, float high)
{
  float t = (Next() + Next() + Next() + Next()) * 0.25f;
  // With 0, 10 and 30, a mean of 0.75 gives 10 + 20 * 0.5 = 20.
  if (t < 0.5f) return low + (middle - low) * (2 * t);
  return middle + (high - middle) * (2 * t - 1);
}

int32_t RandomTables::Bits2(int32_t x, int32_t y) const
{
  int32_t vx = ValueAt(x), vy = ValueAt(y);
  int32_t bits = 0;
  for (int k = 0; k < 6; ++k)
  {
    // Low bits land highest: values 1 and 2 give 2048 + 256 = 2304.
    bits |= ((vx >> k) & 1) << (11 - 2 * k);
    bits |= ((vy >> k) & 1) << (10 - 2 * k);
  }
  return bits;
}

int32_t RandomTables::Bits3(int32_t x, int32_t y, int32_t z) const
{
  int32_t vx = ValueAt(x), vy = ValueAt(y), vz = ValueAt(z);
  int32_t bits = 0;
  for (int k = 0; k < 4; ++k)
  {
    bits |= ((vy >> k) & 1) << (11 - 3 * k);
    bits |= ((vz >> k) & 1) << (10 - 3 * k);
    bits |= ((vx >> k) & 1) << (9 - 3 * k);
  }
  return bits;
}
