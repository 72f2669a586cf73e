// Writes a level as MDA text.
#include "formats/mdaExport.hpp"

#include "model/objectData.hpp"
#include "platform/fileIo.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Writes one "P" line, turning the level's axes: a point (1, 2, 3) comes out as 1 3 -2, and the
// normal turns the same way.
void Vertex(std::string &out, const ObjectData &level, const UVSet *uvs, int32_t f, int32_t k)
{
  const FaceVertex &vertex = level.Face(f).vs[k];
  // The cast turns a negative index into a huge one, so a single comparison rejects both ends of
  // the range. Corners without a normal do occur: the OBJ reader stores -1 for them.
  Vector3P position = uint32_t(vertex.point) < uint32_t(level.NPoints()) ? level.Point(vertex.point).Position() : Vector3P();
  Vector3P normal = uint32_t(vertex.normal) < uint32_t(level.NNormals()) ? level.Normal(vertex.normal) : Vector3P();
  UVPair uv = uvs ? uvs->GetUV(k, f) : UVPair{0, 0};
  char line[512];
  std::snprintf(line, sizeof(line), "P %0.8f %0.8f %0.8f ~ %0.8f %0.8f %0.8f ~ %0.8f %0.8f\n", double(position.x),
                double(position.z), double(-position.y), double(normal.x), double(normal.z), double(-normal.y),
                double(uv.u), double(uv.v));
  out += line;
}
} // namespace

bool ExportMDA(const ObjectData &level, const char *path)
{
  std::string out;
  const UVSet *uvs = level.GetActiveUVSet();
  std::vector<bool> written(size_t(level.NFaces()), false);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (written[size_t(f)]) continue;
    const char *texture = level.Face(f).texture.Data();
    out += "M ";
    out += texture;
    out += '\n';
    for (int32_t n : {4, 3})
    {
      out += n == 4 ? "Q\n" : "T\n";
      // Starting at f misses nothing: quads and triangles of this texture before f were written by
      // the group that their texture's first face opened.
      for (int32_t g = f; g < level.NFaces(); ++g)
      {
        const FaceRecord &face = level.Face(g);
        if (written[size_t(g)] || face.n != n || std::strcmp(face.texture.Data(), texture) != 0) continue;
        for (int32_t k = 0; k < n; ++k) Vertex(out, level, uvs, g, k);
        written[size_t(g)] = true;
      }
    }
  }
  std::ofstream file(Platform::NativePath(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(out.data(), std::streamsize(out.size()));
  // Closing flushes the buffered text, so a full disk may show up only here; testing the stream
  // before this would miss it.
  file.close();
  return !file.fail();
}
