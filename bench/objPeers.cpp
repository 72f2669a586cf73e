// The peer OBJ readers, compiled in when their headers were found.
#include "objPeers.hpp"

#ifdef VX_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif
#ifdef VX_HAVE_TINYOBJ
#include <tiny_obj_loader.h>
#endif

#include <string>
#include <vector>

#ifdef VX_HAVE_ASSIMP
// Each peer's macro picks real definitions or stubs, so callers link either way; a stub loader
// returns false just as a failed load does, and only the availability function tells them apart.
bool AssimpAvailable() { return true; }
bool AssimpLoad(const char *path, PeerCounts &counts)
{
  Assimp::Importer importer;
  // The importer owns the scene and frees it on return, so only counts leave.
  const aiScene *scene = importer.ReadFile(path, 0);
  if (!scene) return false;
  // Callers reuse one struct across iterations, so the sums must restart from zero.
  counts = PeerCounts();
  for (unsigned i = 0; i < scene->mNumMeshes; ++i)
  {
    counts.points += scene->mMeshes[i]->mNumVertices;
    counts.faces += scene->mMeshes[i]->mNumFaces;
  }
  return true;
}
#else
bool AssimpAvailable() { return false; }
bool AssimpLoad(const char *, PeerCounts &) { return false; }
#endif

#ifdef VX_HAVE_TINYOBJ
bool TinyObjAvailable() { return true; }
bool TinyObjLoad(const char *path, PeerCounts &counts)
{
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  // The final true triangulates: a quad counts as two faces.
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path, nullptr, true)) return false;
  counts = PeerCounts();
  // Coordinates lie flat as x, y, z: 12 values make 4 points.
  counts.points = attrib.vertices.size() / 3;
  for (const auto &shape : shapes) counts.faces += shape.mesh.num_face_vertices.size();
  return true;
}
#else
bool TinyObjAvailable() { return false; }
bool TinyObjLoad(const char *, PeerCounts &) { return false; }
#endif
