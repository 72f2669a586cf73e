// Selecting faces by their texture, and the command's record.
#include "document/selection/selectByTexture.hpp"

#include "base/Strings/asciiCase.hpp"
#include "document/commands/commandStream.hpp"
#include "model/lodObject.hpp"

#include <istream>
#include <ostream>

// Turns a texture name into a selection of the active level: Execute clears the point weights,
// flags the faces whose texture matches and derives the points from those faces. A null name is
// held as the empty string. Save and CreateFromStream exchange the name alone, so the loader
// itself sets the mark for a changed model.
CISelectByTexture::CISelectByTexture(const char *name) : _name(name ? name : "")
{
  _marksModelChanged = false;
}

int32_t CISelectByTexture::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  Selection &sel = *level->GetSelection();
  sel.Validate();
  for (int32_t i = 0; i < level->NPoints(); ++i) sel.SetWeightRaw(i, 0);
  const char *last = nullptr;
  bool lastMatched = false;
  for (int32_t f = 0; f < level->NFaces(); ++f)
  {
    // Faces share their banked names: compare a name again only when it changes.
    const char *texture = level->Face(f).texture.Data();
    // Pointers are compared, not text; equal names at two addresses merely cost another
    // comparison.
    if (texture != last)
    {
      last = texture;
      lastMatched = CompareNoCaseAscii(texture, _name.c_str()) == 0;
    }
    sel.SetFaceFlagRaw(f, lastMatched ? 1 : 0);
  }
  sel.SelectPointsFromFaces();
  return 0;
}

void CISelectByTexture::Save(std::ostream &out) const { WriteStreamString(_name.c_str(), out); }

CICommand *CISelectByTexture::CreateFromStream(std::istream &in)
{
  char name[256];
  ReadStreamString(256, in, name);
  if (in.fail()) return nullptr;
  auto *command = new CISelectByTexture(name);
  command->_marksModelChanged = true;
  return command;
}
