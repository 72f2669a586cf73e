// The peer 3DS reader, compiled in when its header was found.
#include "threeDsPeer.hpp"

#ifdef VX_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

bool ThreeDsPeerAvailable() { return true; }
bool ThreeDsPeerLoad(const char *path, bool join, ThreeDsPeerCounts &counts)
{
  // The importer owns the scene that ReadFile returns, so the totals are copied into counts before
  // it goes out of scope.
  Assimp::Importer importer;
  const aiScene *scene = importer.ReadFile(path, join ? aiProcess_JoinIdenticalVertices : 0);
  if (!scene) return false;
  // Reset only after a successful import: a failure leaves the caller's counts as they were, and a
  // reused struct starts again from zero.
  counts = ThreeDsPeerCounts();
  for (unsigned i = 0; i < scene->mNumMeshes; ++i)
  {
    counts.vertices += scene->mMeshes[i]->mNumVertices;
    counts.faces += scene->mMeshes[i]->mNumFaces;
  }
  return true;
}
#else
bool ThreeDsPeerAvailable() { return false; }
bool ThreeDsPeerLoad(const char *, bool, ThreeDsPeerCounts &) { return false; }
#endif
