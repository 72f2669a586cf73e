// The universal text model format: every error with a hand-written file, the grammar's
// edge cases, and models written in each mode and read back.
#include "formats/qzTxtExport.hpp"
#include "formats/qzTxtImport.hpp"
#include "model/lodObject.hpp"
#include "model/tests/levelBuilder.hpp"
#include "base/tests/support/stoppingProgress.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The reader stays beside the model because the tests ask it for the error code and the dropped
// levels after the import. The message is empty unless the import failed.
struct Imported
{
  LODObject model;
  CQzTXTImportVx reader;
  std::string message;
};

// The sorting choice must be set before the text is read. Sorting is on by default, so a test that
// relies on the order of faces with different textures has to turn it off.
void Import(Imported &result, const std::string &text, bool sortFaces = true)
{
  result.reader.SetSortFaces(sortFaces);
  result.reader.ImportText(result.model, text.data(), text.size());
  if (result.reader.Failed())
  {
    char buffer[512];
    result.reader.FormatError(buffer, sizeof(buffer));
    result.message = buffer;
  }
}

const std::string Head = ":header version 1.0 sharp edges\n";
// In the model these are (0, 0, 0), (1, 0, 0) and (0, 1, 0). The decimal points are needed, since
// integers are not taken as coordinates.
const std::string Triangle = ":points 0.0 0.0 0.0 1000.0 0.0 0.0 0.0 0.0 1000.0\n";

// The text is a whole file, kept in a string because most cases are joined from the shared header
// and triangle. The code is the error that must be reported.
struct ErrorCase
{
  const char *name;
  std::string text;
  int32_t code;
};

class QzTxtErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// The message is compared only at its start, because the place where reading stopped follows the
// error's own text.
TEST_P(QzTxtErrors, HandWrittenFileFailsWithItsCode)
{
  Imported result;
  Import(result, GetParam().text);
  ASSERT_TRUE(result.reader.Failed()) << GetParam().text;
  EXPECT_EQ(result.reader.Error(), GetParam().code) << result.message;
  EXPECT_EQ(result.message.rfind(QzTXT::ErrorMessage(GetParam().code), 0), 0u) << result.message;
}

// Repeats corner 1, which exists in the triangle, so a long list can fail only by its length and
// not by an index out of range.
std::string Indices(int32_t n)
{
  std::string text;
  for (int32_t i = 0; i < n; ++i) text += "1 ";
  return text;
}

