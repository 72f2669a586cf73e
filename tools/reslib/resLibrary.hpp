// The resource library tree's logic without its window: which files a folder lists and in
// what order, the merged refresh of a list of children, the texts of sections, the
// source-control state of a status word, which context-menu commands an item enables, and
// the names of the model's proxies of a file. The bar (shell/bars/vuzLibTree) applies
// these to its tree control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// Kinds of a folder listing, in their order.
enum LibraryKind : int32_t
{
  LibraryNotListed = 0,
  LibraryParentFolder = 1,
  LibrarySubfolder = 2,
  LibraryPicture = 3,   // ".gif", ".tga" (filter bit 8)
  LibraryMaterial = 4,  // ".qvmat" (filter bit 2)
  LibraryTexture = 5,   // ".paa", ".pac" (filter bit 1)
  LibraryModel = 6,     // ".p3d" (filter bit 4)
  LibraryScript = 7,    // ".qzvxs" (filter bit 4)
};

// Item images of the strip (resource 385).
enum LibraryImage : int32_t
{
  ImageRoot = 0,
  ImageFolder = 1,
  ImageTexture = 2,
  ImageMaterial = 3,
  ImageMissing = 4,
  ImageParentFolder = 5,
  ImagePicture = 6,
  ImageModel = 7,
  ImageSection = 8,
  ImageScript = 9,
  ImageNone = 255,
};

inline constexpr int32_t LibraryAllFilters = 15;

struct LibraryDirEntry
{
  int32_t kind = LibraryNotListed;
  std::string path;
};

// The kind of a file by its extension (case ignored) when the filter bits let it be
// listed, else LibraryNotListed.
int32_t LibraryKindOfFile(const char *name, int32_t filterBits);
// The image a kind is shown with.
int32_t LibraryKindImage(int32_t kind);
// The folder above a path (the text before its last backslash, trailing backslashes
// dropped first); "" for a path without one.
std::string LibraryParentPath(const std::string &path);
// Sorts by kind, then by path with case ignored.
void SortLibraryEntries(std::vector<LibraryDirEntry> &entries);
// The listing of a folder: its subfolders and the files the filter lets through, and with
// wantParent a parent entry when the parent's path is at least as long as the texture
// root's (so a listing never climbs above the root); sorted.
std::vector<LibraryDirEntry> ListLibraryFolder(const std::string &folder, int32_t filterBits, bool wantParent,
                                               const std::string &textureRoot);

// One new child of a merged list: a path item shows the part of its path after the last
// backslash, a text item its text.
struct ResListEntry
{
  bool isPath = false;
  std::string text;  // the path of a path item
  int32_t image = ImageNone;
  uintptr_t data = 0;  // of a text item (1 and 2 mark "*Not mapped*")

  // What items are matched by: the path or the text, lower-cased.
  std::string Key() const;
};

// The tree a merged refresh works on: items of one group, in order. Tree gives
//   Item FirstChild(Group), Item Next(Item), bool IsNull(Item), std::string KeyOf(Item)
//   (as ResListEntry::Key: an item without a path by its text), void Delete(Item),
//   Item InsertBefore(Group, Item before (null: at the end), const ResListEntry &),
//   void SetImage(Item, int32_t).
// For each new entry in order an existing child at or after the cursor with the same key
// is kept (the children between the cursor and it are deleted, it takes the entry's image
// and the cursor moves past it); otherwise the entry is inserted before the cursor. The
// children from the cursor on are deleted at the end. Kept items keep their expansion.
// Linear in the number of children: the lookup is by key, not a scan from the cursor.
template <class Tree, class Group>
void MergeChildren(Tree &tree, Group group, const std::vector<ResListEntry> &entries);
template <class Item>
struct ResMergeScratch;

// The names a set of names is listed by: each non-empty name as a path item under the
// texture root (image ImageMissing when exists says the file is not there), the empty name
// as "*Not mapped*" (ImageMissing, data 2 in a texture list, else 1), an empty set as the
// single "<Empty>" without image.
std::vector<ResListEntry> ListNameSet(const std::vector<std::string> &names, const std::string &textureRoot,
                                      int32_t image, bool textureList, bool (*exists)(const std::string &path));

// The names the material files of the given material names refer to, each file read at
// the texture root joined with its name; walked without case, each once. Empty names and
// files that do not open add nothing.
std::vector<std::string> MaterialReferences(const std::vector<std::string> &materials, const std::string &textureRoot);

// The text of a section item by sort mode (0 by texture, 1 by material, 2 by flags, 3 by
// count); names are cut to the part after their last backslash, an empty one shows
// "*Not mapped*".
std::string FormatSectionText(int32_t mode, const char *texture, const char *material, uint32_t flags,
                              int32_t count);

// The state image of a file item from its source-control status word: 1 not controlled,
// 3 checked out here, 4 checked out elsewhere (exclusively or pinned), 5 deleted, else 2.
int32_t SccStateFromStatus(uint32_t status);

