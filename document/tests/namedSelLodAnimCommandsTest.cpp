// The named selection, level and animation phase commands of the side bars, and the
// selections the document's handlers build: their records through the factory and a
// replay, the normalize groups, the rules of new names and resolutions, the operators of
// the selection store, Find Flags, more than three weights and the multiple pin cull.
#include "document/commands/commandFactory.hpp"
#include "document/handlers/editingCommands.hpp"
#include "document/handlers/selectionTools.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// An RTM animation of one bone "b" over every point: frames at 0 and 1, the second moved
// by (0, 0, 2).
std::string RtmFile()
{
  // The header is the eight-character signature, a vector of three zero floats, the number of
  // frames (2) and the number of bones (1). The counts must match the names and frames written
  // below.
  std::string bytes = "RTM_0101" + LeF32(0) + LeF32(0) + LeF32(0) + Le32(2) + Le32(1);
  // Names fill a fixed field of 32 bytes, here one letter and 31 zeros.
  auto name = [] { return std::string("b") + std::string(31, '\0'); };
  bytes += name();
  for (float z : {0.0f, 2.0f})
  {
    // The frame's time comes from its shift, 0 / 2 = 0 and 2 / 2 = 1, and the bone's name is
    // repeated before its matrix.
    bytes += LeF32(z / 2) + name();
    // Twelve floats make the matrix: the three axes of the identity, then the translation (0, 0,
    // z).
    for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, z}) bytes += LeF32(v);
  }
  return bytes;
}

// The tests work on the strip with all its points in the named selection "b", the name of the bone
// in RtmFile, so an import moves the whole level. The editing commands are registered so that
// CreateCommandFromStream can turn their records back into commands, and the interpreter is reset
// last, which makes this level the base for undo and rollback.
class NamedSelLodAnimCommands : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterEditingCommands();
    ObjectData &level = *model.Active();
    level = ObjectData();
    StripLevel(level);
    // SelectAll can cover only the points that exist, so this follows StripLevel.
    Selection all(&level);
    all.SelectAll();
    level.SaveNamedSel("b", &all);
    interp.Reset(&model);
  }
  ObjectData &Level() { return *model.Active(); }
};
} // namespace

