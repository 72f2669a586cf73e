// The factory entries of the editing tools' commands.
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/anim/animAdaptation.hpp"
#include "tools/proxy/proxyTools.hpp"

void RegisterToolCommands()
{
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CISelUse::TypeId, &CISelUse::CreateFromStream);
  factory.Register(CICreateProxy::TypeId, &CICreateProxy::CreateFromStream);
  factory.Register(CIToolNormalAnim::TypeId, &CIToolNormalAnim::CreateFromStream);
}
