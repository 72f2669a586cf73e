// The interchange-file commands: the level name table of the text model import both ways,
// text models exported in the three modes and imported back, the last import error, the
// animation text import into phases, placement lists, and a state without file access.
#include "base/tests/support/testFiles.hpp"
#include "formats/qzAnmImport.hpp"
#include "formats/qzTxtExport.hpp"
#include "model/proxy.hpp"
#include "script/Model/placementList.hpp"
#include "script/Model/qzTxtImportDefault.hpp"
#include "script/tests/modelScriptFixture.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
// One step below 1.5e16, as single precision.
const float GunnerGeometry = std::bit_cast<float>(uint32_t(0x5A5529AE));

// Table names match in either case: "gEoMeTrY" gives 1e13, and a leading minus negates the value.
// The "ShadowVolume" prefix is matched by case, so "shadowvolume 5" falls through to the number
// parser and gives 0. A prefix adds its number to a base, as in "Edit 2.5", which is 20000 + 2.5.
// Other text is read as a leading decimal number: "3e2x" stops at the x and gives 300, and "0x10"
// stops after the 0.
TEST(LevelNames, NamesGiveResolutions)
{
  CQzTXTImportDefault names;
  struct Case
  {
    const char *name;
    float resolution;
  } cases[] = {
      {"gEoMeTrY", 1e13f},
      {"-Geometry", -1e13f},
      {"Memory", 1e15f},
      {"HIT-POINTS", 5e15f},
      {"View - Commander -Geometry", 1.1e16f},
      {"View - Gunner - Geometry", GunnerGeometry},
      {"View - Cargo - ShadowVolume", 1.8e16f},
      {"view - gunner", 1000},
      {"View - Cargo", 1200},
      {"ShadowVolume 5", 10005},
      {"ShadowVolume", 10000},
      {"shadowvolume 5", 0},
      {"Edit 2.5", 20002.5f},
      {"12.5", 12.5f},
      {"-7", -7},
      {"  3e2x", 300},
      {"abc", 0},
      {"0x10", 0},
      {"", 0},
  };
  // The comparison is exact, so a row written as a float literal must be met to the last bit. The
  // streamed name tells which row failed.
  for (const Case &c : cases) EXPECT_EQ(names.NameToResolution(c.name), c.resolution) << c.name;
}

// This direction has a tolerance: 1.45e15 still counts as "Memory", whose value is 1e15, while
// 1.85e16 is too far from the 1.8e16 of the cargo shadow volume and is printed as a number with
// "Spec". The sign is dropped for a special level, so -1e13 is "Geometry" too. Plain numbers take
// three decimals in a field of seven characters, which puts two spaces before 3.250 and one before
// -2.000.
TEST(LevelNames, ResolutionsGiveNames)
{
  CQzTXTImportDefault names;
  struct Case
  {
    float resolution;
    const char *name;
  } cases[] = {
      {1e13f, "Geometry"},
      {-1e13f, "Geometry"},
      {1.45e15f, "Memory"},
      {1.5e15f, "LandContact"},
      {1.5e16f, "View - Gunner - Geometry"},
      {GunnerGeometry, "View - Gunner - Geometry"},
      {1.8e16f, "View - Cargo - ShadowVolume"},
      {1.85e16f, "1.85e+16 Spec"},
      {1e30f, "1e+30 Spec"},
      {1000, "View - Gunner"},
      {1100.5f, "View - Pilot"},
      {1200, "View - Cargo"},
      {10005, "ShadowVolume 5.000"},
      {20000, "Edit 0.000"},
      {3.25f, "  3.250"},
      {-2, " -2.000"},
      {30000, "30000.000"},
  };
  for (const Case &c : cases) EXPECT_EQ(std::string(names.ResolutionToName(c.resolution)), c.name) << c.resolution;
}

