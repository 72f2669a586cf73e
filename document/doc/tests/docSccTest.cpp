// The document's source-control commands on real model files and a mock project that
// acts like a small depot: the state it keeps, the commands' enabling, the reload with
// its redo copy, undo and redo of a check-out, the history's reload, save and check-in,
// get latest (its stop request and the model it holds), the guard on loading, and
// opening a model from another project.
#include "document/doc/docCore.hpp"
#include "document/doc/docIds.h"
#include "document/commands/comInt.hpp"
#include "document/testing/testCommand.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccWalk.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "base/Common/pathname.hpp"
#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// Plays the user from a script. Answers wait in a queue for each string id and are used up in
// order, and the ids that were asked or told are kept for checking.
class Ui final : public IDocumentUi
{
public:
  Answer Ask(int32_t stringId, const char *, Kind) override
  {
    asked.push_back(stringId);
    auto &queue = answers[stringId];
    // A question without a prepared answer gets No, so a test that forgets one takes the declining
    // path instead of hanging. The id was noted before this, so the question still shows up in
    // asked.
    if (queue.empty())
      return No;
    Answer answer = queue.front();
    queue.pop_front();
    return answer;
  }
  void Tell(int32_t stringId, const char *, const char *, Kind) override { told.push_back(stringId); }
  std::map<int32_t, std::deque<Answer>> answers;
  std::vector<int32_t> asked, told;
};

// A project over one model file: its status word, and what its actions do to the file.
class DepotProject final : public SccFunctions
{
public:
  // A set of bits the tests change directly. The actions below update it as a check-out, an undo,
  // an add or a check-in would.
  int32_t status = SccStatusControlled;
  std::string depotBytes;  // what a get, check-out with a newer file, or undo brings
  bool checkOutBringsNewer = false;
  // Result codes by action name. An action without an entry returns 0, which the mock treats as
  // success.
  std::map<std::string, int32_t> codes;
  std::vector<std::string> calls;
  std::function<void()> onGetFile;
  std::string local = "C:\\picked";

