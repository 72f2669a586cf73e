// Background mapping.
#include "tools/mapping/backgrndMap.hpp"

#include "document/commands/comInt.hpp"
#include "document/commands/commandStream.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <istream>
#include <ostream>

CIBackgrndMap::CIBackgrndMap(int32_t count, const char *texture)
    : _texture(texture ? texture : ""), _records(size_t(count > 0 ? count : 0))
{
}

CIBackgrndMap *CIBackgrndMap::FromFaces(const std::vector<BackgrndMapFace> &faces, const char *texture)
{
  // One record per face, in the order given; Execute later pairs them with the selected faces in
  // index order, so the caller's order matters.
  auto *command = new CIBackgrndMap(int32_t(faces.size()), texture);
  for (size_t j = 0; j < faces.size(); ++j)
    for (int32_t i = 0; i < 4; ++i) command->SetUV(i, int32_t(j), faces[j].u[i], faces[j].v[i]);
  return command;
}

void CIBackgrndMap::SetUV(int32_t i, int32_t j, float u, float v)
{
  // The unsigned casts turn a negative index into a huge one, so one comparison rejects both ends:
  // -1 becomes 4294967295.
  if (uint32_t(i) >= 4u || uint32_t(j) >= _records.size()) return;
  _records[size_t(j)].u[i] = u;
  _records[size_t(j)].v[i] = v;
}

int32_t CIBackgrndMap::Execute(LODObject *model)
{
  // Set before the level is checked, so it happens even when there is no active level.
  if (GComInt) GComInt->SetTextureListsStale(true);
  ObjectData *level = model->Active();
  if (!level) return 0;
  const Selection &sel = *level->GetSelection();
  RString texture(_texture.c_str());
  // k advances only on selected faces: with faces 2 and 5 selected, they take records 0 and 1.
  // Selected faces beyond the last record stay unchanged, and spare records are ignored.
  size_t k = 0;
  for (int32_t f = 0; f < level->NFaces() && k < _records.size(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    FaceT face(level, f);
    const Record &record = _records[k++];
    for (int32_t j = 0; j < face.N(); ++j) face.SetUV(j, record.u[j], record.v[j]);
    face.SetTexture(texture);
  }
  return 0;
}

void CIBackgrndMap::Save(std::ostream &out) const
{
  // CreateFromStream reads this same order: the count, then four u and four v per record, then the
  // texture name.
  ModelIo::PutU32(out, uint32_t(_records.size()));
  for (const Record &record : _records)
  {
    for (float u : record.u) ModelIo::PutF32(out, u);
    for (float v : record.v) ModelIo::PutF32(out, v);
  }
  WriteStreamString(_texture.c_str(), out);
}

CICommand *CIBackgrndMap::CreateFromStream(std::istream &in)
{
  uint32_t raw;
  if (!ModelIo::GetU32(in, raw)) return nullptr;
  int32_t count = int32_t(raw);
  // Checked before the records are allocated, so a damaged count cannot request more than the
  // stream can hold. The product is taken in 64 bits to avoid overflow.
  if (count < 0 || int64_t(count) * RecordBytes > StreamBytesLeft(in)) return nullptr;
  auto *command = new CIBackgrndMap(count, "");
  for (Record &record : command->_records)
  {
    bool ok = true;
    // Once a read fails, ok stops the remaining ones, so one test per record is enough.
    for (float &u : record.u) ok = ok && ModelIo::GetF32(in, u);
    for (float &v : record.v) ok = ok && ModelIo::GetF32(in, v);
    if (!ok)
    {
      delete command;
      return nullptr;
    }
  }
  char name[256];
  ReadStreamString(256, in, name);
  // The command is not yet handed over, so it must be deleted here; on success the caller receives
  // it.
  if (in.fail())
  {
    delete command;
    return nullptr;
  }
  command->_texture = name;
  return command;
}
