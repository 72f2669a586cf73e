// The document's roads on real model files: load, save through the backup, the failure
// paths, the close question, the viewer update and the backup copy.
#include "document/doc/docCore.hpp"
#include "document/doc/docIds.h"
#include "formats/importCleanup.hpp"
#include "document/commands/comInt.hpp"
#include "document/testing/testCommand.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "base/Strings/stringRes.hpp"
#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace
{
// The user: scripted answers, and every question and message recorded by string id.
class ScriptedUi final : public IDocumentUi
{
public:
  // Answers are used up front first, one queue for each string id. A question without a scripted
  // answer gets Cancel, so an unexpected question stops the action under test and still shows up
  // in asked.
  Answer Ask(int32_t stringId, const char *argument, Kind) override
  {
    asked.push_back(stringId);
    arguments.push_back(argument ? argument : "");
    auto &queue = answers[stringId];
    if (queue.empty())
      return Cancel;
    Answer answer = queue.front();
    queue.pop_front();
    return answer;
  }
  // The id and the detail text are kept at the same index of their two lists; the argument between
  // them is dropped.
  void Tell(int32_t stringId, const char *, const char *detail, Kind) override
  {
    told.push_back(stringId);
    details.push_back(detail ? detail : "");
  }
  std::map<int32_t, std::deque<Answer>> answers;
  std::vector<int32_t> asked, told;
  std::vector<std::string> arguments, details;
};

class FakeHost final : public IDocumentHost
{
public:
  // An option that was never set is created empty here. The pointer stays good until that same
  // option is changed, since a map does not move its other entries.
  const char *GetOption(int32_t id) override { return options[id].c_str(); }
  void SetOption(int32_t id, const char *text) override { options[id] = text; }
  // The record is the kind, the initial name and the filter with blanks between. An empty initial
  // name therefore leaves two blanks in a row, as in "open  " and "save  ".
  bool ChooseFile(bool open, const char *, const char *filter, const char *initialFile, const char *,
                  std::string &chosen) override
  {
    dialogs.push_back(std::string(open ? "open " : "save ") + initialFile + " " + filter);
    chosen = choice;
    // An empty choice plays the user who cancels the dialog.
    return !choice.empty();
  }
  // Recorded with a different first word, so a test can tell whether a command asked for a file
  // that must exist.
  bool ChooseExistingFile(const char *, const char *filter, const char *initialFile, const char *,
                          std::string &chosen) override
  {
    dialogs.push_back(std::string("existing ") + initialFile + " " + filter);
    chosen = choice;
    return !choice.empty();
  }
  std::vector<std::string> dialogs;
  std::string choice;
  bool ChooseUniversalTextFile(bool exportDialog, std::string &chosen, int32_t &mode, bool &sortFaces) override
  {
    textDialogs.push_back(exportDialog);
    chosen = choice;
    mode = textMode;
    sortFaces = true;
    return !choice.empty();
  }
  // The path is recorded even when the import is refused, and the model is left alone, so only the
  // return value tells the document what happened.
  bool Import3dsFile(const char *path, LODObject &) override
  {
    imported3ds.push_back(path);
    return accept3ds;
  }
  std::vector<bool> textDialogs;
  int32_t textMode = 3;
  std::vector<std::string> imported3ds;
  bool accept3ds = false;
  // True means that the host has taken the path and the document must not read the file now.
  bool DeferLoad(const char *path) override
  {
    if (!deferring)
      return false;
    deferred = path;
    return true;
  }
  void SetStatusText(const char *text) override { status = text; }
  void RestartAutosave() override { ++autosaveRestarts; }
  void BumpUiActivity() override { ++activity; }
  // Text and duration are joined by a blank, so a message shown for 5000 ms ends in " 5000".
  void ShowTransientMessage(const char *text, int32_t ms) override { transient.push_back(text + (" " + std::to_string(ms))); }
  std::vector<std::string> transient;
  std::map<int32_t, std::string> options;
  bool deferring = false;
  std::string deferred, status;
  int32_t autosaveRestarts = 0, activity = 0;
};

class FakePlugin final : public IDocumentPlugin
{
public:
  // The question itself goes into events, refused or not, so the tests see its place among the
  // other notices.
  bool CanReplaceDocument() override
  {
    events.push_back("may replace");
    return mayReplace;
  }
  void OnDocumentNew() override { events.push_back("new"); }
  void OnDocumentLoaded(const char *) override { events.push_back("loaded"); }
  void OnDocumentSaved(const char *) override { events.push_back("saved"); }
  bool mayReplace = true;
  std::vector<std::string> events;
};

class FakeViewer final : public IExternalViewer
{
public:
  bool IsBusy() override { return busy; }
  // Only the first coordinate of the centre is kept, which is enough to see which point was sent.
  // The result is always 0, the code the tests treat as success.
  int32_t Update(const LODObject &model, const char *, const float center[3], int32_t phase, int32_t timeoutMs) override
  {
    ++updates;
    levels = model.NLevels();
    lastCenter = center[0];
    lastPhase = phase;
    lastTimeout = timeoutMs;
    return 0;
  }
  void ReportResult(int32_t code) override { results.push_back(code); }
  // Counts the attempt whatever the result; a test sets restartResult to a value other than 0 to
  // play a viewer that does not start.
  int32_t Restart() override
  {
    ++restarts;
    return restartResult;
  }
  bool busy = false;
  int32_t restarts = 0, restartResult = 0;
  int32_t updates = 0, levels = 0, lastPhase = 0, lastTimeout = 0;
  float lastCenter = 0;
  std::vector<int32_t> results;
};

// The document as the window side sees it.
class TestDocument final : public DocumentCore
{
public:
  int32_t viewUpdates = 0;
  std::string basePath;
  // The wait cursor's ons and offs, with the points of the model at each.
  std::vector<std::pair<bool, int32_t>> waits;

protected:
  void SetBasePathName(const char *path) override { basePath = path; }
  void OnViewsUpdate(void *, intptr_t) override { ++viewUpdates; }
  // The point count at each switch shows whether the model was read between on and off, which the
  // order of the calls alone would not.
  void ShowWaitCursor(bool on) override { waits.push_back({on, GetModel()->Active()->NPoints()}); }
};

// A cube-free small model: one level with three points and one face, and a second level.
void MakeModel(LODObject &model, float x)
{
  ObjectData *level = model.Active();
  // This makes the points themselves and not just room for them, so they can be indexed at once
  // and the level counts three.
  level->ReservePoints(3);
  for (int32_t i = 0; i < 3; ++i)
  {
    PointRecord &point = level->Point(i);
    // The points are (x, 0, 0), (x + 1, 1, 0) and (x + 2, 0, 1), a real triangle for any x. The x
    // of point 0 lets a test recognise the model later.
    point[0] = x + float(i);
    point[1] = float(i == 1);
    point[2] = float(i == 2);
  }
  FaceT face(level, level->NewFace());
  face.SetN(3);
  for (int32_t i = 0; i < 3; ++i)
    face.SetPoint(i, i);
  ObjectData second;
  // The second level is empty. It makes the count 2, so the tests can tell this model from a new
  // one, which has a single level.
  model.AddLevel(second, 1.0f);
}

// Writes some bytes, then fails: what a full disk does to a writer.
int32_t FailingWriter(const char *path, const LODObject &, void *)
{
  // The partial file really is left on the disk, so a test fails if the document does not clear it
  // away.
  WriteWholeFile(Platform::NativePath(path), "MLOD partial");
  return -1;
}

// Makes the file impossible to remove or restore over (a folder in its place).
int32_t FolderMakingWriter(const char *path, const LODObject &, void *)
{
  // By the time the writer runs, the old file has been renamed to the backup, so the name is free
  // for the folder.
  Platform::CreateFolderAt(path);
  return -1;
}

class DocumentRoads : public testing::Test
{
protected:
  void SetUp() override
  {
    RegisterTestCommand();
    // Files of an earlier run must not answer for this one.
    folder = TestFolder("vx_doc");
    // TestFolder may hold files of a previous run, and a leftover house.backup would make every
    // save refuse.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    house = folder + "/house.p3d";
    backup = folder + "/house.backup";
    document._services.ui = &ui;
    document._services.host = &host;
    document._services.plugins = {&plugin};
    // The interpreter pointer is global. It is kept here and put back in TearDown, since the
    // fixture's own interpreter goes away with each test.
    previousComInt = GComInt;
    GComInt = &interp;
    // The interpreter works on the document's own model object, so Change alters what the document
    // would save.
    interp.Reset(document.GetModel());
  }
  void TearDown() override { GComInt = previousComInt; }
  // A model file written by the model library itself.
  void WriteHouse(float x)
  {
    // The file is made from a separate model, so the document under test stays untouched until it
    // loads it.
    LODObject model;
    MakeModel(model, x);
    ASSERT_EQ(LODObject::Save(house.c_str(), model, true), 0);
    // Kept for the later comparisons: the tests tell an untouched file from a rewritten one by its
    // bytes.
    houseBytes = ReadFileBytes(house);
    ASSERT_FALSE(houseBytes.empty());
  }
  // A change through the command interpreter, as an edit handler makes it.
  void Change()
  {
    // The action is left open. It gives the model a change and the interpreter something to undo,
    // the two things that a load or a new model has to clear.
    ASSERT_EQ(interp.BeginAction("move"), 0);
    ASSERT_EQ(interp.Execute(new CITestCommand(CITestCommand::MovePoints, 0, {1, 0, 0})), 0);
    ASSERT_TRUE(document.GetModel()->IsDirty());
  }

  std::string folder, house, backup, houseBytes;
  ScriptedUi ui;
  FakeHost host;
  FakePlugin plugin;
  CComInt interp;
  CComInt *previousComInt = nullptr;
  // Declared last so that it is destroyed first, while the ui, host and plugin that it points to
  // still exist.
  TestDocument document;
};

TEST_F(DocumentRoads, LoadReadsTheFileTellsThePluginsAndResetsTheHistory)
{
  WriteHouse(5);
  std::string redo = folder + "/house.redo.p3d";
  WriteWholeFile(redo, "old redo copy");
  // Without a change first, the checks on the clean flag and the empty history would pass for a
  // load that resets neither.
  Change();
  ASSERT_TRUE(interp.CanUndo());

  ASSERT_TRUE(document.LoadModel(house.c_str()));
  LODObject *model = document.GetModel();
  ASSERT_EQ(model->NLevels(), 2);
  EXPECT_EQ(model->Level(0)->NPoints(), 3);
  EXPECT_EQ(model->Level(0)->NFaces(), 1);
  EXPECT_FALSE(model->IsDirty());
  EXPECT_FALSE(interp.CanUndo()) << "undo never crosses a model change";
  EXPECT_EQ(interp.GetModel(), model) << "the model object stays where the interpreter holds it";
  EXPECT_EQ(document._fileSize, int32_t(houseBytes.size()));
  EXPECT_FALSE(FileExistsAt(redo.c_str())) << "loading x.p3d deletes x.redo.p3d";
  EXPECT_EQ(plugin.events, std::vector<std::string>{"loaded"});
  EXPECT_EQ(std::string(document._pathname.GetFiletitle()), "house");
  EXPECT_EQ(document.basePath, house);
  EXPECT_GE(host.activity, 1);
  EXPECT_NE(host.status.find("Points: 3, Faces: 1"), std::string::npos) << host.status;
  // The model was changed before this load and still no question came: LoadModel replaces it
  // without asking, and asking is left to the roads that call it.
  EXPECT_TRUE(ui.asked.empty());
  EXPECT_TRUE(ui.told.empty());
}

TEST_F(DocumentRoads, FailedLoadLeavesAnEmptyModelWithoutQuestions)
{
  WriteWholeFile(folder + "/broken.p3d", "MLOD\x01\x01\x00\x00\x05\x00\x00\x00garbage");
  // The three ways to fail are contents that do not parse, a file that is not there and an
  // extension this road does not read.
  for (std::string path : {folder + "/broken.p3d", folder + "/missing.p3d", folder + "/model.3ds"})
  {
    SCOPED_TRACE(path);
    WriteHouse(1);
    ASSERT_TRUE(document.LoadModel(house.c_str()));
    // A changed model and a refusing plug-in would each hold back a road that asks. The load has
    // to end in the empty model in spite of both.
    Change();
    ui.asked.clear();
    ui.told.clear();
    plugin.mayReplace = false;

    EXPECT_FALSE(document.LoadModel(path.c_str()));
    LODObject *model = document.GetModel();
    ASSERT_EQ(model->NLevels(), 1) << "never a stack without levels";
    EXPECT_EQ(model->Active()->NPoints(), 0);
    EXPECT_FALSE(model->IsDirty());
    EXPECT_TRUE(ui.asked.empty()) << "the failed load asks nothing";
    // Exactly one message for each failure, whichever of the three it was.
    EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_LOAD_ERROR});
    EXPECT_EQ(interp.GetModel(), model);
    EXPECT_FALSE(interp.CanUndo());
    EXPECT_EQ(document._sectionCount, -1);
    plugin.mayReplace = true;
  }
}

