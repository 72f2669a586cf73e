// 3D Studio export: the tree built from a level (vertices, welding, the object-halving
// rule, materials and their pictures, smoothing groups), written files, and exports read
// back by the import.
#include "formats/export3ds.hpp"
#include "formats/import3ds.hpp"
#include "formats/tests/fixture3ds.hpp"
#include "model/lodObject.hpp"
#include "model/tests/levelBuilder.hpp"
#include "base/tests/support/stoppingProgress.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

using namespace Fixture3ds;

namespace
{
// Gives the chunk tree in memory, so a test can look at its chunks or write the bytes itself. A
// call that passes no list for the messages has them collected and dropped.
std::unique_ptr<C3dsMaster> Build(const ObjectData &level, Export3dsOptions options = {},
                                  std::vector<std::string> *messages = nullptr, const char *path = "C:\\out\\house.model.3ds",
                                  const char *root = "", I3dsTextureSource *textures = nullptr)
{
  std::vector<std::string> ignored;
  return C3dsExport().Build(level, path, root, options, textures, messages ? *messages : ignored);
}

// Collects the chunks with one id in the order the search meets them, which for exported objects
// is last made first. The search begins below the root and goes on from one hit to the next with
// FindNext. Without a hit the list is empty.
std::vector<C3dsChunk *> All(const C3dsChunk &root, uint32_t id)
{
  std::vector<C3dsChunk *> out;
  for (C3dsChunk *c = root.FindBelow(id); c; c = c->FindNext(id)) out.push_back(c);
  return out;
}

TEST(Export3ds, VerticesTakeTheMasterScaleAndMirrorX)
{
  ObjectData level;
  AddPoint(level, 1, 2, 3);
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddFace(level, {0, 1, 2});
  FaceT(&level, 0).SetUV(0, 0.25f, 0.75f);
  auto root = Build(level);
  auto *points = dynamic_cast<C3dsPointArr *>(root->Find(C3dsVertexList));
  ASSERT_NE(points, nullptr);
  // The default scale of 1000 percent is a factor of 10, and x changes its sign: (1, 2, 3) becomes
  // (-10, 20, 30).
  EXPECT_EQ(points->Item(0).x, -10.0f);
  EXPECT_EQ(points->Item(0).y, 20.0f);
  EXPECT_EQ(points->Item(0).z, 30.0f);
  auto *uvs = dynamic_cast<C3dsTexCoord *>(root->Find(C3dsMapList));
  ASSERT_NE(uvs, nullptr);
  EXPECT_EQ(uvs->Item(0).u, 0.25f);
  // The v axis is turned over: 0.75 is written as 1 - 0.75 = 0.25, while u stays.
  EXPECT_EQ(uvs->Item(0).v, 0.25f);
  auto *faces = dynamic_cast<C3dsFaceArr *>(root->Find(C3dsFaceList));
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(faces->Item(0).flags, 6);
  auto *name = dynamic_cast<C3dsNamedObject *>(root->Find(C3dsNamedObj));
  EXPECT_STREQ(name->Text(), "OBJ0001");
}

TEST(Export3ds, CornersWeldOnlyWithEqualPositionAndUV)
{
  for (bool sameUV : {true, false})
  {
    ObjectData level;
    AddUnitSquare(level);
    AddFace(level, {0, 1, 2});
    AddFace(level, {0, 2, 3});
    // A 3DS vertex has one texture coordinate. The two triangles share points 0 and 2; when the
    // second triangle's first corner gets another v, point 0 has to be written twice and the count
    // rises from 4 to 5.
    FaceT(&level, 1).SetUV(0, 0, sameUV ? 0.0f : 0.5f);
    auto root = Build(level);
    auto *points = dynamic_cast<C3dsPointArr *>(root->Find(C3dsVertexList));
    EXPECT_EQ(points->Count(), sameUV ? 4 : 5);
  }
}

TEST(Export3ds, AnEmptyLevelGivesTheBareFile)
{
  ObjectData level;
  Bytes one;
  F32(one, 1.0f);
  Bytes expected = Chunk(0x4D4D, {Chunk(0x0002, Bytes().U32(3)),
                                  Chunk(0x3D3D, {Chunk(0x3D3E, Bytes().U32(3)), Chunk(0x0100, one)})});
  EXPECT_EQ(Build(level)->WriteFile(), expected.Str());
}

TEST(Export3ds, LargeObjectsAreHalvedUntilTheyFit)
{
  ObjectData level;
  int32_t n = 50000;
  level.ReservePoints(n + 2);
  for (int32_t i = 0; i < n + 2; ++i) level.Point(i) = PointRecord(Vector3P(float(i / 2), float(i % 2), 0));
  int32_t first = level.ReserveFaces(n);
  for (int32_t f = 0; f < n; ++f)
  {
    FaceRecord &face = level.Face(first + f);
    face.n = 3;
    face.vs[0].point = f;
    face.vs[1].point = f + 1;
    face.vs[2].point = f + 2;
  }
  std::vector<std::string> messages;
  auto root = Build(level, Export3dsOptions(), &messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "At least one object has been divided into two.");
  std::vector<std::pair<std::string, int32_t>> objects;
  // The chunks lie in the tree last made first, so the list is sorted by name before it is
  // compared. FindBelow keeps the face list to the object in hand, where Find could take one from
  // a following object.
  for (C3dsChunk *c : All(*root->Find(C3dsMeshData), C3dsNamedObj))
    objects.emplace_back(dynamic_cast<C3dsNamedObject *>(c)->Text(), dynamic_cast<C3dsFaceArr *>(c->FindBelow(C3dsFaceList))->Count());
  std::sort(objects.begin(), objects.end());
  // The sizes follow from halving: 50000 is halved twice to 12500 for the first object, the
  // remaining 37500 once to 18750, and the last 18750 fit as they are. Together they are again
  // 50000, so no triangle is lost.
  std::vector<std::pair<std::string, int32_t>> expected = {{"OBJ0001", 12500}, {"OBJ0002", 18750}, {"OBJ0003", 18750}};
  EXPECT_EQ(objects, expected);
}

TEST(Export3ds, SeparateObjectsAndProxyFaces)
{
  ObjectData level;
  AddUnitSquare(level);
  AddPoint(level, 5, 0, 0);
  AddPoint(level, 6, 0, 0);
  AddPoint(level, 5, 1, 0);
  // Point 7 is a proxy point. The face that uses it below is left out of the file; otherwise the
  // square's object would hold three triangles instead of two.
  AddPoint(level, 9, 9, 9, PointProxy);
  AddFace(level, {4, 5, 6});
  AddFace(level, {0, 1, 2, 3});
  AddFace(level, {0, 1, 7});
  Export3dsOptions options;
  options.separateObjects = true;
  auto root = Build(level, options);
  std::vector<C3dsChunk *> objects = All(*root->Find(C3dsMeshData), C3dsNamedObj);
  ASSERT_EQ(objects.size(), 2u);
  // Written last made first: OBJ0002 holds the quad's two triangles.
  EXPECT_STREQ(dynamic_cast<C3dsNamedObject *>(objects[0])->Text(), "OBJ0002");
  EXPECT_EQ(dynamic_cast<C3dsFaceArr *>(objects[0]->FindBelow(C3dsFaceList))->Count(), 2);
  EXPECT_EQ(dynamic_cast<C3dsFaceArr *>(objects[1]->FindBelow(C3dsFaceList))->Count(), 1);
}

// The pattern takes the name up to its first dot, in capitals and cut to five characters. With the
// three hexadecimal digits this gives at most eight, the length of a DOS name.
TEST(Export3ds, TexturePatternFromTheOutputName)
{
  EXPECT_EQ(C3dsExport::TexturePattern("C:\\out\\house.model.3ds"), "HOUSE%03X.TGA");
  EXPECT_EQ(C3dsExport::TexturePattern("a.b.3ds"), "A%03X.TGA");
  EXPECT_EQ(C3dsExport::TexturePattern("C:\\x\\LongName.3ds"), "LONGN%03X.TGA");
}

// Textures of 2 x 1 pixels: the first opaque red, the second half transparent green
// when the name holds "alpha".
class Textures : public I3dsTextureSource
{
public:
  // Answers for whatever path it is asked for, so a texture that is missing must be found out by
  // the exporter itself before it comes here. The top byte of a pixel is its alpha.
  bool LoadTexture(const char *path, int32_t &width, int32_t &height, std::vector<uint32_t> &argb) override
  {
    width = 2;
    height = 1;
    bool alpha = std::string(path).find("alpha") != std::string::npos;
    argb = {0xFFFF0000u, alpha ? 0x8000FF00u : 0xFF00FF00u};
    return true;
  }
};

TEST(Export3ds, MaterialsGroupsAndTexturePictures)
{
  std::string root = TestFolder("root");
  std::string out = TestFolder("out");
  // The files hold a single letter: what counts is that they exist, since the pixels come from the
  // texture source above. No file is written for missing.paa.
  WriteWholeFile(root + "/wood.paa", "x");
  WriteWholeFile(root + "/alpha.paa", "x");
  ObjectData level;
  AddUnitSquare(level);
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 2, 3});
  AddFace(level, {0, 1, 3});
  FaceT(&level, 0).SetTexture(RString("wood.paa"));
  FaceT(&level, 1).SetTexture(RString("alpha.paa"));
  FaceT(&level, 2).SetTexture(RString("missing.paa"));
  Textures textures;
  std::vector<std::string> messages;
  std::string path = out + "/house.3ds";
  ASSERT_TRUE(C3dsExport().Export(level, path.c_str(), root.c_str(), Export3dsOptions(), &textures, messages));
  EXPECT_TRUE(messages.empty());

  C3dsMaster read;
  std::string bytes = ReadFileBytes(path);
  ASSERT_TRUE(read.ReadFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
  std::vector<C3dsChunk *> materials = All(*read.Find(C3dsMeshData), C3dsMatEntry);
  ASSERT_EQ(materials.size(), 2u);
  // Last made first: "alpha.paa" sorts first and is material 000.
  auto name = [](C3dsChunk *m) { return std::string(dynamic_cast<C3dsNamedObject *>(m->FindBelow(C3dsMatName))->Text()); };
  EXPECT_EQ(name(materials[0]), "001wood.paa");
  EXPECT_EQ(name(materials[1]), "000alpha.paa");
  auto map = [](C3dsChunk *m, uint32_t id) {
    C3dsChunk *c = m->FindBelow(id);
    return c ? std::string(dynamic_cast<C3dsNamedObject *>(c->FindBelow(C3dsMapFile))->Text()) : std::string("-");
  };
  // One counter numbers the pictures of the whole file. The alpha material takes 000 for colour
  // and 001 for opacity, and the wood, being opaque, takes 002 alone.
  EXPECT_EQ(map(materials[1], C3dsMatTexMap), "HOUSE000.TGA");
  EXPECT_EQ(map(materials[1], C3dsMatOpacityMap), "HOUSE001.TGA");
  EXPECT_EQ(map(materials[0], C3dsMatTexMap), "HOUSE002.TGA");
  EXPECT_EQ(map(materials[0], C3dsMatOpacityMap), "-");

  // The pictures: 24-bit colour and 8-bit opacity, no footer.
  std::string color = ReadFileBytes(out + "/HOUSE000.TGA");
  // The lengths must be given, because the texts contain zero bytes at which a string would
  // otherwise end.
  std::string expected("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0", 18);
  // Pixels are stored blue first: red is 00 00 FF and green 00 FF 00. The alpha of the second
  // pixel is left to the opacity picture, which ends with the bytes FF and 80.
  expected += std::string("\0\0\xFF\0\xFF\0", 6);
  EXPECT_EQ(color, expected);
  std::string opacity = ReadFileBytes(out + "/HOUSE001.TGA");
  EXPECT_EQ(opacity, std::string("\0\0\3\0\0\0\0\0\0\0\0\0\2\0\1\0\x08\0\xFF\x80", 20));
  EXPECT_FALSE(ReadFileBytes(out + "/HOUSE002.TGA").empty());
  EXPECT_TRUE(ReadFileBytes(out + "/HOUSE003.TGA").empty());

  // Material groups list the faces of each texture inside the object; the missing
  // texture's face has none.
  std::vector<C3dsChunk *> groups = All(*read.Find(C3dsFaceList), C3dsFaceMaterial);
  ASSERT_EQ(groups.size(), 2u);
  auto *wood = dynamic_cast<C3dsData *>(groups[0]);
  // The name with its closing zero, then the number of faces, 1, and the face, 0, both in two
  // bytes with the low one first: 12 + 2 + 2 = 16 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(wood->Data()), wood->Size()), std::string("001wood.paa\0\1\0\0\0", 16));
}

