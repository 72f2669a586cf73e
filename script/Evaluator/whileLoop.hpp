#pragma once
// The passes of a while loop, for the two places that run them: the built-in with blocks
// of their own, and the loop whose blocks run in the calling context (BlockLoop).

#include "base/Debugging/diag.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameState.hpp"

// The while loop: the condition and the body run as blocks, each pass in new ones, until
// the condition is false, the body fails or leaves, or the limit of passes is reached.
template <class RunBlockFunction>
void WhileLoop(GameState *state, const GameValue &condition, const GameValue &body, RunBlockFunction run)
{
  int32_t limit = state->GetMaxWhileIterations();
  for (int32_t passes = 0;; ++passes)
  {
    if (limit > 0 && passes >= limit)
    {
      DiagWarning("Max iteration count exceeded in while loop");
      state->SetError(EvalGen);
      break;
    }
    GameValue go = run(condition, nullptr);
    // A truth is read without asking the value.
    const GameData *truth = go.GetData();
    if (truth && truth->GetKind() == GameKindBool)
    {
      if (!static_cast<const GameDataBool *>(truth)->Value()) break;
    }
    else
    {
      if (!(go.GetType() & GameBool))
      {
        state->TypeError(GameBool, go.GetType());
        break;
      }
      if (!go.GetBool()) break;
    }
    bool stop = false;
    run(body, &stop);
    if (stop) break;
  }
}
