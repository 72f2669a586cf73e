// The texture converter link against the stand-in rasconv.dll: a TGA becomes a UNIPIC file,
// pictures come back as ARGB data, and a failing converter leaves no file behind.
#include "formats/raster.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "formats/tgaWriter.hpp"
#include "links/loaders/debuggerLibrary.hpp"
#include "links/loaders/g3dDriver.hpp"
#include "links/loaders/g3dRenderer.hpp"
#include "links/loaders/textureConverter.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns an unset variable into an empty string, because a std::string must not be built from a
// null pointer.
std::string StubFolder() {
  const char* folder = std::getenv("VX_STUB_DLL_DIR");
  return folder ? folder : "";
}

// A 2 x 2 picture: top row red, green; bottom row blue, white (rows stored bottom-up).
std::string SmallTga() {
  std::string bytes;
  EXPECT_TRUE(TgaWriter::Header(bytes, 2, 2, 24, 2, 0));
  // The length 6 is given because the pixel bytes contain zeros: built from the pointer alone,
  // this string would stop after its first byte. Two pixels of three bytes make a row, and no
  // padding follows it.
  bytes += std::string("\xFF\x00\x00" "\xFF\xFF\xFF", 6); // blue, white (BGR)
  bytes += std::string("\x00\x00\xFF" "\x00\xFF\x00", 6); // red, green
  return bytes;
}

class TextureConverterStub : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test works without the
    // folder or the converter.
    ASSERT_FALSE(StubFolder().empty()) << "VX_STUB_DLL_DIR names the stand-ins' folder";
    ASSERT_TRUE(LoadTextureConverter(StubFolder().c_str()));
    source = TempFileName("brick.tga");
    // Only the name is made here. The failure test relies on there being no such file until a
    // converter writes it.
    target = TempFileName("brick.paa");
    WriteWholeFile(source, SmallTga());
  }
  void TearDown() override {
    // A null value removes the variable from the process environment instead of setting it to an
    // empty text.
    SetEnvironmentVariableA("VX_RASCONV_MODE", nullptr);
    UnloadTextureConverter();
  }
  std::string source, target;
};

} // namespace

TEST_F(TextureConverterStub, ATgaBecomesAUnipicTextureWithTheSamePixels) {
  // True only says that the converter's entry was called, since its own result is dropped. Loading
  // the target below is what proves the conversion.
  ASSERT_TRUE(TextureConverterUpdate(target.c_str(), source.c_str(), -1));
  Raster* written = LoadRasterFile(target.c_str());
  ASSERT_NE(written, nullptr) << "the converter wrote the target";
  EXPECT_EQ(ReadFileBytes(target).substr(0, 6), "UNIPIC");
  Raster* argb = ConvertRaster(written, "ARGB8888", 1);
  ASSERT_NE(argb, nullptr);
  // Rows are stepped by pitch, which need not equal width * 4. The bytes are joined lowest first,
  // so 00 00 FF FF gives 0xFFFF0000, opaque red. Each byte is widened to uint32_t before its
  // shift, as an int could overflow at << 24.
  auto pixel = [&](int x, int y) {
    const uint8_t* p = argb->Pixels() + y * argb->pitch + x * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  // Red is the first pixel of the second row in the TGA data. Finding it at (0, 0) shows that the
  // bottom-up order was undone, and the FF on top that a 24-bit source comes out opaque.
  EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(pixel(0, 1), 0xFF0000FFu);
  // Each raster is released with std::free, the converted one separately from the loaded one.
  std::free(argb);
  std::free(written);
}

TEST_F(TextureConverterStub, PicturesComeBackAsArgbData) {
  ConverterTexture texture = TextureConverterRead(source.c_str());
  ASSERT_EQ(texture.width, 2);
  ASSERT_EQ(texture.height, 2);
  EXPECT_EQ(texture.argb[0], 0xFFFF0000u) << "top row first";
  // Index 3 is y * width + x = 1 * 2 + 1, the bottom right pixel, which is white.
  EXPECT_EQ(texture.argb[3], 0xFFFFFFFFu);
  EXPECT_EQ(TextureConverterRead((source + ".none").c_str()).width, 0);
}

TEST_F(TextureConverterStub, AFailingConverterWritesNothingAndTheImportSeesNoTarget) {
  // The library is already loaded when the mode is set. The second pass also needs the first to
  // have left no target, or its "no target yet" check would not mean what it says.
  for (const char* mode : {"fail", "nooutput"}) {
    SetEnvironmentVariableA("VX_RASCONV_MODE", mode);
    ConverterTextureConversion conversion;
    EXPECT_TRUE(conversion.IsFileNewer(source.c_str(), target.c_str())) << "no target yet";
    EXPECT_TRUE(conversion.CanWrite(target.c_str())) << "a new target may be written";
    // The interface returns nothing, so a missing target file is the caller's only sign of
    // failure.
    conversion.UpdateTexture(target.c_str(), source.c_str(), -1);
    // INVALID_FILE_ATTRIBUTES is what Windows returns for a path that does not exist.
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES) << mode;
    EXPECT_EQ(TextureConverterRead(source.c_str()).width, 0) << mode;
  }
}

