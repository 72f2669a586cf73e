// The primitive generators: the point and face counts of each kind, spans, UVs, alignment, the closed
// shapes' topology over random parameters, the 32-byte block and the recorded command.
#include "tools/shape/primitive.hpp"
#include "tools/shape/shapeCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/tests/shapeHistory.hpp"
#include "document/tests/levelFixtures.hpp"
#include "platform/pages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <utility>

namespace
{
G3dMatrix Identity()
{
  G3dMatrix m;
  g3dMatrixIdentity(m);
  return m;
}

// Only the kind and the segment counts are set here; sizes, radius, align and centre keep the
// defaults of PrimitiveParams. An expected coordinate in a test that sets no sizes therefore rests
// on those defaults.
PrimitiveParams Params(int32_t kind, uint32_t x = 1, uint32_t y = 1, uint32_t z = 1)
{
  PrimitiveParams p;
  p.kind = kind;
  p.segmentsX = x, p.segmentsY = y, p.segmentsZ = z;
  return p;
}

// The UV set has to exist and be active before CreatePrimitive runs, because UV() later reads the
// active set. The result of CreatePrimitive is not looked at, so parameters that give no faces
// still yield a level whose counts can be checked.
struct Built
{
  ObjectData level;
  Built(const PrimitiveParams &p, const G3dMatrix &m = Identity())
  {
    level.AddUVSet(0);
    level.SetActiveUVSet(0);
    CreatePrimitive(level, p, m);
  }
  // The order is face first, then corner, the reverse of GetUV's arguments; passing them straight
  // through would read another corner without any error.
  UVPair UV(int32_t face, int32_t vertex) const { return level.GetActiveUVSet()->GetUV(vertex, face); }
};

TEST(Primitive, PlaneOfOneSegmentIsFourPointsAndOneQuadSpanningItsSizes)
{
  PrimitiveParams p = Params(PrimitivePlane);
  p.sizeX = 2, p.sizeY = 3;
  Built b(p);
  ASSERT_EQ(b.level.NPoints(), 4);
  ASSERT_EQ(b.level.NFaces(), 1);
  EXPECT_EQ(b.level.Face(0).n, 4);
  // The points run along x first and then row by row in y, centred on the origin: sizes 2 and 3
  // give -1 to 1 and -1.5 to 1.5. These halves are exact in binary, so the comparison needs no
  // tolerance.
  const Vector3P expected[4] = {{-1, -1.5f, 0}, {1, -1.5f, 0}, {-1, 1.5f, 0}, {1, 1.5f, 0}};
  for (int32_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(b.level.Point(i).x, expected[i].x) << i;
    EXPECT_EQ(b.level.Point(i).y, expected[i].y) << i;
    EXPECT_EQ(b.level.Point(i).z, 0) << i;
  }
  // Points 0 and 1 form the low row, 2 and 3 the high one, so walking round the quad gives 0, 1,
  // 3, 2. The plain order 0, 1, 2, 3 would cross over itself.
  const int32_t order[4] = {0, 1, 3, 2};
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(b.level.Face(0).vs[j].point, order[j]);
  // Corner 2 is point 3, at the largest x and y, where both UV coordinates reach 1.
  EXPECT_EQ(b.UV(0, 2), (UVPair{1, 1}));
}

TEST(Primitive, PlaneGridCountsAndUVs)
{
  Built b(Params(PrimitivePlane, 3, 2));
  // Three by two segments need (3 + 1) * (2 + 1) = 12 points for 3 * 2 = 6 quads.
  EXPECT_EQ(b.level.NPoints(), 12);
  EXPECT_EQ(b.level.NFaces(), 6);
  // Face 4 is row 1, column 1: its first UV is (1/3, 1/2), its third (2/3, 1).
  EXPECT_EQ(b.UV(4, 0), (UVPair{1.0f / 3, 0.5f}));
  EXPECT_EQ(b.UV(4, 2), (UVPair{2.0f / 3, 1}));
}

TEST(Primitive, CircleFaceCountsWithAndWithoutCentre)
{
  // n: faces without a centre (quads, triangles), with a centre n triangles.
  struct Case
  {
    uint32_t n;
    // A polygon of n corners splits into n - 2 triangles, taken in pairs as quads with an odd one
    // left over: n = 5 gives 3, hence one quad and one triangle; n = 6 gives 4, hence two quads.
    // One or two corners enclose nothing and give no face.
    int32_t quads, triangles;
  } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 1}, {4, 1, 0}, {5, 1, 1}, {6, 2, 0}};
  for (const Case &c : cases)
  {
    Built plain(Params(PrimitiveCircle, c.n));
    EXPECT_EQ(plain.level.NPoints(), int32_t(c.n)) << c.n;
    int32_t quads = 0, triangles = 0;
    // The conditional picks one of the two counters and the increment acts on that variable, so a
    // face that is not a quad counts as a triangle.
    for (int32_t f = 0; f < plain.level.NFaces(); ++f) (plain.level.Face(f).n == 4 ? quads : triangles)++;
    EXPECT_EQ(quads, c.quads) << c.n;
    EXPECT_EQ(triangles, c.triangles) << c.n;

    PrimitiveParams p = Params(PrimitiveCircle, c.n);
    // The centre is one extra point, stored first, so the ring begins at index 1 and each fan
    // triangle starts at point 0. The fan has n triangles even for n = 1 and n = 2, where they
    // cannot enclose an area.
    p.centre = 1;
    Built fan(p);
    EXPECT_EQ(fan.level.NPoints(), int32_t(c.n) + 1) << c.n;
    EXPECT_EQ(fan.level.NFaces(), int32_t(c.n)) << c.n;
    for (int32_t f = 0; f < fan.level.NFaces(); ++f) EXPECT_EQ(fan.level.Face(f).vs[0].point, 0);
  }
}

