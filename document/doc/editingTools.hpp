#pragma once
// The editing tools that the document's and the views' commands start: a table of
// optional entries. The tool library fills the entries it builds by installing its own
// object; an entry that is not built keeps its default here, which tells the user which
// tool is missing and changes nothing (no action is opened, no command runs).
//
// The default object is always there, so callers never test for null.

#include "document/view/backgroundImages.hpp"

#include <cstdint>
#include <vector>

class CICommand;

class IEditingTools
{
public:
  // The background-mapping command (type id 16): the faces' records, one per selected
  // face of the active level in index order, and the texture name they get. A new
  // command for the caller to run; null when the tool is not built (the user was told).
  virtual CICommand *CreateBackgrndMap(const std::vector<BackgrndMapFace> &faces, const char *textureName);

protected:
  ~IEditingTools() = default;
};

// The tools in force: the object installed last, else the default one.
IEditingTools &GetEditingTools();
// Installs the tool library's object (null puts the default back).
void SetEditingTools(IEditingTools *tools);

// Tells the user that a tool is not built yet: "<tool> is not part of this build yet.".
// The text goes to the sink installed by the editor (a message box); without one it
// becomes a warning line of the log.
void ReportMissingTool(const char *tool);
void SetMissingToolSink(void (*sink)(const char *text));
