// The table of the editing tools and the report of a tool that is not built.
#include "document/doc/editingTools.hpp"

#include "base/Debugging/diag.hpp"

#include <string>

namespace
{
class DefaultEditingTools final : public IEditingTools
{
};

DefaultEditingTools GDefaultEditingTools;
IEditingTools *GEditingTools = nullptr;
void (*GMissingToolSink)(const char *text) = nullptr;
} // namespace

CICommand *IEditingTools::CreateBackgrndMap(const std::vector<BackgrndMapFace> &, const char *)
{
  ReportMissingTool("Background Mapping");
  return nullptr;
}

IEditingTools &GetEditingTools() { return GEditingTools ? *GEditingTools : GDefaultEditingTools; }

void SetEditingTools(IEditingTools *tools) { GEditingTools = tools; }

void ReportMissingTool(const char *tool)
{
  std::string text = std::string(tool) + " is not part of this build yet.";
  if (GMissingToolSink)
    GMissingToolSink(text.c_str());
  else
    DiagWarning("%s", text.c_str());
}

void SetMissingToolSink(void (*sink)(const char *text)) { GMissingToolSink = sink; }
