// What the motion import tests share: editing a fixture text, comparing positions.
#pragma once

#include "base/Math/math3dP.hpp"

#include <gtest/gtest.h>

#include <string>

namespace MotionTest
{
// The text with the first from replaced by to (unchanged when from does not occur).
inline std::string Replace(std::string text, const std::string &from, const std::string &to)
{
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

inline void ExpectNear(const Vector3P &got, const Vector3P &want, const char *what, float tolerance = 1e-5f)
{
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}
} // namespace MotionTest
