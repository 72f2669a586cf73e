// The editor with the outside libraries of its DLL folder (option 1001) holding the
// stand-ins: the texture converter loaded at start-up and used by option 1038, the image
// loader plug-ins, and a renderer driver started in the running editor.
#include "shell/tests/editorFixture.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "formats/rasterLoad.hpp"
#include "formats/tgaWriter.hpp"
#include "links/loaders/g3dRenderer.hpp"
#include "links/loaders/textureConverter.hpp"
#include "shell/app/options.hpp"
#include "shell/view/morphek2View.hpp"

#include <cstdlib>
#include <string>

namespace
{
// An unset variable becomes an empty string, since building a std::string from null is undefined;
// the tests assert that it is not empty before they start the editor.
std::string StubFolder()
{
  const char *folder = std::getenv("VX_STUB_DLL_DIR");
  return folder ? folder : "";
}

// Writes to the registry directly because GOptions serves the running editor, while the DLL folder
// must be known before Start. The size counts the terminating zero, which a REG_SZ value should
// include.
void SetStoredOption(int32_t id, const std::string &value)
{
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(EditorTests::AppKey) + "\\CCONFIG").c_str(), OptionName(id),
                    REG_SZ, value.c_str(), DWORD(value.size() + 1));
}

class OutsideLibrariesTest : public EditorFrameTest
{
protected:
  void TearDown() override
  {
    // The editor goes down first and the converter after it, so the library is not unloaded under
    // a running editor and the next test begins without it.
    EditorFrameTest::TearDown();
    UnloadTextureConverter();
  }
};
} // namespace

TEST_F(OutsideLibrariesTest, StartUpLoadsTheConverterAndOption1038TurnsAPickedTgaIntoAGameTexture)
{
  ASSERT_FALSE(StubFolder().empty()) << "VX_STUB_DLL_DIR names the stand-ins' folder";
  SetStoredOption(OptDllFolder, StubFolder());
  Start();
  ASSERT_TRUE(IsTextureConverterLoaded()) << "start-up loads rasconv.dll of the DLL folder";
  EXPECT_NE(GDocument->_services.textureConversion, nullptr) << "the imports convert through it";

  std::string folder = EditorTests::WindowsPath(TestFolder("AutoConvert"));
  ::CreateDirectoryA((folder + "\\walls").c_str(), nullptr);
  std::string tga;
  ASSERT_TRUE(TgaWriter::Header(tga, 1, 1, 24, 2, 0));
  // One pixel of 24 bits is exactly three bytes, matching the 1 x 1 header above.
  tga += std::string("\x10\x20\x30", 3);
  WriteWholeFile(folder + "\\walls\\brick.tga", tga);
  GOptions->SetString(folder.c_str(), OptTexturePath, false);
  GOptions->SetString("1", OptAutoConvertTextures, false);
  _answers.AnswerFileDialog((folder + "\\walls\\brick.tga").c_str());
  // The picked path comes back relative to OptTexturePath: the folder is cut off, walls\brick.tga
  // remains, and the conversion changes the extension to .paa.
  EXPECT_EQ(PickTextureName("old.tga", 1178), "walls\\brick.paa");
  EXPECT_EQ(ReadFileBytes(folder + "\\walls\\brick.paa").substr(0, 6), "UNIPIC") << "the converter wrote it";

  GOptions->SetString("", OptAutoConvertTextures, false);
  _answers.AnswerFileDialog((folder + "\\walls\\brick.tga").c_str());
  EXPECT_EQ(PickTextureName("old.tga", 1178), "walls\\brick.tga") << "without the option the name stays";
}

TEST_F(OutsideLibrariesTest, ImageLoaderPluginsReadTheirPicturesAfterStartUpAndShutDownAtExit)
{
  ASSERT_FALSE(StubFolder().empty());
  std::string log = EditorTests::WindowsPath(TempFileName("rasstub.log"));
  ::DeleteFileA(log.c_str());
  ::SetEnvironmentVariableA("VX_RASSTUB_LOG", log.c_str());
  // The log variable and the folder are both set before Start, because the plug-ins are loaded and
  // initialised during start-up.
  SetStoredOption(OptDllFolder, StubFolder());
  Start();
  std::string picture = TempFileName("grey.stub");
  // Seven letters and one byte make the length of 8; the explicit length keeps the literal's
  // terminating zero out of the file.
  WriteWholeFile(picture, std::string("STUBPIC\x40", 8));
  Raster *raster = LoadRasterFile(EditorTests::WindowsPath(picture).c_str());
  ASSERT_NE(raster, nullptr) << "a STUBPIC picture loads after start-up step 9";
  EXPECT_EQ(raster->width, 1);
  // The caller owns the raster and releases it with free, not delete.
  std::free(raster);
  // The log is read only after the stop, since the shutdown lines are written while the editor
  // exits.
  _driver.Stop();
  ::SetEnvironmentVariableA("VX_RASSTUB_LOG", nullptr);
  std::string lines = ReadFileBytes(log);
  for (const char *name : {"rasjpg.dll", "rasgif.dll", "raspac.dll"})
  {
    EXPECT_NE(lines.find(std::string("init|") + name + "|0"), std::string::npos) << name;
    EXPECT_NE(lines.find(std::string("shutdown|") + name), std::string::npos) << name << " shut down at exit";
  }
  EXPECT_EQ(GRasterLoader, &LoadRasterBmp) << "the readers' chain is the library's own again";
}

