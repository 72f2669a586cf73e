#pragma once
// The editor's document without its window: it owns the open model and the per-model
// state of the editor, and runs the roads by which a model is made new, loaded and saved,
// the close question, the status text, the viewer update and the automatic backup copy.
// The window side (CMorphek2Doc) derives from it and from the class library's document
// and supplies the hooks (file dialogs, views, bars); everything outside goes through
// the interfaces of docServices.hpp.
//
// The model is never a stack without levels: it is made with one empty level, a load
// reads into a model of its own and takes its place only when it succeeded, and a
// failed load leaves one empty level. The model object itself never moves, so that the
// command interpreter and the views may hold it.

#include "document/doc/docFiles.hpp"
#include "document/doc/docServices.hpp"
#include "document/doc/menuState.hpp"
#include "links/sccwalk/sccTypes.hpp"
#include "document/drawing/colourGroups.hpp"
#include "document/drawing/faceVisList.hpp"
#include "document/drawing/proxyCache.hpp"
#include "base/Math/g3dMatrix.hpp"
#include "model/edges.hpp"
#include "base/Common/pathname.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class CICommand;
class IImportDialogs;
class IImportSite;
class ITextureConversion;
class LODObject;
class DocumentCore;
class C3DC;
struct DrawRect;
class ModelDrawing;
class Selection;
struct TransformParams;
class Vector3P;
struct SccWalkContext;
enum class RetopologyKind : int32_t;

// The document's proxy cache: a missing proxy file is looked for beside the model and
// in the folders above it, then the document is asked (which asks the user).
class DocProxyCache : public ProxyCache
{
public:
  explicit DocProxyCache(DocumentCore &document) : _document(document) {}

protected:
  std::string ResolvePath(const std::string &path) override;

private:
  DocumentCore &_document;
};

class DocumentCore
{
public:
  // The option ids the document reads.
  enum Option : int32_t
  {
    OptDataRoot = 1002,
    OptViewBackgroundLevel = 1005,
    OptViewNormals = 1009,
    OptManualViewerUpdate = 1011,
    OptSaveAfterActions = 1015,
    OptBackupFile = 1017,
    OptSaveToServerFolder = 1022,
    OptLastOpenFolder = 1023,
    OptLastSaveAsFolder = 1024,
    OptDisableReadOnlyWarning = 1037,
  };
  static constexpr int32_t ViewerTimeoutMs = 5000;

  struct Services
  {
    IDocumentUi *ui = nullptr;
    IDocumentHost *host = GetDocumentHost();
    IExternalViewer *viewer = nullptr;
    IReadOnlyGuard *guard = GetDocumentHost()->GetReadOnlyGuard();
    ISdaImporter *sdaImporter = GetDocumentHost()->GetSdaImporter();
    // The texture converter of the imports, null while it is not loaded.
    ITextureConversion *textureConversion = nullptr;
    // The general plug-ins in load order.
    std::vector<IDocumentPlugin *> plugins = GetDocumentHost()->GetPlugins();
  };

  DocumentCore();
  virtual ~DocumentCore();
  DocumentCore(const DocumentCore &) = delete;
  DocumentCore &operator=(const DocumentCore &) = delete;

  Services _services;
  // How the model file is written; tests put a failing writer here.
  ModelWriter _writer = WriteModelFile;
  void *_writerContext = nullptr;

  LODObject *GetModel() const { return _lodObject.get(); }
  // At the end of the process only: the model and the interpreter's history of it are
  // left to the system instead of being freed block by block.
  void LeaveModelAtExit();