  int32_t Code(const char *op) const
  {
    auto found = codes.find(op);
    return found == codes.end() ? 0 : found->second;
  }
  // Takes the part after the last slash of either kind. Without a slash npos + 1 wraps to 0 and
  // the whole text is returned, so the recorded calls do not depend on the test folder.
  static std::string Name(const std::string &path) { return path.substr(path.find_last_of("\\/") + 1); }
  void Bring(const char *path)
  {
    // The file is written first and dated afterwards, since writing would set the time again.
    std::string native = Platform::NativePath(path);
    WriteWholeFile(native, depotBytes);
    // A second later than anything the test wrote, so that the change shows.
    std::filesystem::last_write_time(native, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
  }
  int32_t GetStatus(const char *) override { return status; }
  // Both queries read the same status word through GetStatus, so setting status is enough to
  // change the answers together.
  bool IsControlled(const char *path) override { return SccStatusHas(GetStatus(path), SccStatusControlled); }
  bool IsCheckedOut(const char *path) override { return SccStatusHas(GetStatus(path), SccStatusOutByUser); }
  bool IsOpen() override { return true; }
  int32_t GetFile(const char *path) override
  {
    // Records the call before the hook runs, so the list keeps the real order even if the hook
    // triggers further calls. The file on disk is not changed.
    calls.push_back("GetFile " + Name(path));
    if (onGetFile)
      onGetFile();
    return Code("GetFile");
  }
  int32_t GetFiles(const char *const *files, int32_t count) override
  {
    calls.push_back("GetFiles " + std::to_string(count));
    (void)files;
    return 0;
  }
  int32_t CheckOut(const char *path, const char *) override
  {
    calls.push_back("CheckOut " + Name(path));
    int32_t code = Code("CheckOut");
    // A failed check-out changes neither the status nor the file, so the document must find its
    // earlier state again when it asks.
    if (code == 0)
    {
      status |= SccStatusCheckedOut | SccStatusOutByUser;
      if (checkOutBringsNewer)
        Bring(path);
    }
    return code;
  }
  int32_t UndoCheckOut(const char *path) override
  {
    calls.push_back("UndoCheckOut " + Name(path));
    int32_t code = Code("UndoCheckOut");
    // Success always brings the depot's bytes back, since undoing a check-out discards the local
    // file. On failure the bits and the file stay as they are.
    if (code == 0)
    {
      status &= ~(SccStatusCheckedOut | SccStatusOutByUser);
      Bring(path);
    }
    return code;
  }
  int32_t CheckIn(const char *path, const char *comment) override
  {
    calls.push_back("CheckIn " + Name(path) + " [" + comment + "]");
    status &= ~(SccStatusCheckedOut | SccStatusOutByUser);
    return Code("CheckIn");
  }
  int32_t Add(const char *path, const char *) override
  {
    calls.push_back("Add " + Name(path));
    // Replaces the whole status, so an added file is controlled but not checked out by anybody.
    status = SccStatusControlled;
    return 0;
  }
  int32_t History(const char *path) override
  {
    calls.push_back("History " + Name(path));
    // Code 5 stands for a history dialog that changed the local file, so the depot's version is
    // written for the document to reload.
    if (Code("History") == 5)
      Bring(path);
    return Code("History");
  }
  const char *GetProjectName() override { return "$/models"; }
  const char *GetLocalPath() override { return local.c_str(); }
  const char *GetAuxPath() override { return "db"; }
  const char *GetUserName() override { return "anna"; }
  SccFunctions *Clone() override
  {
    calls.push_back("Clone");
    // A nonzero code makes cloning fail with null, which lets a test stop the opening at its first
    // step.
    if (Code("Clone"))
      return nullptr;
    auto *copy = new DepotProject;
    // The copy takes over the result codes but not local. It therefore reports the default folder
    // C:\picked, as though the user had chosen another project, even when the original stands
    // elsewhere.
    copy->codes = codes;
    // A clone writes its calls into the original's list. The test can read them there in one
    // sequence, without having to reach the clone.
    copy->parent = this;
    return copy;
  }
  int32_t SelectProjectEx(const char *project, const char *local, const char *aux, const char *user) override
  {
    parent->calls.push_back(std::string("SelectProjectEx ") + project + "|" + local + "|" + aux + "|" + user);
    // The answer comes from the clone's own codes, copied when it was made, so a code has to be
    // set on the original before the document clones it.
    return Code("SelectProjectEx");
  }
  int32_t GetFolder(const char *path, bool recursive) override
  {
    parent->calls.push_back(std::string("GetFolder ") + path + (recursive ? " recursive" : ""));
    return 0;
  }
  // An original points at itself, so the same recording code serves both originals and clones.
  DepotProject *parent = this;
};

class Host final : public IDocumentHost
{
public:
  const char *GetOption(int32_t id) override { return options[id].c_str(); }
  void SetOption(int32_t id, const char *text) override { options[id] = text; }
  // Notes whether the dialog opens or saves and in which folder it starts, then answers with
  // choice. An empty choice counts as a cancelled dialog.
  bool ChooseFile(bool open, const char *, const char *, const char *, const char *folder,
                  std::string &chosen) override
  {
    dialogs.push_back(std::string(open ? "open in " : "save in ") + folder);
    chosen = choice;
    return !choice.empty();
  }
  bool DeferLoad(const char *) override { return false; }
  void SetStatusText(const char *) override {}
  void RestartAutosave() override {}
  void BumpUiActivity() override {}
  // Null means that no project is open, which is how the tests check the state and the menu
  // without source control.
  SccFunctions *GetSccProject() override { return project; }
  std::map<int32_t, std::string> options;
  std::vector<std::string> dialogs;
  std::string choice;
  SccFunctions *project = nullptr;
};

// Plays the check for read-only files: it returns one prepared answer and records the flags, which
// tell what the document wanted to know.
class Guard final : public IROCheck
{
public:
  int32_t Check(const char *, int32_t flags) override
  {
    flagsSeen.push_back(flags);
    return answer;
  }
  int32_t answer = RoCheckGoOn;
  std::vector<int32_t> flagsSeen;
};

class WalkHost final : public ISccWalkHost
{
public:
  bool HasMainWindow() override { return true; }
  SccFunctions *GetProject() override { return project; }
  // The walk calls this while it is running. The hook lets a test act in the middle of it, as a
  // user would through the message loop.
  void PumpMessages() override
  {
    if (onPump)
      onPump();
  }
  void ShowError(const char *text) override { errors.push_back(text); }
  SccFunctions *project = nullptr;
  std::function<void()> onPump;
  std::vector<std::string> errors;
};

class SccDocument final : public DocumentCore
{
public:
  bool checkInAnswer = true;
  SccCheckInChoice choice;
  int questions = 0;
  std::vector<bool> walksEnded;

protected:
  // The choice is handed over even when the answer is false, so the document has to go by the
  // returned value and not by a filled-in comment.
  bool AskSccCheckIn(SccCheckInChoice &chosen) override
  {
    chosen = choice;
    return checkInAnswer;
  }
  void ShowGetLatestQuestion() override { ++questions; }
  void OnSccWalkEnded(bool completed) override { walksEnded.push_back(completed); }
};

// The x of the model's first point: which version of the model is in memory.
float FirstX(const LODObject &model) { return model.Level(0)->Point(0)[0]; }

// Builds a model with a single point and returns its file as bytes. The tests use x as a version
// mark that can be read back with FirstX.
std::string ModelBytes(float x)
{
  LODObject model;
  ObjectData *level = model.Active();
  level->ReservePoints(1);
  level->Point(0)[0] = x;
  std::string path = TempFileName("model.p3d");
  // EXPECT and not ASSERT, because a fatal check returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(LODObject::Save(path.c_str(), model, true), 0);
  return ReadFileBytes(path);
}

class DocumentSourceControl : public testing::Test
{
protected:
  // Sets up three versions that x tells apart: 1 is the file on disk, 2 is what the depot
  // delivers, and 11 is the loaded file after Edit.
  void SetUp() override
  {
    RegisterTestCommand();
    folder = TestFolder("vx_docscc");
    // Emptied first, since a redo copy left over from an earlier test would change the document's
    // state at loading.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    house = folder + "/house.p3d";
    redo = folder + "/house.redo.p3d";
    WriteWholeFile(house, ModelBytes(1));
    project.depotBytes = ModelBytes(2);
    host.project = &project;
    host.options[DocumentCore::OptDataRoot] = folder + "/";
    // The services are connected before LoadModel, because loading already asks the guard and
    // reads the project's status.
    document._services.ui = &ui;
    document._services.host = &host;
    document._services.guard = &guard;
    walkHost.project = &project;
    SetSccWalkHost(&walkHost);
    // The stop flag is global and is left true at the end of a walk, so it is reset before and
    // after each test.
    SccWalkAbort = false;
    previousComInt = GComInt;
    GComInt = &interp;
    interp.Reset(document.GetModel());
    ASSERT_TRUE(document.LoadModel(house.c_str()));
    // Forgets just the project calls made while loading. The guard's flags and the question count
    // are kept, and the loading test reads them.
    project.calls.clear();
  }
  void TearDown() override
  {
    GComInt = previousComInt;
    // walkHost is a member of the fixture, so the global pointer has to be cleared before the
    // fixture goes away.
    SetSccWalkHost(nullptr);
    SccWalkAbort = false;
  }
  void Edit()
  {
    // The command runs inside an action, so the model becomes dirty and there is something to
    // undo. The points move by 10 in x, from 1 to 11.
    ASSERT_EQ(interp.BeginAction("move"), 0);
    ASSERT_EQ(interp.Execute(new CITestCommand(CITestCommand::MovePoints, 0, {10, 0, 0})), 0);
  }