TEST(Primitive, CircleOfRadiusOneWithDefaultSizesHasRadiusOne)
{
  PrimitiveParams p = Params(PrimitiveCircle, 8);
  Built b(p);
  // Size() is the distance from the origin in all three axes, so a ring shifted off its centre or
  // out of its plane would fail as well as one of the wrong radius.
  for (int32_t i = 0; i < b.level.NPoints(); ++i)
    EXPECT_NEAR(b.level.Point(i).Position().Size(), 1, 1e-6) << i;
}

TEST(Primitive, SphereWithFewVerticalSegments)
{
  // The vertical count is halved with the remainder dropped: 6 gives 3 steps from pole to pole, 2
  // and 3 give 1, and 1 gives 0. With no step at all even the top pole is missing.
  Built one(Params(PrimitiveSphere, 6, 1));
  EXPECT_EQ(one.level.NPoints(), 1) << "only the bottom pole";
  EXPECT_EQ(one.level.NFaces(), 0);
  // Both counts halve to a single step, which leaves no ring between the poles, so the two must
  // build the same points and faces.
  for (uint32_t y : {2u, 3u})
  {
    Built b(Params(PrimitiveSphere, 6, y));
    ASSERT_EQ(b.level.NPoints(), 2) << y;
    EXPECT_EQ(b.level.Point(0).z, -0.5f);
    EXPECT_EQ(b.level.Point(1).z, 0.5f);
    ASSERT_EQ(b.level.NFaces(), 6) << y;
    for (int32_t f = 0; f < 6; ++f)
    {
      const FaceRecord &face = b.level.Face(f);
      // These triangles have only two distinct points and no area, yet they are still made, one
      // for each of the 6 segments. Code that walks the faces of such a sphere has to cope with
      // repeated points.
      EXPECT_EQ(face.n, 3);
      EXPECT_EQ(face.vs[0].point, 1) << "the ring corners are the top pole";
      EXPECT_EQ(face.vs[1].point, 1);
      EXPECT_EQ(face.vs[2].point, 0);
    }
  }
}

TEST(Primitive, SphereRingsAndUVs)
{
  Built b(Params(PrimitiveSphere, 4, 6));
  // H = 3: the poles and two rings of 4.
  ASSERT_EQ(b.level.NPoints(), 10);
  // The faces come in the order bottom fan 0 to 3, quads 4 to 7, top fan 8 to 11. The indices 5
  // and 9 used below are therefore step 1 of the quads and step 1 of the top fan.
  ASSERT_EQ(b.level.NFaces(), 12);
  EXPECT_NEAR(b.level.Point(1).z, -0.25f, 1e-6) << "z = -cos(pi / 3) / 2 after the scale";
  // Face 5 is the quad of step 1 between rings 1 and 2: UVs (1/4, 1/3) .. (2/4, 1/3).
  EXPECT_EQ(b.level.Face(5).n, 4);
  EXPECT_EQ(b.UV(5, 0), (UVPair{0.25f, 1.0f / 3}));
  EXPECT_EQ(b.UV(5, 2), (UVPair{0.5f, 2.0f / 3}));
  // The top fan's pole vertex: (k/n, 1).
  EXPECT_EQ(b.UV(9, 0), (UVPair{0.25f, 1}));
}

