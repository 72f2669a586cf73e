// The body of a level's file form: header, points, normals and faces in the "P3DM",
// "SP3X" and "SP3D" forms, and the level's whole binary form and file.
#include "model/levelFile.hpp"

#include "model/binaryStream.hpp"
#include "model/byteStream.hpp"
#include "model/faceNameRuns.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <fstream>
#include <string>

using namespace ModelIo;

namespace
{
enum class BodyForm
{
  P3DM,
  SP3X,
  SP3D
};

constexpr int32_t PointSize = 16;
constexpr int32_t NormalSize = 12;
constexpr int32_t VertexSize = 16;
// n, four vertex records and the flags, before the two names.
constexpr int32_t P3dmFaceFixed = 4 + 4 * VertexSize + 4;
constexpr int32_t Sp3xFaceSize = 104;
constexpr int32_t Sp3xNameSize = 32;
constexpr int32_t Sp3dFaceSize = 44;
constexpr uint32_t FacesPerStep = 64;

int32_t VertexCount(const FaceRecord &face) { return std::clamp(face.n, 0, 4); }


} // namespace

const LockedRString FaceNameCache::Empty;

const LockedRString &FaceNameCache::Get(std::string_view text, int32_t field, bool lower)
{
  if (text.empty()) return Empty;
  // The last text is kept as written, for the folded form only: the same bytes could
  // stand for two names when a file mixes body forms.
  std::string &last = _lastText[field];
  if (lower && _lastName[field] && last == text) return *_lastName[field];
  _lastName[field] = nullptr;
  if (lower)
  {
    last.assign(text);
    _lower.assign(text);
    for (char &c : _lower)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    text = _lower;
  }
  auto found = _names.find(text);
  if (found == _names.end())
  {
    found = _names.emplace(std::string(text), LockedRString()).first;
    found->second.SetText(found->first.c_str());
  }
  if (lower) _lastName[field] = &found->second;
  return found->second;
}


int32_t ObjectData::SaveBody(std::ostream &out, bool p3dm) const
{
  ByteWriter writer(out);
  SaveBody(writer, p3dm);
  return writer.Flush() ? 0 : -1;
}

void ObjectData::SaveBody(ByteWriter &out, bool p3dm) const
{
  const int32_t nP = NPoints(), nN = NNormals(), nF = NFaces();
  char *header = out.Room(28);
  std::memcpy(header, p3dm ? "P3DM" : "SP3X", 4);
  StoreU32(header + 4, 28);
  StoreU32(header + 8, p3dm ? 0x100 : 0x99);
  StoreU32(header + 12, uint32_t(nP));
  StoreU32(header + 16, uint32_t(nN));
  StoreU32(header + 20, uint32_t(nF));
  StoreU32(header + 24, 0);
  out.Commit(28);

  // Points and normals lie in memory as they lie in the file.
  static_assert(sizeof(PointRecord) == PointSize && sizeof(Vector3P) == NormalSize, "records copied whole");
  out.Write(_points.Data(), size_t(nP) * PointSize);
  out.Write(_normals.Data(), size_t(nN) * NormalSize);

  // The coordinates in the body are those of the first set with id 0. Only the face's
  // own vertices carry them: the places beyond n are written as (0, 0), as every reader
  // of the tags leaves them, so a level written again after reading gives the same bytes.
  const UVSet *uv0 = GetUVSet(0);
  const UVPair *coords = uv0 && uv0->Coords().Size() >= nF * 4 ? uv0->Coords().Data() : nullptr;
  // Banked names of one text share their bytes: a length is measured once per run.
  const char *lastName[2] = {nullptr, nullptr};
  size_t lastLength[2] = {0, 0};
  auto lengthOf = [&](const LockedRString &name, int32_t field) {
    const char *text = name.Data();
    if (text != lastName[field]) lastName[field] = text, lastLength[field] = std::min(std::strlen(text), size_t(MaxNameLength));
    return lastLength[field];
  };
  for (int32_t i = 0; i < nF; ++i)
  {
    const FaceRecord &face = _faces[i];
    const int32_t n = VertexCount(face);
    auto uvOf = [&](int32_t j) {
      if (j >= n || !uv0) return UVPair{0, 0};
      return coords ? coords[size_t(i) * 4 + size_t(j)] : uv0->GetUV(j, i);
    };
    if (p3dm)
    {
      const size_t texture = lengthOf(face.texture, 0), material = lengthOf(face.material, 1);
      char *b = out.Room(P3dmFaceFixed + texture + material + 2);
      StoreU32(b, uint32_t(face.n));
      for (int32_t j = 0; j < 4; ++j)
      {
        char *v = b + 4 + j * VertexSize;
        UVPair uv = uvOf(j);
        StoreU32(v, uint32_t(face.vs[j].point));
        StoreU32(v + 4, uint32_t(face.vs[j].normal));
        StoreF32(v + 8, uv.u);
        StoreF32(v + 12, uv.v);
      }
      StoreU32(b + 4 + 4 * VertexSize, face.flags);
      char *name = b + P3dmFaceFixed;
      std::memcpy(name, face.texture.Data(), texture);
      name[texture] = 0;
      name += texture + 1;
      std::memcpy(name, face.material.Data(), material);
      name[material] = 0;
      out.Commit(P3dmFaceFixed + texture + material + 2);
    }
    else
    {
      char *b = out.Room(Sp3xFaceSize);
      std::memset(b, 0, Sp3xFaceSize);
      const char *texture = face.texture.Data();
      std::memcpy(b, texture, strnlen(texture, Sp3xNameSize));
      StoreU32(b + 32, uint32_t(face.n));
      for (int32_t j = 0; j < n; ++j)
      {
        char *v = b + 36 + j * VertexSize;
        UVPair uv = uvOf(j);
        StoreU32(v, uint32_t(face.vs[j].point));
        StoreU32(v + 4, uint32_t(face.vs[j].normal));
        StoreF32(v + 8, uv.u);
        StoreF32(v + 12, uv.v);
      }
      StoreU32(b + 100, face.flags);
      out.Commit(Sp3xFaceSize);
    }
  }
}

