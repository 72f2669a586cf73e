// The Selection value: equality, the type's creator and the check by which every
// selection command finds its data and level.
#include "script/Model/selectionValue.hpp"

#include "model/objectData.hpp"
#include "script/Evaluator/gameState.hpp"

bool GdSelection::IsEqualTo(const GameData *other) const
{
  return _selection && _selection.GetRef() == static_cast<const GdSelection *>(other)->Data();
}

GameData *CreateSelectionData() { return new GdSelection; }

namespace ModelScript
{
SelectionRef *SelectionOf(GameState *state, const GameValue &value, bool bringToLevel)
{
  const GdSelection &selection = SelectionValueOf(value);
  SelectionRef *data = selection.Data();
  if (!data)
  {
    state->SetError(EvalForeign, "Selection has no level");
    return nullptr;
  }
  ObjectData *level = selection.Link().Level();
  if (!level)
  {
    state->SetError(EvalForeign, "Level no longer exists");
    return nullptr;
  }
  data->SetOwner(level);
  if (bringToLevel) data->Validate();
  return data;
}

GameValue NewSelectionValue(SelectionRef *selection, const LevelLink &link, const RString &name)
{
  return GameValue(new GdSelection(selection, link, name));
}
} // namespace ModelScript