TEST(DebuggerStub, SessionsAllocateThroughTheHostAndEveryFreeBalances) {
  std::string log = TempFileName("debvane.log");
  // An old log would break the comparison with the whole text below.
  DeleteFileA(log.c_str());
  // Set before Load, so that the log can start with the "setup" line.
  SetEnvironmentVariableA("VX_DEBVANE_LOG", log.c_str());
  {
    // The inner block ends the library's life before the log is read. The closing "doneMemory"
    // line is expected only after both sessions have ended.
    DebuggerLibrary library;
    ASSERT_TRUE(library.Load((StubFolder() + "\\debvane-stub.dll").c_str()));
    DebuggerSession one = library.BeginSession();
    ASSERT_NE(one.handle, nullptr);
    // The two arguments come back in the log as "init2|5|6", while the session begun without
    // arguments logs a plain "init".
    DebuggerSession two = library.BeginSession(5, 6);
    library.EndSession(one);
    library.EndSession(two);
  }
  SetEnvironmentVariableA("VX_DEBVANE_LOG", nullptr);
  std::string lines = ReadFileBytes(log);
  // The whole log is compared, so order counts: both sessions open before either closes, and each
  // EndSession adds four "free" lines and one "done|balanced".
  EXPECT_EQ(lines, "setup\r\ninit\r\ninit2|5|6\r\n"
                   "free|0|0\r\nfree|1|0\r\nfree|2|0\r\nfree|7|5\r\ndone|balanced\r\n"
                   "free|0|0\r\nfree|1|0\r\nfree|2|0\r\nfree|7|5\r\ndone|balanced\r\n"
                   "doneMemory|open=0\r\n");
}

