// The weight map list: records, comments and the two format errors; the texel a texture
// coordinate samples; and the largest sample of a shared point.
#include "document/imports/weightMap.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/selection.hpp"
#include "model/uvSet.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// One list text and what reading it must yield; the table covers both clean endings and each
// format error.
struct ListCase
{
  const char *what;
  const char *text;
  std::vector<std::string> records;  // "tag|selection|image" in order
  // The step that ends the loop: End, or the error at which reading stops. Records after an error
  // are not expected, as with the leg line after "lonely".
  WeightMapListReader::Step last;
};

const ListCase ListCases[] = {
    {"a final newline ends without a message", "1\tarm\tarm.bmp\n2\tleg\tleg.tga\n",
     {"1|arm|arm.bmp", "2|leg|leg.tga"}, WeightMapListReader::End},
    {"no final newline", "1\tarm\tarm.bmp", {"1|arm|arm.bmp"}, WeightMapListReader::End},
    {"comments, blank lines and blanks before fields", "// maps\n\n  x\t  arm\t arm.bmp\r\n   // more\n\n",
     {"x|arm|arm.bmp"}, WeightMapListReader::End},
    {"a comment needs its two slashes first", "/ 1\tarm\tarm.bmp\n", {"/ 1|arm|arm.bmp"}, WeightMapListReader::End},
    {"a line without a TAB misses its name", "1\tarm\tarm.bmp\nlonely\n2\tleg\tleg.bmp\n", {"1|arm|arm.bmp"},
     WeightMapListReader::MissingName},
    {"a TAB and then the line's end misses the name", "1\t\n", {}, WeightMapListReader::MissingName},
    {"a name without a map", "1\tarm\tarm.bmp\n2\tleg\n3\thead\thead.bmp\n", {"1|arm|arm.bmp"},
     WeightMapListReader::MissingMap},
    {"a name, a TAB and nothing", "2\tleg\t  \n", {}, WeightMapListReader::MissingMap},
    {"only blanks", " \t\r\n\n", {}, WeightMapListReader::End},
};

class WeightMapList : public testing::TestWithParam<ListCase>
{
};

// Next is called until it returns anything but Record, so step leaves the loop holding the reason,
// and got holds just the records read before it.
TEST_P(WeightMapList, ReadsRecordsUntilTheEndOrAFormatError)
{
  const ListCase &c = GetParam();
  WeightMapListReader reader(c.text);
  WeightMapRecord record;
  std::vector<std::string> got;
  WeightMapListReader::Step step;
  while ((step = reader.Next(record)) == WeightMapListReader::Record)
    got.push_back(record.tag + "|" + record.selection + "|" + record.image);
  EXPECT_EQ(got, c.records) << c.what;
  EXPECT_EQ(step, c.last) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, WeightMapList, testing::ValuesIn(ListCases));

TEST(WeightMapList, KeepsAtMost255CharactersOfAField)
{
  // The name is 45 characters too long. The second expectation shows that the surplus is passed
  // over: if reading resumed after the 255th character, the rest of the name would end up in the
  // image field.
  std::string text = "1\t" + std::string(300, 'n') + "\tmap.bmp\n";
  WeightMapListReader reader(text);
  WeightMapRecord record;
  ASSERT_EQ(reader.Next(record), WeightMapListReader::Record);
  EXPECT_EQ(record.selection, std::string(255, 'n'));
  EXPECT_EQ(record.image, "map.bmp");
}

struct TexelCase
{
  float coordinate;
  int32_t size;
  int32_t texel;
};

