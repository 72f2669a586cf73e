// Builds and writes the 3D Studio tree of a level: objects, materials with their TGA
// pictures, material groups and smoothing groups.
#include "formats/export3ds.hpp"

#include "base/Common/progressBar.hpp"
#include "formats/meshRules.hpp"
#include "formats/pathText.hpp"
#include "formats/tgaWriter.hpp"
#include "model/objectData.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

namespace
{
std::unique_ptr<C3dsChunk> RawChunk(uint32_t id, const void *data, size_t size)
{
  auto chunk = std::make_unique<C3dsData>(id);
  chunk->SetData(data, size);
  return chunk;
}
std::unique_ptr<C3dsChunk> U32Chunk(uint32_t id, uint32_t v)
{
  // The bytes are split out by shifts, low byte first, so the file layout does not depend on the
  // byte order of the machine: 3 becomes 03 00 00 00.
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return RawChunk(id, b, 4);
}
std::unique_ptr<C3dsChunk> U16Chunk(uint32_t id, uint32_t v)
{
  // Only the low 16 bits of v go into the chunk; anything above them is dropped.
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  return RawChunk(id, b, 2);
}
std::unique_ptr<C3dsChunk> TextChunk(uint32_t id, const std::string &text)
{
  auto chunk = std::make_unique<C3dsNamedObject>(id);
  chunk->SetText(text.c_str());
  return chunk;
}
std::unique_ptr<C3dsChunk> Percent(int16_t value)
{
  auto chunk = std::make_unique<C3dsPercentage>(C3dsPercent);
  chunk->_value = value;
  return chunk;
}
// A chunk holding one child.
std::unique_ptr<C3dsChunk> Holding(uint32_t id, std::unique_ptr<C3dsChunk> child)
{
  auto chunk = std::make_unique<C3dsData>(id);
  chunk->AddChild(std::move(child));
  return chunk;
}
std::unique_ptr<C3dsChunk> Color(uint32_t id, uint8_t r, uint8_t g, uint8_t b)
{
  auto rgb = std::make_unique<C3dsRGBTriplet>(C3dsColor24);
  rgb->_rgb[0] = r;
  rgb->_rgb[1] = g;
  rgb->_rgb[2] = b;
  return Holding(id, std::move(rgb));
}
// Children given in file order; AddChild puts each in front, so they go in backwards.
template <class Chunk, size_t N>
Chunk *WithChildren(std::unique_ptr<Chunk> parent, std::unique_ptr<C3dsChunk> (&&children)[N], std::unique_ptr<C3dsChunk> &owner)
{
  // Taken before the parent moves into owner. The move hands over the pointer and leaves the chunk
  // where it is, so raw stays valid as long as the tree lives.
  Chunk *raw = parent.get();
  // Empty entries are skipped, so a caller can pass nullptr for an optional child, as Build does
  // for the opacity map. The index is tested before it is decremented, so the unsigned counter
  // stops at zero.
  for (size_t i = N; i-- > 0;)
    if (children[i]) parent->AddChild(std::move(children[i]));
  owner = std::move(parent);
  return raw;
}

using PathText::FileNameOf;
using PathText::FolderOf;
using PathText::Join;

// One 3DS vertex: the bits of the position and the UV pair, compared and hashed exactly.
struct VertexKey
{
  // Order: x, y, z, u, v. Comparing bits instead of floats keeps equality and hash in step: 0.0
  // and -0.0 count as different vertices, while two NaNs with the same bits count as one.
  uint32_t bits[5];
  bool operator==(const VertexKey &o) const { return std::memcmp(bits, o.bits, sizeof(bits)) == 0; }
};
struct VertexKeyHash
{
  size_t operator()(const VertexKey &k) const
  {
    // An FNV-1a style mix taken a 32-bit word at a time. The upper half is folded into the lower
    // at the end, so the low bits that pick a bucket depend on both.
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t b : k.bits) h = (h ^ b) * 0x100000001B3ull;
    return size_t(h ^ (h >> 32));
  }
};