TEST(Primitive, CylinderOfOneSegmentJoinsItsCirclesDirectly)
{
  Built b(Params(PrimitiveCylinder, 5, 1, 1));
  // Points 0 to 4 are the bottom circle and 5 to 9 the top one; with one segment in height there
  // is no ring between them.
  EXPECT_EQ(b.level.NPoints(), 10);
  // Two circles of a quad and a triangle each, then 5 sides.
  ASSERT_EQ(b.level.NFaces(), 4 + 5);
  for (int32_t k = 0; k < 5; ++k)
  {
    // A side takes its two top points forwards and its two bottom points backwards, so that the
    // corners go round the quad. The last side wraps to the start: k = 4 gives 9, 5, 0, 4.
    const FaceRecord &side = b.level.Face(4 + k);
    EXPECT_EQ(side.vs[0].point, 5 + k);
    EXPECT_EQ(side.vs[1].point, 5 + (k + 1) % 5);
    EXPECT_EQ(side.vs[2].point, (k + 1) % 5);
    EXPECT_EQ(side.vs[3].point, k);
  }
  // Side 2 of 5 covers u from 2/5 to 3/5, with v = 1 at the top circle and 0 at the bottom.
  EXPECT_EQ(b.UV(4 + 2, 0), (UVPair{0.4f, 1}));
  EXPECT_EQ(b.UV(4 + 2, 2), (UVPair{0.6f, 0}));
}

TEST(Primitive, BoxSideUVsRunFromOneOverZToZPlusOneOverZ)
{
  Built b(Params(PrimitiveBox, 1, 1, 3));
  // Two planes of 4 points, two rings of 4 between them.
  ASSERT_EQ(b.level.NPoints(), 16);
  // The two end planes have one face each and come first; three bands of four sides follow, so the
  // side faces start at index 2.
  ASSERT_EQ(b.level.NFaces(), 2 + 12);
  // Both start values lie beyond the v of any side corner, so the first corner read replaces them.
  float lowest = 10, highest = -10;
  for (int32_t f = 2; f < b.level.NFaces(); ++f)
    for (int32_t j = 0; j < 4; ++j) lowest = std::min(lowest, b.UV(f, j).v), highest = std::max(highest, b.UV(f, j).v);
  // Each band covers a third of v, but the count starts at one instead of zero: the three bands
  // run 1/3 to 2/3, 2/3 to 1 and 1 to 4/3.
  EXPECT_FLOAT_EQ(lowest, 1.0f / 3);
  EXPECT_FLOAT_EQ(highest, 4.0f / 3);
  // The first side face lies on the bottom edge along y = -1.
  const FaceRecord &first = b.level.Face(2);
  // Corners 2 and 3 are points of the bottom plane, so corners 0 and 1 belong to the ring above
  // it. That ring is one third up a height of 1: -1/2 + 1/3 = -1/6.
  EXPECT_EQ(first.vs[2].point, 1);
  EXPECT_EQ(first.vs[3].point, 0);
  EXPECT_FLOAT_EQ(b.level.Point(first.vs[0].point).z, -1.0f / 6);
}

TEST(Primitive, AlignBottomMovesByHalfSizeZAlongTheTargetY)
{
  G3dMatrix turn, move, m;
  g3dMatrixRotationX(turn, 0.7f);
  g3dMatrixTranslation(move, 3, 4, 5);
  // The turn is applied first and the shift after it. A tilt that is not a multiple of a right
  // angle keeps the shape's own z apart from the target's y, so the differences below show which
  // of the two the alignment follows.
  g3dMatrixMultiply(turn, move, m);
  PrimitiveParams p = Params(PrimitiveBox, 2, 2, 2);
  p.sizeZ = 4;
  Built centred(p, m);
  p.align = PrimitiveAlignBottom;
  Built bottom(p, m);
  p.align = PrimitiveAlignTop;
  Built top(p, m);
  // The points are compared by index, which means something only while alignment leaves their
  // number and order alone.
  ASSERT_EQ(centred.level.NPoints(), bottom.level.NPoints());
  for (int32_t i = 0; i < centred.level.NPoints(); ++i)
  {
    Vector3P d = bottom.level.Point(i).Position() - centred.level.Point(i).Position();
    EXPECT_NEAR(d.x, 0, 1e-5);
    // Half of sizeZ 4 is 2. The shift is purely along y although the box is tilted, so it is made
    // after the matrix and not in the shape's own axes; the top alignment gives the same shift
    // downwards.
    EXPECT_NEAR(d.y, 2, 1e-5);
    EXPECT_NEAR(d.z, 0, 1e-5);
    EXPECT_NEAR(top.level.Point(i).y - centred.level.Point(i).y, -2, 1e-5);
  }
}