// The cases are built from Head and Triangle when the program starts, so they must stay below
// those two in this file. Limits are tried just past their end: corner 4 of 3 points counted from
// 1, but edge point 3 of 3 counted from 0. A selection weight is a percentage when written as an
// integer, so 101 is too high, and a fraction when written with a decimal point, so 1.5 is too
// high.
const ErrorCase ErrorCases[] = {
  {"InvalidNumber", ":header version -. sharp sg", QzTXT::ErrInvalidNumber},
  {"UnknownToken", ":header @", QzTXT::ErrUnknownToken},
  {"MissingQuotes", Head + ":lod \"no end", QzTXT::ErrMissingQuotes},
  {"UnknownCommand", ":header bogus", QzTXT::ErrUnknownCommand},
  {"UnknownSection", Head + ":bogus", QzTXT::ErrUnknownCommand},
  {"MissingHeader", "version 1.0", QzTXT::ErrMissingHeader},
  {"EmptyFile", "", QzTXT::ErrMissingHeader},
  // A first word or character that no file of the format holds says the same.
  {"UnknownFirstWord", "hello", QzTXT::ErrMissingHeader},
  {"UnknownFirstCharacter", "@header", QzTXT::ErrMissingHeader},
  {"FirstNumber", "1.0 :header", QzTXT::ErrMissingHeader},
  {"IntegerVersion", ":header version 1 sharp sg", QzTXT::ErrExpectFloat},
  {"PointsAsIntegers", Head + ":lod 0.0 :object :points 1 2 3 :end", QzTXT::ErrExpectSection},
  {"SharpKind", ":header version 1.0 sharp index", QzTXT::ErrExpectSharpKind},
  {"SharpMissing", ":header version 1.0 index", QzTXT::ErrExpectSharp},
  {"VersionMissing", ":header sharp sg", QzTXT::ErrExpectVersion},
  {"MaterialSection", Head + ":material", QzTXT::ErrNotImplemented},
  {"LodResolution", Head + ":lod :object", QzTXT::ErrExpectResolution},
  {"LodWithoutObject", Head + ":lod 0.0 :points", QzTXT::ErrExpectObject},
  {"NoEnd", Head + ":lod 0.0 :object " + Triangle, QzTXT::ErrExpectSection},
  {"NoPoints", Head + ":lod 0.0 :object :face", QzTXT::ErrExpectPoints},
  {"TwoCorners", Head + ":lod 0.0 :object " + Triangle + ":face index 1 2 :end", QzTXT::ErrTooFewVertices},
  {"NoCorners", Head + ":lod 0.0 :object " + Triangle + ":face index :end", QzTXT::ErrTooFewVertices},
  {"TooManyCorners", Head + ":lod 0.0 :object " + Triangle + ":face index " + Indices(257) + ":end",
   QzTXT::ErrTooManyVertices},
  {"SgNotInteger", Head + ":lod 0.0 :object " + Triangle + ":face index 1 2 3 sg 1.5 :end", QzTXT::ErrExpectInteger},
  {"IndexBaseNotInteger", ":header version 1.0 sharp sg index-base 0.0", QzTXT::ErrExpectInteger},
  {"CornerZero", Head + ":lod 0.0 :object " + Triangle + ":face index 0 1 2 :end", QzTXT::ErrIntegerRange},
  {"CornerPastEnd", Head + ":lod 0.0 :object " + Triangle + ":face index 1 2 4 :end", QzTXT::ErrIntegerRange},
  {"EdgePastEnd", Head + ":lod 0.0 :object " + Triangle + ":edges 0 3 :end", QzTXT::ErrIntegerRange},
  {"EdgeHalf", Head + ":lod 0.0 :object " + Triangle + ":edges 0 1.0 :end", QzTXT::ErrExpectInteger},
  {"PercentTooHigh", Head + ":lod 0.0 :object " + Triangle + ":selection \"a\" 1 101 :end", QzTXT::ErrIntegerRange},
  {"WeightTooHigh", Head + ":lod 0.0 :object " + Triangle + ":selection \"a\" 1 1.5 :end", QzTXT::ErrFloatRange},
  {"WeightMissing", Head + ":lod 0.0 :object " + Triangle + ":selection \"a\" 1 \"b\" :end", QzTXT::ErrExpectFloat},
  {"SelectionName", Head + ":lod 0.0 :object " + Triangle + ":selection 1 :end", QzTXT::ErrExpectString},
  {"TextureName", Head + ":lod 0.0 :object " + Triangle + ":face index 1 2 3 texture 5 :end", QzTXT::ErrExpectString},
  {"NormalMissing", Head + ":lod 0.0 :object " + Triangle + ":face index 1 2 3 normal 0.0 1.0 0.0 :end",
   QzTXT::ErrExpectFloat},
  {"UVChannelUnknown", Head + ":lod 0.0 :object uvchannels 0 " + Triangle + ":face index 1 2 3 uv 7 :end",
   QzTXT::ErrIntegerRange},
  {"EndMissing", Head, QzTXT::ErrUnexpectedEnd},
  {"Version15", ":header version 1.5 sharp sg", QzTXT::ErrVersion},
  {"LodAfterObject", Head + ":object " + Triangle + ":lod 0.0 :object " + Triangle + ":end", QzTXT::ErrStructure},
  {"MassesPastPoints", Head + ":lod 0.0 :object " + Triangle + ":mass 1.0 2.0 3.0 4.0 :end", QzTXT::ErrStructure},
};

