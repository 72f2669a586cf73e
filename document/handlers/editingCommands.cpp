// The factory entries of the document's editing commands.
#include "document/handlers/editingCommands.hpp"

#include "document/commands/commandFactory.hpp"

void RegisterEditingCommands()
{
  // Each entry ties a type id to the loader that rebuilds that command from its record; a new
  // recordable command of this folder needs a line here as well. The two edge commands and
  // CICreateSelWithLocalAxis have none because they switch recording off.
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CIDeleteSelection::TypeId, &CIDeleteSelection::CreateFromStream);
  // CILodChange shares the record layout of its base CILodInsert, and CILodSetActive that of
  // CILodDelete. Both still need a CreateFromStream of their own, or the inherited one would be
  // registered and build the base command.
  factory.Register(CILodChange::TypeId, &CILodChange::CreateFromStream);
  factory.Register(CILodDelete::TypeId, &CILodDelete::CreateFromStream);
  factory.Register(CILodInsert::TypeId, &CILodInsert::CreateFromStream);
  factory.Register(CILodSetActive::TypeId, &CILodSetActive::CreateFromStream);
  factory.Register(CINewFace::TypeId, &CINewFace::CreateFromStream);
  factory.Register(CIRenameNamedSel::TypeId, &CIRenameNamedSel::CreateFromStream);
  factory.Register(CISaveSelection::TypeId, &CISaveSelection::CreateFromStream);
  factory.Register(CIInsertPoint::TypeId, &CIInsertPoint::CreateFromStream);
  factory.Register(CIFromMatrices::TypeId, &CIFromMatrices::CreateFromStream);
  factory.Register(CISoftenSelected::TypeId, &CISoftenSelected::CreateFromStream);
  factory.Register(CIMerge::TypeId, &CIMerge::CreateFromStream);
  factory.Register(CIMergeNear::TypeId, &CIMergeNear::CreateFromStream);
  factory.Register(CIMoveFaces::TypeId, &CIMoveFaces::CreateFromStream);
  factory.Register(ISelDelEmpty::TypeId, &ISelDelEmpty::CreateFromStream);
  factory.Register(CINewPolygon::TypeId, &CINewPolygon::CreateFromStream);
  factory.Register(CISetMass::TypeId, &CISetMass::CreateFromStream);
}
