// Determinants and linear systems: the expansion against a literal transcription of the
// specified routine (recursive, minors remembered in a map keyed by the set of columns in
// use), LU against plain Gaussian elimination, and the solver against its equations.
#include "script/Model/linearSolve.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// The specified routine as written: expand along the first row not yet used, over the
// columns still free in ascending order with alternating signs, remembering each minor
// by its set of free columns.
class LiteralDeterminant
{
  const float *_a;
  int32_t _n;
  std::map<std::string, long double> _minors;

  long double Minor(int32_t row, const std::bitset<256> &free)
  {
    if (row == _n) return 1;
    std::string key = free.to_string();
    auto found = _minors.find(key);
    if (found != _minors.end()) return found->second;
    long double sum = 0;
    int32_t position = 0;
    for (int32_t column = 0; column < _n; ++column)
    {
      if (!free[size_t(column)]) continue;
      std::bitset<256> rest = free;
      rest[size_t(column)] = false;
      long double term = (long double)_a[size_t(row) * _n + column] * Minor(row + 1, rest);
      sum += position++ % 2 ? -term : term;
    }
    _minors[key] = sum;
    return sum;
  }

public:
  LiteralDeterminant(const float *a, int32_t n) : _a(a), _n(n) {}
  long double Value()
  {
    std::bitset<256> all;
    for (int32_t i = 0; i < _n; ++i) all[size_t(i)] = true;
    return Minor(0, all);
  }
};

// Gaussian elimination in long double with the same pivot rule, written plainly.
long double GaussDeterminant(std::vector<std::vector<long double>> m)
{
  size_t n = m.size();
  long double det = 1;
  for (size_t k = 0; k < n; ++k)
  {
    size_t pivot = k;
    for (size_t r = k + 1; r < n; ++r)
      if (std::fabs(m[r][k]) > std::fabs(m[pivot][k])) pivot = r;
    if (m[pivot][k] == 0) return 0;
    if (pivot != k) std::swap(m[pivot], m[k]), det = -det;
    det *= m[k][k];
    for (size_t r = k + 1; r < n; ++r)
    {
      long double factor = m[r][k] / m[k][k];
      for (size_t c = k; c < n; ++c) m[r][c] -= factor * m[k][c];
    }
  }
  return det;
}

std::vector<float> RandomMatrix(std::mt19937 &random, int32_t n)
{
  std::uniform_int_distribution<int> pick(-1000, 1000);
  std::vector<float> a(size_t(n) * size_t(n));
  // Thousandths, so that products are inexact and the order of the sums shows.
  for (float &x : a) x = float(pick(random)) / 1000.0f;
  return a;
}

TEST(LinearSolve, ExpansionIsTheSpecifiedRoutineToTheBit)
{
  std::mt19937 random(17);
  for (int32_t n = 1; n <= LinearSolve::MaxExpansionSize; ++n)
    for (int trial = 0; trial < (n <= 8 ? 20 : 3); ++trial)
    {
      std::vector<float> a = RandomMatrix(random, n);
      long double expected = LiteralDeterminant(a.data(), n).Value();
      long double got = LinearSolve::Determinant(a.data(), n);
      EXPECT_EQ(std::memcmp(&expected, &got, 10), 0) << "n = " << n << ": " << double(expected) << " vs " << double(got);
      EXPECT_EQ(float(got), float(expected));
    }
}

TEST(LinearSolve, SmallCases)
{
  const float two[] = {1, 2, 3, 4};
  EXPECT_EQ(double(LinearSolve::Determinant(two, 2)), -2.0);
  const float singular[] = {1, 2, 2, 4};
  EXPECT_EQ(double(LinearSolve::Determinant(singular, 2)), 0.0);
  EXPECT_EQ(double(LinearSolve::Determinant(two, 0)), 0.0) << "an empty matrix";
  const float one[] = {-3.5f};
  EXPECT_EQ(double(LinearSolve::Determinant(one, 1)), -3.5);
}

TEST(LinearSolve, LUAgreesWithGaussianEliminationAboveTheExpansion)
{
  std::mt19937 random(5);
  for (int32_t n = LinearSolve::MaxExpansionSize + 1; n <= 64; ++n)
  {
    std::vector<float> a = RandomMatrix(random, n);
    std::vector<std::vector<long double>> rows(static_cast<size_t>(n), std::vector<long double>(static_cast<size_t>(n)));
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c) rows[size_t(r)][size_t(c)] = a[size_t(r) * n + c];
    long double expected = GaussDeterminant(rows);
    long double got = LinearSolve::Determinant(a.data(), n);
    EXPECT_LE(std::fabs(double((got - expected) / expected)), 1e-5) << "n = " << n;
  }
}

TEST(LinearSolve, AThirtyByThirtyMatrixTakesNoExponentialTime)
{
  // The expansion would remember 2^30 minors; LU takes a few thousand steps.
  std::mt19937 random(30);
  std::vector<float> a = RandomMatrix(random, 30);
  EXPECT_NE(double(LinearSolve::Determinant(a.data(), 30)), 0.0);
  std::vector<float> b(30, 1.0f), x(30);
  EXPECT_TRUE(LinearSolve::Solve(a.data(), 30, b.data(), x.data()));
}

TEST(LinearSolve, SolutionsSatisfyTheirEquations)
{
  std::mt19937 random(9);
  for (int32_t n : {1, 2, 5, 12, 13, 40, 256})
  {
    std::vector<float> a = RandomMatrix(random, n);
    // Diagonally dominant, so that the solution is well conditioned.
    for (int32_t i = 0; i < n; ++i) a[size_t(i) * n + i] += float(n);
    std::vector<float> b(static_cast<size_t>(n)), x(static_cast<size_t>(n), -99.0f);
    for (int32_t i = 0; i < n; ++i) b[size_t(i)] = float(i % 7) - 3;
    ASSERT_TRUE(LinearSolve::Solve(a.data(), n, b.data(), x.data())) << n;
    for (int32_t r = 0; r < n; ++r)
    {
      double sum = 0;
      for (int32_t c = 0; c < n; ++c) sum += double(a[size_t(r) * n + c]) * x[size_t(c)];
      EXPECT_NEAR(sum, b[size_t(r)], 1e-4) << "n = " << n << ", row " << r;
    }
  }
}

TEST(LinearSolve, SingularSystemsHaveNoSolution)
{
  const float small[] = {1, 2, 2, 4};
  const float rhs[] = {5, 6};
  float x[2] = {7, 7};
  EXPECT_FALSE(LinearSolve::Solve(small, 2, rhs, x));
  EXPECT_EQ(x[0], 7) << "left as it was";
  // Above the expansion: two equal rows.
  const int32_t n = 20;
  std::mt19937 random(3);
  std::vector<float> a = RandomMatrix(random, n);
  for (int32_t c = 0; c < n; ++c) a[size_t(n) + c] = a[size_t(c)];
  std::vector<float> b(static_cast<size_t>(n), 1.0f), y(static_cast<size_t>(n));
  EXPECT_FALSE(LinearSolve::Solve(a.data(), n, b.data(), y.data()));
}
} // namespace
