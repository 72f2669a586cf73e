// Calculator program files: the exact bytes, byte-for-byte round trips, the files that
// are refused, the program folder and its list, and the input lines.
#include "tools/calc/calcInputs.hpp"
#include "tools/calc/calcProgram.hpp"

#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>

namespace
{
// A program with empty init and faces texts, two lines of inputs and a few values.
CalcProgram Sample()
{
  // Entry i of _values belongs to letter 'A' + i, so these set A, B, C and F. 1e13 and 1e-7 are
  // there because they print with an exponent, and _wrapU is left off so that the flags save as 1,
  // 0, 1.
  CalcProgram program;
  program._inputs = "F:Faktor\nG:Shift";
  program._points = "vx=vx*F+G;\nvy=vy*F";
  program._relativeToPin = true;
  program._wrapV = true;
  program._values[0] = 1e13f;
  program._values[1] = -0.5f;
  program._values[2] = 1e-7f;
  program._values[5] = 2;
  return program;
}

// Order of the layout: signature, the flags pin, wrap U and wrap V, then the inputs, init, faces
// and points texts, each ended by ~, then the values. The blank after the last value belongs to
// the format, so the comparison fails without it.
const std::string SampleBytes = "Morphek2_program\r\n1\r\n0\r\n1\r\n"
                                "F:Faktor\r\nG:Shift~\r\n"
                                "~\r\n"
                                "~\r\n"
                                "vx=vx*F+G;\r\nvy=vy*F~\r\n"
                                "1e+13 -0.5 1e-07 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n";

TEST(CalcProgramTest, WritesTheLayoutWithCrLfAndTheFacesTextBeforeThePoints)
{
  EXPECT_EQ(Sample().ToBytes(), SampleBytes);
  CalcProgram both;
  both._faces = "tu=tu*2";
  both._points = "vx=1";
  // Each search includes the closing ~, so it matches a whole text with its mark and not just a
  // piece of one.
  std::string bytes = both.ToBytes();
  EXPECT_LT(bytes.find("tu=tu*2~"), bytes.find("vx=1~"));
}

TEST(CalcProgramTest, SavedFilesLoadAndSaveAgainByteForByte)
{
  std::string path = TempFileName("sample.clc");
  ASSERT_TRUE(Sample().Save(path.c_str()));
  // The raw bytes are compared because a second load would not notice line ends changed on the way
  // to the disk.
  EXPECT_EQ(ReadFileBytes(path), SampleBytes);
  CalcProgram loaded;
  ASSERT_TRUE(loaded.Load(path.c_str()));
  EXPECT_EQ(loaded._inputs, "F:Faktor\nG:Shift");
  EXPECT_EQ(loaded._init, "");
  EXPECT_EQ(loaded._faces, "");
  EXPECT_EQ(loaded._points, "vx=vx*F+G;\nvy=vy*F");
  EXPECT_TRUE(loaded._relativeToPin);
  EXPECT_FALSE(loaded._wrapU);
  EXPECT_TRUE(loaded._wrapV);
  EXPECT_EQ(loaded._values[0], 1e13f);
  EXPECT_EQ(loaded._values[1], -0.5f);
  EXPECT_EQ(loaded._values[2], 1e-7f);
  std::string again = TempFileName("again.clc");
  ASSERT_TRUE(loaded.Save(again.c_str()));
  EXPECT_EQ(ReadFileBytes(again), SampleBytes);
}

TEST(CalcProgramTest, FilesOfOtherWritersKeepTheirBytes)
{
  // Unix line ends, flags as other whole numbers, text after the marks, a CR inside a
  // text (a text-mode writer's CR LF of a CR LF text), fewer values.
  const std::string foreign = "Morphek2_program\n-3 0 7 extra\nF:F\r\r\n~ skipped\n~\n~\nvx=1~\n1 2.5";
  CalcProgram loaded;
  // A flag is true for any number but 0, so -3 and 7 both count as set. The flags may share one
  // line, and what follows the third one is skipped, as is the rest of a line after a ~.
  ASSERT_TRUE(loaded.FromBytes(foreign));
  EXPECT_TRUE(loaded._relativeToPin);
  EXPECT_FALSE(loaded._wrapU);
  EXPECT_TRUE(loaded._wrapV);
  // Only the CR directly before the LF is taken as part of the line end: CR CR LF reads as CR LF.
  // Writing turns the LF into CR LF again, which restores the three bytes.
  EXPECT_EQ(loaded._inputs, "F:F\r\n");
  EXPECT_EQ(loaded._points, "vx=1");
  EXPECT_EQ(loaded._values[1], 2.5f);
  EXPECT_EQ(loaded._values[2], 0) << "missing values read 0";
  std::string written = loaded.ToBytes();
  EXPECT_NE(written.find("F:F\r\r\n~\r\n"), std::string::npos) << "the CR stays";
  CalcProgram again;
  ASSERT_TRUE(again.FromBytes(written));
  EXPECT_EQ(again.ToBytes(), written);
}

TEST(CalcProgramTest, ValuesBeyondTheFloatRangeStayFiniteSoTheFileReadsBack)
{
  CalcProgram loaded;
  // 1e39 lies above the largest float, about 3.4e38, and is cut to it. 1e-50 lies below the
  // smallest float above zero and becomes 0. Neither may stop the reading, or the 7 behind them
  // would be lost.
  ASSERT_TRUE(loaded.FromBytes("Morphek2_program\r\n0\r\n0\r\n0\r\n~\r\n~\r\n~\r\n~\r\n1e39 -1e39 1e-50 7\r\n"));
  EXPECT_EQ(loaded._values[0], std::numeric_limits<float>::max());
  EXPECT_EQ(loaded._values[1], -std::numeric_limits<float>::max());
  EXPECT_EQ(loaded._values[2], 0);
  EXPECT_EQ(loaded._values[3], 7) << "the values after them are read";
  // Set directly, these two bypass the limits of the reader, so it is the writer that has to turn
  // them into numbers a file can hold.
  loaded._values[4] = std::numeric_limits<float>::infinity();
  loaded._values[5] = std::numeric_limits<float>::quiet_NaN();
  CalcProgram again;
  ASSERT_TRUE(again.FromBytes(loaded.ToBytes()));
  EXPECT_EQ(again._values[3], 7);
  // Six digits give 3.40282e+38, slightly less than the largest float, so the test asks for a
  // lower bound and not for equality. Writing that number again gives the same text, which keeps
  // the second save identical.
  EXPECT_GT(again._values[4], 3.4028e38f) << "written as the largest float, with six digits";
  EXPECT_EQ(again._values[5], 0);
  EXPECT_EQ(again.ToBytes(), loaded.ToBytes());
  EXPECT_EQ(ParseCalcInput("-1e40"), -std::numeric_limits<float>::max());
}

struct RefusedCase
{
  const char *why;
  std::string bytes;
};

class RefusedFileTest : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedFileTest, DoesNotLoadAndLeavesTheProgram)
{
  // Starting from a filled program shows a load that fails halfway: a field taken over before the
  // error would change the bytes compared below.
  CalcProgram program = Sample();
  EXPECT_FALSE(program.FromBytes(GetParam().bytes)) << GetParam().why;
  EXPECT_EQ(program.ToBytes(), SampleBytes) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    testing::Values(RefusedCase{"other first line", "Morphek2_programs\r\n0\r\n0\r\n0\r\n~\r\n~\r\n~\r\n~\r\n"},
                    RefusedCase{"empty", ""}, RefusedCase{"blank before the signature", " Morphek2_program\r\n0\r\n0\r\n0\r\n~\r\n~\r\n~\r\n~\r\n"},
                    RefusedCase{"flag that is no number", "Morphek2_program\r\n0\r\nyes\r\n0\r\n~\r\n~\r\n~\r\n~\r\n"},
                    RefusedCase{"a text without its mark", "Morphek2_program\r\n0\r\n0\r\n0\r\n~\r\n~\r\n~\r\nvx=1\r\n"},
                    RefusedCase{"sections missing", "Morphek2_program\r\n0\r\n0\r\n0\r\n"}));

