// The resource library tree's listing, sorting, texts, states and menu rules.
#include "tools/reslib/resLibrary.hpp"

#include "base/Strings/asciiCase.hpp"
#include "geometry/names/textureNames.hpp"
#include "model/objectData.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Supplies the resource library tree with its entries, their texts and pictures, and the state of
// its menu. Folder contents come in through a callback that sorts out files by extension and
// filter, and are then ordered by kind and path; lists of texture or material names become entries
// without reading a folder. The menu rules start with all commands enabled and collect the
// disabled ones from the item's path and source control state. Paths are handled as text with
// backslashes, and names are compared without regard to case.
std::string Lower(const std::string &text)
{
  std::string lower = text;
  for (char &c : lower) c = ToLowerAscii(c);
  return lower;
}

// A dot before the last backslash belongs to a folder, so "a.b\file" has no extension. The result
// includes the dot and points into name, which must outlive it.
const char *Extension(const char *name)
{
  const char *slash = std::strrchr(name, '\\');
  const char *dot = std::strrchr(name, '.');
  return dot && (!slash || dot > slash) ? dot : "";
}

// Points into name as well; a path that ends in a backslash gives an empty text.
const char *AfterLastBackslash(const char *name)
{
  const char *slash = std::strrchr(name, '\\');
  return slash ? slash + 1 : name;
}

std::string WithoutTrailingBackslashes(std::string path)
{
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// Borrowed pointers, which have to stay valid while the folder is being listed.
struct Listing
{
  const std::string *folder;
  int32_t filter;
  std::vector<LibraryDirEntry> *entries;
};

void AddListed(void *context, const char *name, bool isFolder)
{
  Listing &listing = *static_cast<Listing *>(context);
  // Subfolders bypass the filter; it applies to files alone.
  int32_t kind = isFolder ? LibrarySubfolder : LibraryKindOfFile(name, listing.filter);
  if (kind == LibraryNotListed) return;
  // Trimming first keeps a root such as "P:\" from yielding "P:\\name".
  std::string folder = WithoutTrailingBackslashes(*listing.folder);
  listing.entries->push_back(LibraryDirEntry{kind, folder + '\\' + name});
}

constexpr const char *NotMapped = "*Not mapped*";

std::string JoinedUnderRoot(const std::string &root, const std::string &name)
{
  // An empty root leaves the name as it is, with no backslash put in front.
  return root.empty() || root.back() == '\\' ? root + name : root + '\\' + name;
}
} // namespace

int32_t LibraryKindOfFile(const char *name, int32_t filterBits)
{
  struct Rule
  {
    const char *extension;
    int32_t bit, kind;
  };
  static const Rule rules[] = {
      {".gif", 8, LibraryPicture}, {".tga", 8, LibraryPicture}, {".qvmat", 2, LibraryMaterial},
      {".paa", 1, LibraryTexture}, {".pac", 1, LibraryTexture}, {".p3d", 4, LibraryModel},
      {".qzvxs", 4, LibraryScript},
  };
  const char *extension = Extension(name);
  // A file needs both its extension and its filter bit: filter 5 lists .paa, .pac, .p3d and
  // .qzvxs, but neither .tga nor .qvmat.
  for (const Rule &rule : rules)
    if ((filterBits & rule.bit) && CompareNoCaseAscii(extension, rule.extension) == 0) return rule.kind;
  return LibraryNotListed;
}

int32_t LibraryKindImage(int32_t kind)
{
  // Indexed by kind, so the order must follow the kind numbers; a kind added after LibraryScript
  // needs an entry here and a new upper bound below.
  static const int32_t images[] = {ImageNone,   ImageParentFolder, ImageFolder, ImagePicture,
                                   ImageMaterial, ImageTexture,    ImageModel,  ImageScript};
  return kind >= 0 && kind <= LibraryScript ? images[kind] : ImageNone;
}

std::string LibraryParentPath(const std::string &path)
{
  std::string trimmed = WithoutTrailingBackslashes(path);
  size_t slash = trimmed.rfind('\\');
  // "P:\a\b\" gives "P:\a", and "P:" gives an empty text, which callers take as no parent.
  return slash == std::string::npos ? std::string() : trimmed.substr(0, slash);
}

void SortLibraryEntries(std::vector<LibraryDirEntry> &entries)
{
  std::stable_sort(entries.begin(), entries.end(), [](const LibraryDirEntry &a, const LibraryDirEntry &b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return CompareNoCaseAscii(a.path.c_str(), b.path.c_str()) < 0;
  });
}