  std::string folder, house, redo;
  Ui ui;
  Host host;
  Guard guard;
  DepotProject project;
  WalkHost walkHost;
  CComInt interp;
  CComInt *previousComInt = nullptr;
  SccDocument document;
};
} // namespace

TEST_F(DocumentSourceControl, StateFollowsTheProjectAndTheRedoCopy)
{
  EXPECT_TRUE(document._sccControlled) << "loading refreshes the state";
  EXPECT_FALSE(document._sccCheckedOut);
  EXPECT_FALSE(document._sccRedoCopy);
  // Somebody has the file out, but the bit for the own user is missing, so the document must not
  // treat it as its own check-out.
  project.status = SccStatusControlled | SccStatusCheckedOut;  // out by someone else
  document.UpdateSccState();
  EXPECT_FALSE(document._sccCheckedOut);
  project.status |= SccStatusOutByUser;
  // The content is no model, and still the copy is noticed: the state depends on the file being
  // there, not on whether it loads.
  WriteWholeFile(redo, "x");
  document.UpdateSccState();
  EXPECT_TRUE(document._sccCheckedOut);
  EXPECT_TRUE(document._sccRedoCopy);
  // As a bit pattern -1 has every bit set, so testing the bits alone would find the file both
  // controlled and checked out. It has to be recognised as unknown first.
  project.status = -1;
  document.UpdateSccState();
  EXPECT_FALSE(document._sccControlled) << "an unknown status is not controlled";
  EXPECT_FALSE(document._sccCheckedOut);
  // The status would say controlled again, so the false below must come from the missing project.
  host.project = nullptr;
  project.status = SccStatusControlled;
  document.UpdateSccState();
  EXPECT_FALSE(document._sccControlled);
}

