/*
 * Brings weight maps, animation text, OBJ, ASF/AMC and BVH files into the open model, and writes
 * MDA and text exports. Files and messages go through the import site, options through the
 * dialogs. Weight maps, animation text and OBJ change the model by commands run in the history.
 * ASF/AMC and BVH write into the active level directly, so they keep a copy to put back on failure
 * and reset the history on success. Exports are written to a part file that takes the final name
 * only once it is complete.
 */
#include "document/imports/importRoads.hpp"

#include "document/commands/comInt.hpp"
#include "document/handlers/animCommands.hpp"
#include "document/handlers/mergeCommands.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "document/imports/weightMap.hpp"
#include "formats/asfImport.hpp"
#include "formats/bvhImport.hpp"
#include "formats/mdaExport.hpp"
#include "formats/motionCommon.hpp"
#include "formats/objImport.hpp"
#include "formats/pathText.hpp"
#include "formats/qzAnmImport.hpp"
#include "formats/qzTxtExport.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "platform/fileIo.hpp"
#include "base/Strings/stringRes.hpp"

#include <cstdlib>
#include <memory>

namespace
{
// String resource numbers; each must agree with the resource table that GStringRes reads.
enum StringId : int32_t
{
  LoadErrorId = 148,
  AsfFilterId = 334,
  AmcFilterId = 335,
  AsfFailedId = 336,
  AmcFailedId = 337,
  BvhFilterId = 340,
  BvhFailedId = 341,
  WeightMapFilterId = 350,
  MissingNameId = 351,
  MissingMapId = 353,
  MapNotLoadedId = 354,
  MapNotConvertedId = 355,
  WeightActionId = 356,
  AnimationFilterId = 357,
  AnimationFailedId = 358,
  ObjFilterId = 359,
  ObjFailedId = 360,
};

const char *const ImportActionName = "Import";

struct FreeRaster
{
  // Rasters are released with free, not delete, so a RasterPtr may only hold a block from the
  // malloc family.
  void operator()(Raster *raster) const { std::free(raster); }
};
using RasterPtr = std::unique_ptr<Raster, FreeRaster>;

bool AskOpenFile(IImportSite &site, int32_t filterId, std::string &chosen)
{
  IImportSite::FileQuestion question;
  question.filter = GStringRes.Get(filterId);
  return site.ChooseFile(question, chosen);
}

void ResetHistory(IImportSite &site)
{
  // The reset comes first, because the list is then filled from the emptied history.
  site.History().Reset(&site.Model());
  site.History().FillHistoryList();
}

// Opens the action when it is not open yet and runs the command in it; 0 when it ran.
int32_t RunInAction(IImportSite &site, const char *action, bool &opened, CICommand *command)
{
  if (!opened)
  {
    if (site.History().BeginAction(action) != 0)
    {
      // The command has not been handed to the history yet, so it is deleted here. Once it is
      // passed to Execute this function no longer touches it.
      delete command;
      return -1;
    }
    // The flag belongs to the caller, so a loop that passes the same one again puts its later
    // commands into the same action.
    opened = true;
  }
  return site.History().Execute(command);
}

std::string Number(int32_t value) { return std::to_string(value); }

// Asks for the file and reads it whole; false when cancelled, or (after 148 in a box of
// the kind) when it cannot be read.
bool ReadChosenFile(IImportSite &site, int32_t filterId, IImportSite::MessageKind failure, std::string &path,
                    std::string &text)
{
  if (!AskOpenFile(site, filterId, path))
    return false;
  if (Motion::ReadWholeFile(path.c_str(), text))
    return true;
  site.Tell(GStringRes.Get(LoadErrorId), failure);
  return false;
}
} // namespace

