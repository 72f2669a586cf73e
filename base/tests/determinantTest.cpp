// The memoised cofactor expansion and the LU factorisation above it.
#include "base/Math/determinant.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Matrices here are stored row by row: entry (i, j) is at i * n + j.
std::vector<float> Identity(int32_t n)
{
  std::vector<float> m(size_t(n) * n, 0.0f);
  for (int32_t i = 0; i < n; ++i) m[size_t(i) * n + i] = 1.0f;
  return m;
}

// Entries in -1..1 from a small linear congruential generator, the same on every build.
std::vector<float> Random(int32_t n, uint32_t seed)
{
  std::vector<float> m(size_t(n) * n);
  for (float &x : m)
  {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits, 0 to 2^24 - 1, are shifted to -2^23 to 2^23 - 1 and divided by 2^23. Each
    // step is exact in a float: 0 gives -1, 2^23 gives 0, and 1 itself is not reached.
    x = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
  }
  return m;
}

void SwapRows(std::vector<float> &m, int32_t n, int32_t a, int32_t b)
{
  for (int32_t j = 0; j < n; ++j) std::swap(m[size_t(a) * n + j], m[size_t(b) * n + j]);
}
} // namespace

TEST(Determinant, OneByOneIsItsEntry)
{
  float m[1] = {-2.5f};
  EXPECT_EQ(DeterminantByMinors(m, 1), -2.5);
  EXPECT_EQ(Determinant(m, 1), -2.5);
}

TEST(Determinant, IdentityIsOneAndASwapOfRowsNegatesIt)
{
  std::vector<float> m = Identity(6);
  EXPECT_EQ(Determinant6x6(m.data()), 1.0);
  SwapRows(m, 6, 1, 4);
  EXPECT_EQ(Determinant6x6(m.data()), -1.0);
  EXPECT_EQ(DeterminantLU(m.data(), 6), -1.0);
}

TEST(Determinant, ThreeByThreeMatchesTheRuleOfSarrus)
{
  float m[9] = {2, -3, 1, 2, 0, -1, 1, 4, 5};
  // Expanded along the first row: 2 * 4 + 3 * 11 + 1 * 8 = 49.
  double expected = 2.0 * (0 * 5 - (-1) * 4) - (-3.0) * (2 * 5 - (-1) * 1) + 1.0 * (2 * 4 - 0 * 1);
  EXPECT_EQ(DeterminantByMinors(m, 3), expected);
  EXPECT_NEAR(DeterminantLU(m, 3), expected, 1e-12);
}

TEST(Determinant, AZeroColumnGivesZeroWithoutAnyMinorThroughIt)
{
  std::vector<float> m = Random(7, 11);
  for (int32_t i = 0; i < 7; ++i) m[size_t(i) * 7 + 3] = 0;
  DeterminantStats stats;
  EXPECT_EQ(DeterminantByMinors(m.data(), 7, &stats), 0.0);
  EXPECT_GT(stats.minors, 0);
  // Bit c stands for column c, so bit 3 must stay clear although other minors were computed.
  EXPECT_EQ(stats.usedColumns & (1u << 3), 0u) << "a minor used the zero column";
}

TEST(Determinant, EachMinorIsComputedOnce)
{
  // Every column subset of size 1..n-1 is one minor: 2^n - 2 of them.
  std::vector<float> m = Random(14, 5);
  DeterminantStats stats;
  double memo = DeterminantByMinors(m.data(), 14, &stats);
  // 2^14 - 2 = 16382: the empty set and the full set are left out.
  EXPECT_EQ(stats.minors, (int64_t(1) << 14) - 2);
  EXPECT_NEAR(memo, DeterminantLU(m.data(), 14), 1e-9 * std::fabs(memo));
}

TEST(Determinant, EveryMaskWidthGivesTheSameBits)
{
  std::vector<float> m = Random(6, 3);
  double one = Determinant6x6(m.data());
  for (int32_t words : {1, 2, 4, 8})
    EXPECT_EQ(DeterminantByMinorsWide(m.data(), 6, words), one) << words << " words";
  // A size that needs the two-word mask.
  std::vector<float> big = Identity(40);
  // Each row of the swapped identity has a single nonzero entry, so the expansion stays small
  // despite the 40 columns.
  SwapRows(big, 40, 0, 39);
  EXPECT_EQ(DeterminantByMinors(big.data(), 40), -1.0);
}

TEST(Determinant, SixBySixAgreesWithLU)
{
  for (uint32_t seed = 1; seed <= 20; ++seed)
  {
    std::vector<float> m = Random(6, seed);
    double memo = Determinant6x6(m.data());
    double lu = DeterminantLU(m.data(), 6);
    EXPECT_NEAR(memo, lu, 1e-12 * std::fabs(lu)) << "seed " << seed;
  }
}

TEST(Determinant, TwentyByTwentyByMinorsAgreesWithLU)
{
  // A band five entries wide: the zero entries skip their subtrees, so the sanitised test
  // stays short (the dense case is measured in the benchmark).
  const int32_t n = 20;
  std::vector<float> m = Random(n, 7);
  // Row 10 keeps columns 8 to 12, row 0 only columns 0 to 2.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (j < i - 2 || j > i + 2) m[size_t(i) * n + j] = 0;
  DeterminantStats stats;
  double memo = DeterminantByMinors(m.data(), n, &stats);
  double lu = DeterminantLU(m.data(), n);
  EXPECT_NEAR(memo, lu, 1e-9 * std::fabs(lu));
  EXPECT_LT(stats.minors, 2000) << "far below the 2^20 subsets of a dense matrix";
  // Exact equality, not a tolerance, is what tells the expansion from LU, whose rounding may
  // differ.
  EXPECT_EQ(Determinant(m.data(), n), memo) << "20 rows still expand by minors";
}

TEST(Determinant, ThirtyByThirtyGoesThroughLU)
{
  // An upper triangle with known diagonal, rows then swapped three times.
  const int32_t n = 30;
  std::vector<float> m = Random(n, 9);
  double expected = 1;
  for (int32_t i = 0; i < n; ++i)
  {
    // With zeros below the diagonal, the determinant is the product of the diagonal.
    for (int32_t j = 0; j < i; ++j) m[size_t(i) * n + j] = 0;
    // The diagonal cycles through 1, 1.25, 1.5, 1.75 and 2, all exact in a float and none of them
    // zero.
    float d = 1.0f + float(i % 5) * 0.25f;
    m[size_t(i) * n + i] = d;
    expected *= d;
  }
  SwapRows(m, n, 0, 29);
  SwapRows(m, n, 3, 7);
  SwapRows(m, n, 10, 11);
  // Three swaps flip the sign three times, hence the minus.
  EXPECT_NEAR(Determinant(m.data(), n), -expected, 1e-12 * expected);
}

TEST(Determinant, SingularMatricesGiveZero)
{
  std::vector<float> m = Random(8, 4);
  // Row 5 becomes a copy of row 2, which makes the determinant zero. Rounding may leave a small
  // remainder, hence the tolerance; the all-zero matrix below has nothing to round and must give
  // exactly 0.
  for (int32_t j = 0; j < 8; ++j) m[size_t(5) * 8 + j] = m[size_t(2) * 8 + j];
  EXPECT_NEAR(DeterminantLU(m.data(), 8), 0.0, 1e-6);
  EXPECT_NEAR(DeterminantByMinors(m.data(), 8), 0.0, 1e-6);
  float zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(DeterminantLU(zero, 2), 0.0);
  EXPECT_EQ(DeterminantByMinors(zero, 2), 0.0);
}