TEST_F(DocumentSourceControl, CommandsAreEnabledByTheState)
{
  // The rows show the conditions: a check-out needs a controlled file that is not out, an undo
  // needs one that is out, and a redo needs a copy and a controlled file that is not out.
  struct Case
  {
    bool project, controlled, out, redoCopy, running;
    // 33391, 33392, 33393, 33394, 33401, 33402, 33416
    bool enabled[7];
  } cases[] = {
    {false, false, false, false, false, {false, false, false, false, false, false, false}},
    {true, false, false, false, false, {true, true, false, false, false, true, false}},
    {true, true, false, false, false, {true, true, false, true, true, true, false}},
    {true, true, true, true, false, {true, true, true, false, true, true, false}},
    {true, true, false, true, true, {true, true, false, true, true, true, true}},
  };
  const uint32_t ids[7] = {ID_SCC_GET_LATEST, ID_SCC_SAVE_CHECK_IN, ID_SCC_UNDO_CHECK_OUT, ID_SCC_CHECK_OUT,
                           ID_SCC_SHOW_HISTORY, ID_SCC_OPEN, ID_SCC_REDO_CHECK_OUT};
  for (const Case &c : cases)
  {
    host.project = c.project ? &project : nullptr;
    // The state is written straight into the document, without UpdateSccState, so the rule is
    // tested on its own and combinations need no matching files.
    document._sccControlled = c.controlled;
    document._sccCheckedOut = c.out;
    document._sccRedoCopy = c.redoCopy;
    document._sccGetLatestRunning = c.running;
    for (int i = 0; i < 7; ++i)
    {
      MenuItemRule rule = document.SccMenuRule(ids[i]);
      EXPECT_TRUE(rule.setsEnabled);
      EXPECT_EQ(rule.enabled, c.enabled[i]) << ids[i] << " project " << c.project << " controlled " << c.controlled
                                            << " out " << c.out << " redo " << c.redoCopy;
    }
    EXPECT_EQ(document.SccMenuRule(ID_SCC_GET_LATEST).checked, c.running) << "checked while it runs";
  }
  // A command that does not belong to source control gets a rule that leaves its enabling alone,
  // so other handlers can decide.
  EXPECT_FALSE(document.SccMenuRule(ID_FILE_OPEN).setsEnabled);
}