  // The roads. Each returns false when it did not happen (refused, cancelled, failed).
  // A new empty model, after the plug-ins and the user agreed to replace this one.
  bool NewModel();
  // The close question alone: true when the model may go (not changed, or the user
  // saved it, or chose to drop it). Refused while a tool holds the model.
  bool MayDropModel();
  // True (after string 223) while a tool's dialog holds the active level with the actions
  // locked: nothing may then replace or rewrite the model under it.
  bool ModelHeldByTool() const;
  // Loads the file into the document (the caller made a new document first).
  bool LoadModel(const char *path);
  // Writes the model to the path through its backup.
  bool SaveDocument(const char *path);
  // File Save: to the path name through the read-only guard, else as Save As does.
  bool SaveModel();
  // File Save As: asks for a name, then saves.
  bool SaveModelAs();
  // File Open: asks for a file, makes a new document and loads the file into it.
  bool OpenFile();

  // The exports that write the model itself (docExports.cpp). P3D Old Version saves in
  // the older body form to a file the user picks, through its backup; the preset folder
  // copy goes to the folder of option 1022 under the document's file name, after a
  // question when it exists, written beside and renamed. False when nothing was written.
  bool ExportOldVersion();
  bool SaveToPresetFolder();
  // The File menu's imports and exports over the roads of document/imports/ (the window
  // side gives the options dialogs): the weight map list (33238), the animation text
  // (33239), OBJ (33240), ASF/AMC (33217), BVH (33218), MDA (33205). The universal text
  // model: the export writes the model in the mode beside the path (false after "Export
  // failed."); the import makes a new model (false when that is refused), reads the file
  // into it (an error is shown, what was read stays), converts the textures when the
  // converter is there and resets the history.
  void ImportWeightMapList();
  void ImportAnimation(IImportDialogs &dialogs);
  void ImportObjFile(IImportDialogs &dialogs);
  void ImportMotionCapture(IImportDialogs &dialogs);
  void ImportBvhFile(IImportDialogs &dialogs);
  bool ExportMda();
  bool ExportUniversalText(const char *path, int32_t mode);
  bool ImportUniversalText(const char *path, bool sortFaces);
  // The File menu's universal text commands (33441, 33275): the host's dialog, then the
  // export or import above.
  bool ExportUniversalTextAsked();
  bool ImportUniversalTextAsked();
  // 3D Studio (33192, 33120): the file, then the host's dialogs; an import resets the
  // history.
  void Import3ds();
  void Export3ds();
  // The copy's path (empty without the option or a file name), and whether its folder
  // exists, which enables the command.
  std::string PresetFolderTarget() const;
  bool PresetFolderExists() const;
  // Refreshes: views (with the edges and the status text), bars, all of them.
  void RefreshViews(void *sender = nullptr, intptr_t hint = 0);
  void RefreshAll();
  void UpdateEdges();
  void UpdateStatusText();
  std::string GetStatusText() const;

  // The viewer: command 102 and Refresh re-read the manual-update option; the frame's
  // timer calls UpdateViewer while an update is pending.
  void OnChangeNotice();
  void RequestViewerUpdate() { _viewerUpdatePending = true; }
  bool IsViewerUpdatePending() const { return _viewerUpdatePending; }
  void UpdateViewer();
  // Command 33103: the viewer restarted, its failure reported, and on success the model
  // sent; nothing without a viewer.
  void RestartViewer();
  void SaveBackupCopy();
  float GetDrawResolution() const;

  // Drawing and editing from the views.
  // Draws the active level into the view's context (mode 0 wireframe, 1 shaded, 2 shaded
  // with outlines); always true.
  bool Draw(C3DC &dc, int32_t mode);
  // Region selection with the host's selection tool. Ctrl adds, Ctrl+Shift subtracts,
  // Shift alone intersects; without either the region is the new selection. A rectangle
  // that is not final only shows its outline and the points it would take.
  void SelectInRectangle(C3DC &dc, bool final, bool ctrl, bool shift, const DrawRect &rect);
  void SelectFaceAtPoint(C3DC &dc, float x, float y, bool ctrl, bool shift, bool planar);
  // The process-wide polyline buffer is the painted stroke.
  void SelectPainted(C3DC &dc, bool ctrl, bool shift);
  // The free-hand transform of the mouse drags: shown while dragging, applied as one
  // undoable command at the end.
  void SetFreeHandPreview(const G3dMatrix &m);
  void ApplyFreeHandTransform(bool duplicate);
  // The automap selection (docAutomap.cpp): a copy of the selection replaces it, and it is
  // active when it holds a face. While it is, every free-hand transform maps its faces
  // again from the active view's background image (a CISelect of it, the background
  // mapping, a CISelect of the selection before).
  void SetAutomapSelection(const Selection &selection);
  void RemapAutomapSelection();
  bool _freeHandPreview = false;
  G3dMatrix _freeHandMatrix{};

