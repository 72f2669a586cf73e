// The main frame's rules that need no window: the edit modes, the checks of messages
// from other programs, the stored bar sizes and the docking rectangles of the bars.
#include "shell/app/appUtil.hpp"
#include "shell/frame/editModes.hpp"
#include "shell/frame/frameChecks.hpp"
#include "shell/frame/frameLayout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A section as another program writes it: a u32 length, then the data.
std::vector<uint8_t> Section(const std::string &data, uint32_t length, size_t size)
{
  // The filler is not zero, so a reader that runs past the data finds no terminator by luck. The
  // length is written as given, even when it does not fit the data; size must be at least 4.
  std::vector<uint8_t> bytes(size, 0xAB);
  // Low byte first: 5000 is 0x1388 and becomes 88 13 00 00.
  for (int i = 0; i < 4; ++i)
    bytes[size_t(i)] = uint8_t(length >> (8 * i));
  std::memcpy(bytes.data() + 4, data.data(), std::min(data.size(), size - 4));
  return bytes;
}
} // namespace

TEST(EditModes, ChoosingTheTemporaryModeAgainReturnsToTheLastPersistentOne)
{
  EditModes modes;
  EXPECT_EQ(modes._mode, EditModes::SelectObject);
  modes.ChoosePersistent(EditModes::SelectFaces);
  modes.ChooseTemporary(EditModes::EditTexture);
  EXPECT_EQ(modes._mode, EditModes::EditTexture);
  // The persistent mode is remembered beside the current one; that is what the second choice of
  // the temporary mode goes back to.
  EXPECT_EQ(modes._selectMode, EditModes::SelectFaces);
  EXPECT_TRUE(modes.IsModeChecked(EditModes::EditTexture));
  EXPECT_FALSE(modes.IsModeChecked(EditModes::SelectFaces));
  modes.ChooseTemporary(EditModes::EditTexture);
  EXPECT_EQ(modes._mode, EditModes::SelectFaces);
  // Another temporary mode replaces the first; a persistent one replaces both.
  modes.ChooseTemporary(EditModes::EditTexture);
  modes.ChooseTemporary(EditModes::Zoom);
  EXPECT_EQ(modes._mode, EditModes::Zoom);
  modes.ChoosePersistent(EditModes::SelectVertices);
  EXPECT_EQ(modes._mode, EditModes::SelectVertices);
  EXPECT_EQ(modes._selectMode, EditModes::SelectVertices);
}

TEST(EditModes, LassoIsSwitchableOnlyInThePlainSelectionModesAndZoomClearsIt)
{
  EditModes modes;
  // The first seven ids are all persistent modes in KindsOfTheModeCommands, yet only three of them
  // allow the lasso: being persistent is not enough.
  struct Case
  {
    int32_t mode;
    bool enabled;
  } cases[] = {{32820, true}, {32817, true}, {32818, true}, {33475, false}, {32819, false},
               {33193, false}, {32879, false}, {EditModes::EditTexture, false}};
  modes._lasso = true;
  for (const Case &c : cases)
  {
    // The mode is set directly, not through the Choose methods, so that only the question itself
    // could change the flag.
    modes._mode = c.mode;
    EXPECT_EQ(modes.IsLassoEnabled(), c.enabled) << c.mode;
    EXPECT_TRUE(modes._lasso) << "the flag keeps its value in mode " << c.mode;
  }
  modes._mode = EditModes::SelectObject;
  modes.ChooseTemporary(EditModes::Zoom);
  EXPECT_FALSE(modes._lasso);
  // Zoom is still the current mode here, so choosing it below leaves it. The flag is set again to
  // show that this path clears it as well.
  modes._lasso = true;
  modes.ChooseTemporary(EditModes::Zoom);
  EXPECT_FALSE(modes._lasso) << "leaving zoom clears it too";
}

TEST(EditModes, KindsOfTheModeCommands)
{
  for (int32_t id : {32820, 32817, 32818, 33475, 32819, 33193, 33184, 33226, 33272, 32879, 32880, 32881, 32882, 33480})
    EXPECT_EQ(EditModes::KindOf(id), EditModes::ModeKind::Persistent) << id;
  for (int32_t id : {32812, 32916, 33082})
    EXPECT_EQ(EditModes::KindOf(id), EditModes::ModeKind::Temporary) << id;
  for (int32_t id : {0, 32876, 33166, 32914})
    EXPECT_EQ(EditModes::KindOf(id), EditModes::ModeKind::None) << id;
  EditModes modes;
  // The mode is current and still not checked, so the check mark is not a plain comparison with
  // the current mode.
  modes._mode = EditModes::CylindricMapping;
  EXPECT_FALSE(modes.IsModeChecked(EditModes::CylindricMapping)) << "the old mapping has no check mark";
}