TEST_F(DocumentSourceControl, CheckOutAsksToReloadWhenItBroughtANewerFile)
{
  Edit();
  // The delivered file has x = 2 and a later time than the one loaded. That change in time is what
  // leads to the question.
  project.checkOutBringsNewer = true;
  ui.answers[IDS_SCC_RELOAD_NEWER] = {IDocumentUi::Yes};
  document.SccCheckOut();
  EXPECT_EQ(project.calls, std::vector<std::string>{"CheckOut house.p3d"});
  EXPECT_EQ(ui.asked, std::vector<int32_t>{IDS_SCC_RELOAD_NEWER});
  EXPECT_EQ(FirstX(*document.GetModel()), 2.0f) << "the newer file is in memory";
  EXPECT_TRUE(document._sccCheckedOut);
  EXPECT_TRUE(document._sccRedoCopy) << "the edits made before went to the redo copy";
  LODObject copy;
  ASSERT_GE(LODObject::Load(copy, redo.c_str()), 0);
  // The copy holds 11, the edited value, so it was written from memory before the reload replaced
  // the model with version 2.
  EXPECT_EQ(FirstX(copy), 11.0f);

  // Not checked out again: the command does nothing.
  project.calls.clear();
  document.SccCheckOut();
  EXPECT_TRUE(project.calls.empty());
}

TEST_F(DocumentSourceControl, CheckOutOfAnUnchangedFileKeepsTheModel)
{
  Edit();
  // This check-out leaves the file as it was, so there is nothing to reload: no question comes up
  // and the edits remain in memory.
  document.SccCheckOut();
  EXPECT_TRUE(ui.asked.empty());
  EXPECT_EQ(FirstX(*document.GetModel()), 11.0f);
  EXPECT_TRUE(document._sccCheckedOut);
}

TEST_F(DocumentSourceControl, UndoCheckOutWritesTheRedoCopyAndReloadsOnlyWhenTheProviderUndid)
{
  project.status |= SccStatusCheckedOut | SccStatusOutByUser;
  document.UpdateSccState();
  Edit();

  ui.answers[IDS_SCC_UNDO_CHECK_OUT] = {IDocumentUi::No};
  document.SccUndoCheckOut();
  EXPECT_TRUE(project.calls.empty()) << "No: nothing happens";

  // The provider fails: the edits stay in memory and nothing is written.
  ui.answers[IDS_SCC_UNDO_CHECK_OUT] = {IDocumentUi::Yes};
  // A negative code is an error. It must be shown with its number, and no redo copy may appear,
  // because the copy and the reload wait for the provider's success.
  project.codes["UndoCheckOut"] = -12;
  document.SccUndoCheckOut();
  EXPECT_EQ(walkHost.errors, std::vector<std::string>{"Unexcepted source safe error reported (-12)."});
  EXPECT_EQ(FirstX(*document.GetModel()), 11.0f);
  EXPECT_TRUE(document.GetModel()->IsDirty());
  EXPECT_FALSE(FileExistsAt(redo.c_str()));
  EXPECT_TRUE(document._sccCheckedOut);

  // The provider undid it: the edits go to the redo copy, the file comes back.
  project.codes.clear();
  ui.answers[IDS_SCC_UNDO_CHECK_OUT] = {IDocumentUi::Yes};
  // The provider puts version 2 on disk, the edits are saved as the redo copy, and then the file
  // is loaded. Loading starts a clean model, so the history is empty as well.
  document.SccUndoCheckOut();
  EXPECT_EQ(FirstX(*document.GetModel()), 2.0f);
  EXPECT_FALSE(document.GetModel()->IsDirty());
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_FALSE(document._sccCheckedOut);
  EXPECT_TRUE(document._sccRedoCopy);
  EXPECT_EQ(document.SccMenuRule(ID_SCC_REDO_CHECK_OUT).enabled, true);
}

TEST_F(DocumentSourceControl, ReloadKeepsTheEditsWhenTheRedoCopyCannotBeWritten)
{
  Edit();
  // Replaces the function that writes models by one that fails. Loading would destroy the edits,
  // so the reload has to give up when the copy cannot be written.
  document._writer = [](const char *, const LODObject &, void *) -> int32_t { return -1; };
  EXPECT_FALSE(document.ReloadFromDisk());
  EXPECT_EQ(FirstX(*document.GetModel()), 11.0f);
  EXPECT_TRUE(document.GetModel()->IsDirty());
  EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_SAVE_ERROR});
}

