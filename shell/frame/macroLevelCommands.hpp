// The repeated playback of the last macro, once per level of detail or per animation
// phase: the small commands by which the frame switches the model before each playback,
// and which levels each form of the command plays. Portable; the frame's loop
// (mainFrameMacros.cpp) runs them.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>

// Makes the stored level the active one. Not recordable; no type id.
class CIChangeLod : public CICommand
{
public:
  explicit CIChangeLod(int32_t level);
  // 0; -1 when the model has no such level.
  int32_t Execute(LODObject *model) override;

private:
  int32_t _level;
};

// Makes the stored phase the current animation phase of the active level. Not
// recordable; no type id.
class CIChangeAnim : public CICommand
{
public:
  explicit CIChangeAnim(int32_t phase);
  // 0; -1 when the active level has no such phase.
  int32_t Execute(LODObject *model) override;

private:
  int32_t _phase;
};

namespace MacroRepeat
{
// The commands of the repeated playback.
enum Command : int32_t
{
  EachLod = 33817,
  EachResolutionLod = 33818,
  EachEditLod = 33819,
  EachGeometryLod = 33820,
  EachAnimation = 33821,
};
// Whether the form plays the level of that resolution: every level; 0 <= r < 10000 and
// r = 1e16; 20000 <= r < 30000; r >= 1e15 except r = 1e16.
bool PlaysLevel(int32_t command, float resolution);
} // namespace MacroRepeat