TEST(Primitive, PlacementPutsTheOriginOnThePinTurnedByTheView)
{
  // The views' world matrix: a model point (x, y, z) becomes (x, z, -y).
  G3dMatrix world;
  g3dMatrixZero(world);
  world(0, 0) = 1, world(1, 2) = -1, world(2, 1) = 1, world(3, 3) = 1;
  const Vector3P pin(1, 2, 3);
  G3dMatrix placement;
  PrimitivePlacement(world, pin, 0, 0, placement);
  Vector3P origin = TransformPrimitivePoint(placement, Vector3P(0, 0, 0));
  EXPECT_NEAR((origin - pin).Size(), 0, 1e-6);
  // With the view's turn the placement undoes the chain world, pin, azimuth, elevation.
  PrimitivePlacement(world, pin, 0.6f, 1.1f, placement);
  origin = TransformPrimitivePoint(placement, Vector3P(0, 0, 0));
  EXPECT_NEAR((origin - pin).Size(), 0, 1e-5) << "the turn is about the pin";
  G3dMatrix chain, step;
  // The pin (1, 2, 3) becomes (1, 3, -2) under the world matrix, so the step below shifts by (-1,
  // -3, 2) and brings the pin to the origin before the two turns.
  Vector3P t = TransformPrimitivePoint(world, pin);
  g3dMatrixTranslation(step, -t.x, -t.y, -t.z);
  g3dMatrixMultiply(world, step, chain);
  g3dMatrixRotationZ(step, 0.6f);
  // The order matters: turning before the shift would turn about the world's origin instead of the
  // pin. The chain is input and output of the same call, so the multiplication has to read its
  // operands before it overwrites them.
  g3dMatrixMultiply(chain, step, chain);
  g3dMatrixRotationX(step, 1.1f);
  g3dMatrixMultiply(chain, step, chain);
  Vector3P p(0.5f, -2, 7);
  // Going through the placement and then the chain must return the starting point, which makes the
  // placement the chain's inverse. The wider tolerance leaves room for rounding over both passes.
  Vector3P back = TransformPrimitivePoint(chain, TransformPrimitivePoint(placement, p));
  EXPECT_NEAR((back - p).Size(), 0, 1e-4);
  // Distances are kept: the placement is a turn and a shift.
  Vector3P q = TransformPrimitivePoint(placement, Vector3P(1, 0, 0));
  // The origin here is the image of (0, 0, 0) under the turned placement, so the distance is that
  // of a unit step after the turn; a scale in the matrix would change it.
  EXPECT_NEAR((q - origin).Size(), 1, 1e-5);
}

TEST(Primitive, OnlyTheNewPartsAreSelected)
{
  ObjectData level;
  StripLevel(level);
  // Selecting everything first gives the old parts a state that must be cleared; on an empty
  // selection their zero weights would prove nothing.
  level.GetSelection()->SelectAll();
  // New parts are appended, so the counts taken before the call divide old indices from new ones.
  int32_t points = level.NPoints(), faces = level.NFaces();
  CreatePrimitive(level, Params(PrimitiveBox), Identity());
  const Selection &sel = *level.GetSelection();
  for (int32_t i = 0; i < level.NPoints(); ++i) EXPECT_EQ(sel.PointWeight(i), i < points ? 0 : 255) << i;
  for (int32_t f = 0; f < level.NFaces(); ++f) EXPECT_EQ(sel.FaceSelected(f), f >= faces) << f;
  EXPECT_EQ(level.Face(faces).vs[0].normal, 0);
  EXPECT_TRUE(level.Face(faces).texture.IsEmpty());
}