TEST_F(DocumentSourceControl, ReloadOfAFileThatNoLongerLoadsMakesANewDocument)
{
  Edit();
  // The file is spoiled after it was loaded. By the time the loading fails the edits are already
  // in the redo copy, so the document can fall back to an empty, unnamed model.
  WriteWholeFile(house, "not a model");
  EXPECT_FALSE(document.ReloadFromDisk());
  EXPECT_TRUE(document._pathname.IsEmpty());
  EXPECT_EQ(document.GetModel()->Level(0)->NPoints(), 0);
  EXPECT_EQ(ui.told, std::vector<int32_t>{IDS_DOC_LOAD_ERROR});
  LODObject copy;
  ASSERT_GE(LODObject::Load(copy, redo.c_str()), 0);
  EXPECT_EQ(FirstX(copy), 11.0f) << "the redo copy keeps what was in memory";
}

TEST_F(DocumentSourceControl, RedoCheckOutLoadsTheCopyUnderTheDocumentsName)
{
  Edit();
  // Creates the starting position for the test: the reload writes version 11 to the redo copy and
  // loads version 1 from the file.
  ASSERT_TRUE(document.ReloadFromDisk());
  ASSERT_EQ(FirstX(*document.GetModel()), 1.0f);
  // The copy is newer than the file: no question.
  std::filesystem::last_write_time(redo, std::filesystem::last_write_time(house) + std::chrono::seconds(10));
  document.SccRedoCheckOut();
  EXPECT_EQ(guard.flagsSeen.back(), RoCheckNoSaveAs) << "the guard with flags 1";
  EXPECT_TRUE(ui.asked.empty());
  EXPECT_EQ(FirstX(*document.GetModel()), 11.0f);
  // The content comes from house.redo.p3d, but the document keeps the name house.p3d, so a later
  // save goes to the real file and not to the copy.
  EXPECT_STREQ(Pathname::GetFileNamePart(document._pathname), "house.p3d");
  EXPECT_TRUE(document.GetModel()->IsDirty()) << "the copy's edits are not in the file yet";

  // The file is newer: asked; No loads the file instead.
  std::filesystem::last_write_time(house, std::filesystem::last_write_time(redo) + std::chrono::seconds(10));
  ui.answers[IDS_SCC_REDO_OLDER] = {IDocumentUi::No};
  document.SccRedoCheckOut();
  EXPECT_EQ(ui.asked, std::vector<int32_t>{IDS_SCC_REDO_OLDER});
  EXPECT_EQ(FirstX(*document.GetModel()), 1.0f);
  EXPECT_FALSE(document.GetModel()->IsDirty());
  ui.answers[IDS_SCC_REDO_OLDER] = {IDocumentUi::Yes};
  document.SccRedoCheckOut();
  EXPECT_EQ(FirstX(*document.GetModel()), 11.0f);

  // A file the user did not check out: the guard does not answer 0, nothing happens.
  guard.answer = RoCheckStillReadOnly;
  // Brings version 1 back into memory. house.p3d is still dated later than the copy, so a command
  // that got past the guard would ask again, and the unchanged count shows that it stopped
  // earlier.
  document.ReloadFromDisk();
  float before = FirstX(*document.GetModel());
  size_t asked = ui.asked.size();
  document.SccRedoCheckOut();
  EXPECT_EQ(FirstX(*document.GetModel()), before);
  EXPECT_EQ(ui.asked.size(), asked);
}

TEST_F(DocumentSourceControl, HistoryAnsweringFiveReloads)
{
  Edit();
  // The mock writes version 2 for this code, and the document must load it without taking the 5
  // for an error.
  project.codes["History"] = 5;
  document.SccShowHistory();
  EXPECT_EQ(FirstX(*document.GetModel()), 2.0f);
  EXPECT_TRUE(walkHost.errors.empty());
  // Negative codes are reported, while the positive 2 afterwards is a cancel. The error count
  // therefore goes to 1 and stays there.
  project.codes["History"] = -7;
  document.SccShowHistory();
  EXPECT_EQ(walkHost.errors.size(), 1u);
  project.codes["History"] = 2;
  document.SccShowHistory();
  EXPECT_EQ(walkHost.errors.size(), 1u) << "a cancel is silent";
}

