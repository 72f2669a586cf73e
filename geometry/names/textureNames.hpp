// The texture and material names of one mesh level: collected into sets, tested for
// files under a root, listed, selected by, assigned; and the texture and material files
// that a text file (a material file, typically) names in double quotes.
#pragma once

#include "base/BTree/bTree.hpp"
#include "base/Containers/autoArray.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/rString.hpp"
#include "model/objectData.hpp"

#include <cstdint>

// Which name of a face an operation reads or writes. Either exists only for selecting:
// a face matches by its texture, or else by its material.
enum TextureNameKind : int32_t
{
  NameKindTexture = 0,
  NameKindMaterial = 1,
  NameKindEither = 2
};

// A name of a set with whether its file exists; ordered by the name without case.
struct TextureNameItem
{
  uint8_t exists = 0;
  RString name;

  void Reset()
  {
    exists = 0;
    name = RString();
  }
  bool operator<(const TextureNameItem &other) const { return CompareNoCaseAscii(name, other.name) < 0; }
};
using TextureNameSet = BTree<TextureNameItem>;

// Texts compared without case, each held once, walked in that order.
class StringSetNoCase
{
  struct Item
  {
    RString text;
    bool operator<(const Item &other) const { return CompareNoCaseAscii(text, other.text) < 0; }
  };
  BTree<Item> _items;

public:
  // False, adding nothing, when an equal text is held.
  bool Insert(const RString &text) { return _items.Insert(Item{text}); }
  bool Contains(const char *text) const { return _items.Find(Item{RString(text)}) != nullptr; }
  int32_t Size() const { return _items.Size(); }
  // The text at position i in order, the empty text outside the set.
  RString At(int32_t i) const
  {
    const Item *item = _items.ItemAtRank(i);
    return item ? item->text : RString();
  }
};

// Adds every texture (kind 0) or material (kind 1) name that a face of the level uses,
// empty names included, each new one with the exists flag 1; names already in the set
// stay as they are. Other kinds add nothing.
void CollectTextures(const ObjectData &level, TextureNameSet &set, int32_t kind);

// Sets each item's exists flag to whether the file root + name exists (the root ends
// with its folder separator).
void CheckTexturesExist(TextureNameSet &set, const char *root);

// Empties the list, then appends, in the set's order, the names whose exists flag is set.
void TextureSetToArray(AutoArray<RString> &list, const TextureNameSet &set);

// Rewrites every face flag of sel: 1 when the face's texture (kind 0), material (kind 1)
// or texture or else material (kind 2) equals the name without case, else 0; then gives
// the points of flagged faces full weight (other weights stay). Any other kind writes no
// face flag.
void SelectByTextureName(const ObjectData &level, const char *name, int32_t kind, Selection &sel);

// Gives every face flagged in the level's current selection the texture (kind 0) or
// material (kind 1); any other kind does nothing.
void SetTextureOfSelected(int32_t kind, ObjectData &level, const RString &name);

// Whether the extension of the name's file part is one of the file kinds a material
// names: ".paa", ".pac", ".tga", ".qvmat", ".qzsurf", without case.
bool IsReferencedFileName(const char *name);

// Adds every double-quoted string of the file whose extension IsReferencedFileName
// accepts, once without case. A string ends at the next double quote, line end or the end
// of the file; a cut string is tested too. A file that cannot be opened adds nothing.
void ScanMaterialFileReferences(const char *path, StringSetNoCase &set);
