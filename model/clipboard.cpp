#include "model/binaryStream.hpp"
#include "model/byteStream.hpp"
#include "model/levelFile.hpp"
#include "model/objectData.hpp"
#include "platform/clipboard.hpp"

#include <istream>
#include <sstream>
#include <string_view>

ObjectData::ObjectData(const ObjectData &source, int32_t phase) : ObjectData() { CopyWithPhase(source, *this, phase); }

void ObjectData::CropSelection(const Selection *sel)
{
  if (!sel) sel = &_selected;
  // What goes: the faces sel leaves out, and the points it leaves out that no kept face
  // uses.
  Selection drop(this);
  for (int32_t f = 0; f < NFaces(); ++f) drop.SetFaceFlagRaw(f, sel->FaceSelected(f) ? 0 : 1);
  for (int32_t i = 0; i < NPoints(); ++i) drop.SetWeightRaw(i, sel->PointSelected(i) ? 0 : 255);
  for (int32_t f = 0; f < NFaces(); ++f)
  {
    if (drop.FaceSelected(f)) continue;
    const FaceRecord &face = _faces[f];
    for (int32_t k = 0; k < face.n; ++k) drop.SetWeightRaw(face.vs[k].point, 0);
  }
  SelectionDelete(&drop);
  RecalcNormals();
  DeleteEmptyNamedSelections();
}

bool ObjectData::CopySelectionToClipboard(uint32_t format)
{
  ObjectData copy(*this, _currentPhase);
  copy.CropSelection();
  return copy.SaveToClipboard(format);
}

bool ObjectData::CutSelectionToClipboard(uint32_t format)
{
  if (!CopySelectionToClipboard(format)) return false;
  return SelectionDelete();
}

bool ObjectData::SaveToClipboard(uint32_t format)
{
  std::ostringstream out(std::ios::out | std::ios::binary);
  if (SaveBody(out, true) < 0 || SaveTags(out, false, true, false) < 0) return false;
  std::string_view block = out.view();
  return Platform::PutClipboardBlock(format, block.data(), block.size());
}

bool ObjectData::LoadClipboardBlock(const void *data, size_t size)
{
  // Any program may put bytes under the format: a block whose body or tag list does not
  // read whole is refused, and the level gets back what it held, so a paste merges
  // nothing of it.
  ObjectData before(*this);
  ModelIo::MemoryReadBuffer buffer(data, size);
  std::istream stream(&buffer);
  ModelIo::ByteReader in(stream);
  ModelIo::FaceNameCache names;
  if (LoadBinaryBody(in, names) < 0 || LoadTags(in) < 0)
  {
    *this = before;
    return false;
  }
  return true;
}

bool ObjectData::LoadFromClipboard(uint32_t format)
{
  return Platform::ReadClipboardBlock(
      format,
      [](const void *data, size_t size, void *level) { return static_cast<ObjectData *>(level)->LoadClipboardBlock(data, size); },
      this);
}

bool ObjectData::PasteFromClipboard(uint32_t format)
{
  ObjectData loaded;
  if (!loaded.LoadFromClipboard(format)) return false;
  return Merge(loaded);
}