TEST_F(DocumentSourceControl, SaveAndCheckInSavesAsksAndChecksInThenDropsTheRedoCopy)
{
  Edit();
  WriteWholeFile(redo, "old copy");
  document.choice = {"roof", false, false};
  document.checkInAnswer = false;
  // The save happens before the question, so cancelling leaves a saved file, no call to the
  // project, and the redo copy in place.
  document.SccSaveAndCheckIn();
  EXPECT_FALSE(document.GetModel()->IsDirty()) << "saved before the dialog";
  EXPECT_TRUE(project.calls.empty()) << "cancelled in the dialog";
  EXPECT_TRUE(FileExistsAt(redo.c_str()));

  document.checkInAnswer = true;
  // With no bits set the file is not under source control, so the document has to add it before
  // the check-in can work.
  project.status = 0;
  document.SccSaveAndCheckIn();
  EXPECT_EQ(project.calls, (std::vector<std::string>{"Add house.p3d", "CheckIn house.p3d [roof]"}))
      << "a file outside source control is added, then checked in";
  // Once the check-in has gone through, the redo copy is removed, and the command that would load
  // it loses its reason.
  EXPECT_FALSE(FileExistsAt(redo.c_str()));
  EXPECT_TRUE(document._sccControlled);
  EXPECT_FALSE(document._sccCheckedOut);
}

TEST_F(DocumentSourceControl, ClosingACheckedOutModelOffersTheCheckIn)
{
  project.status |= SccStatusCheckedOut | SccStatusOutByUser;
  document.UpdateSccState();
  // The model was not edited here, so the question comes from the check-out alone and not from
  // unsaved changes.
  ui.answers[IDS_DOC_CHECK_IN] = {IDocumentUi::Yes};
  document.choice = {"done", false, false};
  EXPECT_TRUE(document.NewModel());
  EXPECT_EQ(project.calls, std::vector<std::string>{"CheckIn house.p3d [done]"});
}

TEST_F(DocumentSourceControl, GetLatestRunsOnceAndASecondStartStopsIt)
{
  // The model names four textures; while the walk runs the user chooses the command again.
  for (int i = 0; i < 4; ++i)
  {
    // Returns the index of the first of three new points, so each triangle gets its own points and
    // its own texture name.
    int32_t first = document.GetModel()->Level(0)->ReservePoints(3);
    FaceT face(document.GetModel()->Level(0), document.GetModel()->Level(0)->NewFace());
    face.SetN(3);
    for (int32_t k = 0; k < 3; ++k)
      face.SetPoint(k, first + k);
    face.SetTexture(RString(("tex\\t" + std::to_string(i) + ".paa").c_str()));
  }
  int pumps = 0;
  bool dropped = true;
  walkHost.onPump = [&] {
    // Acts on the second pump alone, so the command is chosen just once more. It is called from
    // inside the first SccGetLatestVersion, which is still running, and so has to stop that walk
    // instead of starting another.
    if (++pumps == 2)
    {
      document.SccGetLatestVersion();
      dropped = document.MayDropModel();
    }
  };
  // The model's own file is fetched first and the textures later. The stop comes between the two,
  // which leaves a single recorded call.
  document.SccGetLatestVersion();
  EXPECT_EQ(project.calls, std::vector<std::string>{"GetFile house.p3d"}) << "stopped before anything more was got";
  EXPECT_FALSE(dropped) << "the model is not dropped while a walk holds it";
  EXPECT_EQ(document.walksEnded, std::vector<bool>{false});
  EXPECT_FALSE(document._sccGetLatestRunning);
  EXPECT_TRUE(SccWalkAbort.load()) << "set again when it ends";

  // Left alone it runs to its end and gets the missing textures.
  walkHost.onPump = nullptr;
  project.calls.clear();
  // Works although the stop flag is still true from the first run, so starting a walk must clear
  // it. The four missing textures are fetched in one call.
  document.SccGetLatestVersion();
  EXPECT_EQ(project.calls, (std::vector<std::string>{"GetFile house.p3d", "GetFiles 4"}));
  EXPECT_EQ(document.walksEnded, (std::vector<bool>{false, true}));
  EXPECT_TRUE(document.MayDropModel()) << "after the walk the model may go";
}