TEST(Primitive, AnOtherKindAddsNothingAndClearsTheSelection)
{
  ObjectData level;
  StripLevel(level);
  level.GetSelection()->SelectAll();
  // No generator answers to this kind, so the 11 points are those of the strip alone. The
  // selection is cleared all the same: the call is not without effect when it builds nothing.
  CreatePrimitive(level, Params(PrimitiveAnyKind), Identity());
  EXPECT_EQ(level.NPoints(), 11);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

// Euler characteristic and windings of a closed mesh: every directed edge once, and its
// reverse once.
void ExpectClosedSphereLike(const ObjectData &level, const std::string &what)
{
  std::map<std::pair<int32_t, int32_t>, int32_t> directed;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t c = 0; c < face.n; ++c) ++directed[{face.vs[c].point, face.vs[(c + 1) % face.n].point}];
  }
  int32_t edges = 0;
  for (const auto &[edge, count] : directed)
  {
    EXPECT_EQ(count, 1) << what << ": edge " << edge.first << "-" << edge.second << " twice in one direction";
    // The lookup uses count() because operator[] would insert the missing edge into the map while
    // the loop walks it.
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << what << ": edge without its reverse";
    // Both directions are in the map, so only the one with the smaller point first is counted, and
    // each edge adds one to the sum.
    if (edge.first < edge.second) ++edges;
  }
  EXPECT_EQ(level.NPoints() - edges + level.NFaces(), 2) << what;
}

TEST(Primitive, ClosedShapesOfRandomParametersAreConsistentSpheres)
{
  // The fixed seed makes the generator give the same sequence on each run, so a failing round can
  // be repeated.
  std::mt19937 random(47);
  // The lower bounds keep the shapes closed: a ring needs 3 corners to have a face, and a sphere
  // needs 4 vertical segments to have a ring between its poles.
  std::uniform_int_distribution<uint32_t> small(1, 7), ring(3, 12), vertical(4, 14);
  for (int round = 0; round < 40; ++round)
  {
    // The order in which the three arguments are evaluated is left to the compiler, so the same
    // seed may give the axes their counts in another order elsewhere.
    Built box(Params(PrimitiveBox, small(random), small(random), small(random)));
    ExpectClosedSphereLike(box.level, "box");
    PrimitiveParams cyl = Params(PrimitiveCylinder, ring(random), 1, small(random));
    // Odd rounds close the cylinder with fans round a centre point, even rounds with quads and
    // triangles; both must share their edges with the sides.
    cyl.centre = round % 2;
    Built cylinder(cyl);
    ExpectClosedSphereLike(cylinder.level, "cylinder");
    Built sphere(Params(PrimitiveSphere, ring(random), vertical(random)));
    ExpectClosedSphereLike(sphere.level, "sphere");
  }
}

TEST(PrimitiveBlock, RoundTripLosesAlignAndCentre)
{
  PrimitiveParams p = Params(PrimitiveCylinder, 12, 3, 4);
  p.sizeX = 1.5f, p.sizeY = 2.5f, p.sizeZ = 3.5f, p.radius = 0.25f;
  p.align = PrimitiveAlignTop, p.centre = 1;
  std::ostringstream out(std::ios::binary);
  p.SaveParams(out);
  // The size is asserted first because substr(28) throws on a string shorter than 28 bytes.
  ASSERT_EQ(out.str().size(), size_t(PrimitiveParams::BlockSize));
  // The block starts with segmentsX in little-endian order, 12 as 0c 00 00 00. The explicit length
  // is needed because the literal would otherwise end at its first zero byte.
  EXPECT_EQ(out.str().substr(0, 4), std::string("\x0c\0\0\0", 4));
  EXPECT_EQ(out.str().substr(28), std::string("\x29\x01\0\0", 4));
  PrimitiveParams back;
  // Both fields start away from the values expected after loading, so the test fails if LoadParams
  // merely leaves them alone.
  back.align = PrimitiveAlignBottom, back.centre = 1;
  std::istringstream in(out.str(), std::ios::binary);
  ASSERT_TRUE(back.LoadParams(in));
  EXPECT_EQ(back.segmentsX, 12u);
  EXPECT_EQ(back.segmentsY, 3u);
  EXPECT_EQ(back.segmentsZ, 4u);
  EXPECT_EQ(back.sizeX, 1.5f);
  EXPECT_EQ(back.sizeZ, 3.5f);
  EXPECT_EQ(back.radius, 0.25f);
  EXPECT_EQ(back.kind, PrimitiveCylinder);
  EXPECT_EQ(back.align, PrimitiveCentreToPin);
  EXPECT_EQ(back.centre, 0);
}