std::vector<LibraryDirEntry> ListLibraryFolder(const std::string &folder, int32_t filterBits, bool wantParent,
                                               const std::string &textureRoot)
{
  std::vector<LibraryDirEntry> entries;
  Listing listing{&folder, filterBits, &entries};
  // A failed listing returns before the parent is added or anything is sorted.
  if (!Platform::ListFolder(folder.c_str(), &AddListed, &listing)) return entries;
  std::string parent = LibraryParentPath(folder);
  // Comparing lengths presumes a folder at or below the root. With root "P:\data", the folder
  // "P:\data\a" offers its parent (7 against 7 characters), but "P:\data" itself does not (2
  // against 7).
  if (wantParent && !parent.empty() && parent.size() >= WithoutTrailingBackslashes(textureRoot).size())
    entries.push_back(LibraryDirEntry{LibraryParentFolder, parent});
  SortLibraryEntries(entries);
  return entries;
}

// Texts that differ only in the case of ASCII letters share one key.
std::string ResListEntry::Key() const { return Lower(text); }

std::vector<ResListEntry> ListNameSet(const std::vector<std::string> &names, const std::string &textureRoot,
                                      int32_t image, bool textureList, bool (*exists)(const std::string &path))
{
  std::vector<ResListEntry> entries;
  entries.reserve(names.size() + 1);
  for (const std::string &name : names)
  {
    ResListEntry entry;
    if (name.empty())
    {
      entry.text = NotMapped;
      entry.image = ImageMissing;
      entry.data = textureList ? 2 : 1;
    }
    else
    {
      entry.isPath = true;
      entry.text = JoinedUnderRoot(textureRoot, name);
      // Without an exists function no path is checked, and the entry keeps the given image.
      entry.image = exists && !exists(entry.text) ? int32_t(ImageMissing) : image;
    }
    entries.push_back(std::move(entry));
  }
  // An empty set still yields one entry, so the result is never empty.
  if (entries.empty())
  {
    ResListEntry empty;
    empty.text = "<Empty>";
    entries.push_back(empty);
  }
  return entries;
}

std::vector<std::string> MaterialReferences(const std::vector<std::string> &materials, const std::string &textureRoot)
{
  // One set collects the references of all materials; empty names are skipped, as they stand for
  // no file.
  StringSetNoCase referred;
  for (const std::string &material : materials)
    if (!material.empty())
      ScanMaterialFileReferences(JoinedUnderRoot(textureRoot, material).c_str(), referred);
  std::vector<std::string> names;
  names.reserve(size_t(referred.Size()));
  for (int32_t i = 0; i < referred.Size(); ++i) names.emplace_back(referred.At(i).Data());
  return names;
}

std::string FormatSectionText(int32_t mode, const char *texture, const char *material, uint32_t flags,
                              int32_t count)
{
  const char *t = AfterLastBackslash(texture ? texture : ""), *m = AfterLastBackslash(material ? material : "");
  if (!*t) t = NotMapped;
  if (!*m) m = NotMapped;
  // The names may be of any length, so the buffer grows with them; 48 more covers the separators,
  // the flags, the count and the closing zero.
  std::string text(std::strlen(t) + std::strlen(m) + 48, '\0');
  int n = 0;
  switch (mode)
  {
  case 1: n = std::snprintf(text.data(), text.size(), "%s [] %s (%d)", m, t, count); break;
  case 2: n = std::snprintf(text.data(), text.size(), "%X [] %s [] %s (%d)", flags, m, t, count); break;
  // Padding to eight places makes counts compare as text in numeric order, with 9 before 10.
  case 3: n = std::snprintf(text.data(), text.size(), "%8d [] %s [] %s", count, m, t); break;
  default: n = std::snprintf(text.data(), text.size(), "%s [] %s (%d)", t, m, count); break;
  }
  // Cuts the unused rest of the buffer; a formatting error, reported as a negative n, gives an
  // empty text.
  text.resize(size_t(std::max(n, 0)));
  return text;
}

int32_t SccStateFromStatus(uint32_t status)
{
  // The order of the tests decides: without bit 0x1 the others do not count, and 0x2 outranks the
  // rest. Thus 0x1 gives 2, 0x3 gives 3, 0x41 gives 5 and 0x49 gives 4.
  if (!(status & 0x1)) return 1;
  if (status & 0x2) return 3;
  if (status & (0x8 | 0x4 | 0x1400)) return 4;
  if (status & 0x40) return 5;
  return 2;
}

bool ResMenuState::Enabled(int32_t id) const
{
  bool isSort = id == ResSortByTexture || id == ResSortByMaterials || id == ResSortByFlags || id == ResSortByCount;
  // The sort commands follow sortEnabled alone and ignore the disabled list; an id found in
  // neither place counts as enabled.
  if (isSort) return sortEnabled;
  return std::find(disabled.begin(), disabled.end(), id) == disabled.end();
}

