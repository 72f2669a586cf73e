// The proxy name dialog's rules: the stored history, completion, line deletion and the
// paths of Browse.
#include "document/doc/proxyNameHistory.hpp"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

TEST(ProxyNameHistory, ListsEveryNameEndedByTheSeparator)
{
  EXPECT_EQ(SplitProxyHistory("a|b|c|"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitProxyHistory("a|b"), (Lines{"a"})) << "text after the last separator is no name";
  EXPECT_EQ(SplitProxyHistory(""), Lines{});
  // A separator at the start ends an empty name, and that name is kept as a line of its own.
  EXPECT_EQ(SplitProxyHistory("|\\data\\tree|"), (Lines{"", "\\data\\tree"}));
}

TEST(ProxyNameHistory, StoresTheChosenNameFirstAndDropsItsOtherSpellings)
{
  // Names are compared without regard to case: "B" removes "b", the new spelling is the one
  // stored, and the remaining names keep their order.
  EXPECT_EQ(JoinProxyHistory("B", {"a", "b", "c"}), "B|a|c|");
  EXPECT_EQ(JoinProxyHistory("new", {"a", "b"}), "new|a|b|");
  // Even a single name is closed by the separator, since SplitProxyHistory would otherwise not
  // list it.
  EXPECT_EQ(JoinProxyHistory("x", {}), "x|");
  // Round trip: what is stored lists the same names again.
  EXPECT_EQ(SplitProxyHistory(JoinProxyHistory("B", {"a", "b", "c"})), (Lines{"B", "a", "c"}));
}

TEST(ProxyNameHistory, CompletesTextTypedAtItsEndFromTheFirstMatchingLine)
{
  const Lines lines{"\\trees\\oak", "\\Trees\\pine", "\\rocks\\big"};
  struct Case
  {
    // The text before and after the edit. The caret counts characters of the new text, and the
    // expected line is an index into lines, or -1 for no completion.
    const char *before, *now;
    size_t caret;
    int line;
  };
  const Case cases[] = {
      {"", "\\", 1, 0},           {"\\", "\\t", 2, 0},         {"\\t", "\\TREES\\P", 8, 1},
      {"\\", "\\r", 2, 2},        {"\\", "\\x", 2, -1},        {"\\tr", "\\t", 2, -1},  // deleting does not complete
      {"\\t", "\\tr", 1, -1},     // typed before the end
      {"\\trees\\oak", "\\trees\\oak", 10, -1}, {"", "", 0, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FindProxyCompletion(lines, c.before, c.now, c.caret), c.line) << c.before << " -> " << c.now;
}

TEST(ProxyNameHistory, EmptyingTheSelectedLineOfTheOpenListDeletesIt)
{
  const std::string line = "\\trees\\oak";
  // The one call that meets every condition; each call after it breaks a single one.
  EXPECT_TRUE(ShouldDeleteProxyLine(line, "", true, &line));
  EXPECT_FALSE(ShouldDeleteProxyLine(line, "", false, &line)) << "the list is closed";
  EXPECT_FALSE(ShouldDeleteProxyLine(line, "", true, nullptr)) << "no line selected";
  EXPECT_FALSE(ShouldDeleteProxyLine("\\trees", "", true, &line)) << "the text was not that line";
  EXPECT_FALSE(ShouldDeleteProxyLine(line, "\\", true, &line)) << "the text is not empty";
}

TEST(ProxyNameHistory, BrowseTurnsNamesIntoFilesUnderTheDataRootAndBack)
{
  // Root and name are joined by exactly one backslash, whether both bring one, as here, or neither
  // does, as in the next case.
  EXPECT_EQ(ProxyPathOfName("P:\\", "\\ca\\house"), "P:\\ca\\house.p3d");
  EXPECT_EQ(ProxyPathOfName("P:\\data", "ca\\house"), "P:\\data\\ca\\house.p3d");
  // An empty name gives an empty path and not a bare extension under the root.
  EXPECT_EQ(ProxyPathOfName("P:\\", ""), "");

  EXPECT_EQ(ProxyNameOfPath("P:\\", "P:\\ca\\house.p3d"), "\\ca\\house");
  // Root and extension are matched without regard to case, and the name keeps its leading
  // backslash although the root ends in one.
  EXPECT_EQ(ProxyNameOfPath("p:\\Data\\", "P:\\data\\ca\\house.P3D"), "\\ca\\house");
  EXPECT_EQ(ProxyNameOfPath("P:\\data", "P:\\data\\house"), "\\house") << "no extension to remove";
  // Outside the root (or without one) no relative name reaches the file: its whole path.
  EXPECT_EQ(ProxyNameOfPath("P:\\data\\", "C:\\x.y\\house.p3d"), "C:\\x.y\\house");
  EXPECT_EQ(ProxyNameOfPath("", "C:\\models\\a.p3d"), "C:\\models\\a");
  EXPECT_EQ(ProxyNameOfPath("P:\\data\\", "P:\\"), "P:\\") << "shorter than the root";
}
} // namespace
