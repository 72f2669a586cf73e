// The commands that exchange models with interchange files: the universal text model
// format (import, the three exports, the last import error), the animation text import
// into a level, and the placement lists that add proxies. The model is changed directly,
// not through the command history.
#include "formats/motionCommon.hpp"
#include "formats/qzAnmImport.hpp"
#include "formats/qzTxtExport.hpp"
#include "script/Model/fileWrite.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/placementList.hpp"
#include "script/Model/qzTxtImportDefault.hpp"
#include "script/Model/scriptArgs.hpp"

#include <mutex>
#include <string>

using namespace ModelScript;

namespace
{
// The message of the last failed import of the process; emptied by a good one.
std::mutex GLastImportErrorLock;
std::string &LastImportError()
{
  static std::string text;
  return text;
}

void SetLastImportError(const char *text)
{
  std::lock_guard<std::mutex> lock(GLastImportErrorLock);
  LastImportError() = text;
}

GameValue ExportQzTXT(const GameValue &left, const GameValue &right, int32_t mode)
{
  const LODObject &model = LodOf(left).Object();
  RString path = right.GetString();
  return GameValue(WriteBeside(path, [&](const char *temporary) { return QzTXTExport(mode, temporary, model) != 0; }));
}
} // namespace

namespace ModelCommands
{
GameValue ImportQzTXT(GameState *, const GameValue &left, const GameValue &right)
{
  Ref<LODObjectRef> holder = &LodOf(left).Holder();
  CQzTXTImportDefault reader;
  reader.ImportFile(holder->Object(), right.GetString());
  // The reader adds levels, fills levels of the same resolution in place, and then drops
  // the empty level a new model starts with: no level it made can lie where one it
  // dropped lay, so the levels that stay keep their values.
  holder->LevelsChanged();
  if (reader.Failed())
  {
    char message[1024];
    reader.FormatError(message, sizeof message);
    SetLastImportError(message);
    return GameValue(false);
  }
  SetLastImportError("");
  return GameValue(true);
}

GameValue ExportQzTXTNormals(GameState *, const GameValue &left, const GameValue &right)
{
  return ExportQzTXT(left, right, QzTXT::ModeNormals);
}

GameValue ExportQzTXTSmoothGroups(GameState *, const GameValue &left, const GameValue &right)
{
  return ExportQzTXT(left, right, QzTXT::ModeSmoothGroups);
}

GameValue ExportQzTXTEdges(GameState *, const GameValue &left, const GameValue &right)
{
  return ExportQzTXT(left, right, QzTXT::ModeEdgeList);
}

GameValue GetLastQzTXTImportError(GameState *)
{
  std::lock_guard<std::mutex> lock(GLastImportErrorLock);
  return GameValue(LastImportError().c_str());
}

GameValue ImportQZAnim(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &arguments = right.GetArray();
  if (arguments.Size() <= 2) return GameValue("Less parameters");
  RString path = TextOf(arguments[0]);
  QzAnimationImport result =
      ImportQzAnimation(*level, path, arguments[1].GetScalar(), uint32_t(IndexOf(arguments[2])));
  if (!result._loaded) return GameValue("Load Unsuccessful");
  if (result._code == CQZANMImport::Ok) return GameValue("");
  std::string message =
      std::string(path) + "(" + std::to_string(result._line) + "): " + CQZANMImport::ErrorText(result._code);
  return GameValue(message.c_str());
}

GameValue ImportQzFXT(GameState *, const GameValue &left, const GameValue &right)
{
  LODObject &model = LodOf(left).Object();
  if (model.NLevels() == 0) return GameValue(false);
  std::string data;
  if (!Motion::ReadWholeFile(right.GetString(), data)) return GameValue(false);
  PlacementList::Import(*model.Level(model.ActiveIndex()), data.data(), data.size());
  return GameValue(true);
}

GameValue RefuseAnimationFile(GameState *, const GameValue &, const GameValue &)
{
  return GameValue("Load Unsuccessful");
}
} // namespace ModelCommands

QzAnimationImport ImportQzAnimation(ObjectData &level, const char *path, float scale, uint32_t flags)
{
  QzAnimationImport result;
  bool invertX = flags & 1, invertY = flags & 2, invertZ = flags & 4;
  std::string data;
  if (!Motion::ReadWholeFile(path, data)) return result;
  result._loaded = true;
  CQZANMImport reader;
  result._code = reader.LoadSkeleton(data.data(), data.size(), &result._line);
  if (result._code != CQZANMImport::Ok) return result;
  reader.BuildSkeletonGeometry(level, scale, invertX, invertZ);
  // One work phase takes each pose in turn; a copy of it is kept for every time the level
  // has no phase of yet. Points of no bone stay where they are.
  AnimationPhase work(&level);
  work.SetFromPoints();
  auto keep = [&](float time) {
    work.SetTime(time);
    reader.ApplyFrameToPhase(level, work, scale, invertX, invertY, invertZ);
    if (level.AddAnimation(work)) level.SortAnimations();
  };
  keep(Motion::RestTime);
  for (float time = 0; (result._code = reader.LoadFrame(&result._line)) == CQZANMImport::Ok; time += 1) keep(time);
  if (result._code == CQZANMImport::NoMoreFrames) result._code = CQZANMImport::Ok;
  // The base pose: the first phase by time.
  if (level.NAnimations() > 0) level.UseAnimation(0);
  return result;
}
