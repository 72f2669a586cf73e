// Flattening onto planes (through the pin, a normal of any length, the view plane, the
// fitted plane of a tilted point set) and unwrapping a cube into one net.
#include "tools/shape/flatten.hpp"
#include "tools/shape/primitive.hpp"
#include "tools/shape/shapeCommands.hpp"
#include "tools/shape/unwrap.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

#include "base/tests/support/stoppingProgress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <sstream>

namespace
{
TEST(Flatten, FrontPlaneThroughThePinSetsEveryZ)
{
  // Point i starts at z = i * 0.5, so point 3, which "###.#" leaves out, must still be at 1.5
  // afterwards.
  ObjectData level;
  StripLevel(level);
  for (int32_t i = 0; i < level.NPoints(); ++i) level.Point(i).z = float(i) * 0.5f;
  SetSel(*level.GetSelection(), "###.#", "");
  // With the normal along z, the pin counts only through its z: the plane is z = 2.5 whatever 7
  // and 8 are. Points move along the normal, so x stays; point 0 must not be pulled to the pin's x
  // of 7.
  FlattenLevel(level, PlaneThrough(Vector3P(0, 0, 1), Vector3P(7, 8, 2.5f)));
  for (int32_t i : {0, 1, 2, 4}) EXPECT_EQ(level.Point(i).z, 2.5f) << i;
  EXPECT_EQ(level.Point(3).z, 1.5f) << "an unselected point stays";
  EXPECT_EQ(level.Point(0).x, 0);
}

TEST(Flatten, ANormalOfAnyLengthFlattensLikeItsUnitForm)
{
  ObjectData a, b;
  StripLevel(a);
  for (int32_t i = 0; i < a.NPoints(); ++i) a.Point(i).z = float(i % 3);
  a.GetSelection()->SelectAll();
  b = a;
  // The second plane is the first times 10, so both describe the same points. A flatten that
  // forgot to divide by the squared length of the normal would pass here and fail on the next
  // line. For the point y = 0, z = 0 the long form gives -10, and 10 / 100 * (6, 8) is the same
  // (0.6, 0.8) as the unit form.
  FlattenLevel(a, FlattenPlane{0, 0.6f, 0.8f, -1});
  FlattenLevel(b, FlattenPlane{0, 6, 8, -10});
  for (int32_t i = 0; i < a.NPoints(); ++i)
  {
    EXPECT_NEAR(a.Point(i).y, b.Point(i).y, 1e-6) << i;
    EXPECT_NEAR(a.Point(i).z, b.Point(i).z, 1e-6) << i;
    // Agreement of the two levels alone would also hold if neither had moved, so the points are
    // put into the plane equation as well.
    EXPECT_NEAR(0.6f * a.Point(i).y + 0.8f * a.Point(i).z - 1, 0, 1e-6) << i;
  }
  ObjectData c(b);
  // A zero normal describes no plane and has no length to divide by. The level has to stay as it
  // was, without a NaN in any position.
  FlattenLevel(c, FlattenPlane{0, 0, 0, 1});
  for (int32_t i = 0; i < c.NPoints(); ++i) EXPECT_EQ(c.Point(i).Position(), b.Point(i).Position()) << "a zero normal";
}

TEST(Flatten, ViewPlaneNormalOfTheCameraInverse)
{
  G3dMatrix identity;
  g3dMatrixIdentity(identity);
  Vector3P n = ViewPlaneNormal(identity);
  // The sign of the normal is left open, since both directions flatten onto the same plane.
  EXPECT_NEAR(std::abs(n.z), 1, 1e-6);
  G3dMatrix turn;
  // A quarter turn about x swaps the y and z axes up to sign, so a normal read from the wrong row
  // or column would stay on z or land on x.
  g3dMatrixRotationX(turn, 1.5707963f);
  n = ViewPlaneNormal(turn);
  EXPECT_NEAR(std::abs(n.y), 1, 1e-6) << "the screen's z turned onto y";
}

TEST(Flatten, FittedPlaneOfATiltedPointSet)
{
  // Points scattered on the plane x + 2y + 2z = 3 (unit normal (1, 2, 2) / 3, through
  // (1, 0, 1)), with a
  // little noise off it.
  std::mt19937 random(35);
  std::uniform_real_distribution<float> u(-3, 3), noise(-1e-3f, 1e-3f);
  ObjectData level;
  // Dividing x + 2y + 2z = 3 by 3 gives the unit normal and the distance 1 from the origin, which
  // is the 1 subtracted in the last distance check.
  const Vector3P n(1.0f / 3, 2.0f / 3, 2.0f / 3);
  level.ReservePoints(60);
  for (int32_t i = 0; i < 60; ++i)
  {
    float a = u(random), b = u(random);
    // (2, -1, 0) and (2, 4, -5) both lie in the plane, since 2 - 2 = 0 and 2 + 8 - 10 = 0 against
    // (1, 2, 2). They are also perpendicular to each other. Dividing by their lengths, the roots
    // of 5 and 45, spreads the points evenly both ways, and only the noise term leaves the plane.
    Vector3P p = Vector3P(1, 0, 1) + Vector3P(2, -1, 0) * (a / std::sqrt(5.0f)) +
                 Vector3P(2, 4, -5) * (b / std::sqrt(45.0f)) + n * noise(random);
    level.Point(i).SetPosition(p);
  }
  level.GetSelection()->SelectAll();
  // The centre is taken first because the fit needs it, and the same centre then serves as the
  // point the plane goes through.
  Vector3P centre = SelectedPointsCentre(level), fitted;
  ASSERT_TRUE(FitPlaneNormal(level, centre, fitted));
  // A fitted normal may point to either side of the plane, so only the size of the dot product is
  // compared.
  EXPECT_NEAR(std::abs(fitted.Dot(n)), 1, 1e-5);
  FlattenLevel(level, PlaneThrough(fitted, centre));
  // The points now lie on the fitted plane, which differs slightly from the true one. The
  // tolerance of 3e-3 leaves room for the noise of up to 1e-3 and the small tilt it causes.
  for (int32_t i = 0; i < level.NPoints(); ++i) EXPECT_NEAR(n.Dot(level.Point(i)) - 1, 0, 3e-3) << i;

  level.GetSelection()->Clear();
  EXPECT_FALSE(FitPlaneNormal(level, centre, fitted)) << "no point to fit";
}

TEST(Flatten, RecordRoundTripsAndRefusesValuesNotFinite)
{
  // Registration comes before the read, which has to turn the type id in the stream back into a
  // command object.
  RegisterShapeCommands();
  CIFlattenPoints command(FlattenPlane{0.5f, -1, 2, 4});
  std::ostringstream out(std::ios::binary);
  // Save writes only the command's own values, so the test puts the type id in front itself. That
  // makes 4 bytes of id and 16 for the four floats of the plane.
  ModelIo::PutU32(out, uint32_t(command.GetMacroTypeId()));
  command.Save(out);
  ASSERT_EQ(out.str().size(), size_t(4 + 16));
  std::istringstream in(out.str(), std::ios::binary);
  std::unique_ptr<CICommand> back;
  int32_t id;
  ASSERT_EQ(ReadCommand(in, back, id), CommandRead::Command);
  EXPECT_EQ(static_cast<CIFlattenPoints &>(*back).GetPlane().c, 2);
  EXPECT_EQ(static_cast<CIFlattenPoints &>(*back).GetPlane().d, 4);
  std::string bytes = out.str();
  float inf = std::numeric_limits<float>::infinity();
  // Byte 8 is where the second float starts: 4 bytes of id, then 4 of the first float. The record
  // keeps its length and id, so only a check of the values can refuse it.
  std::memcpy(&bytes[8], &inf, 4);
  std::istringstream bad(bytes, std::ios::binary);
  EXPECT_EQ(ReadCommand(bad, back, id), CommandRead::Damaged);
}

// A cube of 6 faces and 8 points, every part selected, with a phase whose positions name
// their points: (i, 100 + i, 0).
ObjectData SelectedCube()
{
  ObjectData level;
  PrimitiveParams p;
  p.kind = PrimitiveBox;
  // Three different sizes give the three pairs of faces different areas, so the area checks can
  // tell a face from its neighbours.
  p.sizeX = 2, p.sizeY = 3, p.sizeZ = 4;
  G3dMatrix m;
  g3dMatrixRotationY(m, 0.4f);
  m(3, 1) = 5;
  CreatePrimitive(level, p, m);
  AnimationPhase phase(&level);
  phase.Validate();
  for (int32_t i = 0; i < level.NPoints(); ++i) phase[i] = Vector3P(float(i), 100 + float(i), 0);
  phase.SetTime(0.25f);
  // EXPECT is used because an ASSERT macro returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(level.AddAnimation(phase));
  return level;
}

// Sums the cross products of the triangles fanned out from corner 0 and halves the length of the
// sum. A 2 by 3 rectangle has two triangles with cross products of length 6, so 12 / 2 = 6. The
// result is the true area only for a flat face, and the face needs at least one corner because
// corner 0 is read first.
float Area(const ObjectData &level, int32_t f)
{
  const FaceRecord &face = level.Face(f);
  Vector3P sum(0, 0, 0);
  const Vector3P &o = level.Point(face.vs[0].point);
  for (int32_t j = 1; j + 1 < face.n; ++j)
    sum += (level.Point(face.vs[j].point) - o).CrossProduct(level.Point(face.vs[j + 1].point) - o);
  return sum.Size() / 2;
}

TEST(Unwrap, CubeBecomesOneConnectedFlatNetWithSeams)
{
  ObjectData level = SelectedCube();
  // The unwrap changes the level in place, so the areas to compare with come from a copy made
  // beforehand.
  ObjectData before(level);
  int32_t start = FindNearestFaceGroup(level, Vector3P(0, 0, 0));
  ASSERT_GE(start, 0);
  UnwrapLevel(level, start);
  ASSERT_EQ(level.NFaces(), 6);
  EXPECT_GT(level.NPoints(), 8) << "the net is cut along seams";
  // Six separate squares have 24 corners. Joining them into one net takes five shared edges, each
  // merging two pairs of corners: 24 - 10 = 14.
  EXPECT_LE(level.NPoints(), 14) << "a net of six squares has at most 14 corners";
  for (int32_t f = 0; f < 6; ++f)
  {
    EXPECT_NEAR(Area(level, f), Area(before, f), 1e-4) << "face " << f;
    const FaceRecord &face = level.Face(f);
    for (int32_t j = 0; j < face.n; ++j) EXPECT_NEAR(level.Point(face.vs[j].point).y, 0, 1e-3) << f;
  }
  // One net: the faces are joined through shared edges.
  std::vector<int32_t> group(6);
  // Each face starts as its own group. An entry names another face of the same group, and a face
  // that names itself is the root.
  for (int32_t f = 0; f < 6; ++f) group[size_t(f)] = f;
  auto root = [&](int32_t f) {
    while (group[size_t(f)] != f) f = group[size_t(f)];
    return f;
  };
  for (int32_t f = 0; f < 6; ++f)
    for (int32_t g = f + 1; g < 6; ++g)
    {
      std::set<int32_t> shared;
      for (int32_t j = 0; j < 4; ++j)
        for (int32_t k = 0; k < 4; ++k)
          if (level.Face(f).vs[j].point == level.Face(g).vs[k].point) shared.insert(level.Face(f).vs[j].point);
      // Two common points are a shared edge, while faces that only touch at a corner have one and
      // stay apart. Roots are linked to roots, so the walk in root cannot run in a circle, even
      // when both faces are already in one group.
      if (shared.size() == 2) group[size_t(root(f))] = root(g);
    }
  for (int32_t f = 1; f < 6; ++f) EXPECT_EQ(root(f), root(0)) << "face " << f;
  // The seam copies stand where their points stand in the phase, and are selected.
  const AnimationPhase &phase = *level.GetAnimation(0);
  // The cube's own points keep indices 0-7, so everything from 8 on is a copy made at a seam.
  for (int32_t i = 8; i < level.NPoints(); ++i)
  {
    int32_t from = int32_t(phase[i].x);
    EXPECT_TRUE(from >= 0 && from < 8) << i;
    // Both coordinates must name the same source point, which shows that the phase position was
    // copied whole from one point.
    EXPECT_EQ(phase[i].y, 100 + phase[i].x) << i;
    EXPECT_EQ(level.GetSelection()->PointWeight(i), 255);
  }
  for (int32_t f = 0; f < 6; ++f) EXPECT_TRUE(level.GetSelection()->FaceSelected(f));
}

TEST(Unwrap, WithoutASelectedFaceNothingChanges)
{
  ObjectData level = SelectedCube();
  for (int32_t f = 0; f < level.NFaces(); ++f) level.GetSelection()->SetFaceFlagRaw(f, 0);
  EXPECT_EQ(FindNearestFaceGroup(level, Vector3P(0, 0, 0)), -1);
  ObjectData before(level);
  LODObject model{0};
  model.LODObjectEmpty();
  model.InsertLevel(new ObjectData(level), 0);
  CISarvikSkinner command(-1);
  // Having nothing to unwrap counts as success, not as an error, and the points must be left where
  // they were.
  EXPECT_EQ(command.Execute(&model), 0);
  EXPECT_FALSE(command.IsRecordable());
  EXPECT_EQ(model.Active()->NPoints(), before.NPoints());
  for (int32_t i = 0; i < before.NPoints(); ++i)
    EXPECT_EQ(model.Active()->Point(i).Position(), before.Point(i).Position());
}

TEST(Unwrap, ASelectedFaceNotJoinedToTheStartKeepsItsPosition)
{
  ObjectData level = SelectedCube();
  int32_t first = level.ReservePoints(3);
  level.Point(first).SetPosition(Vector3P(10, 10, 10));
  level.Point(first + 1).SetPosition(Vector3P(11, 10, 10));
  level.Point(first + 2).SetPosition(Vector3P(10, 12, 10));
  int32_t f = level.NewFace();
  level.Face(f).n = 3;
  for (int32_t j = 0; j < 3; ++j) level.Face(f).vs[j].point = first + j;
  // Selecting comes after the triangle is added, so that the new face is part of the selection and
  // only its missing connection keeps it out of the net.
  level.GetSelection()->SelectAll();
  UnwrapLevel(level, 0);
  // The face must keep its point indices too: being swapped onto seam copies would be a change
  // even at equal positions.
  for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(level.Face(f).vs[j].point, first + j);
  EXPECT_EQ(level.Point(first + 2).Position(), Vector3P(10, 12, 10));
}

TEST(Unwrap, NearestFaceToThePinFirstOfEquals)
{
  ObjectData level;
  StripLevel(level);
  level.GetSelection()->SelectAll();
  EXPECT_EQ(FindNearestFaceGroup(level, Vector3P(2.6f, 0.5f, 0)), 2);
  // At x = 1 two faces tie, and the lower index wins, which keeps the choice of the start face
  // repeatable.
  EXPECT_EQ(FindNearestFaceGroup(level, Vector3P(1, 0.5f, 0)), 0) << "faces 0 and 1 are as near";
}
} // namespace
// A start face whose first edge stands upright (along y) has no edge direction in the
// plane y = 0: the net is laid out along x instead of every point landing on one line.
TEST(Unwrap, AnUprightFirstEdgeStillLaysTheCubeOutFlat)
{
  ObjectData level;
  BuildLevel(level,
             {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
             {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}});
  level.GetSelection()->SelectAll();
  ObjectData before(level);
  // All six faces are equally far from the centre of this cube, so the first one is the start. Its
  // first edge runs from point 0 (-1, -1, -1) to point 3 (-1, 1, -1), straight up along y, which
  // is the case under test.
  UnwrapLevel(level, FindNearestFaceGroup(level, Vector3P(0, 0, 0)));
  EXPECT_GT(level.NPoints(), 8) << "the net is cut along seams";
  for (int32_t f = 0; f < 6; ++f)
  {
    EXPECT_NEAR(Area(level, f), Area(before, f), 1e-4) << "face " << f;
    const FaceRecord &face = level.Face(f);
    for (int32_t j = 0; j < face.n; ++j) EXPECT_NEAR(level.Point(face.vs[j].point).y, 0, 1e-3) << f;
  }
}

