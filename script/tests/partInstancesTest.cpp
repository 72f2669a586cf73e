// Part instance files: glue connectors linked where their patches meet, glued pieces
// gathered into parts in the walk's order, the file written beside the instance file and
// read back.
#include "base/QStream/qStream.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "platform/pages.hpp"
#include "script/ObjectTools/partInstances.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <random>

using Kind = RecordingAppFrame::Kind;

namespace
{
// A connector of the piece over the points, its centroid their average.
GlueConnector Connector(int32_t piece, std::initializer_list<Vector3P> points)
{
  GlueConnector c;
  c.piece = piece;
  Vector3P sum(0, 0, 0);
  for (const Vector3P &p : points)
  {
    c.outline.Add(p);
    sum = sum + p;
  }
  // An empty list divides by zero, and zero times infinity makes the centroid not a number; the
  // empty patches case passes such connectors.
  c.centroid = sum * (1.0f / float(points.size()));
  return c;
}

PartPieces Pieces(int32_t n)
{
  PartPieces pieces;
  // Each piece's index equals its position in the array, which is the number that connectors and
  // neighbour lists use to refer to it.
  for (int32_t i = 0; i < n; ++i) pieces[pieces.Add(PartPiece())].index = i;
  return pieces;
}

// A plain vector keeps the order of the neighbours, so comparing two of them also checks the order
// in which links were made.
std::vector<int32_t> Neighbours(const PartPiece &piece) { return {piece.neighbours.begin(), piece.neighbours.end()}; }

// The pairwise walk as the file format's writers always did it.
void LinkPairwise(const GlueConnectors &connectors, PartPieces &pieces)
{
  // Each pair is visited once with the lower connector first, and that fixes the order in which
  // neighbours are appended. This is the order the gridded search has to reproduce.
  for (int32_t i = 0; i < connectors.Size(); ++i)
    for (int32_t j = i + 1; j < connectors.Size(); ++j) LinkGlueConnectors(connectors[i], connectors[j], pieces);
}

// A glue quad in the plane x = at, wound forwards or backwards.
int32_t GlueQuad(ObjectData &level, float at, bool forwards, const char *texture = GlueTexture)
{
  // Both branches list the same four corners, the second in reverse, so a forwards and a backwards
  // quad at the same x are patches that meet.
  if (forwards) return AddFace(level, {{at, 0, 0}, {at, 0, 1}, {at, 1, 1}, {at, 1, 0}}, texture);
  return AddFace(level, {{at, 1, 0}, {at, 1, 1}, {at, 0, 1}, {at, 0, 0}}, texture);
}

void NameFaces(ObjectData &level, const char *name, std::initializer_list<int32_t> faces)
{
  // ASSERT_TRUE returns from the function it stands in, so this helper has to return void, and a
  // failure here does not by itself end the calling test.
  Selection sel(&level);
  for (int32_t f : faces) sel.SetFaceFlag(f, 1);
  sel.SelectPointsFromFaces();
  ASSERT_TRUE(level.SaveNamedSel(name, &sel));
}

// The tests go through real files: models and an instance file are written under root,
// WritePartInstances turns them into a parts file, and that file is parsed again. The checks
// therefore cover both the writer and the reader.
class PartInstancesTest : public ::testing::Test
{
protected:
  std::string root = FreshFolder("vx_part_instances");
  RecordingAppFrame reports;