// The names are spelled exactly as ResolutionToName writes them. A spelling that only the reading
// side accepts could not pass: "-Geometry" becomes -1e13 and returns as "Geometry".
TEST(LevelNames, EverySpecialNameComesBack)
{
  CQzTXTImportDefault names;
  for (const char *name : {"Geometry", "Memory", "LandContact", "RoadWay", "Paths", "Hit-points", "View Geometry",
                           "Fire Geometry", "View - Cargo - Geometry", "View - Cargo - Fire Geometry", "View - Commander",
                           "View - Commander -Geometry", "View - Commander -Fire Geometry", "View - Pilot - Geometry",
                           "View - Pilot - Fire Geometry", "View - Gunner - Geometry", "View - Gunner - Fire Geometry",
                           "Sub Parts", "View - Cargo - ShadowVolume", "View - Gunner", "View - Pilot", "View - Cargo"})
    EXPECT_EQ(std::string(names.ResolutionToName(names.NameToResolution(name))), name);
}

// Gives each test an emptied folder and the script globals dir, arm and trees. Tests put further
// paths into globals with SetPath, so the script texts can name a file by variable instead of
// quoting a path, and they reach the C++ objects behind script values with Model and LevelVar.
class ModelFormats : public ModelScriptTest
{
protected:
  std::string folder = TestFolder("vx_model_formats");

  ModelFormats()
  {
    // Files left by an earlier test or run would upset the test that counts the folder's entries,
    // so the folder is removed before it is created. Removing a folder that does not exist is no
    // error.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The base constructor has already registered the tables and begun the context when these
    // globals are set.
    state.VarSet("dir", GameValue(folder.c_str()));
    state.VarSet("arm", GameValue(TestDataPath("script/formats/arm5.qzanm").c_str()));
    state.VarSet("trees", GameValue(TestDataPath("script/formats/trees.fxt").c_str()));
  }
  std::string InFolder(const char *name) const { return folder + "/" + name; }
  void SetPath(const char *variable, const char *name) { state.VarSet(variable, GameValue(InFolder(name).c_str())); }
  // The cast is unchecked, so the global must hold a LOD object. The reference leads to the object
  // inside the script value, not to a copy.
  LODObject &Model(const char *name) { return static_cast<GdLODObject *>(state.VarGet(name).GetData())->Object(); }
  // As with Model, the type is not checked, and the value must have a level, since the pointer is
  // dereferenced at once.
  ObjectData &LevelVar(const char *name) { return *static_cast<GdObjectData *>(state.VarGet(name).GetData())->Level(); }
};

// The quad at resolution 0 with a sharp edge and a named selection, the two triangles as
// the geometry level.
LODObject *TwoLevelModel()
{
  // A new LODObject(0) already has one level at resolution 0, which is filled in place. Callers
  // pass the returned pointer to Bind, whose holder owns it.
  LODObject *model = new LODObject(0);
  ObjectData &quad = *model->Level(0);
  BuildQuad(quad);
  quad.AddSharpEdge(0, 1);
  Selection sel(&quad);
  // A weight of 128 is neither empty nor full, so a text form that kept only membership of the
  // selection would be caught by ExpectSameLevels.
  sel.SetPointWeight(2, 128);
  quad.SaveNamedSel("half", &sel);
  ObjectData *tris = new ObjectData;
  BuildTwoTriangles(*tris);
  // 1e13 is the value of the name "Geometry", so this model has a special level beside a plain
  // numeric one. It becomes level 1, after resolution 0.
  model->InsertLevel(tris, 1e13f);
  return model;
}

