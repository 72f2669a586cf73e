// The document's roads: new, load and save with the backup, the close question, the
// refreshes, the viewer update and the backup copy.
#include "document/doc/docCore.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/docIds.h"
#include "document/doc/editingTools.hpp"
#include "document/doc/menuState.hpp"
#include "document/doc/transformFrame.hpp"
#include "document/transforms/transformCommands.hpp"
#include "document/drawing/modelDrawing.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccWalk.hpp"
#include "model/lodObject.hpp"
#include "base/Common/progressBar.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/stringRes.hpp"
#include "platform/clipboard.hpp"
#include "platform/fileIo.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
class DefaultHost final : public IDocumentHost
{
public:
  const char *GetOption(int32_t) override { return ""; }
  void SetOption(int32_t, const char *) override {}
  bool ChooseFile(bool, const char *, const char *, const char *, const char *, std::string &) override { return false; }
  bool DeferLoad(const char *) override { return false; }
  void SetStatusText(const char *) override {}
  void RestartAutosave() override {}
  void BumpUiActivity() override {}
};
DefaultHost GDefaultHost;
IDocumentHost *GHost = nullptr;
} // namespace

IDocumentHost *GetDocumentHost() { return GHost ? GHost : &GDefaultHost; }

void SetDocumentHost(IDocumentHost *host) { GHost = host; }

std::string DocProxyCache::ResolvePath(const std::string &path)
{
  const char *name = Pathname::GetFileNamePart(path.c_str());
  if (!_document._pathname.IsEmpty())
  {
    std::string found = FindFileUpwards(name, _document._pathname.GetDirectory());
    if (!found.empty())
      return found;
  }
  return _document.AskForProxyFile(path);
}

DocumentCore::DocumentCore() : _lodObject(std::make_unique<LODObject>(0.0f)) {}

void DocumentCore::LeaveModelAtExit()
{
  if (GComInt && GComInt->GetModel() == _lodObject.get())
    GComInt->LeaveAtExit();
  (void)_lodObject.release();
}

DocumentCore::~DocumentCore()
{
  if (_lodObject && GComInt && GComInt->GetModel() == _lodObject.get())
    GComInt->Detach();
}

const char *DocumentCore::Option(int32_t id) const
{
  const char *text = _services.host ? _services.host->GetOption(id) : nullptr;
  return text ? text : "";
}

void DocumentCore::StoreFolder(int32_t option, const char *path)
{
  std::string folder = path;
  size_t cut = folder.find_last_of("\\/");
  folder.resize(cut == std::string::npos ? 0 : cut);
  // A root keeps its backslash (C:\).
  if (!folder.empty() && folder.back() == ':')
    folder += '\\';
  if (_services.host)
    _services.host->SetOption(option, folder.c_str());
}

bool DocumentCore::OpenFile()
{
  if (ModelHeldByTool())
    return false;
  std::string chosen;
  if (!_services.host ||
      !_services.host->ChooseFile(true, GStringRes.Get(IDS_DOC_DEFAULT_EXT), GStringRes.Get(IDS_DOC_OPEN_FILTER), "",
                                  Option(OptLastOpenFolder), chosen))
    return false;
  StoreFolder(OptLastOpenFolder, chosen.c_str());
  return NewModel() && LoadModel(chosen.c_str());
}

bool DocumentCore::SaveModelAs()
{
  std::string chosen;
  const char *name = _pathname.IsEmpty() ? "" : Pathname::GetFileNamePart(_pathname);
  if (!_services.host ||
      !_services.host->ChooseFile(false, GStringRes.Get(IDS_DOC_DEFAULT_EXT), GStringRes.Get(IDS_DOC_SAVE_FILTER),
                                  name, Option(OptLastSaveAsFolder), chosen))
    return false;
  _pathname = chosen.c_str();
  SetBasePathName(chosen.c_str());
  StoreFolder(OptLastSaveAsFolder, chosen.c_str());
  UpdateBars(0);
  return SaveModel();
}

IDocumentUi::Answer DocumentCore::Ask(int32_t stringId, const char *argument, IDocumentUi::Kind kind)
{
  // Without anybody to ask nothing is dropped and nothing is overwritten.
  if (!_services.ui)
    return kind == IDocumentUi::YesNoCancel ? IDocumentUi::Cancel : IDocumentUi::No;
  return _services.ui->Ask(stringId, argument, kind);
}

