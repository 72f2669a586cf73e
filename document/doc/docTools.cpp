// The document's proxy and animation tools: Proxy, the animation normalization and
// adaptation, the proxy level.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "model/lodObject.hpp"

namespace
{
constexpr int32_t CreateProxyId = 10089;
constexpr int32_t NormalizeAnimationId = 10091;
} // namespace

// The views and bars are refreshed even when no proxy was made, for want of a name or a tool.
void DocumentCore::CreateProxy(const char *name)
{
  const auto &tool = GetEditingTools().createProxy;
  if (name && ToolBuilt(tool.IsBuilt(), tool.tool))
    RunAction(CreateProxyId, tool.run(_frame, name));
  RefreshViews();
  UpdateBars(1);
}

void DocumentCore::NormalizeAnimation()
{
  const auto &tool = GetEditingTools().normalizeAnimation;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  if (CICommand *command = tool.run(*_lodObject))
    RunAction(NormalizeAnimationId, command);
  RefreshViews();
}

void DocumentCore::AdaptAnimation()
{
  const auto &tool = GetEditingTools().adaptAnimation;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  CICommand *command = tool.run(*_lodObject);
  if (!command)
    return;
  // This opens the action itself, with a fixed name in place of a string id. Until Execute takes
  // the command it belongs to this method, so when no action can begin it must be deleted here.
  if (!GComInt || GComInt->GetModel() != _lodObject.get() || GComInt->BeginAction("Adaptace animace") != 0)
    delete command;
  else
    GComInt->Execute(command);
  RefreshViews();
  UpdateBars(0);
}

void DocumentCore::ShowProxyLevel()
{
  const auto &tool = GetEditingTools().proxyLevel;
  if (ToolBuilt(tool.IsBuilt(), tool.tool))
    tool.run(*this);
}

void DocumentCore::SetProxyLevel(float level)
{
  _drawResolution = level;
  RefreshViews();
}

void DocumentCore::ToggleFreezeAnimation()
{
  // -1 means no phase is frozen. Freezing takes the phase current at this moment, and a second
  // call releases it whatever the current phase is by then.
  _frozenPhase = _frozenPhase == -1 ? _currentPhase : -1;
  RefreshAll();
  UpdateViewer();
}

MenuItemRule DocumentCore::FreezeAnimationRule() const
{
  const ObjectData *level = _lodObject->Active();
  int32_t phases = level ? level->NAnimations() : 0;
  MenuItemRule rule;
  rule.setsEnabled = rule.setsCheck = true;
  rule.enabled = phases > 0 && _currentPhase >= 0;
  // A frozen phase outside the active level's range shows no check mark, though the value is kept:
  // phase 5 is unchecked on a level with 3 phases and checked again on one with 8.
  rule.checked = _frozenPhase >= 0 && _frozenPhase < phases;
  return rule;
}
