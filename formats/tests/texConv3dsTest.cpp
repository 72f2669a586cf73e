// 3D Studio texture conversion: entries read from the materials, the colour blended with
// the maps, and the converter protocol run against a stand-in converter of ours that
// writes the target file from the temporary TGA.
#include "formats/importCleanup.hpp"
#include "formats/rasterLoad.hpp"
#include "formats/texConv3ds.hpp"
#include "formats/tests/fixture3ds.hpp"
#include "formats/tgaWriter.hpp"
#include "formats/unipic.hpp"
#include "platform/fileIo.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

using namespace Fixture3ds;

namespace
{
// The converter: reads the source picture and writes it as UNIPIC to the target; off,
// it writes nothing.
class StandInConverter : public ITextureConversion
{
public:
  // Switched off, the call returns as usual but leaves no target, which is the only way this
  // converter can show a failure.
  bool writes = true;
  // Set on each call, even with writes off, so an empty lastSource proves that the converter was
  // never reached.
  std::string lastTarget, lastSource;
  bool IsFileNewer(const char *, const char *) override { return true; }
  bool CanWrite(const char *) override { return true; }
  // Returns nothing, so the caller can learn of a failure only by looking for the target file. A
  // source that cannot be loaded and a failed save both end that way.
  void UpdateTexture(const char *target, const char *source, int32_t) override
  {
    lastTarget = target;
    lastSource = source;
    if (!writes) return;
    RasterPtr picture(LoadRasterFile(source));
    if (picture) (void)SaveUnipicFile(target, picture.get());
  }
};

Bytes Diffuse(uint8_t r, uint8_t g, uint8_t b) { return Chunk(0xA020, {Chunk(0x0011, Bytes().U8(r).U8(g).U8(b))}); }
Bytes Percent(uint32_t id, int32_t value) { return Chunk(id, {Chunk(0x0030, Bytes().U16(uint32_t(value)))}); }
Bytes Map(uint32_t id, const std::string &file, int32_t percent)
{
  // A negative percent leaves the strength chunk out altogether, which is not the same as 0: a map
  // without one counts as full strength.
  return percent < 0 ? Chunk(id, {Chunk(0xA300, Text(file))}) : Chunk(id, {Chunk(0x0030, Bytes().U16(uint32_t(percent))), Chunk(0xA300, Text(file))});
}

// Holds the parsed chunks, the conversion built from them and the two folders it works with. Build
// has to run before Entry can be used.
struct Scene
{
  C3dsMaster root;
  C3dsTextureConversion conversion;
  std::string folder = TestFolder("scene");
  std::string targets = TestFolder("targets");