TEST_F(NamedSelLodAnimCommands, EveryRecordableCommandSavesAndReplaysToTheSameModel)
{
  std::string rtm = TempFileName("walk.rtm");
  WriteWholeFile(rtm, RtmFile());
  SetSel(*Level().GetSelection(), "##", "#");
  // The replay starts from this copy, so it is taken after the direct change of the current
  // selection and before the first recorded command.
  LODObject start(model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  ASSERT_EQ(Action("Save selection", {new CISaveSelection("left")}), 0);
  ASSERT_EQ(Action("Rename", {new CIRenameNamedSel("left", "right")}), 0);
  // "gone" is saved only to be deleted by the next action, so both records are in the stream while
  // the result lacks the name.
  ASSERT_EQ(Action("Save selection", {new CISaveSelection("gone")}), 0);
  ASSERT_EQ(Action("Delete", {new CIDeleteSelection("gone")}), 0);
  ASSERT_EQ(Action("Delete empty selections", {new ISelDelEmpty}), 0);
  ASSERT_EQ(Action("Import", {new CIFromMatrices(rtm, false)}), 0);
  CISoftenSelected::Values soften;
  soften.x = 0.5f;
  ASSERT_EQ(Action("Soften", {new CISoftenSelected(soften)}), 0);
  ASSERT_EQ(Action("Add LOD", {new CILodInsert(2, 0)}), 0);
  // The new resolution comes first and the old one second: level 2 becomes 3, as the check of
  // Resolution(1) below confirms.
  ASSERT_EQ(Action("Change LOD", {new CILodChange(3, 2)}), 0);
  // Level 5 is added and removed again, which leaves two levels, 0 and 3.
  ASSERT_EQ(Action("Add LOD", {new CILodInsert(5, -999999)}), 0);
  ASSERT_EQ(Action("Remove LOD", {new CILodDelete(5)}), 0);
  // Level 0 becomes active again, so the new point and the checks through Level() concern the
  // level that holds the selections and phases.
  ASSERT_EQ(Action("Edit LOD", {new CILodSetActive(0)}), 0);
  ASSERT_EQ(Action("New Point", {new CIInsertPoint(1, 2, 3)}), 0);
  std::string result = ModelBytes(model);
  // The stream that comes back is the ostringstream handed over above, hence the cast; its bytes
  // are copied out within this expression.
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  // A record is a four-byte id and then the command's data, here a name with its closing zero: 4 +
  // 4 + 1 = 9 bytes.
  EXPECT_EQ(bytes.substr(0, 9), Le32(9) + "left" + std::string(1, '\0'));
  // The second record takes 4 + 5 + 6 = 15 bytes. The length 11 is given because a string built
  // from the bare literal would end at the zero after "left".
  EXPECT_EQ(bytes.substr(9, 15), Le32(8) + std::string("left\0right\0", 11));
  EXPECT_EQ(model.NLevels(), 2);
  EXPECT_EQ(model.Resolution(1), 3);
  EXPECT_EQ(model.ActiveIndex(), 0);
  EXPECT_EQ(Level().FindNamedSel("gone"), -1);
  EXPECT_GE(Level().FindNamedSel("right"), 0);
  EXPECT_EQ(Level().NAnimations(), 3) << "the rest pose and the two frames";
  ExpectReplay(start, bytes, result);
  // The import's record holds the path and not the frames, so the file may go only after
  // ExpectReplay has run.
  Platform::RemoveFileAt(rtm.c_str());
}

TEST_F(NamedSelLodAnimCommands, SavingOverANameFailsRenamingOntoAnotherSaysSo)
{
  EXPECT_NE(Action("Save selection", {new CISaveSelection("b")}), 0) << "the name is taken";
  ASSERT_EQ(Action("Save selection", {new CISaveSelection("c")}), 0);
  EXPECT_EQ(Action("Rename", {new CIRenameNamedSel("c", "b")}), -1);
  // Just one message after two failures: the refused save shows none, and only the rename explains
  // itself to the user.
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Selection \"b\" is already exist. Type another name.");
  EXPECT_NE(Action("Delete", {new CIDeleteSelection("nobody")}), 0);
  // Of the four actions only the save of "c" succeeded, and failed ones leave no step.
  EXPECT_EQ(interp.GetStepCount(), 1);
}

