// Models in circulation carry faces of fewer than three vertices (lines, single points,
// empty records) beside triangles and quads: they load, re-save byte for byte, and every
// operation of the model library runs over them without reading their unused places.
#include "base/tests/support/testFiles.hpp"
#include "leBytes.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace
{
// A place a face does not use names a point far beyond any level: a read of it through
// the point array shows at once under the sanitizers.
constexpr uint32_t Unused = 0x40000000;

// The number of points is the vertex count written to the file, from 0 to 4, since a face record
// has four places.
struct HandFace
{
  std::vector<uint32_t> points;
  const char *texture;
};

// A P3DM level written field by field: points on a 3 x 2 grid at height z, the faces
// given, a sharp edge, the current and a named selection over the line faces, a proxy
// selection over a line, a property, mass (when asked), two phases and one UV set.
std::string HandLevel(const std::vector<HandFace> &faces, float z, bool mass)
{
  // Six points in two rows: 0, 1, 2 at y = 0 and 3, 4, 5 at y = 1, so point 4 stands at (1, 1).
  const uint32_t nP = 6, nF = uint32_t(faces.size());
  LeBytes b;
  b.Text("P3DM").U32(28).U32(0x100).U32(nP).U32(1).U32(nF).U32(0);
  for (uint32_t i = 0; i < nP; ++i) b.F32(float(i % 3)).F32(float(i / 3)).F32(z).U32(i == 4 ? 0x10u : 0u);
  b.F32(0).F32(0).F32(1);
  uint32_t pairs = 0;
  for (uint32_t f = 0; f < nF; ++f)
  {
    const HandFace &face = faces[f];
    b.U32(uint32_t(face.points.size()));
    for (uint32_t j = 0; j < 4; ++j)
    {
      // Unused places get indices that differ by position, so a place that is moved or cleared
      // shows as well as one that is read.
      bool used = j < face.points.size();
      b.U32(used ? face.points[j] : Unused + j).U32(used ? 0 : Unused);
      b.F32(used ? 0.25f * float(j + 1) : 0).F32(used ? float(f) : 0);
    }
    b.U32(f).Z(face.texture).Z(f % 2 ? "data\\line.rvmat" : "");
    // Counts the used vertices, which give the length of the UV set tag: the visual level has 3 +
    // 4 + 2 + 1 + 0 + 2 + 3 + 2 = 17, so 4 + 8 * 17 = 140 bytes.
    pairs += uint32_t(face.points.size());
  }
  // Writes one byte per point and then one per face, the order of a selection tag; its nP + nF
  // bytes must match the size given in the header.
  auto selection = [&](auto pointIn, auto faceIn) {
    for (uint32_t i = 0; i < nP; ++i) b.Byte(pointIn(i) ? 1 : 0);
    for (uint32_t f = 0; f < nF; ++f) b.Byte(faceIn(f) ? 1 : 0);
  };
  // Counts single points and empty faces as lines too: faces 2, 3, 4, 5 and 7 of the visual level.
  auto isLine = [&](uint32_t f) { return faces[f].points.size() < 3; };
  b.Text("TAGG");
  b.Tag("#SharpEdges#", 8).U32(0).U32(1);
  b.Tag("#Selected#", nP + nF);
  selection([](uint32_t i) { return i < 3; }, isLine);
  b.Tag("lines", nP + nF);
  selection([](uint32_t i) { return i >= 2; }, isLine);
  // Points 2 and 5 are the ends of face 2 in the visual level. The geometry level has no face 2,
  // so there the selection holds points alone.
  b.Tag("proxy:data\\lamp.01", nP + nF);
  selection([](uint32_t i) { return i == 2 || i == 5; }, [&](uint32_t f) { return f == 2; });
  b.Tag("#Property#", 128).Field("class", 64).Field("house", 64);
  if (mass)
  {
    b.Tag("#Mass#", 4 * nP);
    for (uint32_t i = 0; i < nP; ++i) b.F32(float(i) + 0.5f);
  }
  // The phase at time 0 repeats the points of the body. Loading shows that phase, so any
  // difference would change the points on saving and break the comparison of bytes.
  for (float time : {0.0f, 1.0f})
  {
    b.Tag("#Animation#", 4 + 12 * nP).F32(time);
    for (uint32_t i = 0; i < nP; ++i) b.F32(float(i % 3)).F32(float(i / 3) + time).F32(z);
  }
  // The same values as in the face records above, because both describe the first UV set and must
  // agree for an identical re-save.
  b.Tag("#UVSet#", 4 + 8 * pairs).U32(0);
  for (uint32_t f = 0; f < nF; ++f)
    for (uint32_t j = 0; j < faces[f].points.size(); ++j) b.F32(0.25f * float(j + 1)).F32(float(f));
  b.Tag("#EndOfFile#", 0);
  return b.Str();
}

// Two levels: a visual level of triangles, quads, lines, a point and an empty face, which
// also carries mass of its own; and the geometry level with a triangle and a line.
std::string HandModel()
{
  // Face 7 names point 4 twice, a line of no length, which exercises divisions by a length.
  std::vector<HandFace> visual = {{{0, 1, 4}, "data\\wall.paa"},     {{1, 2, 5, 4}, "data\\wall.paa"},
                                  {{2, 5}, "data\\line.paa"},        {{3}, ""},
                                  {{}, ""},                          {{3, 0}, "data\\line.paa"},
                                  {{0, 4, 3}, "data\\roof.paa"},     {{4, 4}, ""}};
  std::vector<HandFace> geometry = {{{0, 1, 3}, ""}, {{1, 2}, ""}};
  LeBytes b;
  // After the count, each level is followed by its resolution as a float.
  b.Text("MLOD").U32(0x101).U32(2);
  b.Raw(HandLevel(visual, 0, true)).F32(1.0f);
  b.Raw(HandLevel(geometry, 2, true)).F32(LODObject::GeometryResolution);
  return b.Str();
}

// Reads through the memory buffer, and returns the loader's result so the caller decides whether a
// failure ends the test.
int32_t LoadModel(LODObject &stack, const std::string &bytes)
{
  ModelIo::MemoryReadBuffer buffer(bytes.data(), bytes.size());
  std::istream in(&buffer);
  return LODObject::LoadData(in, stack);
}

std::string SaveModel(const LODObject &stack)
{
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(LODObject::SaveData(out, true, stack, false), 0);
  return out.str();
}

// The level 0 of the hand-made model, loaded.
ObjectData LoadedVisual()
{
  LODObject stack(0);
  EXPECT_EQ(LoadModel(stack, HandModel()), 0);
  // Returns a copy, since the stack that owns the level ends with this function.
  return *stack.Level(0);
}

// Makes lines the current selection: points 2 to 5 and the faces below three vertices. The
// clearing first removes points 0 to 2, selected in the file. A failed ASSERT returns from this
// helper only.
void SelectLines(ObjectData &level)
{
  level.GetSelection()->Clear();
  ASSERT_TRUE(level.UseNamedSel("lines", 1));
}
} // namespace