  void Build(std::initializer_list<Bytes> materials, bool nameFromMaterial = false, const char *prefix = "tex\\")
  {
    Bytes file = Chunk(0x4D4D, {Chunk(0x3D3D, materials)});
    // A failed assertion here returns from Build only, not from the test that called it.
    ASSERT_TRUE(root.ReadFile(file.Data(), file.Size()));
    // The .3ds path need not exist: the chunks come from memory, and the path serves to tell where
    // the maps are looked for.
    conversion.Build(*root.Find(0x3D3D), (folder + "/scene.3ds").c_str(), prefix, targets.c_str(), nameFromMaterial);
    // Targets left by an earlier run would count as existing.
    for (C3dsTexEntry &entry : conversion.Entries()) Platform::RemoveFileAt(entry.targetPath.c_str());
  }
  // Hands out the conversion's own entry, so a test can change it, for instance its targetPath,
  // before the step runs.
  C3dsTexEntry &Entry(size_t i) { return conversion.Entries()[i]; }
};

// A 24-bit TGA of width x height pixels of one colour, or an 8-bit grey one.
void WriteTga(const std::string &path, int32_t width, int32_t height, std::initializer_list<uint8_t> pixel)
{
  // The length of the pixel decides the kind: 3 bytes give a 24-bit colour picture of type 2, blue
  // first, and 1 byte gives an 8-bit grey one of type 3.
  std::string bytes;
  ASSERT_TRUE(TgaWriter::Header(bytes, width, height, int32_t(pixel.size()) * 8, pixel.size() == 1 ? 3 : 2, 0));
  for (int32_t i = 0; i < width * height; ++i) bytes.append(reinterpret_cast<const char *>(pixel.begin()), pixel.size());
  WriteWholeFile(path, bytes);
}

// The converted picture's first pixel as blue, green, red, alpha.
std::vector<uint8_t> FirstPixel(const std::string &path, int32_t *width = nullptr)
{
  RasterPtr picture(LoadRasterFile(path.c_str()));
  // A target that is missing or unreadable gives an empty list, which fails a comparison without a
  // crash; width is then left as it was.
  if (!picture) return {};
  if (width) *width = picture->width;
  // Takes four bytes without looking at the format, so it suits only pictures with 4 bytes a
  // pixel.
  return std::vector<uint8_t>(picture->Pixels(), picture->Pixels() + 4);
}

TEST(TexConv3ds, EntriesFromTheMaterials)
{
  Scene s;
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("red")), Diffuse(255, 0, 0), Percent(0xA050, 50)}),
           Chunk(0xAFFF, {Chunk(0xA000, Text("wood")), Map(0xA200, "maps\\Wood.tga", 50), Map(0xA210, "mask.tga", -1)})});
  ASSERT_EQ(s.conversion.Entries().size(), 2u);
  C3dsTexEntry &red = s.Entry(0);
  EXPECT_EQ(red.red, 255);
  // 50 percent of 255 is 127.5, rounded up to 128.
  EXPECT_EQ(red.alpha, 128);
  EXPECT_EQ(red.textureStrength, 0);
  EXPECT_FALSE(red.HasTextureMap());
  // Without a map the target is named after the material. Wood below takes its map's file name
  // instead, capital letter included, and ends in .paa where this one ends in .pac.
  EXPECT_EQ(red.target, "tex\\red.pac");
  C3dsTexEntry &wood = s.Entry(1);
  EXPECT_EQ(wood.alpha, 255);
  // Strengths run to 128 and not 255: 50 percent is 64, and the mask, which gives no percentage,
  // gets the full 128.
  EXPECT_EQ(wood.textureStrength, 64);
  EXPECT_EQ(wood.opacityStrength, 128);
  // The folder written in the material is dropped; only the file name is kept and joined to the
  // scene's folder.
  EXPECT_EQ(wood.textureMap, s.folder + "\\Wood.tga");
  EXPECT_EQ(wood.target, "tex\\Wood.paa");
  EXPECT_STREQ(s.conversion.TargetTexture("wood"), "tex\\Wood.paa");
  // The lookup goes by material name, and an unknown name answers null.
  EXPECT_EQ(s.conversion.TargetTexture("stone"), nullptr);
}

TEST(TexConv3ds, EachMaterialTakesOnlyItsOwnMaps)
{
  Scene s;
  // The material without a map comes first on purpose: a search running past its end would pick up
  // the next one's t.tga.
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("plain"))}),
           Chunk(0xAFFF, {Chunk(0xA000, Text("textured")), Map(0xA200, "t.tga", 100)})});
  EXPECT_FALSE(s.Entry(0).HasTextureMap());
  EXPECT_TRUE(s.Entry(1).HasTextureMap());
}

TEST(TexConv3ds, MaterialNamesBecomeSafeFileNames)
{
  // Backslash, slash, colon, star and question mark each become an underscore. Dots are kept
  // unless the name is only "..", so no separator remains that could lead out of the targets
  // folder.
  EXPECT_EQ(C3dsTextureConversion::SafeFileName("..\\..\\evil"), ".._.._evil");
  EXPECT_EQ(C3dsTextureConversion::SafeFileName(".."), "_");
  EXPECT_EQ(C3dsTextureConversion::SafeFileName("C:a/b*?"), "C_a_b__");
  Scene s;
  // With names taken from the materials and an empty prefix, the cleaned name sits directly in the
  // targets folder.
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("..\\up"))})}, true, "");
  EXPECT_EQ(s.Entry(0).targetPath, s.targets + "\\.._up.pac");
}

TEST(TexConv3ds, APlainColourBecomesAnOpaquePicture)
{
  Scene s;
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("red")), Diffuse(255, 0, 0)})});
  StandInConverter converter;
  // An empty selection stands for the entries not done yet.
  EXPECT_TRUE(s.conversion.ConvertStep({}, &converter));
  EXPECT_EQ(s.Entry(0).state, C3dsTexEntry::Done);
  EXPECT_EQ(s.Entry(0).note, "Done");
  // The converter is given a temporary name beside the target, and its file takes the real name
  // afterwards, so a half-written picture never stands under the target's name.
  EXPECT_EQ(converter.lastTarget, s.Entry(0).targetPath + ".$$$");
  int32_t width = 0;
  EXPECT_EQ(FirstPixel(s.Entry(0).targetPath, &width), (std::vector<uint8_t>{0, 0, 255, 255}));
  // A colour without maps has no size of its own and becomes a picture 8 pixels wide.
  EXPECT_EQ(width, 8);
  // The temporary picture and the converter's own file are gone.
  EXPECT_TRUE(ReadFileBytes(Platform::NativePath(converter.lastSource.c_str())).empty());
  EXPECT_TRUE(ReadFileBytes(Platform::NativePath(converter.lastTarget.c_str())).empty());
}

