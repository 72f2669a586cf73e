// The automap selection: faces that the active view's background image maps again after
// every free-hand transform.
#include "document/doc/docCore.hpp"

#include "document/commands/comInt.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

void DocumentCore::SetAutomapSelection(const Selection &selection)
{
  _storedSelection = std::make_unique<Selection>(selection);
  _automapActive = _storedSelection->NFaces() > 0;
}

void DocumentCore::RemapAutomapSelection()
{
  ObjectData *level = _lodObject->Active();
  if (!_automapActive || !_storedSelection || !level || !_services.host || !GComInt ||
      GComInt->GetModel() != _lodObject.get() || !_services.host->ActiveViewHasBackgroundImage())
    return;
  // The selection is put back afterwards, so that the user keeps what was dragged.
  Selection remembered = *level->GetSelection();
  if (GComInt->Execute(new CISelect(*_storedSelection)) != 0)
    return;
  _services.host->MapFromActiveViewBackground();
  GComInt->Execute(new CISelect(remembered));
  RefreshViews();
}
