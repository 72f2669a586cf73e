/*
 * Captures standard error through GoogleTest's own stream capture, which the destructor ends if
 * Finish was not called.
 */
#include "base/tests/support/debugOutputCapture.hpp"

#include <gtest/gtest.h>

DebugOutputCapture::DebugOutputCapture()
{
  testing::internal::CaptureStderr();
}

DebugOutputCapture::~DebugOutputCapture()
{
  if (_active) Finish();
}

std::string DebugOutputCapture::Finish()
{
  _active = false;
  return testing::internal::GetCapturedStderr();
}
