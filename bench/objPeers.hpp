// The benchmark's peer OBJ readers (Assimp from libassimp-dev, tinyobjloader from
// libtinyobjloader-dev), outside the build: a peer whose header is missing says so and
// is not measured.
#pragma once

#include <cstddef>

struct PeerCounts
{
  size_t points = 0;
  size_t faces = 0;
};

bool AssimpAvailable();
// Imports the file into a scene; false when the peer failed.
bool AssimpLoad(const char *path, PeerCounts &counts);
bool TinyObjAvailable();
bool TinyObjLoad(const char *path, PeerCounts &counts);