// Compares resolutions, points, corner indices and the selection "half", so both models must
// descend from TwoLevelModel. A failed ASSERT leaves only this function, and the calling test goes
// on.
void ExpectSameLevels(const LODObject &a, const LODObject &b, const char *mode)
{
  ASSERT_EQ(a.NLevels(), b.NLevels()) << mode;
  for (int32_t i = 0; i < a.NLevels(); ++i)
  {
    const ObjectData &x = *a.Level(i), &y = *b.Level(i);
    EXPECT_EQ(a.Resolution(i), b.Resolution(i)) << mode;
    // The counts are fatal checks because the loops below index b with the counts of a.
    ASSERT_EQ(x.NPoints(), y.NPoints()) << mode;
    ASSERT_EQ(x.NFaces(), y.NFaces()) << mode;
    for (int32_t p = 0; p < x.NPoints(); ++p)
      EXPECT_LT((x.Point(p).Position() - y.Point(p).Position()).Size(), 1e-6f) << mode << " level " << i << " point " << p;
    // Corner indices are compared as they stand, so an import that renumbered points or turned a
    // face to start at another corner would fail even if the shape were the same.
    for (int32_t f = 0; f < x.NFaces(); ++f)
      for (int32_t k = 0; k < x.Face(f).n; ++k) EXPECT_EQ(x.Face(f).vs[k].point, y.Face(f).vs[k].point) << mode;
  }
  const NamedSelection *half = b.Level(0)->GetNamedSelByName("half");
  ASSERT_NE(half, nullptr) << mode;
  EXPECT_EQ(half->PointWeight(2), 128) << mode;
}

// Each command writes a file named after itself, which is then imported into a new model and
// compared with the source. The edge list must stay last in the list, because the check after the
// loop looks at the model that the last pass left in back.
TEST_F(ModelFormats, TextModelsExportedInEachModeImportBack)
{
  Bind("lod", TwoLevelModel());
  for (const char *command : {"exportQzTXT_SG", "exportQzTXT_Normals", "exportQzTXT_Edges"})
  {
    SetPath("file", (std::string(command) + ".txt").c_str());
    EXPECT_EQ(Text(std::string("lod ") + command + " file"), "true") << command;
    // The array is evaluated from left to right, so the error text and the resolutions are read
    // after the import has run.
    EXPECT_EQ(Text("_back = newLODObject; [_back importQzTXT file, getLastQzTXTImportError, getResolutions _back]"),
              "[true,\"\",[0,1e+13]]")
        << command;
    // Model looks up a global, so the local is copied to one. The local outlives the previous run
    // because the fixture keeps one context open for the whole test.
    Run("back = _back");
    ExpectSameLevels(Model("lod"), Model("back"), command);
  }
  // The mode shows in the file, and only the edge list keeps the sharp edge as one.
  EXPECT_NE(ReadFileBytes(InFolder("exportQzTXT_Edges.txt")).find("edges"), std::string::npos);
  EXPECT_EQ(Model("back").Level(0)->NSharpEdges(), 1);
  // Nothing is left beside the files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
}

// The exporter's own text is taken and only the level name is replaced, so the rest of the text is
// known to be well formed.
TEST_F(ModelFormats, ImportedLevelsAreNamedByTheScriptTable)
{
  LODObject one(0);
  BuildQuad(*one.Level(0));
  std::string text = QzTXT::WriteText(QzTXT::ModeSmoothGroups, one);
  size_t at = text.find(":lod ");
  ASSERT_NE(at, std::string::npos);
  // The name starts five characters after the match, the length of ":lod ", and runs to the next
  // space.
  size_t end = text.find(' ', at + 5);
  std::string geometry = text.substr(0, at + 5) + "\"-gEoMeTrY\"" + text.substr(end);
  WriteWholeFile(InFolder("named.txt"), geometry);
  SetPath("file", "named.txt");
  EXPECT_EQ(Text("_m = newLODObject; [_m importQzTXT file, getResolutions _m]"), "[true,[-1e+13]]");
}