// The case names become test names, so two equal names or one with a blank or a hyphen would not
// be accepted.
INSTANTIATE_TEST_SUITE_P(Codes, QzTxtErrors, ::testing::ValuesIn(ErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QzTxtReader, MissingFileIsFileOpenError)
{
  CQzTXTImportVx reader;
  LODObject model;
  reader.ImportFile(model, TempFileName("absent.txt").c_str());
  ASSERT_TRUE(reader.Failed());
  EXPECT_EQ(reader.Error(), QzTXT::ErrFileOpen);
}

// Lines and characters count from 1, and the place given is where reading stopped, which lies
// after the wrong item and not at its start.
TEST(QzTxtReader, ErrorTextNamesLineAndCharacterWhereReadingStopped)
{
  Imported empty;
  Import(empty, "");
  EXPECT_EQ(empty.message, "Missing or invalid header section. File format is unknown at line 1 character 1");

  Imported word;
  Import(word, "version 1.0");
  // The word fills characters 1 to 7 and the blank is 8, so reading stands at 9, where the number
  // begins.
  EXPECT_EQ(word.message, "Missing or invalid header section. File format is unknown at line 1 character 9");

  Imported hello;
  Import(hello, "hello");
  EXPECT_EQ(hello.message, "Missing or invalid header section. File format is unknown at line 1 character 6");

  Imported corner;
  Import(corner, Head + ":lod 0.0 :object\r\n" + Triangle + ":face\r\nindex 1 20 3\r\n:end");
  EXPECT_EQ(corner.message, "Integer out of range at line 5 character 11");
}

// Eight bytes hold the seven letters of "Missing" and the terminator. The buffer is filled with
// 'x' first, so a zero found at its end must have been written by FormatError.
TEST(QzTxtReader, FormatErrorAlwaysTerminates)
{
  Imported result;
  Import(result, "");
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  result.reader.FormatError(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "Missing");
}

// The mixed case covers the sections, the words inside the header and the closing word.
TEST(QzTxtReader, WordsMatchWithoutCase)
{
  Imported result;
  Import(result, ":HEADER Version 1.0 SHARP Edges :Lod 0.0 :OBJECT " + Triangle + ":END");
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  EXPECT_EQ(result.model.Level(0)->NPoints(), 3);
}

// Five corners become a quad of corners 0 to 3 and a triangle of 0, 3 and 4, both starting at the
// first corner. The five normals and UVs are all different, so a corner that took its neighbour's
// value would show.
TEST(QzTxtReader, PolygonBecomesFanSharingNormalsAndUVs)
{
  Imported result;
  Import(result, Head + ":lod 1.0 :object :points 0.0 0.0 0.0 1000.0 0.0 0.0 2000.0 0.0 1000.0 1000.0 0.0 2000.0 "
                        "0.0 0.0 1000.0 :face index 1 2 3 4 5 "
                        "normal 0.0 1.0 0.0 0.0 2.0 0.0 0.0 3.0 0.0 0.0 4.0 0.0 0.0 5.0 0.0 "
                        "uv 0.0 0.0 0.1 0.0 0.2 0.0 0.3 0.0 0.4 0.0 :end");
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  ASSERT_EQ(result.model.NLevels(), 1);
  ObjectData &level = *result.model.Level(0);
  ASSERT_EQ(level.NFaces(), 2);
  FaceT quad(&level, 0), triangle(&level, 1);
  ASSERT_EQ(quad.N(), 4);
  ASSERT_EQ(triangle.N(), 3);
  // The file's indices 1 to 5 are points 0 to 4 in the level.
  const int32_t quadPoints[] = {0, 1, 2, 3}, trianglePoints[] = {0, 3, 4};
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(quad.GetPoint(k), quadPoints[k]);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(triangle.GetPoint(k), trianglePoints[k]);
  // Normals (file y is model z) and UVs follow the corners; the shared corner keeps its index.
  EXPECT_EQ(level.Normal(quad.GetNormal(3)).z, 4.0f);
  // The index itself is compared, not just the vector, so a second copy of the same normal would
  // fail here.
  EXPECT_EQ(triangle.GetNormal(1), quad.GetNormal(3));
  EXPECT_EQ(level.Normal(triangle.GetNormal(0)).z, 1.0f);
  EXPECT_EQ(level.Normal(triangle.GetNormal(2)).z, 5.0f);
  // Corner 1 of the triangle is corner 3 of the polygon, which has the fourth UV pair and so u
  // 0.3.
  EXPECT_FLOAT_EQ(triangle.GetU(1), 0.3f);
  EXPECT_FLOAT_EQ(triangle.GetU(2), 0.4f);
  // V is turned over on reading: the file's 0 becomes 1 - 0 = 1.
  EXPECT_FLOAT_EQ(quad.GetV(0), 1.0f);
  // Positions: thousandths, file (a, b, c) is model (a, c, b).
  EXPECT_FLOAT_EQ(level.Point(2).y, 1.0f);
  // The third point is written 2000, 0, 1000, which gives x 2, y 1 and z 0.
  EXPECT_FLOAT_EQ(level.Point(2).x, 2.0f);
}

// A set named under "uvchannels" keeps its id whatever its sign, and the faces' "uv" finds it.
TEST(QzTxtReader, UVChannelsKeepTheirOwnIds)
{
  Imported result;
  Import(result, Head + ":lod 0.0 :object uvchannels -1 3 -7 " + Triangle +
                   ":face index 1 2 3 uv -1 0.1 0.0 0.2 0.0 0.3 0.0 uv -7 0.5 0.25 0.6 0.25 0.7 0.25 :end");
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  ObjectData &level = *result.model.Level(0);
  // Set 3 is named in the list but used by no face, and it must exist all the same.
  for (int32_t id : {-1, 3, -7}) EXPECT_NE(level.GetUVSet(id), nullptr) << id;
  EXPECT_EQ(level.GetUVSet(1), nullptr) << "no set took the first free id";
  ASSERT_EQ(level.NFaces(), 1);
  const UVSet *first = level.GetUVSet(-1);
  const UVSet *last = level.GetUVSet(-7);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  // The first argument is the corner and the second the face, so this is the third pair of the "uv
  // -1" block.
  EXPECT_FLOAT_EQ(first->GetUV(2, 0).u, 0.3f);
  EXPECT_FLOAT_EQ(last->GetUV(1, 0).u, 0.6f);
  // The file's v of 0.25 is turned over to 1 - 0.25 = 0.75, in an extra set just as in the first
  // one.
  EXPECT_FLOAT_EQ(last->GetUV(1, 0).v, 0.75f);
}

// Reads the same "sg 6" under both kinds of header. Index base 0 applies to the face and to the
// selection, so the selection names points 0 and 1.
TEST(QzTxtReader, SelectionWeightsAndSharpKinds)
{
  Imported result;
  Import(result, ":header version 1.0 sharp sg index-base 0 :lod 0.0 :object " + Triangle +
                   ":face index 0 1 2 sg 6 :selection \"s\" 0 0.5 1 50 :edges 0 1 :end");
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  ObjectData &level = *result.model.Level(0);
  const NamedSelection *named = level.GetNamedSelByName("s");
  ASSERT_NE(named, nullptr);
  // One weight is written 0.5 and the other 50 percent. Both are half of 255, which is 127.5 and
  // rounds up to 128.
  EXPECT_EQ(named->PointWeight(0), 128);
  EXPECT_EQ(named->PointWeight(1), 128);
  EXPECT_EQ(named->PointWeight(2), 0);
  EXPECT_EQ(level.Face(0).flags, 0u) << "under sg the masks do not stay as flags";
  EXPECT_GE(level.FindSharpEdge(0, 1), 0) << "edges are 0-based whatever the index base";

  Imported edges;
  Import(edges, Head + ":lod 0.0 :object " + Triangle + ":face index 1 2 3 sg 6 :end");
  ASSERT_FALSE(edges.reader.Failed()) << edges.message;
  // Under "sharp edges" the group mask is not used for smoothing and stays in the face's flags as
  // written.
  EXPECT_EQ(edges.model.Level(0)->Face(0).flags, 6u);
}

// Both objects hold the same triangle at the same place, so 6 points also shows that merging does
// not join points that coincide.
TEST(QzTxtReader, NamedObjectsMergeIntoOneLevel)
{
  Imported result;
  Import(result, Head + ":lod 0.0 :object \"a\" " + Triangle + ":object " + Triangle + ":end");
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  ObjectData &level = *result.model.Level(0);
  EXPECT_EQ(level.NPoints(), 6);
  // The unnamed second object takes the name in force; the merge joins it to the first.
  const NamedSelection *named = level.GetNamedSelByName("a");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->NPoints(), 6);
}