TEST(TexConv3ds, MapsBlendByTheirStrength)
{
  struct Case
  {
    int32_t percent;
    uint8_t expected;
  } cases[] = {{100, 255}, {50, 127}, {0, 0}};
  // The material has no diffuse colour and starts from black. At 50 percent the strength is 64 of
  // 128, so 255 * 64 / 128 = 127.5 is cut to 127; at 0 the map adds nothing. The grey map at full
  // strength supplies the alpha of 100 each time.
  for (const Case &c : cases)
  {
    Scene s;
    WriteTga(s.folder + "/white.tga", 2, 2, {255, 255, 255});
    WriteTga(s.folder + "/half.tga", 2, 2, {100});
    s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("m")), Map(0xA200, "white.tga", c.percent), Map(0xA210, "half.tga", 100)})});
    StandInConverter converter;
    ASSERT_TRUE(s.conversion.ConvertStep({}, &converter)) << s.Entry(0).note;
    EXPECT_EQ(FirstPixel(s.Entry(0).targetPath), (std::vector<uint8_t>{c.expected, c.expected, c.expected, 100}))
        << c.percent << "%";
  }
}

TEST(TexConv3ds, FailuresStayInTheEntry)
{
  Scene s;
  WriteTga(s.folder + "/big.tga", 4, 4, {1, 2, 3});
  WriteTga(s.folder + "/small.tga", 2, 2, {9});
  // Three entries that fail for three different reasons: a missing map, two maps of unequal size,
  // and a converter that writes nothing. One failure must not keep the later entries from being
  // tried.
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("gone")), Map(0xA200, "none.tga", 100)}),
           Chunk(0xAFFF, {Chunk(0xA000, Text("sizes")), Map(0xA200, "big.tga", 100), Map(0xA210, "small.tga", 100)}),
           Chunk(0xAFFF, {Chunk(0xA000, Text("fine"))})});
  StandInConverter converter;
  converter.writes = false;
  EXPECT_FALSE(s.conversion.ConvertStep({}, &converter));
  EXPECT_EQ(s.Entry(0).note, "Texture file (RGB map) has not been found");
  EXPECT_EQ(s.Entry(1).note, "Textures must have the same dimensions!");
  EXPECT_EQ(s.Entry(2).note, "Converter (RASCONV.DLL) reports an error.");
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s.Entry(i).state, C3dsTexEntry::Error);
  // An entry in the Error state is tried again when selected, so its note changes to the new
  // reason, here that there is no converter at all.
  EXPECT_FALSE(s.conversion.ConvertStep({2}, nullptr));
  EXPECT_EQ(s.Entry(2).note, "Converter library (RASCONV.DLL) missing or load failed.");
  // A new folder for the maps: the entries start again there.
  std::string other = TestFolder("other");
  WriteTga(other + "/none.tga", 1, 1, {0, 0, 0});
  // Only the folder changes; the file name none.tga is kept and is now found in the new place.
  s.conversion.BrowsePath({0}, other.c_str());
  EXPECT_EQ(s.Entry(0).state, C3dsTexEntry::New);
  EXPECT_EQ(s.Entry(0).textureMap, other + "\\none.tga");
  converter.writes = true;
  EXPECT_TRUE(s.conversion.ConvertStep({0}, &converter));
}

// The converter takes a TGA, which holds 1 to 65535 pixels a side: a map of no pixels, or
// of more than a TGA holds, fails its entry at once.
TEST(TexConv3ds, AMapATgaCannotHoldFailsItsEntry)
{
  Scene s;
  // With a width of 0 the picture takes no pixel memory despite its height, so the huge side can
  // be tested cheaply. The second picture is one row of 70000 pixels, over the 65535 a 16-bit TGA
  // side can express.
  RasterPtr tall(CreateRaster(0, 400000000, "RGB888", 1, 0));
  ASSERT_TRUE(tall && SaveUnipicFile((s.folder + "/tall.pic").c_str(), tall.get()));
  RasterPtr wide(CreateRaster(70000, 1, "I8", 1, 0));
  ASSERT_TRUE(wide && SaveUnipicFile((s.folder + "/wide.pic").c_str(), wide.get()));
  // One map supplies the colour and the other the opacity, so the size check is tried on both
  // paths.
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("tall")), Map(0xA200, "tall.pic", 100)}),
           Chunk(0xAFFF, {Chunk(0xA000, Text("wide")), Map(0xA210, "wide.pic", 100)})});
  StandInConverter converter;
  EXPECT_FALSE(s.conversion.ConvertStep({}, &converter));
  for (size_t i = 0; i < 2; ++i)
  {
    EXPECT_EQ(s.Entry(i).state, C3dsTexEntry::Error) << i;
    EXPECT_EQ(s.Entry(i).note, "Cannot convert texture pixel format") << i;
  }
  EXPECT_TRUE(converter.lastSource.empty()) << "nothing reached the converter";
}

