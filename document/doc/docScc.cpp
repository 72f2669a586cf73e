// The document's source-control commands on its model file: get the latest version with
// everything the model depends on, check out, undo and redo a check-out, save and check
// in, the history, and opening a model from a source-control project.
#include "document/doc/docCore.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/docIds.h"
#include "links/scc/fileFacts.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccWalk.hpp"
#include "links/sccwalk/sccSequences.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include <memory>
#include <string>

namespace
{
// Marks the document busy with a walk for the walk's length.
class Walking
{
public:
  // Keeps the flag's former value, so a walk started inside another leaves the flag set when it
  // ends. Only the end of the outermost one clears it.
  explicit Walking(bool &flag) : _flag(flag), _outer(flag) { _flag = true; }
  ~Walking() { _flag = _outer; }
  Walking(const Walking &) = delete;
  Walking &operator=(const Walking &) = delete;

private:
  bool &_flag;
  bool _outer;
};
} // namespace

// Asked of the host on each call and not stored, because the host may have another project by the
// next call. Null means no host or no project, so callers test it before use.
SccFunctions *DocumentCore::SccProject() const { return _services.host ? _services.host->GetSccProject() : nullptr; }

SccWalkContext DocumentCore::SccContext(SccFunctions *project) const
{
  SccWalkContext context;
  context.project = project;
  context.textureRoot = Option(OptDataRoot);
  // A document without a name gives the empty text here, never a null pointer.
  context.documentPath = _pathname.IsEmpty() ? "" : static_cast<const char *>(_pathname);
  for (IDocumentPlugin *plugin : _services.plugins)
    context.plugins.push_back(plugin);
  return context;
}

// Works out afresh the three cached flags that SccMenuRule reads, so the rule itself asks the
// provider only whether a project exists. Every command here that changes the file or its
// check-out ends with this call, else the menu would show the former state.
void DocumentCore::UpdateSccState()
{
  SccFunctions *project = SccProject();
  std::string path = _pathname.IsEmpty() ? "" : static_cast<const char *>(_pathname);
  // Each flag builds on the one before: without a project or a path the file is not controlled,
  // and a file that is not controlled is never asked about as checked out. The redo copy is looked
  // for on disk, project or not.
  _sccControlled = project && !path.empty() && project->IsControlled(path.c_str());
  _sccCheckedOut = _sccControlled && project->IsCheckedOut(path.c_str());
  _sccRedoCopy = !path.empty() && FileExistsAt(RedoCopyPathOf(path.c_str()).c_str());
}

MenuItemRule DocumentCore::SccMenuRule(uint32_t id) const
{
  MenuItemRule rule;
  bool project = SccProject() != nullptr;
  rule.setsEnabled = true;
  switch (id)
  {
  case ID_SCC_GET_LATEST:
    // Stays enabled while the walk runs, because choosing the command a second time is how the
    // user stops it.
    rule.enabled = project;
    rule.setsCheck = true;
    rule.checked = _sccGetLatestRunning;
    break;
  case ID_SCC_SAVE_CHECK_IN:
  case ID_SCC_OPEN:
    rule.enabled = project;
    break;
  case ID_SCC_UNDO_CHECK_OUT:
    rule.enabled = _sccControlled && _sccCheckedOut;
    break;
  case ID_SCC_CHECK_OUT:
    rule.enabled = _sccControlled && !_sccCheckedOut;
    break;
  case ID_SCC_SHOW_HISTORY:
    rule.enabled = _sccControlled;
    break;
  case ID_SCC_REDO_CHECK_OUT:
    // Needs a file that is not checked out now and a redo copy beside it, which ReloadFromDisk
    // leaves when it replaces the model.
    rule.enabled = _sccControlled && !_sccCheckedOut && _sccRedoCopy;
    break;
  default:
    rule.setsEnabled = false;
    break;
  }
  return rule;
}