TEST_F(NamedSelLodAnimCommands, SetProxyMarksThePointsAndItsReplayOnlyRenames)
{
  Selection first(&Level());
  // Points 0 and 2 are in the selection and point 1 is not, which gives the flag checks below one
  // point of each kind.
  SetSel(first, "#.#", "");
  Level().SaveNamedSel("tri", &first);
  CISetProxy proxy("tri", "proxy:box.01");
  ASSERT_EQ(proxy.Execute(&model), 0);
  EXPECT_EQ(Level().Point(0).flags & PointProxy, PointProxy);
  EXPECT_EQ(Level().Point(1).flags & PointProxy, 0u);
  std::ostringstream out(std::ios::binary);
  // Save writes only the data, so the id is put in front by hand to make a whole record that the
  // factory can read.
  ModelIo::PutU32(out, uint32_t(proxy.GetMacroTypeId()));
  proxy.Save(out);
  // The id 8 is the one that the rename command writes, and the data has the same form: 4 bytes
  // for the old name and 13 for the new one, zeros included.
  EXPECT_EQ(out.str(), Le32(8) + std::string("tri\0proxy:box.01\0", 17));
  std::istringstream in(out.str(), std::ios::binary);
  std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
  // Since the id is shared, the factory makes a plain rename. A replay therefore gives the
  // selection its new name but does not set PointProxy on the points.
  ASSERT_NE(dynamic_cast<CIRenameNamedSel *>(read.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CISetProxy *>(read.get()), nullptr);
}

TEST(NamedSelectionRules, NewNamesAndProxyNamesTakeTheFirstFreeNumber)
{
  ObjectData level;
  // The wanted name is used as it stands while it is free; numbers start only once it is taken.
  EXPECT_EQ(NewSelectionName(level, "New Selection"), "New Selection");
  level.SaveNamedSel("New Selection");
  level.SaveNamedSel("New Selection 1");
  EXPECT_EQ(NewSelectionName(level, "New Selection"), "New Selection 2");
  // The number is padded to two digits and grows when it needs more, so 7 gives "07" and 123 stays
  // whole.
  EXPECT_EQ(ProxyName("proxy:", "door", 7), "proxy:door.07");
  EXPECT_EQ(ProxyName("proxy:", "door", 123), "proxy:door.123");
  EXPECT_EQ(FirstFreeProxyName(level, "proxy:", "door"), "proxy:door.01");
  level.SaveNamedSel("proxy:door.01");
  level.SaveNamedSel("proxy:door.03");
  // With 01 and 03 taken the gap is filled: the result is 02, not one past the highest number.
  EXPECT_EQ(FirstFreeProxyName(level, "proxy:", "door"), "proxy:door.02");
}

TEST(NormalizeGroups, TheOthersShareWhatTheRedefinedOneLeaves)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  level.ReservePoints(3);
  // Saves the weights, one per point, under a name and returns the slot the selection got, which
  // is also its index in GroupMembers.
  auto save = [&](const char *name, std::vector<uint8_t> weights) {
    Selection sel(&level);
    sel.Validate();
    for (size_t i = 0; i < weights.size(); ++i) sel.SetWeightRaw(int32_t(i), weights[i]);
    level.SaveNamedSel(name, &sel);
    return level.FindNamedSel(name);
  };
  // Each of the three points is a case of its own. The redefined selection r holds 55, 255 and 100
  // there, which leaves 200, 0 and 155 of the full 255 to a and b.
  int32_t r = save("r", {55, 255, 100}), a = save("a", {0, 40, 30}), b = save("b", {0, 10, 120}),
          outside = save("x", {7, 7, 7});
  GroupMembers members{};
  members[r] = members[a] = members[b] = 1;
  members[2047] = 1; // a member slot that holds no selection
  // The first argument is the slot whose weights stay as they are; the other members are fitted
  // around it.
  CINormalizeSelections normalize(r, members);
  EXPECT_FALSE(normalize.IsRecordable());
  ASSERT_EQ(normalize.Execute(&model), 0);
  const NamedSelection &sa = *level.GetNamedSel(a), &sb = *level.GetNamedSel(b);
  // 255 - 55 = 200 is left, and a and b are both 0 here, so there is no proportion to go by and
  // each gets 100.
  EXPECT_EQ(sa.PointWeight(0), 100) << "all 0: equal shares";
  EXPECT_EQ(sb.PointWeight(0), 100);
  // r already takes the full 255, so the old weights 40 and 10 both fall to 0.
  EXPECT_EQ(sa.PointWeight(1), 0) << "nothing left to share";
  EXPECT_EQ(sb.PointWeight(1), 0);
  EXPECT_EQ(sa.PointWeight(2) + sb.PointWeight(2) + 100, 255) << "shares in proportion";
  // 155 is left for old weights of 30 and 120, so a gets 155 * 30 / 150 = 31 and b the remaining
  // 124.
  EXPECT_EQ(sa.PointWeight(2), 31);
  EXPECT_EQ(level.GetNamedSel(outside)->PointWeight(0), 7) << "a selection outside the group";
  EXPECT_EQ(CINormalizeSelections(1999, members).Execute(&model), 0) << "an empty slot changes nothing";
}

TEST(NormalizeGroups, AFifthLevelTakesTheGroupsInTurn)
{
  CSelectionGroup groups;
  // Four keys take up all the groups, so the next Add has to take one over.
  for (float key : {0.0f, 1.0f, 2.0f, 3.0f}) groups.Add(key);
  // A mark in group 1, to show below that the group's members are cleared when another key takes
  // it.
  groups.Members(1)[5] = 1;
  EXPECT_EQ(groups.Find(1.0f), 1);
  EXPECT_EQ(groups.Add(4.0f), 0) << "the counter starts at group 0";
  EXPECT_EQ(groups.Add(5.0f), 1);
  EXPECT_EQ(groups.Members(1)[5], 0) << "a group taken over starts empty";
  // Key 0 lost its group to key 4, so it is no longer found.
  EXPECT_EQ(groups.Find(0.0f), -1);
  groups.Remove(2.0f);
  // A removed key leaves -1 behind, which marks the group as free for the next Add.
  EXPECT_EQ(groups.Key(2), -1.0f);
  EXPECT_EQ(groups.Add(6.0f), 2) << "a free group first";
  groups.Reset();
  EXPECT_EQ(groups.Counter(), 0);
  EXPECT_EQ(groups.Find(6.0f), -1);
}

