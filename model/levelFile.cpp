// The body of a level's file form: header, points, normals and faces in the "P3DM",
// "SP3X" and "SP3D" forms, and the level's whole binary form and file.
#include "model/levelFile.hpp"

#include "model/binaryStream.hpp"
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

void AppendName(std::string &buffer, const char *name)
{
  size_t length = std::min(std::strlen(name), size_t(MaxNameLength));
  buffer.append(name, length);
  buffer.push_back(0);
}

void LowerAscii(std::string &text)
{
  for (char &c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

// A name read from the stream becomes the face's interned name; a name equal to the
// one before reuses its bank entry.
void AssignName(LockedRString &target, const std::string &text, std::string &lastText, LockedRString &last)
{
  if (text != lastText)
  {
    last.SetText(text.empty() ? nullptr : text.c_str());
    lastText = text;
  }
  target = last;
}
} // namespace

int32_t ObjectData::SaveBody(std::ostream &out, bool p3dm) const
{
  const int32_t nP = NPoints(), nN = NNormals(), nF = NFaces();
  char header[28];
  std::memcpy(header, p3dm ? "P3DM" : "SP3X", 4);
  StoreU32(header + 4, 28);
  StoreU32(header + 8, p3dm ? 0x100 : 0x99);
  StoreU32(header + 12, uint32_t(nP));
  StoreU32(header + 16, uint32_t(nN));
  StoreU32(header + 20, uint32_t(nF));
  StoreU32(header + 24, 0);
  out.write(header, sizeof(header));

  std::string buffer;
  auto flush = [&](bool always) {
    if (always || buffer.size() >= (1 << 16))
    {
      out.write(buffer.data(), std::streamsize(buffer.size()));
      buffer.clear();
    }
  };
  for (const PointRecord &point : _points)
  {
    char b[PointSize];
    StoreF32(b, point.x);
    StoreF32(b + 4, point.y);
    StoreF32(b + 8, point.z);
    StoreU32(b + 12, point.flags);
    buffer.append(b, PointSize);
    flush(false);
  }
  for (const Vector3P &normal : _normals)
  {
    char b[NormalSize];
    StoreF32(b, normal.x);
    StoreF32(b + 4, normal.y);
    StoreF32(b + 8, normal.z);
    buffer.append(b, NormalSize);
    flush(false);
  }

  // The coordinates in the body are those of the first set with id 0. Only the face's
  // own vertices carry them: the places beyond n are written as (0, 0), as every reader
  // of the tags leaves them, so a level written again after reading gives the same bytes.
  const UVSet *uv0 = GetUVSet(0);
  for (int32_t i = 0; i < nF; ++i)
  {
    const FaceRecord &face = _faces[i];
    const int32_t n = VertexCount(face);
    if (p3dm)
    {
      char b[P3dmFaceFixed];
      StoreU32(b, uint32_t(face.n));
      for (int32_t j = 0; j < 4; ++j)
      {
        char *v = b + 4 + j * VertexSize;
        UVPair uv = uv0 && j < n ? uv0->GetUV(j, i) : UVPair{0, 0};
        StoreU32(v, uint32_t(face.vs[j].point));
        StoreU32(v + 4, uint32_t(face.vs[j].normal));
        StoreF32(v + 8, uv.u);
        StoreF32(v + 12, uv.v);
      }
      StoreU32(b + 4 + 4 * VertexSize, face.flags);
      buffer.append(b, P3dmFaceFixed);
      AppendName(buffer, face.texture.Data());
      AppendName(buffer, face.material.Data());
    }
    else
    {
      char b[Sp3xFaceSize] = {};
      const char *texture = face.texture.Data();
      std::memcpy(b, texture, strnlen(texture, Sp3xNameSize));
      StoreU32(b + 32, uint32_t(face.n));
      for (int32_t j = 0; j < n; ++j)
      {
        char *v = b + 36 + j * VertexSize;
        UVPair uv = uv0 ? uv0->GetUV(j, i) : UVPair{0, 0};
        StoreU32(v, uint32_t(face.vs[j].point));
        StoreU32(v + 4, uint32_t(face.vs[j].normal));
        StoreF32(v + 8, uv.u);
        StoreF32(v + 12, uv.v);
      }
      StoreU32(b + 100, face.flags);
      buffer.append(b, Sp3xFaceSize);
    }
    flush(false);
  }
  flush(true);
  return out ? 0 : -1;
}

int32_t ObjectData::LoadBinaryBody(std::istream &in)
{
  DoDestruct();
  DoConstruct();

  char header[28];
  if (!in.read(header, 4)) return -1;
  BodyForm form = std::memcmp(header, "P3DM", 4) == 0   ? BodyForm::P3DM
                  : std::memcmp(header, "SP3D", 4) == 0 ? BodyForm::SP3D
                                                        : BodyForm::SP3X;
  uint32_t nP, nN, nF;
  if (form == BodyForm::SP3D)
  {
    if (!in.read(header + 4, 12)) return -1;
    nP = LoadU32(header + 4), nN = LoadU32(header + 8), nF = LoadU32(header + 12);
  }
  else
  {
    if (!in.read(header + 4, 24)) return -1;
    uint32_t headerSize = LoadU32(header + 4);
    nP = LoadU32(header + 12), nN = LoadU32(header + 16), nF = LoadU32(header + 20);
    if (headerSize > 28 && !Skip(in, headerSize - 28)) return -1;
  }
  // Counts the level's int indices cannot hold come only from damaged data.
  constexpr uint32_t MaxCount = 0x7FFFFFFF / 4;
  if (nP > MaxCount || nN > MaxCount || nF > MaxCount)
  {
    Refuse(in);
    return -1;
  }

  const bool full = form != BodyForm::SP3D;
  // Arrays are sized to the counts at once only when the stream holds at least their
  // smallest size; otherwise they grow with what is read, up to the damage.
  const int32_t pointSize = full ? PointSize : 12;
  const int32_t faceSize = form == BodyForm::P3DM ? P3dmFaceFixed + 2 : form == BodyForm::SP3X ? Sp3xFaceSize : Sp3dFaceSize;
  const int64_t left = BytesLeft(in);
  const bool presize = left >= 0 && int64_t(nP) * pointSize + int64_t(nN) * NormalSize + int64_t(nF) * faceSize <= left;
  bool ok = ReadRecords(
      in, _points, nP, pointSize,
      [full](PointRecord &point, const char *p) {
        point = PointRecord(Vector3P(LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)), full ? LoadU32(p + 12) : 0);
      },
      presize);
  ok = ok && ReadRecords(
                 in, _normals, nN, NormalSize,
                 [](Vector3P &normal, const char *p) { normal = Vector3P(LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)); },
                 presize);

  UVSet *uv0 = GetUVSet(0);
  _activeUVSet = uv0;
  AutoArray<UVPair> &coords = uv0->Coords();

  // A vertex must name a point and a normal of this level. A level without normals may
  // still carry normal index 0 in its faces (normals not yet calculated).
  auto vertexOk = [nP, nN](const FaceVertex &v) {
    return uint32_t(v.point) < nP && (uint32_t(v.normal) < nN || (nN == 0 && v.normal == 0));
  };

  std::string texture, material, lastTexture, lastMaterial;
  LockedRString lastTextureName, lastMaterialName;
  char record[Sp3xFaceSize];
  uint32_t done = 0;
  for (uint32_t i = 0; ok && i < nF; ++i, done = i)
  {
    if (int32_t(i) == _faces.Size())
    {
      // Doubling, so that a count from a damaged file costs no more than the faces present.
      _faces.Resize(int32_t(presize ? nF : std::min<uint32_t>(nF, std::max<uint32_t>(2 * i, FacesPerStep))));
      if (coords.Size() < _faces.Size() * 4) ResizeZeroed(coords, _faces.Size() * 4);
    }
    FaceRecord &face = _faces[int32_t(i)];
    if (form == BodyForm::P3DM)
    {
      if (!in.read(record, P3dmFaceFixed)) break;
      face.n = int32_t(LoadU32(record));
      for (int32_t j = 0; j < 4; ++j)
      {
        const char *v = record + 4 + j * VertexSize;
        face.vs[j].point = int32_t(LoadU32(v));
        face.vs[j].normal = int32_t(LoadU32(v + 4));
        coords[int32_t(i) * 4 + j] = UVPair{LoadF32(v + 8), LoadF32(v + 12)};
      }
      face.flags = LoadU32(record + 4 + 4 * VertexSize);
      if (!ReadZString(in, texture) || !ReadZString(in, material)) break;
      LowerAscii(texture);
      LowerAscii(material);
      AssignName(face.texture, texture, lastTexture, lastTextureName);
      AssignName(face.material, material, lastMaterial, lastMaterialName);
    }
    else if (form == BodyForm::SP3X)
    {
      if (!in.read(record, Sp3xFaceSize)) break;
      texture.assign(record, strnlen(record, Sp3xNameSize));
      AssignName(face.texture, texture, lastTexture, lastTextureName);
      face.n = int32_t(LoadU32(record + 32));
      for (int32_t j = 0; j < std::clamp(face.n, 0, 4); ++j)
      {
        const char *v = record + 36 + j * VertexSize;
        face.vs[j].point = int32_t(LoadU32(v));
        face.vs[j].normal = int32_t(LoadU32(v + 4));
        coords[int32_t(i) * 4 + j] = UVPair{LoadF32(v + 8), LoadF32(v + 12)};
      }
      face.flags = LoadU32(record + 100);
    }
    else
    {
      // The oldest form keeps no names, coordinates or flags: the face is built from its
      // vertex count and index pairs.
      if (!in.read(record, Sp3dFaceSize)) break;
      face.n = int32_t(LoadU32(record + 8));
      for (int32_t j = 0; j < 4; ++j)
      {
        face.vs[j].point = int32_t(LoadU32(record + 12 + j * 8));
        face.vs[j].normal = int32_t(LoadU32(record + 16 + j * 8));
      }
    }
    bool valid = face.n == 3 || face.n == 4;
    for (int32_t j = 0; valid && j < face.n; ++j) valid = vertexOk(face.vs[j]);
    if (!valid)
    {
      Refuse(in);
      break;
    }
  }
  // The faces read whole stay; the rest of the counted array is dropped.
  if (!in) _faces.Resize(int32_t(done));
  if (coords.Size() < _faces.Size() * 4) ResizeZeroed(coords, _faces.Size() * 4);
  ForEachSelection([](Selection &sel) { sel.Validate(); });
  _mass.Validate();
  return in ? 0 : -1;
}

int32_t ObjectData::SaveBinary(std::ostream &out, bool p3dm, bool forViewer, bool writeMass)
{
  if (_currentPhase >= 0) RedefineAnimation(_currentPhase);
  int32_t result = SaveBody(out, p3dm);
  if (result == 0) result = SaveTags(out, forViewer, writeMass, !p3dm);
  return result;
}

int32_t ObjectData::LoadBinary(std::istream &in)
{
  if (LoadBinaryBody(in) < 0 || LoadTags(in) < 0) return -1;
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
