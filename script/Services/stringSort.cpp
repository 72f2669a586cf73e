// "sortBy": sorts an array in place by a script expression that compares two elements.
// Each comparison runs the expression in a fresh scope and context with the locals _x
// and _y; its number, rounded, is the order. Once a comparison fails or the run is
// stopped, the comparisons that follow answer 0 without running, so the sort ends at
// once (in an arbitrary order) instead of reporting the same failure again and again.
#include "script/Evaluator/codeScope.hpp"
#include "script/Services/stringCommands.hpp"

#include <cmath>
#include <vector>

namespace
{
class ScriptComparison
{
  GameState *_state;
  GameValue _expression;
  bool _stopped = false;

public:
  ScriptComparison(GameState *state, const GameValue &expression) : _state(state), _expression(expression) {}

  int32_t operator()(const GameValue &x, const GameValue &y)
  {
    if (_stopped) return 0;
    CodeScope run(_state);
    if (!run.Entered())
    {
      _stopped = true;
      return 0;
    }
    GameVarSpace &scope = run.Scope();
    scope.VarLocal("_x");
    scope.VarSet("_x", x, false);
    scope.VarLocal("_y");
    scope.VarSet("_y", y, false);
    GameValue result = run.Run(_expression);
    if (run.MustStop())
    {
      _stopped = true;
      return 0;
    }
    double order = std::nearbyint(double(result.GetScalar()));
    return order > 0 ? 1 : order < 0 ? -1 : 0;
  }
};
} // namespace

namespace StringCommands
{
GameValue SortBy(GameState *state, const GameValue &left, const GameValue &right)
{
  // The sort works on its own copy of the handles: the expression may change the array
  // while it runs. The sorted elements then become the array's contents.
  GameArrayType &array = left.GetData()->GetArray();
  std::vector<GameValue> items(size_t(array.Size()));
  for (int32_t i = 0; i < array.Size(); ++i) items[size_t(i)] = array[i];
  QuickSort(items.data(), int64_t(items.size()), ScriptComparison(state, right));
  array.Resize(int32_t(items.size()));
  for (size_t i = 0; i < items.size(); ++i) array[int32_t(i)] = std::move(items[i]);
  return left;
}
} // namespace StringCommands