namespace
{
// Walks the linked list of pending records and matches part of the path, so a bare DLL name finds
// a record that holds the full path.
bool IsPending(const char *name)
{
  for (const G3dPluginRecord *r = GG3dPlugins.Pending(); r; r = r->next)
    if (std::string(r->path).find(name) != std::string::npos)
      return true;
  return false;
}
} // namespace

// Step 9 initialises the image plug-ins without reports, so one that answers a status stays
// pending; a renderer started later reports it in the editor's own box. A plug-in that
// failed badly stops the renderer, never the editor; an unknown status lets it start.
TEST_F(OutsideLibrariesTest, APluginStatusWhileTheRendererStartsIsShownInABoxAndTheEditorGoesOn)
{
  ASSERT_FALSE(StubFolder().empty());
  std::string log = EditorTests::WindowsPath(TempFileName("g3dstub-editor.log"));
  ::DeleteFileA(log.c_str());
  ::SetEnvironmentVariableA("VX_G3DSTUB_LOG", log.c_str());
  SetStoredOption(OptDllFolder, StubFolder());
  // Status 253 must make StartG3dDriver return 0xFF with the renderer not started; status 7 only
  // brings up the box, and the start returns 0. A null shot means that no picture is taken.
  struct Case
  {
    const char *status;
    const char *text;
    int32_t result;
    bool started;
    const char *shot;
  } cases[] = {
    {"rasgif.dll=253", " \" failed and dropped application!", 0xFF, false, "shell_renderer_status.bmp"},
    {"rasgif.dll=7", " \" returns unknown status!", 0, true, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.status);
    ::SetEnvironmentVariableA("VX_RASSTUB_STATUS", c.status);
    // Each case needs a fresh start, because the plug-in gives its status when it is initialised,
    // and the variable has to be set by then.
    Start();
    ASSERT_TRUE(IsPending("rasgif.dll")) << "its status at step 9 left it pending";
    ASSERT_EQ(GG3dRenderer.LoadG3dDriver((StubFolder() + "\\g3d-stub.dll").c_str()), 0);
    const int32_t values[5] = {640, 480, 32, 0, 1};
    // Neither case expects -1, so a start that never returned a result cannot pass for one that
    // did.
    int32_t result = -1;
    std::string text;
    bool shot = false;
    // The box is the user's: shown, read, pictured and closed by its button.
    GScriptedAnswers = nullptr;
    // StartG3dDriver does not return while its box is open, so the box is handled from the
    // callback. Windows are looked up by the application's name, which other windows may carry
    // too; the check for #32770, the system's dialog class, turns those away.
    bool driven = EditorTests::DriveDialog([&] { result = GG3dRenderer.StartG3dDriver(values); }, theApp._appName,
                                           {[&](HWND box) {
                                             char name[16] = {};
                                             ::GetClassNameA(box, name, sizeof name);
                                             if (std::string(name) != "#32770")
                                               return false;
                                             // 0xFFFF is the identifier of a message box's text
                                             // control. Text and picture are taken before the
                                             // click, which closes the box.
                                             text = EditorTests::WindowText(::GetDlgItem(box, 0xFFFF));
                                             shot = !c.shot || EditorTests::ShootWindow(box, c.shot);
                                             EditorTests::ClickButton(box, IDOK);
                                             return true;
                                           }});
    // The scripted answers return before the checks and the stop, so a box that appears later does
    // not wait for a user.
    GScriptedAnswers = &_answers;
    EXPECT_TRUE(driven);
    EXPECT_TRUE(shot);
    std::string gif = StubFolder() + "\\rasgif.dll";
    EXPECT_EQ(text, "Plug-in \" " + gif + std::string(c.text));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(GG3dRenderer.IsStarted(), c.started);
    ASSERT_TRUE(_driver.IsRunning()) << "the editor goes on";
    EXPECT_TRUE(::IsWindow(GMainFrame->_hWnd));
    _driver.Pump();
    // Stopping inside the loop lets the next case start anew and adds this run's closing lines to
    // the log.
    _driver.Stop();
    EXPECT_FALSE(GG3dRenderer.IsStarted()) << "the editor's exit stops a started renderer";
  }
  ::SetEnvironmentVariableA("VX_RASSTUB_STATUS", nullptr);
  ::SetEnvironmentVariableA("VX_G3DSTUB_LOG", nullptr);
  std::string lines = ReadFileBytes(log);
  EXPECT_NE(lines.find("gdi|1\r\ngdi|0\r\ntexdone\r\nclose\r\n"), std::string::npos)
    << "the box between switches to the desktop, then the renderer shut down:\n" << lines;
  // The first and the last occurrence differ only if the pair was logged at least twice; with no
  // occurrence both searches give npos and the check fails as well.
  EXPECT_NE(lines.find("gdi|1\r\ngdi|0\r\n"), lines.rfind("gdi|1\r\ngdi|0\r\n")) << "both boxes";
  EXPECT_NE(lines.rfind("close\r\nunload|0\r\n"), std::string::npos) << "exit: closed, then unloaded";
}
