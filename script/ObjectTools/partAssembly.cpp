// Level-stack assembly from part files: placements from proxies, and the level-by-level
// merge of placed part files.
#include "script/ObjectTools/partAssembly.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A folder text as the base that names are resolved against: its trailing backslash
// added when missing, so that its last level is a folder and not a file title.
Pathname FolderBase(const char *folder)
{
  // A null folder reads as empty, and an empty text gets no backslash, which would turn it into
  // the root folder.
  std::string text = folder ? folder : "";
  if (!text.empty() && text.back() != '\\' && text.back() != '/') text += '\\';
  return Pathname(text.c_str());
}

// The level of the part chosen for the target resolution u, -1 when it has none.
int32_t SourceLevel(const LODObject &part, float u)
{
  // A graded target takes the nearest level between 0 and itself, on its own side of 0. With
  // levels 1, 2 and 6 a target of 4 takes 2 and a target of 0.5 takes none; with levels -3 and -1
  // a target of -2 takes -1. A special target takes an equal resolution or nothing.
  int32_t best = -1;
  for (int32_t i = 0; i < part.NLevels(); ++i)
  {
    float r = part.Resolution(i);
    if (IsSpecialResolution(u))
    {
      if (r == u) return i;
    }
    else if (u > 0)
    {
      if (r > 0 && r <= u && (best < 0 || r > part.Resolution(best))) best = i;
    }
    else if (r >= u && r < 0 && (best < 0 || r < part.Resolution(best))) best = i;
  }
  return best;
}

// Crops the part level to its keep selection, applies the texture set, moves it into
// place and recomputes its normals.
void PrepareSource(ObjectData &source, const PartPlacement &placement)
{
  // keep stays null when no selection is asked for or the level has none of that name; the whole
  // level is then merged and the texture set is applied without a selection.
  const NamedSelection *keep = nullptr;
  if (!placement.keepSelection.IsEmpty()) keep = source.GetNamedSelByName(placement.keepSelection);
  if (keep)
  {
    Selection outside(*keep);
    outside.Invert();
    source.SelectionDelete(&outside);
    // Deleting points and faces changes the level that owns the selection, so it is looked up
    // again rather than used through the earlier pointer.
    keep = source.GetNamedSelByName(placement.keepSelection);
  }
  if (const TextureSet *textures = placement.textures.GetRef())
    ApplyTextureSet(source, textures->from, textures->to, keep);
  for (int32_t i = 0; i < source.NPoints(); ++i)
    source.Point(i).SetPosition(placement.transform.TransformPoint(source.Point(i).Position()));
  // Normals are made last, because the transform may have turned the faces.
  source.RecalcNormals();
}

bool LoadPart(LODObject &part, const Pathname &file) { return LODObject::Load(part, file) >= 0; }
} // namespace

Pathname PartFileIn(const char *name, const char *folder)
{
  Pathname file(name, FolderBase(folder));
  file.SetExtension(".p3d");
  return file;
}

Pathname ProxyPartFile(const char *selectionName, const char *folder)
{
  // A name shorter than the prefix gives an empty text instead of a pointer past its end.
  size_t length = std::strlen(selectionName);
  return PartFileIn(selectionName + (length < 6 ? length : 6), folder);
}

const char *PathBelowFolder(const Pathname &file, const char *folder)
{
  // The result points into this text, or is the whole of it, so it must not be used after file is
  // changed or destroyed.
  const char *full = file;
  Pathname base = FolderBase(folder);
  const char *directory = base.IsEmpty() ? "" : base.GetDirectory();
  size_t length = std::strlen(directory);
  // The length test also keeps the comparison below from reading past the end of the shorter path.
  if (length == 0 || std::strlen(full) < length) return full;
  for (size_t i = 0; i < length; ++i)
    if (ToLowerAscii(full[i]) != ToLowerAscii(directory[i])) return full;
  return full + length;
}

