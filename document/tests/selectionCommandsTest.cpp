// The selection operations: each rewrite of the selections as a table over a small level,
// the thinning direction kept in the command, the record bytes, and replay through the
// factory.
#include "document/commands/commandFactory.hpp"
#include "document/selection/selectionCommands.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/binaryStream.hpp"

namespace
{
// Runs the selection operations on small levels and compares the selected, hidden and locked sets,
// written as text, with the expected text. A table row fills the three sets, executes one command
// and reads all three back, so a change to a set that should stay alone fails too. Thinning
// depends on a process-wide direction toggle that a command reads when it is built, so tests that
// need a known direction set the toggle first. The last tests send the commands through the
// interpreter, where recording, replay, undo and redo must agree with the first run.
struct OperationCase
{
  const char *name;
  // As the cases show, 0 hides or unhides, 1 locks or unlocks, 2 selects all or nothing, 3 takes
  // over the hidden selection, 4 inverts, 5 thins and 6 drops triangles. These numbers are written
  // to records, so renumbering breaks saved streams.
  int32_t operation;
  bool flag;
  // One character stands for each point or face in index order: # is full weight, + is partial
  // weight and . is not selected. StripLevel gives 11 points and 4 faces, so the strings have
  // those lengths.
  const char *selected, *selectedFaces;
  const char *hidden, *hiddenFaces;
  // Points only: the test passes an empty face string for the locked set, and the locked results
  // expect no face.
  const char *locked;
  // What the three selections become, as SelText writes them.
  const char *expectSelected, *expectHidden, *expectLocked;
};

// Hiding also shrinks the selection: of points 0 to 3 only 0 and 1 become hidden, and the same two
// stay selected. In the invert row the partly selected point 1 ends unselected, because any weight
// counts as selected, while the untouched points get full weight. In the triangle row face 3 is
// dropped with points 4 to 9, and points 0 to 3 stay because quad 0 is still selected.
const OperationCase OperationCases[] = {
    // The points 2 and 3 stay visible: face 1, visible and not selected, uses them.
    {"hide keeps points of visible faces", 0, true, "####.......", "#...", "...........", "....", "...........",
     "##.........|#...", "##.........|#...", "...........|...."},
    {"unhide removes the selection from the hidden one", 0, false, "##.........", "#...", "####.......", "##..",
     "...........", "##.........|#...", "..##.......|.#..", "...........|...."},
    {"lock adds to the locked points", 1, true, "#.#........", "....", "...........", "....", ".#.........",
     "#.#........|....", "...........|....", "###........|...."},
    {"unlock takes them away", 1, false, "#.#........", "....", "...........", "....", "###........",
     "#.#........|....", "...........|....", ".#.........|...."},
    {"select all", 2, true, "...........", "....", "...........", "....", "...........", "###########|####",
     "...........|....", "...........|...."},
    {"deselect", 2, false, "#+#........", "##..", "...........", "....", "...........", "...........|....",
     "...........|....", "...........|...."},
    {"the hidden selection becomes current", 3, false, "#..........", "...#", "..##.......", ".#..",
     "...........", "..##.......|.#..", "..##.......|.#..", "...........|...."},
    {"invert gives full weights", 4, false, "#+.........", "#...", "...........", "....", "...........",
     "..#########|.###", "...........|....", "...........|...."},
    {"dropping triangles keeps points of selected quads", 6, true, "##########.", "#..#", "...........", "....",
     "...........", "####.......|#...", "...........|....", "...........|...."},
    {"an unknown operation changes nothing", 9, true, "#..........", "....", "...........", "....", "...........",
     "#..........|....", "...........|....", "...........|...."},
};

class SelOperationTable : public testing::TestWithParam<OperationCase>
{
};

// Execute returns 0 even for the unknown operation 9, so callers cannot use the result to detect a
// number that has no meaning.
TEST_P(SelOperationTable, RewritesTheSelectionsOfTheActiveLevel)
{
  const OperationCase &c = GetParam();
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  SetSel(*level.GetSelection(), c.selected, c.selectedFaces);
  SetSel(*level.GetHidden(), c.hidden, c.hiddenFaces);
  SetSel(*level.GetLocked(), c.locked, "");
  CISelOperation command(c.operation, c.flag);
  ASSERT_EQ(command.Execute(&model), 0);
  EXPECT_EQ(SelText(*level.GetSelection(), level), c.expectSelected);
  EXPECT_EQ(SelText(*level.GetHidden(), level), c.expectHidden);
  EXPECT_EQ(SelText(*level.GetLocked(), level), c.expectLocked);
}

INSTANTIATE_TEST_SUITE_P(Operations, SelOperationTable, testing::ValuesIn(OperationCases), CaseName());

// This holds for full weights only. A partial weight is lost on the first inversion: + becomes .
// and then #, so the starting text has no + in it.
TEST(SelOperation, InvertTwiceRestoresAFullWeightSelection)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  SetSel(*level.GetSelection(), "#.#.#......", "#..#");
  std::string before = SelText(*level.GetSelection(), level);
  CISelOperation invert(4, false);
  ASSERT_EQ(invert.Execute(&model), 0);
  ASSERT_EQ(invert.Execute(&model), 0);
  EXPECT_EQ(SelText(*level.GetSelection(), level), before);
}

