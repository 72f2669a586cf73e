// The object-tool commands as scripts call them: operand shapes, results and files.
#include "script/Model/scriptArgs.hpp"
#include "script/ObjectTools/proxyGroups.hpp"
#include "script/tests/modelScriptFixture.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include "model/lodObject.hpp"
#include "platform/pages.hpp"

#include <cmath>
#include <sstream>

namespace
{
// Sets up a root folder with one part model, box.p3d, and a level with two proxies to it. Scripts
// see that level as b, the folder as dir and the proxies' selection names as pa and pb. Tests bind
// further models under other names, so building keeps pointing to the holder of lod.
class ObjectToolScript : public ModelScriptTest
{
protected:
  std::string root = FreshFolder("vx_object_tool_script");
  // The added "x" stands in for a file name, so that GetDirectory returns the whole folder in the
  // form Pathname gives it, with its closing separator. Expected paths are built from this text.
  std::string folder = Pathname((root + "x").c_str()).GetDirectory();
  LODObjectRef *building = nullptr;
  std::string proxyA, proxyB;
  // Member initialisers run before the constructor body, so the old root is saved before
  // SetProxyModelRoot replaces it. The root is shared beyond this fixture, and the destructor puts
  // it back.
  std::string previousRoot = GetProxyModelRoot();