TEST(Export3ds, AnUnwritablePathIsReported)
{
  ObjectData level;
  std::vector<std::string> messages;
  std::string path = TestFolder("none") + "/missing/sub/x.3ds";
  EXPECT_FALSE(C3dsExport().Export(level, path.c_str(), "", Export3dsOptions(), nullptr, messages));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Unable to open file for write");
  EXPECT_EQ(messages[1], "Internal error: Invalid 3DS template");
}

// What the round trip compares: positions and faces as sets, sharp edges as position pairs.
using Position = std::tuple<float, float, float>;
// A tuple brings its own comparison, which sorting the positions and looking for equal ones needs.
// The comparison is exact, so it suits scales that leave the values unrounded.
Position At(const ObjectData &level, int32_t p)
{
  const PointRecord &q = level.Point(p);
  return {q.x, q.y, q.z};
}

TEST(Export3ds, AnExportReadsBackThroughTheImport)
{
  ObjectData level;
  MakeCube(level);
  // These are the twelve pairs of point numbers that differ in a single bit, the edges of a cube
  // whose corners are numbered that way. With all of them sharp, no two neighbouring faces may
  // share a smoothing group.
  const int32_t edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto &e : edges) level.AddSharpEdge(e[0], e[1]);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT(&level, f).SetTexture(RString(f < 3 ? "a.paa" : "b.paa"));
    for (int32_t j = 0; j < 4; ++j) FaceT(&level, f).SetUV(j, float(j & 1), float(j >> 1));
  }
  std::string root = TestFolder("root");
  WriteWholeFile(root + "/a.paa", "x");
  WriteWholeFile(root + "/b.paa", "x");
  Export3dsOptions options;
  // This 100 percent and the ratio of 1 : 1 below leave the coordinates as they are, which the
  // exact comparison needs.
  options.masterScale = 100;
  options.exportTextures = false;
  // Our exports carry no keyframe data: the import takes each object as it stands.
  std::string bytes = Build(level, options, nullptr, (TestFolder("out") + "/cube.3ds").c_str(), root.c_str())->WriteFile();

  C3dsScene scene;
  std::string error;
  ASSERT_TRUE(scene.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), error)) << error;
  ASSERT_EQ(scene.Nodes().size(), 1u);
  EXPECT_EQ(scene.Nodes()[0].name, "OBJ0001");
  LODObject model;
  Import3dsOptions back;
  back.scaleDenominator = 1;
  std::vector<std::string> messages;
  ASSERT_TRUE(scene.Import(model, back, nullptr, messages));
  const ObjectData &imported = *model.Level(0);

  // Corners that differ in their UVs are separate vertices in the file, so eight points mean that
  // the import has joined them again.
  ASSERT_EQ(imported.NPoints(), 8);
  std::vector<Position> before, after;
  for (int32_t p = 0; p < 8; ++p) before.push_back(At(level, p)), after.push_back(At(imported, p));
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
  // A 3DS face is a triangle; six faces mean that the pairs of triangles were put together into
  // quads.
  EXPECT_EQ(imported.NFaces(), 6);
  std::vector<std::pair<Position, Position>> sharpBefore, sharpAfter;
  auto collect = [](const ObjectData &l, std::vector<std::pair<Position, Position>> &out) {
    for (int32_t i = 0; i < l.NSharpEdges(); ++i)
    {
      Position a = At(l, l.GetSharpEdge(i).a), b = At(l, l.GetSharpEdge(i).b);
      // An edge from a to b must equal one from b to a, so the smaller end goes first.
      out.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(out.begin(), out.end());
  };
  collect(level, sharpBefore);
  collect(imported, sharpAfter);
  EXPECT_EQ(sharpBefore, sharpAfter);
  // Faces of one texture share the material's map name, the two textures differ.
  std::set<std::string> textures;
  for (int32_t f = 0; f < imported.NFaces(); ++f) textures.insert(imported.Face(f).texture.Data());
  // The numbers go up by two from one material to the next here, 000 and 002, though no picture is
  // written.
  EXPECT_EQ(textures, (std::set<std::string>{"CUBE000.TGA", "CUBE002.TGA"}));
}
// The export's master scale is in percent (1000 by default) and the import's is a ratio
// (1 : 1000 by default): with the defaults a model comes back a hundred times smaller, and
// a pair of matching scales gives it back as it was.
TEST(Export3ds, TheMasterScalesOfExportAndImportMultiply)
{
  // The factor is the percentage over 100, times the numerator over the denominator: 1000 / 100 *
  // 1 / 1000 = 0.01 for the defaults, and 100 / 100 * 3 / 1 = 3 for the last case.
  struct Case
  {
    int64_t exportPercent;
    uint32_t numerator, denominator;
    float factor;
  } cases[] = {{Export3dsOptions().masterScale, Import3dsOptions().scaleNumerator, Import3dsOptions().scaleDenominator, 0.01f},
               {1000, 1, 10, 1},
               {100, 1, 1, 1},
               {100, 3, 1, 3}};
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoint(level, 1, 2, 3);
    AddPoint(level, -4, 0.5f, 0);
    AddPoint(level, 0, 0, 8);
    AddFace(level, {0, 1, 2});
    Export3dsOptions options;
    options.masterScale = c.exportPercent;
    options.createMaterials = false;
    std::string bytes = Build(level, options)->WriteFile();
    C3dsScene scene;
    std::string error;
    ASSERT_TRUE(scene.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), error)) << error;
    LODObject model;
    Import3dsOptions back;
    back.scaleNumerator = c.numerator;
    back.scaleDenominator = c.denominator;
    std::vector<std::string> messages;
    ASSERT_TRUE(scene.Import(model, back, nullptr, messages));
    const ObjectData &imported = *model.Level(0);
    ASSERT_EQ(imported.NPoints(), 3);
    ASSERT_EQ(imported.NFaces(), 1);
    for (int32_t p = 0; p < 3; ++p)
    {
      Position was = At(level, p), is = At(imported, p);
      EXPECT_NEAR(std::get<0>(is), std::get<0>(was) * c.factor, 1e-5f) << c.exportPercent << " point " << p;
      EXPECT_NEAR(std::get<1>(is), std::get<1>(was) * c.factor, 1e-5f) << c.exportPercent << " point " << p;
      EXPECT_NEAR(std::get<2>(is), std::get<2>(was) * c.factor, 1e-5f) << c.exportPercent << " point " << p;
    }
  }
}
} // namespace

