// Material files rewritten for merged textures.
#include "geometry/texmerge/materialMerge.hpp"

#include "base/Common/pathname.hpp"
#include "base/Debugging/diag.hpp"
#include "base/QStream/fileServer.hpp"
#include "geometry/names/textureNames.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A text shorter than n ends the loop at its terminator, which differs from the prefix character
// there, so nothing behind it is read. The prefix itself must hold at least n characters.
bool StartsWithNoCase(const char *text, const char *prefix, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    if (ToLowerAscii(text[i]) != ToLowerAscii(prefix[i])) return false;
  return true;
}

// "_" and two letters at the position.
bool IsKindSuffix(const char *at) { return at[0] == '_' && IsAsciiLetter(at[1]) && IsAsciiLetter(at[2]); }

bool ArrayValuesEqual(const IParamArrayValue &a, const IParamArrayValue &b)
{
  if (a.IsArrayValue() || b.IsArrayValue())
    return a.IsArrayValue() && b.IsArrayValue() && a.GetItemCount() == b.GetItemCount();
  if (a.IsTextValue() && b.IsTextValue()) return CompareNoCaseAscii(a.GetValueRaw(), b.GetValueRaw()) == 0;
  // The tolerance is absolute, not relative to the size of the values: 0.0000001 and 0.0000009
  // compare equal, 1000 and 1000.001 do not.
  if (a.IsFloatValue() && b.IsFloatValue()) return std::fabs(a.GetFloat() - b.GetFloat()) <= 1e-6f;
  if (a.IsIntValue() && b.IsIntValue()) return a.GetInt() == b.GetInt();
  return false;
}

// One rename, from the material name the faces hold to the name of the stored file. The order
// ignores case, so faces that spell a material differently find the same record.
struct MaterialRecord
{
  RString oldName;
  RString newName;
  std::shared_ptr<ParamFile> file;

  bool operator<(const MaterialRecord &other) const { return CompareNoCaseAscii(oldName, other.oldName) < 0; }
};

struct FolderListing
{
  // Not owned: it points into the pattern given to LoadMaterials, which outlives the listing.
  const char *mask;
  std::vector<std::string> names;
};
} // namespace

void RewriteStageTexture(const TexMergeInfo &info, ParamEntry &entry, StageRewriteContext &context)
{
  ParamClass *stage = entry.GetClassInterface();
  if (!stage || !entry.IsDefined() || !StartsWithNoCase(entry.GetName().Data(), "Stage", 5)) return;
  ParamEntryPtr texture = stage->FindEntry("texture");
  if (!texture || !texture->IsTextValue()) return;
  RString name = texture->GetValue();
  if (name.IsEmpty() || name.Data()[0] == '#') return;

  // Splits the name into prefix and kind: "data\wall_nm.paa" gives the prefix "data\wall" and the
  // suffix "_nm". Without such an ending the prefix is the whole base and the suffix stays empty.
  std::string base(name.Data(), Pathname::GetExtensionFromPath(name) - name.Data());
  std::string prefix = base, suffix;
  if (base.size() >= 3 && IsKindSuffix(base.c_str() + base.size() - 3))
  {
    suffix = base.substr(base.size() - 3);
    prefix.resize(base.size() - 3);
  }
  BTreeIterator<TexMergeItem> walk(info.Items());
  TexMergeItem key;
  key.name = prefix.c_str();
  // Items are sorted by name without case, so those that begin with the prefix stand together from
  // here on, and the loop can stop at the first one that does not.
  walk.Seek(key);
  const TexMergeItem *match = nullptr;
  while (const TexMergeItem *item = walk.Next())
  {
    if (item->name.GetLength() < int32_t(prefix.size()) || !StartsWithNoCase(item->name, prefix.c_str(), prefix.size()))
      break;
    const char *rest = item->name.Data() + prefix.size();
    // Other textures can share the prefix: for "data\wall" the item "data\wall2_co.paa" is passed
    // over and "data\wall_co.paa" is taken. The fourth character is read after three were found,
    // so a short rest is not overrun.
    if (IsKindSuffix(rest) && rest[3] == '.')
    {
      match = item;
      break;
    }
  }
  if (!match) return;

  const char *merged = match->file.Data();
  const char *extension = Pathname::GetExtensionFromPath(merged);
  std::string title(merged, extension - merged);
  // Drops the merged texture's own kind so that the stage's can take its place:
  // "merged\atlas_co.paa" with the suffix "_nm" becomes "merged\atlas_nm.paa", and with an empty
  // suffix "merged\atlas.paa".
  if (title.size() > 3 && title[title.size() - 3] == '_') title.resize(title.size() - 3);
  stage->Add("texture", (title + suffix + extension).c_str());
  context.changed = true;
  context.folder = RString(merged, int32_t(Pathname::GetNameFromPath(merged) - merged));
}