// The file brings 34 levels with resolutions 1 to 34 to a model that already has an empty one. The
// last ":lod 2.0" names a resolution already there, so it needs no free place even though the
// stack is full.
TEST(QzTxtReader, LevelsReplaceInsertAndTheInitialEmptyLevelGoes)
{
  Imported result;
  std::string text = Head;
  for (int32_t i = 0; i < 34; ++i) text += ":lod " + std::to_string(i + 1) + ".0 :object " + Triangle;
  text += ":lod 2.0 :object :points 5000.0 0.0 0.0 :end";
  Import(result, text);
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  // Level 0 and 31 of the file's filled the stack; then the empty level 0 gave way.
  EXPECT_EQ(result.model.NLevels(), LODObject::MaxLevels - 1);
  EXPECT_EQ(result.model.Resolution(0), 1.0f);
  EXPECT_EQ(result.model.Level(1)->NPoints(), 1) << "a known resolution replaces the level";
  // The empty level still held its place while the file was read, so only 31 of the 34 levels
  // fitted and 3 were dropped.
  EXPECT_EQ(result.reader.DroppedLevels(), 3);
}

// Without ":lod" and ":object" the sections go to the level the model starts with. The faces are
// written with texture "b" first, so finding "a" at face 0 shows the sorting.
TEST(QzTxtReader, TopLevelPointsGoIntoTheActiveLevel)
{
  Imported result;
  Import(result, Head + Triangle + ":face index 1 2 3 texture \"b\" :face index 1 2 3 texture \"a\" :end");
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  ObjectData &level = *result.model.Level(0);
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_STREQ(level.Face(0).texture.Data(), "a") << "faces sorted by texture";
}