TEST_F(DocumentRoads, AFileReadInPartOpensWithTheLevelsReadAndSaysTheFileWasCut)
{
  std::string cut = folder + "/cut.p3d";
  // A copy is opened, so nothing the document does beside the file can touch the shared test data.
  std::filesystem::copy_file(TestDataPath("models/cubeCut.p3d"), cut);
  ASSERT_TRUE(document.LoadModel(cut.c_str()));
  EXPECT_EQ(document.GetModel()->NLevels(), 2) << "the two levels before the cut";
  EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_LOAD_CUT});
  EXPECT_TRUE(document.GetModel()->IsDirty()) << "saving it over the file is a choice of the user's";
}

// A binarized model read in part is told so in words that fit its box: a file that ends
// early, or names more resolutions than a model holds; then, as for every such model,
// that only its box was loaded.
TEST_F(DocumentRoads, ABinarizedFileReadInPartSaysSoInItsOwnWords)
{
  struct Case
  {
    const char *what;
    // The number written in the header, while resolutions is how many values really follow. They
    // agree in all three cases, so a cut comes either from too few bytes after them or from the
    // number itself.
    uint32_t count;
    int32_t resolutions;
    // How many zero bytes follow the resolutions as the information block.
    size_t info;
    std::vector<int32_t> told;
  };
  const Case cases[] = {
      {"whole", 3, 3, 149, {IDS_DOC_BINARIZED}},
      {"information block cut short", 3, 3, 60, {IDS_DOC_BINARIZED_CUT, IDS_DOC_BINARIZED}},
      {"forty resolutions", 40, 40, 149, {IDS_DOC_BINARIZED_CUT, IDS_DOC_BINARIZED}},
  };
  for (const Case &c : cases)
  {
    std::string bytes = "ODOL";
    // Appends the four bytes of the value in the machine's own order.
    auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char *>(&v), 4); };
    u32(7);
    u32(c.count);
    for (int32_t i = 0; i < c.resolutions; ++i)
    {
      float resolution = float(i);
      bytes.append(reinterpret_cast<const char *>(&resolution), 4);
    }
    // The whole file is 4 + 4 + 4 + 12 + 149 = 173 bytes, the short one 84. The one with forty
    // resolutions has its full block, 321 bytes in all, so only the number of resolutions is too
    // large there.
    bytes.append(c.info, '\0');
    std::string path = folder + "/binarized.p3d";
    WriteWholeFile(path, bytes);
    ui.told.clear();
    // A file read in part still counts as loaded, so the messages are compared in order after a
    // true result.
    ASSERT_TRUE(document.LoadModel(path.c_str())) << c.what;
    EXPECT_EQ(ui.told, c.told) << c.what;
  }
}