  // Source control (docScc.cpp), through the host's project; without one the commands
  // do nothing. Each command ends by refreshing the source-control facts.
  SccFunctions *SccProject() const;
  // The facts: the file is controlled, checked out by the user, and has a redo copy.
  void UpdateSccState();
  // Writes the model to the redo copy, then reads the file again. When the copy cannot
  // be written nothing changes (the edits would have no other copy): false, and the
  // user is told. When the file does not load the document is new and untitled: false.
  bool ReloadFromDisk();
  void SccGetLatestVersion();       // 33391; a second start while it runs stops it
  void SccSaveAndCheckIn();         // 33392
  void SccUndoCheckOut();           // 33393
  void SccCheckOut();               // 33394
  void SccShowHistory();            // 33401
  void SccOpenFromSourceControl();  // 33402
  void SccRedoCheckOut();           // 33416
  // Whether the source-control command is enabled (and 33391 checked while it runs).
  MenuItemRule SccMenuRule(uint32_t id) const;
  bool _sccRedoCopy = false;
  bool _sccGetLatestRunning = false;
  // Set while a walk over the dependencies runs: the model is not dropped meanwhile (a
  // close or a new model asks it to stop instead).
  bool _sccWalking = false;

  // The transform frame (docFrame.cpp). Show and Edit switch the frame between hidden
  // (mode 0), shown (1) and edited (2) and between the local axis and the gizmo; Reset
  // Gizmo makes the axes the identity's (the pin stays), Undo Gizmo swaps the frame with
  // the one before the last reset or edit-mode transform. Each refreshes the views; none
  // is a step of the history.
  void ShowLocalAxis();
  void EditLocalAxis();
  void ShowGizmo();
  void EditGizmo();
  void ResetGizmo();
  void UndoGizmo();
  void ToggleUsePin();
  // The frame from the selected faces, and from the first selected face as a proxy
  // (which refreshes nothing).
  void DirectionFromFaces();
  void FrameFromProxy();
  // Proxy (33185): with a name (the proxy name dialog's; null when cancelled, which only
  // refreshes), a proxy of that name placed at the frame in the action "Create Proxy".
  void CreateProxy(const char *name);
  // "Normalizace animace..." (33191), "Adaptovani animace (obliceje)..." (33214): the
  // tool's dialog gives the command, run in "Normalize Animation" or "Adaptace animace".
  void NormalizeAnimation();
  void AdaptAnimation();
  // "Proxy Level" (33498): the modeless slider; it sets the level at which proxy models
  // are drawn and redraws.
  void ShowProxyLevel();
  // "Freeze Animation" (33241): the viewer stays on the current phase, or moves again;
  // the rule enables it while the active level has phases and a current one, and checks
  // it while the frozen phase is one of the level's.
  void ToggleFreezeAnimation();
  MenuItemRule FreezeAnimationRule() const;
  // "Check Textures" (33256): the texture and material files missing below the texture
  // root, listed in the console (string 369), else string 370.
  void CheckTextures();
  float GetProxyLevel() const { return _drawResolution; }
  void SetProxyLevel(float level);
  // Stores the current selection with the local axis under "-" + the name, in the action
  // "Create Proxy"; a null name (the dialog cancelled) only refreshes.
  void SelectionWithLocalAxis(const char *name);
  // The gizmo mapping dialog with the actions locked, the active level kept and its
  // point weights cleared, the frame edited; afterwards the level, the lock, the mode and
  // the pin setting come back, and at OK the mapping runs as the action "Gizmo mapping".
  void GizmoMapping();
  // Opens the action named by the string and runs the command in it: true when it ran
  // and succeeded. A command that cannot run (actions locked, no interpreter of this
  // model) is deleted.
  bool RunAction(int32_t nameId, CICommand *command);