  // The temporary stream is closed at the end of the statement, so the file is complete before
  // anything reads it.
  void WriteText(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

  // One instance class with an identity orientation, moved only along x. The model name is
  // relative to the root folder that is handed to the writer.
  static std::string Instance(const char *name, const char *model, float x)
  {
    return std::string("class ") + name + " { orientation[] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; position[] = {" +
           std::to_string(x) + ", 0, 0}; model = \"" + model + "\"; materialChange[] = {}; };\n";
  }

  // The instance file of the named instances, written into the root.
  std::string InstanceFile(const std::string &names, const std::string &classes)
  {
    // The names arrive already quoted and separated by commas. Their order in names[] decides the
    // instance indices, not the order of the classes below them.
    std::string path = root + "instances.cfg";
    WriteText(path, "class XRefInstancies {\n names[] = {" + names + "};\n" + classes + "};\n");
    return path;
  }

  // Writes the part instances and reads them back.
  BreakableParts WriteAndRead(const std::string &input, XRefInstances &instances)
  {
    std::string output = root + "parts.cfg";
    // These are EXPECT checks because ASSERT cannot be used in a function that returns a value;
    // after a failed write the rest still runs.
    EXPECT_TRUE(WritePartInstances(input.c_str(), output.c_str(), root.c_str()));
    ParamFile file;
    EXPECT_EQ(file.Parse(output.c_str()), 0);
    // The instances are read before the parts because LoadPartInstances needs them to turn
    // instance names into indices. Both come from the output file, so this also checks that the
    // writer carries the instances over.
    LoadXRefInstances(file, instances);
    BreakableParts parts;
    LoadPartInstances(file, parts, instances);
    return parts;
  }
};
} // namespace

TEST(LinkGlueConnectors, PatchesMeetOnlyWhenTheyRunOppositeWaysOverTheSamePoints)
{
  struct Case
  {
    const char *name;
    GlueConnector b;
    int32_t bPiece;
    bool linked;
  };
  // A unit square in the plane z = 0. The other patches are compared with it, with piece 0 on this
  // side.
  GlueConnector a = Connector(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // The last two cases bracket the tolerance: a shift of 0.005 still links and one of 0.02 does
  // not. The second case starts the reversed outline at another corner, so the match must not
  // depend on which point comes first.
  const Case cases[] = {
      {"opposite winding", Connector(1, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}), 1, true},
      {"opposite winding, other start", Connector(1, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}), 1, true},
      {"same winding", Connector(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 1, false},
      {"same piece", Connector(0, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}), 0, false},
      {"other point count", Connector(1, {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}), 1, false},
      {"moved by 0.02", Connector(1, {{0.02f, 1, 0}, {1.02f, 1, 0}, {1.02f, 0, 0}, {0.02f, 0, 0}}), 1, false},
      {"moved by 0.005", Connector(1, {{0.005f, 1, 0}, {1.005f, 1, 0}, {1.005f, 0, 0}, {0.005f, 0, 0}}), 1, true},
  };
  for (const Case &c : cases)
  {
    // Fresh pieces for each case, since pieces that are already linked are refused and one case
    // would spoil the next.
    PartPieces pieces = Pieces(2);
    EXPECT_EQ(LinkGlueConnectors(a, c.b, pieces), c.linked) << c.name;
    EXPECT_EQ(pieces[0].neighbours.Size(), c.linked ? 1 : 0) << c.name;
    // Two pieces are linked once, however many patches they share.
    if (c.linked) { EXPECT_FALSE(LinkGlueConnectors(a, c.b, pieces)) << c.name; }
  }
  PartPieces pieces = Pieces(2);
  EXPECT_FALSE(LinkGlueConnectors(Connector(0, {}), Connector(1, {}), pieces)) << "empty patches";
}

TEST(LinkGlueConnectors, TheGriddedSearchGivesThePairwiseLinksInTheirOrderOn200RandomSets)
{
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(66);
  int32_t links = 0;
  for (int round = 0; round < 200; ++round)
  {
    int32_t nPieces = 2 + int32_t(random() % 12);
    GlueConnectors connectors;
    // Patches on the same lattice cell can differ by up to 0.012 in x through the jitter, and the
    // y steps reach 0.015. That spreads the distances around the linking tolerance, where a search
    // by cells could miss a neighbour across a border.
    std::uniform_int_distribution<int> cell(0, 3);
    std::uniform_real_distribution<float> jitter(-0.006f, 0.006f);
    int32_t n = 1 + int32_t(random() % 40);
    for (int32_t c = 0; c < n; ++c)
    {
      // Triangles on a coarse lattice, some jittered across cell borders, half reversed.
      Vector3P base(float(cell(random)) * 0.5f + jitter(random), float(cell(random)) * 0.005f, jitter(random));
      Vector3P p0 = base, p1 = base + Vector3P(1, 0, 0), p2 = base + Vector3P(0, 1, 0);
      int32_t piece = int32_t(random() % uint32_t(nPieces));
      // The same three corners in reverse order turn the triangle over, so two patches at one
      // place meet only if their draws differ.
      connectors.Add(random() % 2 ? Connector(piece, {p0, p1, p2}) : Connector(piece, {p2, p1, p0}));
    }
    // Both searches get the same connectors but their own pieces, because linking changes the
    // pieces.
    PartPieces fast = Pieces(nPieces), literal = Pieces(nPieces);
    LinkAllGlueConnectors(connectors, fast);
    LinkPairwise(connectors, literal);
    for (int32_t p = 0; p < nPieces; ++p)
    {
      ASSERT_EQ(Neighbours(fast[p]), Neighbours(literal[p])) << "round " << round << " piece " << p;
      // A link is counted from both of its ends, so the total is twice the number of linked pairs.
      links += literal[p].neighbours.Size();
    }
  }
  EXPECT_GT(links, 400) << "the sets link often enough to compare";
}