struct BuiltObject
{
  // Indices into the working copy, in the order of the file's face list. Material groups and
  // smoothing masks are added later by position in this vector, so it must not be reordered.
  std::vector<int32_t> faces;
  std::unique_ptr<C3dsChunk> chunk;
  // Points into the tree that chunk owns, so groups and masks can still be hung on the face list
  // after the object is built.
  C3dsChunk *faceList = nullptr;
};

// An object of the given faces of the working copy (triangles), number n.
void BuildObject(const ObjectData &level, const std::vector<int32_t> &faces, int32_t n, double scale, BuiltObject &out)
{
  const UVSet *uvs = level.GetActiveUVSet();
  std::vector<C3dsPoint> points;
  std::vector<C3dsUV> pairs;
  // Maps a vertex to its index in points and pairs. With at most 21666 faces there are at most
  // 64998 vertices, so uint16_t holds each index; a larger face list would wrap.
  std::unordered_map<VertexKey, uint16_t, VertexKeyHash> welded;
  welded.reserve(faces.size() * 2);
  auto list = std::make_unique<C3dsFaceArr>(C3dsFaceList);
  list->Resize(faces.size());
  for (size_t k = 0; k < faces.size(); ++k)
  {
    const FaceRecord &face = level.Face(faces[k]);
    uint16_t corner[3];
    for (int32_t j = 0; j < 3; ++j)
    {
      const PointRecord &p = level.Point(face.vs[j].point);
      // Scale is a percentage: at 1000, an x of 2 is written as -20. x is mirrored here, and the
      // local system set below lets a reader undo that. The arithmetic stays in double until the
      // final rounding to float.
      C3dsPoint v{float(-double(p.x) * scale / 100), float(double(p.y) * scale / 100), float(double(p.z) * scale / 100)};
      UVPair uv = uvs ? uvs->GetUV(j, faces[k]) : UVPair{0, 0};
      // V is flipped, 0.25 becoming 0.75; ImportNode applies the same flip when reading. Without a
      // UV set each corner gets (0, 1).
      C3dsUV t{uv.u, 1 - uv.v};
      VertexKey key{{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z),
                     std::bit_cast<uint32_t>(t.u), std::bit_cast<uint32_t>(t.v)}};
      // emplace leaves the map alone when the key is already there, so at->second is the old index
      // or the one the next push_back will fill. Points and pairs grow together, which keeps
      // vertex i and mapping i the same corner.
      auto [at, added] = welded.emplace(key, uint16_t(points.size()));
      if (added)
      {
        points.push_back(v);
        pairs.push_back(t);
      }
      corner[j] = at->second;
    }
    list->_items[k] = C3dsFace{corner[0], corner[1], corner[2], 6};
  }
  auto vertices = std::make_unique<C3dsPointArr>(C3dsVertexList);
  vertices->_items = std::move(points);
  auto mapping = std::make_unique<C3dsTexCoord>(C3dsMapList);
  mapping->_items = std::move(pairs);
  auto local = std::make_unique<C3dsObjectMatrix>(C3dsLocalSystem);
  // With the other entries zero, this matrix mirrors x, swaps y and z, and is its own inverse. At
  // scale 100 a point (1, 2, 3) is written as (-1, 2, 3); ImportNode's inverse turns it into (1,
  // 3, 2), and the axis swap in ApplyPhases gives (1, 2, 3) again.
  local->_m[0][0] = -1;
  local->_m[1][2] = 1;
  local->_m[2][1] = 1;
  // Must be read before the list is moved into the mesh chunk, because list is null after that.
  out.faceList = list.get();
  std::unique_ptr<C3dsChunk> mesh;
  WithChildren(std::make_unique<C3dsData>(C3dsTriMesh), {std::move(vertices), std::move(mapping), std::move(local), std::move(list)},
               mesh);
  char name[16];
  std::snprintf(name, sizeof(name), "OBJ%04d", n);
  auto named = std::make_unique<C3dsNamedObject>(C3dsNamedObj);
  named->SetText(name);
  named->AddChild(std::move(mesh));
  out.chunk = std::move(named);
  out.faces = faces;
}

