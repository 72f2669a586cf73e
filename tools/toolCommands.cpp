// The factory entries of the editing tools' commands.
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/props/setFaceProp.hpp"
#include "tools/props/setVertexProp.hpp"
#include "tools/anim/animAdaptation.hpp"
#include "tools/mapping/backgrndMap.hpp"
#include "tools/mapping/gizmoMap.hpp"
#include "tools/mapping/normalDirection.hpp"
#include "tools/proxy/proxyTools.hpp"
#include "tools/shape/shapeCommands.hpp"
#include "tools/retopo/retopoCommands.hpp"

// Pairs the type ids of the tools' commands with the static functions that build them from a
// stream, so that the factory can recreate a stored command from its id. The retopology and shape
// tools add theirs through functions of their own.
void RegisterToolCommands()
{
  // The pointer is dereferenced at once, so the factory must be available when this runs.
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CISelUse::TypeId, &CISelUse::CreateFromStream);
  factory.Register(CISetVertexProp::TypeId, &CISetVertexProp::CreateFromStream);
  factory.Register(CISetFaceProp::TypeId, &CISetFaceProp::CreateFromStream);
  factory.Register(CIBackgrndMap::TypeId, &CIBackgrndMap::CreateFromStream);
  factory.Register(CIGizmoMap::TypeId, &CIGizmoMap::CreateFromStream);
  factory.Register(CINormalDirection::TypeId, &CINormalDirection::CreateFromStream);
  RegisterRetopoCommands();
  RegisterShapeCommands();
  // A command class without an entry gets no loader here, even if it has a CreateFromStream.
  factory.Register(CISimpleCommand::TypeId, &CISimpleCommand::CreateFromStream);
  factory.Register(CICreateProxy::TypeId, &CICreateProxy::CreateFromStream);
  factory.Register(CIToolNormalAnim::TypeId, &CIToolNormalAnim::CreateFromStream);
}
