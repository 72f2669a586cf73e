// Building the script records into the Automation menu, over a small menu interface so
// that the rules run without windows (the frame's menu implements it on Windows).
#pragma once

#include "shell/script/scriptMenuItem.hpp"

#include <cstdint>
#include <memory>
#include <string>

class IScriptMenu
{
public:
  virtual ~IScriptMenu() = default;
  // Removes every entry from the position on.
  virtual void DeleteFrom(int32_t position) = 0;
  virtual void AppendCommand(int32_t command, const std::string &name) = 0;
  virtual void AppendSeparator() = 0;
  // A new submenu appended under the name; the menu keeps it, the object only reaches it.
  virtual std::unique_ptr<IScriptMenu> AppendPopup(const std::string &name) = 0;
};

namespace ScriptMenu
{
// Fills the menu from the record at index: a folder becomes a submenu with the records
// that follow it, "-" a separator, any other record the command base + id (ids are given
// first, AssignIds). A record with 0x10 ends its level. When firstPosition is not -1 the
// menu's entries from there on are removed first. Records whose id lies past MaxId get no
// entry (the frame has no command for them) and a log line. Answers the index of the
// last record consumed (index - 1 when there is none).
int32_t Build(ScriptMenuList &list, IScriptMenu &menu, int32_t base, int32_t index, int32_t firstPosition);
} // namespace ScriptMenu
