// The renderer layer over a fake driver and fake image plug-ins: start with its status
// boxes, shutdown and unload, the texture manager, texture lists, fonts and 2D drawing.
#include "links/loaders/g3dRenderer.hpp"

#include "base/tests/support/testFiles.hpp"
#include "fakeLibraries.hpp"
#include "formats/unipic.hpp"
#include "links/loaders/g3dData.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// What the fake driver was asked, one line a call, and what it holds.
struct Driver {
  // Drives G3dRenderer from start to unload against a fake driver and two fake plug-ins. Driver
  // functions, plug-in initialisations and message boxes write into one log, GDriver.calls, so a
  // test can compare their order across the layers. The fake also keeps the registered textures
  // and the drawn vertices, which show leaks and exact positions. The fixture loads the driver
  // before each test, but a test must call Start() itself before it uses textures, fonts or
  // drawing.
  std::vector<std::string> calls;
  int32_t initResult = 0;
  int32_t texManagerResult = 0;
  // Starts at 1 because an id of 0 means that there is no texture.
  uint32_t nextId = 1;
  std::map<uint32_t, std::pair<int32_t, int32_t>> textures; // id -> size
  std::vector<G3dVertex2D> vertices;
  // Neither is 0, the value that drawing sets, so the log shows whether the old state was put
  // back.
  int32_t target = 7, cull = 3;
};
Driver GDriver;
// A path without an entry reads as 0, so rasjpg is ready unless a test says otherwise.
std::map<std::string, int32_t> GPluginStatus; // plug-in path -> initialisation status

void Call(const std::string& line) { GDriver.calls.push_back(line); }
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  // Ending each call with ';' lets a test compare or search a whole sequence as one string.
  for (const std::string& line : lines) all += line + ";";
  return all;
}

int32_t FakeInitHardware(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  Call("init " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) +
       "," + std::to_string(e));
  return GDriver.initResult;
}
void CloseHardware() { Call("close"); }
// Ids 1 and 2 give the 640 x 480 screen, 9 and 10 the depth range 10 to 20; the drawing test
// counts on these numbers.
int32_t QuerySetting(int32_t id) { return id == 1 ? 640 : id == 2 ? 480 : id == 9 ? 10 : id == 10 ? 20 : 0; }
void SwitchToGdi(int32_t on) { Call("gdi " + std::to_string(on)); }
int32_t InitTexManager() {
  Call("texinit");
  return GDriver.texManagerResult;
}
void DoneTexManager() { Call("texdone"); }
uint32_t RegisterTexture(const Raster* r) {
  uint32_t id = GDriver.nextId++;
  GDriver.textures[id] = {r->width, r->height};
  Call("register " + std::to_string(r->width) + "x" + std::to_string(r->height));
  return id;
}
void UnregisterTexture(uint32_t id) {
  Call("unregister " + std::to_string(id));
  // Erasing the id keeps the map to what is registered now, so an empty map means that nothing
  // leaked.
  GDriver.textures.erase(id);
}
void FakeUnloadDriver(int32_t value) { Call("unload " + std::to_string(value)); }
int32_t SetTarget(int32_t t) {
  Call("target " + std::to_string(t));
  // Returning the old value is what lets the drawing layer restore it later; SetCull does the
  // same.
  int32_t old = GDriver.target;
  GDriver.target = t;
  return old;
}
int32_t SetCull(int32_t m) {
  Call("cull " + std::to_string(m));
  int32_t old = GDriver.cull;
  GDriver.cull = m;
  return old;
}
void ClipWindow(int32_t l, int32_t t, int32_t r, int32_t b) {
  Call("clip " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b));
}
void SelectTexture(uint32_t id) { Call("select " + std::to_string(id)); }
int32_t TexInfo(uint32_t id, int32_t* w, int32_t* h) {
  auto it = GDriver.textures.find(id);
  // Non-zero means an unknown id, and the two sizes are then left unwritten.
  if (it == GDriver.textures.end()) return 1;
  *w = it->second.first;
  *h = it->second.second;
  return 0;
}
void DrawPrimitive(int32_t kind, const G3dVertex2D* v, int32_t count) {
  Call("draw " + std::to_string(kind) + " " + std::to_string(count));
  // The vertices are copied, since the caller's array need not outlive the call.
  GDriver.vertices.insert(GDriver.vertices.end(), v, v + count);
}