std::string FormatImportText(const char *text, std::initializer_list<std::string> arguments)
{
  std::string out;
  size_t next = 0;
  for (const char *p = text ? text : ""; *p; ++p)
  {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9')
    {
      size_t k = size_t(p[1] - '1');
      // A placeholder without an argument is dropped from the text; it is not an error.
      if (k < arguments.size()) out += arguments.begin()[k];
      ++p;
    }
    else if (p[0] == '%' && (p[1] == 's' || p[1] == 'd'))
    {
      if (next < arguments.size()) out += arguments.begin()[next++];
      ++p;
    }
    else
      out += *p;
  }
  return out;
}

AnimationImportOptions AnimationOptionsFromProfile(const char *scale, int32_t invertX, int32_t invertY, int32_t invertZ,
                                                   int32_t angle)
{
  AnimationImportOptions options;
  char *end = nullptr;
  double value = scale ? std::strtod(scale, &end) : 0;
  // An end pointer still at the start means no number was read. Such text, or a number outside the
  // limits, leaves the default scale.
  if (scale && end != scale && value >= AnimationScaleMin && value <= AnimationScaleMax)
    options.masterScale = float(value);
  // Only 0 and 1 count as stored choices; with any other value, such as -1 or 7, the default
  // stands.
  auto flag = [](int32_t stored, bool fallback) { return stored == 0 || stored == 1 ? stored == 1 : fallback; };
  options.invertX = flag(invertX, options.invertX);
  options.invertY = flag(invertY, options.invertY);
  options.invertZ = flag(invertZ, options.invertZ);
  if (angle >= 0 && angle <= AnimationAngleMax)
    options.angle = angle;
  return options;
}

void ImportWeightMaps(IImportSite &site)
{
  std::string listPath, text;
  if (!ReadChosenFile(site, WeightMapFilterId, IImportSite::Warning, listPath, text))
    return;
  // Image names in the list are taken relative to the folder of the list file, not the working
  // directory.
  const std::string folder = PathText::FolderOf(listPath);
  WeightMapListReader reader(text);
  WeightMapRecord record;
  // Shared by every pass of the loop, so all the maps of one list go into a single action.
  bool opened = false;
  for (;;)
  {
    WeightMapListReader::Step step = reader.Next(record);
    // The user learns which line of which list to mend.
    auto where = [&] { return " at line " + Number(reader.Line()) + " of \"" + listPath + "\""; };
    if (step == WeightMapListReader::MissingName)
      site.Tell(GStringRes.Get(MissingNameId) + where(), IImportSite::Ok);
    else if (step == WeightMapListReader::MissingMap)
      site.Tell(GStringRes.Get(MissingMapId) + where(), IImportSite::Ok);
    // The end of the list and a faulty line both stop the loop here; selections defined by earlier
    // records stay.
    if (step != WeightMapListReader::Record)
      break;
    // Fetched anew for each record, since a command has run on the model in between.
    ObjectData *level = site.Model().Active();
    if (!level)
      break;
    NamedSelection selection(level, record.selection.c_str());
    RasterPtr picture(LoadRasterFile(PathText::Join(folder, record.image).c_str()));
    RasterPtr intensity(picture ? ConvertRaster(picture.get(), "I8", 1) : nullptr);
    // A picture that fails to load or convert is reported, but the selection is still defined
    // below, without sampled weights, and the next record follows.
    if (!picture)
      site.Tell(FormatImportText(GStringRes.Get(MapNotLoadedId), {record.image}), IImportSite::Ok);
    else if (!intensity)
      site.Tell(GStringRes.Get(MapNotConvertedId), IImportSite::Ok);
    else
      SampleWeightMap(*level, {intensity->Pixels(), intensity->width, intensity->height, intensity->pitch},
                      selection);
    // Only an action that could not be opened ends the import; a command that fails inside the
    // open action does not stop the records after it.
    if (RunInAction(site, GStringRes.Get(WeightActionId), opened, new CIDefineNamedSelection(selection)) != 0 &&
        !opened)
      break;
  }
  site.RefreshViews();
  site.UpdateBars(1);
}

