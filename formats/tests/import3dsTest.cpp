// 3D Studio import: scenes written chunk by chunk, evaluated (tracks, parents, pivots)
// and imported into levels and phases with welding, smoothing groups and textures.
#include "formats/import3ds.hpp"
#include "formats/tests/fixture3ds.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace Fixture3ds;

namespace
{
// A node's header must carry the name "obj", because Load refuses a node whose mesh it can't find,
// and that is the name the mesh gets here. The last frame is inclusive: 29 gives a segment of 30
// frames.
Bytes OneNode(std::initializer_list<Bytes> meshChunks, std::initializer_list<Bytes> nodeChunks, uint32_t last = 0)
{
  Bytes node = Chunk(0xB002, nodeChunks);
  return File({Mesh("obj", meshChunks)}, {Segment(0, last), node});
}

// A right triangle in the file's z = 0 plane with legs of length 1. Moving it along x keeps the
// points of two meshes apart, so that welding doesn't join them and point counts stay predictable.
Bytes Triangle(float x = 0) { return Points({{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}); }

// Keeps the scene beside the model, so that a test can look at the nodes after the import or
// change them between Load and Import. Level() needs the model to have at least one level.
struct Imported
{
  LODObject model;
  C3dsScene scene;
  std::vector<std::string> messages;
  ObjectData &Level() { return *model.Level(0); }
};

// Loads the file and imports it with the options into a model of one empty level.
void Import(Imported &out, const Bytes &file, Import3dsOptions options = {}, const I3dsTextureLookup *lookup = nullptr)
{
  // The ASSERT macros return from the function they stand in, so this helper has to return void. A
  // failure here ends only the helper, and the calling test still runs its own checks.
  std::string error;
  ASSERT_TRUE(out.scene.Load(file.Data(), file.Size(), error)) << error;
  ASSERT_TRUE(out.scene.Import(out.model, options, lookup, out.messages));
}

// Takes the expected values in model axes, where the file's y and z have changed places. The
// tolerance absorbs rounding from scaling, matrices and rotations.
void ExpectPoint(const Vector3P &p, float x, float y, float z)
{
  EXPECT_NEAR(p.x, x, 1e-5f);
  EXPECT_NEAR(p.y, y, 1e-5f);
  EXPECT_NEAR(p.z, z, 1e-5f);
}

TEST(Import3ds, MasterScaleAndAxesOfTheFirstFrame)
{
  Imported in;
  // With default options lengths are divided by 1000 and y and z swap: (1000, 2000, 3000) becomes
  // (1, 3, 2). Only the first frame is taken, so the level gets no phases.
  Import(in, OneNode({Points({{1000, 2000, 3000}, {0, 0, 0}, {1000, 0, 0}}), Faces({{0, 1, 2}})},
                     {NodeHeader("obj", -1)}));
  ObjectData &level = in.Level();
  ASSERT_EQ(level.NPoints(), 3);
  ExpectPoint(level.Point(0), 1, 3, 2);
  EXPECT_EQ(level.NAnimations(), 0);
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.Face(0).n, 3);
  EXPECT_TRUE(in.messages.empty());
}

TEST(Import3ds, WeldsPointsWithinAThousandth)
{
  // The gap lies between points 0 and 3. At 0.0005 they weld and 4 points become 3; at 0.002 they
  // stay apart, and noMerge keeps all 4 even at the small gap.
  struct Case
  {
    float gap;
    bool noMerge;
    int32_t points;
  } cases[] = {{0.0005f, false, 3}, {0.002f, false, 4}, {0.0005f, true, 4}};
  for (const Case &c : cases)
  {
    Imported in;
    Import3dsOptions options;
    // A scale of 1 : 1 makes the gap the same length in the file and in the model, so the cases
    // can be read directly against the threshold.
    options.scaleDenominator = 1;
    options.noMerge = c.noMerge;
    options.noSquarize = true;
    Import(in, OneNode({Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {c.gap, 0, 0}}), Faces({{0, 1, 2}, {3, 2, 1}})},
                       {NodeHeader("obj", -1)}),
           options);
    EXPECT_EQ(in.Level().NPoints(), c.points) << "gap " << c.gap << " noMerge " << c.noMerge;
  }
}

