// Breakable and unbreakable houses: part files per distinct part, the permutation search
// that finds equal parts, the proxies on the building level and the merged stack.
#include "script/ObjectTools/houses.hpp"

#include "base/Common/pathname.hpp"
#include "base/Debugging/diag.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/replaceFile.hpp"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The level of a part that only the editor's own views use.
constexpr float ViewOnlyResolution = 2000;

Matrix4P RotationInverse(const Matrix4P &m)
{
  Matrix4P inverse;
  inverse.SetInvertRotation(m);
  return inverse;
}

// Pieces a and b pair up: same model, same texture set, same selection; t is b's
// placement after the inverse of a's.
bool PairUp(const XRefInstances &instances, const BreakablePiece &a, const BreakablePiece &b, Matrix4P &t)
{
  // Both instance indexes are used unchecked, so a piece with a negative instance must be gone
  // before any comparison; BuildBreakableHouse runs DropUnplacedPieces first for that reason.
  const XRefInstanceInfo &ia = instances[a.instance];
  const XRefInstanceInfo &ib = instances[b.instance];
  if (!(ia.model == ib.model) || !(a.selection == b.selection)) return false;
  if (!ia.textures->IsEqual(*ib.textures)) return false;
  // t carries a's placement onto b's. With unrotated instances, a at (1, 0, 0) and b at (5, 0, 0),
  // t is a shift by (4, 0, 0). t is left as it was when the pieces do not pair up.
  t.SetMultiply(ib.transform, RotationInverse(ia.transform));
  return true;
}

// Two placements count as equal when one after the inverse of the other is nearly the identity.
// Each rotation column must end within 0.01 of its axis and the origin must move by less than
// 0.01. The limits are on squared lengths: with equal rotations, a difference of 0.005 gives
// 0.000025 and passes, while 0.02 gives 0.0004 and fails.
bool SameTransform(const Matrix4P &t, const Matrix4P &t2)
{
  Matrix4P d;
  d.SetMultiply(t2, RotationInverse(t));
  for (int column = 0; column < 3; ++column)
  {
    Vector3P c(d.Get(0, column), d.Get(1, column), d.Get(2, column));
    c[column] -= 1;
    if (c.SquareSize() >= 0.0001f) return false;
  }
  return d.Position().SquareSize() < 0.0001f;
}

// Matching at depth d of the permutation search; exchanges stay when a deeper match fails.
bool MatchFrom(const XRefInstances &instances, const BreakablePart &w, const BreakablePart &n, std::vector<int32_t> &h,
               int32_t d, const Matrix4P &t)
{
  // h[k] is the piece of n standing for piece k of w. Entries below d are settled, those from d on
  // are still free, and t is the one placement that every pair has to share. Entries are only ever
  // exchanged, so h stays a permutation of n's pieces.
  int32_t count = w.pieces.Size();
  if (d == count) return true;
  for (int32_t j = d; j < count; ++j)
  {
    Matrix4P t2;
    if (PairUp(instances, n.pieces[h[size_t(j)]], w.pieces[d], t2) && SameTransform(t, t2))
    {
      std::swap(h[size_t(j)], h[size_t(d)]);
      if (MatchFrom(instances, w, n, h, d + 1, t)) return true;
    }
  }
  return false;
}

// The pieces whose instance is known; the others are left out with a warning.
void DropUnplacedPieces(BreakableParts &parts)
{
  // Pieces are walked from the last to the first, so a deletion moves only those already looked
  // at. A part may end up with no pieces; it stays in the array and WritePartFiles passes over it.
  for (int32_t p = parts.Size() - 1; p >= 0; --p)
  {
    AutoArray<BreakablePiece> &pieces = parts[p].pieces;
    for (int32_t k = pieces.Size() - 1; k >= 0; --k)
      if (pieces[k].instance < 0)
      {
        DiagWarning("Part %d: piece '%s' names no instance and is left out", p, pieces[k].selection.Data());
        pieces.Delete(k);
      }
  }
}
} // namespace