int32_t RewriteMaterial(ParamFile &file, const TexMergeInfo &info, const char *oldName, const char *root,
                        RString &newName)
{
  int32_t result = file.Parse((std::string(root) + oldName).c_str());
  if (result != 0) return result;
  StageRewriteContext context;
  for (const ParamEntryPtr &entry : InheritedEntries(file)) RewriteStageTexture(info, *entry, context);
  if (!context.changed) return MaterialNotRewritten;
  // The folder already ends with its separator: "merged\" and the material "mat\wall.qvmat" give
  // "merged\Me_wall.qvmat". On the earlier returns newName is left as it was.
  newName = context.folder + "Me_" + Pathname::GetNameFromPath(oldName);
  return 0;
}

bool MaterialsEqual(const ParamEntry &a, const ParamEntry &b)
{
  // Tested before the kinds, so the contents may differ in any way. The entry still counts in its
  // class: a class with it does not equal one that lacks it.
  if (CompareNoCaseAscii(a.GetName().Data(), "uvTransform") == 0) return true;
  if (a.IsClass() && b.IsClass())
  {
    const ParamClass *ca = a.GetClassInterface(), *cb = b.GetClassInterface();
    // With equal counts it is enough to look up each entry of one class in the other by name, so
    // the order of the entries does not matter.
    if (!ca || !cb || ca->GetEntryCount() != cb->GetEntryCount()) return false;
    for (int32_t i = 0; i < ca->GetEntryCount(); ++i)
    {
      ParamEntryPtr ea = ca->GetEntry(i);
      // An entry without a name cannot be looked up in the other class, so the two count as
      // different.
      if (ea->GetName().Data()[0] == 0) return false;
      ParamEntryPtr eb = cb->FindEntry(ea->GetName().Data());
      if (!eb || !MaterialsEqual(*ea, *eb)) return false;
    }
    return true;
  }
  if (a.IsArray() && b.IsArray())
  {
    if (a.GetSize() != b.GetSize()) return false;
    for (int32_t i = 0; i < a.GetSize(); ++i)
      if (!ArrayValuesEqual(a[i], b[i])) return false;
    return true;
  }
  // Pairs of the same kind have returned above, so a class or an array here faces something of
  // another kind.
  if (a.IsClass() || b.IsClass() || a.IsArray() || b.IsArray()) return false;
  if (a.IsFloatValue() && b.IsFloatValue()) return std::fabs(a.GetFloat() - b.GetFloat()) <= 1e-6f;
  if (a.IsIntValue() && b.IsIntValue()) return a.GetInt() == b.GetInt();
  if (a.IsTextValue() && b.IsTextValue()) return CompareNoCaseAscii(a.GetValueRaw(), b.GetValueRaw()) == 0;
  return false;
}

RString FindEqualLoadedMaterial(TexMergeInfo &info, const ParamEntry &file)
{
  BTreeIterator<LoadedMaterial> walk(info.LoadedMaterials());
  while (const LoadedMaterial *loaded = walk.Next())
    if (MaterialsEqual(*loaded->file, file)) return loaded->name;
  return RString();
}

bool LoadMaterials(const char *pattern, int32_t rootLength, TexMergeInfo &info)
{
  const char *mask = Pathname::GetNameFromPath(pattern);
  std::string folder(pattern, mask - pattern);
  FolderListing listing{mask, {}};
  auto collect = [](void *context, const char *name, bool isFolder) {
    auto *found = static_cast<FolderListing *>(context);
    if (!isFolder && MatchesWildcard(name, found->mask)) found->names.emplace_back(name);
  };
  if (!Platform::ListFolder(folder.c_str(), collect, &listing)) return false;
  bool loadedAny = false;
  for (const std::string &name : listing.names)
  {
    std::string full = folder + name;
    // A path no longer than the root would leave no name behind it.
    if (int32_t(full.size()) <= rootLength) continue;
    LoadedMaterial loaded;
    // Cuts the root off: with "root\" (5 characters), "root\merged\Me_wall.qvmat" is kept as
    // "merged\Me_wall.qvmat", the form in which faces name their material.
    loaded.name = full.c_str() + rootLength;
    // A file loaded before is neither parsed again nor counted, so a true result means there is
    // something new to compare. Files that failed to parse were not stored and are tried again on
    // the next call.
    if (info.LoadedMaterials().Find(loaded)) continue;
    loaded.file = std::make_shared<ParamFile>();
    if (loaded.file->Parse(full.c_str()) != 0) continue;
    info.LoadedMaterials().Insert(loaded);
    loadedAny = true;
  }
  return loadedAny;
}

RString FindEqualMaterial(TexMergeInfo &info, const char *newName, const ParamEntry &file, const char *root)
{
  RString found = FindEqualLoadedMaterial(info, file);
  if (!found.IsEmpty()) return found;
  const char *title = Pathname::GetNameFromPath(newName);
  // For "merged\Me_wall.qvmat" this matches each ".qvmat" file in "merged\" under the root,
  // whatever its title, so a material stored under another name can be reused.
  std::string pattern = std::string(root) + std::string(newName, title - newName) + "*" +
                        Pathname::GetExtensionFromPath(newName);
  // The second search runs when new files came in; otherwise it would repeat the first one's
  // result.
  if (LoadMaterials(pattern.c_str(), int32_t(std::strlen(root)), info)) return FindEqualLoadedMaterial(info, file);
  return RString();
}