TEST_F(DocumentRoads, SaveRenamesTheOldFileToTheBackupWhileWritingAndRemovesItAfter)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  Change();
  // The writer is a plain function pointer and its lambda cannot capture, so what it must see and
  // report goes through the context pointer.
  struct Seen
  {
    std::string backup, oldBytes;
    bool backupDuringWrite = false;
  } seen{backup, houseBytes};
  document._writer = [](const char *path, const LODObject &model, void *context) {
    auto *seen = static_cast<Seen *>(context);
    // Read in the middle of the save, the only moment when the backup is on the disk; after the
    // save it is gone.
    seen->backupDuringWrite = ReadFileBytes(seen->backup) == seen->oldBytes;
    // The real writer finishes the work, so the rest of the test checks a genuine file.
    return WriteModelFile(path, model, nullptr);
  };
  document._writerContext = &seen;
  // Drops the "loaded" of the load above, so that "saved" must stand alone.
  plugin.events.clear();

  ASSERT_TRUE(document.SaveModel());
  EXPECT_TRUE(seen.backupDuringWrite) << "house.p3d is house.backup while the new file is written";
  EXPECT_FALSE(FileExistsAt(backup.c_str()));
  EXPECT_FALSE(document.GetModel()->IsDirty());
  EXPECT_EQ(document._fileSize, int32_t(ReadFileBytes(house).size()));
  EXPECT_NE(ReadFileBytes(house), houseBytes);
  EXPECT_EQ(plugin.events, std::vector<std::string>{"saved"});
  LODObject reread;
  ASSERT_EQ(LODObject::Load(reread, house.c_str()), 0);
  // The house was written with x = 1 and Change moved it by 1, so the file holds the edited model
  // and not the old one.
  EXPECT_FLOAT_EQ(reread.Level(0)->Point(0)[0], 2.0f);
}

