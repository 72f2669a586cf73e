// Copy and Paste of UV records through the clipboard (the in-process stand-in natively, the
// system's clipboard under Wine), and the name Paste gives the faces.
#include "tools/uv/uvClipboard.hpp"
#include "tools/uv/uvEditorLogic.hpp"
#include "tools/uv/tests/uvFixtures.hpp"

#include "platform/clipboard.hpp"

#include <gtest/gtest.h>

TEST(UVClipboard, CopyThenPasteOnASmallerLevel)
{
  // The masks are all corners, none, two corners (6 = 2 + 4) and all again. Only the first and
  // third records can come through a paste limited to 5 faces.
  UVRecords records = {UVSquare(0, 0, 0, 1, 15), UVSquare(1, 1, 0, 1, 0), UVSquare(2, 2, 0, 1, 6), UVSquare(7, 3, 0, 1, 15)};
  ASSERT_EQ(CopyUVRecords(records), Platform::ClipboardPut::Done);
  EXPECT_TRUE(UVPasteAvailable());
  UVRecords pasted;
  ASSERT_TRUE(PasteUVRecords(5, pasted));
  ASSERT_EQ(pasted.size(), 2u) << "face 1 was not selected, face 7 is beyond the level";
  EXPECT_EQ(pasted[0].face, 0);
  EXPECT_EQ(pasted[1].face, 2);
  EXPECT_EQ(pasted[1].selMask, 6u) << "a partly selected face keeps its partial mask";
  // Corner 1 of the square at u = 2 with size 1 lies at 2 + 1 = 3.
  EXPECT_EQ(pasted[1].uv[1][0], 3.0f);
}

TEST(UVClipboard, AnotherFormatOffersNothingToPaste)
{
  uint32_t other = Platform::RegisterClipboardFormatName("SomethingElse");
  const char text[] = "text";
  ASSERT_TRUE(Platform::PutClipboardBlock(other, text, sizeof text));
  EXPECT_FALSE(UVPasteAvailable());
  // Filled beforehand, so the last check shows that a refused paste also empties its output.
  UVRecords pasted = {UVSquare(0, 0, 0, 1)};
  EXPECT_FALSE(PasteUVRecords(10, pasted));
  EXPECT_TRUE(pasted.empty());
}

TEST(UVClipboard, PasteNameAndKind)
{
  // Only the filter's first entry counts: an empty one gives no name even when a second follows.
  // The ending decides the kind, in either case of letters, and .qvmat inside a folder name does
  // not make a material.
  struct Case
  {
    std::vector<RString> filter;
    const char *name;
    bool material;
  } cases[] = {{{}, "", false},
               {{RString(""), RString("b.paa")}, "", false},
               {{RString("data\\wood.paa")}, "data\\wood.paa", false},
               {{RString("data\\a.QVMAT"), RString("x")}, "data\\a.QVMAT", true},
               {{RString("data.qvmat\\plain")}, "data.qvmat\\plain", false}};
  for (const Case &c : cases)
  {
    RString name;
    // Starts as true, so the cases expecting false show that the call sets it.
    bool material = true;
    UVPasteName(c.filter, name, material);
    EXPECT_STREQ(name.Data(), c.name);
    EXPECT_EQ(material, c.material) << c.name;
  }
}
