// The model commands that read or write files: loading and saving LOD objects, RTM
// animations, texture and material merging. Files are read and written by the model and
// geometry libraries; what is written goes beside the target first (fileWrite.hpp).
#include "base/Strings/leadingDecimal.hpp"
#include "geometry/texmerge/texMergeInfo.hpp"
#include "platform/fileIo.hpp"
#include "script/Model/fileWrite.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"

#include <string>

using namespace ModelScript;

namespace
{
// A named property read as a number; false when the level does not have it.
bool PropertyNumber(const ObjectData &level, const char *name, float &out)
{
  const char *text = level.GetNamedProp(name);
  if (!text) return false;
  out = float(LeadingDecimal(text));
  return true;
}
} // namespace

namespace ModelCommands
{
GameValue LoadP3D(GameState *, const GameValue &left, const GameValue &right)
{
  GdLODObject &lod = LodOf(left);
  Pathname path(right.GetString());
  int32_t loaded = lod.Holder().Load(path);
  // A file read in part: the object holds the levels read, and the answer false with the
  // file name unchanged tells the script that saving would not give the file back.
  if (loaded != 0) return GameValue(false);
  lod.SetFileName(path);
  return GameValue(true);
}

GameValue Save(GameState *, const GameValue &argument)
{
  GdLODObject &lod = LodOf(argument);
  if (lod.FileName().IsEmpty()) return GameValue(false);
  LODObject &object = lod.Object();
  for (int32_t i = 0; i < object.NLevels(); ++i) object.Level(i)->RecalcNormals();
  bool saved = WriteBeside(lod.FileName(), [&](const char *temporary) {
    return LODObject::Save(temporary, object, true) == 0;
  });
  return GameValue(saved);
}

GameValue ExportRTM(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  Pathname path(right.GetString());
  uint32_t attributes = Platform::GetFileAttributesOf(path);
  if (attributes != 0xFFFFFFFFu && (attributes & 1)) return GameValue(false);
  float step = 0, sideStep = 0;
  if (!PropertyNumber(*level, "Step", step)) PropertyNumber(*level, "ZStep", step);
  PropertyNumber(*level, "XStep", sideStep);
  bool written = WriteBeside(path, [&](const char *temporary) { return level->ExportRTM(temporary, step, sideStep) == 0; });
  return GameValue(written);
}

GameValue ImportRTM(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  Pathname path(right.GetString());
  level->ImportRTM(path);
  return GameValue(level->NAnimations() > 1);
}

GameValue MergeTextures(GameState *, const GameValue &left, const GameValue &right)
{
  TexMergeInfo description;
  Pathname path(right.GetString());
  if (description.LoadConfig(path) != 0) return GameValue();
  return GameValue(description.MergeTexturesOfLODs(LodOf(left).Object()));
}

GameValue MergeMaterialsByTextures(GameState *, const GameValue &left, const GameValue &right)
{
  const GameArrayType &array = right.GetArray();
  if (array.Size() != 2 || !IsString(array[0]) || !IsString(array[1])) return GameValue();
  TexMergeInfo description;
  Pathname path(array[0].GetString());
  if (description.LoadConfig(path) != 0) return GameValue();
  return GameValue(description.MergeMaterialsOfLODs(LodOf(left).Object(), array[1].GetString()));
}

GameValue RefuseFileBinary(GameState *, const GameValue &, const GameValue &) { return GameValue(false); }

GameValue RefuseFileUnary(GameState *, const GameValue &) { return GameValue(false); }
} // namespace ModelCommands