// Patches whose centroids are not finite (far out, where the sum of their points
// overflows, or over a point that is not a number): the pairwise walk still compares their
// points and links them, and so must the gridded search.
TEST(LinkGlueConnectors, TheGriddedSearchLinksPatchesWhoseCentroidsOverflowAsThePairwiseOneDoes)
{
  // This still fits into a float, whose largest value is about 3.4e38, but adding two of them
  // gives infinity, and the centroid's x stays infinite after the division.
  const float far = 3e38f;
  GlueConnectors connectors;
  // Connectors 0 and 2 are the same triangle in opposite order, as are 1 and 3 far out. The one at
  // -far has an infinite centroid too but no partner, so it must gain no link from sharing that
  // property.
  connectors.Add(Connector(0, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}));
  connectors.Add(Connector(1, {{far, 0, 0}, {far, 1, 0}, {far, 0, 1}}));
  connectors.Add(Connector(2, {{1, 0, 1}, {1, 1, 0}, {1, 0, 0}}));
  connectors.Add(Connector(3, {{far, 0, 1}, {far, 1, 0}, {far, 0, 0}}));
  connectors.Add(Connector(0, {{-far, 0, 0}, {-far, 1, 0}, {-far, 0, 1}}));
  // A point that is not a number: no distance to it is too far.
  connectors.Add(Connector(4, {{1, 0, 1}, {std::nanf(""), 1, 0}, {1, 0, 0}}));
  // Checks the premise: without an infinite centroid the test would only repeat the ordinary case.
  ASSERT_TRUE(std::isinf(connectors[1].centroid.x));
  PartPieces fast = Pieces(5), literal = Pieces(5);
  LinkAllGlueConnectors(connectors, fast);
  LinkPairwise(connectors, literal);
  ASSERT_EQ(Neighbours(literal[1]), std::vector<int32_t>{3}) << "the pairwise walk links them";
  ASSERT_EQ(Neighbours(literal[4]), std::vector<int32_t>{0});
  for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(Neighbours(fast[p]), Neighbours(literal[p])) << "piece " << p;
}

