// The document's imports and exports: the roads of document/imports/ over the document
// (its file dialog, messages, history and refreshes), the universal text model, the older
// body form (33215) and the copy into the preset folder (33187).
#include "document/doc/docCore.hpp"
#include "document/doc/docIds.h"
#include "document/commands/comInt.hpp"
#include "document/imports/importRoads.hpp"
#include "formats/importCleanup.hpp"
#include "formats/pathText.hpp"
#include "formats/qzTxtImport.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"
#include "base/Strings/stringRes.hpp"

namespace
{
constexpr int32_t OverwriteQuestionId = 269;
constexpr int32_t SavedToPresetId = 270;
constexpr int32_t TransientMessageMs = 5000;

// Has the ModelWriter shape so that SaveWithBackup can call it, and passes on the result of
// LODObject::Save, where 0 means written. The last argument picks the body form: false here for
// the older one, true in WriteCurrentModelFile.
int32_t WriteOldModelFile(const char *path, const LODObject &model, void *) { return LODObject::Save(path, model, false); }

// Answers the other way round from WriteOldModelFile: true means written. The context must point
// to the LODObject to save, since the cast is unchecked. A save that reports 0 but leaves no file
// at the path still counts as failed.
bool WriteCurrentModelFile(const char *path, void *context)
{
  return LODObject::Save(path, *static_cast<const LODObject *>(context), true) == 0 && FileExistsAt(path);
}
} // namespace

// The document as the import roads see it.
class DocumentCore::ImportSite final : public IImportSite
{
public:
  explicit ImportSite(DocumentCore &document) : _document(document) {}
  LODObject &Model() override { return *_document.GetModel(); }
  // RunImport builds the site only after ImportReady has found GComInt set, which this reference
  // relies on.
  CComInt &History() override { return *GComInt; }
  bool ChooseFile(const FileQuestion &question, std::string &chosen) override
  {
    IDocumentHost *host = _document._services.host;
    if (!host)
      return false;
    // An opening question goes to the host's chooser for existing files; any other goes to
    // ChooseFile with false, the saving form that ExportOldVersion also uses.
    return question.open ? host->ChooseExistingFile(question.defaultExtension, question.filter, question.initialFile,
                                                    question.folder, chosen)
                         : host->ChooseFile(false, question.defaultExtension, question.filter, question.initialFile,
                                            question.folder, chosen);
  }
  void Tell(const std::string &text, MessageKind kind) override
  {
    // The roads' message kinds fold into two: warnings and errors both show as errors, the rest as
    // information.
    _document.Tell(0, nullptr, text.c_str(),
                   kind == Warning || kind == Error ? IDocumentUi::Error : IDocumentUi::Information);
  }
  void RefreshViews() override { _document.RefreshViews(); }
  void UpdateBars(int32_t level) override { _document.UpdateBars(level); }
  void UpdateEdges() override { _document.UpdateEdges(); }

private:
  DocumentCore &_document;
};

// The command stack is shared through GComInt, so it must be working on this very model; the
// pointers are compared, not the contents.
bool DocumentCore::ImportReady() const { return GComInt && GComInt->GetModel() == _lodObject.get(); }

// The common gate of the imports that take a road: nothing runs while the stack holds another
// model or a tool holds this one. The road is a plain function pointer, so the lambdas passed in
// capture nothing and get their dialogs as an argument. The site lives only for the call, so a
// road must not keep it.
void DocumentCore::RunImport(void (*road)(IImportSite &, IImportDialogs *), IImportDialogs *dialogs)
{
  if (!ImportReady() || ModelHeldByTool())
    return;
  ImportSite site(*this);
  road(site, dialogs);
}

void DocumentCore::ImportWeightMapList()
{
  RunImport([](IImportSite &site, IImportDialogs *) { ImportWeightMaps(site); }, nullptr);
}

void DocumentCore::ImportAnimation(IImportDialogs &dialogs)
{
  // The dereference is sound because the pointer is the address of this method's reference
  // parameter; ImportWeightMapList passes null and its road ignores it.
  RunImport([](IImportSite &site, IImportDialogs *d) { ImportAnimationText(site, *d); }, &dialogs);
}

void DocumentCore::ImportObjFile(IImportDialogs &dialogs)
{
  RunImport([](IImportSite &site, IImportDialogs *d) { ImportObj(site, *d); }, &dialogs);
}

void DocumentCore::ImportMotionCapture(IImportDialogs &dialogs)
{
  RunImport([](IImportSite &site, IImportDialogs *d) { ImportAsfAmc(site, *d); }, &dialogs);
}

void DocumentCore::ImportBvhFile(IImportDialogs &dialogs)
{
  RunImport([](IImportSite &site, IImportDialogs *d) { ImportBvh(site, *d); }, &dialogs);
}

bool DocumentCore::ExportMda()
{
  ImportSite site(*this);
  return ExportMdaFile(site);
}

bool DocumentCore::ExportUniversalText(const char *path, int32_t mode)
{
  ImportSite site(*this);
  return ExportUniversalTextFile(site, mode, path);
}