TEST_F(DocumentRoads, FailedWriteLeavesTheOldFileInPlaceAndReports)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  Change();
  document._writer = FailingWriter;
  plugin.events.clear();

  EXPECT_FALSE(document.SaveModel());
  // The writer had already put its partial text under this name, so the document must remove that
  // before it gives the backup its old name again.
  EXPECT_EQ(ReadFileBytes(house), houseBytes) << "the old file is back, not the partial one";
  EXPECT_FALSE(FileExistsAt(backup.c_str()));
  // A failed save must keep the changed flag, or the next close would drop the edits without a
  // question.
  EXPECT_TRUE(document.GetModel()->IsDirty());
  ASSERT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_SAVE_ERROR});
  EXPECT_NE(ui.details[0].find("house.p3d"), std::string::npos) << ui.details[0];
  EXPECT_TRUE(plugin.events.empty());

  // A new file that cannot be written leaves nothing behind.
  std::string fresh = folder + "/fresh.p3d";
  // Here there is no old file and thus no backup to bring back; the partial file has to be removed
  // all the same.
  EXPECT_FALSE(document.SaveDocument(fresh.c_str()));
  EXPECT_FALSE(FileExistsAt(fresh.c_str()));
  EXPECT_FALSE(FileExistsAt((folder + "/fresh.backup").c_str()));
}

TEST_F(DocumentRoads, RestoreThatFailsNamesTheBackupThatHoldsTheOldFile)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  Change();
  document._writer = FolderMakingWriter;

  EXPECT_FALSE(document.SaveModel());
  // The folder stands where the old file belongs, so the backup cannot be renamed back. It then
  // holds the only copy and must survive.
  EXPECT_EQ(ReadFileBytes(backup), houseBytes);
  ASSERT_EQ(ui.details.size(), 1u);
  EXPECT_NE(ui.details[0].find("house.backup"), std::string::npos) << ui.details[0];
  Platform::RemoveFolderAt(house.c_str());
}

TEST_F(DocumentRoads, StaleBackupIsNeverOverwrittenAndIsNamed)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  // Stands for what a failed restore leaves behind. Renaming the present file over it would
  // destroy it, so the save has to stop before it writes.
  WriteWholeFile(backup, "the only good copy");
  Change();

  EXPECT_FALSE(document.SaveModel());
  EXPECT_EQ(ReadFileBytes(backup), "the only good copy");
  // The house has not been renamed or rewritten either, so both copies are still there.
  EXPECT_EQ(ReadFileBytes(house), houseBytes);
  ASSERT_EQ(ui.details.size(), 1u);
  EXPECT_NE(ui.details[0].find("house.backup"), std::string::npos) << ui.details[0];
}

TEST_F(DocumentRoads, CloseQuestionIsAskedOnceFromTheModelsChangedFlag)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));

  // Unchanged: nobody is asked.
  EXPECT_TRUE(document.NewModel());
  EXPECT_TRUE(ui.asked.empty());

  struct Case
  {
    IDocumentUi::Answer answer;
    bool replaced;
    bool fileWritten;
  };
  // Yes saves and replaces, No replaces without writing, and Cancel does neither.
  for (Case c : {Case{IDocumentUi::Yes, true, true}, Case{IDocumentUi::No, true, false},
                 Case{IDocumentUi::Cancel, false, false}})
  {
    SCOPED_TRACE(int(c.answer));
    // The Yes round overwrites the file, so each round starts from a fresh one and from bytes that
    // match it.
    WriteHouse(1);
    ASSERT_TRUE(document.LoadModel(house.c_str()));
    Change();
    ui.asked.clear();
    // One answer only: a second question would get Cancel from the empty queue and would also show
    // up in the count below.
    ui.answers[IDS_DOC_NOT_SAVED] = {c.answer};

    EXPECT_EQ(document.NewModel(), c.replaced);
    EXPECT_EQ(ui.asked, std::vector<int32_t>{IDS_DOC_NOT_SAVED}) << "asked exactly once";
    EXPECT_NE(ui.arguments[0].find("house.p3d"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(house) != houseBytes, c.fileWritten);
    // A new model has one level and the house has two, so the count tells which of them the
    // document holds.
    EXPECT_EQ(document.GetModel()->NLevels(), c.replaced ? 1 : 2);
    EXPECT_EQ(document.GetModel()->IsDirty(), !c.replaced);
  }

  // Yes with a save that fails keeps the model.
  document._writer = FailingWriter;
  // The Cancel round left the changed house in the document, so there is still something to ask
  // about here.
  ui.answers[IDS_DOC_NOT_SAVED] = {IDocumentUi::Yes};
  EXPECT_FALSE(document.NewModel());
  EXPECT_EQ(document.GetModel()->NLevels(), 2);
  EXPECT_EQ(ReadFileBytes(house), houseBytes);

  // An untitled model goes through Save As; cancelling it keeps the model.
  document._writer = WriteModelFile;
  // Clearing the name is enough to make the model untitled; it is still changed, because both
  // refusals above kept it.
  document._pathname.Clear();
  ui.answers[IDS_DOC_NOT_SAVED] = {IDocumentUi::Yes};
  // The user says Yes, but host.choice is empty, so the Save As dialog counts as cancelled.
  EXPECT_FALSE(document.NewModel());
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0], "save  Operation Dravenfield (*.p3d)|*.p3d||");
  // Save As names the file and remembers its folder.
  host.choice = folder + "/renamed.p3d";
  // Each answer is used up by its question and has to be queued again.
  ui.answers[IDS_DOC_NOT_SAVED] = {IDocumentUi::Yes};
  EXPECT_TRUE(document.NewModel());
  EXPECT_TRUE(FileExistsAt(host.choice.c_str()));
  // The folder is stored without a slash at its end, so the parts join to exactly the chosen path.
  EXPECT_EQ(host.options[DocumentCore::OptLastSaveAsFolder] + "/renamed.p3d", host.choice);
}

