// The animation phase commands of mesh levels: positions in a phase, adding, deleting,
// copying and retiming phases, the current phase. RTM files are in modelFiles.cpp. A
// command that reports an error leaves the level as it was.
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"

#include <cmath>

using namespace ModelScript;

namespace
{
// Valid phases run from 0 to NAnimations() - 1, so a level without phases accepts no index. -1
// fails here as well; SetActiveFrame lets it through by its own test.
bool InPhases(const ObjectData &level, int32_t phase) { return phase >= 0 && phase < level.NAnimations(); }

void FrameOutOfRange(GameState *state) { state->SetError(EvalForeign, "frame is out of range"); }

// Phase times order the phases: a time that is no number would leave them in no order.
bool IsTime(GameState *state, float time)
{
  // Infinities are refused along with NaN, so every time that passes is an ordinary number.
  if (std::isfinite(time)) return true;
  state->SetError(EvalForeign, "frame time is not a finite number");
  return false;
}

// The phase and point of a [phase, point, ...] argument; false after error FOREIGN when
// either lies outside the level.
bool PhasePoint(GameState *state, ObjectData &level, const GameArrayType &array, AnimationPhase *&phase, int32_t &point)
{
  // The caller must already have checked that the first two elements exist and are numbers. On
  // failure the phase pointer is left unset, so it may be used only after a true result.
  int32_t p = IndexOf(array[0]);
  point = IndexOf(array[1]);
  if (!InPhases(level, p) || point < 0 || point >= level.NPoints())
  {
    state->SetError(EvalForeign, "Index or frame is out of range");
    return false;
  }
  phase = level.GetAnimation(p);
  // Both callers index the phase by point straight after this function, so the phase is validated
  // first.
  phase->Validate();
  return true;
}
} // namespace

namespace ModelCommands
{
GameValue GetAnimPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  // The size must match exactly: a third element is a type error too, not ignored.
  if (array.Size() != 2 || !IsScalar(array[0]) || !IsScalar(array[1]))
  {
    state->TypeError(GameArray, right.GetType(), "getAnimPoint");
    return GameValue();
  }
  AnimationPhase *phase;
  int32_t point;
  if (!PhasePoint(state, *level, array, phase, point)) return GameValue();
  return VectorValue(state, (*phase)[point]);
}

GameValue SetAnimPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  Vector3P position;
  // The vector is read into a local before the phase is looked up, so a malformed position leaves
  // the level unchanged.
  if (array.Size() != 3 || !IsScalar(array[0]) || !IsScalar(array[1]) || !ReadVector(array[2], position))
  {
    state->TypeError(GameArray, right.GetType(), "setAnimPoint");
    return GameValue();
  }
  AnimationPhase *phase;
  int32_t point;
  if (!PhasePoint(state, *level, array, phase, point)) return GameValue();
  (*phase)[point] = position;
  // The left operand is returned so that a script can go on with the same level in one expression.
  return left;
}

GameValue FrameFromTime(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t phase = level->NearestAnimation(right.GetScalar());
  // A negative index means that no phase was found. That gives nothing and sets no error, so the
  // script has to test the result.
  return phase < 0 ? GameValue() : GameValue(float(phase));
}

GameValue TimeFromFrame(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  // The index is checked before GetAnimation, whose result is dereferenced at once.
  int32_t phase = IndexOf(right);
  if (!InPhases(*level, phase))
  {
    FrameOutOfRange(state);
    return GameValue();
  }
  return GameValue(level->GetAnimation(phase)->GetTime());
}