int32_t PluginInit(G3dServiceTable*);
G3dPluginRecord* GLastRecord = nullptr;
int32_t PluginEntry(G3dPluginRecord* record) {
  record->init = &PluginInit;
  GLastRecord = record;
  return 0;
}
// The record's path tells which plug-in is initialising: records are initialised in list
// order, so the fake walks the pending list itself.
const G3dPluginChain* GChain = nullptr;
std::vector<std::string> GInitialised;
int32_t PluginInit(G3dServiceTable* table) {
  // Initialisation receives the table but not its record, so this takes the first pending path not
  // yet served. GInitialised is needed because a record with a failed status stays pending: after
  // rasgif answers 1, the next call must pass over it to reach rasjpg.
  for (const G3dPluginRecord* r = GChain->Pending(); r; r = r->next)
    if (std::find(GInitialised.begin(), GInitialised.end(), r->path) == GInitialised.end()) {
      GInitialised.push_back(r->path);
      Call("plugin " + std::string(r->path) + " renderer " + std::to_string(table->renderer[0]) + "," +
           std::to_string(table->renderer[3]));
      return GPluginStatus[r->path];
    }
  return 0;
}

struct Boxes : IG3dMessages {
  // Boxes go into the driver's log, so their place between "gdi 1" and "gdi 0" can be checked.
  void ShowStatusBox(const char* text) override { Call(std::string("box ") + text); }
};

class G3dRendererTest : public ::testing::Test {
protected:
  // Members are destroyed in reverse order, so the renderer goes before the chain it refers to,
  // and both go while the fake loader still stands.
  FakeLibraries libraries;
  G3dPluginChain chain;
  G3dRenderer renderer{chain};
  Boxes boxes;

  void SetUp() override {
    GDriver = Driver{};
    GPluginStatus.clear();
    GInitialised.clear();
    // PluginInit walks this chain, so it must be set before a renderer starts.
    GChain = &chain;
    libraries.Add("C:\\dll\\g3d.dll").entries = {
      {"g3dInitHardware3D_", Entry(&FakeInitHardware)},   {"g3dCloseHardware3D_", Entry(&CloseHardware)},
      {"g3dQuerySettingInt", Entry(&QuerySetting)},   {"g3dSwitchToGDI", Entry(&SwitchToGdi)},
      {"g3dtInitTexManager", Entry(&InitTexManager)}, {"g3dtDoneTexManager", Entry(&DoneTexManager)},
      {"g3dtRegisterTexture", Entry(&RegisterTexture)}, {"g3dtUnregisterTexture", Entry(&UnregisterTexture)},
      {"g3dUnload", Entry(&FakeUnloadDriver)},            {"g3dSetRenderTarget", Entry(&SetTarget)},
      {"g3dSetCullMode", Entry(&SetCull)},            {"g3dClipWindow", Entry(&ClipWindow)},
      {"g3dtSelectTexture", Entry(&SelectTexture)},   {"g3dtGetTexInfo", Entry(&TexInfo)},
      {"g3dDrawPrimitive", Entry(&DrawPrimitive)}};
    for (const char* name : {"C:\\dll\\rasjpg.dll", "C:\\dll\\rasgif.dll"})
      libraries.Add(name).entries = {{"g3dInitPlugin", Entry(&PluginEntry)}};
    renderer.SetMessages(&boxes);
    ASSERT_EQ(renderer.LoadG3dDriver("C:\\dll\\g3d.dll"), 0);
  }
  void TearDown() override {
    // Unloading also frees the plug-ins, so it has to come before the count.
    renderer.UnloadG3dDriver(0);
    EXPECT_EQ(libraries.Loaded(), 0) << "driver and plug-ins freed";
    GChain = nullptr;
  }
  int32_t Start() {
    // The fourth value reaches the driver as 99 but the plug-ins as 16, which the status test
    // checks.
    const int32_t values[5] = {640, 480, 32, 99, 1};
    return renderer.StartG3dDriver(values);
  }
};

