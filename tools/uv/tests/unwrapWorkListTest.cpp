// The Unwrap work lists driven directly: the indexed GroupedList must hand out the same
// candidates in the same order as the literal scan, on normals built to make the scan's
// rules matter: exact repeats, neighbours a few units in the last place apart (scores just
// below 0 and exactly 0, so that the stop at the first exact 0 changes the choice),
// zero normals, and in some rounds normals that are not numbers or lie off the sphere.
#include "tools/uv/unwrapWorkList.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using unwrap::Candidate;

Vector3P Nudged(const Vector3P &v, std::mt19937 &random)
{
  auto nudge = [&](float x) {
    for (int32_t steps = int32_t(random() % 4); steps > 0; --steps)
      x = std::nextafter(x, random() % 2 ? 2.0f : -2.0f);
    return x;
  };
  return Vector3P(nudge(v.x), nudge(v.y), nudge(v.z));
}

// What the scan's stop decides: the choice it makes against the least score of all.
struct Effects
{
  int32_t stopDecided = 0, belowZero = 0;
};

void CountEffects(const std::vector<Candidate> &live, const Vector3P &reference, Effects &effects)
{
  size_t withStop = 0, withoutStop = 0;
  float bestWith = 0, bestWithout = 0;
  bool stopped = false;
  for (size_t i = 0; i < live.size(); ++i)
  {
    float score = 1 - reference.Dot(live[i].normal);
    if (i == 0 || score < bestWithout) withoutStop = i, bestWithout = score;
    if (!stopped && (i == 0 || score < bestWith)) withStop = i, bestWith = score;
    if (score == 0) stopped = true;
  }
  if (withStop != withoutStop) ++effects.stopDecided;
  if (!live.empty() && bestWith < 0) ++effects.belowZero;
}
} // namespace

TEST(UnwrapWorkList, TheIndexedListHandsOutTheScansSequence)
{
  std::mt19937 random(4855);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  Effects effects;
  for (int32_t round = 0; round < 120; ++round)
  {
    bool odd = round % 4 == 3;
    std::vector<Vector3P> base;
    for (int32_t i = 0, n = 1 + int32_t(random() % 12); i < n; ++i)
    {
      Vector3P v(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
      if (random() % 4 == 0) v = Vector3P(0, 0, random() % 2 ? 1.0f : -1.0f);
      v.Normalize();
      base.push_back(v);
    }
    auto normal = [&]() -> Vector3P {
      uint32_t pick = random() % 20;
      if (pick == 0) return Vector3P(0, 0, 0);
      if (odd && pick == 1) return Vector3P(NAN, 0, 1);
      if (odd && pick == 2) return Vector3P(3, 0, 0);
      const Vector3P &b = base[random() % base.size()];
      return pick < 10 ? b : Nudged(b, random);
    };
    unwrap::ScanList scan;
    // Every other round walks the tree even for a handful of groups.
    unwrap::GroupedList grouped(round % 2 ? 24 : 0);
    std::vector<Candidate> live;
    int32_t face = 0;
    Vector3P reference(0, 0, 0);
    for (int32_t step = 0; step < 400; ++step)
    {
      if (live.empty() || random() % 3 != 0)
      {
        Candidate c{face++, -1, normal()};
        scan.Push(c);
        grouped.Push(c);
        live.push_back(c);
        continue;
      }
      CountEffects(live, reference, effects);
      Candidate a = scan.Take(reference), b = grouped.Take(reference);
      ASSERT_EQ(a.face, b.face) << "round " << round << " step " << step;
      live.erase(std::find_if(live.begin(), live.end(), [&](const Candidate &c) { return c.face == a.face; }));
      // As in Unwrap: the taken normal becomes the reference, or now and then another or zero.
      uint32_t next = random() % 8;
      reference = next == 0 ? Vector3P(0, 0, 0) : next == 1 ? Nudged(base[random() % base.size()], random) : a.normal;
    }
    while (!live.empty())
    {
      Candidate a = scan.Take(reference), b = grouped.Take(reference);
      ASSERT_EQ(a.face, b.face) << "round " << round << " draining";
      live.erase(std::find_if(live.begin(), live.end(), [&](const Candidate &c) { return c.face == a.face; }));
    }
    EXPECT_TRUE(scan.Empty() && grouped.Empty());
  }
  // The cases reach the rules that make the scan hard to match.
  EXPECT_GT(effects.stopDecided, 0);
  EXPECT_GT(effects.belowZero, 0);
}
