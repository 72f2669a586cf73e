// The factory entries of the document's editing commands.
#include "document/handlers/editingCommands.hpp"

#include "document/commands/commandFactory.hpp"

void RegisterEditingCommands()
{
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CIMerge::TypeId, &CIMerge::CreateFromStream);
  factory.Register(CIMergeNear::TypeId, &CIMergeNear::CreateFromStream);
  factory.Register(CIMoveFaces::TypeId, &CIMoveFaces::CreateFromStream);
  factory.Register(CISetMass::TypeId, &CISetMass::CreateFromStream);
}