std::string Unipic(int32_t width, int32_t height) {
  Raster* r = CreateRaster(width, height, "ARGB8888", 1, 0);
  std::memset(r->Pixels(), 0xFF, size_t(r->size));
  std::vector<uint8_t> file;
  EXPECT_TRUE(EncodeUnipic(r, &file));
  std::free(r);
  return std::string(file.begin(), file.end());
}

} // namespace

// A failed start must be undone only as far as it got. When the driver's own start fails there is
// nothing to close, so the log ends at "init"; when the texture manager fails, both it and the
// hardware are shut down.
TEST_F(G3dRendererTest, ADriverThatDoesNotLoadOrStartLeavesNothingStarted) {
  EXPECT_EQ(renderer.LoadG3dDriver("C:\\dll\\none.dll"), 255);
  EXPECT_EQ(renderer.LoadG3dDriver("g3d.dll"), 255) << "full paths only";
  ASSERT_EQ(renderer.LoadG3dDriver("C:\\dll\\g3d.dll"), 0);
  GDriver = Driver{};
  GDriver.initResult = 5;
  EXPECT_EQ(Start(), 5) << "the driver's own result";
  EXPECT_FALSE(renderer.IsStarted());
  EXPECT_EQ(Joined(GDriver.calls), "init 640,480,32,99,1;");

  GDriver = Driver{};
  GDriver.texManagerResult = 1;
  renderer.UnloadG3dDriver(0);
  EXPECT_EQ(Start(), 0xFF) << "no driver: the stub's 0 is no start";
  EXPECT_FALSE(renderer.IsStarted());
  ASSERT_EQ(renderer.LoadG3dDriver("C:\\dll\\g3d.dll"), 0);
  // Clears only the log, so the texture manager's failing result set above still holds for this
  // start.
  GDriver.calls.clear();
  EXPECT_EQ(Start(), 0xFF) << "a texture manager that fails shuts everything down";
  EXPECT_FALSE(renderer.IsStarted());
  EXPECT_EQ(Joined(GDriver.calls), "init 640,480,32,99,1;texinit;texdone;close;");
}