TEST(Import3ds, TextureCoordinatesTurnUpsideDown)
{
  Imported in;
  // The import turns v into 1 - v and leaves u alone: (0.3, 0.9) becomes (0.3, 0.1). The check on
  // v has a tolerance because the subtraction rounds.
  Import(in, OneNode({Triangle(), Uvs({{0.3f, 0.9f}, {0, 0}, {1, 1}}), Faces({{0, 1, 2}})}, {NodeHeader("obj", -1)}));
  UVPair uv = in.Level().GetActiveUVSet()->GetUV(0, 0);
  EXPECT_FLOAT_EQ(uv.u, 0.3f);
  EXPECT_NEAR(uv.v, 0.1f, 1e-6f);
}

// The phases of an import of frames 0 to last with scale 1 : 1.
Import3dsOptions AllFrames(int64_t last)
{
  // The last frame is inclusive and must lie inside the file's segment, or Import refuses the
  // range. The first frame keeps its default.
  Import3dsOptions options;
  options.onlyFirstFrame = false;
  options.lastFrame = last;
  options.scaleDenominator = 1;
  return options;
}

TEST(Import3ds, OnePositionKeyHoldsForEveryFrame)
{
  Imported in;
  // The single key sits at frame 10, so the loop checks frames before, on and after it. Its (5, 6,
  // 7) reads (5, 7, 6) in the model, and each phase takes its frame number as its time.
  Import(in, OneNode({Triangle(), Faces({{0, 1, 2}})}, {NodeHeader("obj", -1), XYZTrack(0xB020, {{10, 5, 6, 7}})}, 29),
         AllFrames(29));
  ObjectData &level = in.Level();
  ASSERT_EQ(level.NAnimations(), 30);
  for (int32_t f = 0; f < 30; ++f)
  {
    ExpectPoint((*level.GetAnimation(f))[0], 5, 7, 6);
    EXPECT_FLOAT_EQ(level.GetAnimation(f)->GetTime(), float(f));
  }
  EXPECT_EQ(level.CurrentAnimation(), 0);
}

TEST(Import3ds, ScaleKeysBlendBetweenFrames)
{
  Imported in;
  // Between keys the scale is linear in the frame: frame 3 gives 1 + (3 - 1) * (3 - 2) / (6 - 2) =
  // 1.5. Outside the keys the nearest one holds, which frames 0, 1, 7 and 8 check.
  Import(in, OneNode({Triangle(), Faces({{0, 1, 2}})},
                     {NodeHeader("obj", -1), XYZTrack(0xB022, {{2, 1, 1, 1}, {6, 3, 3, 3}})}, 8),
         AllFrames(8));
  ObjectData &level = in.Level();
  ASSERT_EQ(level.NAnimations(), 9);
  // Point 1 is (1, 0, 0): frames up to 2 at scale 1, then 1.5, 2, 2.5, 3 and 3 after.
  float expected[9] = {1, 1, 1, 1.5f, 2, 2.5f, 3, 3, 3};
  for (int32_t f = 0; f < 9; ++f) ExpectPoint((*level.GetAnimation(f))[1], expected[f], 0, 0);
}

TEST(Import3ds, RotationKeysTurnAboutTheNegatedAxisRelativeToTheLast)
{
  const float quarter = 1.5707964f;
  Imported in;
  // Each key's turn is added to the one before it, so two equal quarter turns end in a half turn.
  // If keys were absolute, the pose would not change at all between frames 0 and 2.
  Import(in, OneNode({Triangle(), Faces({{0, 1, 2}})},
                     {NodeHeader("obj", -1), RotTrack({{0, quarter, 0, 0, 1}, {2, quarter, 0, 0, 1}})}, 3),
         AllFrames(3));
  ObjectData &level = in.Level();
  // (1, 0, 0) turned a quarter about -z is (0, -1, 0), in the model (0, 0, -1); frame 1
  // is half of the second quarter on top; frames 2 and 3 hold the half turn.
  ExpectPoint((*level.GetAnimation(0))[1], 0, 0, -1);
  // Frame 1 stands at 90 + 45 = 135 degrees about -z. There (1, 0, 0) becomes (-h, -h, 0) in the
  // file's axes, and the swap of y and z makes it (-h, 0, -h).
  float h = std::sqrt(0.5f);
  ExpectPoint((*level.GetAnimation(1))[1], -h, 0, -h);
  ExpectPoint((*level.GetAnimation(2))[1], -1, 0, 0);
  ExpectPoint((*level.GetAnimation(3))[1], -1, 0, 0);
}