// A model with what each mode carries: quads and a triangle, textures and materials, UVs,
// sharp edges that a smoothing group can hold, named selections and a geometry level
// with masses.
LODObject MakeModel()
{
  LODObject model(0);
  ObjectData &level = *model.Level(0);
  MakeCube(level);
  // Halving gives coordinates that are not whole numbers of units, so the factor of 1000 between
  // model and file is tried on fractions too.
  for (int32_t i = 0; i < level.NPoints(); ++i) level.Point(i).SetPosition(level.Point(i).Position() * 0.5f);
  int32_t apex = AddPoint(level, 0.25f, 1.5f, 0.25f);
  AddFace(level, {2, 6, apex});
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    // Textures change after face 2 while materials alternate, so neighbouring faces differ in one
    // or both, and a value carried over from the face before would be noticed.
    face.SetTexture(RString(f < 3 ? "tex\\a.paa" : "tex\\b.paa"));
    if (f % 2) face.SetMaterial(RString("mat\\m.rvmat"));
    for (int32_t k = 0; k < face.N(); ++k) face.SetUV(k, 0.25f * float(k), 0.5f);
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    // Only the edges of the six cube faces are made sharp. The triangle is face 6, and the two
    // edges that run to its apex stay smooth.
    for (int32_t k = 0; k < face.n; ++k)
      if (f < 6) level.AddSharpEdge(face.vs[k].point, face.vs[(k + 1) % face.n].point);
  }
  // One full and one partial weight: 128 must survive being written to the file and scaled back to
  // a byte.
  level.GetSelection()->SetPointWeight(0, 255);
  level.GetSelection()->SetPointWeight(3, 128);
  level.SaveNamedSel("part");
  // Saving takes the current selection, so without this clearing "empty" would hold the same
  // points as "part".
  level.ClearSelection();
  level.SaveNamedSel("empty");
  // This comes after the last face and sharp edge, so that the normals belong to the finished
  // shape.
  level.RecalcNormals();

  ObjectData geometry;
  MakeCube(geometry);
  geometry.Mass().Validate();
  // The masses run from 1.5 to 8.5, a different one for each point, so masses in the wrong order
  // cannot pass.
  for (int32_t i = 0; i < geometry.NPoints(); ++i) geometry.Mass()[i] = 1.5f + float(i);
  model.AddLevel(geometry, LODObject::GeometryResolution);
  return model;
}

