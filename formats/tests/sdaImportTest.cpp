// Surface-data import: the header and its objects, markers, scale, field range, missing
// values, marker faces and the object limit.
#include "formats/sdaImport.hpp"
#include "model/objectData.hpp"

#include "motionTestSupport.hpp"
#include "base/tests/support/stoppingProgress.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using MotionTest::ExpectNear;
using MotionTest::Replace;
// Two objects, A and B, three fields at times 0, 0.5 and 1.
const std::string Take = "Field\tTime\tA:X\tA:Y\tA:Z\tB:X\tB:Y\tB:Z\n"
                         "1\t0\t0.25\t0\t0\t0\t0\t0\n"
                         "2\t0.5\t0\t0.5\t0\t1\t0\t0\n"
                         "3\t1\t0\t0\t0.75\tx\t0\t0\n";

// At 1:1 the imported positions equal the numbers in the text, so expected values can be read
// straight from it. Tests that need another scale change only masterScale.
SdaImportOptions OneToOne()
{
  SdaImportOptions options;
  options.masterScale = "1:1";
  return options;
}

// Runs the whole import in its constructor and keeps the level, the report and the result code for
// the checks. Anything that must watch the import has to exist before this object does.
struct SdaImport
{
  ObjectData level;
  SdaImportReport report;
  int32_t result;
  explicit SdaImport(const std::string &text, const SdaImportOptions &options = OneToOne())
  {
    result = ImportSDA(level, text.data(), text.size(), options, &report);
  }
  // Field n of the text lands in phase n, because phase 0 holds the rest position. The phase must
  // exist, as the pointer is used unchecked.
  Vector3P At(int32_t phase, int32_t point) const { return (*level.GetAnimation(phase))[point]; }
};


TEST(SdaImport, HeaderNamesObjectsColumnByColumn)
{
  SdaHeader header;
  ASSERT_EQ(ReadSdaHeader(Take.data(), Take.size(), header), 0);
  EXPECT_EQ(header.separator, '\t');
  ASSERT_EQ(header.objects.size(), 2u);
  EXPECT_EQ(header.objects[0], "A");
  EXPECT_EQ(header.objects[1], "B");
  // Field and Time are not counted among the columns, so index 4 is the fifth marker column, B:Y,
  // and its object is number 1.
  ASSERT_EQ(header.columns.size(), 6u);
  EXPECT_EQ(header.columns[4].component, "Y");
  EXPECT_EQ(header.columns[4].object, 1);
  // In turn: a wrong first word, a wrong second word, no text at all, and a header that ends after
  // its first word.
  for (const char *bad : {"Fields\tTime\tA:X\n", "Field\tTme\tA:X\n", "", "Field"})
    EXPECT_EQ(ReadSdaHeader(bad, std::strlen(bad), header), -1) << bad;
}

TEST(SdaImport, MarkersMoveWithYAndZExchanged)
{
  // Must be created before the import, which runs and reports its progress inside the next line.
  StoppingProgress progress;
  SdaImport take(Take);
  EXPECT_TRUE(progress.Showed("Loading frame 1"));
  EXPECT_TRUE(progress.Showed("Loading frame 3"));
  ASSERT_EQ(take.result, 0);
  ASSERT_EQ(take.level.NPoints(), 2);
  ASSERT_NE(take.level.GetNamedSelByName("A"), nullptr);
  EXPECT_TRUE(take.level.GetNamedSelByName("B")->PointSelected(1));
  // Three fields and the rest phase. The rest phase stands at -0.5, ahead of the first field's
  // time 0, so it sorts first.
  ASSERT_EQ(take.level.NAnimations(), 4);
  EXPECT_FLOAT_EQ(take.level.GetAnimation(0)->GetTime(), -0.5f);
  EXPECT_FLOAT_EQ(take.level.GetAnimation(2)->GetTime(), 0.5f);
  ExpectNear(take.At(0, 0), Vector3P(0, 0, 0), "rest");
  ExpectNear(take.At(1, 0), Vector3P(0.25f, 0, 0), "x");
  // Field 2 holds A at (0, 0.5, 0) in the file's order; exchanging y and z makes it (0, 0, 0.5).
  ExpectNear(take.At(2, 0), Vector3P(0, 0, 0.5f), "the file's y is z");
  ExpectNear(take.At(3, 0), Vector3P(0, 0.75f, 0), "the file's z is y");
  ExpectNear(take.At(2, 1), Vector3P(1, 0, 0), "B in field 2");
  // The x in B:X is text and not a number, so the last known place is kept. That differs from an
  // empty field, which reads as 0.
  ExpectNear(take.At(3, 1), Vector3P(1, 0, 0), "B had no number in field 3: it keeps field 2's place");
  EXPECT_EQ(take.report.fieldsImported, 3);
  EXPECT_TRUE(take.report.warning.empty());
}

