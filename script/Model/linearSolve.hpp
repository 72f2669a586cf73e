#pragma once
// Determinants and linear systems of square single-precision matrices for the Matrix
// script commands `determinant` and `solveEquation`. Matrices are stored row by row.
//
// Up to MaxExpansionSize rows the determinant is the cofactor expansion along the rows
// with every minor remembered by its set of columns; its results are what scripts have
// always had, to the bit. The expansion costs 2^n minors, so larger matrices use LU
// factorisation with partial pivoting. Both work in long double, the extended precision
// the expansion was made for, on every target.

#include <cstdint>

namespace LinearSolve
{
// The largest matrix the commands take.
inline constexpr int32_t MaxSize = 256;
// The largest matrix whose determinant comes from the cofactor expansion.
inline constexpr int32_t MaxExpansionSize = 12;

// The cofactor expansion: minor(S), for the set S of columns used by the last |S| rows,
// sums (-1)^k a[n-|S|][j] minor(S - {j}) over the columns j of S in ascending order, k
// counting from 0. 1 for n = 0. n at most MaxExpansionSize.
long double ExpansionDeterminant(const float *a, int32_t n);
// LU with partial pivoting: the product of the pivots with the sign of the row
// exchanges; exactly 0 when a column has no non-zero pivot. Any n up to MaxSize.
long double LUDeterminant(const float *a, int32_t n);
// The expansion up to MaxExpansionSize rows, LU above; 0 for n = 0.
long double Determinant(const float *a, int32_t n);

// Solves a x = rhs for the n unknowns x. Up to MaxExpansionSize rows by Cramer's rule
// over the expansion (x_h = det_h / det, each determinant with column h replaced by rhs);
// above, by the LU factorisation. False, leaving x as it was, when the determinant is
// exactly 0.
bool Solve(const float *a, int32_t n, const float *rhs, float *x);
} // namespace LinearSolve