void ImportAnimationText(IImportSite &site, IImportDialogs &dialogs)
{
  std::string path, text;
  if (!ReadChosenFile(site, AnimationFilterId, IImportSite::Warning, path, text))
    return;
  CQZANMImport reader;
  int32_t line = 0;
  // This reader stops after the skeleton. The trial run below uses a second reader, so this one
  // still stands before the first frame when the phases are made.
  int32_t result = reader.LoadSkeleton(text.data(), text.size(), &line);
  if (result == CQZANMImport::Ok)
  {
    // Every frame is read once before anything reaches the model: a file that fails part
    // way leaves no "Import" step and no change behind.
    CQZANMImport check;
    int32_t checkLine = 0;
    int32_t checked = check.LoadSkeleton(text.data(), text.size(), &checkLine);
    while (checked == CQZANMImport::Ok)
      checked = check.LoadFrame(&checkLine);
    // Running out of frames is the normal end of the trial; any other result is a real error, and
    // its line is kept for the message.
    if (checked != CQZANMImport::NoMoreFrames)
    {
      result = checked;
      line = checkLine;
    }
  }
  if (result == CQZANMImport::Ok)
  {
    AnimationImportOptions options;
    // Cancelling here returns before the model has been touched.
    if (!dialogs.AnimationOptions(options, false))
      return;
    auto skeleton = std::make_unique<ObjectData>();
    reader.BuildSkeletonGeometry(*skeleton, options.masterScale, options.invertX, options.invertZ);
    bool opened = false;
    result = RunInAction(site, ImportActionName, opened, new CIMerge(std::move(skeleton), nullptr));
    // Each phase starts from the level's points as the merge left them.
    auto loadPhase = [&](float time) {
      ObjectData *level = site.Model().Active();
      AnimationPhase phase(level);
      phase.SetTime(time);
      // The points are taken first because the frame is then applied on top of them.
      phase.SetFromPoints();
      reader.ApplyFrameToPhase(*level, phase, options.masterScale, options.invertX, options.invertY, options.invertZ);
      return site.History().Execute(new CIAnimLoadPhase(phase));
    };
    ImportProgress progress;
    // The rest phase is made before any frame is loaded, so it shows the skeleton's own pose.
    if (result == 0)
      result = loadPhase(Motion::RestTime);
    // Frame numbers serve as provisional times: the first frame gets 0, the second 1, the third 2.
    // The loop ends on the first result other than 0, be it the end of the frames or a failed
    // command.
    for (int32_t frame = 0; result == 0; ++frame)
    {
      result = reader.LoadFrame(&line);
      if (result == CQZANMImport::Ok)
        result = loadPhase(float(frame));
    }
    if (result == CQZANMImport::NoMoreFrames)
    {
      // The times are spread only after all phases exist. The history is reset afterwards, so the
      // import cannot be undone step by step.
      result = site.History().Execute(new CIAnimAutoTime());
      ResetHistory(site);
    }
  }
  if (result != CQZANMImport::Ok)
    site.Tell(FormatImportText(GStringRes.Get(AnimationFailedId), {path, CQZANMImport::ErrorText(result), Number(line)}),
              IImportSite::Warning);
  site.RefreshViews();
  site.UpdateBars(0);
}

