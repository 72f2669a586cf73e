// Normals locked at a direction: locking twice, a point used by no face, unlocking with
// nothing selected, the direction in a face's frame, the face list, the record.
#include "tools/mapping/normalDirection.hpp"
#include "tools/mapping/tests/mappingFixture.hpp"

#include "document/commands/commandFactory.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
class NormalDirectionTest : public MappingCommandTest
{
protected:
  void SetUp() override
  {
    MappingCommandTest::SetUp();
    // Two quads side by side in z = 0 (faces 0 and 1), a triangle standing in x = 5
    // (face 2), and point 9 used by no face.
    BuildLevel(level(),
               {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {5, 0, 0}, {5, 1, 0}, {5, 0, 1},
                {9, 9, 9}},
               {{0, 1, 2, 3}, {1, 4, 5, 2}, {6, 7, 8}});
    level().RecalcNormals();
    Restart();
  }
  Vector3P NormalAt(int32_t f, int32_t i)
  {
    FaceT face(&level(), f);
    return level().Normal(face.GetNormal(i));
  }
  bool Kept(int32_t p) { return (level().Point(p).flags & PointKeepNormal) != 0; }
};

void ExpectVector(const Vector3P &v, float x, float y, float z)
{
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}
} // namespace

TEST_F(NormalDirectionTest, LockingTwiceLeavesTheSecondDirectionAndAnUnusedPointIsFlagged)
{
  SetSel(*level().GetSelection(), ".#.......#", "");
  ASSERT_EQ(Action("Lock normal(s)", {new CINormalDirection(Vector3P(1, 0, 0))}), 0);
  ASSERT_EQ(Action("Lock normal(s)", {new CINormalDirection(Vector3P(0, 1, 0))}), 0);
  EXPECT_TRUE(Kept(1));
  EXPECT_TRUE(Kept(9)) << "selected but used by no face";
  EXPECT_FALSE(Kept(0));
  ExpectVector(NormalAt(0, 1), 0, 1, 0);
  ExpectVector(NormalAt(1, 0), 0, 1, 0);
  ExpectVector(NormalAt(0, 0), 0, 0, 1); // the others recalculated as before
  // A later recalculation keeps the lock.
  level().RecalcNormals();
  ExpectVector(NormalAt(1, 0), 0, 1, 0);
  EXPECT_EQ(interp.GetStepCount(), 2);
}

TEST_F(NormalDirectionTest, UnlockWithNothingSelectedStillRecalculates)
{
  SetSel(*level().GetSelection(), ".#........", "");
  ASSERT_EQ(Action("Lock normal(s)", {new CINormalDirection(Vector3P(1, 0, 0))}), 0);
  level().Point(8).SetPosition({6, 0, 1}); // turns face 2 without a recalculation
  Vector3P before = NormalAt(2, 0);
  SetSel(*level().GetSelection(), "..........", "");
  ASSERT_EQ(Action("Unlock normal(s)", {new CINormalDirection(std::nullopt)}), 0);
  EXPECT_TRUE(Kept(1));
  ExpectVector(NormalAt(0, 1), 1, 0, 0);
  EXPECT_FALSE(NormalAt(2, 0).x == before.x && NormalAt(2, 0).y == before.y && NormalAt(2, 0).z == before.z);

  SetSel(*level().GetSelection(), ".#........", "");
  ASSERT_EQ(Action("Unlock normal(s)", {new CINormalDirection(std::nullopt)}), 0);
  EXPECT_FALSE(Kept(1));
  ExpectVector(NormalAt(0, 1), 0, 0, 1);
}

TEST_F(NormalDirectionTest, ADirectionRelativeToAFaceIsReadInItsFrame)
{
  // Face 0: a = (1, 0, 0), n = a x (1, 1, 0) = (0, 0, 1), c = a x n = (0, -1, 0).
  NormalDirectionValues values;
  values.relative = true;
  values.face = 0;
  Vector3P d;
  ASSERT_TRUE(LockDirection(level(), values, d));
  ExpectVector(d, 0, 0, 1);
  values.x = 0;
  values.y = 2;
  values.z = 0;
  ASSERT_TRUE(LockDirection(level(), values, d));
  ExpectVector(d, 0, -1, 0);
  values.relative = false;
  ASSERT_TRUE(LockDirection(level(), values, d));
  ExpectVector(d, 0, 1, 0);
  values.y = 0;
  EXPECT_FALSE(LockDirection(level(), values, d)) << "no length: OK is greyed";
}

TEST_F(NormalDirectionTest, TheFaceListNamesEachNormalOnceUnderTheLowerFace)
{
  SetSel(*level().GetSelection(), "..#...#...", "");
  // A face with three points in a line has no frame and is left out.
  level().Point(8).SetPosition({5, 2, 0});
  auto list = NormalDirectionFaces(level());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "-0.00 -0.00 -1.00");
  EXPECT_EQ(list[0].face, 0);

  level().Point(8).SetPosition({5, 0, 1});
  list = NormalDirectionFaces(level());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].face, 2);
  EXPECT_EQ(list[1].text, "-1.00 -0.00 -0.00");
}

TEST_F(NormalDirectionTest, RecordsRoundTripAndReplay)
{
  std::ostringstream lock(std::ios::binary), unlock(std::ios::binary);
  CINormalDirection(Vector3P(0, 0.6f, 0.8f)).Save(lock);
  CINormalDirection(std::nullopt).Save(unlock);
  EXPECT_EQ(lock.str(), std::string("\1", 1) + LeF32(0) + LeF32(0.6f) + LeF32(0.8f));
  EXPECT_EQ(unlock.str(), std::string("\0", 1));

  SetSel(*level().GetSelection(), "#.........", "");
  LODObject start(model), result(model);
  LockNormals(*result.Active(), Vector3P(0, 0.6f, 0.8f));
  ExpectReplay(start, Le32(CINormalDirection::TypeId) + lock.str(), ModelBytes(result));

  std::istringstream shortRecord(Le32(CINormalDirection::TypeId) + lock.str().substr(0, 9), std::ios::binary);
  EXPECT_EQ(std::unique_ptr<CICommand>(CreateCommandFromStream(shortRecord)), nullptr);
}