bool DocumentCore::ImportUniversalText(const char *path, bool sortFaces)
{
  // The text is read into a new model, so a refusal here ends the import before the path is
  // touched.
  if (!NewModel())
    return false;
  CQzTXTImportVx reader;
  reader.SetSortFaces(sortFaces);
  {
    // The inner block ends the progress object before a parse error is shown.
    ImportProgress progress;
    reader.ImportFile(*_lodObject, path);
  }
  if (reader.Failed())
  {
    char text[512];
    reader.FormatError(text, sizeof(text));
    // Like the other imports' messages: which file, and that nothing more was imported.
    std::string message = std::string("IMPORT FAILED: Parse error in text file \"") + path + "\" \n\n" + text;
    Tell(0, nullptr, message.c_str(), IDocumentUi::Error);
  }
  // What was read stays, also after an error; the texture names follow the converter's
  // files only while it is there.
  if (_services.textureConversion)
    for (int32_t i = 0; i < _lodObject->NLevels(); ++i)
      ConvertImportedTextures(*_lodObject->Level(i), Option(OptDataRoot), *_services.textureConversion);
  RefreshViews();
  UpdateBars(0);
  // The reader filled the model directly instead of through RunAction, so the history is restarted
  // from what was read. The stack is left alone when it works on another model.
  if (GComInt && GComInt->GetModel() == _lodObject.get())
  {
    GComInt->Reset(_lodObject.get());
    GComInt->FillHistoryList();
  }
  return !reader.Failed();
}

bool DocumentCore::ExportUniversalTextAsked()
{
  std::string chosen;
  int32_t mode = 0;
  bool sortFaces = false;
  // The test stops at the first failure, so false can mean no host, a cancelled dialog or a failed
  // export. The dialog is shared with the import, and only the mode is used here.
  return _services.host && _services.host->ChooseUniversalTextFile(true, chosen, mode, sortFaces) &&
         ExportUniversalText(chosen.c_str(), mode);
}

bool DocumentCore::ImportUniversalTextAsked()
{
  std::string chosen;
  int32_t mode = 0;
  bool sortFaces = true;
  return _services.host && _services.host->ChooseUniversalTextFile(false, chosen, mode, sortFaces) &&
         ImportUniversalText(chosen.c_str(), sortFaces);
}

void DocumentCore::Import3ds()
{
  constexpr int32_t FilterId = 283;
  std::string chosen;
  // The order matters: the file dialog opens only when the model may be changed, and the host
  // reads the file only after one was chosen. GComInt needs no further test below, since
  // ImportReady has checked it.
  if (!ImportReady() || ModelHeldByTool() || !_services.host ||
      !_services.host->ChooseExistingFile(nullptr, GStringRes.Get(FilterId), "", "", chosen) ||
      !_services.host->Import3dsFile(chosen.c_str(), *_lodObject))
    return;
  GComInt->Reset(_lodObject.get());
  GComInt->FillHistoryList();
  GComInt->SetTextureListsStale(true);
  UpdateBars(0);
  UpdateEdges();
  RefreshViews();
}

void DocumentCore::Export3ds()
{
  if (_services.host && _lodObject->Active())
    _services.host->Export3dsLevel(*_lodObject->Active());
}

bool DocumentCore::ExportOldVersion()
{
  std::string chosen;
  // A document without a path offers an empty name in the dialog.
  const char *name = _pathname.IsEmpty() ? "" : Pathname::GetFileNamePart(_pathname);
  if (!_services.host ||
      !_services.host->ChooseFile(false, GStringRes.Get(IDS_DOC_DEFAULT_EXT), GStringRes.Get(IDS_DOC_SAVE_FILTER), name,
                                  Option(OptLastSaveAsFolder), chosen))
    return false;
  // The folder is remembered before the write, so the next dialog starts there even when this save
  // fails. The document's own path is not changed.
  StoreFolder(OptLastSaveAsFolder, chosen.c_str());
  UpdateBars(0);
  // Through the backup, so that a failed write never costs the file it replaces.
  SaveOutcome outcome = SaveWithBackup(chosen.c_str(), *_lodObject, WriteOldModelFile);
  if (!outcome.ok)
    Tell(IDS_DOC_SAVE_ERROR, nullptr, outcome.detail.c_str(), IDocumentUi::Error);
  return outcome.ok;
}

// Empty when no preset folder is set or the document has no path. Otherwise the file name alone
// moves over: C:\models\house.p3d with the folder D:\preset gives house.p3d in D:\preset.
std::string DocumentCore::PresetFolderTarget() const
{
  const char *folder = Option(OptSaveToServerFolder);
  if (!*folder || _pathname.IsEmpty())
    return {};
  return PathText::Join(folder, Pathname::GetFileNamePart(_pathname));
}

bool DocumentCore::PresetFolderExists() const
{
  const char *folder = Option(OptSaveToServerFolder);
  if (!*folder)
    return false;
  uint32_t attributes = Platform::GetFileAttributesOf(folder);
  // 0xFFFFFFFF is the Windows answer for a path that cannot be queried, and 0x10 is the directory
  // bit. The first test is needed because the failure value has that bit set too and would pass
  // for a folder.
  return attributes != 0xFFFFFFFFu && (attributes & 0x10) != 0;
}

bool DocumentCore::SaveToPresetFolder()
{
  const std::string target = PresetFolderTarget();
  if (target.empty())
  {
    Tell(IDS_DOC_SAVE_ERROR, nullptr, nullptr, IDocumentUi::Error);
    return false;
  }
  // The question comes only when the target exists; an answer other than Yes returns false without
  // an error message.
  if (FileExistsAt(target.c_str()) && Ask(OverwriteQuestionId, target.c_str(), IDocumentUi::YesNo) != IDocumentUi::Yes)
    return false;
  // Written beside the target and renamed, so that a failed write leaves the old copy.
  if (!WriteBesideAndRename(target.c_str(), WriteCurrentModelFile, _lodObject.get()))
  {
    Tell(IDS_DOC_SAVE_ERROR, nullptr, nullptr, IDocumentUi::Error);
    return false;
  }
  if (_services.host)
    _services.host->ShowTransientMessage(GStringRes.Get(SavedToPresetId), TransientMessageMs);
  return true;
}