// ---------------------------------------------------------------------------------------
// Levels.

TEST(LodRules, NewAndDuplicateTakeTheNextNumberOfTheirRange)
{
  LODObject model(0);
  model.AddLevel(ObjectData(), 1);
  model.AddLevel(ObjectData(), 2.5f);
  // The highest level of the range counts, with its fraction: 2.5 + 1 = 3.5.
  EXPECT_EQ(NewLodResolution(model, -999999), 3.5f);
  LODObject shadows(10000);
  shadows.AddLevel(ObjectData(), 10002);
  // The number follows the highest level, 10002, and the gap at 10001 is not filled.
  EXPECT_EQ(NewLodResolution(shadows, 10000), 10003.0f);
  LODObject next(10000);
  next.AddLevel(ObjectData(), 10001);
  EXPECT_EQ(NewLodResolution(next, 10000), 10002.0f);
  LODObject far(0);
  far.AddLevel(ObjectData(), LODObject::GeometryResolution);
  EXPECT_EQ(NewLodResolution(far, -999999), 1.0f) << "1e13 lies far outside the window";
  // The levels 10000 and 10002 of this model lie in another range and do not count, and the answer
  // is 20001, not 30001.
  EXPECT_EQ(NewLodResolution(shadows, 30000), 20001.0f) << "30000 belongs to the edit range";
}

TEST(LodCommands, DuplicateCopiesDeleteRefusesTheLastAndSetActiveMerges)
{
  LODObject model(10000);
  model.Active()->ReservePoints(4);
  model.AddLevel(ObjectData(), 10002);
  // The first argument is the new level's resolution, 10002 + 1 = 10003, and the second the level
  // to copy. The new level also becomes the active one, which the next two checks rely on.
  ASSERT_EQ(CILodInsert(NewLodResolution(model, 10000), 10000).Execute(&model), 0);
  EXPECT_EQ(model.Resolution(model.ActiveIndex()), 10003.0f);
  EXPECT_EQ(model.Active()->NPoints(), 4) << "a copy of 10000";
  // The two refusals have different results: -1 for a resolution that no level has, and 1 for the
  // only level left.
  EXPECT_EQ(CILodDelete(7).Execute(&model), -1);
  LODObject single(0);
  EXPECT_EQ(CILodDelete(0).Execute(&single), 1);
  CILodSetActive first(0), second(10002);
  // Two switches of the active level can merge though they name different levels; with no command
  // before it there is nothing to merge with.
  EXPECT_TRUE(second.CanMergeWith(&first));
  EXPECT_FALSE(second.CanMergeWith(nullptr));
  EXPECT_FALSE(first.MarksModelChanged());
  // Index 1 is the level 10002, between 10000 and the new 10003. It gets one phase, so that
  // activating it has a phase to switch to.
  ObjectData &phased = *model.Level(1);
  AnimationPhase phase(&phased);
  phase.SetTime(0);
  phased.AddAnimation(phase);
  ASSERT_EQ(CILodSetActive(10002).Execute(&model), 0);
  EXPECT_EQ(model.ActiveIndex(), 1);
  EXPECT_EQ(phased.CurrentAnimation(), 0) << "switched to its first phase";
  // Three levels are there already, so 31 more fill the stack, and the insert below must then
  // fail.
  for (int32_t i = 0; i < 31; ++i) model.AddLevel(ObjectData(), float(i));
  EXPECT_EQ(CILodInsert(99, -1).Execute(&model), 1) << "a full stack";
}

// ---------------------------------------------------------------------------------------
// Animation phases.