RString UniqueMaterialName(const char *name, const char *root)
{
  std::string rootText(root);
  // Mode 0 asks whether the file exists, not whether it can be read or written.
  if (!Platform::TestFileAccess((rootText + name).c_str(), 0)) return RString(name);
  const char *extension = Pathname::GetExtensionFromPath(name);
  std::string base(name, extension - name);
  // Far more names than a folder of materials holds: past them the search gives up.
  for (int32_t k = 0; k < 1000000; ++k)
  {
    std::string candidate = base + "_" + std::to_string(k) + extension;
    if (!Platform::TestFileAccess((rootText + candidate).c_str(), 0)) return RString(candidate.c_str());
  }
  return RString();
}

bool IsNameUnderRoot(const char *name)
{
  // A colon is refused at any position, which covers drive names both with and without a separator
  // behind them.
  if (!name || !*name || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':')) return false;
  // A level of dots only climbs (Windows drops trailing dots, so "..." acts as "..").
  for (const char *level = name; *level;)
  {
    size_t length = std::strcspn(level, "\\/");
    // In "a\..\b" the second level has length 2 and is all dots, so the name is refused. A single
    // "." and a level such as "..x" pass.
    if (length >= 2 && std::strspn(level, ".") >= length) return false;
    level += length;
    // Steps over one separator. Two in a row give a level of length 0, which passes, and the loop
    // still moves on.
    if (*level) ++level;
  }
  return true;
}

int32_t SaveMaterialFile(const ParamFile &file, const char *path)
{
  std::string folder(path, Pathname::GetNameFromPath(path) - path);
  // The temporary file lies in the target's own folder, so the final step is a rename within one
  // folder. A path without a folder uses the current one.
  std::string temporary = Platform::CreateTempFileIn(folder.empty() ? "." : folder.c_str(), "vxm");
  if (temporary.empty()) return Win32ErrorToLSError(Platform::LastFileError());
  int32_t result = file.Save(temporary.c_str());
  if (result == 0 && !Platform::MoveFileOver(temporary.c_str(), path))
    result = Win32ErrorToLSError(Platform::LastFileError());
  // The error code was taken before this removal, which could itself change the last file error.
  if (result != 0) Platform::RemoveFileAt(temporary.c_str());
  return result;
}

// Works in two passes: first each distinct material name is rewritten and matched to a stored
// file, then the faces are renamed from the records. A material that fails on the way gets no
// record, so its faces keep their old name.
bool TexMergeInfo::MergeMaterialsOfObject(const char *root, ObjectData &level)
{
  TextureNameSet names;
  CollectTextures(level, names, NameKindMaterial);
  BTree<MaterialRecord> records;
  BTreeIterator<TextureNameItem> walk(names);
  std::string rootText(root);
  while (const TextureNameItem *item = walk.Next())
  {
    if (item->name.IsEmpty()) continue;
    auto file = std::make_shared<ParamFile>();
    RString newName;
    // Skips a material that needs no rewriting and one that cannot be parsed alike, without a
    // warning.
    if (RewriteMaterial(*file, *this, item->name, root, newName) != 0) continue;
    // The new name's folder comes from the description: neither the search for an equal
    // material nor the new file may lead out of the root.
    if (!IsNameUnderRoot(newName))
    {
      DiagWarning("Material %s is not rewritten: %s lies outside the data root", item->name.Data(), newName.Data());
      continue;
    }
    // A file written for an earlier material can be found here, because the search lists the
    // target folder again. Two materials that become equal after rewriting can thus share one
    // file.
    RString name = FindEqualMaterial(*this, newName, *file, root);
    if (name.IsEmpty())
    {
      name = UniqueMaterialName(newName, root);
      int32_t saved = name.IsEmpty() ? LSDiskError : SaveMaterialFile(*file, (rootText + name.Data()).c_str());
      // Faces renamed to a file that was never written would lose their material.
      if (saved != 0)
      {
        DiagWarning("Material %s is not rewritten: %s%s cannot be written (error %d)", item->name.Data(), root,
                    name.IsEmpty() ? newName.Data() : name.Data(), saved);
        continue;
      }
    }
    records.Insert(MaterialRecord{item->name, name, file});
  }

  bool changed = false;
  MaterialRecord key;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    key.oldName = level.Face(f).material.GetRString();
    const MaterialRecord *record = records.Find(key);
    // A face that already has the resulting name is not written and does not count as a change.
    if (!record || record->newName == key.oldName) continue;
    FaceT(&level, f).SetMaterial(record->newName);
    changed = true;
  }
  return changed;
}

bool TexMergeInfo::MergeMaterialsOfLODs(LODObject &model, const char *root)
{
  bool changed = false;
  // The call stands inside the condition, so later levels are processed even after one has
  // changed. The loaded materials stay in this object and serve the following levels too.
  for (int32_t i = 0; i < model.NLevels(); ++i)
    if (MergeMaterialsOfObject(root, *model.Level(i))) changed = true;
  return changed;
}