TEST_F(DocumentRoads, FileOpenAsksForTheFileThenReplacesTheModel)
{
  WriteHouse(3);
  // No file is chosen yet. This call must not touch the wait cursor either, since the list below
  // holds only the two entries of the real load.
  EXPECT_FALSE(document.OpenFile()) << "cancelled";
  EXPECT_EQ(document._faceVisibility.ByteSize(), 0) << "the face visibility set starts empty";
  host.choice = house;
  ASSERT_TRUE(document.OpenFile());
  EXPECT_EQ(document.GetModel()->NLevels(), 2);
  using Wait = std::pair<bool, int32_t>;
  // The cursor goes on while the model is empty and off when the three points are there.
  EXPECT_EQ(document.waits, (std::vector<Wait>{{true, 0}, {false, 3}})) << "the file is read under the wait cursor";
  EXPECT_EQ(host.options[DocumentCore::OptLastOpenFolder], folder);
  // Six characters, the word and two blanks: the dialog starts without a file name.
  EXPECT_EQ(host.dialogs[0].substr(0, 6), "open  ");
}

TEST_F(DocumentRoads, PluginRefusalKeepsTheDocumentAndNewModelTellsThem)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  plugin.events.clear();
  plugin.mayReplace = false;
  EXPECT_FALSE(document.NewModel());
  EXPECT_EQ(document.GetModel()->NLevels(), 2);
  plugin.mayReplace = true;
  // Compared as a difference, because the load above may have restarted the timer as well.
  int32_t restarts = host.autosaveRestarts;
  EXPECT_TRUE(document.NewModel());
  // The first question is the refused one. The second is followed by "new", so the plug-ins are
  // asked before the model is replaced and told after it.
  EXPECT_EQ(plugin.events, (std::vector<std::string>{"may replace", "may replace", "new"}));
  EXPECT_EQ(document.GetModel()->NLevels(), 1);
  EXPECT_TRUE(document._pathname.IsEmpty());
  EXPECT_EQ(host.autosaveRestarts, restarts + 1);
  EXPECT_EQ(document._fileSize, 0);
}

TEST_F(DocumentRoads, LoadDuringStartUpIsLeftToTheHost)
{
  WriteHouse(1);
  host.deferring = true;
  // True although nothing was read: the host has accepted the file and the caller should not see
  // an error.
  EXPECT_TRUE(document.LoadModel(house.c_str()));
  EXPECT_EQ(host.deferred, house);
  EXPECT_EQ(document.GetModel()->NLevels(), 1);
  EXPECT_TRUE(document._loadDeferred);
  EXPECT_TRUE(document._pathname.IsEmpty()) << "nothing is named before the file is read";
  // Once start-up is over the same road reads the file.
  host.deferring = false;
  // The very same call serves both phases; only the host's answer decides whether the file is read
  // now.
  EXPECT_TRUE(document.LoadModel(house.c_str()));
  EXPECT_FALSE(document._loadDeferred);
  EXPECT_FALSE(document._pathname.IsEmpty());
  EXPECT_GT(document.GetModel()->Active()->NPoints(), 0);
}

TEST_F(DocumentRoads, SdaFilesGoToTheImporterAndKeepThePathName)
{
  struct Importer final : ISdaImporter
  {
    bool Import(ObjectData &level, const char *) override
    {
      // Seven points occur in no other model of these tests, so the count proves that the importer
      // filled the level.
      level.ReservePoints(7);
      return true;
    }
  } importer;
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  // Clears the house's name, so the check at the end shows that the import gave the document no
  // name of its own.
  ASSERT_TRUE(document.NewModel());
  // The upper-case extension also checks that the file kind is recognised whatever its case.
  std::string sda = folder + "/take.SDA";
  WriteWholeFile(sda, "sda");
  EXPECT_FALSE(document.LoadModel(sda.c_str())) << "no importer: nothing to read it with";
  document._services.sdaImporter = &importer;
  ASSERT_TRUE(document.LoadModel(sda.c_str()));
  EXPECT_EQ(document.GetModel()->Active()->NPoints(), 7);
  EXPECT_TRUE(document._pathname.IsEmpty());
}

TEST_F(DocumentRoads, ViewerUpdateSendsNormalsWithoutMarkingTheModelChanged)
{
  FakeViewer viewer;
  document._services.viewer = &viewer;
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  // The pin is sent as the centre and the frozen phase as the phase, so both get values that
  // differ from the viewer's initial 0.
  document._pin[0] = 4;
  document._frozenPhase = 2;

  // The notice only marks the update as pending; it is UpdateViewer that sends it, so several
  // changes can share one update.
  document.OnChangeNotice();
  EXPECT_TRUE(document._viewerUpdatePending);
  viewer.busy = true;
  document.UpdateViewer();
  EXPECT_TRUE(document._viewerUpdatePending) << "a busy viewer is skipped and the update stays pending";
  EXPECT_EQ(viewer.updates, 0);
  viewer.busy = false;
  document.UpdateViewer();
  EXPECT_FALSE(document._viewerUpdatePending);
  EXPECT_EQ(viewer.updates, 1);
  EXPECT_EQ(viewer.levels, 2);
  EXPECT_EQ(viewer.lastCenter, 4.0f);
  EXPECT_EQ(viewer.lastPhase, 2);
  EXPECT_EQ(viewer.lastTimeout, 5000);
  EXPECT_EQ(viewer.results, std::vector<int32_t>{0});
  // The normals were worked out on the document's own model for the viewer. They are derived data,
  // so the next check expects no changed flag.
  EXPECT_GT(document.GetModel()->Active()->NNormals(), 0);
  EXPECT_FALSE(document.GetModel()->IsDirty());

  // With manual updating on, a change no longer asks for an update; the flag was cleared just
  // above, so it must stay that way.
  host.options[DocumentCore::OptManualViewerUpdate] = "On";
  document.OnChangeNotice();
  EXPECT_FALSE(document._viewerUpdatePending);
}