TEST_F(PartInstancesTest, GluedPiecesFormPartsInTheWalksOrderAndALonePieceItsOwn)
{
  LODObject model(-1);
  ObjectData &level = *model.Level(0);
  // Two glued pairs: the quads at x = 1 join p0 with p2, and those at x = 3 join p1 with p2. The
  // pair at x = 7 matches in shape but has another texture; if it glued, it would pull "lonely"
  // into the part of p1.
  int32_t g1 = GlueQuad(level, 1, true), g1b = GlueQuad(level, 1, false);
  int32_t g2 = GlueQuad(level, 3, true), g2b = GlueQuad(level, 3, false);
  int32_t wall = AddQuad(level, 5, 0, 1, 0, "wall.paa");
  int32_t painted = GlueQuad(level, 7, true, "other.paa"), paintedB = GlueQuad(level, 7, false, "other.paa");
  NameFaces(level, "p0", {g1});
  NameFaces(level, "p1", {g2, painted});
  NameFaces(level, "p2", {g1b, g2b});
  NameFaces(level, "lonely", {wall, paintedB});
  WriteModel(root + "glued.p3d", model);

  XRefInstances instances;
  BreakableParts parts = WriteAndRead(InstanceFile("\"Inst0\"", Instance("Inst0", "glued.p3d", 2)), instances);
  ASSERT_EQ(instances.Size(), 1);
  ASSERT_EQ(parts.Size(), 2);
  auto selections = [](const BreakablePart &part)
  {
    std::vector<std::string> out;
    for (const BreakablePiece &piece : part.pieces) out.push_back(piece.selection.Data());
    return out;
  };
  // The walk starts at p0, reaches p2 through the patch at x = 1 and only then p1 through the one
  // at x = 3, so the order is not that of the names.
  EXPECT_THAT(selections(parts[0]), testing::ElementsAre("p0", "p2", "p1"));
  EXPECT_THAT(selections(parts[1]), testing::ElementsAre("lonely")) << "faces of another texture glue nothing";
  for (const BreakablePart &part : parts)
  {
    EXPECT_EQ(part.referencePiece, 0);
    for (const BreakablePiece &piece : part.pieces) EXPECT_EQ(piece.instance, 0);
  }
  // The raw entries are checked as well, since the loader hides them: the classes are numbered
  // from 0, and a piece names its instance by text, not by index.
  ParamFile file;
  ASSERT_EQ(file.Parse((root + "parts.cfg").c_str()), 0);
  ParamEntryPtr second = file.FindEntry("PartInstancies")->FindEntry("Part0")->FindEntry("SubPart1");
  ASSERT_TRUE(second);
  EXPECT_STREQ(second->FindEntry("XRefInstance")->GetValue(), "Inst0");
}

// A piece whose level stacks hundreds of glue quads on one edge, half turned over: its
// face graph does not fit into the memory at hand. Nothing is written, an old file stays,
// and the caller learns why and of which model.
TEST_F(PartInstancesTest, APieceWhoseFaceGraphCannotBeHadWritesNothingAndSaysWhy)
{
  LODObject model(-1);
  ObjectData &level = *model.Level(0);
  // All 600 quads share these four points. Half run each way, so each edge has 300 faces in one
  // direction against 300 in the other, 90000 pairs per edge.
  int32_t p = level.ReservePoints(4);
  const Vector3P corners[] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}};
  for (int32_t k = 0; k < 4; ++k) level.Point(p + k).SetPosition(corners[k]);
  std::vector<int32_t> faces;
  for (int32_t f = 0; f < 600; ++f)
  {
    int32_t at = level.ReserveFaces(1);
    FaceRecord &face = level.Face(at);
    face.n = 4;
    // Odd faces take the corners as 3, 2, 1, 0, which turns them over.
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = p + (f % 2 ? 3 - k : k);
    face.texture.SetBanked(RString(GlueTexture));
    faces.push_back(at);
  }
  Selection sel(&level);
  for (int32_t f : faces) sel.SetFaceFlag(f, 1);
  sel.SelectPointsFromFaces();
  ASSERT_TRUE(level.SaveNamedSel("p0", &sel));
  WriteModel(root + "stacked.p3d", model);
  std::string input = InstanceFile("\"Inst0\"", Instance("Inst0", "stacked.p3d", 0)), output = root + "parts.cfg";
  // The old contents make it visible whether a refused write touched the file.
  WriteText(output, "old");
  std::string refused;
  // The ceiling of 1 MiB covers only this one call. It is lifted with 0 before the checks, so that
  // neither they nor the last write run short of memory.
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  bool written = WritePartInstances(input.c_str(), output.c_str(), root.c_str(), &refused);
  Platform::SetAvailableMemoryCeiling(0);
  EXPECT_FALSE(written);
  EXPECT_NE(refused.find(ObjectData::FaceGraphRefused), std::string::npos) << refused;
  EXPECT_NE(refused.find("stacked.p3d"), std::string::npos) << refused;
  EXPECT_EQ(ReadFileBytes(output), "old");
  EXPECT_TRUE(WritePartInstances(input.c_str(), output.c_str(), root.c_str(), &refused)) << "with the memory back";
}