// The same bytes must come out by three ways: from memory, through a file, and from a copy of the
// stack.
TEST(LineFaces, AModelMixingLinesWithTrianglesAndQuadsLoadsAndResavesByteForByte)
{
  const std::string bytes = HandModel();
  LODObject stack(0);
  ASSERT_EQ(LoadModel(stack, bytes), 0);
  ASSERT_EQ(stack.NLevels(), 2);
  const ObjectData &visual = *stack.Level(0);
  ASSERT_EQ(visual.NFaces(), 8);
  const int32_t counts[] = {3, 4, 2, 1, 0, 2, 3, 2};
  for (int32_t f = 0; f < 8; ++f) EXPECT_EQ(visual.Face(f).n, counts[f]) << "face " << f << " keeps its vertex count";
  EXPECT_EQ(visual.Face(2).vs[2].point, int32_t(Unused + 2)) << "an unused place is kept as read";
  EXPECT_STREQ(visual.Face(2).texture.Data(), "data\\line.paa");
  // The comparison of bytes also covers the unused places, so the loader may not clean them up.
  EXPECT_EQ(SaveModel(stack), bytes) << "nothing of the file is lost or changed";

  std::string path = TempFileName("lines.p3d");
  ASSERT_EQ(LODObject::Save(path.c_str(), stack, true), 0);
  EXPECT_EQ(ReadFileBytes(path), bytes);
  LODObject fromFile(0);
  EXPECT_EQ(LODObject::Load(fromFile, path.c_str()), 0);
  EXPECT_EQ(SaveModel(fromFile), bytes);
  std::remove(path.c_str());

  LODObject copy(stack);
  EXPECT_EQ(SaveModel(copy), bytes) << "a copy of the stack writes the same file";
}

