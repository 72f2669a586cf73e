// The viewer's copy of random levels, byte for byte: the stream the section carries is held
// against digests taken from the element-by-element preparation, so a faster preparation
// must send exactly what that one sent. Levels carry several UV sets, their own normals,
// selections, hidden faces, proxies, named selections and phases, under random settings.
#include "links/viewer/viewerPrepare.hpp"
#include "model/lodObject.hpp"
#include "model/tests/levelBuilder.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

namespace
{
using namespace Viewer;

// Raw engine words only: the standard distributions differ between libraries.
struct Random
{
  // All draws share this one engine, so a draw added, dropped or moved shifts every later one and
  // changes the digests below.
  std::mt19937 engine;
  explicit Random(uint32_t seed) : engine(seed) {}
  // Gives 0 to n - 1. For n = 0 it returns 0 without touching the engine, so an empty range uses
  // up no draw.
  uint32_t Below(uint32_t n) { return n ? engine() % n : 0; }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  // Multiples of 1/64 from -15.625 to 15.625, which a float holds exactly.
  float Float() { return float(int32_t(Below(2001)) - 1000) / 64.0f; }
};

// The order matters: RandomModel draws textures from entries 0 to 5 and materials from entries 6
// to 8, with entry 0 as the empty name for both.
const char *const Names[] = {"", "data\\a.paa", "data\\b.tga", "data\\c.PAC", "data\\d.png", "#(argb,8,8,3)color(1,0,0,1)",
                             "data\\m.qvmat", "data\\n.rvmat", "dir.x\\noext"};

LODObject RandomModel(Random &r)
{
  LODObject stack(1.0f);
  ObjectData &a = *stack.Active();
  const int32_t nPoints = int32_t(r.Below(40));
  for (int32_t p = 0; p < nPoints; ++p) AddPoint(a, r.Float(), r.Float(), r.Float(), r.Below(4) << 4 | r.Below(16));
  const int32_t nNormals = 1 + int32_t(r.Below(30));
  for (int32_t k = 0; k < nNormals; ++k) a.AddNormal(Vector3P(r.Float(), r.Float(), r.Float()));
  // Adds none, one or two further UV sets, with the ids 3 and 6 rather than consecutive ones.
  for (int32_t s = 1, sets = int32_t(r.Below(3)); s <= sets; ++s) a.AddUVSet(s * 3);
  // A level without points still gets a face half of the time, and its corners then name points
  // that do not exist.
  const int32_t nFaces = nPoints ? int32_t(r.Below(60)) : int32_t(r.Below(2));
  for (int32_t f = 0; f < nFaces; ++f)
  {
    const int32_t n = r.Chance(70) ? 4 : 3;
    FaceRecord rec;
    rec.n = n;
    for (int32_t k = 0; k < n; ++k)
    {
      // About three corners in a hundred are drawn around the ends of the point list. With 10
      // points they are -2, -1, 0, 8, 9 or 10, of which -2, -1 and 10 name no point.
      rec.vs[k].point = r.Chance(3) ? int32_t(r.Below(3)) - 2 + nPoints * int32_t(r.Below(2)) : int32_t(r.Below(uint32_t(nPoints)));
      rec.vs[k].normal = int32_t(r.Below(uint32_t(nNormals)));
    }
    rec.flags = r.Below(8) << 8;
    rec.texture.SetText(Names[r.Below(6)]);
    rec.material.SetText(Names[r.Chance(50) ? 0 : 6 + r.Below(3)]);
    int32_t g = a.NewFace();
    a.Face(g) = rec;
    // Every UV set gets all four corners, also for a triangle, whose fourth corner is unused.
    for (int32_t s = 0; s < a.NUVSets(); ++s)
      for (int32_t k = 0; k < 4; ++k) a.GetUVSetAt(s)->SetUV(k, g, UVPair{r.Float(), r.Float()});
  }
  Selection &sel = *a.GetSelection();
  sel.Validate();
  // One level in five keeps an empty selection. In the others faces and points are drawn apart, so
  // a selected face may have unselected points.
  if (r.Chance(80))
  {
    for (int32_t f = 0; f < nFaces; ++f)
      if (r.Chance(40)) sel.SetFaceFlag(f, 1);
    for (int32_t p = 0; p < nPoints; ++p)
      if (r.Chance(40)) sel.SetPointSelected(p, true);
  }
  Selection &hidden = *a.GetHidden();
  hidden.Validate();
  for (int32_t f = 0; f < nFaces; ++f)
    if (r.Chance(10)) hidden.SetFaceFlag(f, 1);
  // Two proxy names, a plain one, and one each with a leading dot and dash, which the preparation
  // leaves out.
  for (const char *name : {"proxy:a.p3d.01", "parts", ".hidden", "-temp", "proxy:b.p3d.02"})
  {
    if (!r.Chance(50)) continue;
    Selection named(&a);
    named.Validate();
    for (int32_t f = 0; f < nFaces; ++f)
      if (r.Chance(20)) named.SetFaceFlag(f, 1);
    for (int32_t p = 0; p < nPoints; ++p)
      if (r.Chance(30)) named.SetPointSelected(p, true);
    a.SaveNamedSel(name, &named);
  }
  for (int32_t i = 0, phases = int32_t(r.Below(3)); i < phases; ++i)
  {
    AnimationPhase phase(&a);
    phase.SetTime(float(i) * 0.25f);
    phase.Validate(a.NPoints());
    for (int32_t p = 0; p < a.NPoints(); ++p) phase[p] = Vector3P(r.Float(), r.Float(), r.Float());
    a.AddAnimation(phase);
  }
  // Without phases there is no index to choose, so the call is skipped.
  if (a.NAnimations()) a.UseAnimation(int32_t(r.Below(uint32_t(a.NAnimations()))));
  if (r.Chance(30))
  {
    ObjectData other;
    MakeCube(other);
    stack.AddLevel(other, r.Chance(50) ? 1e15f : 10000.0f);
    // The random level must be the active one, as that is the level the preparation works on.
    stack.SetActive(0);
  }
  return stack;
}

ExternalViewerConfig RandomConfig(Random &r)
{
  ExternalViewerConfig config;
  config.selMode = int32_t(r.Below(6));
  // Marker display is masked out, as this configuration names no marker object.
  config.displayFlags = r.Below(0x20000) & ~uint32_t(ShowMarkers);
  // Gives -1 to 2. A level has at most two phases, so -1 and 2 never name one and ask for all
  // phases.
  config.phase = int32_t(r.Below(4)) - 1;
  config.centerMode = int32_t(r.Below(3));
  config.centre[0] = r.Float();
  config.centre[1] = r.Float();
  config.centre[2] = r.Float();
  config.groundPos = GroundNone;
  config.selectTex = "#mask";
  config.selectVuz = "data\\select.qvmat";
  config.wframeTex = "data\\wire.paa";
  return config;
}

uint64_t Digest(const std::string &bytes)
{
  // This is the 64-bit FNV-1a hash. The bytes are read as unsigned char, since a negative char
  // would be sign-extended and flip the upper bits of h as well.
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

// Digests of the viewer stream for seeds 1..Cases, from the element-by-element preparation.
constexpr int Cases = 64;
// Entry seed - 1 belongs to a seed. The values hold only as long as RandomModel and RandomConfig
// make the same draws in the same order.
constexpr uint64_t Expected[Cases] = {
  0xFD4A37C2BB3E8263ull,
  0x5E88C5BD141F7137ull,
  0x5EEF650B10D2F349ull,
  0xFF14713CB5FE5755ull,
  0x1A2F28DB8F2E5933ull,
  0xBCEE34FD548909BAull,
  0xAC6EE40656BF6F9Full,
  0xF92E5CE99B688FEBull,
  0xA96706ECF969B38Cull,
  0x2C1C397D622E5AD5ull,
  0x6EDE3822F50DDD94ull,
  0x2DFFA8CAF8406F6Eull,
  0x3C21BA488884CFD9ull,
  0x56C534F2CF145259ull,
  0x3173E46EED5CCC6Bull,
  0x4B7E2CD94C8E1FF6ull,
  0x6D48ACA33C03A9A8ull,
  0xD8F6FC46A61B3CE0ull,
  0x8F85F6EBB2716542ull,
  0xC6DB28BCDC23CBDCull,
  0x40BC43E125C0BD41ull,
  0x077B764DCAA7FA48ull,
  0x34B5478343117E33ull,
  0xAB2DC1B0811EF719ull,
  0x5B7F8A3395925DF5ull,
  0x5FF96BA8F26DE877ull,
  0xF17DC5C4A289006Dull,
  0xD23855F4F2A129EEull,
  0x2069BDCF0237EB9Full,
  0x846D1FDC1DE93CBEull,
  0xF1EA2A5901C119BAull,
  0x8D200D5DF27839E4ull,
  0x436AADC1B8489A40ull,
  0xA94A8F5531A7FE03ull,
  0x2605504DA6C232FFull,
  0xFD689221AA3CC7E0ull,
  0x6098E00BC5BF2D17ull,
  0xA08790DF907C0964ull,
  0x49F83D2A5C892A45ull,
  0x0DC42A1E40C8C6EEull,
  0xBB2E651BD1FBD7FFull,
  0x0FD4AFA3549B3E32ull,
  0xB060FDCC182F599Dull,
  0xE8DF9CB6FD4F5677ull,
  0x1FB741117BCFF9C5ull,
  0xCBAB8C5B6AD3BEEFull,
  0x11A70F5D7758A732ull,
  0xE0BDB959510EA88Cull,
  0xCC84B0283032576Eull,
  0x2839068BE9D1139Aull,
  0x47B5F64979E30C25ull,
  0xB15C3961AFA77979ull,
  0x029987BF6DFBCE5Full,
  0xC795BEF59D86FCDFull,
  0xBDF95150A83E4ADFull,
  0x3AD1F0ED20915F45ull,
  0xAE03A6952DB669C3ull,
  0x60FE2F1C6BA49848ull,
  0x45258EE37BF67F2Dull,
  0xA1763E1DB1A6314Full,
  0xFFAFAE01DC8A4AD7ull,
  0xDFA1BB76590D45B4ull,
  0x36F4E90E9DA0A988ull,
  0xE37E20A74BA245B4ull};

TEST(ViewerPrepareBytes, RandomLevelsGiveTheBytesOfTheElementByElementPreparation)
{
  // Setting the variable, to whatever value, prints the digests in the form of the table above and
  // skips the comparison.
  const bool print = std::getenv("VX_PRINT_DIGESTS") != nullptr;
  for (int seed = 1; seed <= Cases; ++seed)
  {
    Random r{uint32_t(seed)};
    LODObject source = RandomModel(r);
    // The configuration continues the engine the model was drawn from, so it must be drawn after
    // the model.
    ExternalViewerConfig config = RandomConfig(r);
    LODObject copy(0.0f);
    PrepareModel(config, source, copy);
    std::ostringstream out;
    // A failed save ends the test, while a wrong digest only records its seed, so one run lists
    // all the seeds that differ.
    ASSERT_EQ(LODObject::SaveData(out, true, copy, true), 0);
    const uint64_t digest = Digest(out.str());
    if (print) std::printf("  0x%016llXull,\n", static_cast<unsigned long long>(digest));
    else EXPECT_EQ(digest, Expected[seed - 1]) << "seed " << seed;
  }
}
} // namespace
