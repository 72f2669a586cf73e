// The memoised cofactor expansion and the LU factorisation behind Determinant.
#include "base/Math/determinant.hpp"

#include "base/BTree/bTree.hpp"
#include "base/Debugging/diag.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// A minor: rows row..n-1 of the matrix and the columns not in the mask. The memo orders
// minors by the row (signed) and then by the mask words from word 0 up (unsigned).
template <int32_t W>
struct MinorState
{
  // A minor is square only while the mask holds exactly as many set bits as this row number,
  // because each row passed has used one column.
  int32_t row = 0;
  uint32_t mask[W] = {};
  double value = 0;

  // The value takes no part, so a state whose value is not computed yet can serve as the search
  // key.
  bool operator<(const MinorState &other) const
  {
    if (row != other.row) return row < other.row;
    for (int32_t i = 0; i < W; ++i)
      if (mask[i] != other.mask[i]) return mask[i] < other.mask[i];
    return false;
  }
  bool Uses(int32_t column) const { return (mask[column >> 5] >> (column & 31)) & 1u; }
  // The same call marks and unmarks a column: column 37 toggles bit 5 of word 1.
  void Flip(int32_t column) { mask[column >> 5] ^= 1u << (column & 31); }
};

template <int32_t W>
struct Expansion
{
  const float *matrix;
  int32_t n;
  BTree<MinorState<W>> memo;
  DeterminantStats *stats;

  void Count(const MinorState<W> &state)
  {
    if (!stats) return;
    ++stats->minors;
    uint64_t low = state.mask[0];
    if constexpr (W > 1) low |= uint64_t(state.mask[1]) << 32;
    stats->usedColumns |= low;
  }

  // Needs exactly state.row columns marked as used; writes state.value and leaves the row and mask
  // as it found them. For the rows (1, 2) and (3, 4), column 0 gives +1 * 4 and column 1 gives -2
  // * 3, so the value is -2 and two minors are counted.
  void DeterminantMinor(MinorState<W> &state)
  {
    int32_t r = state.row;
    const float *row = matrix + int64_t(r) * n;
    if (r == n - 1)
    {
      // In the last row n - 1 columns are used, so one free column exists and the search needs no
      // bound.
      int32_t c = 0;
      while (state.Uses(c)) ++c;
      state.value = row[c];
      return;
    }
    double sum = 0;
    double sign = 1;
    // The state doubles as the memo key of each sub-minor: the next row, with column c flipped in
    // for the lookup and out again afterwards.
    state.row = r + 1;
    for (int32_t c = 0; c < n; ++c)
    {
      if (state.Uses(c)) continue;
      double d = row[c];
      if (d != 0)
      {
        state.Flip(c);
        double minor;
        if (const MinorState<W> *known = memo.Find(state))
          minor = known->value;
        else
        {
          // The recursion fills a copy, which enters the memo only once its value is final.
          MinorState<W> sub = state;
          DeterminantMinor(sub);
          Count(sub);
          memo.Insert(sub);
          minor = sub.value;
        }
        state.Flip(c);
        sum += sign * d * minor;
      }
      // The sign follows the position among the free columns: a used column does not change it, a
      // zero entry does.
      sign = -sign;
    }
    state.row = r;
    state.value = sum;
  }
};

template <int32_t W>
double Expand(const float *matrix, int32_t n, DeterminantStats *stats)
{
  Expansion<W> expansion{matrix, n, {}, stats};
  MinorState<W> whole;
  expansion.DeterminantMinor(whole);
  return whole.value;
}
} // namespace

double DeterminantByMinorsWide(const float *matrix, int32_t n, int32_t maskWords, DeterminantStats *stats)
{
  DiagAssert(n >= 1 && n <= 32 * maskWords);
  switch (maskWords)
  {
  case 1: return Expand<1>(matrix, n, stats);
  case 2: return Expand<2>(matrix, n, stats);
  case 4: return Expand<4>(matrix, n, stats);
  case 8: return Expand<8>(matrix, n, stats);
  }
  DiagFatal("DeterminantByMinorsWide: the mask is 1, 2, 4 or 8 words wide");
  return 0;
}

double DeterminantByMinors(const float *matrix, int32_t n, DeterminantStats *stats)
{
  DiagAssert(n >= 1 && n <= DeterminantMaxSize);
  int32_t words = n <= 32 ? 1 : n <= 64 ? 2 : n <= 128 ? 4 : 8;
  return DeterminantByMinorsWide(matrix, n, words, stats);
}

double DeterminantLU(const float *matrix, int32_t n)
{
  if (n < 1) return 0;
  std::vector<double> a(size_t(n) * size_t(n));
  for (size_t i = 0; i < a.size(); ++i) a[i] = matrix[i];
  double det = 1;
  for (int32_t k = 0; k < n; ++k)
  {
    int32_t pivot = k;
    double best = std::fabs(a[size_t(k) * n + k]);
    for (int32_t i = k + 1; i < n; ++i)
    {
      double v = std::fabs(a[size_t(i) * n + k]);
      if (v > best)
      {
        best = v;
        pivot = i;
      }
    }
    // No usable pivot is left in this column, so the matrix is singular; returning here also
    // avoids dividing by 0.
    if (best == 0) return 0;
    if (pivot != k)
    {
      for (int32_t j = 0; j < n; ++j) std::swap(a[size_t(k) * n + j], a[size_t(pivot) * n + j]);
      // Each exchange of two rows negates the determinant.
      det = -det;
    }
    double p = a[size_t(k) * n + k];
    det *= p;
    for (int32_t i = k + 1; i < n; ++i)
    {
      double f = a[size_t(i) * n + k] / p;
      if (f == 0) continue;
      // Column k below the pivot is left unreduced, since no later step uses it.
      for (int32_t j = k + 1; j < n; ++j) a[size_t(i) * n + j] -= f * a[size_t(k) * n + j];
    }
  }
  return det;
}

double Determinant(const float *matrix, int32_t n)
{
  if (n < 1) return 0;
  if (n <= DeterminantMemoLimit) return DeterminantByMinors(matrix, n);
  return DeterminantLU(matrix, n);
}

double Determinant6x6(const float matrix[36])
{
  return Expand<1>(matrix, 6, nullptr);
}