void DocumentCore::Tell(int32_t stringId, const char *argument, const char *detail, IDocumentUi::Kind kind)
{
  if (_services.ui)
    _services.ui->Tell(stringId, argument, detail, kind);
}

bool DocumentCore::ToolBuilt(bool built, const char *tool)
{
  if (!built)
    Tell(0, nullptr, MissingToolText(tool).c_str(), IDocumentUi::Information);
  return built;
}

bool DocumentCore::RunAction(int32_t nameId, CICommand *command)
{
  return RunNamedAction(GStringRes.Get(nameId), command);
}

bool DocumentCore::RunNamedAction(const char *name, CICommand *command)
{
  if (!GComInt || GComInt->GetModel() != _lodObject.get() || GComInt->BeginAction(name) != 0)
  {
    delete command;
    return false;
  }
  return GComInt->Execute(command) == 0;
}

CICommand *DocumentCore::FreeHandCommand(const G3dMatrix &m, bool duplicate, bool alongNormals)
{
  auto *command = new CIFreeHandTrns(m, duplicate, alongNormals);
  std::vector<float> weights;
  if (_services.host)
    _services.host->GetLockWeights(weights);
  command->SetPhaseFactors(int32_t(weights.size()), weights.data());
  return command;
}

uint32_t ModelClipboardFormat()
{
  static const uint32_t format = Platform::RegisterClipboardFormatName("KORV Morphek 3D object");
  return format;
}

// Gizmo mapping and the texture mappings keep the active level across a dialog that leaves
// the main window usable, and lock the actions meanwhile; a model replaced or read anew
// under them would leave the tool writing into freed levels when its dialog closes.
bool DocumentCore::ModelHeldByTool() const { return GComInt && GComInt->IsLocked(true); }

bool DocumentCore::MayDropModel()
{
  if (ModelHeldByTool())
    return false;
  if (_sccWalking)
  {
    // The walk holds the model: it is asked to stop, and the model stays for now.
    SccWalkAbort.store(true);
    return false;
  }
  if (!_lodObject->IsDirty())
    return true;
  switch (Ask(IDS_DOC_NOT_SAVED, QuestionName().c_str(), IDocumentUi::YesNoCancel))
  {
  case IDocumentUi::Yes:
    return SaveModel();
  case IDocumentUi::No:
    return true;
  default:
    return false;
  }
}

bool DocumentCore::NewModel()
{
  for (IDocumentPlugin *plugin : _services.plugins)
    if (!plugin->CanReplaceDocument())
      return false;
  if (!MayDropModel())
    return false;
  if (!_importSource.IsEmpty() && !_pathname.IsEmpty() &&
      CompareNoCaseAscii(_importSource, _pathname) != 0 &&
      Ask(IDS_DOC_EXPORT_BACK, _importSource, IDocumentUi::YesNo) == IDocumentUi::Yes)
  {
    _pathname = _importSource;
    SetBasePathName(_pathname);
    if (!SaveModel())
      return false;
  }
  if (_sccCheckedOut)
  {
    IDocumentUi::Answer answer = Ask(IDS_DOC_CHECK_IN, nullptr, IDocumentUi::YesNoCancel);
    if (answer == IDocumentUi::Cancel)
      return false;
    if (answer == IDocumentUi::Yes)
      CheckIn();
  }
  _importSource.Clear();
  _pathname.Clear();
  if (!BaseNewDocument())
    return false;
  ResetToEmptyModel();
  return true;
}

void DocumentCore::ResetToEmptyModel()
{
  LODObject empty(0.0f);
  _lodObject->Swap(empty);
  RefreshAll();
  if (GComInt)
    GComInt->Reset(_lodObject.get());
  _previousPhase = _currentPhase = _frozenPhase = -1;
  if (_services.host)
    _services.host->RestartAutosave();
  _lodObject->ClearDirty();
  if (_services.host)
    _services.host->ResetBars();
  _transform2DFlags[0] = _transform2DFlags[1] = 0;
  _automapActive = false;
  _storedSelection.reset();
  _sectionCount = -1;
  if (GComInt)
    GComInt->SetTextureListsStale(true);
  _fileSize = 0;
  _sccControlled = _sccCheckedOut = _sccRedoCopy = false;
  _proxyCache.Clear();
  for (IDocumentPlugin *plugin : _services.plugins)
    plugin->OnDocumentNew();
}