ResMenuState ComputeResMenu(const ResMenuItem &item)
{
  ResMenuState state;
  // Adds each id once, so the rules below may overlap freely.
  auto disable = [&state](std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
      if (std::find(state.disabled.begin(), state.disabled.end(), id) == state.disabled.end())
        state.disabled.push_back(id);
  };
  if (item.hasPath)
  {
    if (!item.isExistingFolder) disable({ResCreateMaterial});
    // A folder named like a file, such as "a.p3d", must not be given the commands of a model.
    const char *extension = item.isExistingFolder ? "" : Extension(item.path.c_str());
    auto is = [extension](const char *e) { return CompareNoCaseAscii(extension, e) == 0; };
    // A .p3d file loses nothing in this chain, which is why its branch is empty. The '#' test
    // looks at the first character of the last path part.
    if (is(".pac") || is(".paa") || is(".tga") || is(".qvmat"))
      disable({ResCreateProxy});
    else if (is(".p3d"))
    {
    }
    else if (*AfterLastBackslash(WithoutTrailingBackslashes(item.path).c_str()) == '#')
      disable({ResLoadUse, ResRename, ResCreateProxy, ResHistory, ResGetLatest, ResSccProperties, ResCheckOut,
               ResCheckIn, ResUndoCheckOut});
    else
      disable({ResLoadUse, ResSelectInObject, ResRename, ResCreateProxy});
    if (item.sccProject)
    {
      // State 2 leaves check out enabled, state 3 leaves check in and undo; in any other state all
      // three are disabled.
      if (item.sccState != 2) disable({ResCheckOut});
      if (item.sccState != 3) disable({ResCheckIn, ResUndoCheckOut});
    }
    else
      disable({ResHistory, ResGetLatest, ResSccProperties, ResCheckOut, ResCheckIn});
  }
  else
  {
    disable({ResOpen, ResExplore, ResLoadUse, ResSelectInObject, ResRename, ResCreateProxy, ResSccProperties,
             ResGetLatest, ResHistory, ResCreateMaterial});
    if (!item.isLevelOrModelRoot) disable({ResCheckOut, ResCheckIn, ResUndoCheckOut});
  }
  state.sortEnabled = item.isSectionsRoot;
  return state;
}

std::vector<std::string> ProxySelectionsOf(const ObjectData &level, const std::string &name)
{
  std::vector<std::string> found;
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
  {
    const char *selection = level.NamedSelName(i);
    if (!selection || std::strncmp(selection, "proxy:", 6) != 0) continue;
    const char *rest = selection + 6;
    // A leading backslash in the selection is passed over unless the wanted name has one too, so
    // "data\a" finds "proxy:\data\a.01".
    if (*rest == '\\' && !(name.size() && name[0] == '\\')) ++rest;
    size_t length = std::strlen(rest);
    // Leaves room for the dot and two digits, and ensures that the character after the name can be
    // read below.
    if (length < name.size() + 3) continue;
    std::string head(rest, name.size());
    if (CompareNoCaseAscii(head.c_str(), name.c_str()) != 0 || rest[name.size()] != '.') continue;
    const char *digits = rest + name.size() + 1;
    size_t count = std::strlen(digits);
    // Two or three digits make a proxy number: "a.01" and "a.001" match, "a.1" and "a.0001" do
    // not.
    bool allDigits = count == 2 || count == 3;
    for (size_t k = 0; allDigits && k < count; ++k) allDigits = digits[k] >= '0' && digits[k] <= '9';
    if (allDigits) found.emplace_back(selection);
  }
  return found;
}

bool NormalizeUnderRoot(const std::string &root, const std::string &name, std::string &full)
{
  std::string base = WithoutTrailingBackslashes(root);
  // A name with a drive or a leading backslash is not joined to the root, but still has to lie
  // under it at the end.
  bool absolute = (name.size() >= 2 && name[1] == ':') || (!name.empty() && name[0] == '\\');
  std::string joined = absolute ? name : base + '\\' + name;
  std::vector<std::string> parts;
  size_t at = 0;
  bool first = true;
  while (at <= joined.size())
  {
    size_t end = joined.find_first_of("\\/", at);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(at, end - at);
    at = end + 1;
    // An empty first part is kept, since it stands for a leading backslash; later ones come from
    // doubled or trailing separators.
    if (part == "." || (part.empty() && !first)) continue;
    first = false;
    if (part == "..")
    {
      // The first part, such as the drive, cannot be climbed out of; full is left unchanged in
      // that case.
      if (parts.size() <= 1) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  full.clear();
  for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
  std::string lowerFull = Lower(full), lowerBase = Lower(base);
  // The backslash test stops "P:\database\x" from passing under root "P:\data", and the length
  // test refuses the root itself. With that root "a\..\b.paa" becomes "P:\data\b.paa" and passes,
  // while "..\b.paa" becomes "P:\b.paa" and fails.
  return lowerFull.size() > lowerBase.size() && lowerFull.compare(0, lowerBase.size(), lowerBase) == 0 &&
         lowerFull[lowerBase.size()] == '\\';
}