TEST(WeightMapTexel, TakesTheFractionalPartRoundedIntoThePicture)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The cases cover whole numbers, negatives, non-finite values and both edges. For -0.3 the
  // fraction is 0.7, and 0.7 * 256 - 0.5 = 178.7 rounds to 179. For -1e-9 the fraction becomes 1.0
  // in single precision, giving texel 256, which wraps to 0.
  const TexelCase cases[] = {
      {1.0f, 256, 0},    {-0.3f, 256, 179}, {0.0f, 256, 0},     {0.5f, 256, 128}, {0.99999f, 256, 255},
      {-1e-9f, 256, 0},  {2.25f, 4, 1},     {nan, 256, 0},      {inf, 256, 0},    {-inf, 7, 0},
      {1e30f, 256, 0},   {0.75f, 1, 0},     {-0.999f, 256, 0},
  };
  for (const TexelCase &c : cases)
    EXPECT_EQ(WeightMapTexel(c.coordinate, c.size), c.texel) << c.coordinate << " of " << c.size;
}

// Two quads sharing the edge of points 2 and 3; each face's UVs are constant, so the
// shared points get one sample from each face.
class WeightMapSampler : public testing::Test
{
protected:
  ObjectData level;
  std::vector<uint8_t> pixels = {0, 128, 204, 255};  // a 4 x 1 picture
  // Points into pixels, so pixels must stay declared above it and must not be resized while image
  // is in use.
  IntensityImage image{pixels.data(), 4, 1, 4};

  // Points 0 and 1 belong to the first quad alone and 4 and 5 to the second, so they show each
  // face's own sample.
  void Map(float firstU, float secondU)
  {
    BuildLevel(level, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
               {{0, 2, 3, 1}, {2, 4, 5, 3}});
    UVSet *uvs = level.GetActiveUVSet();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(uvs, nullptr);
    for (int32_t j = 0; j < 4; ++j)
    {
      uvs->SetUV(j, 0, {firstU, 0.5f});
      uvs->SetUV(j, 1, {secondU, 0.5f});
    }
  }
};

TEST_F(WeightMapSampler, ASharedPointKeepsTheLargerSampleInEitherFaceOrder)
{
  // Column 1 holds 128 (0.5), column 2 holds 204 (0.8).
  for (auto order : {std::pair{0.375f, 0.625f}, std::pair{0.625f, 0.375f}})
  {
    // Map runs twice in this test, so each round starts from a fresh level.
    level = ObjectData();
    Map(order.first, order.second);
    Selection sel(&level);
    SampleWeightMap(level, image, sel);
    EXPECT_EQ(sel.PointWeight(2), 204);
    EXPECT_EQ(sel.PointWeight(3), 204);
    EXPECT_EQ(sel.PointWeight(0), order.first < 0.5f ? 128 : 204);
    EXPECT_EQ(sel.PointWeight(4), order.first < 0.5f ? 204 : 128);
  }
}

TEST_F(WeightMapSampler, AWeightAlreadyHigherStaysAndNaNReadsColumnZero)
{
  // 0.875 * 4 - 0.5 = 3, the column holding 255, which beats the 250 set below, while column 0
  // cannot lower the 100.
  Map(std::numeric_limits<float>::quiet_NaN(), 0.875f);
  Selection sel(&level);
  sel.Validate();
  sel.SetPointWeight(0, 100);
  sel.SetPointWeight(4, 250);
  SampleWeightMap(level, image, sel);
  EXPECT_EQ(sel.PointWeight(0), 100) << "column 0 holds 0";
  EXPECT_EQ(sel.PointWeight(4), 255);
  EXPECT_EQ(sel.PointWeight(1), 0);
}

TEST_F(WeightMapSampler, VerticesOfMissingPointsAndEmptyPicturesAreSkipped)
{
  Map(0.875f, 0.875f);
  // The level has points 0 to 5, so 99 names none; the face's other corners must still be sampled.
  level.Face(1).vs[2].point = 99;
  Selection sel(&level);
  SampleWeightMap(level, image, sel);
  EXPECT_EQ(sel.PointWeight(4), 255);
  Selection none(&level);
  SampleWeightMap(level, IntensityImage{pixels.data(), 0, 1, 0}, none);
  // The width of 0 makes the sampler return before it validates the selection, which therefore
  // still has no points.
  EXPECT_EQ(none.NPoints(), 0);
}
} // namespace