TEST(TexConv3ds, AnExistingTargetWaitsForForce)
{
  Scene s;
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("red")), Diffuse(255, 0, 0)})});
  // Must follow Build, which removes the targets it finds. NativePath is needed because the target
  // path is joined with a backslash.
  WriteWholeFile(Platform::NativePath(s.Entry(0).targetPath.c_str()), "old");
  StandInConverter converter;
  EXPECT_FALSE(s.conversion.ConvertStep({}, &converter));
  EXPECT_EQ(s.Entry(0).state, C3dsTexEntry::TargetExists);
  EXPECT_EQ(s.Entry(0).note, "Target texture already exists");
  EXPECT_EQ(ReadFileBytes(Platform::NativePath(s.Entry(0).targetPath.c_str())), "old");
  // An empty selection means every entry here too. Forced lets the next step replace the file it
  // refused to touch before.
  s.conversion.Force({});
  EXPECT_EQ(s.Entry(0).state, C3dsTexEntry::Forced);
  EXPECT_TRUE(s.conversion.ConvertStep({}, &converter));
  EXPECT_EQ(FirstPixel(s.Entry(0).targetPath), (std::vector<uint8_t>{0, 0, 255, 255}));
}

// A list following the step sees each chosen entry as it starts and as it ends, in order.
TEST(TexConv3ds, TheStepShowsEachEntryBeforeAndAfterItsConversion)
{
  Scene s;
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("one"))}), Chunk(0xAFFF, {Chunk(0xA000, Text("two"))}),
           Chunk(0xAFFF, {Chunk(0xA000, Text("three"))})});
  StandInConverter converter;
  std::vector<std::string> seen;
  auto shown = [&](int32_t i, bool converting) {
    // The state is written as its enum number: 0 is New before the conversion and 1 is Done after
    // it.
    seen.push_back(std::to_string(i) + (converting ? " from " : " to ") + std::to_string(s.Entry(size_t(i)).state));
  };
  // The entries are handled in the order given, 2 before 0, and not in the order of the list.
  // Entry 1 stays New and is the only one left for the second step.
  EXPECT_TRUE(s.conversion.ConvertStep({2, 0}, &converter, shown));
  EXPECT_EQ(seen, (std::vector<std::string>{"2 from 0", "2 to 1", "0 from 0", "0 to 1"}));
  seen.clear();
  EXPECT_TRUE(s.conversion.ConvertStep({}, &converter, shown));
  EXPECT_EQ(seen, (std::vector<std::string>{"1 from 0", "1 to 1"})) << "with none selected, those not done";
}

// A prefix may name a folder not made yet; the converter reads a TGA by its name's end.
TEST(TexConv3ds, TheTargetsFolderIsMadeAndTheConverterReadsATga)
{
  Scene s;
  s.Build({Chunk(0xAFFF, {Chunk(0xA000, Text("red")), Diffuse(255, 0, 0)})});
  const std::string folder = TestFolder("made") + "/new/deeper";
  // Clears what an earlier run left, innermost first, since a folder can be removed only when it
  // is empty. On a first run there is nothing to remove, so the results are not checked.
  Platform::RemoveFileAt((folder + "/red.pac").c_str());
  Platform::RemoveFolderAt(folder.c_str());
  Platform::RemoveFolderAt((TestFolder("made") + "/new").c_str());
  // Overrides the path Build worked out, so that two levels of folder are missing when the step
  // runs.
  s.Entry(0).targetPath = folder + "/red.pac";
  StandInConverter converter;
  EXPECT_TRUE(s.conversion.ConvertStep({}, &converter)) << s.Entry(0).note;
  EXPECT_EQ(FirstPixel(folder + "/red.pac"), (std::vector<uint8_t>{0, 0, 255, 255}));
  // Guards the next line: with fewer than 4 characters the subtraction would wrap round and substr
  // would throw.
  ASSERT_GE(converter.lastSource.size(), 4u);
  EXPECT_EQ(converter.lastSource.substr(converter.lastSource.size() - 4), ".tga");
  EXPECT_EQ(Platform::GetFileAttributesOf(converter.lastSource.c_str()), 0xFFFFFFFFu) << "the picture is removed";
}
} // namespace