// The faces reachable from the first through shared points, among those not exported,
// in face order.
std::vector<int32_t> ConnectedFaces(const ObjectData &level, int32_t first, const std::vector<uint8_t> &exported,
                                    const std::vector<int32_t> &start, const std::vector<int32_t> &facesOfPoint)
{
  std::vector<uint8_t> seen(exported.size(), 0);
  std::vector<int32_t> stack{first}, found;
  // A face is marked when it is pushed, not when it is popped, so it enters the stack once however
  // many points it shares.
  seen[size_t(first)] = 1;
  while (!stack.empty())
  {
    int32_t f = stack.back();
    stack.pop_back();
    found.push_back(f);
    const FaceRecord &face = level.Face(f);
    for (int32_t j = 0; j < 3; ++j)
    {
      int32_t p = face.vs[j].point;
      for (int32_t i = start[size_t(p)]; i < start[size_t(p) + 1]; ++i)
      {
        int32_t g = facesOfPoint[size_t(i)];
        // The point table still lists faces that went into earlier objects, for example the first
        // half of a divided part, so those have to be filtered out here.
        if (seen[size_t(g)] || exported[size_t(g)]) continue;
        seen[size_t(g)] = 1;
        stack.push_back(g);
      }
    }
  }
  // Sorting puts first at the front, since all lower faces are already exported. Build relies on
  // this: when it halves the list it keeps the front, so first is exported and its loop moves on.
  std::sort(found.begin(), found.end());
  return found;
}

bool WriteColorMap(const std::string &path, int32_t width, int32_t height, const std::vector<uint32_t> &argb)
{
  std::string out;
  if (!TgaWriter::Header(out, width, height, 24, 2, 0)) return false;
  // Pixels arrive top row first and are written bottom row first, each as blue, green, red:
  // 0xFF112233 gives 33 22 11.
  for (int32_t y = height; y-- > 0;)
    for (int32_t x = 0; x < width; ++x)
    {
      uint32_t c = argb[size_t(y) * size_t(width) + size_t(x)];
      out += char(c);
      out += char(c >> 8);
      out += char(c >> 16);
    }
  return TgaWriter::WriteWholeFile(path, out);
}

// Writes the top byte of each pixel, its alpha, as one grey byte, with the rows in the same
// bottom-first order as the colour picture.
bool WriteOpacityMap(const std::string &path, int32_t width, int32_t height, const std::vector<uint32_t> &argb)
{
  std::string out;
  if (!TgaWriter::Header(out, width, height, 8, 3, 0)) return false;
  for (int32_t y = height; y-- > 0;)
    for (int32_t x = 0; x < width; ++x) out += char(argb[size_t(y) * size_t(width) + size_t(x)] >> 24);
  return TgaWriter::WriteWholeFile(path, out);
}

std::unique_ptr<C3dsChunk> MapChunk(uint32_t id, const std::string &file)
{
  std::unique_ptr<C3dsChunk> map;
  uint8_t zero[4] = {};
  WithChildren(std::make_unique<C3dsData>(id),
               {RawChunk(C3dsMapBlur, zero, 4), U16Chunk(C3dsMapTiling, 0), Percent(100), TextChunk(C3dsMapFile, file)},
               map);
  return map;
}
} // namespace