  ObjectToolScript()
  {
    SetProxyModelRoot(folder.c_str());
    RegisterObjectToolTables(state);
    LODObject box(1);
    AddQuad(*box.Level(0), 0, 0, 1, 0, "a.paa", "a.rvmat");
    WriteModel(root + "box.p3d", box);
    LODObject *stack = new LODObject(0);
    proxyA = AddProxy(*stack->Level(0), "box", Translation(0, 1, 0));
    // The box is one unit wide, so a shift of 1.2 leaves a gap of 0.2 between the two parts:
    // neighbours that do not touch.
    proxyB = AddProxy(*stack->Level(0), "box", Translation(1.2f, 1, 0));
    building = &Bind("lod", stack);
    // The level value uses the same holder as lod, so changes made through Level() are visible to
    // the scripts.
    state.VarSet("b", ModelScript::NewLevelValue(building, 0));
    state.VarSet("dir", GameValue(folder.c_str()));
    state.VarSet("pa", GameValue(proxyA.c_str()));
    state.VarSet("pb", GameValue(proxyB.c_str()));
  }
  ~ObjectToolScript() override { SetProxyModelRoot(previousRoot.c_str()); }
  ObjectData &Level() { return *building->Object().Level(0); }
};

// Each array lacks its last operand, and each command answers with an empty result of its own
// kind, a number, an array or a boolean, instead of raising an error.
TEST_F(ObjectToolScript, ShortArraysGiveTheStatedResults)
{
  EXPECT_EQ(Text("b createLODObject [dir]"), "0");
  EXPECT_EQ(Text("b createProxyGroups [\"g\", 3]"), "0");
  EXPECT_EQ(Text("b createProxiesFromGroups [\"g\"]"), "[]");
  EXPECT_EQ(Text("b instParamFile [\"x.cfg\", b, [pa]]"), "false");
  EXPECT_EQ(Text("b centerProxies [[pa]]"), "false");
  EXPECT_EQ(Error(), 0);
}

TEST_F(ObjectToolScript, CreateLODObjectAssemblesTheProxiedParts)
{
  EXPECT_EQ(Text("_n = b createLODObject [dir, [pa, pb]]; typeName _n"), "\"LODObject\"");
  EXPECT_EQ(Text("count _n"), "2") << "the merged level 1 and Sub Parts";
  // The resolution comes from the part model, which was written with its level at 1, and not from
  // level 0 that holds the proxies.
  EXPECT_EQ(Text("_n getResolution 0"), "1");
}

TEST_F(ObjectToolScript, GroupsAreCountedStoredAndTurnedIntoFiles)
{
  // Both proxies must be selected to be grouped; they then share the selection grp001, one face
  // each.
  Level().GetSelection()->SelectAll();
  EXPECT_EQ(Text("b createProxyGroups [\"grp\", 3, 5]"), "2");
  ASSERT_NE(Level().GetNamedSelByName("grp001"), nullptr);
  EXPECT_EQ(Level().GetNamedSelByName("grp001")->NFaces(), 2);
  // The file takes its name from what follows the prefix: "grp001" without "grp" gives 001.p3d.
  std::string expected = "[\"" + folder + "001.p3d\"]";
  EXPECT_EQ(Text("b createProxiesFromGroups [\"grp\", dir]"), expected);
}

TEST_F(ObjectToolScript, GroupSizesBeyondTheIntegersTakeTheirNearestEnd)
{
  // A size past the 32-bit range is as large as a size can be (one group for both
  // neighbouring proxies), never a wrapped or overflowing one.
  Level().GetSelection()->SelectAll();
  EXPECT_EQ(Text("b createProxyGroups [\"big\", 1e10, 1e10]"), "2");
  ASSERT_NE(Level().GetNamedSelByName("big001"), nullptr);
  EXPECT_EQ(Level().GetNamedSelByName("big001")->NFaces(), 2);
  EXPECT_EQ(Text("b createProxyGroups [\"low\", -1e10, 1e10]"), "2");
  EXPECT_EQ(Error(), 0);
  struct Case
  {
    float number;
    int32_t count;
  };
  // Converting a float outside the integer range is undefined in C++, so the limits are tested
  // directly. 2147483648 is one more than INT32_MAX and is held at it, a NaN gives 0, and
  // fractions are cut toward zero, so -2.9 gives -2 and not -3.
  for (Case c : {Case{1e10f, INT32_MAX}, Case{-1e10f, INT32_MIN}, Case{2147483648.0f, INT32_MAX},
                 Case{std::nanf(""), 0}, Case{2.9f, 2}, Case{-2.9f, -2}})
    EXPECT_EQ(ModelScript::TruncatedCount(c.number), c.count) << c.number;
}

// Faces are paired by where they lie. The b quad covers the same square as the reference quad and
// is listed, own texture and material first, then those of the reference; the c quad at x = 5 has
// no partner.
TEST_F(ObjectToolScript, MaterialChangesListsEachPairWithItsReplacement)
{
  LODObject *other = new LODObject(0);
  AddQuad(*other->Level(0), 0, 0, 1, 0, "b.paa", "b.rvmat");
  AddQuad(*other->Level(0), 5, 0, 1, 0, "c.paa", "c.rvmat");
  LODObjectRef &holder = Bind("otherLod", other);
  state.VarSet("o", ModelScript::NewLevelValue(&holder, 0));
  LODObject *ref = new LODObject(0);
  AddQuad(*ref->Level(0), 0, 0, 1, 0, "z.paa", "z.rvmat");
  LODObjectRef &refHolder = Bind("refLod", ref);
  state.VarSet("r", ModelScript::NewLevelValue(&refHolder, 0));
  EXPECT_EQ(Text("o materialChanges r"), "[[\"b.paa\",\"b.rvmat\",\"z.paa\",\"z.rvmat\"]]");
  EXPECT_EQ(Text("b materialChanges r"), "[]") << "nothing in common";
}

TEST_F(ObjectToolScript, InstParamFileWritesTheInstancesAndAnswersAFailedSave)
{
  std::string output = root + "instances.cfg";
  state.VarSet("out", GameValue(output.c_str()));
  EXPECT_EQ(Text("b instParamFile [out, b, [pa, pb], dir]"), "true");
  EXPECT_NE(ReadFileBytes(output).find("Inst1"), std::string::npos);
  // A read-only target makes the save fail while the operands stay valid, so false here stands for
  // the write itself. The file is made writable again afterwards, since FreshFolder has to delete
  // it on a later run.
  SetReadOnly(output, true);
  EXPECT_EQ(Text("b instParamFile [out, b, [pa], dir]"), "false");
  SetReadOnly(output, false);
}

TEST_F(ObjectToolScript, CenterProxiesAndGetProxies)
{
  EXPECT_EQ(Text("b centerProxies [[pa, pb], dir]"), "true");
  // Face 1 belongs to the second proxy added, so selecting it alone names only proxyB.
  EXPECT_EQ(Text("_s = newSelection b; _s selectFace 1; getProxies _s"), "[\"" + proxyB + "\"]");
  EXPECT_EQ(Text("getProxies (newSelection b)"), "[]");
}

TEST_F(ObjectToolScript, TheHouseAndCleanUpCommandsAnswerAsTheTableSays)
{
  EXPECT_EQ(Text("b breakableHouse [dir, dir]"), "[]");
  EXPECT_EQ(Text("instPartParamFile [\"a.cfg\", \"b.cfg\"]"), "false");
  EXPECT_EQ(Text("unbreakableHouse [dir]"), "<null>");
  EXPECT_EQ(Text("b shadowLod false"), "<null>");
  EXPECT_EQ(Error(), 0);
}

// The commands form a chain: instParamFile writes the instances, instPartParamFile turns them into
// the parts list, breakableHouse reads that list, and unbreakableHouse goes back to the instances.
// The first step is a fatal check because the others need its file.
TEST_F(ObjectToolScript, HousesFromTheInstanceFilesOfTheProxies)
{
  std::string instances = root + "instances.cfg", parts = root + "parts.cfg";
  state.VarSet("inst", GameValue(instances.c_str()));
  state.VarSet("parts", GameValue(parts.c_str()));
  state.VarSet("out", GameValue((root + "house").c_str()));
  ASSERT_EQ(Text("b instParamFile [inst, b, [pa, pb], dir]"), "true");
  // The box has no level -1: no pieces, an empty class, no part files.
  EXPECT_EQ(Text("instPartParamFile [inst, parts, dir]"), "true");
  EXPECT_NE(ReadFileBytes(parts).find("PartInstancies"), std::string::npos);
  EXPECT_EQ(Text("b breakableHouse [parts, out, dir]"), "[]");
  EXPECT_EQ(Text("_u = unbreakableHouse [inst, dir]; [typeName _u, count _u, _u getResolution 0]"),
            "[\"LODObject\",1,1]");
}

TEST_F(ObjectToolScript, DoublePolygonsAreSelectedAndCleaned)
{
  ObjectData &level = Level();
  int32_t p = level.ReservePoints(4);
  const Vector3P corners[] = {{5, 0, 0}, {6, 0, 0}, {6, 0, 1}, {5, 0, 1}};
  for (int32_t k = 0; k < 4; ++k) level.Point(p + k).SetPosition(corners[k]);
  for (int side = 0; side < 2; ++side)
  {
    FaceRecord &face = level.Face(level.ReserveFaces(1));
    face.n = 4;
    // The second side runs through the same four points backwards, 3 2 1 0, so the two faces
    // coincide and look opposite ways.
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = p + (side ? 3 - k : k);
    face.texture.SetBanked(RString(side ? "b_co.paa" : "a_co.paa"));
  }
  AddQuad(level, 8, 0);
  // Faces 0 and 1 are the proxies, 2 and 3 the two sides of the plate, and 4 the single quad, so
  // only 2 and 3 remain selected.
  EXPECT_EQ(Text("_s = newSelection b; _s selectFaces [0, 1, 2, 3, 4]; [selectDoublePoly _s, getSelectedFaces _s]"),
            "[true,[2,3]]");
  // Both sides must carry the text in their texture name: "a_" is found in a_co.paa only, so
  // nothing stays selected, while "_co" is in both.
  EXPECT_EQ(Text("_t = newSelection b; _t selectFaces [2, 3]; [_t selectDoublePolyWithTexture \"a_\", getSelectedFaces _t]"),
            "[<null>,[]]");
  EXPECT_EQ(Text("_t selectFaces [2, 3]; _t selectDoublePolyWithTexture \"_co\"; getSelectedFaces _t"), "[2,3]");
  level.GetSelection()->SelectAll();
  EXPECT_EQ(Text("[cleanDoublePoly b, simplifyPoly b, UVInto01 b, UVFromPoly b]"), "[true,true,true,true]");
  // Both sides of the plate are removed, not just one: of five faces, the two proxies and the
  // single quad remain.
  EXPECT_EQ(level.NFaces(), 3) << "the plate is gone";
  EXPECT_EQ(Error(), 0);
}
// Hundreds of quads stacked on one edge, half turned over: the commands that grow flat
// polygons over the face graph cannot have it in the memory at hand. Each stops the run
// with the error and leaves the level as it was.
TEST_F(ObjectToolScript, CommandsWhoseFaceGraphCannotBeHadStopTheRunAndChangeNothing)
{
  ObjectData &level = Level();
  int32_t p = level.ReservePoints(4);
  const Vector3P corners[] = {{5, 0, 0}, {6, 0, 0}, {6, 0, 1}, {5, 0, 1}};
  for (int32_t k = 0; k < 4; ++k) level.Point(p + k).SetPosition(corners[k]);
  // All 600 faces use the same four points, so each edge of the quad is shared by 600 faces, which
  // makes 600 * 599 / 2 = 179700 pairs of neighbours an edge.
  for (int32_t f = 0; f < 600; ++f)
  {
    FaceRecord &face = level.Face(level.ReserveFaces(1));
    face.n = 4;
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = p + (f % 2 ? 3 - k : k);
  }
  level.GetSelection()->SelectAll();
  // The whole model is written out as bytes, so a change to points, faces or selections that
  // reaches the saved form is noticed.
  auto bytes = [&] {
    std::ostringstream out(std::ios::binary);
    LODObject::SaveData(out, true, building->Object(), false);
    return out.str();
  };
  std::string before = bytes();
  // The ceiling is 1 MiB and holds until it is set back to 0 below. The checks in the loop are not
  // fatal ones, so that line is reached even when one fails.
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  for (const char *command : {"b shadowLod true", "cleanDoublePoly b", "simplifyPoly b", "selectDoublePoly (newSelection b)",
                              "_s = newSelection b; _s selectFaces [0]; _s selectDoublePolyWithTexture \"x\""})
  {
    Run(std::string(command));
    EXPECT_EQ(Error(), EvalForeign) << command;
    // The fixture maps the message for a foreign error to "%s", so the error text is the refusal
    // text and nothing more.
    EXPECT_EQ(ErrorText(), ObjectData::FaceGraphRefused) << command;
    EXPECT_EQ(bytes(), before) << command;
  }
  Platform::SetAvailableMemoryCeiling(0);
  // The same command succeeds on the same level once the ceiling is lifted, so the refusals came
  // from the memory limit and not from the shape of the level.
  EXPECT_EQ(Text("cleanDoublePoly b"), "true");
  EXPECT_EQ(Error(), EvalOK);
}
} // namespace
