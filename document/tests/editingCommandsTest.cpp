// The document's editing commands: the face order and the selections that follow it,
// merging a level, a model and near points, the selection stored with the local axis;
// every recordable one through its record, the factory and a replay, and every one twice
// from the same state.
#include "document/commands/commandFactory.hpp"
#include "document/handlers/editingCommands.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/proxy.hpp"
#include "model/uvSet.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Four separate triangles, faces 0-3, each with its own three points; face f's texture is
// names[f] and its first u is f, so that a face can be recognised wherever it lands.
void FourFaces(ObjectData &level, const std::vector<const char *> &names)
{
  // The level must start empty: only then does face f own points 3f to 3f + 2, which the vertex
  // checks of the callers count on.
  for (int32_t f = 0; f < int32_t(names.size()); ++f)
  {
    int32_t p = level.ReservePoints(3);
    for (int32_t k = 0; k < 3; ++k) level.Point(p + k).SetPosition(Vector3P(float(f), float(k), 0));
    FaceT face(&level, level.NewFace());
    face.SetN(3);
    for (int32_t k = 0; k < 3; ++k) face.SetPoint(k, p + k);
    face.SetTexture(names[size_t(f)]);
    // Only vertex 0 carries the mark, and Order() reads just that one.
    face.SetUV(0, float(f), 0);
  }
  level.GetSelection()->Validate();
}

// The faces of the level by their first u, in face order ("1302").
std::string Order(ObjectData &level)
{
  std::string order;
  // Each face adds a single digit, so this works for marks 0 to 9 only.
  for (int32_t f = 0; f < level.NFaces(); ++f) order += char('0' + int(FaceT(&level, f).GetU(0)));
  return order;
}

struct OrderCase
{
  const char *name;
  int32_t mode;
  // Both lists hold one entry per face: whether it is selected, and whether it counts as an alpha
  // face.
  std::vector<uint8_t> selected, alpha;
  // Position i holds the old index of the face that ends up at i, not the new place of face i.
  std::vector<int32_t> expect;
};

// In "moves each run", faces 0 and 1 are one selected run and land behind alpha face 2, while face
// 3 lands behind alpha face 4, giving 2 0 1 4 3. In "next alpha without one", the only alpha face
// lies before the selected one, so face 1 goes to the end.
const OrderCase OrderCases[] = {
    {"top puts the selected faces last", FaceOrderTop, {1, 0, 1, 0}, {0, 0, 0, 0}, {1, 3, 0, 2}},
    {"bottom puts them first", FaceOrderBottom, {1, 0, 1, 0}, {0, 0, 0, 0}, {0, 2, 1, 3}},
    {"next alpha lands behind the alpha face", FaceOrderNextAlpha, {1, 0, 0}, {0, 1, 0}, {1, 0, 2}},
    {"next alpha without one goes to the end", FaceOrderNextAlpha, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 2, 3, 1}},
    {"next alpha moves each run", FaceOrderNextAlpha, {1, 1, 0, 1, 0}, {0, 0, 1, 0, 1}, {2, 0, 1, 4, 3}},
    {"prev alpha lands ahead of the alpha face", FaceOrderPrevAlpha, {0, 0, 1}, {0, 1, 0}, {0, 2, 1}},
    {"prev alpha without one goes to the start", FaceOrderPrevAlpha, {0, 0, 1, 0}, {0, 0, 0, 1}, {2, 0, 1, 3}},
    {"no selected face keeps the order", FaceOrderTop, {0, 0, 0}, {0, 1, 0}, {0, 1, 2}},
    {"an unknown mode keeps the order", 1234, {1, 0, 1}, {0, 1, 0}, {0, 1, 2}},
    {"an empty level", FaceOrderNextAlpha, {}, {}, {}},
};

class FaceOrderTable : public testing::TestWithParam<OrderCase>
{
};