TEST(PrimitiveBlock, RefusesCountsOutOfRangeSizesNotFiniteAndShortBlocks)
{
  // Saves changed parameters, drops the last cut bytes and returns the answer of LoadParams.
  // SaveParams writes bad values as they are; the refusal belongs to loading.
  auto loads = [](auto &&change, size_t cut = 0) {
    PrimitiveParams p = Params(PrimitiveBox, 2, 2, 2);
    change(p);
    std::ostringstream out(std::ios::binary);
    p.SaveParams(out);
    std::string bytes = out.str();
    bytes.resize(bytes.size() - cut);
    std::istringstream in(bytes, std::ios::binary);
    PrimitiveParams back;
    return back.LoadParams(in);
  };
  EXPECT_TRUE(loads([](PrimitiveParams &) {}));
  // 1000 is the last count accepted and 1001 the first refused, so the limit is inclusive.
  EXPECT_TRUE(loads([](PrimitiveParams &p) { p.segmentsY = 1000; }));
  EXPECT_FALSE(loads([](PrimitiveParams &p) { p.segmentsX = 0; }));
  EXPECT_FALSE(loads([](PrimitiveParams &p) { p.segmentsZ = 1001; }));
  // Read as a signed 32-bit number this count would be negative and pass a test for the upper
  // limit alone.
  EXPECT_FALSE(loads([](PrimitiveParams &p) { p.segmentsY = 0x80000000u; }));
  EXPECT_FALSE(loads([](PrimitiveParams &p) { p.sizeY = std::numeric_limits<float>::infinity(); }));
  EXPECT_FALSE(loads([](PrimitiveParams &p) { p.radius = std::numeric_limits<float>::quiet_NaN(); }));
  EXPECT_FALSE(loads([](PrimitiveParams &) {}, 1));
}

class CreatePrimHistory : public ShapeHistory
{
protected:
  void SetUp() override
  {
    ShapeHistory::SetUp();
    auto *level = new ObjectData;
    StripLevel(*level);
    UseLevel(level);
  }
};

TEST_F(CreatePrimHistory, RecordsTheMatrixAndBlockAndReplaysCentred)
{
  // A copy of the model from before the action, as the replay has to begin from the same state as
  // the recording.
  LODObject start(model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  G3dMatrix m;
  g3dMatrixTranslation(m, 1, 2, 3);
  PrimitiveParams p = Params(PrimitiveSphere, 8, 6);
  ASSERT_EQ(Action("Create Primitive", {new CICreatePrim(p, m)}), 0);
  // The strip's 11 points, two poles and two rings of 8 make 29.
  EXPECT_EQ(model.Active()->NPoints(), 11 + 2 + 8 * 2);
  std::string result = ModelBytes(model);
  // The cast relies on StopRecording returning the very stream handed to SetRecordStream above,
  // which is a string stream.
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  // The record is the command number in 4 bytes, the matrix as 16 floats in 64 and the parameter
  // block in 32.
  ASSERT_EQ(bytes.size(), size_t(4 + 64 + 32));
  EXPECT_EQ(bytes.substr(0, 4), std::string("\1\0\0\0", 4));
  ExpectReplay(start, bytes, result);
}

TEST_F(CreatePrimHistory, AlignedPrimitiveReplaysCentred)
{
  PrimitiveParams p = Params(PrimitiveBox);
  p.align = PrimitiveAlignBottom;
  CICreatePrim command(p, Identity());
  std::ostringstream out(std::ios::binary);
  // The block has no place for the alignment and the matrix is saved without its shift, so a
  // command read back builds the centred shape.
  command.Save(out);
  std::istringstream in(out.str(), std::ios::binary);
  std::unique_ptr<CICommand> back(CICreatePrim::CreateFromStream(in));
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<CICreatePrim &>(*back).GetParams().align, PrimitiveCentreToPin);
}

