#pragma once
// The roads of the File menu's imports and exports: which file is asked for, which options
// dialog runs, how the result enters the model (undoable commands, or directly followed by
// a reset of the history), which messages are shown and what is refreshed. The document's
// window side implements the two interfaces (its views, bars, file dialogs and the options
// dialogs); tests give fakes. Cancel at any question changes neither model nor history.

#include "base/Common/progressBar.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

class CASFHierarchy;
class CComInt;
class LODObject;
struct BVHJoint;
struct BVHImportOptions;

// What a road needs of the document around it.
class IImportSite
{
public:
  enum MessageKind : int32_t
  {
    Ok,           // a plain box
    Warning,
    Error,
    Information
  };
  // The file dialog's question: filter pairs separated by '|' and ended by "||".
  struct FileQuestion
  {
    bool open = true;
    const char *filter = "";
    const char *defaultExtension = "";
    const char *initialFile = "";
    const char *folder = "";
  };

  virtual LODObject &Model() = 0;
  // The command interpreter of the model.
  virtual CComInt &History() = 0;
  // False when the user cancelled.
  virtual bool ChooseFile(const FileQuestion &question, std::string &chosen) = 0;
  virtual void Tell(const std::string &text, MessageKind kind) = 0;
  virtual void RefreshViews() = 0;
  virtual void UpdateBars(int32_t level) = 0;
  virtual void UpdateEdges() = 0;

protected:
  ~IImportSite() = default;
};

// The options an animation or OBJ import takes from its dialog (the profile section
// "Maya Import"); the angle is kept in the profile only.
struct AnimationImportOptions
{
  float masterScale = 0.01f;
  bool invertX = false;
  bool invertY = false;
  bool invertZ = false;
  int32_t angle = 80;
};

// The dialog's ranges, and its profile values (section "Maya Import": "Master Scale" as
// text, "Invert X", "Invert Y", "Invert Z", "Angle detect"): a value that does not read
// or lies outside its range gives its default.
inline constexpr double AnimationScaleMin = 1e-10, AnimationScaleMax = 1e10;
inline constexpr int32_t AnimationAngleMax = 180;
AnimationImportOptions AnimationOptionsFromProfile(const char *scale, int32_t invertX, int32_t invertY, int32_t invertZ,
                                                   int32_t angle);

// The options dialogs of the imports; each is false when cancelled.
class IImportDialogs
{
public:
  // The animation text's (and in OBJ mode the OBJ file's) options.
  virtual bool AnimationOptions(AnimationImportOptions &options, bool objMode) = 0;
  // The bone mapping of a loaded skeleton: import flags and the length scale.
  virtual bool AsfBones(CASFHierarchy &hierarchy) = 0;
  // The joints of a parsed hierarchy: which are imported, the scale and the axes.
  virtual bool BvhJoints(const BVHJoint *joints, int32_t count, BVHImportOptions &options) = 0;

protected:
  ~IImportDialogs() = default;
};

// A long read of an import: one step, under the text "Importing Object", so the progress
// window shows what runs while the reader works. Inner bars subdivide its step.
class ImportProgress
{
public:
  static constexpr int32_t MessageId = 361;
  ImportProgress()
  {
    _bar.SetMessage(MessageId);
    _bar.AdvanceNext(1);
  }

private:
  ProgressBar<int> _bar{1};
};

// The string table's text with its placeholders ("%1".."%9", "%s", "%d") replaced by the
// arguments: a numbered placeholder by that argument, the others by the next in turn.
std::string FormatImportText(const char *text, std::initializer_list<std::string> arguments);

// 33238: the weight map list, one undoable action of CIDefineNamedSelection commands.
void ImportWeightMaps(IImportSite &site);
// 33239: the animation text: the skeleton merged and the phases loaded in the action
// "Import", then the history reset.
void ImportAnimationText(IImportSite &site, IImportDialogs &dialogs);
// 33240: an OBJ file merged in the action "Import".
void ImportObj(IImportSite &site, IImportDialogs &dialogs);
// 33217: a skeleton and its motion straight into the active level, then the history reset
// (also when the motion fails).
void ImportAsfAmc(IImportSite &site, IImportDialogs &dialogs);
// 33218: a BVH motion straight into the active level, then the history reset and the
// phases timed.
void ImportBvh(IImportSite &site, IImportDialogs &dialogs);

// Writes a file through a copy beside it: the writer writes "<path>.vxpart", which then
// takes the path's name; a failure removes the copy and leaves the old file as it was.
// True when the path now holds the new file.
using FileWriter = bool (*)(const char *path, void *context);
bool WriteBesideAndRename(const char *path, FileWriter writer, void *context);

// 33205: the active level as MDA text.
bool ExportMdaFile(IImportSite &site);
// The universal text model in the mode (QzTXT::ExportMode) to the path, written beside;
// false (after "Export failed.") when it could not be written.
bool ExportUniversalTextFile(IImportSite &site, int32_t mode, const char *path);