// Replaces the model in memory by the file, after writing the former model to the redo copy that
// SccRedoCheckOut can read back. True only when the file was read; false when there is no path, a
// tool holds the model, or the write or the read failed.
bool DocumentCore::ReloadFromDisk()
{
  if (_pathname.IsEmpty() || ModelHeldByTool())
    return false;
  std::string path = static_cast<const char *>(_pathname);
  bool wasDirty = _lodObject->IsDirty();
  // Cleared before the writer gets the model, so a failed write must put the mark back or unsaved
  // edits would pass as saved.
  _lodObject->ClearDirty();
  std::string redo = RedoCopyPathOf(path.c_str());
  // The copy must be on disk before the read, which replaces the only other copy of the edits. If
  // it can't be written, the model stays as it is and the file is not read.
  if (_writer(redo.c_str(), *_lodObject, _writerContext) != 0)
  {
    if (wasDirty)
      _lodObject->SetDirty();
    Tell(IDS_DOC_SAVE_ERROR, nullptr, redo.c_str(), IDocumentUi::Error);
    UpdateSccState();
    return false;
  }
  bool loaded = ReadModelFile(path.c_str());
  if (!loaded)
  {
    // A new document: the redo copy keeps what was in memory.
    _pathname.Clear();
    BaseNewDocument();
    ResetToEmptyModel();
    Tell(IDS_DOC_LOAD_ERROR, nullptr, nullptr, IDocumentUi::Error);
  }
  else
  {
    _fileSize = FileSizeOfPath(path.c_str());
    // DrawFaces and AdaptAnimation refuse to run unless GComInt's model is _lodObject, so it is
    // given the model again after each read.
    if (GComInt)
      GComInt->Reset(_lodObject.get());
    RefreshAll();
  }
  UpdateSccState();
  return loaded;
}

void DocumentCore::SccGetLatestVersion()
{
  SccFunctions *project = SccProject();
  if (!project)
    return;
  // A call that arrives while the walk is still running only raises the abort flag and returns;
  // the outer call then finishes and cleans up.
  if (_sccGetLatestRunning)
  {
    SccWalkAbort.store(true);
    return;
  }
  // The model's own file comes first and its error doesn't stop the walk. The dependencies are
  // then taken from the model in memory, which is not read again here.
  if (!_pathname.IsEmpty())
    ReportSccError(project->GetFile(_pathname));
  bool completed;
  {
    Walking walking(_sccWalking);
    _sccGetLatestRunning = true;
    // The flag rests at true between walks, as the end of this method leaves it, so it must be
    // lowered before the walk starts.
    SccWalkAbort.store(false);
    completed = GetLatestDependencies(SccContext(project), *_lodObject);
  }
  RefreshViews();
  OnSccWalkEnded(completed);
  // Lowered only after the views and OnSccWalkEnded are done, so a call that comes in during them
  // is still taken as a request to stop and can't start a second walk.
  _sccGetLatestRunning = false;
  SccWalkAbort.store(true);
  UpdateSccState();
}

void DocumentCore::SccCheckOut()
{
  SccFunctions *project = SccProject();
  // The cached flags may be out of date, so they are renewed before the test. _sccControlled also
  // implies a path that is not empty, which the code below relies on.
  UpdateSccState();
  if (!project || !_sccControlled || _sccCheckedOut)
    return;
  std::string path = static_cast<const char *>(_pathname);
  uint64_t before = SystemFileFacts().WriteTime(path.c_str());
  ReportSccError(project->CheckOut(path.c_str(), nullptr));
  // The question comes only when the check-out changed the file's write time; with an unchanged
  // file the model in memory stays without asking.
  if (SystemFileFacts().WriteTime(path.c_str()) != before &&
      Ask(IDS_SCC_RELOAD_NEWER, nullptr, IDocumentUi::YesNo) == IDocumentUi::Yes)
    ReloadFromDisk();
  UpdateSccState();
}

void DocumentCore::SccUndoCheckOut()
{
  SccFunctions *project = SccProject();
  if (!project || _pathname.IsEmpty())
    return;
  if (Ask(IDS_SCC_UNDO_CHECK_OUT, nullptr, IDocumentUi::YesNo) != IDocumentUi::Yes)
    return;
  // Only a check-out the provider undid replaces the model; otherwise the edits stay.
  if (ReportSccError(project->UndoCheckOut(_pathname)))
    ReloadFromDisk();
  UpdateSccState();
}

