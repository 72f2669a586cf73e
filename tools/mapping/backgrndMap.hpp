#pragma once
// Background mapping: texture coordinates computed elsewhere (through the view's
// background image) written into the selected faces of the active level, with one
// texture name for all of them.

#include "document/commands/command.hpp"
#include "document/view/backgroundImages.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class CIBackgrndMap : public CICommand
{
public:
  static constexpr int32_t TypeId = 16;
  // One record per selected face: u of vertices 0 to 3, then v of vertices 0 to 3.
  static constexpr int32_t RecordBytes = 32;

  struct Record
  {
    float u[4] = {};
    float v[4] = {};
  };

  // count records, all zero until SetUV fills them (a negative count gives none).
  CIBackgrndMap(int32_t count, const char *texture);

  // One record per face the view computed, in order.
  static CIBackgrndMap *FromFaces(const std::vector<BackgrndMapFace> &faces, const char *texture);

  // Vertex i of record j takes (u, v); i and j out of range change nothing.
  void SetUV(int32_t i, int32_t j, float u, float v);

  // The k-th selected face of the active level, in index order, takes record k: its
  // vertices' coordinates in the active UV set and the texture. Selected faces past the
  // records stay as they are. Marks the texture lists stale; always 0.
  int32_t Execute(LODObject *model) override;
  // i32 count, the records, then the texture name and its zero byte.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Null for a negative count or one the rest of the stream cannot hold; a name of more
  // than 255 characters is cut.
  static CICommand *CreateFromStream(std::istream &in);

  int32_t Count() const { return int32_t(_records.size()); }
  const Record &GetRecord(int32_t j) const { return _records[j]; }
  const std::string &GetTexture() const { return _texture; }

private:
  std::string _texture;
  std::vector<Record> _records;
};
