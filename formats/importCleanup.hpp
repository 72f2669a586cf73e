// The clean-up of texture and material names after a model import: names made relative
// to the texture root, and source pictures converted to the engine's textures.
#pragma once

#include "base/Strings/rString.hpp"

class ObjectData;

// The part of path after root when root is a prefix of it (ASCII letters compared
// without case); otherwise, or when root is empty, the whole path.
RString StripTextureRoot(const char *path, const char *root);

// What the clean-up asks of the file system and of the texture converter.
class ITextureConversion
{
public:
  virtual ~ITextureConversion() = default;
  // True when source is newer than target or target does not exist.
  virtual bool IsFileNewer(const char *source, const char *target) = 0;
  // True when the file exists and may be written.
  virtual bool CanWrite(const char *path) = 0;
  // The converter's entry: writes target from source.
  virtual void UpdateTexture(const char *target, const char *source, int32_t flags) = 0;
};

// Gives every face whose texture has an extension other than ".paa" or ".pac" the
// root-relative name with ".paa", converting each such texture once per level when the
// target exists, may be written and is older; material names lose the texture root.
// The converter is never asked to write outside the root: a target that is not
// root-relative, or that climbs out of it with "..", is renamed but not converted.
void ConvertImportedTextures(ObjectData &level, const char *root, ITextureConversion &conversion);