namespace
{
// Strips of triangles, one part per strip, apart from each other: with separate objects
// each strip is an object of the file.
void Strips(ObjectData &level, int32_t strips, int32_t triangles)
{
  for (int32_t s = 0; s < strips; ++s)
  {
    // Taken before the strip's points are added, so that its faces count from its own first point.
    // The z of 10 * s keeps the strips apart.
    int32_t first = level.NPoints();
    for (int32_t i = 0; i < triangles + 2; ++i) AddPoint(level, float(i / 2), float(i % 2), float(10 * s));
    for (int32_t f = 0; f < triangles; ++f) AddFace(level, {first + f, first + f + 1, first + f + 2});
  }
}

std::string StripsFile(int32_t strips, int32_t triangles)
{
  ObjectData level;
  Strips(level, strips, triangles);
  Export3dsOptions options;
  options.separateObjects = true;
  options.createMaterials = false;
  return Build(level, options)->WriteFile();
}

// The model as it would be saved, so that two states can be compared byte for byte. The stop test
// checks the active level on its own besides.
std::string ModelState(const LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  LODObject::SaveData(out, true, model, false);
  return out.str();
}
} // namespace

TEST(Export3ds, TheProgressNamesEachStage)
{
  ObjectData level;
  Strips(level, 2, 50);
  // The progress is not handed to the export: it has to exist during the call to be told of the
  // stages.
  StoppingProgress progress;
  Build(level);
  EXPECT_EQ(progress.messages,
            (std::vector<std::string>{"Creating 3DS objects.", "Creating 3DS materials.", "Creating smooth groups."}));
  EXPECT_GE(progress.refreshes, 4) << "three stages and the object";
  EXPECT_FALSE(progress.stopAllowed) << "an export changes no model and has nothing to stop";
}