// The order in which edges are stored may change on the way through a file. Sorting both lists
// lets them be compared as sets.
std::vector<SharpEdge> SortedEdges(const ObjectData &level)
{
  std::vector<SharpEdge> edges;
  for (int32_t i = 0; i < level.NSharpEdges(); ++i) edges.push_back(level.GetSharpEdge(i));
  std::sort(edges.begin(), edges.end());
  return edges;
}

class QzTxtRoundTrip : public ::testing::TestWithParam<int32_t>
{
};

// Points, faces and corners are compared index by index, so writing and reading must keep their
// order as well as their values.
TEST_P(QzTxtRoundTrip, ModelReadsBackAsWritten)
{
  int32_t mode = GetParam();
  LODObject model = MakeModel();
  std::string path = TestFolder("qztxt") + "/model.txt";
  ASSERT_EQ(QzTXTExport(mode, path.c_str(), model), 1);

  Imported result;
  // With sorting on, the reader could reorder the faces by texture, and face f of one model would
  // no longer match face f of the other.
  result.reader.SetSortFaces(false);
  result.reader.ImportFile(result.model, path.c_str());
  char buffer[512] = {};
  if (result.reader.Failed()) result.reader.FormatError(buffer, sizeof(buffer));
  ASSERT_FALSE(result.reader.Failed()) << buffer;

  ASSERT_EQ(result.model.NLevels(), model.NLevels());
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.model.Resolution(i), model.Resolution(i));
    const ObjectData &a = *model.Level(i), &b = *result.model.Level(i);
    ASSERT_EQ(a.NPoints(), b.NPoints());
    for (int32_t p = 0; p < a.NPoints(); ++p)
      for (int32_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(a.Point(p)[c], b.Point(p)[c]) << p;
    ASSERT_EQ(a.NFaces(), b.NFaces());
    for (int32_t f = 0; f < a.NFaces(); ++f)
    {
      // FaceT wants a level it may change, so the const is cast away, but here the faces are only
      // read.
      FaceT fa(const_cast<ObjectData *>(&a), f), fb(const_cast<ObjectData *>(&b), f);
      ASSERT_EQ(fa.N(), fb.N());
      EXPECT_EQ(fa.GetTexture(), fb.GetTexture());
      EXPECT_EQ(fa.GetMaterial(), fb.GetMaterial());
      for (int32_t k = 0; k < fa.N(); ++k)
      {
        EXPECT_EQ(fa.GetPoint(k), fb.GetPoint(k));
        EXPECT_FLOAT_EQ(fa.GetU(k), fb.GetU(k));
        EXPECT_FLOAT_EQ(fa.GetV(k), fb.GetV(k));
      }
    }
    EXPECT_TRUE(SortedEdges(a) == SortedEdges(b)) << a.NSharpEdges() << " vs " << b.NSharpEdges();
    // An empty named selection is written, but merging the read object into its level
    // keeps only selections that hold something.
    for (const char *name : {"part"})
    {
      const NamedSelection *sa = const_cast<ObjectData &>(a).GetNamedSelByName(name);
      const NamedSelection *sb = const_cast<ObjectData &>(b).GetNamedSelByName(name);
      // Both must have the selection or both must lack it. In the level where neither has it there
      // is nothing to compare, and the loop goes on.
      ASSERT_EQ(sa == nullptr, sb == nullptr) << name;
      if (!sa) continue;
      for (int32_t p = 0; p < a.NPoints(); ++p) EXPECT_EQ(sa->PointWeight(p), sb->PointWeight(p)) << name << p;
    }
    // A level without masses has an empty list, so its loop does nothing. The values are halves,
    // which a float holds exactly, so they are compared without tolerance.
    for (int32_t p = 0; p < a.Mass().Size() && p < a.NPoints(); ++p) EXPECT_EQ(a.Mass()[p], b.Mass()[p]);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, QzTxtRoundTrip, ::testing::Values(1, 2, 3));