TEST_F(DocumentSourceControl, LoadingAsksTheGuardAndOffersGetLatest)
{
  // This flag and the first question come from the load in SetUp, so the counts below start at one
  // and not at zero.
  EXPECT_EQ(guard.flagsSeen, std::vector<int32_t>{RoCheckGetLatest}) << "flags 4 when loading";
  EXPECT_EQ(document.questions, 1) << "a controlled model offers Get Latest Version";

  // With this answer the guard leaves the fetching to the document, which calls GetFile for the
  // same path and then goes on loading.
  guard.answer = RoCheckGetLatestSame;
  EXPECT_TRUE(document.LoadModel(house.c_str()));
  EXPECT_EQ(project.calls, std::vector<std::string>{"GetFile house.p3d"}) << "answer 3: the document gets the file";
  EXPECT_EQ(document.questions, 2);

  guard.answer = RoCheckStillReadOnly;
  project.calls.clear();
  EXPECT_TRUE(document.LoadModel(house.c_str()));
  EXPECT_TRUE(project.calls.empty());
  EXPECT_EQ(document.questions, 2) << "kept read-only: no question";

  guard.answer = RoCheckGoOn;
  // The guard lets the load go on as it did at first, but the file is no longer controlled. The
  // missing question thus depends on the status and not on the guard.
  project.status = 0;
  EXPECT_TRUE(document.LoadModel(house.c_str()));
  EXPECT_EQ(document.questions, 2) << "not controlled: no question";

  host.options[DocumentCore::OptDisableReadOnlyWarning] = "On";
  size_t checks = guard.flagsSeen.size();
  EXPECT_TRUE(document.LoadModel(house.c_str()));
  EXPECT_EQ(guard.flagsSeen.size(), checks) << "option 1037 switches the guard off";
}

TEST_F(DocumentSourceControl, OpenFromSourceControlGetsTheChosenFolderAndOpensThere)
{
  // Differs from the clone's default folder, so the recorded calls show which project each path
  // came from: the current one as the starting point, the chosen one for the fetch.
  project.local = "C:\\current";
  host.choice = house;
  document.SccOpenFromSourceControl();
  // At least three, not exactly three, since opening the chosen model afterwards may call the
  // project again. It also protects the indexing below.
  ASSERT_GE(project.calls.size(), 3u);
  EXPECT_EQ(project.calls[0], "Clone");
  EXPECT_EQ(project.calls[1], "SelectProjectEx $/models|C:\\current|db|anna") << "starting from the current project";
  EXPECT_EQ(project.calls[2], "GetFolder C:\\picked") << "the chosen project's folder, not recursive";
  EXPECT_EQ(host.dialogs, std::vector<std::string>{"open in C:\\picked"})
      << "File Open starts in the folder, stored as option 1023";

  project.calls.clear();
  host.dialogs.clear();
  // Cancelling the project selection ends the command after two calls: no folder is fetched and no
  // file dialog opens.
  project.codes["SelectProjectEx"] = 2;
  document.SccOpenFromSourceControl();
  EXPECT_EQ(project.calls, (std::vector<std::string>{"Clone", "SelectProjectEx $/models|C:\\current|db|anna"}));
  EXPECT_TRUE(host.dialogs.empty());
  // Without a clone there is nothing to select a project with, so the command ends after its first
  // call.
  project.codes["Clone"] = 1;
  project.calls.clear();
  document.SccOpenFromSourceControl();
  EXPECT_EQ(project.calls, std::vector<std::string>{"Clone"});
}
