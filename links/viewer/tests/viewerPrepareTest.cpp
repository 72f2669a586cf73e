// The model copy the viewer is sent: cropping, masking, highlighting and their inversion,
// the names the viewer cannot load, hidden faces and proxies, phases, extra levels, ground
// and marker proxies and the centring point.
#include "links/viewer/viewerPrepare.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/tests/levelBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Viewer;

// Four quads in a row along x (points 2i, 2i+1 at x = i), each with a texture and a
// material the viewer loads; faces 0 and 1 are selected, with their points.
struct Model
{
  LODObject stack{1.0f};
  ObjectData &level() { return *stack.Active(); }

  Model()
  {
    ObjectData &a = level();
    for (int32_t i = 0; i < 5; ++i)
    {
      AddPoint(a, float(i), 0, 0);
      AddPoint(a, float(i), 1, 0);
    }
    for (int32_t i = 0; i < 4; ++i)
    {
      // The corners go round the quad, not in point order: face 0 uses points 0, 1, 3, 2.
      // Neighbouring faces share two points, which gives 10 points for 4 faces.
      int32_t f = AddFace(a, {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
      a.Face(f).texture.SetText(("data\\t" + std::to_string(i) + ".paa").c_str());
      a.Face(f).material.SetText("data\\m.qvmat");
    }
    Selection &sel = *a.GetSelection();
    sel.Validate();
    sel.SetFaceFlag(0, 1);
    sel.SetFaceFlag(1, 1);
    // Points 0 to 5 are the corners of faces 0 and 1. Points 4 and 5 also belong to the unselected
    // face 2.
    for (int32_t p = 0; p < 6; ++p) sel.SetPointSelected(p, true);
  }
};

// Without a ground object or centring point nothing is added to the copy, so the tests can compare
// exact counts of points and faces.
ExternalViewerConfig Config(int32_t selMode = NoMasking, uint32_t flags = 0)
{
  ExternalViewerConfig config;
  config.selMode = selMode;
  config.displayFlags = flags;
  config.centerMode = CenterAuto;
  config.groundPos = GroundNone;
  config.selectTex = "#mask";
  config.selectVuz = "data\\select.qvmat";
  config.wframeTex = "data\\wire.paa";
  return config;
}

// Each call fills a new, empty model, so nothing of an earlier preparation can remain in the
// result.
LODObject Prepare(const ExternalViewerConfig &config, const LODObject &source)
{
  LODObject copy(0.0f);
  PrepareModel(config, source, copy);
  return copy;
}

// The face index is the copy's own. After a crop it differs from the source's: with faces 2 and 3
// kept, source face 2 is face 0 here.
std::string Tex(const LODObject &copy, int32_t f) { return copy.Active()->Face(f).texture.Data(); }
std::string Mat(const LODObject &copy, int32_t f) { return copy.Active()->Face(f).material.Data(); }

TEST(ViewerPrepare, NoMaskingCopiesTheWholeLevelWithoutTheSelectionTags)
{
  Model m;
  LODObject copy = Prepare(Config(), m.stack);
  const ObjectData &b = *copy.Active();
  EXPECT_EQ(b.NFaces(), 4);
  EXPECT_EQ(b.NPoints(), 10);
  EXPECT_EQ(Tex(copy, 2), "data\\t2.paa");
  EXPECT_EQ(b.CountSelectedFaces(), 0) << "the current selection is not carried over";
  EXPECT_EQ(b.NNormals() > 0, true) << "normals are recomputed when the source has none";
}

TEST(ViewerPrepare, CropWithoutAnySelectedFaceSendsTheWholeLevel)
{
  Model m;
  // Cropping to an empty selection would leave nothing to show, so the crop is dropped and all
  // four faces are sent.
  m.level().GetSelection()->Clear();
  LODObject copy = Prepare(Config(CropSelection), m.stack);
  EXPECT_EQ(copy.Active()->NFaces(), 4);
}

struct SideCase
{
  // Becomes the suffix of the test's name, so it must be unique and hold only characters
  // GoogleTest accepts there.
  const char *name;
  int32_t mode;
  bool inverted;
  // Per face: the texture and material expected.
  const char *tex[4];
  const char *mat[4];
  // The number of faces in the copy. Only that many entries of tex and mat are read; the crop
  // cases leave the others null.
  int32_t faces;
};

// Adds nothing of its own; it ties the test to its parameter type.
class ViewerMasking : public ::testing::TestWithParam<SideCase>
{
};

TEST_P(ViewerMasking, ActsOnTheFacesOffTheSelectedSide)
{
  const SideCase &c = GetParam();
  Model m;
  LODObject copy = Prepare(Config(c.mode, c.inverted ? uint32_t(InvertSelection) : 0u), m.stack);
  // The count must be right before the loop reads faces by index, so a mismatch ends the test
  // here.
  ASSERT_EQ(copy.Active()->NFaces(), c.faces);
  for (int32_t f = 0; f < c.faces; ++f)
  {
    EXPECT_EQ(Tex(copy, f), c.tex[f]) << "face " << f;
    EXPECT_EQ(Mat(copy, f), c.mat[f]) << "face " << f;
  }
}

// These three repeat the names that Model and Config set, and must change together with them.
constexpr const char *Q = "data\\m.qvmat";
constexpr const char *S = "data\\select.qvmat";
constexpr const char *W = "data\\wire.paa";
// Faces 2 and 3 are the ones acted on, or faces 0 and 1 when inverted. The wireframe mask replaces
// the texture and also empties the material, while the other two masks change just one of the
// names.
INSTANTIATE_TEST_SUITE_P(
  Modes, ViewerMasking,
  ::testing::Values(
    SideCase{"maskTexture", MaskTexture, false, {"data\\t0.paa", "data\\t1.paa", "#mask", "#mask"}, {Q, Q, Q, Q}, 4},
    SideCase{"maskTextureInverted", MaskTexture, true, {"#mask", "#mask", "data\\t2.paa", "data\\t3.paa"}, {Q, Q, Q, Q}, 4},
    SideCase{"maskMaterial", MaskMaterial, false, {"data\\t0.paa", "data\\t1.paa", "data\\t2.paa", "data\\t3.paa"}, {Q, Q, S, S}, 4},
    SideCase{"maskWireframe", MaskWireframe, false, {"data\\t0.paa", "data\\t1.paa", W, W}, {Q, Q, "", ""}, 4},
    SideCase{"crop", CropSelection, false, {"data\\t0.paa", "data\\t1.paa"}, {Q, Q}, 2},
    SideCase{"cropInverted", CropSelection, true, {"data\\t2.paa", "data\\t3.paa"}, {Q, Q}, 2}),
  [](const auto &info) { return std::string(info.param.name); });

TEST(ViewerPrepare, WireframeMaskGivesTheUnitSquareCoordinates)
{
  Model m;
  LODObject copy = Prepare(Config(MaskWireframe), m.stack);
  // Face 3 is unselected and therefore masked. Its corners run (0,0), (0,1), (1,1), (1,0), the
  // same way round as the quad's own points.
  FaceT face(copy.Active(), 3);
  const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 1, 0};
  for (int32_t k = 0; k < 4; ++k)
  {
    EXPECT_EQ(face.GetU(k), u[k]);
    EXPECT_EQ(face.GetV(k), v[k]);
  }
}

TEST(ViewerPrepare, HighlightMarksPointsBySideAndClearsTheLowBits)
{
  for (bool inverted : {false, true})
  {
    Model m;
    // The value is 0x00AB01FF. Highlighting drops the low byte and the 0xAB0000 part, keeps 0x100,
    // and adds 0x10 on the selected side or 0x20 on the other, giving 0x110 or 0x120.
    for (int32_t p = 0; p < 10; ++p) m.level().Point(p).flags = 0x00AB00FFu | 0x100u;
    LODObject copy = Prepare(Config(Highlight, inverted ? uint32_t(InvertSelection) : 0u), m.stack);
    const ObjectData &b = *copy.Active();
    ASSERT_EQ(b.NPoints(), 10);
    // Points are copied in the order the faces first use them: 0,1,3,2 then 5,4, ...
    for (int32_t p = 0; p < 10; ++p)
    {
      // The side is told by position because the copy's point order differs from the source's. The
      // selected faces' points lie at x = 0 to 2, the rest at 3 and 4. Points at x = 2 are shared
      // with face 2 and count as selected.
      bool selectedSide = b.Point(p).x < 2.5f ? !inverted : inverted;
      EXPECT_EQ(b.Point(p).flags, (selectedSide ? 0x10u : 0x20u) | 0x100u) << "point " << p << " inverted " << inverted;
    }
  }
}

TEST(ViewerPrepare, EveryModeClearsTheFourLowPointBits)
{
  Model m;
  // Without highlighting only the lowest hexadecimal digit goes: 0x1234F becomes 0x12340. Source
  // point 0 is also the copy's point 0, being the first corner of face 0.
  m.level().Point(0).flags = 0x1234Fu;
  LODObject copy = Prepare(Config(), m.stack);
  EXPECT_EQ(copy.Active()->Point(0).flags, 0x12340u);
}

TEST(ViewerPrepare, FacesWithoutNamesGetTheGreyTexture)
{
  Model m;
  // Face 0 has neither name, face 1 only a material, and faces 2 and 3 have both, so each rule
  // below has a face to show it.
  m.level().Face(0).texture.SetText("");
  m.level().Face(0).material.SetText("");
  m.level().Face(1).texture.SetText("");
  {
    LODObject copy = Prepare(Config(), m.stack);
    EXPECT_EQ(Tex(copy, 0), GreyTexture);
    EXPECT_EQ(Tex(copy, 1), "") << "a face with a material keeps an empty texture";
    EXPECT_EQ(Tex(copy, 2), "data\\t2.paa");
  }
  {
    LODObject copy = Prepare(Config(NoMasking, HideMaterials), m.stack);
    EXPECT_EQ(Tex(copy, 0), GreyTexture);
    EXPECT_EQ(Tex(copy, 1), GreyTexture) << "without its material a face without texture is grey";
    EXPECT_EQ(Tex(copy, 2), "data\\t2.paa");
    EXPECT_EQ(Mat(copy, 2), "");
  }
  {
    LODObject copy = Prepare(Config(NoMasking, HideTextures), m.stack);
    // Hiding textures turns every face grey, even those that keep a material; the exception for
    // faces with a material covers only textures empty in the source.
    for (int32_t f = 0; f < 4; ++f) EXPECT_EQ(Tex(copy, f), GreyTexture);
    EXPECT_EQ(Mat(copy, 2), Q);
  }
}

TEST(ViewerPrepare, UnsupportedNamesAreDroppedOnlyUnderTheirFlag)
{
  struct Case
  {
    const char *texture;
    bool keeps;
  };
  // The extension counts in any case of letters, and a name starting with # needs none. A dot in a
  // folder name is no extension, so "dir.paa\noext" is dropped.
  for (const Case &c : std::vector<Case>{{"a.paa", true},
                                         {"A.TGA", true},
                                         {"x\\b.Pac", true},
                                         {"#(argb,8,8,3)color(1,0,0,1)", true},
                                         {"c.png", false},
                                         {"dir.paa\\noext", false},
                                         {"noext", false}})
  {
    Model m;
    m.level().Face(0).texture.SetText(c.texture);
    m.level().Face(1).material.SetText("m.rvmat");
    LODObject kept = Prepare(Config(), m.stack);
    EXPECT_EQ(Tex(kept, 0), c.texture);
    LODObject copy = Prepare(Config(NoMasking, DropUnsupported), m.stack);
    // The dropped texture becomes empty and not grey, because face 0 still has its material.
    EXPECT_EQ(Tex(copy, 0), c.keeps ? c.texture : "") << c.texture;
    EXPECT_EQ(Mat(copy, 1), "");
    EXPECT_EQ(Mat(copy, 2), Q);
  }
}

TEST(ViewerPrepare, HiddenFacesAndProxyTrianglesStayOutUnderTheirFlags)
{
  Model m;
  ObjectData &a = m.level();
  a.GetHidden()->Validate();
  a.GetHidden()->SetFaceFlag(3, 1);
  // The proxy adds a triangle as fifth face, with points of its own on top of the model's 10.
  ASSERT_TRUE(a.CreateProxy("data\\tree", nullptr, nullptr));
  ASSERT_EQ(a.NFaces(), 5);
  EXPECT_EQ(Prepare(Config(), m.stack).Active()->NFaces(), 5);
  EXPECT_EQ(Prepare(Config(NoMasking, HideHiddenFaces), m.stack).Active()->NFaces(), 4);
  EXPECT_EQ(Prepare(Config(NoMasking, HideHiddenFaces | InvertSelection), m.stack).Active()->NFaces(), 4)
    << "hidden faces stay hidden whichever side the selection acts on";
  LODObject noProxy = Prepare(Config(NoMasking, HideProxies), m.stack);
  EXPECT_EQ(noProxy.Active()->NFaces(), 4);
  // The proxy's points belong to a face, skipped or not: they are not sent as loose points.
  EXPECT_EQ(noProxy.Active()->NPoints(), 10);
}

TEST(ViewerPrepare, NamedSelectionsAreRemappedExceptDotAndDashNames)
{
  Model m;
  ObjectData &a = m.level();
  Selection sel(&a);
  sel.Validate();
  // The same selection is saved under three names, so the name alone decides which of them reach
  // the copy.
  sel.SetFaceFlag(2, 7);
  sel.SetPointWeight(4, 12);
  a.SaveNamedSel("wheel", &sel);
  a.SaveNamedSel(".hidden", &sel);
  a.SaveNamedSel("-internal", &sel);
  // The inverted crop keeps source faces 2 and 3. Face 2 comes first with corners 4, 5, 7, 6, so
  // face and point indices both change and the selection has to follow them.
  LODObject copy = Prepare(Config(CropSelection, InvertSelection), m.stack);
  const ObjectData &b = *copy.Active();
  EXPECT_LT(b.FindNamedSel(".hidden"), 0);
  EXPECT_LT(b.FindNamedSel("-internal"), 0);
  int32_t slot = b.FindNamedSel("wheel");
  ASSERT_GE(slot, 0);
  const NamedSelection &wheel = *b.GetNamedSelConst(slot);
  EXPECT_EQ(wheel.FaceFlag(0), 7) << "source face 2 is the copy's first face";
  EXPECT_EQ(wheel.FaceFlag(1), 0);
  // Point 4 (x = 2, y = 0) is the copy's first point.
  EXPECT_EQ(b.Point(0).x, 2.0f);
  // The partial weight is not carried over: 12 arrives as 255, whereas the face flag 7 is kept as
  // it was.
  EXPECT_EQ(wheel.PointWeight(0), 255);
}

TEST(ViewerPrepare, PhasesFollowTheConfiguredPhase)
{
  Model m;
  ObjectData &a = m.level();
  for (float t : {0.0f, 0.5f})
  {
    AnimationPhase phase(&a);
    phase.SetTime(t);
    phase.Validate(a.NPoints());
    // Phase 0 keeps the points in place and phase 1 lifts them by 5, so a y value tells which
    // phase was used.
    for (int32_t p = 0; p < a.NPoints(); ++p) phase[p] = Vector3P(a.Point(p).x, a.Point(p).y + 10 * t, 0);
    a.AddAnimation(phase);
  }
  a.UseAnimation(1);
  {
    ExternalViewerConfig config = Config();
    // A phase that exists is written into the points themselves: point 0 moves from y = 0 to 5,
    // and the copy has no phases left.
    config.phase = 1;
    LODObject copy = Prepare(config, m.stack);
    EXPECT_EQ(copy.Active()->NAnimations(), 0);
    EXPECT_EQ(copy.Active()->Point(0).y, 5.0f);
    EXPECT_EQ(CurrentPhaseTime(copy), 0.0f);
  }
  // None of these is an index into the two phases, so both are sent and the source's current
  // phase, 1, stays current.
  for (int32_t phase : {-1, 2, 7})
  {
    ExternalViewerConfig config = Config();
    config.phase = phase;
    LODObject copy = Prepare(config, m.stack);
    ASSERT_EQ(copy.Active()->NAnimations(), 2) << "phase " << phase << " sends all phases";
    EXPECT_EQ(copy.Active()->CurrentAnimation(), 1);
    EXPECT_EQ(CurrentPhaseTime(copy), 0.5f);
    EXPECT_EQ(copy.Active()->GetAnimation(0)->operator[](1).y, 1.0f);
  }
}

// A model with levels 1, 2, 10000 (shadow), 1e15 (Memory); the active level is 1.
LODObject LevelStack()
{
  LODObject stack(1.0f);
  MakeCube(*stack.Active());
  ObjectData other;
  MakeCube(other);
  stack.AddLevel(other, 2.0f);
  stack.AddLevel(other, 10000.0f);
  stack.AddLevel(other, 1e15f);
  // The expected resolutions below depend on level 0 being active, so it is set after the levels
  // are added.
  stack.SetActive(0);
  return stack;
}

std::vector<float> Resolutions(const LODObject &copy)
{
  std::vector<float> r;
  for (int32_t i = 0; i < copy.NLevels(); ++i) r.push_back(copy.Resolution(i));
  return r;
}

TEST(ViewerPrepare, ExtraLevelsFollowMultipleLodsAndShowShadow)
{
  LODObject source = LevelStack();
  {
    LODObject copy = Prepare(Config(), source);
    // A copy sent without the other detail levels carries its prepared level as resolution 0
    // instead of the source's 1. Level 2 is left out.
    EXPECT_EQ(Resolutions(copy), (std::vector<float>{0.0f, 1e15f})) << "Memory goes with every update";
    EXPECT_EQ(copy.ActiveIndex(), 0);
  }
  {
    LODObject copy = Prepare(Config(NoMasking, ShowShadow), source);
    EXPECT_EQ(Resolutions(copy), (std::vector<float>{0.0f, 10000.0f, 1e15f}));
  }
  {
    LODObject copy = Prepare(Config(NoMasking, MultipleLods), source);
    // With all levels sent, the prepared one keeps its own resolution, 1, among the others.
    EXPECT_EQ(Resolutions(copy), (std::vector<float>{1.0f, 2.0f, 10000.0f, 1e15f}));
    EXPECT_EQ(copy.ActiveIndex(), 0) << "the prepared level stays active";
  }
  // Index 2 is the shadow level. It is prepared as the main level and must not be added a second
  // time.
  source.SetActive(2);
  {
    LODObject copy = Prepare(Config(NoMasking, ShowShadow), source);
    EXPECT_EQ(Resolutions(copy), (std::vector<float>{0.0f, 1e15f})) << "the shadow level is the active one";
  }
  // Index 3 is Memory, which likewise goes once, as the prepared level.
  source.SetActive(3);
  EXPECT_EQ(Resolutions(Prepare(Config(), source)), (std::vector<float>{0.0f}));
}

TEST(ViewerPrepare, GroundAndMarkerProxies)
{
  Model m;
  ObjectData &a = m.level();
  // Markers go to loose points that are not hidden. Point 10 is the only one: 11 is hidden, and 0
  // to 9 belong to faces.
  AddPoint(a, 7, 8, 9);   // loose point 10
  AddPoint(a, 1, 2, 3);   // loose point 11, hidden
  a.GetHidden()->Validate();
  a.GetHidden()->SetPointSelected(11, true);
  ObjectData land;
  AddPoint(land, 0, -3, 0);
  AddPoint(land, 0, -1, 0);
  // This level supplies the position for the land contact mode; its two points differ in height,
  // and the one at y = -3 is expected.
  m.stack.AddLevel(land, 2e15f);

  ExternalViewerConfig config = Config(NoMasking, ShowMarkers);
  config.markerObj = "data\\marker";
  LODObject copy = Prepare(config, m.stack);
  ObjectData &b = *copy.Active();
  NamedSelection *proxies[ObjectData::MaxNamedSel] = {};
  ASSERT_EQ(b.EnumProxies(proxies), 1);
  int32_t face = b.FirstSelectedFace(proxies[0]);
  // A proxy's position is read from the first corner of its triangle.
  EXPECT_EQ(b.Point(b.Face(face).vs[0].point).Position(), Vector3P(7, 8, 9));

  struct Case
  {
    int32_t pos;
    Vector3P at;
  };
  // The box reaches from the origin to loose point 10 at (7, 8, 9), which puts its centre at (3.5,
  // 4, 4.5). The lowest mode gives height 0, that of the model's bottom row.
  for (const Case &c : std::vector<Case>{{GroundLandContact, {0, -3, 0}},
                                         {GroundOrigin, {0, 0, 0}},
                                         {GroundBoxCentre, {3.5f, 4.0f, 4.5f}},
                                         {GroundLowest, {0, 0, 0}}})
  {
    ExternalViewerConfig ground = Config();
    ground.groundObj = "data\\ground";
    // Markers are off in this configuration, so the one proxy counted is the ground.
    ground.groundPos = c.pos;
    LODObject withGround = Prepare(ground, m.stack);
    ObjectData &g = *withGround.Active();
    ASSERT_EQ(g.EnumProxies(proxies), 1) << "mode " << c.pos;
    EXPECT_EQ(g.Point(g.Face(g.FirstSelectedFace(proxies[0])).vs[0].point).Position(), c.at) << "mode " << c.pos;
  }
  ExternalViewerConfig none = Config();
  none.groundObj = "data\\ground";
  // The mode decides: a ground object that is named is still not placed when the position is none.
  none.groundPos = GroundNone;
  LODObject without = Prepare(none, m.stack);
  EXPECT_EQ(without.Active()->EnumProxies(proxies), 0);
}

TEST(ViewerPrepare, CentringPointMovesTheBoxCentreOntoTheTarget)
{
  Model m;  // box of the copy: x 0..4, y 0..1, z 0..0 (with the origin)
  ExternalViewerConfig config = Config();
  config.centerMode = CenterPin;
  config.centre[0] = 1;
  config.centre[1] = 2;
  config.centre[2] = -1;
  LODObject copy = Prepare(config, m.stack);
  const ObjectData &b = *copy.Level(0);
  // One point more than the model's 10. It stretches the box to x -2..4, y 0..4 and z -2..0, whose
  // centre is the target (1, 2, -1).
  ASSERT_EQ(b.NPoints(), 11);
  // c = (2, 0.5, 0); d = (-1, 1.5, -1): x min + 2d, y max + 2d, z min + 2d.
  EXPECT_EQ(b.Point(10).Position(), Vector3P(-2, 4, -2));

  config.centerMode = CenterSelection;  // weighted centre of faces 0 and 1's points: (1, 0.5, 0)
  LODObject bySelection = Prepare(config, m.stack);
  // Here d = (-1, 0, 0). Only x is stretched, to -2..4 with centre 1; the point's y and z stay on
  // the box.
  EXPECT_EQ(bySelection.Level(0)->Point(10).Position(), Vector3P(-2, 1, 0));

  config.centerMode = CenterPin;
  // All three coordinates hold the value for no centre, which stands for a pin that was not set.
  config.centre[0] = config.centre[1] = config.centre[2] = NoCentre;
  EXPECT_EQ(Prepare(config, m.stack).Level(0)->NPoints(), 10) << "no pin: the viewer centres the box itself";
  m.level().GetSelection()->Clear();
  config.centerMode = CenterSelection;
  EXPECT_EQ(Prepare(config, m.stack).Level(0)->NPoints(), 10) << "nothing selected: no centring point";
}

TEST(ViewerPrepare, StepsAreReportedInOrder)
{
  Model m;
  std::vector<std::string> steps;
  LODObject copy(0.0f);
  // The lambda captures nothing, so it can be passed as a plain function pointer; the vector
  // reaches it through the context argument.
  PrepareModel(Config(), m.stack, copy,
               [](const char *step, void *context) { static_cast<std::vector<std::string> *>(context)->push_back(step); },
               &steps);
  // Every step is reported even though this model has no proxies, phases or further levels. The
  // names are compared letter by letter, so their spelling must stay as it is.
  EXPECT_EQ(steps, (std::vector<std::string>{"head", "crop phase", "proxy creating phase", "remaping phase",
                                             "selection remaping phase", "normalizing normals", "animations remap",
                                             "markers", "handling multiple lods", "centering object", "all done"}));
}

TEST(ViewerPrepare, ResultCodesMapToTheirStrings)
{
  // Code 5 has no string of its own and gets the general 419, so the row shifts by one after it: 4
  // gives 413 and 6 gives 414. Codes above 10 and negative ones get 419 too.
  const int32_t expected[] = {0, 410, 411, 412, 413, 419, 414, 415, 416, 417, 418, 419, 419};
  for (int32_t code = 0; code <= 12; ++code) EXPECT_EQ(ResultStringId(code), expected[code]) << code;
  EXPECT_EQ(ResultStringId(-1), 419);
}
} // namespace
