// Determinants by cofactor expansion with remembered minors and by LU factorisation, and
// the linear solver over them.
#include "script/Model/linearSolve.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

namespace LinearSolve
{
long double ExpansionDeterminant(const float *a, int32_t n)
{
  if (n <= 0) return 1;
  // Minor of every column set, the set as a bit mask: a set without column j is a
  // smaller number, so counting up finds each smaller minor made.
  const uint32_t full = (uint32_t(1) << n) - 1;
  std::vector<long double> minors(size_t(full) + 1);
  minors[0] = 1;
  for (uint32_t set = 1; set <= full; ++set)
  {
    const float *row = a + size_t(n - std::popcount(set)) * size_t(n);
    long double sum = 0;
    bool negative = false;
    for (uint32_t rest = set; rest; rest &= rest - 1)
    {
      int32_t column = std::countr_zero(rest);
      long double term = (long double)row[column] * minors[set & ~(uint32_t(1) << column)];
      sum += negative ? -term : term;
      negative = !negative;
    }
    minors[set] = sum;
  }
  return minors[full];
}

namespace
{
// Factors the n x n matrix m (row by row) in place into L (unit lower, below the
// diagonal) and U, exchanging rows for the largest pivot; order[i] is the source row of
// row i. The determinant, 0 as soon as a column has no non-zero pivot.
long double Factor(long double *m, int32_t n, int32_t *order)
{
  long double det = 1;
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  for (int32_t k = 0; k < n; ++k)
  {
    int32_t pivot = k;
    long double best = std::fabs(m[size_t(k) * n + k]);
    for (int32_t r = k + 1; r < n; ++r)
    {
      long double size = std::fabs(m[size_t(r) * n + k]);
      if (size > best) best = size, pivot = r;
    }
    if (best == 0) return 0;
    long double *top = m + size_t(k) * n;
    if (pivot != k)
    {
      std::swap_ranges(top, top + n, m + size_t(pivot) * n);
      std::swap(order[k], order[pivot]);
      det = -det;
    }
    const long double divisor = top[k];
    det *= divisor;
    for (int32_t r = k + 1; r < n; ++r)
    {
      long double *row = m + size_t(r) * n;
      const long double factor = row[k] / divisor;
      row[k] = factor;
      for (int32_t c = k + 1; c < n; ++c) row[c] -= factor * top[c];
    }
  }
  return det;
}

std::vector<long double> Widened(const float *a, int32_t n)
{
  return std::vector<long double>(a, a + size_t(n) * size_t(n));
}
} // namespace

long double LUDeterminant(const float *a, int32_t n)
{
  if (n <= 0) return 1;
  std::vector<long double> m = Widened(a, n);
  std::vector<int32_t> order(static_cast<size_t>(n));
  return Factor(m.data(), n, order.data());
}

long double Determinant(const float *a, int32_t n)
{
  if (n <= 0) return 0;
  return n <= MaxExpansionSize ? ExpansionDeterminant(a, n) : LUDeterminant(a, n);
}

bool Solve(const float *a, int32_t n, const float *rhs, float *x)
{
  if (n <= 0) return true;
  if (n <= MaxExpansionSize)
  {
    long double det = ExpansionDeterminant(a, n);
    if (det == 0) return false;
    std::vector<float> work(a, a + size_t(n) * size_t(n));
    std::vector<float> result(static_cast<size_t>(n));
    for (int32_t h = 0; h < n; ++h)
    {
      for (int32_t r = 0; r < n; ++r) work[size_t(r) * n + h] = rhs[r];
      result[size_t(h)] = float(ExpansionDeterminant(work.data(), n) / det);
      for (int32_t r = 0; r < n; ++r) work[size_t(r) * n + h] = a[size_t(r) * n + h];
    }
    std::copy(result.begin(), result.end(), x);
    return true;
  }
  std::vector<long double> m = Widened(a, n);
  std::vector<int32_t> order(static_cast<size_t>(n));
  if (Factor(m.data(), n, order.data()) == 0) return false;
  // L y = P rhs, then U x = y.
  std::vector<long double> y(static_cast<size_t>(n));
  for (int32_t r = 0; r < n; ++r)
  {
    long double sum = rhs[order[r]];
    const long double *row = m.data() + size_t(r) * n;
    for (int32_t c = 0; c < r; ++c) sum -= row[c] * y[size_t(c)];
    y[size_t(r)] = sum;
  }
  for (int32_t r = n - 1; r >= 0; --r)
  {
    long double sum = y[size_t(r)];
    const long double *row = m.data() + size_t(r) * n;
    for (int32_t c = r + 1; c < n; ++c) sum -= row[c] * y[size_t(c)];
    y[size_t(r)] = sum / row[r];
  }
  for (int32_t r = 0; r < n; ++r) x[r] = float(y[size_t(r)]);
  return true;
}
} // namespace LinearSolve