int32_t ObjectData::LoadBinaryBody(std::istream &in)
{
  ByteReader reader(in);
  FaceNameCache names;
  return LoadBinaryBody(reader, names);
}



int32_t ObjectData::LoadBinaryBody(ByteReader &in, FaceNameCache &names)
{
  DoDestruct();
  DoConstruct();

  if (!in.Need(4)) return -1;
  const char *signature = in.Data();
  BodyForm form = std::memcmp(signature, "P3DM", 4) == 0   ? BodyForm::P3DM
                  : std::memcmp(signature, "SP3D", 4) == 0 ? BodyForm::SP3D
                                                           : BodyForm::SP3X;
  uint32_t nP, nN, nF;
  if (form == BodyForm::SP3D)
  {
    if (!in.Need(16)) return -1;
    const char *h = in.Data();
    nP = LoadU32(h + 4), nN = LoadU32(h + 8), nF = LoadU32(h + 12);
    in.Advance(16);
  }
  else
  {
    if (!in.Need(28)) return -1;
    const char *h = in.Data();
    uint32_t headerSize = LoadU32(h + 4);
    nP = LoadU32(h + 12), nN = LoadU32(h + 16), nF = LoadU32(h + 20);
    in.Advance(28);
    if (headerSize > 28 && !in.Skip(headerSize - 28)) return -1;
  }
  // Counts the level's int indices cannot hold come only from damaged data.
  constexpr uint32_t MaxCount = 0x7FFFFFFF / 4;
  if (nP > MaxCount || nN > MaxCount || nF > MaxCount)
  {
    in.Refuse();
    return -1;
  }

  const bool full = form != BodyForm::SP3D;
  const int32_t pointSize = full ? PointSize : 12;
  const int32_t faceSize = form == BodyForm::P3DM ? P3dmFaceFixed + 2 : form == BodyForm::SP3X ? Sp3xFaceSize : Sp3dFaceSize;

  bool ok = ReadRecords(in, _points, nP, pointSize, [full](PointRecord &point, const char *p) {
    point = PointRecord(Vector3P(LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)), full ? LoadU32(p + 12) : 0);
  });
  ok = ok && ReadRecords(in, _normals, nN, NormalSize, [](Vector3P &normal, const char *p) {
    normal = Vector3P(LoadF32(p), LoadF32(p + 4), LoadF32(p + 8));
  });

  UVSet *uv0 = GetUVSet(0);
  _activeUVSet = uv0;
  AutoArray<UVPair> &coords = uv0->Coords();

  // A vertex must name a point and a normal of this level. A level without normals may
  // still carry normal index 0 in its faces (normals not yet calculated).
  auto vertexOk = [nP, nN](const FaceVertex &v) {
    return uint32_t(v.point) < nP && (uint32_t(v.normal) < nN || (nN == 0 && v.normal == 0));
  };

  // Faces come in runs of one name: a repeat is recognised in place, and the run's
  // references are counted once.
  FaceNameRuns references;
  auto readName = [&in, &names, &references](LockedRString &target, int32_t field) {
    size_t used;
    if (const LockedRString *same = names.Repeat(in.Data(), in.Available(), field, used))
    {
      references.Take(target, *same, field);
      in.Advance(used);
      return true;
    }
    std::string_view text;
    if (!in.ZString(text)) return false;
    references.Take(target, names.Get(text, field, true), field);
    return true;
  };

  uint32_t done = 0;
  // Each face and its four pairs are built once, as they are read, in room reserved for
  // what the bytes can hold.
  if (ok)
  {
    int32_t room = ReserveToFit(_faces, nF, faceSize, in.Remaining());
    coords.Resize(0);
    if (coords.MaxSize() < room * 4) coords.Realloc(room * 4);
  }
  for (uint32_t i = 0; ok && in.Ok() && i < nF; ++i, done = i)
  {
    if (int32_t(i) == _faces.MaxSize())
    {
      // Doubling, so that a count from a damaged file costs no more than the faces present.
      int32_t room = int32_t(std::min<uint32_t>(nF, std::max<uint32_t>(2 * i, FacesPerStep)));
      _faces.Realloc(room);
      coords.Realloc(room * 4);
    }
    FaceRecord &face = _faces[_faces.Add()];
    coords.Resize(int32_t(i + 1) * 4);
    UVPair *uv = coords.Data() + size_t(i) * 4;
    if (form == BodyForm::P3DM)
    {
      if (!in.Need(P3dmFaceFixed)) break;
      const char *record = in.Data();
      face.n = int32_t(LoadU32(record));
      for (int32_t j = 0; j < 4; ++j)
      {
        const char *v = record + 4 + j * VertexSize;
        face.vs[j].point = int32_t(LoadU32(v));
        face.vs[j].normal = int32_t(LoadU32(v + 4));
        uv[j] = UVPair{LoadF32(v + 8), LoadF32(v + 12)};
      }
      face.flags = LoadU32(record + 4 + 4 * VertexSize);
      in.Advance(P3dmFaceFixed);
      if (!readName(face.texture, 0) || !readName(face.material, 1)) break;
    }
    else if (form == BodyForm::SP3X)
    {
      if (!in.Need(Sp3xFaceSize)) break;
      const char *record = in.Data();
      references.Take(face.texture, names.Get(std::string_view(record, strnlen(record, Sp3xNameSize)), 0, false), 0);
      face.n = int32_t(LoadU32(record + 32));
      for (int32_t j = 0; j < std::clamp(face.n, 0, 4); ++j)
      {
        const char *v = record + 36 + j * VertexSize;
        face.vs[j].point = int32_t(LoadU32(v));
        face.vs[j].normal = int32_t(LoadU32(v + 4));
        uv[j] = UVPair{LoadF32(v + 8), LoadF32(v + 12)};
      }
      face.flags = LoadU32(record + 100);
      in.Advance(Sp3xFaceSize);
    }
    else
    {
      // The oldest form keeps no names, coordinates or flags: the face is built from its
      // vertex count and index pairs.
      if (!in.Need(Sp3dFaceSize)) break;
      const char *record = in.Data();
      face.n = int32_t(LoadU32(record + 8));
      for (int32_t j = 0; j < 4; ++j)
      {
        face.vs[j].point = int32_t(LoadU32(record + 12 + j * 8));
        face.vs[j].normal = int32_t(LoadU32(record + 16 + j * 8));
      }
      in.Advance(Sp3dFaceSize);
    }
    // A face record has four vertex places: counts 0 to 4 are kept as read (faces of
    // two vertices, lines, are common in models in circulation). A larger count, or a
    // used place naming what the level lacks, is damage.
    bool valid = uint32_t(face.n) <= 4;
    for (int32_t j = 0; valid && j < face.n; ++j) valid = vertexOk(face.vs[j]);
    if (!valid)
    {
      in.Refuse();
      break;
    }
  }
  // Every face holds a counted name before any can go.
  references.Flush();
  // The faces read whole stay; the rest of the counted array is dropped.
  if (!in.Ok() || uint32_t(_faces.Size()) > nF) _faces.Resize(int32_t(done));
  if (coords.Size() != _faces.Size() * 4) ResizeZeroed(coords, _faces.Size() * 4);
  ForEachSelection([](Selection &sel) { sel.Validate(); });
  _mass.Validate();
  return in.Ok() ? 0 : -1;
}