// Context-menu command ids.
enum ResLibCommand : int32_t
{
  ResOpen = 33293,
  ResLoadUse = 33292,
  ResSelectInObject = 33294,
  ResCreateProxy = 33305,
  ResCreateMaterial = 33428,
  ResExplore = 33307,
  ResRename = 33312,
  ResSortByTexture = 33320,
  ResSortByMaterials = 33314,
  ResSortByFlags = 33318,
  ResSortByCount = 33319,
  ResCheckIn = 33824,
  ResCheckOut = 33825,
  ResUndoCheckOut = 33829,
  ResHistory = 33423,
  ResGetLatest = 33424,
  ResSccProperties = 33425,
};

// What the context menu is opened on.
struct ResMenuItem
{
  bool hasPath = false;
  std::string path;
  bool isExistingFolder = false;
  // "Current LOD" or "Current Model", and "Sections" (items without a path).
  bool isLevelOrModelRoot = false;
  bool isSectionsRoot = false;
  bool sccProject = false;
  int32_t sccState = 0;
};

struct ResMenuState
{
  // The commands left disabled (the others are enabled).
  std::vector<int32_t> disabled;
  bool sortEnabled = false;

  bool Enabled(int32_t id) const;
};
ResMenuState ComputeResMenu(const ResMenuItem &item);

// The named selections of the level that are proxies of the model name: "proxy:", an
// optional backslash, the name (case ignored), a point and two or three digits.
std::vector<std::string> ProxySelectionsOf(const ObjectData &level, const std::string &name);

// A name taken from a model made relative to the texture root: backslashes kept, "." parts
// dropped and ".." parts resolved; false when it is absolute outside the root or climbs
// above it (nothing is written or asked of source control for it then).
bool NormalizeUnderRoot(const std::string &root, const std::string &name, std::string &full);

// ---------------------------------------------------------------------------------------

// The working memory of MergeChildren, kept by a caller that merges often so that no
// refresh allocates it anew.
template <class Item>
struct ResMergeScratch
{
  struct Slot
  {
    uint64_t hash;
    size_t first;
  };
  std::vector<Item> old;
  std::vector<Slot> table;
  std::vector<size_t> nextSame;
  std::vector<bool> taken;
};

// The hash of a key, as MergeChildren compares keys first (64-bit FNV-1a).
inline uint64_t ResKeyHash(const std::string &key)
{
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

template <class Tree, class Group, class Item>
void MergeChildren(Tree &tree, Group group, const std::vector<ResListEntry> &entries, ResMergeScratch<Item> &scratch)
{
  constexpr size_t None = size_t(-1);
  // The old children in order. An open-addressing table maps a key's hash to the first
  // position of that hash not yet passed; nextSame links each position to the next one of
  // the same hash. A hash hit is confirmed by comparing the keys themselves.
  std::vector<Item> &old = scratch.old;
  old.clear();
  for (Item item = tree.FirstChild(group); !tree.IsNull(item); item = tree.Next(item)) old.push_back(item);
  size_t slots = 16;
  while (slots < old.size() * 2) slots *= 2;
  using Slot = typename ResMergeScratch<Item>::Slot;
  std::vector<Slot> &table = scratch.table;
  table.assign(slots, Slot{0, None});
  std::vector<size_t> &nextSame = scratch.nextSame;
  nextSame.assign(old.size(), None);
  std::vector<bool> &taken = scratch.taken;
  taken.assign(old.size(), false);
  auto find = [&](uint64_t hash) -> Slot & {
    size_t at = size_t(hash) & (slots - 1);
    while (table[at].first != None && table[at].hash != hash) at = (at + 1) & (slots - 1);
    return table[at];
  };
  for (size_t i = old.size(); i-- > 0;)
  {
    uint64_t hash = ResKeyHash(tree.KeyOf(old[i]));
    Slot &slot = find(hash);
    nextSame[i] = slot.first;
    slot.hash = hash, slot.first = i;
  }
  size_t cursor = 0;
  std::string key;
  for (const ResListEntry &entry : entries)
  {
    key.assign(entry.text);
    for (char &c : key) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    uint64_t hash = ResKeyHash(key);
    Slot &slot = find(hash);
    size_t found = None;
    if (slot.first != None)
    {
      while (slot.first != None && (slot.first < cursor || taken[slot.first])) slot.first = nextSame[slot.first];
      for (size_t at = slot.first; at != None; at = nextSame[at])
        if (!taken[at] && tree.KeyOf(old[at]) == key)
        {
          found = at;
          taken[at] = true;
          break;
        }
    }
    if (found == None)
    {
      tree.InsertBefore(group, cursor < old.size() ? old[cursor] : Item{}, entry);
      continue;
    }
    for (; cursor < found; ++cursor)
      if (!taken[cursor]) tree.Delete(old[cursor]);
    tree.SetImage(old[found], entry.image);
    cursor = found + 1;
  }
  for (; cursor < old.size(); ++cursor)
    if (!taken[cursor]) tree.Delete(old[cursor]);
}

template <class Tree, class Group>
void MergeChildren(Tree &tree, Group group, const std::vector<ResListEntry> &entries)
{
  ResMergeScratch<decltype(tree.FirstChild(group))> scratch;
  MergeChildren(tree, group, entries, scratch);
}