// Pins down the output byte by byte: items end in a blank and a CRLF, while the closing ":end "
// has no line end. The model's (0, 1, 0) is written 0.0 0.0 1000.0, corners count from 1, and the
// face without a texture gets no texture item.
TEST(QzTxtWriter, TriangleInSmoothGroupModeIsWrittenItemByItem)
{
  LODObject model(0);
  ObjectData &level = *model.Level(0);
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 0, 1, 0);
  AddFace(level, {0, 1, 2});
  EXPECT_EQ(QzTXT::WriteText(QzTXT::ModeSmoothGroups, model),
            ":header \r\nversion 1.0 \r\nsharp sg \r\n\r\n:lod 0.0 \r\n:object \r\n:points \r\n0.0 0.0 0.0 \r\n"
            "1000.0 0.0 0.0 \r\n0.0 0.0 1000.0 \r\n\r\n:face \r\nindex 1 2 3 \r\nsg 1 \r\n\r\n\r\n:end ");
}

// A mode of 7 still writes a header, but "sharp" is followed directly by ":lod". The reader wants
// a kind at that place and stops there.
TEST(QzTxtWriter, OtherModeWritesSharpWithoutKindAndIsRefused)
{
  LODObject model(0);
  std::string text = QzTXT::WriteText(7, model);
  EXPECT_EQ(text.rfind(":header \r\nversion 1.0 \r\nsharp :lod", 0), 0u) << text;
  Imported result;
  Import(result, text);
  EXPECT_EQ(result.reader.Error(), QzTXT::ErrExpectSharpKind);
}

// The one normal matches no particular face. A writer that recalculated normals in the model
// itself would change the count.
TEST(QzTxtWriter, NormalsModeLeavesTheModelAlone)
{
  LODObject model(0);
  ObjectData &level = *model.Level(0);
  MakeCube(level);
  level.AddNormal(Vector3P(0, 0, 1));
  QzTXT::WriteText(QzTXT::ModeNormals, model);
  EXPECT_EQ(level.NNormals(), 1);
}

// The reader refuses a face of two corners, so writing this one would make the whole file
// unreadable. Its points are still written.
TEST(QzTxtWriter, FacesOfFewerThanThreeCornersAreLeftOut)
{
  LODObject model(0);
  ObjectData &level = *model.Level(0);
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddFace(level, {0, 1});
  Imported result;
  Import(result, QzTXT::WriteText(QzTXT::ModeEdgeList, model));
  ASSERT_FALSE(result.reader.Failed()) << result.message;
  EXPECT_EQ(result.model.Level(0)->NFaces(), 0);
  EXPECT_EQ(result.model.Level(0)->NPoints(), 2);
}

// The folder in the path does not exist, so the file cannot be created. The failure comes back as
// 0, where a finished export gives 1.
TEST(QzTxtWriter, UnwritablePathGivesZero)
{
  LODObject model(0);
  EXPECT_EQ(QzTXTExport(2, (TempFileName("none") + "\\missing\\x.txt").c_str(), model), 0);
}
} // namespace

// The bar counts the points and faces of every level; each level is one step of its own
// size, so a big level moves the bar more than a small one.
TEST(QzTxtWriter, TheProgressStepsLevelByLevelByTheirPointsAndFaces)
{
  LODObject model(0);
  MakeCube(*model.Level(0));
  ObjectData small;
  AddPoint(small, 0, 0, 0);
  ASSERT_GE(model.AddLevel(small, 1.0f), 0);
  // Notes the fraction at each refresh. The object is not passed to WriteText, but it has to exist
  // before the call to see the steps.
  struct Seen : StoppingProgress
  {
    std::vector<float> fractions;
    void Refresh() override
    {
      StoppingProgress::Refresh();
      fractions.push_back(GetProgress());
    }
  } progress;
  QzTXT::WriteText(QzTXT::ModeEdgeList, model);
  // 8 points and 6 faces, then 1 point: the second level starts at 14 of 15.
  ASSERT_EQ(progress.fractions.size(), 3u);
  EXPECT_FLOAT_EQ(progress.fractions[0], 0.0f);
  EXPECT_FLOAT_EQ(progress.fractions[1], 0.0f);
  // The cube's 8 points and 6 faces are done and the single point is left, so the bar stands at
  // about 0.933. Equal steps for both levels would give 0.5.
  EXPECT_FLOAT_EQ(progress.fractions[2], 14.0f / 15.0f);
}