TEST(LineFaces, OnlyCountsAboveFourOrUsedPlacesOutOfRangeAreDamage)
{
  struct Case
  {
    std::vector<HandFace> faces;
    // Overwrites the vertex count of the first face when not 0; a value of 0 leaves the count as
    // HandLevel wrote it.
    uint32_t forcedCount;
    int32_t result;
  };
  // Point 6 is the first beyond the six of the level and fails because the place is used. The
  // unused places of the accepted cases hold far larger indices and do no harm.
  const Case cases[] = {
      {{{{0, 1}, ""}}, 0, 0},
      {{{{0, 1}, ""}}, 5, -1},
      {{{{0, 1}, ""}}, 0xFFFFFFFF, -1},
      {{{{0, 6}, ""}}, 0, -1},
      {{{{0, 1, 2}, ""}}, 0, 0},
  };
  for (const Case &c : cases)
  {
    std::string level = HandLevel(c.faces, 0, false);
    // The first face starts after the 28-byte header, six points of 16 and one normal of 12, at
    // 136, and begins with its count.
    if (c.forcedCount) ModelIo::StoreU32(level.data() + 28 + 6 * 16 + 12, c.forcedCount);
    ObjectData read;
    ModelIo::MemoryReadBuffer buffer(level.data(), level.size());
    std::istream in(&buffer);
    EXPECT_EQ(read.LoadBinary(in), c.result) << "count " << c.forcedCount << ", first point " << c.faces[0].points[0];
  }
}

TEST(LineFaces, NormalsLeaveLinesOutAndStayFinite)
{
  ObjectData level = LoadedVisual();
  // Point 4 is both ends of face 7, where an angle at the vertex would be taken between edges of
  // no length. Weighting by angle there is the likeliest source of a value that is not finite.
  level.Point(4).flags |= PointAngleWeighted;
  level.RecalcNormals();
  for (int32_t k = 0; k < level.NNormals(); ++k) EXPECT_TRUE(level.Normal(k).IsFinite()) << "normal " << k;
  for (int32_t f : {2, 3, 5, 7})
    for (int32_t j = 0; j < level.Face(f).n; ++j) EXPECT_EQ(level.Face(f).vs[j].normal, 0) << "face " << f;
  // Face 0 runs counter-clockwise in the plane z = 0, so its normal points along +z.
  EXPECT_LT(level.Normal(level.Face(0).vs[0].normal).Distance(Vector3P(0, 0, 1)), 1e-5f) << "the triangles still get theirs";

  // The other normal modes go through every vertex of a face too.
  for (uint32_t mode : {FaceNormalToMidpoint, FaceNormalFromOrigin, FaceNormalFlat, FaceNormalReversed})
  {
    // The flags are replaced, not added to, so each mode is tried alone.
    for (int32_t f = 0; f < level.NFaces(); ++f) level.Face(f).flags = mode;
    level.RecalcNormals();
    for (int32_t k = 0; k < level.NNormals(); ++k) EXPECT_TRUE(level.Normal(k).IsFinite()) << mode;
  }
}