  // Face order, clipboard and merging (docMerge.cpp).
  void MoveFaces(int32_t mode);
  // Copy puts the active level's selected part on the clipboard (string 403 when it
  // cannot); Cut then deletes it in the action "Cut"; Paste merges the clipboard's level
  // in the action "Paste". None acts while its tool is missing or nothing is there.
  void CopySelection();
  void CutSelection();
  void Paste();
  // Merges a model file the user picks: Merge asks whether to create the missing levels,
  // Merge As Selection names the merged part after the file (MergeSelectionName).
  void MergeFile(bool asSelection);
  void MergeNear();
  void SplitHole();

  // The retopology items (docRetopo.cpp), each one action: Carve (string 362 and no
  // action without a selected face), Find Non-Convex points, Make convex (the convex
  // volume, then its convexity repaired, in one step), Convexity Fine Tune (the repair
  // alone) and Remove (the selected points go, their gaps filled).
  void Carve();
  void FindNonConvexPoints();
  void MakeConvex();
  void ConvexityFineTune();
  void RemovePoints();

  // Transform 2D and the recorded transform (docTransforms.cpp). The id is the command:
  // 33089 rotate, 33090 scale, 33091 mirror X, 33092 mirror Y. Rotate and Scale ask their
  // value; the view builds the matrix; points and the edited frame move as each says.
  void Transform2D(int32_t id);
  // Move, Rotate, Scale (32903-32905): the transform dialog, "Gizmo" set while the gizmo
  // is edited; at OK the points move in the action "Transform Points" (unless selected
  // only finds no selected point in one level), then with "Gizmo" the gizmo moves by the
  // transform built after the points moved (the old one kept as the previous one).
  void TransformPoints(int32_t id);
  // The gizmo multiplied by the transform built for the active level as it is now; the old
  // gizmo becomes the previous one.
  void TransformGizmo(const TransformParams &params);
  void ToggleRecording();
  void UseRecordedTransform();
  void SaveRecordedTransform();
  void LoadRecordedTransform();
  // The two switches of an accumulated transform (33231-33234).
  void Transform2DSwitch(int32_t id);

  // The simple mesh operations and the selection handlers (docMesh.cpp). SimpleCommand
  // runs the ids 32919-32954 (code = id - 32918), the normals first when the level has
  // none; SelectionStore the store's operators 33830-33835 (no step when the store
  // equals the current selection afterwards).
  void SimpleCommand(int32_t id);
  void SelectOneSide();
  void UnselectTriangles();
  void SquarizeAllLods();
  void FindPointsInManySelections();
  void FindFlags();
  void MultiplePinCull();
  void TexelStatistics();
  void WeightAutomation();
  void SelectionStore(int32_t id);
  // The selection menu (32865-32870, 57642): hide, unhide, lock, unlock, select all,
  // deselect or invert the active level's selection, each one action named after it.
  // Other ids do nothing. False when no step was made.
  bool SelectionOperation(int32_t id);
  // Center Pin (32874): the pin to the mean of the selected points, else of the points
  // that are not hidden, else to the origin. The pin is the document's and no step of
  // the history.
  void CenterPin();

  // The UV-set popup (docUVSets.cpp): Add (33519), Delete Active (33520, nothing for set
  // 0), Change ID (33521, asking until an integer of 0 or more or a cancel) and Activate
  // (the n-th set by id; false when there is none, for the caller's beep).
  void AddUVSet();
  void DeleteActiveUVSet();
  void ChangeUVSetId();
  bool ActivateUVSet(int32_t n);

