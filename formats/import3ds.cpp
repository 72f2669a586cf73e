// Reads a 3D Studio scene, evaluates its nodes and imports them into a model's levels.
#include "formats/import3ds.hpp"

#include "base/Common/progressBar.hpp"
#include "formats/leRead.hpp"
#include "formats/meshRules.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_set>

// Matrices.

C3dsMatrix C3dsMatrix::Identity()
{
  C3dsMatrix r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

C3dsMatrix C3dsMatrix::Scale(float x, float y, float z)
{
  C3dsMatrix r = Identity();
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

C3dsMatrix C3dsMatrix::Translation(float x, float y, float z)
{
  C3dsMatrix r = Identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

C3dsMatrix C3dsMatrix::Rotation(float angle, float x, float y, float z)
{
  float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  C3dsMatrix r = Identity();
  r.m[0] = x * x + (1 - x * x) * c;
  r.m[1] = t * x * y + z * s;
  r.m[2] = t * x * z - y * s;
  r.m[4] = t * x * y - z * s;
  r.m[5] = y * y + (1 - y * y) * c;
  r.m[6] = t * y * z + x * s;
  r.m[8] = t * x * z + y * s;
  r.m[9] = t * y * z - x * s;
  r.m[10] = z * z + (1 - z * z) * c;
  return r;
}

C3dsMatrix C3dsMatrix::operator*(const C3dsMatrix &b) const
{
  C3dsMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
    {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[4 * i + k] * b.m[4 * k + j];
      r.m[4 * i + j] = sum;
    }
  return r;
}

void C3dsMatrix::Transform(const float in[3], float out[3]) const
{
  for (int j = 0; j < 3; ++j) out[j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + m[12 + j];
}

bool C3dsMatrix::InvertAffine(C3dsMatrix &out) const
{
  const float *a = m;
  double c00 = double(a[5]) * a[10] - double(a[6]) * a[9];
  double c01 = double(a[6]) * a[8] - double(a[4]) * a[10];
  double c02 = double(a[4]) * a[9] - double(a[5]) * a[8];
  double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  if (!(std::fabs(det) > 1e-30) || !std::isfinite(det)) return false;
  double inv[9] = {c00,
                   double(a[2]) * a[9] - double(a[1]) * a[10],
                   double(a[1]) * a[6] - double(a[2]) * a[5],
                   c01,
                   double(a[0]) * a[10] - double(a[2]) * a[8],
                   double(a[2]) * a[4] - double(a[0]) * a[6],
                   c02,
                   double(a[1]) * a[8] - double(a[0]) * a[9],
                   double(a[0]) * a[5] - double(a[1]) * a[4]};
  out = Identity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[4 * i + j] = float(inv[3 * i + j] / det);
  for (int j = 0; j < 3; ++j)
    out.m[12 + j] = -(a[12] * out.m[j] + a[13] * out.m[4 + j] + a[14] * out.m[8 + j]);
  return true;
}

namespace
{
std::string Format(const char *format, const std::string &name)
{
  std::string out;
  for (const char *p = format; *p; ++p)
    if (p[0] == '%' && p[1] == 's')
    {
      out += name;
      ++p;
    }
    else
      out += *p;
  return out;
}

// The frame index of a key: its frame number minus the segment's first frame.
int64_t KeyIndex(uint32_t frame, uint32_t first) { return int64_t(frame) - int64_t(first); }

// Blends of the keys' matrices along the frames: frames up to the first key take the
// first, frames between two keys the element-wise blend, frames after the last the last.
template <class Make>
void BlendTrack(std::vector<C3dsMatrix> &frames, const C3dsXYZTrack &track, uint32_t first, Make &&make)
{
  int64_t count = int64_t(frames.size());
  int32_t n = track.KeyCount();
  if (n == 0) return;
  auto index = [&](int32_t k) {
    // Position and scale keys count frames in their low 16 bits.
    return KeyIndex(track.GetKey(k)->frame & 0xFFFF, first);
  };
  std::vector<C3dsMatrix> blend(frames.size(), make(*track.GetKey(0)));
  C3dsMatrix last = make(*track.GetKey(n - 1));
  for (int32_t k = 1; k < n; ++k)
  {
    int64_t f0 = index(k - 1), f1 = index(k);
    if (f1 <= f0) continue;
    C3dsMatrix a = make(*track.GetKey(k - 1)), b = make(*track.GetKey(k));
    for (int64_t f = std::max<int64_t>(f0 + 1, 0); f <= std::min(f1, count - 1); ++f)
    {
      float t = float(f - f0) / float(f1 - f0);
      C3dsMatrix &out = blend[size_t(f)];
      for (int i = 0; i < 16; ++i) out.m[i] = a.m[i] + t * (b.m[i] - a.m[i]);
    }
  }
  for (int64_t f = std::max<int64_t>(index(n - 1) + 1, 0); f < count; ++f) blend[size_t(f)] = last;
  for (int64_t f = 0; f < count; ++f) frames[size_t(f)] = frames[size_t(f)] * blend[size_t(f)];
}

void RotationTrack(std::vector<C3dsMatrix> &frames, const C3dsRotTrack &track, uint32_t first)
{
  int64_t count = int64_t(frames.size());
  int32_t n = track.KeyCount();
  if (n == 0) return;
  std::vector<C3dsMatrix> rotation(frames.size(), C3dsMatrix::Identity());
  C3dsMatrix w = C3dsMatrix::Identity();
  int64_t previous = 0;
  for (int32_t k = 0; k < n; ++k)
  {
    const C3dsRotKey &key = *track.GetKey(k);
    float length = std::sqrt(key.x * key.x + key.y * key.y + key.z * key.z);
    float x = -1, y = 0, z = 0;
    if (length > 0 && std::isfinite(length)) x = -key.x / length, y = -key.y / length, z = -key.z / length;
    int64_t f1 = KeyIndex(key.frame, first);
    int64_t from = k == 0 ? 0 : previous + 1;
    for (int64_t f = std::max<int64_t>(from, 0); f <= std::min(f1, count - 1); ++f)
    {
      float t = k == 0 ? 1.0f : float(f - previous) / float(f1 - previous);
      rotation[size_t(f)] = w * C3dsMatrix::Rotation(t * key.angle, x, y, z);
    }
    w = w * C3dsMatrix::Rotation(key.angle, x, y, z);
    previous = f1;
  }
  for (int64_t f = std::max<int64_t>(previous + 1, 0); f < count; ++f) rotation[size_t(f)] = w;
  for (int64_t f = 0; f < count; ++f) frames[size_t(f)] = frames[size_t(f)] * rotation[size_t(f)];
}

// Points already stored for a node by cell of side a little over 0.002: a point within
// 0.001 of p lies in p's cell or in the neighbour on p's nearer side on each axis, so
// eight cells hold every candidate. Among the matches the lowest index wins, as a search
// of the stored points in order would find it.
class WeldGrid
{
  struct Entry
  {
    int64_t x, y, z;
    int32_t index;
    int32_t next;
  };
  std::vector<int32_t> _heads;
  std::vector<Entry> _entries;
  uint64_t _mask = 0;

  // The cell along one axis and the side (-1 or +1) of its nearer neighbour.
  static int64_t Cell(float v, int64_t *side = nullptr)
  {
    double scaled = double(v) * (1.0 / 2.02e-3);
    double cell = std::floor(scaled);
    if (side) *side = scaled - cell < 0.5 ? -1 : 1;
    // Far from the origin neighbouring floats lie further apart than 0.001: only equal
    // values can match, which their bits find.
    if (!(cell > -1e12 && cell < 1e12)) return (int64_t(1) << 50) + int64_t(std::bit_cast<uint32_t>(v));
    return int64_t(cell);
  }
  uint64_t Bucket(int64_t x, int64_t y, int64_t z) const
  {
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(z) * 0x165667B19E3779F9ull;
    return (h ^ (h >> 29)) & _mask;
  }

public:
  explicit WeldGrid(size_t capacity)
  {
    size_t size = 1024;
    while (size < 2 * capacity) size *= 2;
    _heads.assign(size, -1);
    _mask = size - 1;
    _entries.reserve(capacity);
  }
  int32_t Find(const std::vector<Vector3P> &points, const Vector3P &p) const
  {
    int64_t sx, sy, sz;
    int64_t cx = Cell(p.x, &sx), cy = Cell(p.y, &sy), cz = Cell(p.z, &sz);
    int32_t best = -1;
    for (int32_t corner = 0; corner < 8; ++corner)
    {
      int64_t x = cx + (corner & 1 ? sx : 0), y = cy + (corner & 2 ? sy : 0), z = cz + (corner & 4 ? sz : 0);
      for (int32_t e = _heads[Bucket(x, y, z)]; e >= 0; e = _entries[size_t(e)].next)
      {
        const Entry &entry = _entries[size_t(e)];
        if (entry.x != x || entry.y != y || entry.z != z || (best >= 0 && entry.index > best)) continue;
        const Vector3P &q = points[size_t(entry.index)];
        float ex = q.x - p.x, ey = q.y - p.y, ez = q.z - p.z;
        if (ex * ex + ey * ey + ez * ez <= 0.000001f) best = entry.index;
      }
    }
    return best;
  }
  void Add(const Vector3P &p, int32_t index)
  {
    Entry entry{Cell(p.x), Cell(p.y), Cell(p.z), index, -1};
    uint64_t b = Bucket(entry.x, entry.y, entry.z);
    entry.next = _heads[b];
    _heads[b] = int32_t(_entries.size());
    _entries.push_back(entry);
  }
};

const char *const TextNoTriangles = "Mesh '%s' is not build from triangles. Cannot import such kind of object.";
const char *const TextNoPoints = "No points in mesh %s.";
const char *const TextNoFaces = "No faces in mesh %s. Cannot import such kind of object";
} // namespace

// The scene.

void C3dsScene::Clear()
{
  _stopped = false;
  _root.DeleteChildren();
  _meshData = nullptr;
  _nodes.clear();
  _segFirst = _segLast = 0;
  _frameCount = 0;
  _materialMaps.clear();
}

bool C3dsScene::LoadFile(const char *path, std::string &error)
{
  Clear();
  std::ifstream in(Platform::NativePath(path), std::ios::binary | std::ios::ate);
  std::streamoff size = in ? std::streamoff(in.tellg()) : std::streamoff(-1);
  if (!in || size < 0 || uint64_t(size) > SIZE_MAX / 2)
  {
    error = "Unable to open 3DS file";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(size)))
  {
    error = "Unable to open 3DS file";
    return false;
  }
  return Load(bytes.data(), bytes.size(), error);
}

bool C3dsScene::Load(const uint8_t *data, size_t size, std::string &error)
{
  Clear();
  auto fail = [&](std::string text) {
    error = std::move(text);
    Clear();
    return false;
  };
  // The user's stop: no message, and Stopped() tells it.
  auto stop = [&] {
    fail(std::string());
    _stopped = true;
    return false;
  };
  // Reading the tree takes the first 60 of 100 steps, the nodes the rest.
  ProgressBar<int> progress(100);
  progress.SetMessage(ProgressBarFunctions::MessageStopAllowed);
  progress.AdvanceNext(60);
  progress.SetMessage(TextReading);
  {
    // The bar follows the bytes read, a thousandth at a time, and a stop ends the reading
    // at the next chunk rather than after the whole file.
    ProgressBar<int> bytes(1000);
    int32_t shown = 0;
    auto watch = [&](size_t at) {
      int32_t now = size ? int32_t(std::min<uint64_t>(uint64_t(at) * 1000 / size, 1000)) : 0;
      if (now > shown) bytes.AdvanceNext(now - shown), shown = now;
      return bytes.IsStopRequested();
    };
    if (!_root.ReadFile(data, size, watch)) return _root.Stopped() ? stop() : fail("Invalid 3DS file");
  }
  progress.AdvanceNext(40);
  progress.SetMessage(TextExamining);
  if (progress.IsStopRequested()) return stop();
  _meshData = _root.Find(C3dsMeshData);
  if (!_meshData) return fail("Missing MDATA section");
  // The keyframe data places the objects its nodes name; a file without it (our own
  // exports among them) and every mesh object no node names give the object as it stands.
  C3dsChunk *keyframes = _root.Find(C3dsKeyframes);
  std::vector<const C3dsChunk *> nodeChunks;
  if (keyframes)
  {
    for (C3dsChunk *c = keyframes->FindBelow(C3dsObjectNode); c; c = c->FindNext(C3dsObjectNode)) nodeChunks.push_back(c);
    if (auto *segment = dynamic_cast<const C3dsData *>(keyframes->FindBelow(C3dsKFSeg)); segment && segment->Size() >= 8)
    {
      _segFirst = GetU32(segment->Data());
      _segLast = GetU32(segment->Data() + 4);
    }
  }
  _frameCount = int64_t(_segLast) - int64_t(_segFirst) + 1;
  if (_frameCount < 1) return fail("Invalid keyframe segment: the last frame lies before the first.");

  // The first named object of each name.
  std::vector<const C3dsNamedObject *> objects;
  std::unordered_map<std::string, const C3dsNamedObject *> meshes;
  for (C3dsChunk *c = _meshData->FindBelow(C3dsNamedObj); c; c = c->FindNext(C3dsNamedObj))
    if (auto *named = dynamic_cast<const C3dsNamedObject *>(c))
    {
      objects.push_back(named);
      meshes.emplace(named->_text, named);
    }
  for (C3dsChunk *m = _meshData->FindBelow(C3dsMatEntry); m; m = m->FindNext(C3dsMatEntry))
  {
    auto *name = dynamic_cast<const C3dsNamedObject *>(m->FindBelow(C3dsMatName));
    if (!name || _materialMaps.count(name->_text)) continue;
    const C3dsChunk *map = m->FindBelow(C3dsMatTexMap);
    auto *file = map ? dynamic_cast<const C3dsNamedObject *>(map->FindBelow(C3dsMapFile)) : nullptr;
    _materialMaps.emplace(name->_text, file ? file->_text : std::string());
  }

  _nodes.resize(nodeChunks.size());
  for (size_t i = 0; i < nodeChunks.size(); ++i)
  {
    C3dsNode &node = _nodes[i];
    auto *header = dynamic_cast<const C3dsNodeHdr *>(nodeChunks[i]->FindBelow(C3dsNodeHeader));
    if (!header) return fail("Missing NODE_HDR section");
    node.name = header->_name;
    node.parent = header->_parent;
    auto found = meshes.find(node.name);
    node.mesh = found != meshes.end() ? found->second : nullptr;
    if (!node.mesh && node.name.compare(0, 3, "$$$") != 0)
      return fail(Format("Mesh named '%s' has not found. 3DS integrity error.", node.name));
  }
  // Mesh objects without a node follow, in file order; lights and cameras have no mesh.
  std::unordered_set<const C3dsNamedObject *> placed;
  for (const C3dsNode &node : _nodes) placed.insert(node.mesh);
  for (const C3dsNamedObject *object : objects)
    if (!placed.count(object) && object->FindBelow(C3dsTriMesh))
    {
      C3dsNode &node = _nodes.emplace_back();
      node.name = object->_text;
      node.mesh = object;
    }
  if (_nodes.empty()) return fail("No objects in 3DS file.");
  if (_frameCount > MaxFrames || _frameCount * int64_t(_nodes.size()) > MaxMatrices)
    return fail("Invalid keyframe segment: too many frames.");

  ProgressBar<int> nodeProgress(int32_t(_nodes.size()));
  for (size_t i = 0; i < _nodes.size(); ++i)
  {
    nodeProgress.AdvanceNext(1);
    if (nodeProgress.IsStopRequested()) return stop();
    C3dsNode &node = _nodes[i];
    node.frames.assign(size_t(_frameCount), C3dsMatrix::Identity());
    if (i >= nodeChunks.size()) continue;
    EvaluateTracks(node, *nodeChunks[i]);
    // A parent later in the file has not been evaluated yet: its matrices are taken as
    // they stand. A parent outside the keyframe nodes is no parent.
    if (node.parent >= 0 && size_t(node.parent) < nodeChunks.size())
    {
      const std::vector<C3dsMatrix> &parent = _nodes[size_t(node.parent)].frames;
      if (parent.size() == node.frames.size())
        for (size_t f = 0; f < node.frames.size(); ++f) node.frames[f] = node.frames[f] * parent[f];
    }
  }
  for (size_t i = 0; i < nodeChunks.size(); ++i)
    if (auto *pivot = dynamic_cast<const C3dsPivot *>(nodeChunks[i]->FindBelow(C3dsPivotPoint)))
    {
      C3dsMatrix t = C3dsMatrix::Translation(-pivot->_p[0], -pivot->_p[1], -pivot->_p[2]);
      for (C3dsMatrix &m : _nodes[i].frames) m = t * m;
    }
  return true;
}

void C3dsScene::EvaluateTracks(C3dsNode &node, const C3dsChunk &nodeChunk) const
{
  if (auto *scale = dynamic_cast<const C3dsXYZTrack *>(nodeChunk.FindBelow(C3dsScaleTrack)))
    BlendTrack(node.frames, *scale, _segFirst,
               [](const C3dsXYZKey &k) { return C3dsMatrix::Scale(k.x, k.y, k.z); });
  if (auto *rotation = dynamic_cast<const C3dsRotTrack *>(nodeChunk.FindBelow(C3dsRotTrackId)))
    RotationTrack(node.frames, *rotation, _segFirst);
  if (auto *position = dynamic_cast<const C3dsXYZTrack *>(nodeChunk.FindBelow(C3dsPosTrack)))
    BlendTrack(node.frames, *position, _segFirst,
               [](const C3dsXYZKey &k) { return C3dsMatrix::Translation(k.x, k.y, k.z); });
}

std::string C3dsScene::SegmentText() const
{
  char text[64];
  std::snprintf(text, sizeof(text), "%d - %d", int32_t(_segFirst), int32_t(_segLast));
  return text;
}

const char *C3dsScene::MaterialTexture(const char *material) const
{
  auto found = _materialMaps.find(material);
  return found != _materialMaps.end() && !found->second.empty() ? found->second.c_str() : nullptr;
}

// The import.

bool C3dsScene::Import(LODObject &model, const Import3dsOptions &given, const I3dsTextureLookup *converted,
                       std::vector<std::string> &messages)
{
  Import3dsOptions options = given;
  if (options.onlyFirstFrame) options.firstFrame = options.lastFrame = _segFirst;
  if (!(int64_t(_segFirst) <= options.firstFrame && options.firstFrame <= options.lastFrame &&
        options.lastFrame <= int64_t(_segLast)))
  {
    messages.push_back("Frame range is invalid.");
    return false;
  }
  _stopped = false;
  // What a stop must take back: the levels made for the import, and each level that was
  // there as it was before the first node went into it.
  std::vector<ObjectData *> inserted;
  std::vector<std::pair<ObjectData *, ObjectData>> before;
  const int32_t activeBefore = model.ActiveIndex();
  const size_t messagesBefore = messages.size();
  auto takeBack = [&] {
    // The nodes skipped so far are no news once nothing was imported.
    messages.resize(messagesBefore);
    for (auto &[level, copy] : before) *level = copy;
    for (ObjectData *level : inserted)
      for (int32_t i = 0; i < model.NLevels(); ++i)
        if (model.Level(i) == level)
        {
          model.DeleteLevel(i);
          break;
        }
    model.SetActive(activeBefore);
    _stopped = true;
    return false;
  };
  ProgressBar<int> progress(int32_t(_nodes.size()) + 1);
  progress.AdvanceNext(int32_t(_nodes.size()));
  std::vector<ObjectData *> touched;
  std::vector<PlacedNode> placed;
  // The nodes may be stopped, the phases and normals after them may not: the permission
  // ends with the nodes' bar, so the window greys Stop before them. A stop that came in
  // after the last node's test is read from the outer bar, which every request reaches.
  {
    ProgressBar<int> nodes(int32_t(_nodes.size()));
    nodes.SetMessage(ProgressBarFunctions::MessageStopAllowed);
    for (const C3dsNode &node : _nodes)
    {
      nodes.AdvanceNext(1);
      if (nodes.IsStopRequested()) return takeBack();
      int32_t index = model.FindLevelExact(node.resolution);
      if (index >= 0 && node.mesh && std::find(touched.begin(), touched.end(), model.Level(index)) == touched.end())
      {
        bool saved = false;
        for (auto &entry : before) saved = saved || entry.first == model.Level(index);
        bool made = std::find(inserted.begin(), inserted.end(), model.Level(index)) != inserted.end();
        if (!saved && !made) before.emplace_back(model.Level(index), *model.Level(index));
      }
      if (index < 0)
      {
        auto *level = new ObjectData;
        index = model.InsertLevel(level, node.resolution);
        // A full stack does not take the level.
        if (index >= 0)
          inserted.push_back(level);
        else
          delete level;
      }
      if (index < 0)
      {
        char text[96];
        std::snprintf(text, sizeof(text), "%g", double(node.resolution));
        messages.push_back(Format("The model holds 32 levels: node '%s' was not imported (no level at ", node.name) +
                           text + ").");
        continue;
      }
      ObjectData &level = *model.Level(index);
      int32_t first = level.NPoints();
      std::string error = ImportNode(level, node, options, converted);
      if (_stopped) return takeBack();
      if (!error.empty())
      {
        messages.push_back(std::move(error));
        continue;
      }
      placed.push_back(PlacedNode{&level, first, level.NPoints(), &node});
      if (std::find(touched.begin(), touched.end(), &level) == touched.end()) touched.push_back(&level);
    }
  }
  if (progress.IsStopRequested()) return takeBack();
  // The phases of each level at once: a node's points take their frames' matrices.
  progress.AdvanceNext(1);
  for (ObjectData *level : touched) ApplyPhases(*level, placed, options);
  for (ObjectData *level : touched)
  {
    if (options.onlyFirstFrame && level->NAnimations() == 1) level->DeleteAllAnimations();
    level->RecalcNormals();
  }
  return true;
}

std::string C3dsScene::ImportNode(ObjectData &level, const C3dsNode &node, const Import3dsOptions &options,
                                  const I3dsTextureLookup *converted)
{
  if (!node.mesh) return std::string();
  const C3dsChunk &mesh = *node.mesh;
  const C3dsChunk *triangles = mesh.FindBelow(C3dsTriMesh);
  if (!triangles) return Format(TextNoTriangles, node.name);
  auto *vertexList = dynamic_cast<const C3dsPointArr *>(triangles->FindBelow(C3dsVertexList));
  if (!vertexList) return Format(TextNoPoints, node.name);
  auto *faceList = dynamic_cast<const C3dsFaceArr *>(triangles->FindBelow(C3dsFaceList));
  if (!faceList) return Format(TextNoFaces, node.name);
  auto *uvList = dynamic_cast<const C3dsTexCoord *>(triangles->FindBelow(C3dsMapList));
  auto *smooth = dynamic_cast<const C3dsData *>(triangles->FindBelow(C3dsSmoothList));
  C3dsMatrix inverse = C3dsMatrix::Identity();
  if (auto *local = dynamic_cast<const C3dsObjectMatrix *>(triangles->FindBelow(C3dsLocalSystem)))
  {
    C3dsMatrix l = C3dsMatrix::Identity();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) l.m[4 * r + c] = local->_m[r][c];
    // A singular system cannot be undone; the vertices are then taken as they stand.
    if (!l.InvertAffine(inverse)) inverse = C3dsMatrix::Identity();
  }

  // The node's geometry is built aside and merged into the level in one step; until
  // then a stop leaves the level as it was. Three steps: points, faces and mapping,
  // optimizing the faces.
  const char *name = node.name.c_str();
  ProgressBar<int> progress(3);
  progress.AdvanceNext(1);
  progress.SetMessage(TextOptimizingPoints, name);
  ObjectData part;
  int32_t nVertices = vertexList->Count();
  std::vector<int32_t> vertexMap(static_cast<size_t>(nVertices));
  std::vector<Vector3P> stored;
  stored.reserve(size_t(nVertices));
  WeldGrid grid(options.noMerge ? 0 : size_t(nVertices));
  for (int32_t i = 0; i < nVertices; ++i)
  {
    if (progress.IsStopRequested())
    {
      _stopped = true;
      return std::string();
    }
    const C3dsPoint &v = vertexList->Item(i);
    float in[3] = {v.x, v.y, v.z}, out[3];
    inverse.Transform(in, out);
    Vector3P p(out[0], out[1], out[2]);
    int32_t found = -1;
    bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    if (!options.noMerge && finite) found = grid.Find(stored, p);
    if (found < 0)
    {
      found = int32_t(stored.size());
      stored.push_back(p);
      if (!options.noMerge && finite) grid.Add(p, found);
    }
    vertexMap[size_t(i)] = found;
  }
  int32_t firstPoint = part.ReservePoints(int32_t(stored.size()));
  for (size_t i = 0; i < stored.size(); ++i) part.Point(firstPoint + int32_t(i)) = PointRecord(stored[i]);

  // Faces whose corners lie outside the vertex list are left out; faceMap takes a face
  // of the file to its face in the level.
  progress.AdvanceNext(1);
  progress.SetMessage(TextBuildingFaces, name);
  int32_t nFaces = faceList->Count();
  std::vector<int32_t> faceMap(size_t(nFaces), -1);
  std::vector<int32_t> fileFace;
  fileFace.reserve(size_t(nFaces));
  for (int32_t k = 0; k < nFaces; ++k)
  {
    const C3dsFace &f = faceList->Item(k);
    if (f.a >= nVertices || f.b >= nVertices || f.c >= nVertices) continue;
    faceMap[size_t(k)] = int32_t(fileFace.size());
    fileFace.push_back(k);
  }
  int32_t firstFace = part.ReserveFaces(int32_t(fileFace.size()));
  bool withUV = uvList && uvList->Count() >= nVertices;
  UVSet *uvs = part.GetActiveUVSet();
  if (!uvs) uvs = part.AddUVSet(-1);
  uvs->Validate();
  AutoArray<UVPair> &coords = uvs->Coords();
  for (size_t i = 0; i < fileFace.size(); ++i)
  {
    const C3dsFace &f = faceList->Item(fileFace[i]);
    FaceRecord &face = part.Face(firstFace + int32_t(i));
    face.n = 3;
    uint16_t corners[3] = {f.a, f.b, f.c};
    for (int32_t j = 0; j < 3; ++j)
    {
      face.vs[j].point = vertexMap[corners[j]];
      face.vs[j].normal = 0;
      if (withUV)
      {
        const C3dsUV &uv = uvList->Item(corners[j]);
        coords[int32_t(4 * (size_t(firstFace) + i) + size_t(j))] = UVPair{uv.u, 1 - uv.v};
      }
    }
  }
  Selection &selected = *part.GetSelection();
  selected.Validate();
  for (int32_t i = 0; i < part.NPoints(); ++i) selected.SetWeightRaw(i, 255);
  for (int32_t f = 0; f < part.NFaces(); ++f) selected.SetFaceFlagRaw(f, 1);

  if (smooth)
  {
    AutoArray<uint32_t> masks;
    masks.Resize(part.NFaces());
    for (size_t i = 0; i < fileFace.size(); ++i)
    {
      size_t at = 4 * size_t(fileFace[i]);
      masks[int32_t(i)] = smooth->Data() && at + 4 <= smooth->Size() ? GetU32(smooth->Data() + at) : 0;
    }
    // When every face shares a bit with every other, no edge can become sharp.
    uint32_t common = ~0u;
    for (uint32_t m : masks) common &= m;
    if (common == 0) FormatsMesh::SmoothGroupsToSharpEdges(part, masks);
  }

  for (const C3dsChunk *c = faceList->FirstChild(); c; c = c->Next())
  {
    auto *group = dynamic_cast<const C3dsData *>(c);
    if (c->_id != C3dsFaceMaterial || !group || !group->Data()) continue;
    const uint8_t *p = group->Data();
    size_t size = group->Size();
    const void *nul = std::memchr(p, 0, size);
    if (!nul) continue;
    std::string name(reinterpret_cast<const char *>(p), static_cast<const uint8_t *>(nul) - p);
    const char *texture = converted ? converted->TargetTexture(name.c_str()) : MaterialTexture(name.c_str());
    if (!texture) continue;
    LockedRString banked;
    banked.SetBanked(RString(texture));
    size_t at = name.size() + 1;
    if (at + 2 > size) continue;
    uint32_t n = GetU16(p + at);
    at += 2;
    for (uint32_t i = 0; i < n && at + 2 <= size; ++i, at += 2)
    {
      uint32_t k = GetU16(p + at);
      if (k < uint32_t(nFaces) && faceMap[k] >= 0) part.Face(faceMap[k]).texture = banked;
    }
  }

  // Faces with two corners on one point go; the others stay selected.
  progress.AdvanceNext(1);
  progress.SetMessage(TextOptimizingFaces, name);
  if (progress.IsStopRequested())
  {
    _stopped = true;
    return std::string();
  }
  Selection degenerate(&part);
  degenerate.Validate();
  bool anyDegenerate = false;
  for (int32_t f = 0; f < part.NFaces(); ++f)
  {
    const FaceRecord &face = part.Face(f);
    int32_t a = face.vs[0].point, b = face.vs[1].point, c = face.vs[2].point;
    if (a == b || b == c || a == c) degenerate.SetFaceFlagRaw(f, 1), anyDegenerate = true;
  }
  if (anyDegenerate) part.SelectionDeleteFaces(&degenerate);
  if (!options.noSquarize)
  {
    selected.Validate();
    for (int32_t f = 0; f < part.NFaces(); ++f) selected.SetFaceFlagRaw(f, 1);
    part.Squarize();
  }
  if (progress.IsStopRequested())
  {
    _stopped = true;
    return std::string();
  }

  level.Merge(part, node.createSelection ? node.name.c_str() : nullptr);
  return std::string();
}

void C3dsScene::ApplyPhases(ObjectData &level, const std::vector<PlacedNode> &placed, const Import3dsOptions &options) const
{
  // The level's current phase is put back afterwards; meanwhile none is current.
  int32_t remembered = level.CurrentAnimation();
  level.UseAnimation(-1);
  float s = float(double(options.scaleNumerator) / double(options.scaleDenominator ? options.scaleDenominator : 1));
  C3dsMatrix conversion = C3dsMatrix::Identity();
  conversion.m[0] = s;
  conversion.m[5] = 0;
  conversion.m[6] = s;
  conversion.m[9] = s;
  conversion.m[10] = 0;
  int64_t frames = options.lastFrame - options.firstFrame + 1;
  ProgressBar<int> progress{int32_t(frames)};
  for (const PlacedNode &p : placed)
    if (p.level == &level)
    {
      progress.SetMessage(TextBuildingAnimations, p.node->name.c_str());
      break;
    }
  for (int64_t f = 0; f < frames; ++f)
  {
    progress.AdvanceNext(1);
    // One phase per frame of the range; new phases continue the times of the last two.
    if (f >= level.NAnimations())
    {
      int32_t n = level.NAnimations();
      float time = n == 0 ? 0.0f
                   : n == 1 ? level.GetAnimation(0)->GetTime() + 1.0f
                            : level.GetAnimation(n - 1)->GetTime() +
                                  (level.GetAnimation(n - 1)->GetTime() - level.GetAnimation(n - 2)->GetTime());
      AnimationPhase phase(&level);
      phase.Redefine(&level);
      phase.SetTime(time);
      // A time already taken (the last two phases at one time) ends the phases here.
      if (!level.AddAnimation(phase)) break;
    }
    AnimationPhase &phase = *level.GetAnimation(int32_t(f));
    phase.Validate();
    int64_t m = f + options.firstFrame - int64_t(_segFirst);
    for (const PlacedNode &p : placed)
    {
      if (p.level != &level || m < 0 || m >= int64_t(p.node->frames.size())) continue;
      C3dsMatrix matrix = p.node->frames[size_t(m)] * conversion;
      for (int32_t i = p.first; i < p.end; ++i)
      {
        const PointRecord &point = level.Point(i);
        float in[3] = {point.x, point.y, point.z}, out[3];
        matrix.Transform(in, out);
        phase[i] = Vector3P(out[0], out[1], out[2]);
      }
    }
  }
  if (level.NAnimations() > 0) level.UseAnimation(remembered >= 0 ? remembered : 0);
}