// Many results are dropped on purpose: the calls are made so that a read of an unused place shows.
TEST(LineFaces, TheFaceAccessorAnswersForEveryFaceWithoutReadingUnusedPlaces)
{
  ObjectData level = LoadedVisual();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    const int32_t n = face.N();
    Vector3P normal;
    face.CalculateNormal(normal);
    EXPECT_TRUE(normal.IsFinite()) << f;
    if (n < 3) { EXPECT_EQ(normal, Vector3P(0, 0, 0)) << "a line has no normal, face " << f; }
    for (int32_t j = 0; j < n; ++j)
    {
      face.CalculateNormalAtVertex(normal, j);
      EXPECT_TRUE(normal.IsFinite()) << f;
    }
    // A comparison with NaN is false, so this rejects an undefined area as well as a negative one.
    EXPECT_GE(face.CalculateArea(), 0);
    EXPECT_GE(face.Perimeter(), 0);
    face.IsPlanar();
    face.HasDistinctUVs();
    Matrix4P transform;
    face.GetProxyTransform(transform, false);
    EXPECT_TRUE(transform.Position().IsFinite()) << f;
    // Pairs every face with every face, itself and the empty one included.
    for (int32_t g = 0; g < level.NFaces(); ++g)
    {
      FaceT other(&level, g);
      face.IsNeighbour(other);
      face.Relation(other);
      face.HasMatchingUVsOnSharedEdge(other);
      int32_t a, b;
      face.FindSharedEdge(other, a, b);
    }
    VertexData data;
    for (int32_t j = 0; j < n; ++j) face.GetVertexData(j, data);
    // The edits below go to this copy. They must not reach the level, since the checks after the
    // loop expect face 2 to run from 2 to 5 still.
    FaceT detached(face);
    detached.Reverse();
    detached.RotateTriangleLeft();
    detached.FixQuadOrder();
    detached.CheckDegenerate(true, 0.001f);
    detached.RemoveRepeatedPoints();
    EXPECT_EQ(detached.N() <= 4, true);
    face.OrientToNeighbours();
  }
  FaceT line(&level, 2);
  line.Reverse();
  EXPECT_EQ(line.GetPoint(0), 5) << "a line reverses by swapping its ends";
  EXPECT_EQ(line.GetPoint(1), 2);
  EXPECT_EQ(line.GetPoint(2), int32_t(Unused + 2)) << "its unused places stay";
  FaceT point(&level, 3);
  EXPECT_TRUE(point.RemoveRepeatedPoints()) << "a single vertex repeats nothing";
  EXPECT_EQ(point.N(), 1);
  FaceT collapsed(&level, 7);
  EXPECT_FALSE(collapsed.RemoveRepeatedPoints()) << "a line whose ends are one point is degenerate";
}