std::string C3dsExport::TexturePattern(const char *path)
{
  // "level1.p3d" gives "LEVEL%03X.TGA" and "ab.p3d" gives "AB%03X.TGA". Only the letters a to z
  // are raised. Build uses the result as a printf format for the picture number.
  std::string name = FileNameOf(path).substr(0, 5);
  name = name.substr(0, name.find('.'));
  for (char &c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name + "%03X.TGA";
}

// Works on a copy of the level and keeps its face numbers fixed once objects are being made.
// Objects come first because material groups and smoothing masks are attached to their face lists;
// the finished chunks move into the tree at the end. Picture files are written along the way,
// before the 3DS file itself.
std::unique_ptr<C3dsMaster> C3dsExport::Build(const ObjectData &source, const char *path, const char *textureRoot,
                                              const Export3dsOptions &options, I3dsTextureSource *textures,
                                              std::vector<std::string> &messages)
{
  std::string textureFolder = options.texturePlace == 0 ? FolderOf(path) : options.textureFolder;

  // The working copy: no faces on proxy points, triangles only.
  ObjectData level(source);
  {
    Selection proxies(&level);
    proxies.Validate();
    bool any = false;
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      for (int32_t j = 0; j < std::min(face.n, 3); ++j)
        if (uint32_t(face.vs[j].point) < uint32_t(level.NPoints()) && (level.Point(face.vs[j].point).flags & PointProxy))
        {
          proxies.SetFaceFlagRaw(f, 1);
          any = true;
          break;
        }
    }
    // Deletion and triangulation both renumber faces, so they must be finished before nFaces is
    // read and face indices are stored.
    if (any) level.SelectionDeleteFaces(&proxies);
    level.Triangulate(true);
  }

  // Objects. Faces that are not triangles with their corners in the level (lines and
  // single points) cannot be held and are passed over.
  int32_t nFaces = level.NFaces();
  // Nonzero means the face is not to be taken: either it cannot be held at all, or it is already
  // in an object.
  std::vector<uint8_t> exported(size_t(nFaces), 0);
  for (int32_t f = 0; f < nFaces; ++f)
  {
    const FaceRecord &face = level.Face(f);
    bool inside = face.n == 3;
    // The unsigned cast covers both ends of the range with one comparison: -1 becomes 4294967295
    // and fails.
    for (int32_t j = 0; j < 3 && inside; ++j) inside = uint32_t(face.vs[j].point) < uint32_t(level.NPoints());
    exported[size_t(f)] = !inside;
  }
  std::vector<int32_t> start, facesOfPoint;
  if (options.separateObjects)
  {
    // A table of faces by point: faces of p lie in facesOfPoint from start[p] up to start[p + 1].
    // Counts go one slot ahead, then are summed. For faces (0, 1, 2) and (2, 1, 3), start becomes
    // 0, 1, 3, 5, 6 and facesOfPoint 0, 0, 1, 0, 1, 1.
    start.assign(size_t(level.NPoints()) + 1, 0);
    for (int32_t f = 0; f < nFaces; ++f)
      if (!exported[size_t(f)])
        for (int32_t j = 0; j < 3; ++j) ++start[size_t(level.Face(f).vs[j].point) + 1];
    for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
    facesOfPoint.resize(size_t(start.back()));
    // A separate write position for each point, so that start keeps the range beginnings.
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (int32_t f = 0; f < nFaces; ++f)
      if (!exported[size_t(f)])
        for (int32_t j = 0; j < 3; ++j) facesOfPoint[size_t(fill[size_t(level.Face(f).vs[j].point)]++)] = f;
  }
  double scale = double(std::clamp<int64_t>(options.masterScale, 1, 2147483647));
  std::vector<BuiltObject> objects;
  bool divided = false;
  // Three steps: the objects (one inner step per face), the materials, the smoothing
  // groups.
  ProgressBar<int> progress(3);
  progress.AdvanceNext(1);
  progress.SetMessage(TextCreatingObjects);
  int32_t first = 0;
  for (ProgressBar<int> faceProgress(nFaces);; ++first)
  {
    while (first < nFaces && exported[size_t(first)]) ++first;
    if (first >= nFaces) break;
    std::vector<int32_t> faces;
    if (options.separateObjects)
      faces = ConnectedFaces(level, first, exported, start, facesOfPoint);
    else
      for (int32_t f = first; f < nFaces; ++f)
        if (!exported[size_t(f)]) faces.push_back(f);
    // The faces cut off stay unexported and are collected by a later turn. Without
    // separateObjects, 50000 faces give objects of 12500, 18750 and 18750.
    while (faces.size() > size_t(MaxObjectFaces))
    {
      faces.resize(faces.size() / 2);
      divided = true;
    }
    faceProgress.AdvanceNext(int32_t(faces.size()));
    // Added before the build so that the size is already the object's number, counting from 1:
    // OBJ0001 is the first.
    objects.emplace_back();
    BuildObject(level, faces, int32_t(objects.size()), scale, objects.back());
    for (int32_t f : faces) exported[size_t(f)] = 1;
  }
  if (divided) messages.push_back("At least one object has been divided into two.");

  auto root = std::make_unique<C3dsMaster>();
  auto meshData = std::make_unique<C3dsData>(C3dsMeshData);

  // Materials: one per texture whose file is there, with the pictures beside the file.
  std::vector<std::unique_ptr<C3dsChunk>> materials;
  progress.AdvanceNext(1);
  if (options.createMaterials)
  {
    progress.SetMessage(TextCreatingMaterials);
    // The set drops duplicates and sorts the names, so material numbers follow the sorted names
    // and not the face order.
    std::set<std::string> names;
    for (int32_t f = 0; f < nFaces; ++f)
      if (*level.Face(f).texture.Data()) names.insert(level.Face(f).texture.Data());
    std::string pattern = TexturePattern(path);
    // k numbers the materials and counter the pictures, two per material. The second material has
    // k 1 and pictures 002 and 003; the opacity number stays reserved even when that picture is
    // left out. A texture whose file is absent uses up neither.
    int32_t k = 0, counter = 0;
    for (const std::string &texture : names)
    {
      std::string sourcePath = Join(textureRoot ? textureRoot : "", texture);
      if (Platform::GetFileAttributesOf(sourcePath.c_str()) == 0xFFFFFFFFu) continue;
      char prefix[16], colorFile[64], opacityFile[64];
      std::snprintf(prefix, sizeof(prefix), "%03X", unsigned(k));
      std::snprintf(colorFile, sizeof(colorFile), pattern.c_str(), unsigned(counter));
      std::snprintf(opacityFile, sizeof(opacityFile), pattern.c_str(), unsigned(counter + 1));
      // The number in front keeps materials apart when textures in different folders share a file
      // name or its first 12 characters.
      std::string materialName = std::string(prefix) + FileNameOf(texture).substr(0, 12);
      // Stays true when no pictures are exported or loading fails, so the material then still
      // names an opacity file.
      bool withOpacity = true;
      if (options.exportTextures)
      {
        int32_t width = 0, height = 0;
        std::vector<uint32_t> argb;
        bool loaded = !textures || textures->LoadTexture(sourcePath.c_str(), width, height, argb);
        // The signs are checked before the casts, and the pixel count before the writers index
        // argb. With no texture source the size is 0 by 0, which passes.
        if (loaded && width >= 0 && height >= 0 && argb.size() >= size_t(width) * size_t(height))
        {
          bool alpha = std::any_of(argb.begin(), argb.begin() + ptrdiff_t(size_t(width) * size_t(height)),
                                   [](uint32_t c) { return (c >> 24) < 255; });
          std::string colorPath = Join(textureFolder, colorFile);
          if (!WriteColorMap(colorPath, width, height, argb)) messages.push_back("Unable to write " + colorPath);
          if (options.optimizeNonAlpha && !alpha)
            withOpacity = false;
          else if (std::string opacityPath = Join(textureFolder, opacityFile); !WriteOpacityMap(opacityPath, width, height, argb))
            messages.push_back("Unable to write " + opacityPath);
        }
      }
      uint8_t wire[4] = {0, 0, 0x80, 0x3F};
      std::unique_ptr<C3dsChunk> entry;
      WithChildren(std::make_unique<C3dsData>(C3dsMatEntry),
                   {TextChunk(C3dsMatName, materialName), Color(C3dsMatAmbient, 0, 0, 0), Color(C3dsMatDiffuse, 0xCC, 0xCC, 0xCC),
                    Color(C3dsMatSpecular, 0xFF, 0xFF, 0xFF), Holding(C3dsMatShininess, Percent(25)),
                    Holding(C3dsMatShinStrength, Percent(5)), Holding(C3dsMatTransparency, Percent(0)),
                    Holding(C3dsMatTransFalloff, Percent(0)), Holding(C3dsMatReflectBlur, Percent(0)),
                    U16Chunk(C3dsMatShading, 3), Holding(C3dsMatSelfIllum, Percent(0)), RawChunk(C3dsMatWireSize, wire, 4),
                    std::make_unique<C3dsData>(C3dsMatTransFalloffIn), MapChunk(C3dsMatTexMap, colorFile),
                    withOpacity ? MapChunk(C3dsMatOpacityMap, opacityFile) : nullptr},
                   entry);
      materials.push_back(std::move(entry));

      for (BuiltObject &object : objects)
      {
        // Positions within this object's face list, not face numbers of the level. MaxObjectFaces
        // keeps them within 16 bits.
        std::vector<uint16_t> listed;
        for (size_t i = 0; i < object.faces.size(); ++i)
          if (texture == level.Face(object.faces[i]).texture.Data()) listed.push_back(uint16_t(i));
        if (listed.empty()) continue;
        // Layout: the material name, a zero byte, the face count, then the face positions, 16 bits
        // each with the low byte first. Faces 1 and 258 follow the name as 00 02 00 01 00 02 01.
        // ImportNode reads the same layout.
        std::string block = materialName;
        block += '\0';
        block += char(listed.size());
        block += char(listed.size() >> 8);
        for (uint16_t i : listed)
        {
          block += char(i);
          block += char(i >> 8);
        }
        object.faceList->AddChild(RawChunk(C3dsFaceMaterial, block.data(), block.size()));
      }
      ++k;
      counter += 2;
    }
  }

  progress.AdvanceNext(1);
  if (options.smoothGroups)
  {
    progress.SetMessage(TextCreatingSmoothGroups);
    AutoArray<uint32_t> masks;
    FormatsMesh::GetSmoothGroups(level, masks);
    for (BuiltObject &object : objects)
    {
      std::string block;
      block.reserve(object.faces.size() * 4);
      for (int32_t f : object.faces)
      {
        // The masks are indexed by face of the whole level but written in the object's own face
        // order, four bytes each, so the mask of face i sits at byte 4 * i. A face past the end of
        // masks gets 0, no group.
        uint32_t m = f < masks.Size() ? masks[f] : 0;
        for (int32_t i = 0; i < 4; ++i) block += char(m >> (8 * i));
      }
      object.faceList->AddChild(RawChunk(C3dsSmoothList, block.data(), block.size()));
    }
  }

  // AddChild puts each chunk in front, so the file order is the reverse of these calls: the
  // version leads the root, and the mesh data holds its version, the master scale, the materials
  // and then the objects, the last two from last to first.
  for (BuiltObject &object : objects) meshData->AddChild(std::move(object.chunk));
  for (auto &material : materials) meshData->AddChild(std::move(material));
  uint8_t one[4] = {0, 0, 0x80, 0x3F};
  meshData->AddChild(RawChunk(C3dsMasterScale, one, 4));
  meshData->AddChild(U32Chunk(C3dsMeshVersion, 3));
  root->AddChild(std::move(meshData));
  root->AddChild(U32Chunk(C3dsVersion, 3));
  return root;
}

// The result reflects only the 3DS file. Pictures that could not be written leave a message and
// still give true, and pictures written during Build remain when the 3DS file fails.
bool C3dsExport::Export(const ObjectData &level, const char *path, const char *textureRoot,
                        const Export3dsOptions &options, I3dsTextureSource *textures,
                        std::vector<std::string> &messages)
{
  std::unique_ptr<C3dsMaster> root = Build(level, path, textureRoot, options, textures, messages);
  if (!TgaWriter::WriteWholeFile(path, root->WriteFile()))
  {
    messages.push_back("Unable to open file for write");
    messages.push_back("Internal error: Invalid 3DS template");
    return false;
  }
  return true;
}
