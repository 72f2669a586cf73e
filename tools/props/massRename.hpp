#pragma once
// Renaming texture and material names across a model with a name mask and a replacement
// that may both hold the wildcards "*" and "?".

#include "document/commands/command.hpp"

#include "base/Strings/rString.hpp"

#include <atomic>
#include <functional>
#include <string>

// The new name, or name unchanged when mask does not match it. The mask is compared
// without case; the output takes the name's characters in their own case and the
// replacement's as typed. A "*" of the mask skips to the first place where its next
// piece's first character occurs (and only there), copying the skipped part when the
// replacement stands at a "*" too; a "?" copies one character.
std::string RenameByMask(const char *name, const char *mask, const char *replacement);

// The distinct texture and material names of the model's faces in every level, as the
// renaming dialog lists them: empty names left out, each name once with letters of either
// case alike, in the order the faces hold them. Looks at stop before each face and ends
// once it is set; gives each new name to found. Reads the model only.
void CollectFaceNames(LODObject &model, const std::atomic<bool> &stop,
                      const std::function<void(const std::string &name)> &found);

// Renames every face's texture and material name by RenameByMask, in every level or in
// the active one. Not recordable.
class CIMassRenameTextures : public CICommand
{
public:
  CIMassRenameTextures(const char *mask, const char *replacement, bool allLevels);
  // Always 0.
  int32_t Execute(LODObject *model) override;

private:
  RString _mask;
  RString _replacement;
  bool _allLevels;
};