TEST_F(NamedSelLodAnimCommands, NewPhaseStartsAtZeroAndFollowsTheLastTime)
{
  // The first argument picks the operation (33041 adds a phase, 33042 deletes one, 33043 changes a
  // time) and the second is the index of a phase, not its time.
  ASSERT_EQ(Action("New", {new CIAnimSimple(33041, 0)}), 0);
  ASSERT_EQ(Level().NAnimations(), 1);
  EXPECT_EQ(Level().GetAnimation(0)->GetTime(), 0.0f) << "not a tiny negative number";
  ASSERT_EQ(Action("Rename", {new CIAnimSimple(33043, 0, 0.3f)}), 0);
  ASSERT_EQ(Action("New", {new CIAnimSimple(33041, 0)}), 0);
  ASSERT_EQ(Action("New", {new CIAnimSimple(33041, 0)}), 0);
  ASSERT_EQ(Level().NAnimations(), 3);
  // The phase added after the one at 0.3 comes a tenth later. The comparison allows for rounding,
  // since neither value is exact in a float.
  EXPECT_FLOAT_EQ(Level().GetAnimation(1)->GetTime(), 0.4f);
  // 0.4 belongs to phase 1, and two phases may not share a time, so phase 0 keeps 0.3.
  EXPECT_NE(Action("Rename", {new CIAnimSimple(33043, 0, 0.4f)}), 0) << "the time is taken";
  EXPECT_FLOAT_EQ(Level().GetAnimation(0)->GetTime(), 0.3f);
  EXPECT_NE(Action("Delete", {new CIAnimSimple(33042, 9, 0)}), 0) << "no such phase";
  // An operation the command does not know gives -1.
  EXPECT_EQ(Action("What", {new CIAnimSimple(12345, 0)}), -1);
}

TEST_F(NamedSelLodAnimCommands, RedefineStoresTheCurrentPointsInThePhase)
{
  ASSERT_EQ(Action("New", {new CIAnimSimple(33041, 0)}), 0);
  // The point is moved after the phase was made, so the phase still holds the old position until
  // it is redefined.
  Level().Point(0).SetPosition(Vector3P(7, 7, 7));
  ASSERT_EQ(Action("Redefine Animation", {new CIAnimSimple(33044, 0, 0)}), 0);
  EXPECT_EQ((*Level().GetAnimation(0))[0], Vector3P(7, 7, 7));
}

TEST_F(NamedSelLodAnimCommands, TheStepIsMeasuredOnTheChosenCentreAndPutBack)
{
  ObjectData &level = Level();
  // The same pose three times, raised by 0, 2 and 4 in z, so the animation moves 4 units over the
  // time from 0 to 1.
  for (float t : {0.0f, 0.5f, 1.0f})
  {
    AnimationPhase phase(&level);
    // Redefine fills the phase with the level's points; the shift has to come after it or it would
    // be overwritten.
    phase.Redefine(&level);
    for (Vector3P &p : phase.Values()) p.z += 4 * t;
    phase.SetTime(t);
    level.AddAnimation(phase);
  }
  // The step is measured on the selection "b", which holds every point, and is then taken out of
  // each phase in proportion to its time.
  ASSERT_EQ(Action("Neutralize Step", {new CIAnimSimple(33054, 0, 0, "b")}), 0);
  ASSERT_NE(level.GetNamedProp("Step"), nullptr);
  // The measured step is kept in the level as a text property with six decimals, which is where
  // Insert Step finds it later.
  EXPECT_STREQ(level.GetNamedProp("Step"), "4.000000");
  // The phase at time 1 stood at z = 4 and loses 4 * 1, which puts it back at 0.
  EXPECT_FLOAT_EQ((*level.GetAnimation(2))[0].z, 0);
  ASSERT_EQ(Action("Insert Step", {new CIAnimSimple(33056, 0)}), 0);
  EXPECT_FLOAT_EQ((*level.GetAnimation(2))[0].z, 4);
  // The property goes once the step is back in the phases.
  EXPECT_EQ(level.GetNamedProp("Step"), nullptr);
}

