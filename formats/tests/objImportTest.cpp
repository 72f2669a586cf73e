// OBJ import: numbers, references, polygons, groups, textures and the options.
#include "formats/objImport.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// Checks the OBJ reader through the level it builds, its result code and the count of lines it
// reports. Read does the whole reading in its constructor and owns the reader, so a level taken
// from it by reference lives only as long as that object. The tests feed short texts and compare
// faces, points, selections and textures. Where a text can come in several forms, as a file, with
// vertex colours or in another encoding, the test reads both forms and compares the two levels.
struct Read
{
  COBJFileImport reader;
  int32_t result = 0;
  int32_t lines = -1;
  Read(const std::string &text, const ObjImportOptions &options = ObjImportOptions()) : reader(options)
  {
    result = reader.Read(text.data(), text.size(), &lines);
  }
  ObjectData &Level() { return reader.Level(); }
};

const std::string Square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

struct ObjErrorCase
{
  // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
  // underscores and wants no name twice.
  const char *name;
  std::string text;
  int32_t code;
  // The line that failed, the first being 1.
  int32_t line;
};

class ObjErrors : public ::testing::TestWithParam<ObjErrorCase>
{
};

TEST_P(ObjErrors, FailsWithCodeAndTheLineThatFailed)
{
  Read read(GetParam().text);
  EXPECT_EQ(read.result, GetParam().code) << COBJFileImport::ErrorText(read.result);
  EXPECT_EQ(read.lines, GetParam().line);
}

const ObjErrorCase ObjErrorCases[] = {
  {"NotAnInteger", Square + "f 1 x 3\n", COBJFileImport::ExpectInteger, 5},
  {"VertexZero", Square + "f 0 1 2\n", COBJFileImport::PointOutOfRange, 5},
  {"VertexNegative", Square + "f -1 -2 -3\n", COBJFileImport::PointOutOfRange, 5},
  {"VertexPastEnd", Square + "f 1 2 5\n", COBJFileImport::PointOutOfRange, 5},
  {"TexturePastEnd", Square + "vt 0 0\nf 1/1 2/2 3/1\n", COBJFileImport::TextureOutOfRange, 6},
  {"NormalPastEnd", Square + "vn 0 0 1\nf 1//1 2//2 3//1\n", COBJFileImport::NormalOutOfRange, 6},
  {"TooManyCorners", Square + "f " + [] {
     std::string refs;
     // 257 corners are one more than MaxCorners. All name vertex 1, which exists, so the count is
     // the only thing wrong.
     for (int32_t i = 0; i < 257; ++i) refs += "1 ";
     return refs;
   }() + "\n", COBJFileImport::TooManyCorners, 5},
  {"ExtraOnVertex", "v 1 2 3 x\n", COBJFileImport::ExtraCharacters, 1},
  {"FiveValuesAfterAVertex", "v 1 2 3 0.5 0.5 0.5 1 0\n", COBJFileImport::ExtraCharacters, 1},
  {"WordAfterAVertexColour", "v 1 2 3 0.5 0.5 0.5 red\n", COBJFileImport::ExtraCharacters, 1},
  {"BadFloat", "v 1 x 3\n", COBJFileImport::ReadError, 1},
  {"InfinityIsNotANumber", "v inf 0 0\n", COBJFileImport::ReadError, 1},
};