TEST_F(DocumentRoads, RestartingTheViewerSendsTheModelOnlyWhenItStarted)
{
  document.RestartViewer();  // no viewer: nothing happens
  FakeViewer viewer;
  document._services.viewer = &viewer;
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  // Any code but 0 means that the viewer did not start.
  viewer.restartResult = 1;
  document.RestartViewer();
  EXPECT_EQ(viewer.restarts, 1);
  EXPECT_EQ(viewer.results, std::vector<int32_t>{1}) << "the failure is reported";
  EXPECT_EQ(viewer.updates, 0) << "nothing is sent to a viewer that did not start";
  viewer.restartResult = 0;
  document.RestartViewer();
  EXPECT_EQ(viewer.restarts, 2);
  EXPECT_EQ(viewer.updates, 1);
  // The list keeps the 1 of the first attempt; the two zeros are the successful restart and the
  // update sent after it.
  EXPECT_EQ(viewer.results, (std::vector<int32_t>{1, 0, 0})) << "the restart, then the update";
}

TEST_F(DocumentRoads, BackupCopyIsWrittenAfterEveryNExecutedCommands)
{
  std::string copy = folder + "/autosave.p3d";
  host.options[DocumentCore::OptSaveAfterActions] = "5";
  host.options[DocumentCore::OptBackupFile] = copy;
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  // One open action (its marker is an executed command too, taken off the count here).
  ASSERT_EQ(interp.BeginAction("moves"), 0);
  interp.TakeExecutedCount(0);
  // An ASSERT leaves only the function it stands in, here the lambda, so a failure inside does not
  // end the test itself.
  auto run = [this](int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      ASSERT_EQ(interp.Execute(new CITestCommand(CITestCommand::MovePoints, 0, {1, 0, 0})), 0);
  };
  run(4);
  // No viewer is set in this test: the count is checked at each update whether or not there is one
  // to send to.
  document.UpdateViewer();
  EXPECT_FALSE(FileExistsAt(copy.c_str()));
  run(1);
  document.UpdateViewer();
  ASSERT_TRUE(FileExistsAt(copy.c_str())) << "written at the update after the fifth command";
  EXPECT_TRUE(document.GetModel()->IsDirty()) << "the copy is no save of the model";
  EXPECT_EQ(document._pathname.GetFiletitle(), std::string("house"));
  // The first copy must go, or the last check would find it. Four more commands then make nine in
  // all, and the tenth brings the next copy, so the count starts again after each writing.
  Platform::RemoveFileAt(copy.c_str());
  run(4);
  document.UpdateViewer();
  EXPECT_FALSE(FileExistsAt(copy.c_str()));
  run(1);
  document.UpdateViewer();
  EXPECT_TRUE(FileExistsAt(copy.c_str())) << "and again after five more";
}

TEST_F(DocumentRoads, DrawResolutionIsTheLevelsOwnForSpecialLevels)
{
  document._drawResolution = 2.5f;
  struct Case
  {
    float level, expected;
  };
  // The level's own number wins for 15000, 1e13, 6e15 and 7e15, while 1, 9999 and 20000 give the
  // chosen 2.5. As 20000 lies above 15000, the rule is no single limit: the special ranges have
  // gaps between them.
  for (Case c : {Case{1.0f, 2.5f}, Case{15000.0f, 15000.0f}, Case{1e13f, 1e13f}, Case{20000.0f, 2.5f},
                 Case{6e15f, 6e15f}, Case{7e15f, 7e15f}, Case{9999.0f, 2.5f}})
  {
    LODObject *model = document.GetModel();
    // The same level is renumbered each time, so nothing but its resolution changes between the
    // cases.
    model->ChangeResolution(model->ActiveIndex(), c.level);
    EXPECT_EQ(document.GetDrawResolution(), c.expected) << c.level;
  }
}

TEST_F(DocumentRoads, BackgroundLevelIsTheLevelNearestTheBackgroundResolution)
{
  LODObject *model = document.GetModel();
  ObjectData level;
  model->AddLevel(level, 2.0f);
  model->AddLevel(level, 5.0f);
  ASSERT_TRUE(model->SetActive(model->FindLevelExact(5.0f)));
  // The level is found by its resolution and not by a fixed index, so the test does not depend on
  // where AddLevel puts it.
  const ObjectData *two = model->Level(model->FindLevelExact(2.0f));
  host.options[DocumentCore::OptViewBackgroundLevel] = "On";
  EXPECT_EQ(document.GetBackgroundLevel(), nullptr) << "no background resolution chosen";
  struct Case
  {
    float resolution;
    const ObjectData *expected;
  };
  // 4 is nearest the active level, which is never the background.
  for (Case c : {Case{2.0f, two}, Case{2.4f, two}, Case{3.4f, two}, Case{4.0f, nullptr}})
  {
    document._backgroundResolution = c.resolution;
    EXPECT_EQ(document.GetBackgroundLevel(), c.expected) << c.resolution;
  }
  // The resolution 4 is still set here, and the option is what turns the background off.
  host.options[DocumentCore::OptViewBackgroundLevel] = "";
  EXPECT_EQ(document.GetBackgroundLevel(), nullptr) << "option 1005 off";
}