// Each status of a pending plug-in while the renderer starts: the boxes the user sees,
// the switch to the desktop around them, and whether the start goes on.
TEST_F(G3dRendererTest, PluginStatusesShowTheirBoxesAndOnlyStopTheRenderer) {
  const std::string other = "plugin C:\\dll\\rasjpg.dll renderer 640,16;";
  const std::string unknown = "gdi 1;box Plug-in \" C:\\dll\\rasgif.dll \" returns unknown status!;gdi 0;";
  const std::string failed = "gdi 1;box Plug-in \" C:\\dll\\rasgif.dll \" failed and dropped application!;gdi 0;";
  // Statuses 253 and 254 both end the start, but only 253 shows a box. What had been started is
  // taken down in reverse, the texture manager before the hardware.
  struct Case {
    int32_t status;
    std::string after; // the calls after rasgif's initialisation
    int32_t result;
    bool started;
  } cases[] = {
    {0, other, 0, true},
    {255, other, 0, true},
    {1, unknown + other, 0, true},
    {252, unknown + other, 0, true},
    {253, failed + "texdone;close;", 0xFF, false},
    {254, "texdone;close;", 0xFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Releases what the previous case left, its pending plug-ins included, so each case begins
    // with empty lists.
    renderer.UnloadG3dDriver(0);
    ASSERT_EQ(renderer.LoadG3dDriver("C:\\dll\\g3d.dll"), 0);
    // Loaded in reverse, so the pending list holds rasgif first.
    ASSERT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasjpg.dll"), 0);
    ASSERT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasgif.dll"), 0);
    GDriver = Driver{};
    GInitialised.clear();
    GPluginStatus = {{"C:\\dll\\rasgif.dll", c.status}};
    EXPECT_EQ(Start(), c.result);
    EXPECT_EQ(renderer.IsStarted(), c.started) << "the program goes on either way";
    EXPECT_EQ(renderer.Driver().Table()[G3dEntryCount], Entry(&PluginEntry)) << "the slot after the 50 names";
    std::string calls = Joined(GDriver.calls);
    std::string first = "plugin C:\\dll\\rasgif.dll renderer 640,16;";
    size_t at = calls.find(first);
    ASSERT_NE(at, std::string::npos) << calls << " (the values reach the plug-ins, the fourth is 16)";
    // Only the calls after rasgif's own line are compared, so the common opening of a start need
    // not be repeated in each case.
    std::string after = calls.substr(at + first.size());
    EXPECT_EQ(after, c.after) << calls;
    bool gifActive = false;
    for (const G3dPluginRecord* r = chain.Active(); r; r = r->next) gifActive |= std::string(r->path).find("rasgif") != std::string::npos;
    EXPECT_EQ(gifActive, c.status == 0) << "a non-zero status leaves the plug-in pending";
    // A failed start has already taken itself down; its plug-ins wait for the unload of the next
    // case or of TearDown.
    if (c.started) {
      renderer.ShutdownG3d();
      EXPECT_EQ(chain.Active(), nullptr) << "shutdown puts every plug-in back to pending";
    }
  }
}

TEST_F(G3dRendererTest, TexturesAreRegisteredOnceByNameAndUnregisteredWhenCleared) {
  ASSERT_EQ(Start(), 0);
  G3dTextureManager& textures = renderer.Textures();
  std::string folder = TestDataPath("images");
  textures.SetTexturePath(folder.c_str());
  // A separator is added to a folder that lacks one, but the empty path set further down stays
  // empty, or names would resolve from the root.
  EXPECT_EQ(textures.TexturePath(), folder + "\\");
  uint32_t a = textures.GetTexture("pal8.bmp");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(textures.GetTexture("pal8.bmp"), a) << "found, not loaded again";
  EXPECT_EQ(textures.FindTexture("pal8.bmp"), a);
  uint32_t b = textures.GetTexture("argb32.tga");
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(textures.GetTexture("missing.bmp"), 0u);
  EXPECT_EQ(textures.FindTexture("missing.bmp"), 0u);
  EXPECT_EQ(textures.GetTexture(std::string(64, 'x').c_str()), 0u) << "a name past 63 characters is never cut short";
  // The missing file and the overlong name left no entry behind, so just the two loaded pictures
  // count.
  EXPECT_EQ(textures.Count(), 2u);
  textures.RemoveTexture("pal8.bmp");
  EXPECT_EQ(textures.FindTexture("pal8.bmp"), 0u);
  EXPECT_EQ(GDriver.textures.count(a), 0u) << "removed and unregistered";
  textures.SetTexturePath("");
  EXPECT_EQ(textures.TexturePath(), "");
  // argb32.tga is still entered at this point, so the empty map below shows that shutdown itself
  // unregisters it.
  renderer.ShutdownG3d();
  EXPECT_TRUE(GDriver.textures.empty()) << "ending the manager unregisters what is entered";
  EXPECT_EQ(textures.Count(), 0u);
}

TEST_F(G3dRendererTest, ATextureListHoldsTheIdOfEachIndexedName) {
  ASSERT_EQ(Start(), 0);
  renderer.Textures().SetTexturePath(TestDataPath("images").c_str());
  std::string base = TempFileName("textures.fnt");
  // The highest accepted index is 5, which gives six ids; the missing picture keeps its place with
  // 0, while the line for 70000 does not widen the list.
  WriteWholeFile(TempFileName("textures.lst"), "2 pal8.bmp\r\n0\targb32.tga\r\n5 missing.bmp\r\n70000 pal8.bmp\r\n");
  std::vector<uint32_t> ids = renderer.LoadTextureList(base.c_str(), ".lst");
  ASSERT_EQ(ids.size(), 6u) << "the largest index plus one; an index past 65535 is skipped";
  EXPECT_NE(ids[0], 0u);
  EXPECT_NE(ids[2], 0u);
  EXPECT_EQ(ids[1], 0u);
  EXPECT_EQ(ids[5], 0u) << "a picture that does not load";
  EXPECT_EQ(ids[2], renderer.Textures().FindTexture("pal8.bmp"));
  EXPECT_TRUE(renderer.LoadTextureList(TempFileName("none").c_str(), ".lst").empty());
}

TEST_F(G3dRendererTest, AFontRegistersEachPictureAndFreesEachOnce) {
  ASSERT_EQ(Start(), 0);
  std::string bytes(G3dFontMagic, 8);
  for (uint32_t i = 0; i < 256; ++i) {
    float coords[4] = {0, 0, 0.5f, 1};
    // Makes three runs: glyphs 0 to 64, 65 to 96 and 97 to 255. The first and last share reference
    // 1 but not a picture, so '0' and 'z' must get different textures.
    uint32_t reference = i < 'A' ? 1 : i < 'a' ? 2 : 1;
    bytes.append(reinterpret_cast<const char*>(coords), 16);
    bytes.append(reinterpret_cast<const char*>(&reference), 4);
  }
  std::string path = TempFileName("small.g3dfont");
  WriteWholeFile(path, bytes + Unipic(8, 16) + Unipic(4, 4) + Unipic(2, 12));
  std::unique_ptr<G3dFont> font = renderer.LoadFont(path.c_str());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GDriver.textures.size(), 3u);
  EXPECT_EQ(font->height, 12);
  EXPECT_EQ(font->glyphs[uint8_t('B')].textureWidth, 4);
  EXPECT_NE(font->glyphs[uint8_t('0')].texture, font->glyphs[uint8_t('z')].texture) << "a later run has its own picture";
  // The font is moved in, so the caller no longer owns it. Its 256 glyphs share three textures,
  // and unregistering by glyph would release each of them many times.
  renderer.FreeFont(std::move(font));
  EXPECT_TRUE(GDriver.textures.empty());
  EXPECT_EQ(std::count_if(GDriver.calls.begin(), GDriver.calls.end(),
                          [](const std::string& l) { return l.rfind("unregister", 0) == 0; }),
            3);

  WriteWholeFile(path, bytes.substr(0, G3dFontHeaderSize - 1));
  EXPECT_EQ(renderer.LoadFont(path.c_str()), nullptr) << "glyph records cut short";
  // One picture for three runs: the font must be refused before the picture that did load is
  // registered.
  WriteWholeFile(path, bytes + Unipic(8, 16));
  EXPECT_EQ(renderer.LoadFont(path.c_str()), nullptr) << "a picture missing";
  EXPECT_TRUE(GDriver.textures.empty()) << "nothing registered for a refused font";
}