INSTANTIATE_TEST_SUITE_P(Codes, ObjErrors, ::testing::ValuesIn(ObjErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ObjImport, ErrorTextsAndTheLastLineWithoutLineEnd)
{
  // The code stands as a plain number, so giving the constants other values shows up here.
  EXPECT_STREQ(COBJFileImport::ErrorText(-3), "File integrity error: point's reference is out of range");
  EXPECT_STREQ(COBJFileImport::ErrorText(-9), "Undetermined error");
  // The message of a face above the corner limit names the limit the reader has.
  EXPECT_STREQ(COBJFileImport::ErrorText(COBJFileImport::TooManyCorners),
               "Extra characters on line (maybe more vertices on face, than supported - 256)");
  EXPECT_EQ(COBJFileImport::MaxCorners, 256);
  // A file's last line needs no line end.
  Read read(Square + "f 1 2 3");
  EXPECT_EQ(read.result, 0);
  // The four lines of Square and the face line, which counts although no line end follows it.
  EXPECT_EQ(read.lines, 5);
  EXPECT_EQ(read.Level().NFaces(), 1);
}

TEST(ObjImport, PolygonBecomesFanSharingCornerData)
{
  // The corners 1 to 5 become a quad of the first four and a triangle of corners 1, 4 and 5.
  // Points count from 0 in the level, which gives the triangle 0, 3 and 4.
  Read read("v 0 0 0\nv 1 0 0\nv 2 0 1\nv 1 0 2\nv 0 0 1\nvt 0.5 0.2\nvt 1 1\nvn 0 1 0\nvn 0 0 1\n"
            "f 1/1/1 2/2/2 3/2/2 4/2/2 5/2/2\n");
  ASSERT_EQ(read.result, 0);
  ObjectData &level = read.Level();
  ASSERT_EQ(level.NFaces(), 2);
  FaceT quad(&level, 0), triangle(&level, 1);
  ASSERT_EQ(quad.N(), 4);
  ASSERT_EQ(triangle.N(), 3);
  EXPECT_EQ(triangle.GetPoint(0), 0);
  EXPECT_EQ(triangle.GetPoint(1), 3);
  EXPECT_EQ(triangle.GetPoint(2), 4);
  EXPECT_EQ(triangle.GetNormal(0), quad.GetNormal(0));
  EXPECT_EQ(triangle.GetNormal(0), 0);
  EXPECT_FLOAT_EQ(triangle.GetU(0), 0.5f);
  // V is turned over on reading: 1 - 0.2 = 0.8. U stays as it is.
  EXPECT_FLOAT_EQ(triangle.GetV(0), 0.8f);
}

TEST(ObjImport, MissingNormalsAndUVs)
{
  Read read(Square + "vt 0.25 0.5\nf 1 2 3\nf 1/1 3/1 4/1\n");
  ASSERT_EQ(read.result, 0);
  ObjectData &level = read.Level();
  ASSERT_EQ(level.NFaces(), 2);
  FaceT plain(&level, 0), mapped(&level, 1);
  EXPECT_EQ(plain.GetNormal(0), -1) << "no normal given";
  EXPECT_EQ(plain.GetU(1), 0.0f);
  EXPECT_FLOAT_EQ(mapped.GetU(1), 0.25f);
  // 0.5 turned over is 0.5 again, so this value does not show the flip; the fan test with 0.2
  // does.
  EXPECT_FLOAT_EQ(mapped.GetV(1), 0.5f);
}

TEST(ObjImport, PointsJoinWithinAGroupOnly)
{
  // Points closer than a small tolerance become one: 0.000005 apart still joins, 0.00002 does not.
  Read same("v 0 0 0\nv 0.000005 0 0\n");
  EXPECT_EQ(same.Level().NPoints(), 1);
  Read apart("v 0 0 0\nv 0.00002 0 0\n");
  EXPECT_EQ(apart.Level().NPoints(), 2);
  // The last vertex lies as close to the first as in the joining case, but a new group began in
  // between, so it stays a fourth point.
  Read groups("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng second\nv 0.000005 0 0\n");
  EXPECT_EQ(groups.Level().NPoints(), 4);
}

TEST(ObjImport, GroupsBecomeNamedSelectionsAndMaterialsTextures)
{
  // Both groups are followed by another g line, the last one bare, so each is closed before the
  // text ends.
  Read read("g body\nusemtl wood\n" + Square + "f 1 2 3 4\ng lid\nusemtl  iron \nv 0 0 5\nf 1 2 5\ng\n");
  ASSERT_EQ(read.result, 0);
  ObjectData &level = read.Level();
  ASSERT_EQ(level.NFaces(), 2);
  // "-", the blank after the keyword and the rest after further blanks.
  EXPECT_STREQ(level.Face(0).texture.Data(), "- wood");
  EXPECT_STREQ(level.Face(1).texture.Data(), "- iron");
  const NamedSelection *body = level.GetNamedSelByName("-- body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->NPoints(), 4);
  EXPECT_TRUE(body->FaceSelected(0));
  EXPECT_FALSE(body->FaceSelected(1));
  const NamedSelection *lid = level.GetNamedSelByName("-- lid");
  ASSERT_NE(lid, nullptr);
  // The face of lid also uses vertices 1 and 2, but a selection holds the points declared within
  // its group, here only the one at z = 5.
  EXPECT_EQ(lid->NPoints(), 1);
  EXPECT_TRUE(lid->FaceSelected(1));
}

TEST(ObjImport, ScaleInversionAndAutoSharpEdges)
{
  ObjImportOptions options;
  options.scale = 2;
  options.invertX = true;
  Read read("v 1 1 1\nvn 0 0 1\n", options);
  ASSERT_EQ(read.result, 0);
  EXPECT_EQ(read.Level().Point(0).Position(), Vector3P(-2, 2, 2));
  // The scale applies to normals as well, so they do not keep unit length, and z changes its sign
  // although only x is mirrored.
  EXPECT_EQ(read.Level().Normal(0), Vector3P(0, 0, -2));

  ObjImportOptions sharp;
  sharp.autoSharpAngle = 45;
  // The first quad lies in the plane z = 0 and the second in y = 0. They meet at 90 degrees along
  // the edge of points 0 and 1, above the limit of 45; the outer edges belong to one face each and
  // do not become sharp.
  Read folded("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nf 1 2 3 4\nf 1 5 6 2\n", sharp);
  ASSERT_EQ(folded.result, 0);
  EXPECT_EQ(folded.Level().NSharpEdges(), 1);
  EXPECT_GE(folded.Level().FindSharpEdge(0, 1), 0);
}

TEST(ObjImport, FacesOfOneAndTwoCornersDoNotStopTheReader)
{
  Read read(Square + "f 1\nf 1 2\n");
  ASSERT_EQ(read.result, 0);
  // Such faces are kept and counted, not dropped.
  EXPECT_EQ(read.Level().NFaces(), 2);
}

// A file is read in blocks: lines that cross a block, a line longer than a block, groups
// flushed between blocks and an unfinished last line must give the level the text gives.
TEST(ObjImport, AFileReadsAsItsWholeText)
{
  std::string text = "g first\nusemtl stone\n";
  // Neighbouring vertices are 1 apart in x, far beyond the joining tolerance, so file numbers and
  // point indices keep step.
  for (int i = 0; i < 3000; ++i)
    text += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0.125\nvt 0." + std::to_string(i) + " 0.5\n";
  for (int i = 1; i + 2 <= 3000; ++i)
    text += "f " + std::to_string(i) + "/" + std::to_string(i) + " " + std::to_string(i + 1) + "/1 " + std::to_string(i + 2) + "/2\n";
  // The long comment line is the one that outgrows a block. Vertex 3001 is the one declared just
  // before the face that uses it, and that face has six corners, so it has to be split. The text
  // ends without a line end.
  text += "# " + std::string(150000, 'x') + "\ng second\nv 0 0 9\nf 1 2 3001 4 5 6\ng third\nf 3 2 1";
  const char *name = "objImportBlocks.obj";
  // The second text ends in a reference to vertex 3002, one past the last. Both ways of reading
  // must then stop with the same code and line, and with the same level built up to there.
  for (const std::string &whole : {text, text + "\nf 1 2 3002"})
  {
    {
      // Binary mode keeps the line ends as they are in the string. The inner block closes the
      // stream, so the bytes are on disk before the reader opens the file.
      std::ofstream out(name, std::ios::binary);
      out << whole;
    }
    Read fromText(whole);
    COBJFileImport fromFile;
    int32_t lines = -1;
    EXPECT_EQ(fromFile.ReadFile(name, &lines), fromText.result);
    EXPECT_EQ(lines, fromText.lines);
    ObjectData &a = fromText.Level(), &b = fromFile.Level();
    ASSERT_EQ(b.NPoints(), a.NPoints());
    for (int32_t i = 0; i < a.NPoints(); ++i) ASSERT_EQ(b.Point(i).Position(), a.Point(i).Position()) << i;
    ASSERT_EQ(b.NFaces(), a.NFaces());
    for (int32_t f = 0; f < a.NFaces(); ++f)
    {
      ASSERT_EQ(b.Face(f).n, a.Face(f).n) << f;
      // All four corner slots are compared, so the slot a triangle leaves unused must agree as
      // well.
      for (int32_t k = 0; k < 4; ++k) ASSERT_EQ(b.Face(f).vs[k].point, a.Face(f).vs[k].point) << f;
      ASSERT_STREQ(b.Face(f).texture.Data(), a.Face(f).texture.Data()) << f;
    }
    ASSERT_NE(a.GetActiveUVSet(), nullptr);
    EXPECT_EQ(b.GetActiveUVSet()->Coords().Size(), a.GetActiveUVSet()->Coords().Size());
    for (int32_t i = 0; i < a.GetActiveUVSet()->Coords().Size(); ++i)
      ASSERT_EQ(b.GetActiveUVSet()->Coords()[i], a.GetActiveUVSet()->Coords()[i]) << i;
    for (const char *group : {"-- first", "-- second"})
    {
      ASSERT_NE(a.GetNamedSelByName(group), nullptr) << group;
      ASSERT_NE(b.GetNamedSelByName(group), nullptr) << group;
      EXPECT_EQ(b.GetNamedSelByName(group)->NFaces(), a.GetNamedSelByName(group)->NFaces()) << group;
    }
  }
  std::remove(name);
}

TEST(ObjImport, MissingFileIsNotOpened)
{
  COBJFileImport reader;
  EXPECT_EQ(reader.ReadFile("no\\such\\file.obj"), COBJFileImport::NotOpened);
}
// The level a text gives, point by point and face by face, for comparing two readings.
std::string Describe(ObjectData &level)
{
  std::string out;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    Vector3P p = level.Point(i).Position();
    // std::to_string gives six decimals, so smaller differences do not show in the comparison.
    out += "p " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    out += "f";
    for (int32_t k = 0; k < face.N(); ++k)
      out += " " + std::to_string(face.GetPoint(k)) + "/" + std::to_string(face.GetU(k)) + "," + std::to_string(face.GetV(k));
    out += std::string(" ") + level.Face(f).texture.Data() + "\n";
  }
  // These are the groups of Plain. A missing selection leaves its line out, so its absence shows
  // as a difference.
  for (const char *group : {"-- top", "-- side"})
    if (const NamedSelection *sel = level.GetNamedSelByName(group))
      out += std::string(group) + " " + std::to_string(sel->NPoints()) + " " + std::to_string(sel->NFaces()) + "\n";
  return out;
}

const std::string Plain = "# made by hand\ng top\nusemtl wood\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.25 0.5\n"
                          "f 1/1 2/1 3/1 4/1\ng side\nv 0 0 1\nf 1 2 5\ng\n";

TEST(ObjImport, VertexColoursAreReadAndLeftOut)
{
  Read plain(Plain);
  ASSERT_EQ(plain.result, 0);
  // Three or four values may follow the position, parted by blanks or tabs; five are an error in
  // the table above.
  for (const char *colour : {" 1 0.5 0", " 1 0.5 0 0.25", "\t0.1\t0.2\t0.3 "})
  {
    std::string text;
    for (size_t at = 0, next; at < Plain.size(); at = next + 1)
    {
      // This relies on Plain ending with a line end. Without one, find would give npos, next + 1
      // would wrap to 0 and the loop would start over for ever.
      next = Plain.find('\n', at);
      std::string line = Plain.substr(at, next - at);
      // The blank in the compared prefix keeps vt lines from getting a colour.
      text += line + (line.compare(0, 2, "v ") == 0 ? colour : "") + "\n";
    }
    Read coloured(text);
    EXPECT_EQ(coloured.result, 0) << COBJFileImport::ErrorText(coloured.result) << " with colour" << colour;
    EXPECT_EQ(coloured.lines, plain.lines);
    EXPECT_EQ(Describe(coloured.Level()), Describe(plain.Level())) << "with colour" << colour;
  }
}

// The text as UTF-16 code units, little- or big-endian, with or without the mark.
std::string Utf16(const std::u16string &text, bool big, bool mark)
{
  std::string out;
  for (char16_t c : (mark ? u"\uFEFF" : u"") + text)
  {
    char low = char(c & 0xFF), high = char(c >> 8);
    // The braces build a string of exactly two bytes, so a zero byte is kept: 'v' becomes 76 00
    // little-endian and 00 76 big-endian.
    out += big ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

TEST(ObjImport, UnicodeTextReadsAsTheSameTextInUtf8)
{
  // Widening character by character is right only because Plain is pure ASCII.
  std::u16string wide(Plain.begin(), Plain.end());
  // A name outside ASCII, and one outside the basic plane, keep their characters.
  wide += u"usemtl bois\u00E9\U0001F332\nf 3 2 1\n";
  // U+1F332 is the pair D83C DF32 in UTF-16 and the four bytes F0 9F 8C B2 here, so the reader has
  // to join both halves before it writes UTF-8.
  std::string utf8 = Plain + "usemtl bois\xC3\xA9\xF0\x9F\x8C\xB2\nf 3 2 1\n";
  Read expected(utf8);
  ASSERT_EQ(expected.result, 0);
  ASSERT_EQ(expected.Level().NFaces(), 3);
  struct Case
  {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"UTF-16 little-endian with its mark", Utf16(wide, false, true)},
      {"UTF-16 big-endian with its mark", Utf16(wide, true, true)},
      {"UTF-16 little-endian without a mark", Utf16(wide, false, false)},
      {"UTF-16 big-endian without a mark", Utf16(wide, true, false)},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
  };
  const char *name = "objImportUnicode.obj";
  for (const Case &c : cases)
  {
    Read fromText(c.bytes);
    EXPECT_EQ(fromText.result, 0) << c.what;
    EXPECT_EQ(fromText.lines, expected.lines) << c.what;
    EXPECT_EQ(Describe(fromText.Level()), Describe(expected.Level())) << c.what;
    // Checked against the bytes themselves, since the comparison of two readings would also hold
    // if both spoiled the name in the same way.
    EXPECT_STREQ(fromText.Level().Face(2).texture.Data(), "- bois\xC3\xA9\xF0\x9F\x8C\xB2") << c.what;
    {
      std::ofstream out(name, std::ios::binary);
      out << c.bytes;
    }
    COBJFileImport fromFile;
    int32_t lines = -1;
    EXPECT_EQ(fromFile.ReadFile(name, &lines), 0) << c.what;
    // Lines are counted in the decoded text, so the count does not depend on the encoding.
    EXPECT_EQ(lines, expected.lines) << c.what;
    EXPECT_EQ(Describe(fromFile.Level()), Describe(expected.Level())) << c.what;
  }
  std::remove(name);
  // An unpaired half of a surrogate pair stands as U+FFFD.
  Read lone(Utf16(u"usemtl a\xD800" u"b\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false, true));
  ASSERT_EQ(lone.result, 0);
  // The literal is split because b is a hexadecimal digit and would otherwise be taken into the
  // escape before it.
  EXPECT_STREQ(lone.Level().Face(0).texture.Data(), "- a\xEF\xBF\xBD" "b");
}
} // namespace
