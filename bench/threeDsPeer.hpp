// The benchmark's peer 3DS reader (Assimp from libassimp-dev), outside the build: when
// its header is missing it says so and is not measured.
#pragma once

#include <cstddef>

struct ThreeDsPeerCounts
{
  size_t vertices = 0;
  size_t faces = 0;
};

bool ThreeDsPeerAvailable();
// Imports the file; with join the peer also joins identical vertices. False when the
// peer failed.
bool ThreeDsPeerLoad(const char *path, bool join, ThreeDsPeerCounts &counts);
