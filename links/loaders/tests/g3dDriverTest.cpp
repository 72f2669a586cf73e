// The renderer driver's entry table over a fake driver with a few of the names.
#include "links/loaders/g3dDriver.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "fakeLibraries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Loads a fake driver that exports three of the table's names and calls it through G3dDriver's
// slots. The fake logs its start and unload in DriverCalls, so the test can check both the values
// passed and that unloading happens once. Slots without an export hold a stub that counts its
// calls and returns 0.
std::vector<std::string> DriverCalls;
int32_t InitHardware(int32_t a, int32_t, int32_t, int32_t, int32_t) {
  DriverCalls.push_back("init " + std::to_string(a));
  return 0;
}
uint32_t Register(const void*) { return 77; }
void UnloadDriver(int32_t value) { DriverCalls.push_back("unload " + std::to_string(value)); }
} // namespace

TEST(G3dDriver, TheTableHoldsFiftyNamesInTheirOrder) {
  EXPECT_STREQ(G3dEntryNames[0], "g3dSwap");
  EXPECT_STREQ(G3dEntryNames[G3dSlotInitHardware], "g3dInitHardware3D_");
  EXPECT_STREQ(G3dEntryNames[G3dSlotSwitchToGDI], "g3dSwitchToGDI");
  EXPECT_STREQ(G3dEntryNames[G3dSlotUnload], "g3dUnload");
  EXPECT_STREQ(G3dEntryNames[G3dSlotRegisterTexture], "g3dtRegisterTexture");
  // Checking the first and last names along with the named slots catches an entry inserted or lost
  // between them.
  EXPECT_STREQ(G3dEntryNames[G3dEntryCount - 1], "g3dtMipMapMax");
}

TEST(G3dDriver, BoundSlotsCallTheDriverAndMissingOnesReportWithoutEndingTheProgram) {
  FakeLibraries libraries;
  libraries.Add("C:\\dll\\g3d.dll").entries = {{"g3dInitHardware3D_", Entry(&InitHardware)},
                                               {"g3dtRegisterTexture", Entry(&Register)},
                                               {"g3dUnload", Entry(&UnloadDriver)}};
  RecordingAppFrame frame;
  DriverCalls.clear();
  {
    G3dDriver driver;
    EXPECT_EQ(driver.Load("C:\\dll\\none.dll"), 255);
    EXPECT_EQ(driver.Load("g3d.dll"), 255) << "full paths only";
    ASSERT_EQ(driver.Load("C:\\dll\\g3d.dll"), 0);
    EXPECT_TRUE(driver.IsBound(G3dSlotInitHardware));
    EXPECT_TRUE(driver.IsBound(G3dSlotRegisterTexture));
    EXPECT_FALSE(driver.IsBound(0));
    EXPECT_FALSE(driver.IsBound(G3dEntryCount)) << "outside the table";
    // Entry only casts the slot to the type given here, so the signature must match the driver's
    // function exactly.
    EXPECT_EQ(driver.Entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(G3dSlotInitHardware)(640, 0, 0, 0, 0), 0);
    EXPECT_EQ(driver.Entry<uint32_t (*)(const void*)>(G3dSlotRegisterTexture)(nullptr), 77u);
    // The count belongs to the class and may already hold calls from other tests, so only its
    // growth is compared.
    uint32_t before = G3dDriver::StubCalls();
    EXPECT_EQ(driver.Entry<intptr_t (*)()>(G3dSlotSwitchToGDI)(), 0) << "the stub answers";
    EXPECT_EQ(G3dDriver::StubCalls(), before + 1);
    // The driver's destructor still runs at the end of the scope; the log compared below proves
    // that it does not unload a second time.
    driver.Unload(3);
    EXPECT_FALSE(driver.IsBound(G3dSlotInitHardware)) << "the stub in every slot again";
    EXPECT_EQ(libraries.Loaded(), 0);
  }
  EXPECT_EQ(DriverCalls, (std::vector<std::string>{"init 640", "unload 3"})) << "g3dUnload once, with the value";
}