// The error query takes no operand, and each import goes into a different new model, so the
// message belongs to the last import and not to a model.
TEST_F(ModelFormats, AFailedImportKeepsItsMessageUntilAGoodOne)
{
  Bind("lod", TwoLevelModel());
  SetPath("good", "good.txt");
  SetPath("missing", "missing.txt");
  SetPath("broken", "broken.txt");
  WriteWholeFile(InFolder("broken.txt"), ":header version 1.0 sharp sg\r\n:lod 0.0 :object :points 1 2\r\n");
  EXPECT_EQ(Text("lod exportQzTXT_SG good"), "true");
  EXPECT_EQ(Text("[newLODObject importQzTXT missing, getLastQzTXTImportError]"), "[false,\"File open error at line 1 character 1\"]");
  EXPECT_EQ(Text("newLODObject importQzTXT broken"), "false");
  // This is a separate run from the failed import, which shows that the message lasts from one run
  // to the next.
  std::string message = Text("getLastQzTXTImportError");
  EXPECT_NE(message.find("at line 2"), std::string::npos) << message;
  EXPECT_EQ(Text("[newLODObject importQzTXT good, getLastQzTXTImportError]"), "[true,\"\"]");
  // An export that cannot be written answers false and leaves nothing.
  SetPath("nowhere", "no/such/folder/x.txt");
  EXPECT_EQ(Text("lod exportQzTXT_Edges nowhere"), "false");
}

// The operand array holds the path, a master scale and the axis flags. An empty text is the answer
// of success.
TEST_F(ModelFormats, AnAnimationTextBecomesBoneMeshesAndOnePhasePerFrame)
{
  Run("lod = newLODObject; l = getActiveObject lod");
  EXPECT_EQ(Text("l ImportQZAnim [arm, 1, 0]"), "\"\"");
  ObjectData &level = LevelVar("l");
  ASSERT_EQ(level.NAnimations(), 6);
  // The first phase stands before the frames at -0.5, and the five frames follow at 0 to 4, which
  // makes six.
  const float times[] = {-0.5f, 0, 1, 2, 3, 4};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(level.GetAnimation(i)->GetTime(), times[i]) << i;
  // The points stand in the pose of the first phase.
  EXPECT_EQ(level.CurrentAnimation(), 0);
  for (int32_t p = 0; p < level.NPoints(); ++p)
    EXPECT_TRUE(level.Point(p).Position() == (*level.GetAnimation(0))[p]) << p;
  EXPECT_EQ(Text("[l checkSelectionName \"hips\", l checkSelectionName \"arm\"]"), "[true,true]");
  // A second import keeps the phases the level has.
  Vector3P before = (*level.GetAnimation(2))[1];
  // The scale differs from the first import on purpose: phases made anew would hold doubled
  // positions, and phases added again would raise the count above six.
  EXPECT_EQ(Text("l ImportQZAnim [arm, 2, 0]"), "\"\"");
  EXPECT_EQ(level.NAnimations(), 6);
  EXPECT_TRUE((*level.GetAnimation(2))[1] == before);
}

// The flags number is rounded and then read as bits: 1 for x, 2 for y, 4 for z. So 5 is 4 + 1, x
// and z, and 2.6 becomes 3, x and y; cutting it down to 2 would invert y alone.
TEST_F(ModelFormats, AnimationFlagsChooseTheInvertedAxes)
{
  std::string text = ReadFileBytes(TestDataPath("script/formats/arm5.qzanm"));
  struct Case
  {
    const char *flags;
    bool x, y, z;
  } cases[] = {{"5", true, false, true}, {"2.6", true, true, false}, {"0", false, false, false}};
  for (const Case &c : cases)
  {
    Run(std::string("_lod = newLODObject; l = getActiveObject _lod; l ImportQZAnim [arm, 0.5, ") + c.flags + "]");
    // The expected level comes from calling the importer directly on the same text, so what is
    // tested is how the command turns its operands into options. Both sides do the same
    // arithmetic, and the positions can be compared exactly.
    ObjectData expected;
    QZANMImportOptions options;
    options.masterScale = 0.5f;
    options.invertX = c.x, options.invertY = c.y, options.invertZ = c.z;
    ASSERT_EQ(ImportQZANM(expected, text.data(), text.size(), options), 0);
    ObjectData &level = LevelVar("l");
    ASSERT_EQ(level.NAnimations(), expected.NAnimations()) << c.flags;
    for (int32_t i = 0; i < level.NAnimations(); ++i)
      for (int32_t p = 0; p < level.NPoints(); ++p)
        EXPECT_TRUE((*level.GetAnimation(i))[p] == (*expected.GetAnimation(i))[p]) << c.flags << " " << i << " " << p;
  }
}