void ImportObj(IImportSite &site, IImportDialogs &dialogs)
{
  std::string path, text;
  if (!ReadChosenFile(site, ObjFilterId, IImportSite::Warning, path, text))
    return;
  // The dialog opens only after the file has been read, so an unreadable file never asks for
  // options.
  AnimationImportOptions options;
  if (!dialogs.AnimationOptions(options, true))
    return;
  COBJFileImport reader;
  reader.SetScale(options.masterScale);
  reader.SetAxisFlags(options.invertX, options.invertY, options.invertZ);
  // In its OBJ mode the dialog's angle is the importer's sharp-edge angle.
  reader.SetAutoSharpAngle(float(options.angle));
  int32_t line = 0;
  int32_t result;
  {
    // The inner block ends the progress bar before a message box can appear.
    ImportProgress progress;
    result = reader.Read(text.data(), text.size(), &line);
  }
  if (result != COBJFileImport::Ok)
    site.Tell(FormatImportText(GStringRes.Get(ObjFailedId), {path, COBJFileImport::ErrorText(result), Number(line)}),
              IImportSite::Warning);
  else
  {
    // The merge stays in the history as an ordinary action, so unlike the animation imports it
    // leaves earlier steps in place.
    bool opened = false;
    RunInAction(site, ImportActionName, opened, new CIMerge(std::make_unique<ObjectData>(reader.Level()), nullptr));
  }
  site.UpdateEdges();
  site.RefreshViews();
  site.UpdateBars(0);
  site.History().SetTextureListsStale(true);
}

void ImportAsfAmc(IImportSite &site, IImportDialogs &dialogs)
{
  std::string skeletonPath;
  if (!AskOpenFile(site, AsfFilterId, skeletonPath))
    return;
  // The order is skeleton file, bone dialog, motion file. The level is not touched until all three
  // are done, so cancelling any of them needs nothing taken back.
  CASFHierarchy hierarchy;
  std::string message;
  if (!hierarchy.LoadSkeleton(message, skeletonPath.c_str()))
  {
    site.Tell(FormatImportText(GStringRes.Get(AsfFailedId), {skeletonPath, message}), IImportSite::Warning);
    return;
  }
  if (!dialogs.AsfBones(hierarchy))
    return;
  std::string motionPath;
  if (!AskOpenFile(site, AmcFilterId, motionPath))
    return;
  ObjectData *level = site.Model().Active();
  if (!level)
    return;
  // The motion goes into the level directly; a motion that fails part way is taken back
  // whole, so the level, its changed mark and the history stay as they were.
  ObjectData before(*level);
  bool imported = false;
  {
    ImportProgress progress;
    imported = hierarchy.ImportMotion(*level, motionPath.c_str(), message);
  }
  if (!imported)
  {
    *level = before;
    site.Tell(FormatImportText(GStringRes.Get(AmcFailedId), {motionPath, message}), IImportSite::Warning);
    // The views are redrawn after a failure too, as the level was written to and then restored.
    site.RefreshViews();
    site.UpdateBars(0);
    return;
  }
  // No step of the history can be undone over the motion.
  site.RefreshViews();
  site.UpdateBars(0);
  ResetHistory(site);
}

namespace
{
// The parser's callback for the road: the joint dialog at the set-up step, then the
// editor's callback that builds the bones and phases.
struct BvhRoad
{
  IImportDialogs *dialogs = nullptr;
  BVHImportOptions options;
  BVHImportTarget target;
  // Tells a cancelled dialog apart from a parse error once Load has returned.
  bool cancelled = false;
  // A step per frame (and the rest pose), inside the road's bar.
  std::optional<ProgressBar<int>> frames;
};

int32_t BvhRoadCallback(BVHJoint *joints, int32_t count, int32_t step, int32_t frameCount, float time, void *user,
                        int32_t *flags)
{
  BvhRoad &road = *static_cast<BvhRoad *>(user);
  // Step -2 is the set-up call, in which the user can change the joints and options before the
  // first bone is built.
  if (step == -2)
  {
    road.cancelled = !road.dialogs->BvhJoints(joints, count, road.options);
    // The target receives its options only here; after a cancel they are null, and the editor's
    // callback is still called with that target.
    road.target.options = road.cancelled ? nullptr : &road.options;
  }
  else
  {
    // The bar is made at the first step after the set-up, when the frame count is known: 30 frames
    // and the rest pose make 31 steps.
    if (!road.frames)
      road.frames.emplace(frameCount + 1);
    road.frames->AdvanceNext(1);
  }
  return BVHImportCallback(joints, count, step, frameCount, time, &road.target, flags);
}
} // namespace