int32_t ObjectData::SaveBinary(std::ostream &out, bool p3dm, bool forViewer, bool writeMass)
{
  ByteWriter writer(out);
  int32_t result = SaveBinary(writer, p3dm, forViewer, writeMass);
  return writer.Flush() ? result : -1;
}

int32_t ObjectData::SaveBinary(ByteWriter &out, bool p3dm, bool forViewer, bool writeMass)
{
  if (_currentPhase >= 0) RedefineAnimation(_currentPhase);
  SaveBody(out, p3dm);
  return SaveTags(out, forViewer, writeMass, !p3dm);
}

int32_t ObjectData::LoadBinary(std::istream &in)
{
  ByteReader reader(in);
  FaceNameCache names;
  return LoadBinary(reader, names);
}

int32_t ObjectData::LoadBinary(ByteReader &in, FaceNameCache &names)
{
  if (LoadBinaryBody(in, names) < 0 || LoadTags(in) < 0) return -1;
  _dirty = false;
  return 0;
}

int32_t ObjectData::Save(const char *path, bool p3dm, bool forViewer)
{
  RecalcNormals();
  std::ofstream out(Platform::NativePath(path), std::ios::binary | std::ios::trunc);
  if (!out) return -1;
  int32_t result = SaveBinary(out, p3dm, forViewer, true);
  // Data still buffered reaches the disk only now: a full disk shows here.
  out.close();
  return out.fail() ? -1 : result;
}

int32_t ObjectData::Load(const char *path)
{
  std::ifstream in(Platform::NativePath(path), std::ios::binary);
  if (!in) return -1;
  return LoadBinary(in);
}
