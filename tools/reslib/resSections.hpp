// The model's sections as the resource tree lists them (faces of one level that share
// texture, material and flags, each with its count and a key the tree item keeps), and
// the face selections the tree's commands make: by section, by name, untextured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;
class Selection;

struct ResSection
{
  std::string texture;
  std::string material;
  uint32_t flags = 0;
  int32_t count = 0;
};

// The sections of a level in the order of their first face; names compare ignoring case.
std::vector<ResSection> ComputeSections(const ObjectData &level);

// The number of the level's sections as the game draws them (a run of faces with an alpha
// texture is a section of its own): what the status line shows.
int32_t CountDrawnSections(const ObjectData &level);

// A section's key: a zero byte (so it is never taken for a path), the texture, a zero, the
// material, a zero and the flag word as 8 hexadecimal digits and a zero.
std::string MakeSectionKey(const ResSection &section);
// The names and flags back from a key; false when it is not one.
bool ParseSectionKey(const char *key, ResSection &section);

// Which names of a face a selection by name compares.
enum ResFaceField : int32_t
{
  ResFieldTexture = 1,
  ResFieldMaterial = 2,
  ResFieldEither = 3,
};

// Adds to the selection (of the level) the faces whose named field equals the name
// ignoring case ("" the faces without one), then the points of the selected faces.
void SelectFacesNamed(const ObjectData &level, const std::string &name, int32_t fields, Selection &selection);
// Adds the faces of the section (texture, material and flags equal) and their points.
void SelectSectionFaces(const ObjectData &level, const ResSection &section, Selection &selection);

// The name a model refers to a library file by: the path without the texture root when
// it begins with the root (case ignored), else the whole path.
std::string LibraryNameOf(const std::string &path, const std::string &textureRoot);

// The command line that shows the file in the shell's file explorer.
std::string ExploreCommandLine(const std::string &path);
