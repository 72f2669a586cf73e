#pragma once
// The script type Selection: a weight per point and a flag per face of one mesh level,
// shared by every value made from it (clones, `as`), with an optional name under which
// scripts store it in the level.

#include "model/selection.hpp"
#include "script/Evaluator/gameValue.hpp"
#include "script/Model/lodObjectRef.hpp"

inline constexpr GameType GameSelection = 0x800;

class GameState;

class GdSelection : public GameData
{
  // The shared data; null in a value made by the type's creator.
  Ref<SelectionRef> _selection;
  // The level the data marks, through the holder of its model: the data's owner is used
  // only while the link still finds that level.
  LevelLink _link;
  RString _name;

public:
  // No data, no level, no name: what the type's creator makes.
  GdSelection() = default;
  GdSelection(SelectionRef *selection, const LevelLink &link, const RString &name = RString())
      : _selection(selection), _link(link), _name(name)
  {
  }

  SelectionRef *Data() const { return _selection.GetRef(); }
  const LevelLink &Link() const { return _link; }
  const RString &Name() const { return _name; }

  GameType GetType() const override { return GameSelection; }
  // The same data and level, without the name.
  GameData *Clone() const override { return new GdSelection(_selection.GetRef(), _link); }
  // The name.
  RString GetText() const override { return _name; }
  // The same shared data.
  bool IsEqualTo(const GameData *other) const override;
  const char *GetTypeName() const override { return "Selection"; }
};

// The type entry's creator.
GameData *CreateSelectionData();

namespace ModelScript
{
inline GdSelection &SelectionValueOf(const GameValue &value) { return *static_cast<GdSelection *>(value.GetData()); }
// The data of a Selection value, its arrays brought to its level's point and face
// counts unless told otherwise; null after error FOREIGN when the value has no data or
// its level is gone.
SelectionRef *SelectionOf(GameState *state, const GameValue &value, bool bringToLevel = true);
// A new value over the data, marking the level of the link.
GameValue NewSelectionValue(SelectionRef *selection, const LevelLink &link, const RString &name = RString());
} // namespace ModelScript