TEST(Import3ds, ParentsAndPivotsCompose)
{
  // A parent is given as an index into the nodes in file order, so the 0 in b's header means node
  // a. The points follow the same order: 0 to 2 come from a and 3 to 5 from b.
  Bytes file = File({Mesh("a", {Triangle(), Faces({{0, 1, 2}})}), Mesh("b", {Triangle(), Faces({{0, 1, 2}})})},
                    {Segment(0, 0), Node({NodeHeader("a", -1), XYZTrack(0xB020, {{0, 10, 0, 0}})}),
                     Node({NodeHeader("b", 0), Pivot(1, 0, 0), XYZTrack(0xB020, {{0, 0, 20, 0}})})});
  Imported in;
  Import3dsOptions options;
  options.scaleDenominator = 1;
  Import(in, file, options);
  ObjectData &level = in.Level();
  ASSERT_EQ(level.NPoints(), 6);
  // a: (0, 0, 0) + (10, 0, 0); b: (0, 0, 0) - pivot + (0, 20, 0) + a's (10, 0, 0).
  ExpectPoint(level.Point(0), 10, 0, 0);
  // In the file's axes this is (9, 20, 0), so b's move along y shows up as z here.
  ExpectPoint(level.Point(3), 9, 0, 20);
}

TEST(Import3ds, SmoothingGroupsGiveSharpEdges)
{
  // The first face has mask 1. An edge is smooth when the masks of its two faces share a bit: 1
  // and 1 do, 1 and 2 don't, and a mask of 0 shares nothing, so the last two cases each give one
  // sharp edge.
  for (uint32_t second : {1u, 2u, 0u})
  {
    Imported in;
    Import3dsOptions options;
    // Joining the triangles into a quad would remove the edge between points 1 and 2, which is the
    // one being counted.
    options.noSquarize = true;
    Import(in,
           OneNode({Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), Faces({{0, 1, 2}, {2, 1, 3}}, {Smoothing({1, second})})},
                   {NodeHeader("obj", -1)}),
           options);
    EXPECT_EQ(in.Level().NSharpEdges(), second == 1 ? 0 : 1) << "second mask " << second;
  }
}

class Lookup : public I3dsTextureLookup
{
public:
  // Gets the material's name, not the file name of its map. Null means there is no replacement;
  // the string literal returned otherwise stays valid for the whole run.
  const char *TargetTexture(const char *material) const override
  {
    return std::string(material) == "wood" ? "tex\\wood.paa" : nullptr;
  }
};

TEST(Import3ds, MaterialGroupsGiveTextures)
{
  // Face 7 in the "wood" group doesn't exist, as the mesh has only faces 0 and 1. The entry must
  // be passed over without upsetting the import or the other faces.
  Bytes file = File({Material("wood", "WOOD.TGA"), Material("stone", "STONE.TGA"),
                     Mesh("obj", {Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),
                                  Faces({{0, 1, 2}, {2, 1, 3}}, {MaterialGroup("wood", {0, 7}), MaterialGroup("stone", {1})})})},
                    {Segment(0, 0), Node({NodeHeader("obj", -1)})});
  Import3dsOptions options;
  options.noSquarize = true;
  Imported plain;
  Import(plain, file, options);
  EXPECT_STREQ(plain.Level().Face(0).texture.Data(), "WOOD.TGA");
  EXPECT_STREQ(plain.Level().Face(1).texture.Data(), "STONE.TGA");
  // Once a lookup is given, its answer replaces the map's name altogether. "stone" gets null and
  // ends with an empty texture; it doesn't fall back to STONE.TGA.
  Imported converted;
  Lookup lookup;
  Import(converted, file, options, &lookup);
  EXPECT_STREQ(converted.Level().Face(0).texture.Data(), "tex\\wood.paa");
  EXPECT_STREQ(converted.Level().Face(1).texture.Data(), "");
}