bool IsSamePart(const XRefInstances &instances, const BreakablePart &w, BreakablePart &n)
{
  int32_t count = w.pieces.Size();
  if (count != n.pieces.Size() || count == 0) return false;
  Matrix4P t;
  // A single pair fixes the rigid placement by itself, so there is nothing further to compare, and
  // n keeps its own reference piece.
  if (count == 1)
  {
    if (!PairUp(instances, w.pieces[0], n.pieces[0], t)) return false;
    n.file = w.file;
    n.centre = w.centre;
    return true;
  }
  // Each piece of n is tried as the partner of w's first piece. That pair sets t, and the
  // remaining pieces must then agree with it.
  for (int32_t i = 0; i < count; ++i)
  {
    if (!PairUp(instances, n.pieces[i], w.pieces[0], t)) continue;
    // The order is made afresh for each starting piece, so exchanges left by a failed start do not
    // reach the next. For three pieces and i = 2 it begins as 2, 1, 0.
    std::vector<int32_t> h(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) h[size_t(k)] = k;
    std::swap(h[0], h[size_t(i)]);
    if (MatchFrom(instances, w, n, h, 1, t))
    {
      n.file = w.file;
      n.centre = w.centre;
      // The shared file is in the frame of w's reference piece, so n's proxy must be placed by the
      // piece that matched it. With h = 2, 1, 0 and w's reference piece 0, n takes piece 2.
      n.referencePiece = h[size_t(w.referencePiece)];
      return true;
    }
  }
  return false;
}

bool WritePartFile(const XRefInstances &instances, BreakablePart &part, const char *path, const char *modelRoot)
{
  // Placing every piece after this inverse puts the reference piece at the identity, which makes
  // the file independent of where the part stands in the building. The part must have at least one
  // piece.
  Matrix4P r = RotationInverse(instances[part.pieces[part.referencePiece].instance].transform);
  PartPlacements placements;
  for (int32_t k = 0; k < part.pieces.Size(); ++k)
  {
    const BreakablePiece &piece = part.pieces[k];
    const XRefInstanceInfo &instance = instances[piece.instance];
    PartPlacement &placement = placements[placements.Add(PartPlacement())];
    placement.file = PartFileIn(instance.model, modelRoot);
    placement.transform.SetMultiply(r, instance.transform);
    placement.keepSelection = piece.selection;
    placement.textures = instance.textures.GetRef();
    placement.partName = RString(("SubPart" + std::to_string(k)).c_str());
  }
  LODObject stack(0);
  MergePartPlacements(stack, placements, false);
  bool anyPiece = false;
  for (int32_t i = 0; i < stack.NLevels(); ++i) anyPiece |= stack.Resolution(i) < 0;
  // This also guarantees that the deletion below leaves at least one level in the stack.
  if (!anyPiece)
  {
    DiagWarning("Part file '%s' not written: no piece has a level of negative resolution", path);
    return false;
  }
  for (int32_t i = 0; i < stack.NLevels();)
    if (stack.Resolution(i) >= 0)
      stack.DeleteLevel(i);
    else
      ++i;
  // With levels -3, -2, -1 the stack becomes -3, -2, 1, then -3, 1, 2 and finally 1, 2, 3.
  for (int32_t i = stack.NLevels() - 1; i >= 0; --i)
  {
    // The negated level sorts after every negative one, so those below i stay in place.
    stack.ChangeResolution(i, -stack.Resolution(i));
  }
  Vector3P centre = stack.CenterAll();
  Pathname file(path);
  bool saved = file.CreateFolder() &&
               ObjectToolsFiles::ReplaceFile(path, [&](const char *temporary) { return LODObject::Save(temporary, stack, true) == 0; });
  if (!saved)
  {
    DiagWarning("Part file '%s' could not be written: part left out", path);
    return false;
  }
  // The file name is set only after a successful save. An empty name is what tells
  // BuildBreakableHouse to add no proxy.
  part.file = BankedRString(RString(path));
  part.centre = centre;
  return true;
}

