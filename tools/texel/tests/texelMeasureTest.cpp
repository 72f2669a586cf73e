// Texel measuring: sizes per face, totals, the histogram, range fit and selection, and
// the grouped walk against a literal walk per texture.
#include "tools/texel/texelMeasure.hpp"

#include "tools/pictures/pictureFiles.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/tests/levelFixtures.hpp"
#include "formats/tgaWriter.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

namespace
{
// Every texture 100 x 100 texels unless the test says otherwise.
TextureSizeFn FixedSizes(int32_t size = 100)
{
  // The size is captured by value because the returned function outlives this call.
  return [size](const char *, int32_t &w, int32_t &h) { w = h = size; };
}

// With factor 1 sizes stay in square metres, and the range is wide enough that it drops none of
// the sizes these tests produce.
TexelSettings WideRange()
{
  TexelSettings s;
  s.unitFactor = 1;
  s.rangeLow = 0;
  s.rangeHigh = 1e6f;
  return s;
}

class Texel : public testing::Test
{
protected:
  LODObject model;
  // Refers into model, which must therefore stay declared before it.
  ObjectData &level = *model.Active();

  // A unit square quad (1 m^2) at x offset, UVs covering a fraction of the texture.
  int32_t Quad(float x, const char *texture, float uvSide = 0.1f)
  {
    // Each quad gets four points of its own, so tests can place several without sharing. The
    // corners are not in order round the square: points 1 and 2 are the ends of the diagonal that
    // both triangles share, and the UVs below follow the same order.
    int32_t p = level.ReservePoints(4);
    level.Point(p).SetPosition({x, 0, 0});
    level.Point(p + 1).SetPosition({x + 1, 0, 0});
    level.Point(p + 2).SetPosition({x, 1, 0});
    level.Point(p + 3).SetPosition({x + 1, 1, 0});
    int32_t f = level.NewFace();
    FaceRecord &face = level.Face(f);
    face.n = 4;
    // Triangles (0 1 2) and (3 1 2).
    int32_t order[4] = {p, p + 1, p + 2, p + 3};
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = order[k];
    FaceT t(&level, f);
    t.SetTexture(RString(texture));
    t.SetUV(0, 0, 0);
    t.SetUV(1, uvSide, 0);
    t.SetUV(2, 0, uvSide);
    t.SetUV(3, uvSide, uvSide);
    // Brings the selection up to the new face count, so that a test can flag the face straight
    // afterwards.
    level.GetSelection()->Validate();
    return f;
  }
};

// The indices 0, 1 and 2 stand for square millimetres, centimetres and metres, given as the number
// of them in one square metre.
TEST_F(Texel, UnitFactorsConvertSquareMetres)
{
  EXPECT_EQ(TexelUnitFactor(0), 1e6f);
  EXPECT_EQ(TexelUnitFactor(1), 1e4f);
  EXPECT_EQ(TexelUnitFactor(2), 1.0f);
}

// UV side 0.1 of 100 texels is 10 texels, so each triangle covers 10 x 10 / 2 = 50. Its size is
// 0.5 / 50 = 0.01 square metres per texel. The totals count triangles, not faces, hence 2 for one
// quad.
TEST_F(Texel, QuadSizeIsModelAreaOverTexels)
{
  int32_t f = Quad(0, "a.tga");
  TexelResult r;
  MeasureTexels(level, WideRange(), FixedSizes(), r);
  // 0.5 m^2 per triangle over 50 texels.
  EXPECT_FLOAT_EQ(r.faceSizes[size_t(f)], 0.01f);
  EXPECT_EQ(r.totals.count, 2);
  EXPECT_FLOAT_EQ(r.totals.surfaceTotal, 1.0f);
  EXPECT_FLOAT_EQ(r.totals.texelsTotal, 100.0f);
  EXPECT_FLOAT_EQ(r.totals.sizeMin, 0.01f);
  EXPECT_FLOAT_EQ(r.totals.sizeMax, 0.01f);
}

// The value -1 marks a face that was not measured. The untextured quad also adds nothing to the
// totals, so the count of 2 comes from the other quad alone.
TEST_F(Texel, FaceWithoutTextureKeepsMinusOne)
{
  int32_t none = Quad(0, "");
  int32_t some = Quad(2, "a.tga");
  TexelResult r;
  MeasureTexels(level, WideRange(), FixedSizes(), r);
  EXPECT_EQ(r.faceSizes[size_t(none)], -1.0f);
  EXPECT_GT(r.faceSizes[size_t(some)], 0.0f);
  EXPECT_EQ(r.totals.count, 2);
}

TEST_F(Texel, UnreadableTextureCountsAs256Square)
{
  // UV side 1 spreads the whole picture over the quad, so the texel total equals the assumed
  // picture size.
  Quad(0, "missing.tga", 1.0f);
  TexelResult r;
  MeasureTexels(level, WideRange(), TextureSizesUnder(TestFolder("texelRoot"), ReadPictureSize), r);
  EXPECT_FLOAT_EQ(r.totals.texelsTotal, 256.0f * 256.0f);
}

TEST_F(Texel, TextureSizeComesFromThePictureUnderTheRoot)
{
  std::string root = TestFolder("texelRoot2");
  std::string bytes;
  ASSERT_TRUE(TgaWriter::Header(bytes, 4, 2, 24, 2, 0));
  bytes += std::string(4 * 2 * 3, '\0');
  WriteWholeFile(root + "/pic.tga", bytes);
  Quad(0, "pic.tga", 1.0f);
  Quad(2, "PIC.TGA", 1.0f);
  int32_t reads = 0;
  TextureSizeFn under = TextureSizesUnder(root, ReadPictureSize);
  // Wraps the real lookup to count its calls. The two quads differ only in the case of the name
  // and must share one lookup; each covers all 4 x 2 = 8 texels.
  TextureSizeFn counting = [&](const char *name, int32_t &w, int32_t &h) {
    ++reads;
    under(name, w, h);
  };
  TexelResult r;
  MeasureTexels(level, WideRange(), counting, r);
  EXPECT_EQ(reads, 1) << "one texture, whatever its case";
  EXPECT_FLOAT_EQ(r.totals.texelsTotal, 2 * 8.0f);
}

TEST_F(Texel, ZeroTextureAreaIsNotCountedAndHalfCountedQuadTakesItsCountedTriangle)
{
  // UV side 0 covers no texels, so the size would be a division by zero. Such triangles are left
  // out of the totals, and a face with no counted triangle keeps -1.
  int32_t flat = Quad(0, "a.tga", 0.0f);
  int32_t half = Quad(2, "a.tga");
  // The first triangle (0 1 2) loses its texture area: vertex 2 on the line of 0 and 1.
  FaceT(&level, half).SetUV(2, 0.05f, 0);
  TexelResult r;
  MeasureTexels(level, WideRange(), FixedSizes(), r);
  EXPECT_EQ(r.faceSizes[size_t(flat)], -1.0f);
  EXPECT_EQ(r.totals.count, 1);
  // The second triangle (3 1 2): texture points (10,10), (10,0), (5,0): 25 texels.
  EXPECT_FLOAT_EQ(r.faceSizes[size_t(half)], 0.5f / 25.0f) << "the mean of the counted triangles";
  // A cross product whose squared length is at most 2^-126 is no area at all.
  EXPECT_EQ(TriangleArea(0, 0, 0, 1e-10f, 0, 0, 0, 1e-10f, 0), 0.0f) << "squared length 1e-40";
  EXPECT_FLOAT_EQ(TriangleArea(0, 0, 0, 2, 0, 0, 0, 3, 0), 3.0f);
}

// Bins are even in the square root of the size. Here they run from 0.1 to 0.2, so each of the 64
// is 0.0015625 wide, and the position is rounded to the nearest bin. The size 0.0099 has root
// 0.0995, a third of a bin below the start, and lands in bin 0. The size 0.0097 is almost a whole
// bin below and gets -1, meaning no bin.
TEST_F(Texel, HistogramBinsAtBothEndsOfTheRange)
{
  float low = 0.01f, high = 0.04f;
  EXPECT_EQ(TexelHistogramBin(low, low, high), 0);
  EXPECT_EQ(TexelHistogramBin(high, low, high), -1) << "the top end rounds to bin 64";
  // sqrt range 0.1 .. 0.2: bin 63 ends half a bin below the top.
  float justBelow = std::pow(0.2f - 0.6f * 0.1f / 64, 2.0f);
  EXPECT_EQ(TexelHistogramBin(justBelow, low, high), 63);
  EXPECT_EQ(TexelHistogramBin(0.0099f, low, high), 0) << "less than half a bin below rounds into bin 0";
  EXPECT_EQ(TexelHistogramBin(0.0097f, low, high), -1);
}

// The range holds side lengths while the statistics hold areas. With factor 1e6 the areas become 1
// and 4, the sides 1 and 2, and the fit adds 1 % of room at both ends. Changing the factor from
// 1e6 to 1e4 multiplies sides by the square root of 0.01, so 0.99 becomes 0.099.
TEST_F(Texel, RangeFitResetAndUnitChange)
{
  TexelStats stats;
  stats.Add(1, 1, 1e-6f);
  stats.Add(1, 1, 4e-6f);
  TexelSettings s;
  s.unitFactor = 1e6f;
  FitTexelRange(stats, s);
  EXPECT_FLOAT_EQ(s.rangeLow, 0.99f * 1.0f);
  EXPECT_FLOAT_EQ(s.rangeHigh, 1.01f * 2.0f);
  ChangeTexelUnit(s, 1e4f);
  EXPECT_FLOAT_EQ(s.rangeLow, 0.099f);
  EXPECT_FLOAT_EQ(s.rangeHigh, 0.202f);
  ResetTexelRange(s);
  EXPECT_FLOAT_EQ(s.rangeLow, 0.01f) << "0.1 mm in cm";
  EXPECT_FLOAT_EQ(s.rangeHigh, 10000.0f) << "100 m in cm";
  TexelStats empty;
  FitTexelRange(empty, s);
  EXPECT_FLOAT_EQ(s.rangeHigh, 10000.0f) << "nothing counted: the range stays";
}

TEST_F(Texel, SelectTakesOnlyMeasuredSizesInRange)
{
  TexelSettings s;
  s.unitFactor = 1;
  s.rangeLow = 0.1f;
  s.rangeHigh = 0.2f;
  // The limits 0.1 and 0.2 are sides, so the areas taken run from 0.01 to 0.04. The -1 of an
  // unmeasured face falls outside like any other value.
  std::vector<float> sizes = {-1, 0.005f, 0.011f, 0.03f, 0.039f, 0.05f};
  Selection out(&level);
  // The quads only supply six faces to flag; their sizes come from the list above. The output
  // selection was made before them, when the level had no faces.
  for (int32_t i = 0; i < 6; ++i) Quad(float(2 * i), "");
  SelectTexelRange(sizes, s, out);
  std::string flags;
  for (int32_t f = 0; f < 6; ++f) flags += out.FaceSelected(f) ? '#' : '.';
  EXPECT_EQ(flags, "..###.");
}

TEST_F(Texel, SelectedOnlyMeasuresTheSelectedFaces)
{
  Quad(0, "a.tga");
  int32_t second = Quad(2, "a.tga");
  level.GetSelection()->SetFaceFlag(second, 1);
  TexelSettings s = WideRange();
  s.selectedOnly = true;
  TexelResult r;
  int32_t faces = 0, textures = 0;
  // The first callback runs for each face index, including faces that are not selected, so
  // progress can reach the face count. The second runs once for each texture measured.
  MeasureTexels(level, s, FixedSizes(), r, {[&](int32_t) { ++faces; }, [&](const TexelResult &) { ++textures; }});
  EXPECT_EQ(r.totals.count, 2);
  EXPECT_EQ(r.faceSizes[0], -1.0f);
  EXPECT_EQ(faces, 2) << "the progress passes every face index";
  EXPECT_EQ(textures, 1);
}

// A factor of 1e4 turns 0.5 square metres into 5000.00 and the size 0.01 into 100.00; the
// bracketed 10.0 is the side of a square of that area.
TEST_F(Texel, ListRowsAndGridSteps)
{
  TexelStats stats;
  stats.Add(0.5f, 50, 0.01f);
  auto rows = TexelListRows(stats, 1e4f);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Model surface total", "5000.00"}));
  EXPECT_EQ(rows[3].second, "100.00");
  EXPECT_EQ(rows[4].second, "(10.0)");
  EXPECT_EQ(rows[9].first, "Average texel size:");
  // The expected steps follow the series 1, 2, 5, 10, 20 and so on, taking the smallest that
  // divides the range into at most nine parts: 18 / 2 = 9 fits, but 19 / 2 does not, so 19 takes
  // 5.
  EXPECT_EQ(TexelGridStep(9), 1);
  EXPECT_EQ(TexelGridStep(18), 2);
  EXPECT_EQ(TexelGridStep(19), 5);
  EXPECT_EQ(TexelGridStep(90), 10);
  EXPECT_EQ(TexelGridStep(91), 20);
  EXPECT_EQ(TexelGridStep(4000), 500);
}

// The walk as the dialog's description gives it: for each face not yet done, a pass over
// every face of its texture (case folded), then the record merged into the totals.
void LiteralWalk(const ObjectData &level, const TexelSettings &s, const TextureSizeFn &sizes, TexelResult &r)
{
  r = TexelResult();
  r.faceSizes.assign(size_t(level.NFaces()), -1.0f);
  std::vector<bool> done(size_t(level.NFaces()));
  const UVSet *uvs = level.GetActiveUVSet();
  float low = s.LowSize(), high = s.HighSize();
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    const char *name = level.Face(i).texture.Data();
    if (done[size_t(i)] || !name || !*name) continue;
    int32_t w, h;
    sizes(name, w, h);
    // Each texture sums into its own record first. Float addition depends on order and grouping,
    // so adding straight to the totals could change the last bits.
    TexelStats t;
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const char *other = level.Face(f).texture.Data();
      if (!other || strcasecmp(other, name) != 0) continue;
      done[size_t(f)] = true;
      const FaceRecord &face = level.Face(f);
      float sum = 0;
      int32_t k = 0;
      int32_t tris[2][3] = {{0, 1, 2}, {3, 1, 2}};
      for (int32_t tri = 0; tri < (face.n == 4 ? 2 : 1); ++tri)
      {
        Vector3P p[3];
        UVPair uv[3];
        for (int32_t j = 0; j < 3; ++j)
        {
          p[j] = level.Point(face.vs[tris[tri][j]].point).Position();
          uv[j] = uvs->GetUV(tris[tri][j], f);
        }
        float m = TriangleArea(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z);
        float x = TriangleArea(uv[0].u * w, uv[0].v * h, 0, uv[1].u * w, uv[1].v * h, 0, uv[2].u * w, uv[2].v * h, 0);
        float size = m / x;
        // A triangle without texture area gives infinity or, if its model area is 0 too, not a
        // number; isfinite rejects both before the range is tested.
        if (!std::isfinite(size) || size < low || size > high) continue;
        t.Add(m, x, size);
        sum += size;
        ++k;
        int32_t bin = TexelHistogramBin(size, low, high);
        // A size close to the top of the range can count in the totals yet have no bin, because it
        // rounds to bin 64.
        if (bin >= 0) ++r.histogram[bin];
      }
      r.faceSizes[size_t(f)] = k ? sum / float(k) : -1.0f;
    }
    r.totals.Merge(t);
  }
}