TEST(Primitive, CountsAreWhatTheGeneratorsBuild)
{
  std::mt19937 random(7);
  const int32_t kinds[] = {PrimitivePlane, PrimitiveCircle, PrimitiveCylinder, PrimitiveBox, PrimitiveSphere, 5};
  for (int round = 0; round < 200; ++round)
  {
    // The counts run from 0 to 11. Zero, which LoadParams refuses, reaches the generators here,
    // and Counts must agree with them on that too.
    PrimitiveParams p = Params(kinds[round % 6], random() % 12, random() % 12, random() % 12);
    p.centre = int32_t(random() % 2);
    int64_t points, faces;
    p.Counts(points, faces);
    Built built(p);
    EXPECT_EQ(points, built.level.NPoints()) << round;
    EXPECT_EQ(faces, built.level.NFaces()) << round;
  }
  // Counts works by arithmetic and builds nothing, so it can answer for sizes no test could
  // afford: six sides of 1000 * 1000 quads.
  PrimitiveParams box = Params(PrimitiveBox, 1000, 1000, 1000);
  int64_t points, faces;
  box.Counts(points, faces);
  EXPECT_EQ(faces, 6000000);
}

// Each axis stays within its 1000 segments while their product asks for millions of
// faces: what does not fit into the memory at hand is refused before anything is made.
TEST(Primitive, APrimitiveTooLargeForTheMemoryAtHandIsRefused)
{
  ObjectData level;
  level.AddUVSet(0);
  // Gives the level three points of its own, so that an unchanged level can be told from an
  // emptied one below.
  level.ReservePoints(3);
  std::string why;
  // The same box is refused at 512 MiB and accepted at 64 GiB, so the answer depends on the memory
  // passed in and not on a fixed face limit. The shifts are done in 64 bits because 64 << 30 does
  // not fit into 32.
  EXPECT_FALSE(PrimitiveFits(level, Params(PrimitiveBox, 1000, 1000, 1000), uint64_t(512) << 20, why));
  EXPECT_NE(why.find("6000000 faces"), std::string::npos) << why;
  EXPECT_TRUE(PrimitiveFits(level, Params(PrimitiveBox, 1000, 1000, 1000), uint64_t(64) << 30, why));
  EXPECT_TRUE(PrimitiveFits(level, Params(PrimitivePlane, 100, 100), uint64_t(512) << 20, why));

  // The ceiling is process-wide and would reach later tests. The checks up to its reset are EXPECT
  // ones, since a failing ASSERT would return before the reset.
  Platform::SetAvailableMemoryCeiling(uint64_t(256) << 20);
  why.clear();
  EXPECT_FALSE(CreatePrimitive(level, Params(PrimitiveBox, 1000, 1000, 1000), Identity(), &why));
  EXPECT_EQ(level.NPoints(), 3) << "nothing added";
  EXPECT_EQ(level.NFaces(), 0);
  EXPECT_FALSE(why.empty());
  // The reason pointer is optional, and the same ceiling still lets a box of 600 faces through.
  EXPECT_TRUE(CreatePrimitive(level, Params(PrimitiveBox, 10, 10, 10), Identity()));
  Platform::SetAvailableMemoryCeiling(0);
}

TEST_F(CreatePrimHistory, AReplayedRecordTooLargeForTheMemoryEndsWithAMessage)
{
  // The box has to exist before the action runs, because it collects the message that the failing
  // command raises.
  RecordingMessageBox box;
  std::string before = ModelBytes(model);
  Platform::SetAvailableMemoryCeiling(uint64_t(256) << 20);
  EXPECT_NE(Action("Create Primitive", {new CICreatePrim(Params(PrimitiveBox, 1000, 1000, 1000), Identity())}), 0);
  // Reset before the ASSERT below, which could leave the test early with the ceiling still set.
  Platform::SetAvailableMemoryCeiling(0);
  EXPECT_EQ(ModelBytes(model), before) << "the model is as it was";
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_NE(box.messages[0].text.find("6000000 faces"), std::string::npos) << box.messages[0].text;
}

TEST_F(CreatePrimHistory, ADamagedRecordBuildsNoCommand)
{
  // 2000 segments are above the limit of 1000. The matrix written below is all zeros and thus
  // finite, so the count alone makes the record damaged.
  PrimitiveParams p = Params(PrimitivePlane, 2000);
  std::ostringstream out(std::ios::binary);
  ModelIo::PutU32(out, CICreatePrim::TypeId);
  for (int i = 0; i < 16; ++i) ModelIo::PutF32(out, 0);
  p.SaveParams(out);
  std::istringstream in(out.str(), std::ios::binary);
  std::unique_ptr<CICommand> command;
  int32_t id;
  EXPECT_EQ(ReadCommand(in, command, id), CommandRead::Damaged);
  // The number is reported even for a damaged record, so a caller can still tell which command
  // failed.
  EXPECT_EQ(id, 1);
}
} // namespace
