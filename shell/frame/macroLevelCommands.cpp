// The commands and the level filters of the repeated macro playback.
#include "shell/frame/macroLevelCommands.hpp"

#include "model/objectData.hpp"

CIChangeLod::CIChangeLod(int32_t level) : _level(level) { _recordable = false; }

int32_t CIChangeLod::Execute(LODObject *model)
{
  // An index that does not name a level (a model changed under a replayed history)
  // fails instead of leaving the model pointing at no level.
  if (!model || _level < 0 || _level >= model->NLevels())
    return -1;
  return model->SetActive(_level) ? 0 : -1;
}

CIChangeAnim::CIChangeAnim(int32_t phase) : _phase(phase) { _recordable = false; }

int32_t CIChangeAnim::Execute(LODObject *model)
{
  ObjectData *level = model ? model->Active() : nullptr;
  if (!level || _phase < 0 || _phase >= level->NAnimations())
    return -1;
  level->UseAnimation(_phase);
  return 0;
}

bool MacroRepeat::PlaysLevel(int32_t command, float r)
{
  switch (command)
  {
  case EachLod: return true;
  case EachResolutionLod: return (r >= 0 && r < 10000) || r == 1e16f;
  case EachEditLod: return r >= 20000 && r < 30000;
  case EachGeometryLod: return r >= 1e15f && r != 1e16f;
  default: return false;
  }
}