TEST(Import3ds, ReadingShowsItsStagesAndAStopLoadsNothing)
{
  std::string bytes = StripsFile(3, 40);
  C3dsScene scene;
  std::string error;
  {
    StoppingProgress progress;
    ASSERT_TRUE(scene.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), error)) << error;
    EXPECT_EQ(progress.messages, (std::vector<std::string>{"Reading 3DS file", "Examining 3DS file"}));
    EXPECT_TRUE(progress.stopAllowed);
  }
  // The scene still holds the nodes of the first load here, and the stopped one must clear them.
  StoppingProgress progress(2);
  EXPECT_FALSE(scene.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), error));
  EXPECT_TRUE(progress.stopRequested);
  EXPECT_EQ(error, "") << "a stop is no error to show";
  EXPECT_TRUE(scene.Nodes().empty());
}

// A stop at any advance either leaves the model byte for byte as it was, or comes after
// the last point where the import can stop, when the window no longer offers Stop, and
// gives the whole import.
TEST(Import3ds, AStopAnywhereLeavesTheModelAsItWasOrImportsEverything)
{
  std::string bytes = StripsFile(3, 40);
  // Two levels with the second one active, so that a stopped import can be seen to keep both the
  // number of levels and the active one.
  auto startModel = [](LODObject &model) {
    MakeCube(*model.Active());
    model.AddLevel(ObjectData(), 1000.0f);
    model.SetActive(1);
  };
  auto load = [&](C3dsScene &scene) {
    std::string error;
    ASSERT_TRUE(scene.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), error)) << error;
    // The first node into the cube's level, the others into a level of their own.
    scene.Nodes()[1].resolution = 2.0f;
    scene.Nodes()[2].resolution = 2.0f;
  };

  // First comes an import without a stop. It gives the number of advances, which are the places
  // where a stop can come, and the finished state to compare with.
  LODObject whole;
  startModel(whole);
  const std::string before = ModelState(whole);
  int64_t advances;
  {
    C3dsScene scene;
    load(scene);
    std::vector<std::string> messages;
    StoppingProgress progress;
    ASSERT_TRUE(scene.Import(whole, Import3dsOptions(), nullptr, messages));
    advances = progress.refreshes;
    EXPECT_TRUE(progress.stopAllowed);
    EXPECT_TRUE(progress.Showed("Importing mesh OBJ0001. \nOptimizing points"));
    EXPECT_TRUE(progress.Showed("Importing mesh OBJ0002.\nBuilding faceset and mapping"));
    EXPECT_TRUE(progress.Showed("Importing mesh OBJ0003.\nOptimizing faces"));
    EXPECT_TRUE(progress.Showed("Importing mesh " + scene.Nodes()[0].name + ". \nBuilding animations"));
  }
  // The two levels it began with and one more for the two nodes at resolution 2, which share it.
  ASSERT_EQ(whole.NLevels(), 3);
  const std::string imported = ModelState(whole);

  int32_t stopped = 0;
  // Each round takes a new model and scene, because an import that runs through changes the model.
  // As the position is below the number of advances counted above, the stop is sure to be
  // requested.
  for (int64_t at = 0; at < advances; ++at)
  {
    LODObject model;
    startModel(model);
    C3dsScene scene;
    load(scene);
    std::vector<std::string> messages;
    StoppingProgress progress(at);
    bool done = scene.Import(model, Import3dsOptions(), nullptr, messages);
    ASSERT_TRUE(progress.stopRequested) << at;
    EXPECT_EQ(done, !scene.Stopped()) << at;
    if (done)
    {
      EXPECT_FALSE(progress.stopWhileOffered) << "Stop was still offered at " << at;
      EXPECT_EQ(ModelState(model), imported) << "stopped too late at " << at;
      continue;
    }
    ++stopped;
    EXPECT_EQ(ModelState(model), before) << "stopped at " << at;
    EXPECT_EQ(model.NLevels(), 2);
    EXPECT_EQ(model.ActiveIndex(), 1);
    EXPECT_TRUE(messages.empty());
  }
  // Without this the loop could pass with each import running to its end.
  EXPECT_GE(stopped, 6) << "every node's stages can stop it";
}

