// Setting properties of chosen faces.
#include "tools/props/setFaceProp.hpp"

#include "model/faceT.hpp"

#include <atomic>
#include <cstring>

namespace
{
// Applies masked property values to chosen faces of the active level and raises a flag that
// texture names may have changed. Execute walks the selection and the stored ordinals side by
// side; the flag stays up until TakeTextureNamesChanged clears it.
std::atomic<bool> GTextureNamesChanged{false};

bool MarksName(const RString &mask) { return std::strcmp(mask.Data(), FacePropNameMark) == 0; }
} // namespace

void RaiseTextureNamesChanged() { GTextureNamesChanged.store(true); }
// Reading and clearing in one step keeps a raise from another thread from being lost in between.
bool TakeTextureNamesChanged() { return GTextureNamesChanged.exchange(false); }

CISetFaceProp::CISetFaceProp(int32_t capacity, const FacePropFace &value, const FacePropFace &mask)
  : _value(value), _mask(mask), _hasFields(true)
{
  if (capacity > 0) _ordinals.reserve(size_t(capacity));
}

int32_t CISetFaceProp::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!_hasFields || !level) return 0;
  const Selection &sel = *level->GetSelection();
  bool setTexture = MarksName(_mask.texture), setMaterial = MarksName(_mask.material);
  size_t pending = 0;
  int32_t ordinal = 0;
  for (int32_t f = 0; f < level->NFaces() && pending < _ordinals.size(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    // Ordinals count selected faces, not level faces: with faces 2, 5 and 9 selected, 0 and 2
    // reach faces 2 and 9. They must ascend without repeats, or the walk sticks at the entry it
    // missed.
    if (ordinal++ != _ordinals[pending]) continue;
    ++pending;
    FaceT face(level, f);
    for (int32_t k = 0; k < 4; ++k)
    {
      if (_mask.u[k] != 0) face.SetU(k, _value.u[k]);
      if (_mask.v[k] != 0) face.SetV(k, _value.v[k]);
    }
    if (setTexture) face.SetTexture(_value.texture);
    if (setMaterial) face.SetMaterial(_value.material);
    face.SetFlags((face.GetFlags() & ~_mask.flags) | (_value.flags & _mask.flags));
  }
  RaiseTextureNamesChanged();
  return 0;
}

void CISetFaceProp::Save(std::ostream &) const {}

CICommand *CISetFaceProp::CreateFromStream(std::istream &) { return new CISetFaceProp(); }