TEST_F(ModelFormats, AnimationImportAnswersWithTexts)
{
  Run("lod = newLODObject; l = getActiveObject lod");
  SetPath("missing", "missing.qzanm");
  SetPath("bad", "bad.qzanm");
  SetPath("cut", "cut.qzanm");
  WriteWholeFile(InFolder("bad.qzanm"), "ROOT: hips\n  TRANSLATE: XYZ 0 zero 0\nEND\n");
  std::string arm = ReadFileBytes(TestDataPath("script/formats/arm5.qzanm"));
  // The animation is kept up to its frame 2, which is replaced by one whose value is not a number.
  WriteWholeFile(InFolder("cut.qzanm"), arm.substr(0, arm.find("FRAME: 2")) + "FRAME: 2\nhips: x\nEND\n");
  // An array with two elements is refused before the level is touched, which the point count of 0
  // confirms.
  EXPECT_EQ(Text("l ImportQZAnim [arm, 1]"), "\"Less parameters\"");
  EXPECT_EQ(Text("countPoints l"), "0");
  EXPECT_EQ(Text("l ImportQZAnim [missing, 1, 0]"), "\"Load Unsuccessful\"");
  // A parse error is answered as the path, the line in brackets, a colon and the importer's text
  // for the code.
  std::string bad = InFolder("bad.qzanm") + "(2): " + CQZANMImport::ErrorText(CQZANMImport::ExpectReal);
  EXPECT_EQ(Text("l ImportQZAnim [bad, 1, 0]"), "\"" + bad + "\"");
  // The phases made before a frame that fails stay.
  std::string cut = Text("l ImportQZAnim [cut, 1, 0]");
  // Position 0 means that the answer starts with the opening quote, the path and a bracket; the
  // line number is left open.
  EXPECT_EQ(cut.find("\"" + InFolder("cut.qzanm") + "("), 0u) << cut;
  EXPECT_EQ(LevelVar("l").NAnimations(), 3);
}

// Proxies go into the active level, here level 1 with its four points and two triangles. Each
// proxy adds three points and one face.
TEST_F(ModelFormats, PlacementListsAddProxies)
{
  Bind("lod", TwoLevelModel());
  Run("lod setActive 1");
  EXPECT_EQ(Text("lod importQzFXT trees"), "true");
  ObjectData &level = *Model("lod").Level(1);
  const NamedSelection *tree = level.GetNamedSelByName((std::string(GetProxyPrefix()) + "_tree.001").c_str());
  const NamedSelection *stone = level.GetNamedSelByName((std::string(GetProxyPrefix()) + "_stone.001").c_str());
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(stone, nullptr);
  // A null array asks only for the count, and the cast chooses the overload.
  EXPECT_EQ(level.EnumProxies(static_cast<NamedSelection **>(nullptr)), 2) << "the record named x is skipped";
  ASSERT_EQ(level.NPoints(), 4 + 6);
  // Three points for the tree, then three for the stone. In each triple the second point lies 2
  // from the first and the third lies 1 from it, so the unequal legs show the orientation as well
  // as the place.
  const Vector3P expected[] = {{1, 3, 2}, {1, 5, 2}, {1, 3, 3}, {-0.5f, 0.25f, 0}, {1.5f, 0.25f, 0}, {-0.5f, 0.25f, 1}};
  for (int32_t k = 0; k < 6; ++k)
    EXPECT_LT((level.Point(4 + k).Position() - expected[k]).Size(), 1e-6f) << k;
  // Points 4 to 6 are the tree's, and 7 is the first of the stone.
  EXPECT_TRUE(tree->PointSelected(4) && tree->PointSelected(6) && !tree->PointSelected(7));
  // The proxy's own matrix gives its placement back.
  EXPECT_EQ(Text("(getProxyMatrix ((lod getObject 1) face 2)) transform [0,0,0]"), "[1,3,2]");
  SetPath("missing", "missing.fxt");
  EXPECT_EQ(Text("lod importQzFXT missing"), "false");
  // A first record one number short ends the list before anything is placed.
  WriteWholeFile(InFolder("short.fxt"), "house ab_tree 1000 2000 3000 1 0 0 0 1 0 0 0 1 0 0\r\n"
                                        "rock ab_stone -500 0 250 0 0 1 0 1 0 1 0 0 0 0 0\r\n");
  SetPath("short", "short.fxt");
  // True says that the list could be read, not that something was placed. The complete rock record
  // is not reached either, as its first word stands where the house record still needs a number.
  EXPECT_EQ(Text("lod importQzFXT short"), "true");
  EXPECT_EQ(level.NPoints(), 4 + 6);
}