TEST_F(PartInstancesTest, PatchesOfTwoPlacedInstancesMeetInWorldCoordinates)
{
  LODObject left(-1), right(-1);
  // This quad is at x = 1 and its instance at 0, so it meets the other one, at 0 in its file with
  // its instance at 1, in the plane x = 1 of the world.
  NameFaces(*left.Level(0), "l", {GlueQuad(*left.Level(0), 1, true)});
  // At x = 0 in its own file, placed 1 further along.
  NameFaces(*right.Level(0), "r", {GlueQuad(*right.Level(0), 0, false)});
  WriteModel(root + "left.p3d", left);
  WriteModel(root + "right.p3d", right);
  std::string classes = Instance("A", "left.p3d", 0) + Instance("B", "right.p3d", 1) + Instance("C", "missing.p3d", 0);
  XRefInstances instances;
  // The names are listed as A, C, B, so B has index 2 although its class comes second. C has no
  // model file but keeps index 1, and the indices after it do not shift.
  BreakableParts parts = WriteAndRead(InstanceFile("\"A\", \"C\", \"B\"", classes), instances);
  ASSERT_EQ(parts.Size(), 1) << "the missing model adds no piece";
  ASSERT_EQ(parts[0].pieces.Size(), 2);
  EXPECT_EQ(parts[0].pieces[0].instance, 0);
  EXPECT_EQ(parts[0].pieces[1].instance, 2);
}

TEST_F(PartInstancesTest, AnUnknownInstanceIsNoneAndLongNamesAreReadWhole)
{
  // Three kinds of dangling names: "Gone" and "Missing" have no class and are skipped, while
  // "Other" has one but refers to the unknown Inst9, so it stays as a piece with instance -1.
  const std::string text = R"(class XRefInstancies { names[] = {"Inst0"}; class Inst0 { model = "a.p3d"; }; };
class PartInstancies {
  names[] = {"Part1234567890", "Gone"};
  class Part1234567890 {
    pieces[] = {"SubPart1234567890", "Missing", "Other"};
    class SubPart1234567890 { XRefInstance = "Inst0"; selection = "a very long selection name"; };
    class Other { XRefInstance = "Inst9"; selection = "b"; };
  };
};
)";
  ParamFile file;
  QIStrStream in(text.data(), QFileSize(text.size()));
  ASSERT_EQ(file.ParseStream(in), 0);
  XRefInstances instances;
  LoadXRefInstances(file, instances);
  BreakableParts parts;
  LoadPartInstances(file, parts, instances);
  ASSERT_EQ(parts.Size(), 1);
  ASSERT_EQ(parts[0].pieces.Size(), 2);
  EXPECT_EQ(parts[0].pieces[0].instance, 0);
  EXPECT_STREQ(parts[0].pieces[0].selection.Data(), "a very long selection name");
  EXPECT_EQ(parts[0].pieces[1].instance, -1);
}

TEST_F(PartInstancesTest, ABrokenInstanceFileGivesAnEmptyClassAndAReadOnlyOutputStaysWhole)
{
  std::string input = root + "broken.cfg";
  // The text breaks off inside names[], so no instance can be read from it. The write still
  // succeeds and leaves a PartInstancies class without parts.
  WriteText(input, "class XRefInstancies { names[] = {");
  XRefInstances instances;
  BreakableParts parts = WriteAndRead(input, instances);
  EXPECT_EQ(parts.Size(), 0);
  ParamFile file;
  ASSERT_EQ(file.Parse((root + "parts.cfg").c_str()), 0);
  ASSERT_TRUE(file.FindEntry("PartInstancies"));

  std::string output = root + "kept.cfg";
  WriteText(output, "old");
  // A file that cannot be written must make the call return false, keep its contents and be named
  // in the log.
  SetReadOnly(output, true);
  EXPECT_FALSE(WritePartInstances(input.c_str(), output.c_str(), root.c_str()));
  // Writing is allowed again before the checks, so the file does not stay read-only in the test
  // folder.
  SetReadOnly(output, false);
  std::ifstream kept(output);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old");
  EXPECT_THAT(reports.Texts(Kind::Log), testing::Contains(testing::HasSubstr("kept.cfg")));
}