TEST(G3dDriverStub, BindsTheNamesTheDriverHasAndTheStubAnswersTheOthers) {
  std::string log = TempFileName("g3dstub.log");
  std::remove(log.c_str());
  ::SetEnvironmentVariableA("VX_G3DSTUB_LOG", log.c_str());
  G3dDriver driver;
  EXPECT_EQ(driver.Load("g3d-stub.dll"), 255) << "a driver is loaded by its full path only";
  ASSERT_EQ(driver.Load((StubFolder() + "\\g3d-stub.dll").c_str()), 0);
  EXPECT_TRUE(driver.IsBound(G3dSlotQuerySettingInt));
  EXPECT_TRUE(driver.IsBound(G3dSlotUnload));
  EXPECT_TRUE(driver.IsBound(35)) << G3dEntryNames[35];
  // The template argument is the signature the slot is called through, so it has to match the
  // driver's function exactly.
  EXPECT_STREQ(driver.Entry<const char* (*)()>(35)(), "g3d stand-in");
  // The answer 42 for 21 can't be mistaken for the 0 that a missing name gives.
  EXPECT_EQ(driver.Entry<int32_t (*)(int32_t)>(G3dSlotQuerySettingInt)(21), 42);
  const size_t swap = 0; // "g3dSwap", which the stand-in leaves out
  ASSERT_FALSE(driver.IsBound(swap));
  // The counter belongs to the class and not to this driver, so the test compares it with its
  // value just before the call.
  uint32_t calls = G3dDriver::StubCalls();
  EXPECT_EQ(driver.Entry<intptr_t (*)()>(swap)(), 0) << "a missing name answers 0";
  EXPECT_EQ(G3dDriver::StubCalls(), calls + 1) << "and the program goes on";
  driver.Unload(7);
  EXPECT_FALSE(driver.IsBound(G3dSlotQuerySettingInt));
  ::SetEnvironmentVariableA("VX_G3DSTUB_LOG", nullptr);
  std::string lines = ReadFileBytes(log);
  EXPECT_NE(lines.find("query|21\r\n"), std::string::npos);
  EXPECT_NE(lines.find("unload|7\r\n"), std::string::npos) << "g3dUnload gets the value before the library goes";
}

TEST(G3dDriverStub, TheRendererLayerStartsTheStandInRegistersTexturesDrawsAndStopsIt) {
  std::string log = TempFileName("g3dlayer.log");
  std::remove(log.c_str());
  ::SetEnvironmentVariableA("VX_G3DSTUB_LOG", log.c_str());
  // Declared outside the block so that the chain outlives the renderer built on it.
  G3dPluginChain plugins;
  {
    G3dRenderer renderer(plugins);
    ASSERT_EQ(renderer.LoadG3dDriver((StubFolder() + "\\g3d-stub.dll").c_str()), 0);
    // These five values appear in the log in the same order, as "init|640,480,32,0,1".
    const int32_t values[5] = {640, 480, 32, 0, 1};
    ASSERT_EQ(renderer.StartG3dDriver(values), 0);
    EXPECT_EQ(plugins.Services().renderer[3], 16u);
    EXPECT_EQ(plugins.Services().entryTable, renderer.Driver().Table()) << "the plug-ins reach the driver's table";
    // The folder is set first because the texture is then asked for by its bare file name.
    renderer.Textures().SetTexturePath(TestDataPath("images").c_str());
    uint32_t id = renderer.Textures().GetTexture("pal8.bmp");
    // An id of 0 means no texture, and stopping here keeps the drawing below from using it.
    ASSERT_NE(id, 0u);
    G3dDraw2D& draw = renderer.Draw2D();
    G3dContext2D c = draw.NewContext();
    EXPECT_EQ(c.clipRight, 640) << "the stand-in's screen";
    draw.Blit(c, id, 10, 10);
    // Shutdown comes before unloading because it still calls the driver: the log must show
    // "unregister", "texdone" and "close" ahead of "unload|3".
    renderer.ShutdownG3d();
    renderer.UnloadG3dDriver(3);
  }
  ::SetEnvironmentVariableA("VX_G3DSTUB_LOG", nullptr);
  std::string lines = ReadFileBytes(log);
  // Each text is searched for on its own, so order is checked within one text but not between two
  // of them.
  for (const char* expected : {"init|640,480,32,0,1\r\ntexinit\r\n", "target|0\r\ncull|0\r\n", "select|1\r\ndraw|2|4\r\n",
                               "target|0\r\ncull|1\r\n", "unregister|1\r\ntexdone\r\nclose\r\nunload|3\r\n"})
    EXPECT_NE(lines.find(expected), std::string::npos) << expected << " in\n" << lines;
  EXPECT_NE(lines.find("register|"), std::string::npos);
}