bool DocumentCore::ReadModelFile(const char *path)
{
  LODObject loaded(0.0f);
  int32_t result;
  {
    ProgressBar<int> progress(1);
    // "Loading file: house" names the file by its title, without the extension.
    Pathname named(path);
    const char *title = named.GetFiletitle();
    progress.SetMessage(IDS_DOC_LOADING, title ? title : "");
    progress.AdvanceNext(1);
    result = LODObject::Load(loaded, path);
  }
  if (result < 0 || loaded.NLevels() == 0)
    return false;
  _lodObject->Swap(loaded);
  // The levels read are the user's to keep; the user learns that the rest is missing
  // before saving over the file.
  if (result > 0)
    TellReadInPart(*_lodObject);
  return true;
}

void DocumentCore::TellReadInPart(const LODObject &model)
{
  Tell(model.IsBinarizedPlaceholder() ? IDS_DOC_BINARIZED_CUT : IDS_DOC_LOAD_CUT, nullptr, nullptr,
       IDocumentUi::Information);
}

bool DocumentCore::LoadModel(const char *path)
{
  if (ModelHeldByTool())
    return false;
  _loadDeferred = _services.host && _services.host->DeferLoad(path);
  if (_loadDeferred)
    return true;
  _fileSize = FileSizeOfPath(path);
  int32_t guardAnswer = RoCheckGoOn;
  if (!*Option(OptDisableReadOnlyWarning) && _services.guard)
  {
    guardAnswer = _services.guard->Check(path, RoCheckGetLatest);
    if (guardAnswer == RoCheckGetLatestSame)
      if (SccFunctions *project = SccProject())
        ReportSccError(project->GetFile(path));
  }

  const char *extension = Pathname::GetExtensionFromPath(path);
  if (CompareNoCaseAscii(extension, ".sda") == 0)
  {
    // The SDA data goes into the active level; the document keeps its path name.
    if (!_services.sdaImporter || !_services.sdaImporter->Import(*_lodObject->Active(), path))
      return false;
  }
  else
  {
    // Every road that reads a file shows the wait cursor, File Open's as much as the
    // one a file named on the command line or dropped on the window takes.
    ShowWaitCursor(true);
    bool read = ReadModelFile(path);
    ShowWaitCursor(false);
    if (!read)
    {
      // Nothing of the file is kept and nobody is asked: the document is empty again.
      ResetToEmptyModel();
      Tell(IDS_DOC_LOAD_ERROR, nullptr, nullptr, IDocumentUi::Error);
      return false;
    }
    RefreshViews();
    _pathname = path;
    SetBasePathName(path);
    std::string redo = RedoCopyPathOf(path);
    if (FileExistsAt(redo.c_str()))
      Platform::RemoveFileAt(redo.c_str());
    for (IDocumentPlugin *plugin : _services.plugins)
      plugin->OnDocumentLoaded(path);
  }
  if (GComInt)
    GComInt->Reset(_lodObject.get());
  RefreshAll();
  UpdateSccState();
  if (_services.host)
    _services.host->BumpUiActivity();
  RepaintNow();
  // A model under source control offers to get what it depends on, unless the user
  // kept it read-only.
  if (_sccControlled && guardAnswer != RoCheckStillReadOnly)
    ShowGetLatestQuestion();
  if (_lodObject->IsBinarizedPlaceholder())
    Tell(IDS_DOC_BINARIZED, nullptr, nullptr, IDocumentUi::Information);
  return true;
}

bool DocumentCore::SaveDocument(const char *path)
{
  for (int32_t i = 0; i < _lodObject->NLevels(); ++i)
    _lodObject->Level(i)->RecalcNormals();
  SaveOutcome outcome = SaveWithBackup(path, *_lodObject, _writer, _writerContext);
  if (!outcome.ok)
  {
    Tell(IDS_DOC_SAVE_ERROR, nullptr, outcome.detail.c_str(), IDocumentUi::Error);
    return false;
  }
  std::string saved = path;
  SetBasePathName(saved.c_str());
  _pathname = saved.c_str();
  _fileSize = FileSizeOfPath(saved.c_str());
  _lodObject->ClearDirty();
  for (IDocumentPlugin *plugin : _services.plugins)
    plugin->OnDocumentSaved(saved.c_str());
  if (_services.host)
    _services.host->DocumentSavedAs(saved.c_str());
  UpdateSccState();
  return true;
}

