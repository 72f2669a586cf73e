// The process-wide entries of the side bars' commands.
#include "shell/bars/sideBarCommands.hpp"

SideBarCommands &GetSideBarCommands()
{
  static SideBarCommands commands;
  return commands;
}
