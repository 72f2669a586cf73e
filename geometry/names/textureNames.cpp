// The texture and material names of one mesh level, and the files a material names.
#include "geometry/names/textureNames.hpp"

#include "base/Common/pathname.hpp"
#include "base/QStream/fileBuffer.hpp"
#include "platform/fileIo.hpp"
#include "model/faceT.hpp"

#include <string>

void CollectTextures(const ObjectData &level, TextureNameSet &set, int32_t kind)
{
  // The choice below treats every kind but NameKindTexture as material, so without this return
  // NameKindEither would collect material names.
  if (kind != NameKindTexture && kind != NameKindMaterial) return;
  TextureNameItem item;
  item.exists = 1;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    const LockedRString &name = kind == NameKindTexture ? face.texture : face.material;
    item.name = name.GetRString();
    // Items compare by name without case, so of "Wall.paa" and "wall.paa" only the spelling met
    // first is kept.
    set.Insert(item);
  }
}

void CheckTexturesExist(TextureNameSet &set, const char *root)
{
  BTreeIterator<TextureNameItem> walk(set);
  std::string path;
  while (TextureNameItem *item = walk.Next())
  {
    // Root and name are joined as they are: "data/" and "a.paa" test "data/a.paa", while "data"
    // would test "dataa.paa". A null root leaves the name alone.
    path.assign(root ? root : "");
    path += item->name.Data();
    // The set orders its items by name only, so changing this flag in place cannot upset the tree.
    item->exists = Platform::TestFileAccess(path.c_str(), 0) ? 1 : 0;
  }
}

void TextureSetToArray(AutoArray<RString> &list, const TextureNameSet &set)
{
  list.Clear();
  BTreeIterator<TextureNameItem> walk(set);
  while (const TextureNameItem *item = walk.Next())
    if (item->exists) list.Add(item->name);
}

void SelectByTextureName(const ObjectData &level, const char *name, int32_t kind, Selection &sel)
{
  sel.Validate();
  // A kind outside the three writes no face flag, but the points of the faces flagged
  // already still take weight 255 below.
  bool known = kind >= NameKindTexture && kind <= NameKindEither;
  for (int32_t f = 0; known && f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    bool match = false;
    if (kind != NameKindMaterial) match = CompareNoCaseAscii(face.texture.Data(), name) == 0;
    if (!match && kind != NameKindTexture) match = CompareNoCaseAscii(face.material.Data(), name) == 0;
    sel.SetFaceFlagRaw(f, match ? 1 : 0);
  }
  sel.SelectPointsFromFaces();
}

void SetTextureOfSelected(int32_t kind, ObjectData &level, const RString &name)
{
  // Without this return NameKindEither would reach the else branch below and overwrite materials.
  if (kind != NameKindTexture && kind != NameKindMaterial) return;
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    FaceT face(&level, f);
    if (kind == NameKindTexture) face.SetTexture(name);
    else face.SetMaterial(name);
  }
}

bool IsReferencedFileName(const char *name)
{
  static const char *const Extensions[] = {".paa", ".pac", ".tga", ".qvmat", ".qzsurf"};
  const char *extension = Pathname::GetExtensionFromPath(name);
  for (const char *known : Extensions)
    if (CompareNoCaseAscii(extension, known) == 0) return true;
  return false;
}

void ScanMaterialFileReferences(const char *path, StringSetNoCase &set)
{
  QIFStream in;
  in.Open(path);
  if (in.Fail()) return;
  std::string text;
  auto take = [&] {
    if (IsReferencedFileName(text.c_str()) && !set.Contains(text.c_str())) set.Insert(RString(text.c_str()));
  };
  // The inner loop consumes the closing quote, so the next quote seen here opens a new string. A
  // line end also closes a string, which keeps an unpaired quote from shifting the pairing on
  // later lines: "a.paa cut by a line end, then "b.tga" on the next line, yields both names.
  for (int c = in.Get(); c >= 0; c = in.Get())
  {
    if (c != '"') continue;
    text.clear();
    for (c = in.Get(); c >= 0 && c != '"' && c != '\r' && c != '\n'; c = in.Get()) text += char(c);
    take();
    // Leaves at the end of the file, before the loop step would read past it again.
    if (c < 0) break;
  }
}