  // The view's model commands (docViewCommands.cpp); the sender is the view, which the
  // refresh passes by. A command whose tool is missing says so and changes nothing.
  // The faces a drawing mode of the views makes from the clicked point indices, in one
  // action: a triangle of the first three, a quad of the first four, a strip or a fan of
  // triangles that all turn the same way, or a polygon of all. False when nothing ran or a
  // face would use a missing point (the step is then undone).
  enum class DrawnFaces
  {
    Triangle,
    Quad,
    Strip,
    Fan,
    Polygon
  };
  bool DrawFaces(DrawnFaces kind, const std::vector<int32_t> &points, void *sender);
  // Point: a new point at the position (action "New Point").
  void InsertPoint(const Vector3P &at, void *sender);
  // The primitive dialog of the kind, then the primitive placed by the matrix.
  void CreatePrimitive(int32_t kind, const G3dMatrix &placement, void *sender);
  void Bevel(bool x, bool y, bool z, void *sender);
  void LinearDeform(const G3dMatrix &view);
  void TurnEdge(const Vector3P &start, const Vector3P &direction, void *sender);

  // The shape tools (docShape.cpp); each says so when its tool is missing. Extrude (or
  // Shape) in the host's number of extrude segments; Flatten Points through the tool's
  // dialog; Unwrap structure from the selected face nearest the pin. (Bevel is the
  // view's, above.)
  void Extrude(bool shape);
  void FlattenPoints();
  void UnwrapStructure();

  // The proxy file the user chooses for a missing one (empty: none); the window side
  // asks on a thread of its own.
  virtual std::string AskForProxyFile(const std::string &) { return {}; }

  // The document's state (named as the editor's other parts name it).
  float _frame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  float *_pin = _frame[3];
  float _framePrevious[4][4] = {};
  uint8_t _frameIsLocalAxis = 1;
  uint8_t _transform2DFlags[2] = {};
  int32_t _frameMode = 0;
  // The gizmo's shape: a cylinder for mapping types 0 and 1, a sphere for 2 and 3 (the
  // gizmo mapping dialog's last projection).
  int32_t _gizmoMappingType = 0;
  Pathname _pathname;
  Pathname _importSource;
  uint8_t _usePin = 0;
  int32_t _previousPhase = -1, _currentPhase = -1, _frozenPhase = -1;
  CEdges _edges;
  bool _viewerUpdatePending = false;
  bool _automapActive = false;
  // The selection store of the operators 33830-33835, which Set Automap Selection also
  // fills (the automap selection); none until first used.
  std::unique_ptr<Selection> _storedSelection;
  int32_t _sectionCount = 0;
  int32_t _fileSize = 0;
  bool _sccControlled = false, _sccCheckedOut = false;
  DocProxyCache _proxyCache{*this};
  // The colours of the faces' colour groups; each document takes its own.
  ColourGroupPalette _colourGroups{NewColourGroupSeed()};
  // The face visibility set, empty until a drawing sizes it.
  CFaceVisList _faceVisibility;
  float _drawResolution = 1.0f;
  // Set while the last LoadModel left its file to the host to open later (start-up not
  // finished): the document stays untitled and empty until then.
  bool _loadDeferred = false;
  // Free-hand transforms applied while recording are multiplied into the recorded one.
  bool _recordingTransform = false;
  float _recordedTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // The values Rotate and Scale of Transform 2D used last (for the program's run).
  float _lastRotation = 0;
  float _lastScale = 1;
  // The level shown behind the active one while option 1005 is set (the level list's
  // Show at background); none at first.
  float _backgroundResolution = std::numeric_limits<float>::quiet_NaN();

