/*
 * Pins down the mapping between a level's resolution number and its display name in both
 * directions. Numbers at or near a special value get a fixed name, two ranges print a prefix and
 * the distance from the range's start, and the rest print as plain numbers. Reading back reverses
 * this and gives 0 for text it cannot use.
 */
#include "model/resolutionNames.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Name(float resolution) { return LODResolToName(resolution).Data(); }
} // namespace

TEST(ResolutionNames, SpecialLevelsHaveTheirNames)
{
  EXPECT_EQ(Name(1e13f), "Geometry");
  EXPECT_EQ(std::string(LODResolToNameAbs(5e12f).Data()), "Geometry");
  EXPECT_EQ(std::string(LODResolToNameAbs(-5e12f).Data()), "Geometry");
  EXPECT_EQ(Name(-5e12f), "-Geometry");
  EXPECT_EQ(Name(1e15f), "Memory");
  // A name covers a band around its value: 1.4e15 still reads as "Memory", just as 5e12 above
  // still reads as "Geometry".
  EXPECT_EQ(Name(1.4e15f), "Memory");
  EXPECT_EQ(Name(2.6e15f), "RoadWay");
  EXPECT_EQ(Name(1.1e16f), "View - Commander -Geometry");
  EXPECT_EQ(Name(1.7e16f), "Sub Parts");
  EXPECT_EQ(Name(2e16f), "ShadowVolume - View Gunner");
  EXPECT_EQ(Name(2.1e16f), "2.1e+16 Spec");
  EXPECT_EQ(Name(3e38f), "3e+38 Spec");
  EXPECT_EQ(Name(1000.5f), "View - Gunner");
  EXPECT_EQ(Name(1100), "View - Pilot");
  EXPECT_EQ(Name(1200), "View - Cargo");
  // The band at 1000 is narrow: 1000.5 is named, 1001 is already a plain number.
  EXPECT_EQ(Name(1001), "1001.000");
}

TEST(ResolutionNames, RangesAndNumbers)
{
  EXPECT_EQ(Name(10000), "ShadowVolume 0.000");
  // The range's start is subtracted: 10250.5 - 10000 = 250.5.
  EXPECT_EQ(Name(10250.5f), "ShadowVolume 250.500");
  EXPECT_EQ(Name(20001), "Edit 1.000");
  EXPECT_EQ(Name(1.5f), "  1.500");
  EXPECT_EQ(Name(100), "100.000");
  // The sign stands before the padding, which fills the number to seven characters.
  EXPECT_EQ(Name(-1.5f), "-  1.500");
}

TEST(ResolutionNames, NamesReadBack)
{
  EXPECT_EQ(LODNameToResol("geometry"), 1e13f);
  EXPECT_EQ(LODNameToResol("GEOMETRY"), 1e13f);
  EXPECT_EQ(LODNameToResol("ShadowVolume 250.500"), 10250.5f);
  EXPECT_EQ(LODNameToResol("shadowvolume 250.500"), 0.0f) << "the prefix compares with case";
  EXPECT_EQ(LODNameToResol("Edit 1.000"), 20001.0f);
  EXPECT_EQ(LODNameToResol("Edit"), 20000.0f);
  // This name also begins with the range prefix, so it must be recognised as a whole; read as a
  // range it would not give 1.9e16.
  EXPECT_EQ(LODNameToResol("ShadowVolume - View Pilot"), 1.9e16f);
  EXPECT_EQ(LODNameToResol("  1.500"), 1.5f);
  EXPECT_EQ(LODNameToResol("-  1.500"), -1.5f);
  EXPECT_EQ(LODNameToResol("-Memory"), -1e15f);
  EXPECT_EQ(LODNameToResol("not a level"), 0.0f);
  EXPECT_EQ(LODNameToResol("3.5e2x"), 350.0f);
  // A library call such as strtof would accept the first three as infinity, not-a-number and 16.
  for (const char *notDecimal : {"inf", "nan", "0x10", "e5", "."}) EXPECT_EQ(LODNameToResol(notDecimal), 0.0f) << notDecimal;
}

TEST(ResolutionNames, EveryNamedLevelRoundTrips)
{
  const float special[] = {1e13f,   1e15f,   2e15f,   3e15f,   4e15f,   5e15f,   6e15f,   7e15f,
                           8e15f,   9e15f,   1e16f,   1.1e16f, 1.2e16f, 1.3e16f, 1.4e16f, 1.5e16f,
                           1.6e16f, 1.7e16f, 1.8e16f, 1.9e16f, 2e16f,   1000,    1100,    1200,
                           10000,   15000.25f, 20000, 29999.5f, 0.5f, 250, -1e13f, -1.25f};
  // Compares exactly, so the range values have to survive three decimals: 15000.25 travels as
  // "ShadowVolume 5000.250".
  for (float resolution : special)
    EXPECT_EQ(LODNameToResol(LODResolToName(resolution)), resolution) << LODResolToName(resolution).Data();
}
