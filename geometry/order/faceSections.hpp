// Faces by texture: the level's faces ordered by texture type and name, and the
// sections (faces sharing texture, material and flags) that the material library lists
// and selects, with the packed descriptor that keeps a section in a library item.
#pragma once

#include "base/BTree/bTree.hpp"
#include "base/Strings/bankedRString.hpp"
#include "model/objectData.hpp"

#include <cstddef>
#include <cstdint>

// Reorders the faces so that faces of one texture type (the last six characters of the
// name: type suffix and extension, descending without case) and then one texture name
// (ascending without case) follow each other; names of six characters or fewer compare
// whole. Faces of equal names keep their order. Faces carry their UV coordinates and
// their flags in every selection.
void SortFacesByTexture(ObjectData &level);

// Whether a section's texture is an alpha texture: its file name ends in "_ca" plus a
// four-character extension (case-sensitive, something before it), or in ".paa" (any case).
bool IsSectionAlphaTexture(const char *texture);

// Face flag bits that hold the colour group; they do not split sections.
constexpr uint32_t FaceColourGroupMask = 0xF000;

// One section. Names are the faces' banked names, so sections compare them by identity.
struct FaceSection
{
  LockedRString texture;
  LockedRString material;
  int32_t alpha = 0;
  int32_t runStart = 0;
  uint32_t flags = 0;
  int32_t faceCount = 0;

  // Alpha sections first, by run start; then by material, texture and flags. Names
  // compare by identity, ordered by their text so the order is the same on every run.
  bool operator<(const FaceSection &other) const;

  // The descriptor: tag (4), texture NUL-terminated, material NUL-terminated, flags (4),
  // alpha (1), run start (4), face count (4), little-endian and packed, 19 bytes plus
  // the two names. Allocated with malloc; the holder frees it with free. size gets the
  // length when not null.
  uint8_t *ToDescriptor(uint32_t tag, size_t *size = nullptr) const;
};

// A descriptor read back; the names point into the descriptor's bytes.
struct SectionDescriptor
{
  uint32_t tag = 0;
  const char *texture = "";
  const char *material = "";
  uint32_t flags = 0;
  int32_t alpha = 0;
  int32_t runStart = 0;
  int32_t faceCount = 0;

  // False, leaving the fields as they were, when the bytes are not a whole descriptor
  // (a name without its terminator, or fields past the end).
  bool FromDescriptor(const uint8_t *bytes, size_t size);
};

class SectionMap : public BTree<FaceSection>
{
public:
  // Writes a pointer to every section in map order into out (sized by the caller to
  // Size() entries); returns the count.
  int32_t ListSections(const FaceSection **out) const;
};

// Adds the sections of the level to an empty map: one per run of consecutive faces with
// an alpha texture, one per texture, material and flags (colour group aside) otherwise.
void GetSections(const ObjectData &level, SectionMap &map);

// Flags the faces of the section in target (the current selection when null) and selects
// their points fully: an alpha section's run from its start while the faces match, any
// other section's every matching face. A face matches by material and texture without
// case and by flags with the colour group cleared.
void SelectSection(ObjectData &level, const SectionDescriptor &section, Selection *target);
// Reads the descriptor and selects its section; false, selecting nothing, when the
// bytes are not a descriptor.
bool SelectSectionFromDescriptor(const uint8_t *bytes, size_t size, ObjectData &level, Selection *target);