TEST_F(NamedSelLodAnimCommands, PasteOverTheSelectionMovesByTheWeight)
{
  ObjectData &level = Level();
  AnimationPhase phase(&level);
  phase.Redefine(&level);
  level.AddAnimation(phase);
  auto source = std::make_unique<ObjectData>(level);
  // With every source point at z = 255 and the strip at z = 0, the pasted z equals the point's
  // weight: 0 + 255 * 128 / 255 = 128.
  for (int32_t i = 0; i < source->NPoints(); ++i) source->Point(i).SetPosition(Vector3P(0, 0, 255));
  level.GetSelection()->SetPointWeight(0, 128);
  // A copy by value, taken before the paste changes the phase.
  Vector3P before = (*level.GetAnimation(0))[1];
  ASSERT_EQ(Action("Paste", {new CIPasteAnimationOverSel(std::move(source), 0)}), 0);
  EXPECT_FLOAT_EQ((*level.GetAnimation(0))[0].z, 128) << "128/255 of the way to 255";
  EXPECT_EQ((*level.GetAnimation(0))[1], before) << "weight 0 keeps the phase position";
  EXPECT_EQ(level.CurrentAnimation(), 0);
  auto whole = std::make_unique<ObjectData>(level);
  whole->Point(3).SetPosition(Vector3P(1, 2, 3));
  // This paste ignores the selection: point 3 has weight 0 and still takes the source position.
  ASSERT_EQ(Action("Paste", {new CIPasteAnimation(std::move(whole), 0)}), 0);
  EXPECT_EQ((*level.GetAnimation(0))[3], Vector3P(1, 2, 3));
  // The source has no points and the level has just one phase, so there is no index 4 to paste
  // into.
  EXPECT_NE(Action("Paste", {new CIPasteAnimation(std::make_unique<ObjectData>(), 4)}), 0);
}

TEST_F(NamedSelLodAnimCommands, UseAnimationMergesAndRefusesAMissingPhase)
{
  CIUseAnimation first(0), second(1);
  EXPECT_TRUE(second.CanMergeWith(&first));
  EXPECT_FALSE(first.MarksModelChanged());
  // The strip has no phases at all, so index 3 cannot be shown.
  EXPECT_NE(Action("Use", {new CIUseAnimation(3)}), 0);
}

TEST_F(NamedSelLodAnimCommands, FromMatricesKeepsTheFileAndAMissingFileRollsBack)
{
  std::string path = TempFileName("once.rtm");
  WriteWholeFile(path, RtmFile());
  ASSERT_EQ(Action("Import", {new CIFromMatrices(path, true)}), 0);
  std::string imported = ModelBytes(model);
  // The file is removed before the undo. Undoing the later New runs the import step again, which
  // can succeed only with frames the command kept from its first run.
  Platform::RemoveFileAt(path.c_str());
  ASSERT_EQ(Action("New", {new CIAnimSimple(33041, 0)}), 0);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), imported) << "the undo replayed the import from memory";

  std::string before = ModelBytes(model);
  // A new command with the same path has nothing in memory, so it must read the file and fails.
  EXPECT_NE(Action("Import", {new CIFromMatrices(path, false)}), 0);
  EXPECT_EQ(ModelBytes(model), before) << "the failed import is rolled back";

  // A 300-character path keeps 259 and the next record is read whole.
  std::string longPath(300, 'p');
  // The record is the id 20, a byte for the all-levels flag and the path with its closing zero.
  // The 41 after it is the next record's id, which comes out right only if all 300 characters were
  // consumed and not just the 259 kept.
  std::string bytes = Le32(20) + std::string(1, '\1') + longPath + std::string(1, '\0') + Le32(41);
  std::istringstream in(bytes, std::ios::binary);
  std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<CIFromMatrices &>(*read).GetPath(), std::string(259, 'p'));
  EXPECT_TRUE(static_cast<CIFromMatrices &>(*read).AllLevels());
  std::unique_ptr<CICommand> next(CreateCommandFromStream(in));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetMacroTypeId(), 41);
}

TEST(SoftenRecord, HoldsNineteenBytes)
{
  RegisterEditingCommands();
  CISoftenSelected::Values v{0.25f, 0.5f, 0.75f, 2, 1, 0, 1};
  std::ostringstream out(std::ios::binary);
  CISoftenSelected(v).Save(out);
  // Four floats of 4 bytes and three flags of 1 byte make 19. The length 3 is given because the
  // middle flag is a zero byte, which would end the literal.
  EXPECT_EQ(out.str(), LeF32(0.25f) + LeF32(0.5f) + LeF32(0.75f) + LeF32(2) + std::string("\1\0\1", 3));
}

// ---------------------------------------------------------------------------------------
// The selections of the document's handlers.