TEST_F(G3dRendererTest, TheDefaultContextCoversTheScreenAndDrawingSavesTheDriverStateOnce) {
  ASSERT_EQ(Start(), 0);
  G3dDraw2D& draw = renderer.Draw2D();
  G3dContext2D c = draw.NewContext();
  EXPECT_EQ(c.clipRight, 640);
  EXPECT_EQ(c.clipBottom, 480);
  EXPECT_EQ(c.color, 0xFF000000u);
  EXPECT_EQ(c.depth, 10) << "the near depth";
  // Depth is a fraction of the driver's range: 10 + 0.5 * (20 - 10) = 15.
  draw.SetDepth(c, 0.5f);
  EXPECT_EQ(c.depth, 15);
  draw.SetClip(c, -5, 10, 9000, 20);
  EXPECT_EQ(c.clipLeft, 0);
  EXPECT_EQ(c.clipRight, 640) << "clamped to the screen";
  EXPECT_EQ(draw.Default().clipLeft, 0) << "a context is a copy";

  GDriver.calls.clear();
  // The outer pair keeps the state saved across both drawing calls, so it is set and restored once
  // and not for each shape.
  draw.Begin();
  draw.FrameRect(c, 1, 2, 3, 4);
  draw.FillClip(c);
  draw.End();
  EXPECT_EQ(draw.Nesting(), 0);
  std::string calls = Joined(GDriver.calls);
  EXPECT_EQ(calls.find("target 0;cull 0;"), 0u) << calls;
  EXPECT_EQ(calls.substr(calls.size() - 16), "target 7;cull 3;") << "put back once, at the last exit";
  EXPECT_EQ(std::count(GDriver.calls.begin(), GDriver.calls.end(), "draw 1 2"), 4) << "four lines";
  EXPECT_EQ(std::count(GDriver.calls.begin(), GDriver.calls.end(), "draw 2 4"), 1);
  EXPECT_NE(calls.find("clip 0,10,640,20;"), std::string::npos);
  // Four lines of two vertices and one filled quad of four make 12, so the quad starts at index 8
  // and its opposite corner is at index 10.
  ASSERT_EQ(GDriver.vertices.size(), 12u);
  EXPECT_EQ(GDriver.vertices[8].x, 0);
  EXPECT_EQ(GDriver.vertices[10].y, 20);
  draw.End();
  EXPECT_EQ(draw.Nesting(), 0) << "an extra End does nothing";

  renderer.Textures().SetTexturePath(TestDataPath("images").c_str());
  uint32_t texture = renderer.Textures().GetTexture("pal8.bmp");
  ASSERT_NE(texture, 0u);
  GDriver.vertices.clear();
  draw.Blit(c, texture, 100, 50);
  ASSERT_EQ(GDriver.vertices.size(), 4u);
  auto size = GDriver.textures[texture];
  // Vertex 2 is the corner opposite the start; it lies one screen pixel away for each texture
  // pixel, and u reaches 1 there.
  EXPECT_EQ(GDriver.vertices[2].x, 100 + float(size.first));
  EXPECT_EQ(GDriver.vertices[2].y, 50 + float(size.second));
  EXPECT_EQ(GDriver.vertices[2].u, 1);
}