void ImportBvh(IImportSite &site, IImportDialogs &dialogs)
{
  std::string path, text;
  ObjectData *level = site.Model().Active();
  // The level is tested first, so without one no file question appears.
  if (!level || !ReadChosenFile(site, BvhFilterId, IImportSite::Ok, path, text))
    return;
  // The bones and phases go into the level directly; a file that fails part way is taken
  // back whole, so the level, its changed mark and the history stay as they were.
  ObjectData before(*level);
  BvhRoad road;
  road.dialogs = &dialogs;
  road.target.level = level;
  CBVHImport parser;
  parser.SetCallback(BvhRoadCallback, &road);
  int32_t line = 0;
  int32_t result;
  {
    ImportProgress progress;
    result = parser.Load(text.data(), text.size(), &line);
    // The frame bar lives in road, which outlasts this block; it has to end here, while the
    // import's own bar around it still exists.
    road.frames.reset();
  }
  // A cancelled joint dialog comes before anything reaches the level.
  if (road.cancelled)
    return;
  if (result != CBVHImport::Ok)
  {
    *level = before;
    site.Tell(FormatImportText(GStringRes.Get(BvhFailedId), {path, CBVHImport::ErrorText(result), Number(line)}),
              IImportSite::Error);
    site.RefreshViews();
    site.UpdateBars(0);
    return;
  }
  // The motion was written without commands, so older steps no longer fit the level and are
  // dropped. AutoTime then also works on the level directly and adds no step.
  ResetHistory(site);
  level->AutoTime(true);
  site.RefreshViews();
  site.UpdateBars(0);
}

bool WriteBesideAndRename(const char *path, FileWriter writer, void *context)
{
  // The part file stands beside the target, as in "a.mda.vxpart" for "a.mda", so finishing it is a
  // rename within one folder.
  const std::string part = std::string(path) + ".vxpart";
  // The target is replaced only after the writer has reported success; until then an existing file
  // keeps its content. If either step fails, the part file is removed.
  if (writer(part.c_str(), context) && Platform::MoveFileOver(part.c_str(), path))
    return true;
  Platform::RemoveFileAt(part.c_str());
  return false;
}

namespace
{
// Carries the export's arguments through the writer's untyped context. It lives on the caller's
// stack, which suffices because the writer runs before WriteBesideAndRename returns.
struct MdaJob
{
  const ObjectData *level;
};
bool WriteMda(const char *path, void *context) { return ExportMDA(*static_cast<MdaJob *>(context)->level, path); }

struct TextJob
{
  int32_t mode;
  const LODObject *model;
};
bool WriteText(const char *path, void *context)
{
  const TextJob &job = *static_cast<TextJob *>(context);
  return QzTXTExport(job.mode, path, *job.model) != 0;
}
} // namespace

bool ExportMdaFile(IImportSite &site)
{
  IImportSite::FileQuestion question;
  question.open = false;
  question.filter = "MDA files|*.MDA||";
  question.defaultExtension = "mda";
  std::string path;
  // A cancelled question returns false without a message, so false does not always mean that
  // writing failed.
  if (!site.ChooseFile(question, path))
    return false;
  MdaJob job{site.Model().Active()};
  // Without an active level nothing is written and the same error message follows.
  if (job.level && WriteBesideAndRename(path.c_str(), WriteMda, &job))
    return true;
  site.Tell("Error while exporting MDA file", IImportSite::Ok);
  return false;
}

bool ExportUniversalTextFile(IImportSite &site, int32_t mode, const char *path)
{
  TextJob job{mode, &site.Model()};
  if (WriteBesideAndRename(path, WriteText, &job))
    return true;
  site.Tell("Export failed.", IImportSite::Error);
  return false;
}
