// Assigning a texture or material to the selected faces.
#include "tools/reslib/setTextureOrVuz.hpp"

#include "base/Strings/rString.hpp"
#include "model/lodObject.hpp"

// Writes one name into the texture or material of the active level's selected faces; a null name
// is stored as an empty one.
CISetTextureOrVuz::CISetTextureOrVuz(const char *name, int32_t material) : _name(name ? name : ""), _material(material)
{
  _recordable = false;
}

int32_t CISetTextureOrVuz::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  const Selection &sel = *level->GetSelection();
  for (int32_t f = 0; f < level->NFaces(); ++f)
  {
    // Unselected faces keep their names; with none selected the result is still 0.
    if (!sel.FaceSelected(f)) continue;
    FaceRecord &face = level->Face(f);
    (_material ? face.material : face.texture).SetText(_name.c_str());
  }
  return 0;
}
