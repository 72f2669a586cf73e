#pragma once
// The small interfaces through which the document reaches what lies outside it: the
// user's answers, the editor's options and frame, the general plug-ins, the external
// viewer, the read-only guard and the SDA importer. The editor's window side implements
// them; the links to outside programs implement theirs once they exist; tests give
// their own. A missing object (null) means: no plug-in, no viewer, no guard, no
// importer. None is owned by the document.

#include "links/rocheck/roCheck.hpp"
#include "links/sccwalk/sccTypes.hpp"
#include "base/Math/g3dMatrix.hpp"

#include <cstdint>
#include <string>
#include <vector>

class DocumentCore;
class ISdaImporter;
class LODObject;
class ObjectData;
class SccFunctions;

// Questions and messages, by string id: the text is the string-table text formatted
// with the one argument (null when the text has no placeholder); a detail, when given,
// is added behind it. Id 0 has no text: the detail alone is shown.
class IDocumentUi
{
public:
  enum Answer : int32_t
  {
    Yes,
    No,
    Cancel
  };
  enum Kind : int32_t
  {
    YesNoCancel,
    YesNo,
    Information,
    Error
  };
  virtual Answer Ask(int32_t stringId, const char *argument, Kind kind) = 0;
  virtual void Tell(int32_t stringId, const char *argument, const char *detail, Kind kind) = 0;

protected:
  ~IDocumentUi() = default;
};

// What the document needs of the editor around it.
class IDocumentPlugin;

class IDocumentHost
{
public:
  // The option's text, the empty text when it is not set (never null).
  virtual const char *GetOption(int32_t id) = 0;
  virtual void SetOption(int32_t id, const char *text) = 0;
  // The editor's file dialog: filter pairs separated by '|' and ended by "||", the file
  // name it starts with and the folder it opens in. False when cancelled.
  virtual bool ChooseFile(bool open, const char *defaultExtension, const char *filter, const char *initialFile,
                          const char *folder, std::string &chosen) = 0;
  // The open dialog of the imports and of the files read back: it takes only a file that
  // exists, so a mistyped name is refused in the dialog instead of failing the read.
  virtual bool ChooseExistingFile(const char *defaultExtension, const char *filter, const char *initialFile,
                                  const char *folder, std::string &chosen)
  {
    return ChooseFile(true, defaultExtension, filter, initialFile, folder, chosen);
  }
  // While start-up is not finished the host keeps the path and opens it later: true
  // when it took the path.
  virtual bool DeferLoad(const char *path) = 0;
  // The general plug-ins in load order (none by default).
  virtual std::vector<IDocumentPlugin *> GetPlugins() { return {}; }
  // The frame's message text (the status bar's first pane).
  virtual void SetStatusText(const char *text) = 0;
  // Starts the autosave period again (a new model was made or loaded).
  virtual void RestartAutosave() = 0;
  // Tells the busy watchdog that the editor is alive during a long operation.
  virtual void BumpUiActivity() = 0;
  // The frame's current edit mode, which chooses what a region selection takes.
  virtual int32_t GetSelectionTool() { return 32818; }
  // Whether the frame moves dragged points along their normals instead of by the matrix.
  virtual bool MovesAlongNormals() { return false; }
  // The editor's source-control project, null when there is none; it may change between
  // two calls (the user picks another database).
  virtual SccFunctions *GetSccProject() { return nullptr; }
  // The editor's read-only guard, null when there is none.
  virtual IROCheck *GetReadOnlyGuard() { return nullptr; }
  // The editor's SDA importer (one dialog for the run), null when there is none.
  virtual ISdaImporter *GetSdaImporter() { return nullptr; }
  // The merge-near dialog (one for the program's run) over the level: the distance the
  // user chose; false when cancelled or when there is no dialog.
  virtual bool ChooseMergeNearDistance(ObjectData &, float &) { return false; }
  // The transform the active view makes in its own plane (Transform 2D); false when no
  // view is active.
  struct ViewTransform
  {
    enum Kind : int32_t
    {
      Rotate,   // by value radians
      Scale,    // by the factor value
      MirrorX,  // along the view's X axis
      MirrorY   // along the view's Y axis
    };
    Kind kind = Rotate;
    float value = 0;
    // About the pin, else about the centre of the selected points.
    bool aboutPin = false;
    // A rotation about the axes of this local axis frame (rows X, Y, Z, origin) that the
    // view's axis locks select, instead of in the view's plane; null: none.
    const float (*localAxis)[4] = nullptr;
  };
  virtual bool MakeViewTransform(const ViewTransform &, G3dMatrix &) { return false; }
  // The animation list bar's lock weights of the active level, one per phase; none
  // while the level has no locked phase.
  virtual void GetLockWeights(std::vector<float> &weights) { weights.clear(); }
  // The one-line input dialog under the caption, starting with the text; false when
  // cancelled or when there is no dialog.
  virtual bool InputText(const char *, std::string &) { return false; }
  // The multiple pin cull's chooser of a named selection of the level; false when
  // cancelled or when there is no dialog.
  virtual bool ChoosePinCullSelection(ObjectData &, std::string &) { return false; }
  // Whether the active view shows a background image, and its background mapping (the
  // view's command 32813) onto the selected faces.
  virtual bool ActiveViewHasBackgroundImage() { return false; }
  virtual void MapFromActiveViewBackground() {}
  // Refills the side bars from the document's model (0 all, 1 all but the level list, 2
  // the mass bar only).
  virtual void UpdateBars(int32_t) {}
  // A new model: the bars forget what they kept of the old one (the animation list's
  // locks, the normalize groups of the named selections).
  virtual void ResetBars() {}
  // The model was saved under the path (perhaps a new one): bars that show its folder follow.
  virtual void DocumentSavedAs(const char *) {}
  // The universal text file dialog (template 433): export (a save dialog with the mode,
  // kept in the profile) or import (an open dialog with "Sort faces"); false when
  // cancelled or when there is no dialog.
  virtual bool ChooseUniversalTextFile(bool, std::string &, int32_t &, bool &) { return false; }
  // The 3D Studio import dialog (template 251) over the file: true when it imported into
  // the model; false when the file was refused (the user was told), on Cancel or when
  // there is no dialog.
  virtual bool Import3dsFile(const char *, LODObject &) { return false; }
  // The 3D Studio export of the level: its file dialog, then its options (template 213).
  virtual void Export3dsLevel(const ObjectData &) {}
  // The transient message window: the text for the milliseconds.
  virtual void ShowTransientMessage(const char *, int32_t) {}
  // The extrude segments bar's count (1 to 99).
  virtual int32_t GetExtrudeSegments() { return 1; }
  // The model may have changed (a command, undo, redo, a load): the UV editor window, while
  // open, binds the document again.
  virtual void RefreshUVEditor(DocumentCore *) {}
  // The console window: the text under the title (Check Textures' missing names).
  virtual void ShowConsoleText(const char *, const char *) {}

protected:
  ~IDocumentHost() = default;
};

