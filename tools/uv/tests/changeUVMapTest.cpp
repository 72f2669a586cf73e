// CIChangeUVMap through the interpreter: UVs and names written, undo, merging of repeated
// edits of the same faces.
#include "tools/uv/changeUVMap.hpp"

#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

namespace
{
// Corner k gets (u + k, -u), so every corner has its own u: Record(0, 1) puts 4 at corner 3.
UVFaceRecord Record(int32_t face, float u, uint32_t mask = 15)
{
  UVFaceRecord r;
  r.face = face;
  r.n = 4;
  for (int32_t k = 0; k < 4; ++k) r.uv[k][0] = u + float(k), r.uv[k][1] = -u;
  r.selMask = mask;
  return r;
}

class ChangeUVMapTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    ObjectData &level = *model.Active();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    StripLevel(level);
    interp.Reset(&model);
    // Taken once the strip stands and the history is reset, so a full undo has to give back
    // exactly these bytes.
    start = ModelBytes(model);
  }
  UVPair UV(int32_t face, int32_t k)
  {
    FaceT f(model.Active(), face);
    return f.GetUV(k);
  }
  std::string start;
};
} // namespace

TEST_F(ChangeUVMapTest, WritesTheMaskedRecordsAndUndoRestores)
{
  // One record for each rule: fully selected, mask 0, partly selected, and face 99, which the
  // level does not have. The action still returns 0, as a missing face is passed over.
  UVRecords records = {Record(0, 1), Record(1, 2, 0), Record(2, 3, 2), Record(99, 4)};
  EXPECT_EQ(Action("Edit UVMap", {new CIChangeUVMap(records, RString("wood.qvmat"), true)}), 0);
  EXPECT_EQ(UV(0, 3).u, 4.0f);
  EXPECT_EQ(UV(1, 0).u, 0.0f) << "a record with mask 0 is not kept";
  EXPECT_EQ(UV(2, 0).u, 3.0f) << "a partly selected record writes all its UVs";
  FaceT face(model.Active(), 0);
  EXPECT_EQ(face.GetMaterial(), "wood.qvmat");
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), start);
}

TEST_F(ChangeUVMapTest, RepeatedEditsOfTheSameFacesAreOneStep)
{
  // Both edits name faces 0 and 1 in the same order with the same empty name, so the second takes
  // the first one's place.
  EXPECT_EQ(Action("Edit UVMap", {new CIChangeUVMap(UVRecords{Record(0, 1), Record(1, 1)}, RString(), false)}), 0);
  EXPECT_EQ(Action("Edit UVMap", {new CIChangeUVMap(UVRecords{Record(0, 2), Record(1, 2)}, RString(), false)}), 0);
  EXPECT_EQ(interp.GetStepCount(), 1);
  // One record against two: the sizes differ, so this edit does not merge.
  EXPECT_EQ(Action("Edit UVMap", {new CIChangeUVMap(UVRecords{Record(0, 3)}, RString(), false)}), 0);
  EXPECT_EQ(interp.GetStepCount(), 2) << "another face set is another step";
  EXPECT_EQ(UV(0, 0).u, 3.0f);
  // The first undo takes back only the edit of face 0 alone and shows the later of the merged
  // pair, u = 2. The second goes back past both merged edits to the start.
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(UV(0, 0).u, 2.0f);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), start);
}

TEST_F(ChangeUVMapTest, AnEmptyEditIsStillAnActionAndIsNotRecordable)
{
  // The only record has mask 0, so the constructor keeps nothing.
  CIChangeUVMap empty(UVRecords{Record(0, 1, 0)}, RString(), false);
  EXPECT_TRUE(empty.GetRecords().empty());
  EXPECT_FALSE(empty.IsRecordable());
  EXPECT_TRUE(empty.MarksModelChanged());
  EXPECT_EQ(Action("Edit UVMap", {new CIChangeUVMap(UVRecords{}, RString(), false)}), 0);
  EXPECT_EQ(interp.GetStepCount(), 1);
}