TEST_F(DocumentRoads, MissingProxyIsFoundTwoFoldersAboveTheModel)
{
  std::string deep = folder + "/a/b";
  ASSERT_TRUE(Platform::CreateFolderAt((folder + "/a").c_str()));
  ASSERT_TRUE(Platform::CreateFolderAt(deep.c_str()));
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  LODObject proxy;
  MakeModel(proxy, 9);
  ASSERT_EQ(LODObject::Save((folder + "/tree.p3d").c_str(), proxy, true), 0);
  // Only the name is moved into the deep folder; no such file is there. The search goes by the
  // folder of the name, and tree.p3d lies two folders above it.
  document._pathname = (deep + "/house.p3d").c_str();
  // The root is a folder that does not exist, so the proxy can be found only from the model's
  // place.
  document._proxyCache.SetRoot((folder + "/nowhere").c_str());
  ObjectData *level = document._proxyCache.GetLevel("tree", 0.0f);
  // The three points show that this is the first level of the saved proxy, not its empty second
  // one.
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->NPoints(), 3);
  // A name found nowhere gives null, so callers have to check the result.
  EXPECT_EQ(document._proxyCache.GetLevel("bush", 0.0f), nullptr);
}
} // namespace

TEST_F(DocumentRoads, OldVersionExportWritesTheOlderFormThroughTheBackupAndKeepsTheDocument)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  Change();
  const std::string old = folder + "/old.p3d";
  // A file already stands under the chosen name, so the export has to go through the backup, which
  // must be gone again at the end.
  WriteWholeFile(old, "older file");
  // An earlier folder is set so that the check below sees it replaced by the folder of the chosen
  // file.
  host.options[DocumentCore::OptLastSaveAsFolder] = "C:\\somewhere";
  host.choice = old;
  ASSERT_TRUE(document.ExportOldVersion());
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0], "save house.p3d " + std::string(GStringRes.Get(IDS_DOC_SAVE_FILTER)));
  EXPECT_EQ(host.options[DocumentCore::OptLastSaveAsFolder], folder);
  std::string bytes = ReadFileBytes(old);
  // Guards the next line, where substr throws if the text is shorter than its start position.
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(12, 4), "SP3X") << "the older body form";
  EXPECT_FALSE(FileExistsAt((folder + "/old.backup").c_str()));
  EXPECT_EQ(document.basePath, house) << "an export leaves the document's name";
  // The older form may hold less than the model, so an export does not count as saving it.
  EXPECT_TRUE(document.GetModel()->IsDirty());
  LODObject back;
  EXPECT_EQ(LODObject::Load(back, old.c_str()), 0);
  EXPECT_EQ(back.NLevels(), 2);

  host.choice = folder + "/no such folder/old.p3d";
  EXPECT_FALSE(document.ExportOldVersion());
  // The list holds this single message, so the successful export above reported nothing.
  EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_SAVE_ERROR});
  host.choice.clear();
  EXPECT_FALSE(document.ExportOldVersion()) << "cancelled";
}

TEST_F(DocumentRoads, PresetFolderCopyAsksBeforeOverwritingAndKeepsTheOldCopyOnFailure)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  const std::string preset = folder + "/server";
  EXPECT_FALSE(document.PresetFolderExists()) << "no option";
  // The option alone is not enough; the folder has to exist on the disk too.
  host.options[DocumentCore::OptSaveToServerFolder] = preset;
  EXPECT_FALSE(document.PresetFolderExists()) << "no folder";
  std::filesystem::create_directories(preset);
  EXPECT_TRUE(document.PresetFolderExists());
  const std::string target = document.PresetFolderTarget();
  // The target is joined with a backslash on every platform, which is why the test turns it into a
  // native path before it touches the file.
  EXPECT_EQ(target, preset + "\\house.p3d");

  ASSERT_TRUE(document.SaveToPresetFolder());
  // Nothing stood under the target's name, so there was nothing to ask about.
  EXPECT_TRUE(ui.asked.empty());
  // The document is unchanged since its load, so the copy is byte for byte the file that was
  // loaded.
  EXPECT_EQ(ReadFileBytes(Platform::NativePath(target.c_str())), houseBytes);
  EXPECT_EQ(host.transient, std::vector<std::string>{"Object succesfully saved... 5000"});

  WriteWholeFile(Platform::NativePath(target.c_str()), "old copy");
  // The copy now exists, so the overwrite question comes; No must leave its new contents alone.
  ui.answers[269] = {IDocumentUi::No};
  EXPECT_FALSE(document.SaveToPresetFolder());
  EXPECT_EQ(ui.asked, std::vector<int32_t>{269});
  EXPECT_EQ(ui.arguments, std::vector<std::string>{target}) << "the question names the full path";
  EXPECT_EQ(ReadFileBytes(Platform::NativePath(target.c_str())), "old copy");

  ui.answers[269] = {IDocumentUi::Yes};
  ASSERT_TRUE(document.SaveToPresetFolder());
  EXPECT_EQ(ReadFileBytes(Platform::NativePath(target.c_str())), houseBytes);

  // A folder of the copy's name cannot be replaced: the write fails and nothing is lost.
  std::filesystem::remove(Platform::NativePath(target.c_str()));
  // The folder is given something inside it, so it can neither be removed as an empty folder nor
  // be replaced by a file.
  std::filesystem::create_directories(Platform::NativePath(target.c_str()) + "/inside");
  ui.answers[269] = {IDocumentUi::Yes};
  EXPECT_FALSE(document.SaveToPresetFolder());
  EXPECT_EQ(ui.told.back(), IDS_DOC_SAVE_ERROR);
  EXPECT_TRUE(std::filesystem::is_directory(Platform::NativePath(target.c_str()) + "/inside"));
  // The copy is first written under this temporary name, and a failure must not leave it behind.
  EXPECT_FALSE(FileExistsAt((target + ".vxpart").c_str()));
}