// The host in force: the one installed last, else the default, which keeps no options,
// has no file dialog and shows nothing; never null.
IDocumentHost *GetDocumentHost();
// Installs a host (null puts the default back) for documents made from now on.
void SetDocumentHost(IDocumentHost *host);

// One general plug-in, as the document sees it; source control asks it for the files
// its data needs.
class IDocumentPlugin : public ISccDependencyPlugin
{
public:
  virtual bool CanReplaceDocument() = 0;
  virtual void OnDocumentNew() = 0;
  virtual void OnDocumentLoaded(const char *path) = 0;
  virtual void OnDocumentSaved(const char *path) = 0;

protected:
  ~IDocumentPlugin() = default;
};

// The external viewer that shows the model outside the editor.
class IExternalViewer
{
public:
  virtual bool IsBusy() = 0;
  // Sends the model; the result is the viewer link's code, which ReportResult shows.
  // The centre and the phase are the pin and the phase the viewer stays on (-1 none).
  virtual int32_t Update(const LODObject &model, const char *path, const float center[3], int32_t phase,
                         int32_t timeoutMs) = 0;
  virtual void ReportResult(int32_t code) = 0;
  // Stops the viewer when one runs and starts it again; the link's result code.
  virtual int32_t Restart() = 0;

protected:
  ~IExternalViewer() = default;
};

// The read-only guard (links/rocheck/): Check (path, flags) with the guard's result
// codes. The document asks it with flags 4 when loading (3: source control is to get
// the file, which the document then does), 0 when saving (1 cancels, 2 asks for another
// name) and 1 before "Redo Check Out".
using IReadOnlyGuard = IROCheck;

// The SDA importer: imports the file into the level; false when the user cancelled or
// the file could not be read.
class ISdaImporter
{
public:
  virtual bool Import(ObjectData &level, const char *path) = 0;

protected:
  ~ISdaImporter() = default;
};