void MergePartPlacements(LODObject &stack, const PartPlacements &placements, bool positive)
{
  // The target resolutions in the order they are first met.
  AutoArray<float> targets;
  // All targets are gathered before anything is merged, so that every part can contribute to
  // levels met only in other parts. If A has levels 1 and 3 and B has 1 and 2, the targets are 1,
  // 3 and 2: B gives its level 2 to target 3, and A gives its level 1 to target 2.
  for (const PartPlacement &placement : placements)
  {
    LODObject part;
    if (!LoadPart(part, placement.file)) continue;
    for (int32_t i = 0; i < part.NLevels(); ++i)
    {
      float r = part.Resolution(i);
      if ((positive ? r > 0 : r < 0) && targets.Find(r) < 0) targets.Add(r);
    }
  }

  for (const PartPlacement &placement : placements)
  {
    LODObject part;
    if (!LoadPart(part, placement.file)) continue;
    // One flag per level of this part. PrepareSource changes the level in place, so a second run
    // would apply the transform twice to a level that feeds several targets.
    std::vector<bool> prepared(size_t(part.NLevels()), false);
    for (float u : targets)
    {
      int32_t source = SourceLevel(part, u);
      if (source < 0) continue;
      // The index is looked up for every target, since adding a level can shift the others.
      int32_t target = stack.FindLevelExact(u);
      if (target < 0)
      {
        target = stack.AddLevel(ObjectData(), u);
        if (target < 0)
        {
          DiagWarning("Part %s: no room for a level at resolution %g, not merged there", placement.file.GetFullPath(),
                      double(u));
          continue;
        }
      }
      ObjectData &from = *part.Level(source);
      if (!prepared[size_t(source)])
      {
        PrepareSource(from, placement);
        prepared[size_t(source)] = true;
      }
      stack.Level(target)->Merge(from, placement.partName.IsEmpty() ? nullptr : placement.partName.Data());
    }
  }
}

void CreateLODObjectFromProxies(ObjectData &level, LODObject &stack, const AutoArray<RString> &proxies, Matrix4P &frame,
                                const char *folder, bool recentre, bool nameParts)
{
  PartPlacements placements;
  Matrix4P inverse = M4IdentityP;
  frame = M4IdentityP;
  for (const RString &name : proxies)
  {
    int32_t slot = level.FindNamedSel(name);
    if (slot < 0)
    {
      DiagWarning("No selection '%s' in the level: proxy skipped", name.Data());
      continue;
    }
    int32_t face = level.FirstSelectedFace(level.GetNamedSelConst(slot));
    if (face < 0) continue;

    // The placement is recorded before the Sub Parts level is sought, so a part whose proxy finds
    // no room there is still merged.
    PartPlacement &placement = placements[placements.Add(PartPlacement())];
    placement.file = ProxyPartFile(name, folder);
    if (nameParts) placement.partName = RString(placement.file.GetFiletitle());
    Matrix4P m;
    FaceT(&level, face).GetProxyTransform(m, false);
    // The count is used rather than the position in the list, because names skipped above must not
    // take the role of the first proxy.
    if (placements.Size() == 1)
    {
      if (recentre)
      {
        // With unrotated proxies at (10, 0, 0) and (13, 0, 0), the first part goes to the identity
        // and the second to (3, 0, 0). Without recentring, inverse stays the identity and each
        // proxy keeps its own matrix.
        inverse.SetInvertGeneral(m);
        frame = m;
        placement.transform = M4IdentityP;
      }
      else
        placement.transform = m;
    }
    else
      placement.transform.SetMultiply(inverse, m);

    int32_t subParts = stack.FindLevelExact(SubPartsResolution);
    if (subParts < 0) subParts = stack.AddLevel(ObjectData(), SubPartsResolution);
    if (subParts < 0)
    {
      DiagWarning("No room for the Sub Parts level: proxy '%s' not added", name.Data());
      continue;
    }
    size_t length = std::strlen(name);
    stack.Level(subParts)->CreateProxyFromMatrix(placement.transform, name.Data() + (length < 6 ? length : 6));
  }

  // Sub Parts is itself a positive special resolution, so such a level inside a part file is
  // merged into the one filled above.
  MergePartPlacements(stack, placements, true);

  int32_t start = stack.FindLevelExact(0);
  if (start >= 0 && stack.Level(start)->NFaces() == 0 && stack.Level(start)->NPoints() == 0) stack.DeleteLevel(start);
}