TEST(CalcProgramTest, FilesOverOneMebibyteAndMissingFilesDoNotLoad)
{
  CalcProgram big;
  // The blanks alone reach the limit and the statement goes past it. Save does not apply the
  // limit; Load does.
  big._points = std::string(CalcProgram::MaxFileSize, ' ') + "vx=1";
  std::string path = TempFileName("big.clc");
  ASSERT_TRUE(big.Save(path.c_str()));
  CalcProgram loaded;
  EXPECT_FALSE(loaded.Load(path.c_str()));
  EXPECT_FALSE(loaded.Load(TempFileName("missing.clc").c_str()));
}

TEST(CalcProgramTest, AFailedSaveKeepsTheOldFile)
{
  std::string folder = TestFolder("calcSave");
  std::string path = folder + "/kept.clc";
  // A folder left there by an earlier run would make the first save fail too, so it goes before
  // anything is written.
  std::filesystem::remove_all(path + ".$wr");
  ASSERT_TRUE(Sample().Save(path.c_str()));
  // A folder of the temporary file's name makes the write fail.
  std::filesystem::create_directory(path + ".$wr");
  // An empty program has other bytes than the sample, so even a partly replaced file would show in
  // the comparison.
  CalcProgram other;
  EXPECT_FALSE(other.Save(path.c_str()));
  EXPECT_EQ(ReadFileBytes(path), SampleBytes);
  EXPECT_FALSE(other.Save((folder + "/no folder/x.clc").c_str()));
}