// The face part after the bar is empty, so the point weights cannot come from walking faces here.
TEST(SelOperation, SelectAllOnALevelWithoutFacesSelectsEveryPoint)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {});
  ASSERT_EQ(CISelOperation(2, true).Execute(&model), 0);
  EXPECT_EQ(SelText(*level.GetSelection(), level), "###|");
}

// LODObjectEmpty leaves the model without a level to work on, which must give -1 rather than a
// null access.
TEST(SelOperation, WithoutAnActiveLevelExecuteFails)
{
  LODObject model(0);
  model.LODObjectEmpty();
  EXPECT_EQ(CISelOperation(2, true).Execute(&model), -1);
}

// Thinning the ring: each walk drops the last face it meets, so the direction shows.
TEST(SelOperation, ThinningAlternatesItsDirectionAndKeepsItInTheCommand)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  RingLevel(level);
  SetSel(*level.GetSelection(), "######", "...");
  // Copied before any thinning, so that later runs start from the same selection and not from a
  // thinned one.
  LODObject start(model);

  // Each thinning command built takes the current direction and flips it for the next. With the
  // toggle at true, the first command walks forward and the second backward, so swapping the two
  // declarations would swap the expected results.
  SetThinDirection(true);
  CISelOperation forward(5, true);
  CISelOperation backward(5, true);
  EXPECT_TRUE(forward.WalksForward());
  EXPECT_FALSE(backward.WalksForward());

  ASSERT_EQ(forward.Execute(&model), 0);
  std::string forwardResult = SelText(*level.GetSelection(), level);
  EXPECT_EQ(forwardResult, "######|##.");
  // The same command on the same state gives the same result, however often it runs.
  LODObject again(start);
  ASSERT_EQ(forward.Execute(&again), 0);
  EXPECT_EQ(SelText(*again.Active()->GetSelection(), *again.Active()), forwardResult);

  LODObject other(start);
  ASSERT_EQ(backward.Execute(&other), 0);
  EXPECT_EQ(SelText(*other.Active()->GetSelection(), *other.Active()), "######|.##");
}

// Four little-endian bytes hold the signed operation, so -2 is FE FF FF FF, and one byte holds the
// flag. Save does not write the command id. The explicit length of 5 is needed because the text
// contains zero bytes.
TEST(SelOperation, TheRecordIsTheOperationAndTheFlagByte)
{
  std::ostringstream out(std::ios::binary);
  CISelOperation(-2, true).Save(out);
  EXPECT_EQ(out.str(), std::string("\xFE\xFF\xFF\xFF\x01", 5));
  std::ostringstream out2(std::ios::binary);
  CISelOperation(4, false).Save(out2);
  EXPECT_EQ(out2.str(), std::string("\x04\x00\x00\x00\x00", 5));
}

TEST(SelOperation, MenuCommandsLeaveTheModelUnmarkedAndLoadedOnesMarkIt)
{
  RegisterSelectionCommands();
  // The third argument decides whether the model is marked as changed. It is not part of the
  // record, so a command read back from a stream always marks the model.
  CISelOperation menu(2, true, false);
  EXPECT_FALSE(menu.MarksModelChanged());
  // The id 11 comes first, then operation 2 and the flag, 9 bytes in all. The factory finds the id
  // only after RegisterSelectionCommands has run.
  std::istringstream in(std::string("\x0B\x00\x00\x00\x02\x00\x00\x00\x01", 9), std::ios::binary);
  std::unique_ptr<CICommand> loaded(CreateCommandFromStream(in));
  ASSERT_TRUE(loaded);
  auto *op = dynamic_cast<CISelOperation *>(loaded.get());
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetOperation(), 2);
  EXPECT_TRUE(op->GetFlag());
  EXPECT_TRUE(op->MarksModelChanged());
  std::istringstream cut(std::string("\x0B\x00\x00\x00\x02\x00\x00\x00", 8), std::ios::binary);
  std::unique_ptr<CICommand> none;
  int32_t id;
  EXPECT_EQ(ReadCommand(cut, none, id), CommandRead::Damaged) << "the flag byte is missing";
}

