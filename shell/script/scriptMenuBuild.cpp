// The Automation menu's script entries built from the records.
#include "shell/script/scriptMenuBuild.hpp"

#include "base/Debugging/diag.hpp"

#include <vector>

int32_t ScriptMenu::Build(ScriptMenuList &list, IScriptMenu &menu, int32_t base, int32_t index, int32_t firstPosition)
{
  AssignIds(list);
  if (firstPosition >= 0)
    menu.DeleteFrom(firstPosition);
  // The open submenus, innermost last; a stored list nests as deep as it likes, so the
  // levels are a stack here rather than calls.
  std::vector<std::unique_ptr<IScriptMenu>> open;
  std::vector<int32_t> folders; // the record of each open submenu
  IScriptMenu *current = &menu;
  const int32_t count = int32_t(list.size());
  int32_t i = index < 0 ? 0 : index;
  for (; i < count; ++i)
  {
    const ScriptMenuItem &item = list[size_t(i)];
    if (item.IsFolder())
    {
      open.push_back(current->AppendPopup(item.name));
      folders.push_back(i);
      current = open.back().get();
      // The folder's own 0x10 is read when its content has ended.
      continue;
    }
    if (item.IsSeparator())
      current->AppendSeparator();
    else if (item.id > MaxId)
      DiagLog("Scripts: \"%s\" gets no menu entry, its id %d lies past the menu's %d commands", item.name.c_str(),
              item.id, MaxId + 1);
    else
      current->AppendCommand(base + item.id, item.name);
    // A record with 0x10 ends its level; when that level is a folder's content, the
    // folder's own record decides whether the level around it ends too.
    int32_t ender = i;
    while (list[size_t(ender)].EndsLevel())
    {
      if (open.empty())
        return i;
      ender = folders.back();
      folders.pop_back();
      open.pop_back();
      current = open.empty() ? &menu : open.back().get();
    }
  }
  return i - 1;
}
