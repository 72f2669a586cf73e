// The factory entries of the editing tools' commands.
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/retopo/retopoCommands.hpp"

void RegisterToolCommands()
{
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CISelUse::TypeId, &CISelUse::CreateFromStream);
  RegisterRetopoCommands();
}
