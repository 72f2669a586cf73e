// Sections of a level, their keys, and the selections of the resource tree's commands.
#include "tools/reslib/resSections.hpp"

#include "base/Strings/asciiCase.hpp"
#include "geometry/order/faceSections.hpp"
#include "model/lodObject.hpp"

#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace
{
// Groups a level's faces into sections by lower-cased names and exact flags, and packs a section
// into a string key that can be parsed back. A parsed section is enough to select its faces,
// because selecting scans the faces afresh by names and flags instead of using stored indices.
// Both selecting functions share one helper that differs only in the test it is given. The path
// functions work on strings alone.
std::string Lower(const char *text)
{
  std::string lower(text);
  for (char &c : lower) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return lower;
}

bool Matches(const FaceRecord &face, const std::string &name, int32_t fields)
{
  return ((fields & ResFieldTexture) && CompareNoCaseAscii(face.texture.Data(), name.c_str()) == 0) ||
         ((fields & ResFieldMaterial) && CompareNoCaseAscii(face.material.Data(), name.c_str()) == 0);
}

// Nothing is cleared, so faces selected before stay selected. The points come last because they
// are derived from the face flags.
template <class Test>
void SelectFaces(const ObjectData &level, Selection &selection, Test test)
{
  selection.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (test(level.Face(f))) selection.SetFaceFlagRaw(f, 1);
  selection.SelectPointsFromFaces();
}
} // namespace

std::vector<ResSection> ComputeSections(const ObjectData &level)
{
  std::vector<ResSection> sections;
  std::unordered_map<std::string, size_t> index;
  std::string key;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    key = Lower(face.texture.Data());
    key += '\0';
    key += Lower(face.material.Data());
    // The flags go in as raw bytes of fixed length and need no separator; the zero byte above
    // keeps "ab" with "c" apart from "a" with "bc".
    key.append(reinterpret_cast<const char *>(&face.flags), sizeof face.flags);
    // sections.size() is the place a new section will take; for a known key emplace changes
    // nothing and gives the earlier place.
    auto [at, added] = index.emplace(key, sections.size());
    if (added) sections.push_back({face.texture.Data(), face.material.Data(), face.flags, 0});
    ++sections[at->second].count;
  }
  return sections;
}

int32_t CountDrawnSections(const ObjectData &level)
{
  SectionMap sections;
  GetSections(level, sections);
  return int32_t(sections.Size());
}

std::string MakeSectionKey(const ResSection &section)
{
  char flags[9];
  std::snprintf(flags, sizeof flags, "%08X", unsigned(section.flags));
  std::string key(1, '\0');
  key += section.texture;
  key += '\0';
  key += section.material;
  key += '\0';
  key += flags;
  key += '\0';
  return key;
}

bool ParseSectionKey(const char *key, ResSection &section)
{
  if (!key || *key != 0) return false;
  const char *texture = key + 1;
  const char *material = texture + std::strlen(texture) + 1;
  const char *flags = material + std::strlen(material) + 1;
  char *end = nullptr;
  unsigned long value = std::strtoul(flags, &end, 16);
  // Exactly eight digits must be read: "000001A0" passes, "1A0" stops after three and is refused
  // before the section is touched.
  if (end != flags + 8) return false;
  section.texture = texture, section.material = material, section.flags = uint32_t(value), section.count = 0;
  return true;
}

void SelectFacesNamed(const ObjectData &level, const std::string &name, int32_t fields, Selection &selection)
{
  SelectFaces(level, selection, [&](const FaceRecord &face) { return Matches(face, name, fields); });
}

void SelectSectionFaces(const ObjectData &level, const ResSection &section, Selection &selection)
{
  SelectFaces(level, selection, [&](const FaceRecord &face) {
    return face.flags == section.flags && CompareNoCaseAscii(face.texture.Data(), section.texture.c_str()) == 0 &&
           CompareNoCaseAscii(face.material.Data(), section.material.c_str()) == 0;
  });
}

std::string LibraryNameOf(const std::string &path, const std::string &textureRoot)
{
  // Without its trailing separator "c:\tex\" has 6 characters, so path[6] must be a separator:
  // "C:\TEX\data\a.paa" gives "data\a.paa", while "C:\texture\a.paa" has a 't' there and stays
  // whole.
  std::string root = textureRoot;
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  if (!root.empty() && path.size() > root.size() && (path[root.size()] == '\\' || path[root.size()] == '/') &&
      CompareNoCaseAscii(path.substr(0, root.size()).c_str(), root.c_str()) == 0)
    return path.substr(root.size() + 1);
  return path;
}

std::string ExploreCommandLine(const std::string &path) { return "explorer.exe /select,\"" + path + "\""; }