// Records the converter's calls; every target exists, may be written and is older.
class RecordingConversion final : public ITextureConversion
{
public:
  // Newer sources and writable targets leave no ground to skip a conversion, so an empty list of
  // calls can only mean that no texture was named.
  bool IsFileNewer(const char *, const char *) override { return true; }
  bool CanWrite(const char *) override { return true; }
  void UpdateTexture(const char *target, const char *source, int32_t) override
  {
    calls.push_back(std::string(target) + " <- " + source);
  }
  std::vector<std::string> calls;
};

TEST_F(DocumentRoads, UniversalTextRoundTripMakesANewModelAndResetsTheHistory)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  const std::string text = folder + "/house.txt";
  WriteWholeFile(text, "old text");
  ASSERT_TRUE(document.ExportUniversalText(text.c_str(), 2));
  // Searching backwards from position 0 can match only there, so this tests that the text starts
  // with the header.
  EXPECT_EQ(ReadFileBytes(text).rfind(":header", 0), 0u);
  EXPECT_FALSE(FileExistsAt((text + ".vxpart").c_str()));

  // The change makes the import ask, and the No below lets it go on without saving.
  Change();
  RecordingConversion conversion;
  document._services.textureConversion = &conversion;
  ui.answers[IDS_DOC_NOT_SAVED] = {IDocumentUi::No};
  ASSERT_TRUE(document.ImportUniversalText(text.c_str(), true));
  LODObject *model = document.GetModel();
  ASSERT_EQ(model->NLevels(), 2);
  EXPECT_EQ(model->Level(0)->NPoints(), 3);
  EXPECT_EQ(model->Level(0)->NFaces(), 1);
  // The import puts another model in place, so commands recorded for the old one must not be
  // undone on it.
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_EQ(interp.GetModel(), model);
  EXPECT_TRUE(conversion.calls.empty()) << "the model names no texture";

  // The point line has two numbers where a point needs three, so the reader fails in the middle of
  // an object.
  WriteWholeFile(folder + "/bad.txt", ":header\nversion 1.0\n:lod 0.0\n:object\n:points\n1 2\n");
  ui.told.clear();
  // Queued in case the imported model counts as changed; an unused answer does no harm.
  ui.answers[IDS_DOC_NOT_SAVED] = {IDocumentUi::No};
  EXPECT_FALSE(document.ImportUniversalText((folder + "/bad.txt").c_str(), true));
  ASSERT_EQ(ui.told.size(), 1u);
  EXPECT_EQ(ui.details[0], "IMPORT FAILED: Parse error in text file \"" + folder + "/bad.txt\" \n\n"
                           "Excepting 'SHARP' command at line 3 character 6")
      << "the file, that it failed and the reader's error text";
  // Even after a failed import the document must hold a model with a level, as after a failed
  // load.
  EXPECT_GE(document.GetModel()->NLevels(), 1);
  EXPECT_FALSE(interp.CanUndo());

  ui.told.clear();
  EXPECT_FALSE(document.ExportUniversalText((folder + "/no such folder/x.txt").c_str(), 1));
  EXPECT_EQ(ui.details.back(), "Export failed.");
}

TEST_F(DocumentRoads, TextAnd3dsMenuCommandsGoThroughTheHostsDialogs)
{
  WriteHouse(1);
  ASSERT_TRUE(document.LoadModel(house.c_str()));
  const std::string text = folder + "/menu.txt";
  host.choice = text;
  ASSERT_TRUE(document.ExportUniversalTextAsked());
  // The text shows that the mode picked in the dialog, 3 in the fake host, reached the writer.
  EXPECT_NE(ReadFileBytes(text).find("sharp edges "), std::string::npos) << "the dialog's mode";
  host.choice.clear();
  EXPECT_FALSE(document.ImportUniversalTextAsked());
  // True for the export and false for the import, each asked once.
  EXPECT_EQ(host.textDialogs, (std::vector<bool>{true, false}));

  // Gives the interpreter a history, so the checks below can see whether an import kept it or
  // dropped it.
  Change();
  ASSERT_TRUE(interp.CanUndo());
  document.Import3ds();
  EXPECT_TRUE(host.imported3ds.empty()) << "cancelled in the file dialog";
  EXPECT_EQ(host.dialogs.back(), "existing  3DS file|*.3ds||") << "an import takes only a file that exists";
  // The plus turns each lambda into a plain function pointer, so the list has one element type.
  // The choice is still empty, so both commands end in the dialog and import nothing.
  for (void (*import)(DocumentCore &) : {+[](DocumentCore &d) { d.ImportWeightMapList(); },
                                         +[](DocumentCore &d) { d.LoadRecordedTransform(); }})
  {
    import(document);
    EXPECT_EQ(host.dialogs.back().rfind("existing ", 0), 0u) << host.dialogs.back();
  }
  host.choice = folder + "/scene.3ds";
  // A file is chosen now, but the importer refuses it, so the path is recorded and the history
  // stays.
  document.Import3ds();
  EXPECT_EQ(host.imported3ds, std::vector<std::string>{host.choice});
  EXPECT_TRUE(interp.CanUndo()) << "a refused or cancelled import keeps the history";
  // Only an accepted import replaces the model's contents, and only then does the history have to
  // go.
  host.accept3ds = true;
  document.Import3ds();
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_EQ(interp.GetModel(), document.GetModel());
}