// Runs the editing operations one by one on levels of their own, then checks what any edit must
// keep: vertex counts from 0 to 4, used indices below the point count, and a level that can be
// saved and read back.
TEST(LineFaces, EveryEditingOperationRunsOverLines)
{
  const ObjectData loaded = LoadedVisual();
  auto run = [&](const char *what, auto &&operation) {
    // Names the operation in a failure. An ASSERT in this lambda returns from the lambda alone, so
    // the operations after it still run.
    SCOPED_TRACE(what);
    // A fresh copy for each run, so no operation sees what another has changed.
    ObjectData level(loaded);
    operation(level);
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      ASSERT_TRUE(face.n >= 0 && face.n <= 4) << f;
      for (int32_t j = 0; j < face.n; ++j) ASSERT_LT(face.vs[j].point, level.NPoints()) << f;
    }
    std::ostringstream out(std::ios::binary);
    EXPECT_EQ(level.SaveBinary(out, true, false, true), 0);
    ObjectData back;
    ModelIo::MemoryReadBuffer buffer(out.view().data(), out.view().size());
    std::istream in(&buffer);
    EXPECT_EQ(back.LoadBinary(in), 0) << "the edited level reads back";
  };
  run("select faces from points", [](ObjectData &l) { l.SelectFacesFromPoints(); });
  run("select points from faces", [](ObjectData &l) { l.SelectPointsFromFaces(); });
  run("deselect points of unselected faces", [](ObjectData &l) { l.DeselectPointsOfUnselectedFaces(); });
  run("select only points of faces", [](ObjectData &l) { l.SelectOnlyPointsOfFaces(); });
  run("delete selection", [](ObjectData &l) { EXPECT_TRUE(l.SelectionDelete()); });
  run("delete selected faces", [](ObjectData &l) { l.SelectionDeleteFaces(); });
  run("delete point", [](ObjectData &l) { l.DeletePoint(2); });
  run("delete face", [](ObjectData &l) { l.DeleteFace(2); });
  run("merge", [&](ObjectData &l) { EXPECT_TRUE(l.Merge(loaded, "merged")); });
  run("merge points", [](ObjectData &l) { l.MergePoints(false, nullptr, 1.5); });
  run("detach", [](ObjectData &l) {
    // Without this the current selection of the file would apply, which also holds points 0 and 1.
    SelectLines(l);
    l.DetachSelectedFaces();
  });
  run("triangulate", [](ObjectData &l) { l.Triangulate(true); });
  run("squarize", [](ObjectData &l) {
    l.GetSelection()->SelectAll();
    l.Squarize();
  });
  run("pin cull", [](ObjectData &l) { l.PinCull(Vector3P(0.5f, 0.5f, 5)); });
  run("select by plane of a line", [](ObjectData &l) { l.SelectByFacePlane(FaceT(&l, 2)); });
  run("select connected", [](ObjectData &l) {
    CEdges sharp;
    l.GetSharpEdges(sharp);
    // One mark per point, cleared before the walk.
    std::vector<uint8_t> visited(size_t(l.NPoints()), 0);
    l.SelectConnected(visited.data(), sharp, 0, true);
  });
  run("face graph", [](ObjectData &l) {
    CEdges graph, sharp;
    // The callback accepts every face, so lines enter the graph as well.
    EXPECT_TRUE(l.BuildFaceGraph(graph, sharp, [](const ObjectData &, int32_t) { return true; }));
  });
  run("crop", [](ObjectData &l) {
    SelectLines(l);
    l.CropSelection();
    EXPECT_GT(l.NFaces(), 0);
  });
  // Builds a block from the line faces alone, as a body followed by tags, and merges what is read
  // from it back into the full level.
  run("clipboard block", [](ObjectData &l) {
    ObjectData part(l, -1);
    SelectLines(part);
    part.CropSelection();
    std::ostringstream out(std::ios::binary);
    ASSERT_EQ(part.SaveBody(out, true), 0);
    ASSERT_EQ(part.SaveTags(out, false, true, false), 0);
    ObjectData pasted;
    ASSERT_TRUE(pasted.LoadClipboardBlock(out.view().data(), out.view().size()));
    EXPECT_TRUE(l.Merge(pasted));
  });
  run("proxies", [](ObjectData &l) {
    // The count of 1 comes from the selection whose name starts with proxy:, written by HandLevel.
    EXPECT_EQ(l.EnumProxies(), 1);
    Selection all(&l);
    l.SelectAllProxies(all);
    l.GetSelection()->SelectAll();
    l.ShowSelectedProxies(true);
    EXPECT_NE(l.FindProxyOfFace(2, true), nullptr);
    Matrix4P transform;
    // Face 2 is the first face of that selection and starts at point 2. Two vertices do not define
    // a plane, but the position is still given.
    FaceT(&l, l.FirstFaceOfNamedSel("proxy:data\\lamp.01")).GetProxyTransform(transform, false);
    EXPECT_EQ(transform.Position(), l.Point(2).Position()) << "a line proxy stands at its first vertex";
    EXPECT_TRUE(l.CreateProxy("data\\tree.p3d"));
  });
  // The steps share one level, so each works on the phases left by the one before. The step to
  // remove is measured on the points of lines.
  run("animation", [](ObjectData &l) {
    l.AutoTime(true);
    l.MirrorAnimation();
    l.SoftenAnimation(0, 1, 0, true, 1, true, true);
    l.NormalizeCenter(true, true, "lines");
    l.RemoveAnimationStep(l.ComputeAnimationStep("lines"));
    l.HalfRateAnimation();
  });
  run("rtm", [](ObjectData &l) {
    // The import reads the file that the export has just written, and the file is removed
    // afterwards.
    std::string path = TempFileName("lines.rtm");
    EXPECT_EQ(l.ExportRTM(path.c_str(), 0, 0), 0);
    EXPECT_EQ(l.ImportRTM(path.c_str()), 0);
    std::remove(path.c_str());
  });
  run("copy with phase", [](ObjectData &l) { l = ObjectData(l, 1); });
  run("normals", [](ObjectData &l) { l.RecalcNormals(); });
  run("uv sets", [](ObjectData &l) {
    l.AddUVSet(3);
    // Sorting comes between adding and deleting, so the set has to be found again by its id.
    l.SortUVSets();
    EXPECT_TRUE(l.DeleteUVSet(3));
  });
  run("mass", [](ObjectData &l) {
    // The whole level is selected so that the mass is spread over the points of lines too.
    l.GetSelection()->SelectAll();
    l.SetSelectionMass(10, true);
    Vector3P centre;
    l.GetMassCentre(centre, true);
    EXPECT_TRUE(centre.IsFinite());
  });
}