TEST_P(FaceOrderTable, GivesTheNewOrderAsOldIndices)
{
  const OrderCase &c = GetParam();
  // The map is computed from plain lists, so the ordering rules are checked here without a level.
  EXPECT_EQ(FaceOrderMap(c.mode, c.selected, c.alpha), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Modes, FaceOrderTable, testing::ValuesIn(OrderCases), CaseName());

TEST(FaceOrder, AnAlphaFaceHoldsDotPaaInLowerCase)
{
  FaceRecord face;
  EXPECT_FALSE(IsAlphaFace(face)) << "no texture";
  face.texture = LockedRString("data\\leaf_ca.paa");
  EXPECT_TRUE(IsAlphaFace(face));
  face.texture = LockedRString("data\\LEAF_CA.PAA");
  EXPECT_FALSE(IsAlphaFace(face)) << "the case counts";
  face.texture = LockedRString("data\\x.paa.tga");
  EXPECT_TRUE(IsAlphaFace(face)) << "anywhere in the name";
}

TEST(FaceOrder, FacesMoveWithTheirUVsAndEverySelectionFollows)
{
  for (int32_t mode : {int32_t(FaceOrderTop), int32_t(FaceOrderBottom), int32_t(FaceOrderNextAlpha),
                       int32_t(FaceOrderPrevAlpha)})
  {
    LODObject model(0);
    ObjectData &level = *model.Active();
    // Faces 0 and 2 get alpha textures and the selection below takes 1 and 3, so each mode has
    // something to move. Top and next alpha should give 0213, since face 3 has no alpha face after
    // it; bottom gives 1302 and previous alpha 1032.
    FourFaces(level, {"a.paa", "b", "c.paa", "d"});
    UVSet *second = level.AddUVSet(3);
    ASSERT_NE(second, nullptr);
    // The second set uses tens, at vertex 1, so its values can't be mistaken for the marks that
    // the first set holds at vertex 0.
    for (int32_t f = 0; f < 4; ++f) second->SetUV(1, f, UVPair{float(f) * 10, 0});
    // SetSel takes the point text first and the face text second. The current, locked, hidden and
    // named selections get different faces, so mixing them up would show in the checks below.
    SetSel(*level.GetSelection(), "", ".#.#");
    SetSel(*level.GetLocked(), "", "#...");
    SetSel(*level.GetHidden(), "", "..#.");
    Selection named(&level);
    SetSel(named, "###", "##..");
    ASSERT_TRUE(level.SaveNamedSel("part", &named));

    CIMoveFaces move(mode);
    ASSERT_EQ(move.Execute(&model), 0);
    // The order is read back from the marks in the moved level, so the checks below hold for each
    // mode without a table of expected results.
    std::string order = Order(level);
    // The loop indexes this string, so a lost face has to stop the test here.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(level.NPoints(), 12) << "points stay";
    for (int32_t f = 0; f < 4; ++f)
    {
      int32_t old = order[size_t(f)] - '0';
      FaceT face(&level, f);
      const char *names[] = {"a.paa", "b", "c.paa", "d"};
      EXPECT_STREQ(face.GetTexture(), names[old]);
      EXPECT_EQ(face.GetPoint(0), 3 * old) << "the vertices go with the face";
      EXPECT_EQ(second->GetUV(1, f).u, float(old) * 10) << "every UV set follows";
      EXPECT_EQ(level.GetSelection()->FaceFlag(f), old == 1 || old == 3 ? 1 : 0) << "the moved faces stay current";
      EXPECT_EQ(level.GetLocked()->FaceSelected(f), old == 0);
      EXPECT_EQ(level.GetHidden()->FaceSelected(f), old == 2);
      EXPECT_EQ(level.GetNamedSelByName("part")->FaceSelected(f), old < 2);
    }
    // The text lists points before faces, so the first three characters are points 0 to 2. The
    // face part is left out because its order depends on the mode.
    EXPECT_EQ(SelText(*level.GetNamedSelByName("part"), level).substr(0, 3), "###") << "point weights stay";
  }
}

// A level that every editing command can work on: the strip, a selection, a locked
// face, a named selection and a second UV set.
void EditableLevel(LODObject &model)
{
  // Whatever the fixture put into the model is dropped first, so the level built here is the only
  // one.
  model.LODObjectEmpty();
  model.InsertLevel(new ObjectData, 0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  // Face 1 becomes the alpha face between the selected faces 0 and 3. Next alpha then moves face 0
  // behind it and previous alpha moves face 3 ahead of it, so neither mode leaves the order as it
  // was.
  FaceT(&level, 1).SetTexture("data\\glass_ca.paa");
  SetSel(*level.GetSelection(), "##.#.......", "#..#");
  SetSel(*level.GetLocked(), "", ".#..");
  Selection named(&level);
  SetSel(named, "..##", "..#.");
  level.SaveNamedSel("wheel", &named);
}

// A small level to paste: one triangle with a named selection of its own.
std::unique_ptr<ObjectData> Piece()
{
  // The texture, the named selection and the property give a merge more than geometry to carry
  // over; the tests below look for the selection and the property in the target.
  auto piece = std::make_unique<ObjectData>();
  BuildLevel(*piece, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 1, 2}});
  FaceT(piece.get(), 0).SetTexture("data\\piece.paa");
  Selection named(piece.get());
  SetSel(named, "#..", "#");
  piece->SaveNamedSel("piece.001", &named);
  piece->SetNamedProp("class", "house");
  return piece;
}