// A selection command stays out of recordings and leaves the model unmarked. It merges with
// another of its own kind but not with a CISelOperation, although both change the selection.
TEST(SelectCommand, ReplacesTheSelectionAndSupersedesSelectionSteps)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  SetSel(*level.GetSelection(), "#..........", "#...");
  Selection wanted(&level);
  SetSel(wanted, "..+#.......", ".#..");
  CISelect select(wanted);
  EXPECT_FALSE(select.IsRecordable());
  EXPECT_FALSE(select.MarksModelChanged());
  ASSERT_EQ(select.Execute(&model), 0);
  EXPECT_EQ(SelText(*level.GetSelection(), level), "..+#.......|.#..");
  CISelOperation other(2, true);
  EXPECT_TRUE(select.CanMergeWith(&select));
  EXPECT_FALSE(select.CanMergeWith(&other));
}

// Through the interpreter: recording, the factory and a replay give the same model, and
// undo and redo of a thinning give the same thinning.
class SelOperationHistory : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterSelectionCommands();
    model.LODObjectEmpty();
    model.InsertLevel(new ObjectData, 0);
    StripLevel(*model.Active());
    // Must come after the level is built, so that the history starts from this model and not from
    // the one the base fixture made.
    interp.Reset(&model);
  }
};

TEST_F(SelOperationHistory, EveryOperationSavesAndReplaysToTheSameModel)
{
  LODObject start(model);
  SetThinDirection(true);
  auto stream = std::make_unique<std::ostringstream>(std::ios::binary);
  std::ostringstream *recorded = stream.get();
  interp.SetRecordStream(std::move(stream));
  // Set directly and not by a command, so the recording knows nothing of it and the replay has to
  // set it again.
  SetSel(*model.Active()->GetSelection(), "####.......", "#...");
  ASSERT_EQ(Action("Hide", {new CISelOperation(0, true, false)}), 0);
  ASSERT_EQ(Action("Lock", {new CISelOperation(1, true, false)}), 0);
  ASSERT_EQ(Action("All", {new CISelOperation(2, true, false)}), 0);
  ASSERT_EQ(Action("Invert", {new CISelOperation(4, false, false)}), 0);
  ASSERT_EQ(Action("Hidden", {new CISelOperation(3, false)}), 0);
  ASSERT_EQ(Action("Thin", {new CISelOperation(5, true)}), 0);
  ASSERT_EQ(Action("Triangles", {new CISelOperation(6, true)}), 0);
  std::string result = ModelBytes(model);
  // StopRecording hands back the stream the interpreter owned. The cast relies on it being the
  // ostringstream passed in above, and str() copies the bytes before the stream is destroyed.
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  (void)recorded;
  EXPECT_EQ(bytes.size(), 7u * 9u) << "seven records of id, operation and flag";

  // The replay starts from the same selection the recording started from.
  SetSel(*start.Active()->GetSelection(), "####.......", "#...");
  LODObject replay(start);
  interp.Reset(&replay);
  // The record holds no direction, so a loaded thinning takes it from the toggle. Setting the same
  // start value makes the replay walk the way the recorded command did.
  SetThinDirection(true);
  std::istringstream in(bytes, std::ios::binary);
  ASSERT_EQ(interp.PlayActionStream(in), 0);
  EXPECT_EQ(ModelBytes(replay), result);
  // The replay model is a local that dies with this test, while the interpreter belongs to the
  // fixture, so it is pointed back at the longer-lived model.
  interp.Reset(&model);
}

TEST_F(SelOperationHistory, UndoAndRedoRepeatTheSameThinning)
{
  model.LODObjectEmpty();
  model.InsertLevel(new ObjectData, 0);
  ObjectData &level = *model.Active();
  RingLevel(level);
  SetSel(*level.GetSelection(), "######", "...");
  interp.Reset(&model);
  ASSERT_EQ(Action("Thin", {new CISelOperation(5, true)}), 0);
  std::string thinned = ModelBytes(model);
  // Other thinnings flip the process-wide toggle meanwhile.
  CISelOperation flip1(5, true), flip2(5, true), flip3(5, true);
  // A later step to take back: the first Undo must return to the thinned state, the second removes
  // the thinning, and Redo must produce the same bytes again.
  ASSERT_EQ(Action("Other", {new CISelOperation(2, true)}), 0);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), thinned);
  ASSERT_EQ(interp.Undo(), 0);
  ASSERT_EQ(interp.Redo(), 0);
  EXPECT_EQ(ModelBytes(model), thinned);
}
} // namespace