TEST(Import3ds, TrianglesJoinIntoQuadsAndDegenerateFacesGo)
{
  Imported in;
  // Point 4 lies 0.0001 from point 0, so the two weld and face (0, 4, 1) is left with two equal
  // corners and is dropped. The other two triangles share the edge between 1 and 2 and join into
  // one quad.
  Import(in, OneNode({Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0.0001f}}),
                      Faces({{0, 1, 2}, {2, 1, 3}, {0, 4, 1}})},
                     {NodeHeader("obj", -1)}));
  ASSERT_EQ(in.Level().NFaces(), 1);
  EXPECT_EQ(in.Level().Face(0).n, 4);
}

TEST(Import3ds, NodesGoToTheLevelOfTheirResolutionWithTheirSelection)
{
  Bytes file = File({Mesh("a", {Triangle(), Faces({{0, 1, 2}})}), Mesh("b", {Triangle(5), Faces({{0, 1, 2}})})},
                    {Segment(0, 0), Node({NodeHeader("a", -1)}), Node({NodeHeader("b", -1)})});
  Imported in;
  std::string error;
  ASSERT_TRUE(in.scene.Load(file.Data(), file.Size(), error));
  ASSERT_EQ(in.scene.Nodes().size(), 2u);
  // Resolution and selection are set per node after Load and before Import, which is why this test
  // doesn't use the helper. Node b gets a new level for resolution 2; node a keeps the defaults
  // and so lands in level 0 without a selection.
  in.scene.Nodes()[1].resolution = 2;
  in.scene.Nodes()[1].createSelection = true;
  ASSERT_TRUE(in.scene.Import(in.model, Import3dsOptions(), nullptr, in.messages));
  ASSERT_EQ(in.model.NLevels(), 2);
  EXPECT_EQ(in.model.Level(0)->NPoints(), 3);
  EXPECT_EQ(in.model.Level(1)->NPoints(), 3);
  EXPECT_FLOAT_EQ(in.model.Resolution(1), 2);
  EXPECT_GE(in.model.Level(1)->FindNamedSel("b"), 0);
  EXPECT_LT(in.model.Level(0)->FindNamedSel("a"), 0);
}

TEST(Import3ds, NodesWithoutMeshesImportNothing)
{
  // These "$$$" names have no mesh in the file, yet Load accepts them, while a plain name such as
  // "box" without a mesh is an error. The nodes are kept and simply add no geometry.
  Bytes file = File({}, {Segment(0, 0), Node({NodeHeader("$$$DUMMY", -1)}), Node({NodeHeader("$$$X", -1)})});
  Imported in;
  Import(in, file);
  EXPECT_EQ(in.scene.Nodes().size(), 2u);
  EXPECT_EQ(in.Level().NPoints(), 0);
}

