// Texture merge through the interpreter in a temporary data root: a file that does not
// load, a description that merges nothing, and a merge of faces and materials.
#include "tools/mapping/texMerge.hpp"

#include "geometry/tests/geometryFiles.hpp"
#include "tools/mapping/tests/mappingFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
class TexMergeTest : public MappingCommandTest
{
protected:
  // The level gets a single triangle with u = 0 at vertex 0 and u = 1 at vertex 1, which makes the
  // shift into the merged texture easy to read. Restart comes last so that the interpreter starts
  // from the finished face and Undo returns to it.
  void SetUp() override
  {
    MappingCommandTest::SetUp();
    ObjectData &level = *model.Active();
    int32_t p = level.ReservePoints(3);
    level.Point(p).SetPosition({0, 0, 0});
    level.Point(p + 1).SetPosition({1, 0, 0});
    level.Point(p + 2).SetPosition({0, 1, 0});
    FaceRecord &rec = level.Face(level.NewFace());
    rec.n = 3;
    for (int32_t k = 0; k < 3; ++k) rec.vs[k].point = p + k;
    level.GetSelection()->Validate();
    FaceT face(&level, 0);
    face.SetTexture("data\\wall_co.paa");
    face.SetMaterial("data\\wall.qvmat");
    face.SetUV(1, 1, 0);
    Restart();
  }
  // The description has one item, placed in the right half of a 1024 pixel wide texture: x = 512
  // and w = 512. The caller chooses its name and so decides whether it matches the face's texture.
  void Describe(const char *item)
  {
    GeometryFiles::Write(root, "merge.cfg",
                         std::string("class InfTexMerge\r\n{\r\n  class Atlas\r\n  {\r\n    w = 1024; h = 1024;\r\n"
                                     "    file = \"merged\\atlas_co.paa\";\r\n    class Items\r\n    {\r\n"
                                     "      class A { name = \"") +
                             item + "\"; x = 512; w = 512; h = 512; };\r\n    };\r\n  };\r\n};\r\n");
    // The target folder is made here, so the tests do not depend on the merge creating it.
    std::filesystem::create_directories(GeometryFiles::Native(root, "merged"));
  }
  int32_t Merge(const std::string &file)
  {
    // File and root are joined without a separator, so root has to end with one.
    return Action("Merge Textures All", {new CITexMerge((root + file).c_str(), root.c_str())});
  }
  // This hides the base class's Face(int32_t), hence the qualified call. The level has only face
  // 0.
  FaceT Face() { return MappingCommandTest::Face(0); }

  std::string root = GeometryFiles::Root("tools_texmerge");
};
} // namespace

TEST_F(TexMergeTest, AFileThatDoesNotLoadGivesMinusOneAndLeavesNoStep)
{
  // The text breaks off in the middle of a value, which makes it a file that exists but cannot be
  // parsed. The second call below covers a file that was never written.
  GeometryFiles::Write(root, "broken.cfg", "class InfTexMerge { class A { w = ;\r\n");
  std::string before = ModelBytes(model);
  EXPECT_EQ(Merge("broken.cfg"), CITexMerge::LoadFailed);
  EXPECT_EQ(Merge("missing.cfg"), CITexMerge::LoadFailed);
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_EQ(ModelBytes(model), before);
}

TEST_F(TexMergeTest, ADescriptionThatMergesNothingGivesMinusTwoAndLeavesNoStep)
{
  // No face uses this texture. The file loads, so the result has to differ from LoadFailed, and
  // still no undo step may remain.
  Describe("data\\other_co.paa");
  EXPECT_EQ(Merge("merge.cfg"), CITexMerge::NothingChanged);
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_STREQ(Face().GetTexture().Data(), "data\\wall_co.paa");
}

TEST_F(TexMergeTest, AMergeRewritesFacesAndMaterialsAndUndoLeavesTheMaterialFiles)
{
  Describe("data\\wall_co.paa");
  // The material names the merged texture itself, so it needs a changed copy next to the merged
  // texture. The face is then pointed at that copy.
  GeometryFiles::Write(root, "data\\wall.qvmat", "class Stage1\r\n{\r\n  texture = \"data\\wall_co.paa\";\r\n};\r\n");
  interp.SetTextureListsStale(false);
  EXPECT_EQ(Merge("merge.cfg"), 0);
  EXPECT_TRUE(interp.IsTextureListsStale());
  EXPECT_STREQ(Face().GetTexture().Data(), "merged\\atlas_co.paa");
  // u = 0 becomes (512 + 0 * 512) / 1024 = 0.5 and u = 1 becomes (512 + 512) / 1024 = 1.
  EXPECT_NEAR(Face().GetU(0), 0.5f, 1e-6f);
  EXPECT_NEAR(Face().GetU(1), 1.0f, 1e-6f);
  EXPECT_STREQ(Face().GetMaterial().Data(), "merged\\Me_wall.qvmat");
  EXPECT_TRUE(GeometryFiles::Exists(root, "merged\\Me_wall.qvmat"));
  EXPECT_FALSE(CITexMerge("a", "b").IsRecordable());

  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.Undo(), 0);
  // Undo covers the model only. The face names its old texture again while the new material file
  // remains on disk.
  EXPECT_STREQ(Face().GetTexture().Data(), "data\\wall_co.paa");
  EXPECT_TRUE(GeometryFiles::Exists(root, "merged\\Me_wall.qvmat")) << "files written stay";
}

TEST_F(TexMergeTest, RedoGivesTheMergedFacesBackWithoutTouchingAFileAgain)
{
  Describe("data\\wall_co.paa");
  GeometryFiles::Write(root, "data\\wall.qvmat", "class Stage1\r\n{\r\n  texture = \"data\\wall_co.paa\";\r\n};\r\n");
  ASSERT_EQ(Merge("merge.cfg"), 0);
  std::string merged = ModelBytes(model);
  // With the description and the written material both gone, a Redo that ran the merge again would
  // either fail or write the material anew. Both are checked below.
  std::filesystem::remove(GeometryFiles::Native(root, "merged\\Me_wall.qvmat"));
  std::filesystem::remove(GeometryFiles::Native(root, "merge.cfg"));
  ASSERT_EQ(interp.Undo(), 0);
  ASSERT_EQ(interp.Redo(), 0) << "the description is not read again";
  EXPECT_EQ(ModelBytes(model), merged);
  EXPECT_FALSE(GeometryFiles::Exists(root, "merged\\Me_wall.qvmat")) << "no material file is written again";
}