void DocumentCore::SccRedoCheckOut()
{
  UpdateSccState();
  if (!_sccRedoCopy || ModelHeldByTool())
    return;
  std::string path = static_cast<const char *>(_pathname);
  // Without a guard the file's own write permission decides. Any result but RoCheckGoOn ends the
  // command before the model is touched.
  int32_t answer = _services.guard ? _services.guard->Check(path.c_str(), RoCheckNoSaveAs)
                                   : (SystemFileFacts().CanWrite(path.c_str()) ? RoCheckGoOn : RoCheckStillReadOnly);
  if (answer != RoCheckGoOn)
    return;
  std::string redo = RedoCopyPathOf(path.c_str());
  // Asks only when the model file is newer than the redo copy. Yes still takes the redo copy, any
  // other answer reads the model file instead; a redo copy that isn't older is taken without a
  // question.
  bool older = IsFileNewer(path.c_str(), redo.c_str());
  const std::string &source =
      older && Ask(IDS_SCC_REDO_OLDER, nullptr, IDocumentUi::YesNo) != IDocumentUi::Yes ? path : redo;
  if (!ReadModelFile(source.c_str()))
  {
    Tell(IDS_DOC_LOAD_ERROR, nullptr, nullptr, IDocumentUi::Error);
    UpdateSccState();
    return;
  }
  // Measured on the model file even when the redo copy was read, since the document's path stays
  // the model file.
  _fileSize = FileSizeOfPath(path.c_str());
  // The redo copy's edits are not in the file yet: the model is changed until saved.
  if (&source == &redo)
    _lodObject->SetDirty();
  if (GComInt)
    GComInt->Reset(_lodObject.get());
  RefreshAll();
  UpdateSccState();
}

void DocumentCore::SccShowHistory()
{
  SccFunctions *project = SccProject();
  UpdateSccState();
  if (!project || !_sccControlled)
    return;
  int32_t code = project->History(_pathname);
  // 5: the provider changed the file and asks for it to be read again.
  if (code == 5)
    ReloadFromDisk();
  else
    ReportSccError(code);
  UpdateSccState();
}

void DocumentCore::SccSaveAndCheckIn()
{
  SccFunctions *project = SccProject();
  if (!project)
    return;
  SccCheckInChoice choice;
  // The save comes first, so that the check-in finds the current model on disk; when it fails, the
  // check-in dialog is not shown.
  if (!SaveModel() || !AskSccCheckIn(choice))
  {
    UpdateSccState();
    return;
  }
  bool done;
  {
    Walking walking(_sccWalking);
    done = CheckInDocument(SccContext(project), *_lodObject, choice);
  }
  if (done)
  {
    // Once checked in, the edits need no redo copy. After a failed check-in it stays.
    std::string redo = RedoCopyPathOf(_pathname);
    if (FileExistsAt(redo.c_str()))
      Platform::RemoveFileAt(redo.c_str());
  }
  UpdateSccState();
}

void DocumentCore::SccOpenFromSourceControl()
{
  SccFunctions *project = SccProject();
  if (!project)
    return;
  // The project is selected on a clone, so the editor's own project object isn't the one that is
  // switched. The clone lives until the end of this method.
  std::unique_ptr<SccFunctions> copy(project->Clone());
  if (!copy)
    return;
  int32_t code = copy->SelectProjectEx(project->GetProjectName(), project->GetLocalPath(), project->GetAuxPath(),
                                       project->GetUserName());
  if (!ReportSccError(code))
    return;
  // The local path may be null, which becomes the empty text. An error from GetFolder is reported
  // but the open dialog still follows, so files already on disk can be opened.
  std::string folder = copy->GetLocalPath() ? copy->GetLocalPath() : "";
  ReportSccError(copy->GetFolder(folder.c_str(), false));
  if (_services.host)
    _services.host->SetOption(OptLastOpenFolder, folder.c_str());
  OpenFile();
}
