#pragma once
// The square matrices the determinant benchmarks share: entries uniform in -1..1 from a
// generator seeded by the size, so every run measures the same matrices.

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<float> RandomMatrix(int32_t n)
{
  std::mt19937 random{uint32_t(n)};
  std::uniform_real_distribution<float> pick(-1, 1);
  std::vector<float> a(size_t(n) * size_t(n));
  for (float &x : a) x = pick(random);
  return a;
}