TEST(SdaImport, MasterScaleRangeAndEmptyFields)
{
  {
    SdaImportOptions options = OneToOne();
    options.masterScale = "1000:1";
    SdaImport take(Take, options);
    // 0.25 * 1000 / 1 = 250; the reverse scale below divides, giving 0.00025.
    EXPECT_NEAR(take.At(1, 0).x, 250, 1e-3f);
  }
  {
    SdaImportOptions options = OneToOne();
    options.masterScale = "1:1000";
    SdaImport take(Take, options);
    EXPECT_NEAR(take.At(1, 0).x, 0.00025f, 1e-9f);
  }
  // A divisor left out counts as 1, so the scale is 10 / 1.
  EXPECT_FLOAT_EQ(SdaMasterScale("10:"), 10);
  EXPECT_FLOAT_EQ(SdaMasterScale("3:0"), 3) << "a zero divisor counts as 1";
  {
    SdaImportOptions options = OneToOne();
    options.maxField = 2;
    SdaImport take(Take, options);
    // The upper bound is inclusive: fields 1 and 2 are taken, and the rest phase makes three.
    EXPECT_EQ(take.level.NAnimations(), 3) << "field 3 is above Max";
    // maxField is still 2, so the range is now the single field 2.
    options.minField = 2;
    SdaImport later(Take, options);
    EXPECT_EQ(later.report.fieldsImported, 1);
  }
  {
    // The two tabs after the time leave A:X empty. Y = 1 and Z = 2 then change places, giving (0,
    // 2, 1).
    SdaImport take("Field\tTime\tA:X\tA:Y\tA:Z\n1\t0\t\t1\t2\n");
    EXPECT_EQ(take.report.warning, "Some selections contain empty fields. These fields will be interpreted as zero (0.000)");
    ExpectNear(take.At(1, 0), Vector3P(0, 2, 1), "an empty field reads as 0");
  }
}

TEST(SdaImport, BoxesAndMarkerFaces)
{
  // Four markers at the origin and one unit along each axis, the corners of a tetrahedron.
  std::string take = "Field\tTime\tA:X\tA:Y\tA:Z\tB:X\tB:Y\tB:Z\tC:X\tC:Y\tC:Z\tD:X\tD:Y\tD:Z\n"
                      "1\t0\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\n";
  {
    SdaImportOptions options = OneToOne();
    options.kind = SdaImportOptions::Boxes;
    options.boxSize = 2;
    SdaImport boxes(take, options);
    // Each marker becomes a box of 8 points and 6 faces, so four markers give 32 and 24. Point 8
    // is the first corner of the second box, at (-1, -1, -1) before B's move.
    EXPECT_EQ(boxes.level.NPoints(), 32);
    EXPECT_EQ(boxes.level.NFaces(), 24);
    ExpectNear(boxes.At(1, 8), Vector3P(0, -1, -1), "B's box corner moved by (1, 0, 0)");
  }
  {
    SdaImportOptions options = OneToOne();
    options.letters = {"A", "A", "A"};
    SdaImport three(take, options);
    EXPECT_EQ(three.level.NFaces(), 1) << "three rows sharing a letter make a triangle";
    // Letters go to the markers row by row. The fourth row's B stands in no other row and adds no
    // face, so the four faces all come from A.
    options.letters = {"A", "A", "A", "AB"};
    SdaImport four(take, options);
    EXPECT_EQ(four.level.NFaces(), 4) << "four make a closed shape";
  }
}