TEST(Import3ds, LoadErrors)
{
  // Texts are compared exactly, wording included. The cases go from the outer chunk inwards: main,
  // mesh data, objects, node headers, mesh names and then the segment's range.
  struct Case
  {
    Bytes file;
    const char *error;
  } cases[] = {
      {Chunk(0x1234, Bytes()), "Invalid 3DS file"},
      {Chunk(0x4D4D, {Chunk(0xB000, Bytes())}), "Missing MDATA section"},
      {Chunk(0x4D4D, {Chunk(0x3D3D, Bytes())}), "No objects in 3DS file."},
      {File({}, {Segment(0, 0)}), "No objects in 3DS file."},
      {File({Chunk(0x4000, Text("light"))}, {}), "No objects in 3DS file."},
      {File({}, {Node({Pivot(0, 0, 0)})}), "Missing NODE_HDR section"},
      {File({}, {Node({NodeHeader("box", -1)})}), "Mesh named 'box' has not found. 3DS integrity error."},
      {File({}, {Segment(5, 4), Node({NodeHeader("$$$", -1)})}), "Invalid keyframe segment: the last frame lies before the first."},
      {File({}, {Segment(0, 0xFFFFFFF0u), Node({NodeHeader("$$$", -1)})}), "Invalid keyframe segment: too many frames."},
  };
  for (const Case &c : cases)
  {
    // A new scene for each case ensures that the check for empty nodes sees only what this failed
    // Load left behind.
    C3dsScene scene;
    std::string error;
    EXPECT_FALSE(scene.Load(c.file.Data(), c.file.Size(), error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(scene.Nodes().empty());
  }
  C3dsScene scene;
  std::string error;
  EXPECT_FALSE(scene.LoadFile("C:\\no\\such\\file.3ds", error));
  EXPECT_EQ(error, "Unable to open 3DS file");
}

TEST(Import3ds, BrokenMeshesAreSkippedWithAMessage)
{
  // Each of these breaks a different step: no triangle mesh at all, faces without points, and
  // points without faces. Load still succeeds; the faults appear only in Import, as one message
  // each in node order, and Import returns true.
  Bytes noTriangles = Chunk(0x4000, Text("a"));
  Bytes noPoints = Mesh("b", {Faces({{0, 1, 2}})});
  Bytes noFaces = Mesh("c", {Triangle()});
  Bytes file = File({noTriangles, noPoints, noFaces, Mesh("d", {Triangle(), Faces({{0, 1, 2}, {0, 1, 9}})})},
                    {Segment(0, 0), Node({NodeHeader("a", -1)}), Node({NodeHeader("b", 7)}), Node({NodeHeader("c", -1)}),
                     Node({NodeHeader("d", 40)})});
  Imported in;
  Import(in, file);
  ASSERT_EQ(in.messages.size(), 3u);
  EXPECT_EQ(in.messages[0], "Mesh 'a' is not build from triangles. Cannot import such kind of object.");
  EXPECT_EQ(in.messages[1], "No points in mesh b.");
  EXPECT_EQ(in.messages[2], "No faces in mesh c. Cannot import such kind of object");
  // The face with a corner outside the vertex list is left out; the parent outside the
  // nodes is none.
  EXPECT_EQ(in.Level().NFaces(), 1);
  EXPECT_EQ(in.Level().NPoints(), 3);
}

TEST(Import3ds, FrameRangeOutsideTheSegmentIsRefused)
{
  Bytes file = OneNode({Triangle(), Faces({{0, 1, 2}})}, {NodeHeader("obj", -1)}, 5);
  C3dsScene scene;
  std::string error;
  ASSERT_TRUE(scene.Load(file.Data(), file.Size(), error));
  LODObject model;
  std::vector<std::string> messages;
  // The segment runs from 0 to 5 inclusive, so 6 is the first frame beyond it. Import must fail
  // with one message before it adds any points to the model.
  Import3dsOptions options = AllFrames(6);
  EXPECT_FALSE(scene.Import(model, options, nullptr, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Frame range is invalid.");
  EXPECT_EQ(model.Level(0)->NPoints(), 0);
  EXPECT_EQ(scene.SegmentText(), "0 - 5");
}

TEST(Import3ds, ALocalSystemIsUndone)
{
  Bytes matrix;
  // Three floats each for the X, Y and Z axes, then the origin: X is (0, 1, 0), Y is (-1, 0, 0), Z
  // is (0, 0, 1) and the origin is (5, 0, 0).
  for (float v : {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 5.0f, 0.0f, 0.0f}) F32(matrix, v);
  Imported in;
  Import3dsOptions options;
  options.scaleDenominator = 1;
  Import(in, OneNode({Points({{5, 1, 0}, {0, 0, 0}, {1, 1, 1}}), Chunk(0x4160, matrix), Faces({{0, 1, 2}})},
                     {NodeHeader("obj", -1)}),
         options);
  // (5, 1, 0) minus the origin is (0, 1, 0) = the X axis: local (1, 0, 0).
  ExpectPoint(in.Level().Point(0), 1, 0, 0);
}
// Files without keyframe data, or whose keyframe data names no object, are common: every
// mesh object then comes in as it stands, through its local system, with no phases.
TEST(Import3ds, MeshObjectsWithoutNodesComeInAsTheyStand)
{
  Bytes matrix;
  // Measured along these axes, (-1, 2, 3) is 1 on X, 3 on Y and 2 on Z, so the local point is (1,
  // 3, 2) before the import swaps y and z.
  for (float v : {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}) F32(matrix, v);
  Bytes a = Mesh("a", {Points({{-1, 2, 3}, {0, 0, 0}, {-1, 0, 0}}), Chunk(0x4160, matrix), Faces({{0, 1, 2}})});
  Bytes b = Mesh("b", {Triangle(5), Faces({{0, 1, 2}})});
  // An object without a triangle mesh, placed between the two meshes. It must get no node and no
  // message, and must not disturb the order of a and b.
  Bytes camera = Chunk(0x4000, {Text("camera"), Chunk(0x4700, Bytes().Fill(32, 0))});
  Bytes version = Chunk(0x0002, Bytes().U32(3));
  struct Case
  {
    const char *what;
    Bytes file;
  } cases[] = {
      {"no keyframe data", Chunk(0x4D4D, {version, Chunk(0x3D3D, {a, camera, b})})},
      {"keyframe data without nodes", File({a, camera, b}, {Segment(0, 0)})},
      {"empty keyframe data", File({a, camera, b}, {})},
  };
  for (const Case &c : cases)
  {
    Imported in;
    Import3dsOptions options;
    options.scaleDenominator = 1;
    Import(in, c.file, options);
    ASSERT_EQ(in.scene.Nodes().size(), 2u) << c.what;
    EXPECT_EQ(in.scene.Nodes()[0].name, "a");
    EXPECT_EQ(in.scene.Nodes()[1].name, "b");
    EXPECT_EQ(in.scene.Nodes()[0].parent, -1);
    ObjectData &level = in.Level();
    ASSERT_EQ(level.NPoints(), 6) << c.what;
    ASSERT_EQ(level.NFaces(), 2) << c.what;
    // a's local system mirrors x and swaps y and z, as our export writes it; the import's
    // own swap of y and z then gives back (1, 2, 3).
    ExpectPoint(level.Point(0), 1, 2, 3);
    ExpectPoint(level.Point(3), 5, 0, 0);
    EXPECT_EQ(level.NAnimations(), 0);
    EXPECT_TRUE(in.messages.empty());
  }
}

TEST(Import3ds, AnObjectNoNodeNamesJoinsTheNodesOfTheKeyframeData)
{
  // No node names "still", so it gets a node of its own after those of the file, and its points
  // start at index 3. The key's (0, 0, 4) lies along the file's z, which is the model's y.
  Bytes file = File({Mesh("moved", {Triangle(), Faces({{0, 1, 2}})}), Mesh("still", {Triangle(5), Faces({{0, 1, 2}})})},
                    {Segment(0, 2), Node({NodeHeader("moved", -1), XYZTrack(0xB020, {{0, 0, 0, 0}, {2, 0, 0, 4}})})});
  Imported in;
  Import(in, file, AllFrames(2));
  ASSERT_EQ(in.scene.Nodes().size(), 2u);
  EXPECT_EQ(in.scene.Nodes()[1].name, "still");
  ObjectData &level = in.Level();
  ASSERT_EQ(level.NAnimations(), 3);
  // The node moves up through the frames; the object without a node stays where it is.
  ExpectPoint((*level.GetAnimation(2))[0], 0, 4, 0);
  for (int32_t f = 0; f < 3; ++f) ExpectPoint((*level.GetAnimation(f))[3], 5, 0, 0);
}
} // namespace