void WritePartFiles(const char *outputFolder, const char *modelRoot, const XRefInstances &instances,
                    BreakableParts &parts, AutoArray<RString> &written)
{
  // Holds the indexes of parts whose file was written. Later parts are compared only with these,
  // so a part equal to one that failed is tried on its own. On a match IsSamePart has already
  // copied the file and centre.
  std::vector<int32_t> owners;
  int32_t number = 0;
  for (int32_t n = 0; n < parts.Size(); ++n)
  {
    BreakablePart &part = parts[n];
    if (part.pieces.Size() == 0) continue;
    bool same = false;
    for (int32_t w : owners)
      if (IsSamePart(instances, parts[w], part))
      {
        same = true;
        break;
      }
    if (same) continue;
    // A number is spent on every distinct part tried, so a part that could not be written
    // never sends a later one to its path.
    ++number;
    std::string path = std::string(outputFolder) + "\\part" + std::to_string(number) + "\\part" + std::to_string(number) + ".p3d";
    if (!WritePartFile(instances, part, path.c_str(), modelRoot)) continue;
    owners.push_back(n);
    written.Add(RString(path.c_str()));
  }
}

void BuildBreakableHouse(ObjectData &level, AutoArray<RString> &written, const char *instanceFile,
                         const char *outputFolder, const char *modelRoot)
{
  ParamFile file;
  XRefInstances instances;
  BreakableParts parts;
  if (file.Parse(instanceFile) == 0)
  {
    // The instances must be loaded first, because LoadPartInstances turns instance names into
    // indexes of this array.
    LoadXRefInstances(file, instances);
    LoadPartInstances(file, parts, instances);
  }
  DropUnplacedPieces(parts);
  WritePartFiles(outputFolder, modelRoot, instances, parts, written);
  // As many characters as modelRoot has are cut from the front of each file path, by count and
  // without comparing them. With "P:\" the path "P:\house\part1\part1.p3d" becomes
  // "house\part1\part1.p3d".
  size_t skip = std::strlen(modelRoot);
  for (const BreakablePart &part : parts)
  {
    if (part.file.GetRString().IsEmpty()) continue;
    const Matrix4P &m = instances[part.pieces[part.referencePiece].instance].transform;
    Matrix4P placement = m;
    // The file was centred when written, so its origin is moved to the centre, turned into the
    // building's axes. For an unrotated piece at (10, 0, 0) and a centre of (1, 0, 0) the proxy
    // stands at (11, 0, 0).
    placement.Position() = m.Position() + m.Orientation() * part.centre;
    const char *name = part.file.Data();
    level.CreateProxyFromMatrix(placement, name + std::min(skip, std::strlen(name)));
  }
}

void BuildUnbreakableHouse(LODObject &stack, const char *instanceFile, const char *modelRoot)
{
  ParamFile file;
  XRefInstances instances;
  if (file.Parse(instanceFile) == 0) LoadXRefInstances(file, instances);
  PartPlacements placements;
  for (const XRefInstanceInfo &instance : instances)
  {
    PartPlacement &placement = placements[placements.Add(PartPlacement())];
    placement.file = PartFileIn(instance.model, modelRoot);
    placement.transform = instance.transform;
    placement.textures = instance.textures.GetRef();
  }
  MergePartPlacements(stack, placements, true);
  // The level count is tested on every round, so the last level stays even at resolution 0, as
  // when no part could be loaded. The index advances only when nothing was deleted, since a
  // deletion brings the next level to i.
  for (int32_t i = 0; stack.NLevels() >= 2 && i < stack.NLevels();)
    if (stack.Resolution(i) <= 0)
      stack.DeleteLevel(i);
    else
      ++i;
  int32_t viewOnly = stack.FindLevelExact(ViewOnlyResolution);
  if (viewOnly >= 0 && stack.NLevels() > 1) stack.DeleteLevel(viewOnly);
}
