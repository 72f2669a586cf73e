#pragma once
// Texture sets: the texture and material changes a building applies to one of its part
// models, found by comparing a placed part with a reference level, applied when parts are
// merged and compared when two placed parts may share one file.

#include "base/Containers/autoArray.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"

#include <cstdint>

class ObjectData;
class ParamEntry;
class Selection;

// A face's texture and material names; equal only when both texts are equal byte for byte.
struct TexturePair
{
  RString texture;
  RString material;

  bool operator==(const TexturePair &other) const { return texture == other.texture && material == other.material; }
};

using TexturePairs = AutoArray<TexturePair>;

// to[i] replaces from[i]; shifts holds two numbers per change (its u and v shift), which
// are read and kept but neither applied nor compared.
class TextureSet : public RefCount
{
public:
  TexturePairs from;
  TexturePairs to;
  AutoArray<float> shifts;

  int32_t NChanges() const { return from.Size(); }
  // The same changes, in any order; the shifts take no part.
  bool IsEqual(const TextureSet &other) const;
};

// A texture set read from an instance class of an XRef instance file.
class TextureSetLoadable : public TextureSet
{
public:
  // Replaces the changes by those of the class's "materialChange" list. Missing members
  // are reported by the configuration layer ("No entry") and read as empty or 0; a listed
  // name whose class is missing adds no change.
  void Load(const ParamEntry &instance);
};

// The index of the pair in the list, -1 when it is not there.
int32_t FindTexturePair(const TexturePairs &pairs, const TexturePair &pair);

// Every face of the level (only those the selection flags, when one is given) whose pair
// is from[i] takes the pair to[i].
void ApplyTextureSet(ObjectData &level, const TexturePairs &from, const TexturePairs &to, const Selection *selection);

// The first face of the reference with exactly n vertices that has the given corners in
// the same cyclic order (starting at any corner), -1 when none has.
int32_t FindMatchingFace(const ObjectData &reference, const Vector3P *positions, int32_t n);

// For each pair of the level's faces, in face order, the pair of the first reference face
// that matches a face carrying it: appended to from and to (a pair is recorded once, from
// the first of its faces that has a match).
void CollectMaterialChanges(const ObjectData &level, TexturePairs &from, TexturePairs &to, const ObjectData &reference);
