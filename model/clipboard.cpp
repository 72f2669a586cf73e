#include "model/objectData.hpp"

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