// Compares the stored bits, which is stricter than ==: 0 and -0 differ. Copying the bytes avoids
// reading a float through an integer pointer.
uint32_t Bits(float x)
{
  uint32_t b;
  std::memcpy(&b, &x, 4);
  return b;
}

TEST_F(Texel, GroupedWalkEqualsTheLiteralWalkBitForBit)
{
  std::mt19937 random(53);
  std::uniform_real_distribution<float> coord(-5, 5), uv(-1, 2);
  // The six names fold to three textures and one empty name. Mixed at random over the faces, they
  // make the grouping ignore case and still keep the face order within each texture.
  const char *names[] = {"a.tga", "A.TGA", "b.tga", "c\\d.tga", "", "C\\D.tga"};
  for (int32_t round = 0; round < 5; ++round)
  {
    level = ObjectData();
    int32_t p = level.ReservePoints(300);
    for (int32_t i = 0; i < 300; ++i) level.Point(p + i).SetPosition({coord(random), coord(random), coord(random)});
    for (int32_t f = 0; f < 400; ++f)
    {
      int32_t face = level.NewFace();
      level.Face(face).n = random() % 2 ? 4 : 3;
      // All four corners are filled even for triangles. A point may be drawn twice in one face,
      // which gives triangles without area that both walks must drop alike.
      for (int32_t k = 0; k < 4; ++k) level.Face(face).vs[k].point = int32_t(random() % 300);
      FaceT t(&level, face);
      t.SetTexture(RString(names[random() % 6]));
      for (int32_t k = 0; k < 4; ++k) t.SetUV(k, uv(random), uv(random));
    }
    level.GetSelection()->Validate();
    TexelSettings s;
    // Sides of 0.5 to 50 at this factor are areas of 0.000025 to 0.25 square metres, which gives
    // the range test something to decide.
    s.unitFactor = 1e4f;
    s.rangeLow = 0.5f;
    s.rangeHigh = 50;
    std::map<std::string, int32_t> side = {{"a.tga", 64}, {"b.tga", 512}, {"c\\d.tga", 128}};
    TextureSizeFn sizes = [&](const char *name, int32_t &w, int32_t &h) {
      std::string lower = name;
      for (char &c : lower) c = char(std::tolower((unsigned char)c));
      // The table has an entry for each folded name; a missing one would silently be added with
      // size 0. Height is half the width, so mixing up the two would change the results.
      w = side[lower];
      h = w / 2;
    };
    TexelResult grouped, literal;
    MeasureTexels(level, s, sizes, grouped);
    LiteralWalk(level, s, sizes, literal);
    // Guards against a comparison of two empty results, which would pass without showing anything.
    EXPECT_GT(grouped.totals.count, 0);
    EXPECT_EQ(grouped.totals.count, literal.totals.count);
    EXPECT_EQ(Bits(grouped.totals.surfaceTotal), Bits(literal.totals.surfaceTotal));
    EXPECT_EQ(Bits(grouped.totals.texelsTotal), Bits(literal.totals.texelsTotal));
    EXPECT_EQ(Bits(grouped.totals.sizeTotal), Bits(literal.totals.sizeTotal));
    EXPECT_EQ(Bits(grouped.totals.sizeMin), Bits(literal.totals.sizeMin));
    EXPECT_EQ(Bits(grouped.totals.sizeMax), Bits(literal.totals.sizeMax));
    for (int32_t b = 0; b < TexelHistogramBins; ++b) EXPECT_EQ(grouped.histogram[b], literal.histogram[b]);
    for (size_t f = 0; f < grouped.faceSizes.size(); ++f)
      ASSERT_EQ(Bits(grouped.faceSizes[f]), Bits(literal.faceSizes[f])) << "face " << f;
  }
}
} // namespace
