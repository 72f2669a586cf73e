// The factory entries of the editing tools' commands.
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/props/setFaceProp.hpp"
#include "tools/props/setVertexProp.hpp"

void RegisterToolCommands()
{
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CISelUse::TypeId, &CISelUse::CreateFromStream);
  factory.Register(CISetVertexProp::TypeId, &CISetVertexProp::CreateFromStream);
  factory.Register(CISetFaceProp::TypeId, &CISetFaceProp::CreateFromStream);
}