TEST(SelectionStore, OperatorsCombineWeightByWeight)
{
  ObjectData level;
  StripLevel(level);
  // Both selections have the same owner, which SameSelection asks for besides equal contents.
  Selection store(&level), current(&level);
  SetSel(store, "##.", "#.");
  SetSel(current, ".##", "##");
  Selection s = store;
  ApplyStoreOperator(33830, s, current);
  EXPECT_TRUE(SameSelection(s, store)) << "Recall";
  ApplyStoreOperator(33831, s, current);
  EXPECT_TRUE(SameSelection(s, current)) << "Copy";
  s = store;
  // What just one of the two holds remains: points "##." and ".##" give "#.#", and faces "#." and
  // "##" give ".#".
  ApplyStoreOperator(33835, s, current);
  EXPECT_EQ(SelText(s, level).substr(0, 3), "#.#");
  // The text has 11 points and the bar in front of the faces, so the faces start at character 12.
  EXPECT_EQ(SelText(s, level).substr(12, 2), ".#");
  s = current;
  ApplyStoreOperator(33835, s, current);
  EXPECT_TRUE(s.IsEmpty()) << "the complement of the intersection of equals";
  Selection other(nullptr);
  EXPECT_FALSE(SameSelection(other, current)) << "another owner";
}

TEST(FindFlags, ReadsHexSkippingOtherCharactersAndIgnoresColourGroupsOnFaces)
{
  EXPECT_EQ(ParseFlagsHex("2000 0000"), 0x20000000u);
  EXPECT_EQ(ParseFlagsHex("20000000"), 0x20000000u);
  // The 'x' is skipped like a space, the leading 0 adds nothing, and both cases of the letters
  // count: the result is 0xFF.
  EXPECT_EQ(ParseFlagsHex("0xfF"), 0xFFu);
  EXPECT_EQ(ParseFlagsHex(""), 0u);
  ObjectData level;
  StripLevel(level);
  // The extra bits 0x3000 are ignored on face 0, so it matches. The extra bit 1 of face 2 counts,
  // and so do the bits 0x3000 on point 1, so those two do not match.
  level.Face(0).flags = 0x20003000;
  level.Face(1).flags = 0x20000000;
  level.Face(2).flags = 0x20000001;
  level.Point(0).flags = 0x20000000;
  level.Point(1).flags = 0x20003000;
  Selection out(nullptr);
  SelectByFlags(level, 0x20000000, out);
  EXPECT_EQ(SelText(out, level), "#..........|##..");
}

TEST(MoreThanThreeWeights, LooksOnlyAtSelectedPoints)
{
  ObjectData level;
  StripLevel(level);
  for (const char *name : {"a", "b", "c", "d"})
  {
    Selection sel(&level);
    // Point 0 is in all four selections and point 1 in the first three only, one on each side of
    // the limit.
    SetSel(sel, name[0] == 'd' ? "#" : "##", "");
    level.SaveNamedSel(name, &sel);
  }
  Selection out(nullptr);
  EXPECT_FALSE(SelectPointsInManySelections(level, out)) << "nothing selected";
  SetSel(*level.GetSelection(), "##", "");
  ASSERT_TRUE(SelectPointsInManySelections(level, out));
  EXPECT_EQ(SelText(out, level).substr(0, 2), "#.") << "point 1 is in three only";
}

TEST(MultiplePinCull, IntersectsThePinCullsAndLeavesTheLevel)
{
  ObjectData level;
  StripLevel(level);
  Selection pins(&level);
  SetSel(pins, "#.#", "");
  level.SaveNamedSel("pins", &pins);
  // The current selection is set to something known, so a cull that wrote into the level itself
  // would be noticed.
  SetSel(*level.GetSelection(), "#", "");
  std::string before = SelText(*level.GetSelection(), level);
  Selection out(nullptr);
  ASSERT_TRUE(MultiplePinCull(level, "pins", out));
  EXPECT_EQ(SelText(*level.GetSelection(), level), before) << "the current selection stays";
  // PinCull leaves its result in the level's own selection, so each of the two pins gets a copy of
  // the level.
  ObjectData one(level), two(level);
  one.PinCull(level.Point(0).Position());
  two.PinCull(level.Point(2).Position());
  Selection expected = *one.GetSelection();
  expected &= *two.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f) EXPECT_EQ(out.FaceSelected(f), expected.FaceSelected(f)) << f;
  // A name that does not exist is a failure, while a selection without points succeeds with an
  // empty result.
  EXPECT_FALSE(MultiplePinCull(level, "none", out));
  Selection empty(&level);
  level.SaveNamedSel("empty", &empty);
  ASSERT_TRUE(MultiplePinCull(level, "empty", out));
  EXPECT_TRUE(out.IsEmpty());
}