GameValue SetFrameTime(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  if (array.Size() != 2 || !IsScalar(array[0]) || !IsScalar(array[1]))
  {
    state->TypeError(GameArray, right.GetType(), "setFrameTime");
    return GameValue();
  }
  int32_t phase = IndexOf(array[0]);
  if (!InPhases(*level, phase))
  {
    FrameOutOfRange(state);
    return GameValue();
  }
  float time = array[1].GetScalar();
  // The time is checked before anything is written, so a refused one leaves both the phase and the
  // order as they were.
  if (!IsTime(state, time)) return GameValue();
  level->GetAnimation(phase)->SetTime(time);
  // A new time can change the phase's place, so indices the script kept from before may name other
  // phases now. With times 0, 1 and 2, setting phase 0 to 5 moves it behind the other two.
  level->SortAnimations();
  return left;
}

GameValue AddAnimFrame(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  float time = right.GetScalar();
  if (!IsTime(state, time)) return GameValue();
  // The phase is built in a local from the level's points and given its time before it is added,
  // so the level never holds a half-made phase.
  AnimationPhase phase(level);
  phase.SetTime(time);
  phase.SetFromPoints();
  // When the level does not take the phase, the command returns nothing and sets no error of its
  // own.
  if (!level->AddAnimation(phase)) return GameValue();
  level->SortAnimations();
  // The index is looked up by time after the sort, because the sort may have moved the new phase.
  // Adding time 1 to phases at 0 and 2 gives 1.
  return GameValue(float(level->AnimationIndex(time)));
}

GameValue DeleteAnimFrame(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t phase = IndexOf(right);
  if (!InPhases(*level, phase))
  {
    FrameOutOfRange(state);
    return GameValue();
  }
  // The level deletes by time, not by index, so the index is first turned into its phase's time.
  // This is also why the range check must come before.
  return GameValue(level->DeleteAnimation(level->GetAnimation(phase)->GetTime()));
}

GameValue SetActiveFrame(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t phase = IndexOf(right);
  // -1 is accepted beside the real indices and stands for no active phase; the commands below
  // treat a negative current index in the same way. Any other index outside the range is an error.
  if (phase != -1 && !InPhases(*level, phase))
  {
    FrameOutOfRange(state);
    return GameValue();
  }
  level->UseAnimation(phase);
  return left;
}

GameValue CopyFrame(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  if (array.Size() != 2 || !IsScalar(array[0]) || !IsScalar(array[1]))
  {
    state->TypeError(GameArray, right.GetType(), "copyFrame");
    return GameValue();
  }
  // The target comes first: [2, 0] overwrites phase 2 with phase 0. Both indices are checked
  // before either phase is touched.
  int32_t target = IndexOf(array[0]), source = IndexOf(array[1]);
  if (!InPhases(*level, target) || !InPhases(*level, source))
  {
    state->SetError(EvalForeign, "One of indices is out of range");
    return GameValue();
  }
  AnimationPhase &to = *level->GetAnimation(target);
  const AnimationPhase &from = *level->GetAnimation(source);
  to.Values() = from.Values();
  // The time is copied along with the positions, so afterwards both phases carry the same time. No
  // phase is added, and the target's former contents are lost.
  to.SetTime(from.GetTime());
  return left;
}

GameValue DeleteAllFrames(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // There is no index to check here, and a level that has no phases gives no error from this
  // command.
  level->DeleteAllAnimations();
  return argument;
}

GameValue UpdateActiveFrame(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  int32_t current = level->CurrentAnimation();
  // The current index is negative when no phase is in use, and it must not reach
  // RedefineAnimation. Here that is an error, because the command has nothing to update.
  if (current < 0)
  {
    state->SetError(EvalForeign, "No active frame");
    return GameValue();
  }
  level->RedefineAnimation(current);
  return argument;
}

GameValue GetActiveFrame(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  int32_t current = level->CurrentAnimation();
  // Having no active phase is an ordinary answer here: the script gets nothing, not -1, and no
  // error is set, unlike in UpdateActiveFrame.
  return current < 0 ? GameValue() : GameValue(float(current));
}

GameValue NormAnimation(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // A single phase starts the animation at 0.
  level->AutoTime(true);
  return argument;
}
} // namespace ModelCommands
