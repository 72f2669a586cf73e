#pragma once
// The editing tools as the document's and the views' items reach them. Each entry is one
// tool: its name and the call the item makes, empty until the tool's own library fills
// it at start-up. An item whose tool is missing shows MissingToolText with the tool's
// name, opens no action and changes nothing. A tool fills its entry once, before the
// editor runs:
//
//   GetEditingTools().backgroundMapping.run = [](const auto &faces, const char *name) { ... };
//
// Tests put fakes in the entries and clear them again.

#include "document/view/backgroundImages.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CICommand;

template <class Signature>
struct ToolEntry
{
  // The tool's name, as the message of a missing tool gives it.
  const char *tool;
  std::function<Signature> run;

  bool IsBuilt() const { return static_cast<bool>(run); }
};

class IEditingTools
{
public:
  // Background Mapping: a new CIBackgrndMap (type id 16) giving the selected faces of the
  // active level (their records in index order) texture coordinates under the name.
  ToolEntry<CICommand *(const std::vector<BackgrndMapFace> &faces, const char *textureName)> backgroundMapping{
      "Background Mapping (CIBackgrndMap)", {}};
};

// The process-wide entries.
IEditingTools &GetEditingTools();

// What an item whose tool is missing shows.
std::string MissingToolText(const char *tool);
