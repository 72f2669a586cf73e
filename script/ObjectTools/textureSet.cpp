// Texture sets: reading them from an instance class, comparing, applying them to a level,
// and finding them by matching a level's faces against a reference level.
#include "script/ObjectTools/textureSet.hpp"

#include "model/objectData.hpp"
#include "script/ObjectTools/paramRead.hpp"

using namespace ObjectToolsRead;

namespace
{
// Two corners are the same corner within this squared distance.
constexpr float CornerTolerance2 = 0.0001f;

// Both names together form the key, so a change applies only where texture and material agree at
// once.
TexturePair PairOf(const FaceRecord &face) { return {face.texture.GetRString(), face.material.GetRString()}; }
} // namespace

int32_t FindTexturePair(const TexturePairs &pairs, const TexturePair &pair) { return pairs.Find(pair); }

// Each of the other set's from pairs is looked up here and its replacement compared, so order does
// not matter; with equal counts and distinct from pairs this one-way pass covers both sets.
bool TextureSet::IsEqual(const TextureSet &other) const
{
  if (NChanges() != other.NChanges()) return false;
  for (int32_t i = 0; i < other.NChanges(); ++i)
  {
    int32_t a = FindTexturePair(from, other.from[i]);
    if (a < 0 || !(to[a] == other.to[i])) return false;
  }
  return true;
}

void TextureSetLoadable::Load(const ParamEntry &instance)
{
  from.Clear();
  to.Clear();
  shifts.Clear();
  ParamEntryPtr names = Member(instance, "materialChange");
  int32_t n = ArraySize(*names);
  for (int32_t i = 0; i < n; ++i)
  {
    RString name = ElementText(*names, i);
    ParamEntryPtr change = name.IsEmpty() ? ParamEntryPtr() : instance.FindEntry(name);
    // A name skipped here adds to none of the three lists, so change i keeps its pairs at from[i]
    // and to[i] and its shifts at shifts[2 * i] and shifts[2 * i + 1].
    if (!change || !IsDefinedClass(*change)) continue;
    from.Add({MemberText(*change, "from_texture"), MemberText(*change, "from_qvmat")});
    to.Add({MemberText(*change, "to_texture"), MemberText(*change, "to_qvmat")});
    shifts.Add(MemberFloat(*change, "u_shift"));
    shifts.Add(MemberFloat(*change, "v_shift"));
  }
}

void ApplyTextureSet(ObjectData &level, const TexturePairs &from, const TexturePairs &to, const Selection *selection)
{
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (selection && !selection->FaceSelected(f)) continue;
    FaceRecord &face = level.Face(f);
    // Each face is looked up once, by the pair it carried before, so a set that swaps two pairs
    // exchanges them instead of turning both into one.
    int32_t i = FindTexturePair(from, PairOf(face));
    if (i < 0) continue;
    face.texture.SetBanked(to[i].texture);
    face.material.SetBanked(to[i].material);
  }
}

// Only positions are compared, so both sides must be in the same coordinate space.
int32_t FindMatchingFace(const ObjectData &reference, const Vector3P *positions, int32_t n)
{
  if (n <= 0) return -1;
  Vector3P sum(0, 0, 0);
  for (int32_t j = 0; j < n; ++j) sum = sum + positions[j];
  for (int32_t f = 0; f < reference.NFaces(); ++f)
  {
    const FaceRecord &face = reference.Face(f);
    if (face.n != n) continue;
    Vector3P faceSum(0, 0, 0);
    for (int32_t k = 0; k < n; ++k) faceSum = faceSum + reference.Point(face.vs[k].point).Position();
    // The sum does not depend on the starting corner, so it rejects faces lying elsewhere before
    // any corner is compared. The limit is squared: 0.0001 means a distance of 0.01.
    if ((sum - faceSum).SquareSize() > CornerTolerance2) continue;
    int32_t k = 0;
    while (k < n && (reference.Point(face.vs[k].point).Position() - positions[0]).SquareSize() >= CornerTolerance2) ++k;
    if (k == n) continue;
    bool matched = true;
    for (int32_t j = 1; j < n && matched; ++j)
    {
      // With n = 4 and positions[0] found at corner 2, positions 1, 2 and 3 are compared with
      // corners 3, 0 and 1.
      k = k + 1 == n ? 0 : k + 1;
      matched = (reference.Point(face.vs[k].point).Position() - positions[j]).SquareSize() <= CornerTolerance2;
    }
    if (matched) return f;
  }
  return -1;
}

void CollectMaterialChanges(const ObjectData &level, TexturePairs &from, TexturePairs &to, const ObjectData &reference)
{
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    TexturePair pair = PairOf(face);
    // Only recorded pairs are passed over; one whose face found no match is tried again with the
    // next face carrying it.
    if (FindTexturePair(from, pair) >= 0) continue;
    Vector3P corners[4];
    // The array holds four corners, so the count is clamped to it; a count of 0 ends as no match.
    int32_t n = face.n < 0 ? 0 : face.n > 4 ? 4 : face.n;
    for (int32_t k = 0; k < n; ++k) corners[k] = level.Point(face.vs[k].point).Position();
    int32_t match = FindMatchingFace(reference, corners, n);
    if (match < 0) continue;
    // Both lists grow together to stay parallel. A pair that the reference face carries too is
    // recorded as well, mapped to itself.
    from.Add(pair);
    to.Add(PairOf(reference.Face(match)));
  }
}