TEST_F(G3dRendererTest, TextBreaksAtLineEndsAndBlanksAndIsAligned) {
  ASSERT_EQ(Start(), 0);
  G3dDraw2D& draw = renderer.Draw2D();
  G3dFont font{};
  for (G3dFont::Glyph& g : font.glyphs) g = {0, 0, 1, 1, 9, 10, 12}; // 10 x 12 pixels each
  font.height = 12;
  G3dContext2D c = draw.NewContext();
  G3dDraw2D::SetFont(c, &font);
  EXPECT_EQ(draw.GlyphWidth(c, 'a'), 10);
  EXPECT_EQ(draw.TextWidth(c, "abc\nde"), 30) << "the widest line";
  // At 10 pixels a glyph, 65 holds six: "aa bb" takes 50, and adding " cc" would need 80. The
  // eight d's also need 80 but have no blank to break at.
  draw.SetClip(c, 0, 0, 65, 480);
  EXPECT_EQ(draw.LayOut(c, "aa bb cc\n\ndddddddd e"),
            (std::vector<std::string>{"aa bb", "cc", "", "dddddddd", "e"}))
    << "wrapped at the last blank that fits; a long word stands alone";

  GDriver.vertices.clear();
  // With right alignment textX is the right edge: "ab" is 20 wide, so it starts at 60 - 20 = 40
  // and its shadow at 41.
  c.textX = 60;
  c.textY = 5;
  c.flags = G3dAlignRight;
  c.shadowX = 1;
  c.shadowY = 1;
  c.shadowColor = 0xFF101010;
  c.color = 0xFFFFFFFF;
  draw.DrawText(c, "ab");
  // Each glyph takes eight vertices, its shadow's four first so that the glyph covers them; index
  // 4 is therefore the first glyph itself.
  ASSERT_EQ(GDriver.vertices.size(), 16u) << "two glyphs, each with its shadow";
  EXPECT_EQ(GDriver.vertices[0].x, 41) << "shadow of the right-aligned text's first glyph";
  EXPECT_EQ(GDriver.vertices[0].argb, 0xFF101010u);
  EXPECT_EQ(GDriver.vertices[4].x, 40);
  EXPECT_EQ(GDriver.vertices[4].argb, 0xFFFFFFFFu);
  EXPECT_EQ(GDriver.vertices[6].y, 17);
  EXPECT_EQ(c.textX, 60) << "the text position goes to the line below";
  EXPECT_EQ(c.textY, 17);

  GDriver.vertices.clear();
  c.shadowX = c.shadowY = 0;
  c.textX = 100;
  c.textY = 0;
  // Turning about (100, 0) takes the glyph's second corner from (110, 0) to (100, 10), and the
  // text position moves the same 10 downwards. The angle is a rounded float, hence the tolerance.
  G3dDraw2D::SetRotation(c, 3.14159265f / 2);
  draw.DrawGlyph(c, 'x');
  ASSERT_EQ(GDriver.vertices.size(), 4u);
  EXPECT_NEAR(GDriver.vertices[1].x, 100, 1e-4) << "a quarter turn runs the glyph downwards";
  EXPECT_NEAR(GDriver.vertices[1].y, 10, 1e-4);
  EXPECT_NEAR(c.textY, 10, 1e-4);
}