bool DocumentCore::SaveModel()
{
  if (_pathname.IsEmpty())
    return SaveModelAs();
  int32_t answer = _services.guard ? _services.guard->Check(_pathname, 0) : 0;
  if (answer == 1)
    return false;
  if (answer == 2)
    return SaveModelAs();
  std::string path = static_cast<const char *>(_pathname);
  return SaveDocument(path.c_str());
}

void DocumentCore::RefreshViews(void *sender, intptr_t hint)
{
  // A shown local axis follows the selection stored with one.
  if (_frameMode == 1 && _frameIsLocalAxis)
    if (const ObjectData *level = _lodObject->Active())
      ReadBackLocalAxis(_frame, *level);
  UpdateEdges();
  UpdateStatusText();
  OnViewsUpdate(sender, hint);
}

void DocumentCore::UpdateBars(int32_t level)
{
  if (_services.host)
    _services.host->UpdateBars(level);
}

const ObjectData *DocumentCore::GetBackgroundLevel() const
{
  if (!*Option(OptViewBackgroundLevel))
    return nullptr;
  // The level nearest the chosen resolution, so that renaming the level keeps it; none while
  // no resolution was chosen (NaN is near nothing).
  int32_t index = _lodObject->FindLevel(_backgroundResolution);
  return index >= 0 && index != _lodObject->ActiveIndex() ? _lodObject->Level(index) : nullptr;
}

void DocumentCore::RefreshAll()
{
  UpdateBars(0);
  UpdateEdges();
  RefreshViews();
  UpdateStatusText();
  if (_services.host)
    _services.host->RefreshUVEditor(this);
}

void DocumentCore::UpdateEdges()
{
  if (const ObjectData *level = _lodObject->Active())
    level->GetSharpEdges(_edges);
  else
    _edges.SetVertices(0);
}

std::string DocumentCore::GetStatusText() const { return FormatStatusText(_lodObject.get(), _sectionCount, _fileSize); }

void DocumentCore::UpdateStatusText()
{
  if (_services.host)
    _services.host->SetStatusText(GetStatusText().c_str());
}

void DocumentCore::OnChangeNotice()
{
  _viewerUpdatePending = !*Option(OptManualViewerUpdate);
  if (_services.host)
    _services.host->RefreshUVEditor(this);
}

void DocumentCore::RestartViewer()
{
  if (!_services.viewer)
    return;
  int32_t code = _services.viewer->Restart();
  _services.viewer->ReportResult(code);
  if (code == 0)
    UpdateViewer();
}

void DocumentCore::UpdateViewer()
{
  if (ObjectData *level = _lodObject->Active(); level && level->NNormals() == 0)
  {
    // Normals made for the viewer are no change of the model.
    bool wasDirty = _lodObject->IsDirty();
    level->RecalcNormals();
    if (!wasDirty)
      _lodObject->ClearDirty();
  }
  if (_services.viewer && !_services.viewer->IsBusy())
  {
    const float center[3] = {_pin[0], _pin[1], _pin[2]};
    int32_t code = _services.viewer->Update(*_lodObject, _pathname, center, _frozenPhase, ViewerTimeoutMs);
    _services.viewer->ReportResult(code);
    _viewerUpdatePending = false;
  }
  UpdateStatusText();
  if (GComInt)
  {
    int32_t every = 0;
    const char *text = Option(OptSaveAfterActions);
    every = int32_t(std::strtol(text, nullptr, 10));
    int32_t count = GComInt->TakeExecutedCount(every);
    if (every != 0 && count >= every)
      SaveBackupCopy();
    GComInt->ClearNotify();
  }
}

void DocumentCore::SaveBackupCopy()
{
  // The copy changes neither the changed mark nor the path, and nobody is told.
  const char *target = Option(OptBackupFile);
  if (*target)
    _writer(target, *_lodObject, _writerContext);
}

float DocumentCore::GetDrawResolution() const
{
  return ::GetDrawResolution(_lodObject->Resolution(_lodObject->ActiveIndex()), _drawResolution);
}
