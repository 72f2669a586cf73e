// MDA export: bytes against lines built from the format's table, and the clean-up of
// imported texture names.
#include "formats/importCleanup.hpp"
#include "formats/mdaExport.hpp"
#include "model/faceT.hpp"
#include "model/tests/levelBuilder.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One vertex line as the format's table gives it.
std::string VertexLine(Vector3P p, Vector3P n, float u, float v)
{
  char line[256];
  // The file's axes are x, z and -y, for positions and normals alike: the point (1, 2, 3) is
  // written as 1 3 -2. Negating a y of 0 gives a negative zero, which prints as -0.00000000, and
  // the byte comparison expects that sign from the exporter too.
  std::snprintf(line, sizeof(line), "P %0.8f %0.8f %0.8f ~ %0.8f %0.8f %0.8f ~ %0.8f %0.8f\n", double(p.x), double(p.z),
                double(-p.y), double(n.x), double(n.z), double(-n.y), double(u), double(v));
  return line;
}

TEST(MdaExport, GroupsByTextureWithQuadsBeforeTriangles)
{
  ObjectData level;
  AddPoint(level, 1, 2, 3);
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 1, 1, 0);
  level.AddNormal(Vector3P(0, 1, 0));
  // A triangle comes first in the level, yet its lines are expected after both quads of texture a.
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 1, 2, 3});
  AddFace(level, {1, 2, 3, 0});
  AddFace(level, {0, 1, 2}); // texture b
  for (int32_t f = 0; f < 4; ++f) FaceT(&level, f).SetTexture(RString(f == 3 ? "b" : "a"));
  // Only this corner gets a texture coordinate; the expected lines of the other corners carry 0 0.
  FaceT(&level, 1).SetUV(0, 0.5f, 0.25f);
  std::string path = TempFileName("level.mda");
  ASSERT_TRUE(ExportMDA(level, path.c_str()));

  Vector3P up(0, 1, 0);
  auto line = [&](int32_t p, float u = 0, float v = 0) { return VertexLine(level.Point(p).Position(), up, u, v); };
  // Q and T are written for each texture even when nothing follows: b has one triangle, so its Q
  // stands directly before its T.
  std::string expected = "M a\nQ\n" + line(0, 0.5f, 0.25f) + line(1) + line(2) + line(3) + line(1) + line(2) + line(3) +
                         line(0) + "T\n" + line(0) + line(1) + line(2) + "M b\nQ\nT\n" + line(0) + line(1) + line(2);
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_EQ(line(0, 0.5f, 0.25f),
            "P 1.00000000 3.00000000 -2.00000000 ~ 0.00000000 0.00000000 -1.00000000 ~ 0.50000000 0.25000000\n");
}

TEST(MdaExport, EmptyLevelGivesEmptyFileAndBadPathFalse)
{
  ObjectData level;
  std::string path = TempFileName("empty.mda");
  ASSERT_TRUE(ExportMDA(level, path.c_str()));
  EXPECT_EQ(ReadFileBytes(path), "");
  // The path goes on below empty.mda, which is a file and not a folder, so nothing can be opened
  // there.
  EXPECT_FALSE(ExportMDA(level, (path + "\\missing\\x.mda").c_str()));
}

TEST(ImportCleanup, StripTextureRootOnlyStripsARealPrefix)
{
  // The root matches whatever its case. A name that is only the beginning of the root, such as
  // p:\da, stays whole.
  EXPECT_STREQ(StripTextureRoot("P:\\Data\\a.tga", "p:\\data\\").Data(), "a.tga");
  EXPECT_STREQ(StripTextureRoot("Q:\\other\\a.tga", "p:\\data\\").Data(), "Q:\\other\\a.tga");
  EXPECT_STREQ(StripTextureRoot("p:\\da", "p:\\data\\").Data(), "p:\\da");
  EXPECT_STREQ(StripTextureRoot("a.tga", "").Data(), "a.tga");
}

// Answers yes to both questions, so neither a file's age nor write protection holds a conversion
// back, and notes each request as target<source:flags.
struct FakeConversion : ITextureConversion
{
  std::vector<std::string> calls;
  bool IsFileNewer(const char *, const char *) override { return true; }
  bool CanWrite(const char *) override { return true; }
  void UpdateTexture(const char *target, const char *source, int32_t flags) override
  {
    calls.push_back(std::string(target) + "<" + source + ":" + std::to_string(flags));
  }
};

TEST(ImportCleanup, TexturesBecomeRootRelativePaaConvertedOncePerLevel)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  // In order: a plain name, the same name in another case, a texture already packed, a path that
  // climbs out of the root, and a name without the root.
  const char *textures[] = {"p:\\data\\x.tga", "P:\\DATA\\x.tga", "p:\\data\\y.PAC", "p:\\data\\..\\z.tga", "w.tga"};
  for (const char *texture : textures)
  {
    int32_t f = AddFace(level, {0, 0, 0});
    FaceT(&level, f).SetTexture(RString(texture));
    FaceT(&level, f).SetMaterial(RString("p:\\data\\m.rvmat"));
  }
  FakeConversion conversion;
  ConvertImportedTextures(level, "p:\\data\\", conversion);
  EXPECT_STREQ(level.Face(0).texture.Data(), "x.paa");
  EXPECT_STREQ(level.Face(1).texture.Data(), "x.paa");
  // The packed texture keeps its full path, while the material of the same face still loses the
  // root.
  EXPECT_STREQ(level.Face(2).texture.Data(), "p:\\data\\y.PAC");
  // The name outside the root is shortened and gets the new extension, but no conversion is asked
  // for it.
  EXPECT_STREQ(level.Face(3).texture.Data(), "..\\z.paa");
  EXPECT_STREQ(level.Face(4).texture.Data(), "w.paa");
  EXPECT_STREQ(level.Face(2).material.Data(), "m.rvmat");
  ASSERT_EQ(conversion.calls.size(), 1u) << "once per name, never outside the root";
  EXPECT_EQ(conversion.calls[0], "p:\\data\\x.paa<p:\\data\\x.tga:-1");
}
} // namespace