// A record is a name, a type and fifteen numbers. Reading stops at the first record that lacks
// one, and records placed before it stay. A number may have trailing characters, so "1x5" serves
// as the fifteenth field, while "x" does not.
TEST(PlacementList, RecordsEndAtTheFirstMissingField)
{
  struct Case
  {
    const char *text;
    int32_t added;
  } cases[] = {
      {"a ab_c 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", 1},
      {"a ab_c 1 2 3 4 5 6 7 8 9 10 11 12 13 14", 0},
      {"a ab_c 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 b ab_d 1", 1},
      {"a ab_c 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n\n\nb ab_d 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", 2},
      // A record runs over line ends, as the fields are only separated by whitespace.
      {"a ab_c 1 2 3\n4 5 6 7 8 9 10 11 12 13 14 15", 1},
      // "ab" leaves an empty name; "c" none at all, and is skipped.
      {"a ab 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 b c 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", 1},
      {"a ab_c 1 2 3 4 5 6 7 8 9 10 11 12 13 14 1x5", 1},
      {"a ab_c 1 2 3 4 5 6 7 8 9 10 11 12 13 14 x", 0},
      {"", 0},
      {"   \n", 0},
      {"a", 0},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    EXPECT_EQ(PlacementList::Import(level, c.text, std::strlen(c.text)), c.added) << c.text;
    // Each placed proxy brings exactly three points, so this also shows that an unfinished record
    // leaves no stray points.
    EXPECT_EQ(level.NPoints(), 3 * c.added) << c.text;
  }
}

// The state is built by hand because the fixture registers its tables without refusing file
// access.
TEST(ModelFormatFiles, AStateWithoutFileAccessReadsAndWritesNothing)
{
  TableLocalization texts{{"STR_EVAL_FOREIGN", "%s"}};
  GameState refused;
  RegisterModelTables(refused, ModelFileAccess::Refused);
  RegisterModelImportTables(refused, ModelFileAccess::Refused);
  GameVarSpace host;
  refused.BeginContext(&host);
  // The path names a list that exists, so a missing file cannot be the cause of the refusal, and
  // an export that went through would overwrite it. The size check at the end looks for that.
  std::string file = TestDataPath("script/formats/trees.fxt");
  refused.VarSet("file", GameValue(file.c_str()));
  refused.VarSet("arm", GameValue(TestDataPath("script/formats/arm5.qzanm").c_str()));
  GameValue result = refused.EvaluateMultiple(
      "_l = newLODObject; [_l importQzTXT file, _l exportQzTXT_SG file, _l exportQzTXT_Normals file, "
      "_l exportQzTXT_Edges file, _l importQzFXT file, (getActiveObject _l) ImportQZAnim [arm, 1, 0], "
      "countPoints (getActiveObject _l)]");
  // The animation command gives the same text as for a file that cannot be loaded, and the level
  // stays without points.
  EXPECT_EQ(std::string(result.GetText()), "[false,false,false,false,false,\"Load Unsuccessful\",0]");
  // The host space is declared after the state and so destroyed before it; the context is ended
  // while both still exist.
  refused.EndContext();
  EXPECT_EQ(ReadFileBytes(file).size(), 157u) << "the list is as it was";
}
} // namespace
