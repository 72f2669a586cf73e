// The merge-near dialog's Detect without the dialog: the nearest-neighbour distances
// against a test of every pair, and the suggested distance of the bucket rule.
#include "shell/bars/mergeNearDetect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Every pair, as the rule is written: the search starts at 1e12 and takes strictly
// smaller squared distances.
std::vector<float> PairwiseDistances(const std::vector<Vector3P> &points)
{
  std::vector<float> out;
  for (size_t i = 0; i < points.size(); ++i)
  {
    float best = 1e12f;
    for (size_t j = 0; j < points.size(); ++j)
    {
      if (j == i) continue;
      float dx = points[i].x - points[j].x, dy = points[i].y - points[j].y, dz = points[i].z - points[j].z;
      float d = dx * dx + dy * dy + dz * dz;
      if (d < best) best = d;
    }
    out.push_back(std::sqrt(best));
  }
  return out;
}

float Suggest(const std::vector<Vector3P> &points)
{
  float suggestion = -1;
  EXPECT_TRUE(DetectMergeDistance(points.data(), int32_t(points.size()), suggestion));
  return suggestion;
}

TEST(MergeNearDetect, OnePointSuggestsTheFarthestDistance)
{
  EXPECT_FLOAT_EQ(Suggest({{1, 2, 3}}), 1e6f + 0.00001f);
  EXPECT_EQ(NearestNeighbourDistances(nullptr, 0).size(), 0u);
  float untouched = 5;
  EXPECT_FALSE(DetectMergeDistance(nullptr, 0, untouched)) << "nothing selected, nothing suggested";
  EXPECT_EQ(untouched, 5);
}

TEST(MergeNearDetect, NineCloseAndOneFarFallInNoBucket)
{
  // Points on a line 0.1 apart, and one 2.0 beyond the last: nine distances of 0.1 and
  // one of 2.0. The span is 1.9; the smallest lie below 0.01 x span, the largest is the
  // end of the last bucket: every bucket is empty and bucket 0 wins.
  std::vector<Vector3P> points;
  for (int32_t i = 0; i < 9; ++i) points.push_back(Vector3P(0.1f * float(i), 0, 0));
  points.push_back(Vector3P(0.8f + 2.0f, 0, 0));
  std::vector<float> d = NearestNeighbourDistances(points.data(), int32_t(points.size()));
  EXPECT_NEAR(d[0], 0.1f, 1e-6f);
  EXPECT_NEAR(d[9], 2.0f, 1e-6f);
  EXPECT_NEAR(Suggest(points), 0.13801f, 1e-6f);
}

TEST(MergeNearDetect, TheLowestFullestBucketWins)
{
  // Distances 1, 2, 2, 3, 11: span 10; 2 falls in bucket 3 (0.08..0.16 of the span)
  // twice, 3 in bucket 4 once; bucket 3 wins: 1 + 10 x 0.16 + 0.00001.
  std::vector<float> d = {1, 2, 2, 3, 11};
  float suggestion;
  ASSERT_TRUE(SuggestMergeDistance(d, suggestion));
  EXPECT_NEAR(suggestion, 1 + 10 * 0.16f + 0.00001f, 1e-5f);
}

TEST(MergeNearDetect, TheTreeFindsWhatEveryPairFinds)
{
  std::mt19937 random(5168);
  for (int32_t n : {2, 3, 17, 200, 1500})
  {
    std::uniform_real_distribution<float> at(-10, 10);
    std::vector<Vector3P> points;
    for (int32_t i = 0; i < n; ++i) points.push_back(Vector3P(at(random), at(random), at(random)));
    // Duplicates, a tight cluster, a plane and far points.
    points.push_back(points[0]);
    for (int32_t i = 0; i < 20; ++i) points.push_back(Vector3P(3 + at(random) * 1e-4f, 3, 3));
    for (int32_t i = 0; i < 20; ++i) points.push_back(Vector3P(at(random), at(random), 0));
    points.push_back(Vector3P(5e6f, 0, 0));
    points.push_back(Vector3P(-5e6f, 1, 0));
    std::vector<float> fast = NearestNeighbourDistances(points.data(), int32_t(points.size()));
    std::vector<float> slow = PairwiseDistances(points);
    ASSERT_EQ(fast.size(), slow.size());
    for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], slow[i]) << "point " << i << " of " << n;
    EXPECT_EQ(fast.back(), NoNeighbourDistance) << "nothing within 1e6";
  }
}

TEST(MergeNearDetect, APointOffTheFiniteSpaceHasNoNeighbour)
{
  std::vector<Vector3P> points = {{0, 0, 0}, {1, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0},
                                  {std::numeric_limits<float>::infinity(), 0, 0}};
  std::vector<float> d = NearestNeighbourDistances(points.data(), 4);
  EXPECT_EQ(d, (std::vector<float>{1, 1, NoNeighbourDistance, NoNeighbourDistance}));
  EXPECT_EQ(d, PairwiseDistances(points));
}
} // namespace
