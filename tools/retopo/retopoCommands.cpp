/*
 * Ties the type ids of two commands to their stream loaders, so that records can be rebuilt.
 */
#include "tools/retopo/retopoCommands.hpp"

#include "document/commands/commandFactory.hpp"

void RegisterRetopoCommands()
{
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CISplitHole::TypeId, &CISplitHole::CreateFromStream);
  factory.Register(CICarving::TypeId, &CICarving::CreateFromStream);
}
