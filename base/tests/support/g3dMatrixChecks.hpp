#pragma once

#include "base/Math/g3dMatrix.hpp"

#include <gtest/gtest.h>

// Small helpers of the tests of the 4x4 library and its objects.
inline G3dMatrix G3dIdentity()
{
  G3dMatrix m;
  g3dMatrixIdentity(m);
  return m;
}

inline G3dMatrix G3dProduct(const G3dMatrix &a, const G3dMatrix &b)
{
  G3dMatrix out;
  g3dMatrixMultiply(a, b, out);
  return out;
}

inline void ExpectNear(const G3dMatrix &actual, const G3dMatrix &expected, float tolerance, const char *what)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << what << ", element " << r << c;
}