// A stop while the file's chunks are read ends the reading at the next chunk, not after the
// whole file, and the scene says it was stopped; the same file then loads whole.
TEST(Import3ds, AStopWhileTheFileIsReadEndsTheReadingAtTheNextChunk)
{
  std::string bytes = StripsFile(3, 40);
  const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
  C3dsScene scene;
  // The text is set beforehand to show that the stopped load empties it.
  std::string error = "unchanged";
  {
    // The outer bar, its first step, the reading's bar, then the first thousandth read.
    StoppingProgress progress(3);
    EXPECT_FALSE(scene.Load(data, bytes.size(), error));
    EXPECT_TRUE(progress.stopRequested);
    EXPECT_TRUE(progress.stopWhileOffered);
    EXPECT_TRUE(progress.Showed("Reading 3DS file"));
    EXPECT_FALSE(progress.Showed("Examining 3DS file")) << "read to its end before the stop was seen";
  }
  EXPECT_TRUE(scene.Stopped());
  EXPECT_EQ(error, "") << "a stop is no failure of the file";
  EXPECT_EQ(scene.Root().FirstChild(), nullptr);
  EXPECT_TRUE(scene.Nodes().empty());
  StoppingProgress none;
  // The same scene is used again, so Load has to clear the mark of the earlier stop.
  ASSERT_TRUE(scene.Load(data, bytes.size(), error)) << error;
  EXPECT_FALSE(scene.Stopped());
  EXPECT_GE(scene.Nodes().size(), 3u);
  EXPECT_GT(none.refreshes, 10) << "the bar follows the bytes read";
}