TEST(SdaImport, OtherMarkersAreTheChosenPrimitiveAndNoneWithoutAChoice)
{
  std::string take = "Field\tTime\tA:X\tA:Y\tA:Z\tB:X\tB:Y\tB:Z\n"
                     "1\t0\t0\t0\t0\t1\t0\t0\n";
  SdaImportOptions options = OneToOne();
  options.kind = SdaImportOptions::Other;
  SdaImport none(take, options);
  EXPECT_EQ(none.level.NPoints(), 0) << "no primitive chosen";
  options.primitive.kind = PrimitiveCylinder;
  options.primitive.segmentsX = 6;
  options.primitive.segmentsZ = 2;
  SdaImport cylinders(take, options);
  // Two segments along the axis need three rings of 6 points, 18 for each cylinder. The sides take
  // 6 * 2 = 12 faces, and the remaining 2 * 2 close the two ends. Point 18 is therefore B's first.
  EXPECT_EQ(cylinders.level.NPoints(), 2 * 18);
  EXPECT_EQ(cylinders.level.NFaces(), 2 * (2 * 2 + 12));
  ExpectNear(cylinders.At(1, 18), Vector3P(2, 0, -0.5f), "B's first ring point moved by (1, 0, 0)");
}

TEST(SdaImport, NewPrimitiveTakesTheNextLetterNoRowHoldsAndDeleteRemovesItEverywhere)
{
  // Each string lists the letters one row holds, and selected gives row indices from 0. The letter
  // next is both read and updated by the call.
  struct Case
  {
    std::vector<std::string> letters;
    std::vector<int32_t> selected;
    char next;
    bool added;
    std::vector<std::string> after;
    char nextAfter;
  };
  // The new letter goes in front. In the second case A is held by row 0, so B is used and "A"
  // becomes "BA". In the third, B moves on to C at row 1, after row 0's C was passed, so C is
  // given again. Z is followed by A. A row keeps at most nine letters, so J pushes out I.
  const Case cases[] = {
      {{"", "", "", ""}, {0, 1, 2}, 'A', true, {"A", "A", "A", ""}, 'A'},
      {{"A", "A", "A", ""}, {1, 2, 3}, 'A', true, {"A", "BA", "BA", "B"}, 'B'},
      // One pass in row order: a letter passed already is not looked at again.
      {{"C", "B", ""}, {2}, 'B', true, {"C", "B", "C"}, 'C'},
      {{"Z", "", ""}, {1}, 'Z', true, {"Z", "A", ""}, 'A'},
      {{"ABCDEFGHI", ""}, {0}, 'J', true, {"JABCDEFGH", ""}, 'J'},
  };
  for (const Case &c : cases)
  {
    std::vector<std::string> letters = c.letters;
    char next = c.next;
    EXPECT_EQ(SdaAddPrimitiveLetter(letters, c.selected, next), c.added);
    EXPECT_EQ(letters, c.after);
    EXPECT_EQ(next, c.nextAfter);
  }
  // Every letter in use: nothing is done.
  std::vector<std::string> full;
  // One row for each of the 26 letters, so no step from A can end on a free one.
  for (char l = 'A'; l <= 'Z'; ++l) full.push_back(std::string(1, l));
  std::vector<std::string> kept = full;
  char next = 'A';
  EXPECT_FALSE(SdaAddPrimitiveLetter(kept, {0}, next));
  EXPECT_EQ(kept, full);

  // Rows 2 and 0 both begin with B, so B is the letter removed, and it goes from every row that
  // holds it: "BA" leaves "A" and "BC" leaves "C".
  std::vector<std::string> letters = {"BA", "A", "BC", ""};
  SdaDeletePrimitiveLetter(letters, {2, 0});
  EXPECT_EQ(letters, (std::vector<std::string>{"A", "A", "C", ""})) << "B, the first selected row's first letter";
  SdaDeletePrimitiveLetter(letters, {});
  EXPECT_EQ(letters[0], "A") << "no selected row: nothing";
}

TEST(SdaImport, MoreThan255ObjectsAreRefused)
{
  std::string header = "Field\tTime";
  // 256 objects with one column each, one more than the limit. The refusal has its own code, -2,
  // apart from the -1 of a bad header, and the level stays empty.
  for (int32_t i = 0; i < 256; ++i) header += "\to" + std::to_string(i) + ":X";
  SdaImport take(header + "\n1\t0\n");
  EXPECT_EQ(take.result, -2);
  EXPECT_EQ(take.level.NPoints(), 0);
  EXPECT_STRNE(SdaErrorText(take.result), "");
}
} // namespace