class EditingHistory : public ComIntTest
{
protected:
  // The order matters: the commands are registered before a replay asks the factory for them, and
  // the interpreter is reset last so that its history begins at the finished level.
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterEditingCommands();
    EditableLevel(model);
    interp.Reset(&model);
  }
};

TEST_F(EditingHistory, RecordableCommandsSaveAndReplayToTheSameModel)
{
  // The copy has to be taken before the first action, because the replay starts from it.
  LODObject start(model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  ASSERT_EQ(Action("Face order", {new CIMoveFaces(FaceOrderNextAlpha)}), 0);
  ASSERT_EQ(Action("Paste", {new CIMerge(Piece(), nullptr)}), 0);
  ASSERT_EQ(Action("Merge Near", {new CIMergeNear(1.5f)}), 0);
  ASSERT_EQ(Action("Face order", {new CIMoveFaces(FaceOrderTop)}), 0);
  // These bytes are the state that the replay must reach from the copy taken above.
  std::string result = ModelBytes(model);
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  // This guards the substr calls below, which need a stream long enough to hold the records they
  // look for.
  ASSERT_GT(bytes.size(), 4u * 4 + 4 + 4 + 4);
  // A record is the command's type number followed by what its Save writes, here 31 and the mode,
  // eight bytes in all. The merge's 23 comes directly after it, so the action markers put nothing
  // in between.
  EXPECT_EQ(bytes.substr(0, 8), Le32(31) + Le32(FaceOrderNextAlpha));
  EXPECT_EQ(bytes.substr(8, 4), Le32(23));
  // The last 16 bytes are two records of eight: 29 with its distance and 31 with its mode. Were
  // the merge's level saved too long or too short, the replay below would lose its place before
  // reaching them.
  EXPECT_EQ(bytes.substr(bytes.size() - 16), Le32(29) + LeF32(1.5f) + Le32(31) + Le32(FaceOrderTop))
      << "the merge's record holds exactly one level, and the next record follows it";

  ExpectReplay(start, bytes, result);
}

TEST_F(EditingHistory, EveryCommandGivesTheSameResultTwiceFromOneState)
{
  // The first three rows are axes of length 2 turned a quarter about z, and the last row is the
  // position 1, 2, 3. The frame is therefore neither unscaled nor aligned with the axes.
  const float frame[4][4] = {{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
  auto source = std::make_unique<LODObject>(0.0f);
  *source->Active() = *Piece();
  std::vector<std::unique_ptr<CICommand>> commands;
  // The loop counts through the mode values, so it covers the modes only while they are
  // consecutive numbers from FaceOrderTop to FaceOrderPrevAlpha.
  for (int32_t mode = FaceOrderTop; mode <= FaceOrderPrevAlpha; ++mode)
    commands.push_back(std::make_unique<CIMoveFaces>(mode));
  commands.push_back(std::make_unique<CIMerge>(Piece(), "named"));
  commands.push_back(std::make_unique<CIMergeNear>(1.1f));
  commands.push_back(std::make_unique<CIMergeAll>(std::move(source), true, "-piece.p3d"));
  commands.push_back(std::make_unique<CICreateSelWithLocalAxis>(frame, "axis"));
  for (auto &command : commands)
  {
    // Both copies are made before the command runs, and the fixture's model is never executed on,
    // so each command in the list meets the same state.
    LODObject first(model), second(model);
    ASSERT_EQ(command->Execute(&first), 0) << command->JournalName();
    // The second run is the real test: a command that gave its piece or source model away in the
    // first run, or kept something from it, would differ here. Redo depends on commands being
    // repeatable in this way.
    ASSERT_EQ(command->Execute(&second), 0) << command->JournalName();
    EXPECT_EQ(ModelBytes(first), ModelBytes(second)) << command->JournalName();
    // Without this check a command that did nothing would pass the comparison above.
    EXPECT_NE(ModelBytes(first), ModelBytes(model)) << command->JournalName() << " changed the model";
  }
}

TEST_F(EditingHistory, DamagedRecordsAreRefusedBeforeAnythingRuns)
{
  // The complete merge record is built by hand, type number first, because Save writes only the
  // data that follows the number.
  std::ostringstream out(std::ios::binary);
  ModelIo::PutU32(out, 23);
  CIMerge(Piece(), nullptr).Save(out);
  std::string whole = out.str();
  std::string before = ModelBytes(model);
  // In turn: a merge lacking its last three bytes, a distance of two bytes instead of four, a mode
  // of one byte, and a level that breaks off after its tag and three numbers.
  for (const std::string &bytes : {whole.substr(0, whole.size() - 3), Le32(29) + "ab", Le32(31) + "x",
                                   Le32(23) + std::string("P3DM") + Le32(28) + Le32(0) + Le32(0xFFFFFF)})
  {
    std::istringstream in(bytes, std::ios::binary);
    EXPECT_EQ(interp.PlayActionStream(in), -1);
    EXPECT_EQ(ModelBytes(model), before);
  }
  // No step may remain from a refused stream, or undo would count an action that never happened.
  EXPECT_EQ(interp.GetStepCount(), 0);
}

TEST(MergeCommands, AReadBackMergeMergesTheSameGeometryUnnamed)
{
  RegisterEditingCommands();
  CIMerge named(Piece(), "door");
  std::ostringstream out(std::ios::binary);
  named.Save(out);
  std::istringstream in(out.str(), std::ios::binary);
  std::unique_ptr<CICommand> back(CIMerge::CreateFromStream(in));
  ASSERT_NE(back, nullptr);
  // The position also shows that reading didn't run into the end of the stream, since tellg gives
  // -1 once a read has failed. A record behind this one would start exactly here.
  EXPECT_EQ(in.tellg(), std::streampos(out.str().size())) << "the level and nothing more";
  LODObject a(0), b(0);
  ASSERT_EQ(named.Execute(&a), 0);
  ASSERT_EQ(back->Execute(&b), 0);
  EXPECT_GE(a.Active()->FindNamedSel("door"), 0);
  EXPECT_LT(b.Active()->FindNamedSel("door"), 0);
  EXPECT_STREQ(b.Active()->GetNamedProp("class"), "house");
  EXPECT_GE(b.Active()->FindNamedSel("piece.001"), 0);
  EXPECT_EQ(SelText(*b.Active()->GetSelection(), *b.Active()), "###|#") << "the merged part is current";
  // The name "door" isn't part of the record, so it is the one expected difference. With that
  // selection gone from both models the rest must match byte for byte.
  b.Active()->DeleteNamedSel("door");
  a.Active()->DeleteNamedSel("door");
  EXPECT_EQ(ModelBytes(a), ModelBytes(b));
}

TEST(MergeCommands, MergeAllCreatesTheMissingLevelsOnlyWhenAsked)
{
  // Each call builds a new source, because the command takes ownership of the one it gets. It has
  // two levels, 1.0 and the geometry level, with one triangle each.
  auto source = [] {
    auto model = std::make_unique<LODObject>(1.0f);
    BuildLevel(*model->Active(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ObjectData geometry;
    BuildLevel(geometry, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    model->AddLevel(geometry, LODObject::GeometryResolution);
    return model;
  };
  LODObject target(0.0f);
  CIMergeAll no(source(), false, nullptr);
  ASSERT_EQ(no.Execute(&target), 0);
  // The geometry level has no counterpart in the target and creating levels was not asked for, so
  // it is left out and the merge still succeeds.
  EXPECT_EQ(target.NLevels(), 1);
  EXPECT_EQ(target.Active()->NFaces(), 1) << "level 0 takes the nearest source level, 1.0";
  EXPECT_FALSE(no.IsRecordable());
  EXPECT_EQ(no.GetMacroTypeId(), -1);

  LODObject created(0.0f);
  CIMergeAll yes(source(), true, "-house.p3d");
  ASSERT_EQ(yes.Execute(&created), 0);
  // The target's own 0.0 stays and both source levels are added, 1.0 and geometry, which makes
  // three.
  ASSERT_EQ(created.NLevels(), 3);
  int32_t geometry = created.FindLevelExact(LODObject::GeometryResolution);
  ASSERT_GE(geometry, 0);
  EXPECT_EQ(created.Level(geometry)->NFaces(), 1);
  // The selection name given to the command is also applied in a level that the merge itself
  // created.
  EXPECT_GE(created.Level(geometry)->FindNamedSel("-house.p3d"), 0);
}

TEST(MergeCommands, MergeNearJoinsSelectedPointsOnly)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  // Both pairs are 0.05 apart, well within the 0.1 used below, so only the selection can keep the
  // second pair from joining. Four points become three.
  BuildLevel(level, {{0, 0, 0}, {0.05f, 0, 0}, {5, 0, 0}, {5.05f, 0, 0}}, {});
  SetSel(*level.GetSelection(), "##..", "");
  CIMergeNear near(0.1f);
  ASSERT_EQ(near.Execute(&model), 0);
  EXPECT_EQ(level.NPoints(), 3) << "the unselected pair stays apart";
  std::ostringstream out(std::ios::binary);
  near.Save(out);
  // Save writes the four bytes of the distance and no type number; whoever writes the record puts
  // that in front.
  EXPECT_EQ(out.str(), LeF32(0.1f));
}

TEST(LocalAxisSelection, StoresTheSelectionWithAMarkerOfTheFrame)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  // Two of the three points are selected and the face isn't, so the stored result can be told from
  // a selection of the whole triangle.
  SetSel(*level.GetSelection(), "##.", ".");
  const float frame[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
  CICreateSelWithLocalAxis command(frame, "grip");
  EXPECT_FALSE(command.IsRecordable());
  ASSERT_EQ(command.Execute(&model), 0);

  // The marker is a triangle of its own, so the level goes from one face to two and from three
  // points to six.
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_EQ(level.Face(1).flags & LocalAxisFaceFlags, LocalAxisFaceFlags);
  // The command puts a dash before the given name, so "grip" is stored as "-grip".
  const NamedSelection *stored = level.GetNamedSelByName("-grip");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(SelText(*stored, level), "##.###|..") << "the kept points and the marker's points, no face";
  EXPECT_EQ(SelText(*level.GetSelection(), level), "##.###|..") << "and it is the current selection";
  // All slots are searched, since a proxy selection left behind could sit in any of them; empty
  // slots have no name and are skipped.
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
  {
    const char *name = level.NamedSelName(slot);
    EXPECT_FALSE(name && IsProxyName(name)) << name << ": the proxy selection was renamed";
  }
  Matrix4P placement;
  // The way back is tested too: the placement is read from the marker face, turned into a frame
  // again and compared with the one passed in, allowing for rounding.
  FaceT(&level, 1).GetProxyTransform(placement, false);
  float back[4][4];
  PlacementToFrame(placement, back);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_NEAR(back[r][c], frame[r][c], 1e-5f) << r << "," << c;

  // A second one of the same name replaces the first.
  SetSel(*level.GetSelection(), "..#...", "#.");
  ASSERT_EQ(command.Execute(&model), 0);
  // The level now has nine points: three original, three of the first marker and three of the
  // second. Only point 2 and the newest three are in the selection, so the first marker's points 3
  // to 5 have dropped out of it.
  EXPECT_EQ(SelText(*level.GetNamedSelByName("-grip"), level).substr(0, 9), "..#...###");
  int32_t count = 0;
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
    count += level.NamedSelName(slot) != nullptr;
  // One used slot in total means that the second run neither added another "-grip" nor left a
  // proxy name.
  EXPECT_EQ(count, 1);
}
} // namespace