  // Refills the side bars (0 all, 1 all but the level list, 2 the mass bar only); the
  // default hands it to the host.
  virtual void UpdateBars(int32_t level);
  // The level the views draw behind the active one: option 1005 ("View background LOD")
  // set, the level whose resolution is nearest the background resolution, not the active
  // one; else null.
  const ObjectData *GetBackgroundLevel() const;

protected:
  // Hooks of the window side; the defaults do nothing.
  // The class library's own new-document step.
  virtual bool BaseNewDocument() { return true; }
  // The class library's path name (and the recent-file list).
  virtual void SetBasePathName(const char *) {}
  // The name the save question gives the model: its path, or for a model that has none
  // the name the caption shows.
  virtual std::string QuestionName() const { return static_cast<const char *>(_pathname); }
  virtual void OnViewsUpdate(void *, intptr_t) {}
  // Paints the main window at once.
  virtual void RepaintNow() {}
  // The wait cursor on (true) while a model file is read, off again afterwards.
  virtual void ShowWaitCursor(bool) {}
  // The check-in that closing a checked-out model offers: "Save and Check In".
  virtual void CheckIn() { SccSaveAndCheckIn(); }
  // The check-in dialog: the comment and the two choices; false when cancelled.
  virtual bool AskSccCheckIn(SccCheckInChoice &) { return false; }
  // After loading a controlled model: the question that starts "Get Latest Version".
  virtual void ShowGetLatestQuestion() {}
  // "Get Latest Version" ended (completed or stopped): the views are redrawn, a sound.
  virtual void OnSccWalkEnded(bool) {}

  const char *Option(int32_t id) const;
  // Remembers the folder of the path in the option.
  void StoreFolder(int32_t option, const char *path);
  // Makes the model one empty level and resets the per-model state (steps that need no
  // answer of anybody).
  void ResetToEmptyModel();

private:
  class ImportSite;
  // An import needs the interpreter on this model; RunImport runs the road over the
  // document when it has it.
  bool ImportReady() const;
  void RunImport(void (*road)(IImportSite &, IImportDialogs *), IImportDialogs *dialogs);
  std::unique_ptr<LODObject> _lodObject;
  // The drawing of the active level, with its projected-vertex cache; made at the first
  // drawing.
  std::unique_ptr<ModelDrawing> _drawing;

  ModelDrawing &Drawing();
  // Reads the model file into the model; false, leaving the model as it was, when it
  // cannot be read.
  bool ReadModelFile(const char *path);
  // Tells the user that the model just read came only in part, in the words that fit
  // its form (level bodies, or the box of a binarized model).
  void TellReadInPart(const LODObject &model);
  SccWalkContext SccContext(SccFunctions *project) const;
  // Opens the action "Make Selection" and runs a CISelect of sel (first combined with the
  // current selection by the host's tool and the keys when asked); the preview ends and
  // the views and bars are refreshed in any case. False when no command ran.
  bool RunSelection(Selection &sel, bool ctrl, bool shift, bool combine);

  IDocumentUi::Answer Ask(int32_t stringId, const char *argument, IDocumentUi::Kind kind);
  void Tell(int32_t stringId, const char *argument, const char *detail, IDocumentUi::Kind kind);
  // Opens the action and runs a CISelect of the selection in it; true when it ran.
  bool RunSelect(const char *actionName, const Selection &sel);
  // Says that the program has no such tool, when its entry is empty; true when it is filled.
  bool ToolBuilt(bool built, const char *tool);
  // The retopology tool's command of the kind in the action named by the string; the
  // views refreshed.
  void RunRetopology(int32_t nameId, RetopologyKind kind);
  // RunAction in an action named by its text.
  bool RunNamedAction(const char *name, CICommand *command);
  // The lock weights of the animation list bar given to a free-hand transform.
  CICommand *FreeHandCommand(const G3dMatrix &m, bool duplicate, bool alongNormals);
};

// The clipboard format of model parts, registered by name.
uint32_t ModelClipboardFormat();