// Between turns the island is the selection the views show, and each turn is a step of
// the progress; the end result is the unwrap without the showing.
TEST(Unwrap, EachTurnShowsItsIslandAsTheSelectionAndAdvancesTheProgress)
{
  ObjectData level = SelectedCube(), plain = SelectedCube();
  int32_t start = FindNearestFaceGroup(level, Vector3P(0, 0, 0));
  std::vector<int32_t> islandFaces;
  StoppingProgress progress;
  // The callback runs in the middle of the unwrap, so it only reads the level and notes how many
  // faces the island has at that moment.
  UnwrapLevel(level, start, [&] {
    const Selection &sel = *level.GetSelection();
    int32_t faces = 0;
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (sel.FaceSelected(f))
      {
        ++faces;
        const FaceRecord &face = level.Face(f);
        for (int32_t j = 0; j < face.n; ++j) EXPECT_TRUE(sel.PointSelected(face.vs[j].point)) << "the island's points";
      }
    islandFaces.push_back(faces);
  });
  // Without this check an unwrap that never called back would pass the loop below with nothing to
  // look at.
  ASSERT_FALSE(islandFaces.empty());
  for (int32_t faces : islandFaces) EXPECT_TRUE(faces >= 1 && faces < 6) << faces;
  // The count is read before the second unwrap, because the progress object is still alive then
  // and that run could add refreshes of its own.
  EXPECT_EQ(progress.refreshes, 1 + int64_t(islandFaces.size())) << "the bar's start, then a step a turn";
  // The same start face on an equal cube must give the same points in the same order, so showing
  // the turns has no effect on the result.
  UnwrapLevel(plain, start);
  ASSERT_EQ(level.NPoints(), plain.NPoints());
  for (int32_t i = 0; i < level.NPoints(); ++i) EXPECT_EQ(level.Point(i).Position(), plain.Point(i).Position()) << i;
  for (int32_t f = 0; f < 6; ++f) EXPECT_TRUE(level.GetSelection()->FaceSelected(f)) << "the group selected at the end";
}
