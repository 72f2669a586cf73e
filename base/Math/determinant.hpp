// Determinants of small square matrices of floats: the exact cofactor expansion with every
// minor remembered (the UV editor's affine solves and the scripts' "determinant"), and a
// pivoting LU factorisation for the sizes where remembering every column subset would
// exhaust memory and time.
#pragma once

#include <cstdint>

// What one expansion did, for the tests and the benchmarks.
struct DeterminantStats
{
  // Minors computed (each once: later uses come from the memo).
  int64_t minors = 0;
  // Union of the column masks of the computed minors, columns 0..63.
  uint64_t usedColumns = 0;
};

// Sizes up to this one are expanded by minors; larger ones go through LU.
constexpr int32_t DeterminantMemoLimit = 20;
// The largest size any variant of the expansion can hold (the column mask's width).
constexpr int32_t DeterminantMaxSize = 256;

// The determinant of the n x n row-major matrix by cofactor expansion along the rows, every
// minor (keyed by its first row and its set of used columns) computed once; products and sums
// in double, zero entries skipping their whole subtree. The mask is 1, 2, 4 or 8 words wide,
// the smallest that holds n columns. 1 <= n <= DeterminantMaxSize; the work grows as n 2^n,
// so callers keep n small (Determinant below does).
double DeterminantByMinors(const float *matrix, int32_t n, DeterminantStats *stats = nullptr);

// The same expansion with a mask of the given width (1, 2, 4 or 8 words), n <= 32 x words.
double DeterminantByMinorsWide(const float *matrix, int32_t n, int32_t maskWords, DeterminantStats *stats = nullptr);

// The determinant by LU factorisation with partial pivoting, in double. Agrees with the
// expansion up to rounding (the last bits differ).
double DeterminantLU(const float *matrix, int32_t n);

// The expansion up to DeterminantMemoLimit, LU above. 0 for n < 1.
double Determinant(const float *matrix, int32_t n);

// The expansion of a 6 x 6 matrix with the one-word mask.
double Determinant6x6(const float matrix[36]);
