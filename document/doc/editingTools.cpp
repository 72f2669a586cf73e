// The process-wide entries of the editing tools.
#include "document/doc/editingTools.hpp"

IEditingTools &GetEditingTools()
{
  static IEditingTools tools;
  return tools;
}

std::string MissingToolText(const char *tool)
{
  return std::string("This command needs the tool \"") + tool + "\", which this program was started without. Nothing was changed.";
}