TEST(CalcProgramTest, TheSectionMarkIsFoundInAnyText)
{
  // A ~ ends a text in the file, so one inside a text would be read back as its end.
  CalcProgram program;
  EXPECT_FALSE(program.HasSectionMark());
  program._inputs = "F:a~b";
  EXPECT_TRUE(program.HasSectionMark());
  // With the inputs empty again, the second hit can only come from the faces text.
  program._inputs.clear();
  program._faces = "~";
  EXPECT_TRUE(program.HasSectionMark());
}

TEST(CalcProgramTest, TheFolderIsTheCurrentFolderAtFirstUseAndListsItsPrograms)
{
  std::string folder = TestFolder("calcFolder");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // The folder is fixed by the first call after this one, so the current folder has to be changed
  // before it.
  ForgetCalcProgramFolder();
  std::string expected = Platform::GetCurrentFolder() + "\\";
  EXPECT_EQ(CalcProgramFolder(), expected);
  EXPECT_EQ(CalcProgramPath("wave"), expected + "wave.clc");
  EXPECT_EQ(CalcProgramPath("wave.txt"), expected + "wave.txt") << "a name with a dot stands as it is";
  ASSERT_TRUE(Sample().Save(CalcProgramPath("wave").c_str()));
  // The list must match the extension in either case and drop it from the title, while notes.txt
  // and the folder sub.clc stay out.
  ASSERT_TRUE(Sample().Save(CalcProgramPath("Ripple.CLC").c_str()));
  ASSERT_TRUE(Sample().Save(CalcProgramPath("notes.txt").c_str()));
  std::filesystem::create_directory(std::filesystem::path(folder) / "sub.clc");
  // Going back before the list is read proves that the titles come from the remembered folder and
  // not from the current one.
  std::filesystem::current_path(before);
  EXPECT_EQ(CalcProgramFolder(), expected) << "the folder is kept for the program's run";
  std::vector<std::string> titles = CalcProgramTitles();
  // The list promises no order, so it is sorted for the comparison; capital R comes before small
  // w.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Ripple", "wave"}));
  // The remembered folder outlives this test, so it is dropped for the tests that run after it.
  ForgetCalcProgramFolder();
}

TEST(CalcInputsTest, LinesOfALetterAndAColonNameTheirVariable)
{
  CalcInputRow upper = ParseCalcInputLine("F:Faktor");
  // Leading blanks are skipped, and the tab and the CR each become a blank in the label, hence the
  // blank at its end.
  CalcInputRow lower = ParseCalcInputLine("  f:Faktor\tx\r");
  EXPECT_EQ(upper.variable, 'F' - 'A');
  EXPECT_EQ(lower.variable, 'F' - 'A') << "F:Faktor and f:Faktor both edit F";
  EXPECT_EQ(upper.label, "Faktor");
  EXPECT_EQ(lower.label, "Faktor x ");
  // Exactly one letter with the colon right behind it names a variable; every other line gets -1.
  for (const char *separator : {"", "----", "F :x", "1:x", "FF:x", "F"})
    EXPECT_EQ(ParseCalcInputLine(separator).variable, -1) << separator;
}

TEST(CalcInputsTest, TextsSplitIntoLinesAsALineReaderGivesThem)
{
  EXPECT_TRUE(SplitCalcInputLines("").empty());
  EXPECT_EQ(SplitCalcInputLines("a"), (std::vector<std::string>{"a"}));
  // A line end closes its line and does not open another, so "a" and "a\n" give the same list,
  // while an empty line in the middle is kept.
  EXPECT_EQ(SplitCalcInputLines("a\n"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitCalcInputLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  std::vector<std::string> all = SplitCalcInputLines(CalcAllVariablesInputs());
  ASSERT_EQ(all.size(), 26u);
  EXPECT_EQ(all[0], "A:Varible A:");
  EXPECT_EQ(all[25], "Z:Varible Z:");
  // Only the first colon separates, so the label keeps its own colon at the end.
  EXPECT_EQ(ParseCalcInputLine(all[3]).label, "Varible D:");
}

TEST(CalcInputsTest, FieldsShowThreeDecimalsAndReadOurNumbers)
{
  EXPECT_EQ(FormatCalcInput(1.5f), "1.500");
  // The value rounds to zero but keeps its sign.
  EXPECT_EQ(FormatCalcInput(-0.0004f), "-0.000");
  EXPECT_EQ(ParseCalcInput("2,25"), 2.25f) << "a decimal comma is a point";
  // Reading stops at the first character that does not fit the number, so the x is ignored. Text
  // with no number at its start gives 0, and so do inf and nan.
  EXPECT_EQ(ParseCalcInput(" 7x"), 7);
  for (const char *none : {"", "abc", "inf", "nan", "-"}) EXPECT_EQ(ParseCalcInput(none), 0) << none;
  EXPECT_EQ(ParseCalcInput("0x10"), 0) << "no hexadecimal numbers";
}
} // namespace