TEST(FrameChecks, MaterialRequestNeedsATerminatedNonEmptyNameInsideItsPackage)
{
  std::string path = "unchanged";
  // The zero is part of the string, so the length passed on counts it: 18 characters and the
  // terminator make 19.
  std::string name = std::string("P:\\data\\wood.qvmat") + '\0';
  std::vector<uint8_t> good = Section(name, uint32_t(name.size()), 4096);
  ASSERT_TRUE(MaterialRequestPath(good.data(), good.size(), path));
  // The terminator must not end up in the path, or this comparison would fail.
  EXPECT_EQ(path, "P:\\data\\wood.qvmat");

  // Each case breaks one rule. "abc" with length 3 is followed by filler, not by a zero; 5000 is
  // more than the 4092 bytes behind the length word; the last section has 2 of the 4 bytes that
  // the length itself needs.
  struct Case
  {
    const char *what;
    std::vector<uint8_t> section;
  } refused[] = {
    {"no terminating zero within the length", Section("abc", 3, 4096)},
    {"a length beyond the section", Section(name, 5000, 4096)},
    {"an empty name", Section(std::string(1, '\0'), 1, 4096)},
    {"a zero length", Section(name, 0, 4096)},
    {"a section smaller than its length word", std::vector<uint8_t>{1, 0}},
  };
  for (const Case &c : refused)
  {
    // Set anew for each case, so that a path written by one refused request is not blamed on the
    // next.
    path = "unchanged";
    EXPECT_FALSE(MaterialRequestPath(c.section.data(), c.section.size(), path)) << c.what;
    EXPECT_EQ(path, "unchanged") << c.what;
  }
  EXPECT_FALSE(MaterialRequestPath(nullptr, 0, path));
}

TEST(FrameChecks, AMaterialRequestNamesAQvmatFile)
{
  struct Case
  {
    const char *text;
    bool material;
  };
  // The ending is compared without regard to case and needs a file name before it: a folder in
  // front of ".qvmat" does not count as one. It must also be the last ending, with a real point.
  for (Case c : {Case{"P:\\data\\wood.qvmat", true}, Case{"P:\\data\\WOOD.QVMAT", true}, Case{"a.qvmat", true},
                 Case{".qvmat", false}, Case{"P:\\data\\.qvmat", false}, Case{"wood.qvmat.txt", false},
                 Case{"wood,qvmat", false}, Case{"", false}, Case{nullptr, false}})
    EXPECT_EQ(IsMaterialRequestName(c.text), c.material) << (c.text ? c.text : "null");
}

TEST(FrameChecks, LightStatesAndStoredShortCutTablesAreBounded)
{
  for (uint64_t state : {0u, 1u, 2u, 3u})
    EXPECT_TRUE(IsStatusLightState(state));
  // The whole 64 bit value has to be checked: the low two bits of 4, 447 and ~0 are 0, 3 and 3,
  // which alone would pass as states.
  for (uint64_t state : {4ull, 447ull, ~0ull})
    EXPECT_FALSE(IsStatusLightState(state));
  // A record takes 6 bytes, so 60 bytes hold 10. With 61 the one byte left over refuses the whole
  // table instead of rounding down to 10.
  EXPECT_EQ(StoredAcceleratorCount(0), 0);
  EXPECT_EQ(StoredAcceleratorCount(6), 1);
  EXPECT_EQ(StoredAcceleratorCount(60), 10);
  EXPECT_EQ(StoredAcceleratorCount(61), 0) << "a torn record leaves the default table";
}

TEST(BarSizes, StoredUnderTheDecimalIdAsTwoLittleEndianWords)
{
  EXPECT_EQ(BarSizeValueName(32775), "32775");
  // A negative size survives as two's complement: -2 is 0xFFFFFFFE, stored as FE FF FF FF.
  std::array<uint8_t, 8> bytes = EncodeBarSize(160, -2);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
            (std::vector<uint8_t>{0xA0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  int32_t width = 1, height = 1;
  ASSERT_TRUE(DecodeBarSize({bytes.begin(), bytes.end()}, width, height));
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, -2);
  // Only exactly 8 bytes decode; one less or one more is refused, and the 7 shows that the output
  // is left alone.
  width = height = 7;
  EXPECT_FALSE(DecodeBarSize({1, 2, 3, 4, 5, 6, 7}, width, height));
  EXPECT_FALSE(DecodeBarSize({1, 2, 3, 4, 5, 6, 7, 8, 9}, width, height));
  EXPECT_EQ(width, 7);
  // Pins the size of the stored record, so that a change of its layout shows up here.
  EXPECT_EQ(PlacementRecordSize, 44u);
}

TEST(FrameLayout, BarsDockBelowBesideAndAtTheRowEnd)
{
  BarRect reference = {100, 50, 300, 80};  // 200 x 30
  BarRect bar = {0, 0, 120, 26};
  // Below: the left edge is kept and the top is 80 + 10 = 90, with the bar's height of 26 giving
  // 116. Beside: the left is 300 + 10 = 310 at the same top. The width comes out as 0 both times;
  // the bar's own 120 is not used.
  EXPECT_EQ(DockRectNextTo(reference, bar, 0, 1), (BarRect{100, 90, 100, 116}));
  EXPECT_EQ(DockRectNextTo(reference, bar, 1, 0), (BarRect{310, 50, 310, 76}));
  // A strip of 10 pixels that ends at the given right edge, 800 - 10 = 790, with the top and
  // bottom of the reference.
  EXPECT_EQ(DockRectAtRowEnd(reference, 800), (BarRect{790, 50, 800, 80}));
}

TEST(FrameLayout, StateBarMovesToTheTopRightOnlyWhenMoreThanFivePixelsAway)
{
  BarRect client = {10, 100, 810, 700};
  BarRect target;
  // The bar keeps its size of 64 x 32 and is aligned to the client area's right edge: 810 - 64 =
  // 746.
  EXPECT_TRUE(StateBarTarget({500, 100, 564, 132}, client, target));
  EXPECT_EQ(target, (BarRect{746, 100, 810, 132}));
  // At 741 the bar is 5 pixels from 746 and stays; at 740 it is 6 away and moves.
  EXPECT_FALSE(StateBarTarget({741, 100, 805, 132}, client, target));
  EXPECT_TRUE(StateBarTarget({740, 100, 804, 132}, client, target));
}
