// The binarized form: exact bytes written, old versions read, damaged files refused.
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "config/tests/paramTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Kind = RecordingAppFrame::Kind;
using testing::ElementsAre;

namespace
{
struct Bytes
{
  std::string data;
  Bytes &U32(uint32_t v)
  {
    for (int i = 0; i < 4; ++i) data += char((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes &U8(uint8_t v) { return data += char(v), *this; }
  Bytes &Str(const char *s) { return data += s, data += '\0', *this; }
};

const char *const Corpus = R"(class Base
{
	size=1.000000;
	list[]={1,2,3};
	mixed[]=
	{
		{1,2},
		3
	};
};
class Derived: Base
{
	access=1;
	text="a""b" \n "c";
	expr=@"1+2";
	neg=-17;
	hex=31;
	small=0.000000;
	empty="";
	class Inner
	{
		deep[]=
		{
			
			{
				{},
				"x"
			},
			-2.500000
		};
	};
	class Later: Inner
	{
	};
	class Forward;
	delete Gone;
};
class Forward;
)";
} // namespace

TEST(ParamBinTest, EmptyRootIsTwentySixBytes)
{
  ParamFile file;
  std::string bytes = SaveBinOf(file);
  Bytes expected;
  expected.U32(0x50617200).U32(0).U32(8).U32(22).U8(0).U8(0).U32(22).U32(0);
  EXPECT_EQ(bytes, expected.data);
}

TEST(ParamBinTest, MemberCountIsCompact)
{
  ParamFile file;
  for (int i = 0; i < 300; ++i) file.Add(("m" + std::to_string(i)).c_str(), int32_t(i));
  std::string bytes = SaveBinOf(file);
  EXPECT_EQ(uint8_t(bytes[17]), 0xAC);
  EXPECT_EQ(uint8_t(bytes[18]), 0x02);
  ParamFile back;
  ASSERT_EQ(LoadBinFrom(back, bytes), 0);
  EXPECT_EQ(back.GetEntryCount(), 300);
}

TEST(ParamBinTest, TextTreeBinaryTreeTextRoundTrip)
{
  ParamFile file;
  ASSERT_EQ(ParseText(file, Corpus), 0);
  std::string text = SaveTextOf(file, "\n");
  ParamFile back;
  ASSERT_EQ(LoadBinFrom(back, SaveBinOf(file)), 0);
  EXPECT_EQ(SaveTextOf(back, "\n"), text);
  EXPECT_EQ(SaveBinOf(back), SaveBinOf(file));
  EXPECT_EQ((back >> "Derived")->GetAccessMode(), PAAddOnly);
  EXPECT_EQ((back >> "Derived" >> "Later")->GetBase()->GetName(), BankedRString("Inner"));
  EXPECT_TRUE((back >> "Derived" >> "expr")->IsExpression());
  ParamFile again;
  ASSERT_EQ(ParseText(again, text), 0);
  EXPECT_EQ(SaveTextOf(again, "\n"), text);
}

TEST(ParamBinTest, BaseNamesResolveAsTheParserSawThem)
{
  // The value b written after the nested class is not yet visible where the parser met
  // "E : B", so the loaded tree must find the class B as well.
  ParamFile file;
  ASSERT_EQ(ParseText(file, "class P { class B {}; class E : B { class Q { class E : B {}; }; b=1; }; };"), 0);
  ParamFile back;
  ASSERT_EQ(LoadBinFrom(back, SaveBinOf(file)), 0);
  EXPECT_EQ(SaveTextOf(back), SaveTextOf(file));
  EXPECT_FALSE((back >> "P" >> "E" >> "Q" >> "E")->GetBase().IsNull());
}

TEST(ParamBinTest, AccessValueSetsModeAndStaysMember)
{
  ParamFile file;
  file.AddClass("A")->Add("access", int32_t(2));
  ParamFile back;
  ASSERT_EQ(LoadBinFrom(back, SaveBinOf(file)), 0);
  EXPECT_EQ((back >> "A")->GetAccessMode(), PAReadOnly);
  EXPECT_EQ((back >> "A")->GetEntryCount(), 1);
}

TEST(ParamBinTest, VersionsFiveAndSixAreRefused)
{
  for (uint32_t version : {5u, 6u, 9u, 1u})
  {
    RecordingAppFrame frame;
    ParamFile file;
    Bytes b;
    b.U32(0x50617200).U32(0).U32(version).U32(22).U8(0).U8(0).U32(22).U32(0);
    EXPECT_EQ(LoadBinFrom(file, b.data), 3);
    EXPECT_THAT(frame.Texts(Kind::DataError),
                ElementsAre("Bad version " + std::to_string(version) + " in ParamFile No source"));
  }
  // A file read by its name has no source either, and its classes then answer for their
  // owner as the classes of a text do.
  {
    ParamFile good;
    good.AddClass("A")->Add("x", 1);
    std::string goodName = TempFileName("sourceless.bin");
    ASSERT_TRUE(good.SaveBin(goodName.c_str()));
    ParamFile back;
    ASSERT_EQ(back.LoadBin(goodName.c_str()), 0);
    EXPECT_STREQ((back >> "A")->GetSourceName().Data(), "");
    EXPECT_STREQ((back >> "A")->GetSourceContextName().Data(), ":(no unload)");
    std::remove(goodName.c_str());
  }
  RecordingAppFrame frame;
  Bytes b;
  b.U32(0x50617200).U32(0).U32(5).U32(22).U8(0).U8(0).U32(22).U32(0);
  std::string name = TempFileName("version5.bin");
  WriteWholeFile(name, b.data);
  ParamFile file;
  EXPECT_EQ(file.LoadBin(name.c_str()), 3);
  EXPECT_THAT(frame.Texts(Kind::DataError), ElementsAre("Bad version 5 in ParamFile No source"));
  std::remove(name.c_str());
}

TEST(ParamBinTest, WrongSignatureIsOne)
{
  ParamFile file;
  EXPECT_EQ(LoadBinFrom(file, "class A {};"), 1);
}

TEST(ParamBinTest, HeaderWithoutZeroWordLoads)
{
  Bytes b;
  b.U32(0x50617200).U32(8).U32(18).U8(0).U8(0).U32(18).U32(0);
  ParamFile file;
  EXPECT_EQ(LoadBinFrom(file, b.data), 0);
}

TEST(ParamBinTest, VersionSevenWithStringTable)
{
  Bytes b;
  b.U32(0x50617200).U32(0).U32(7).U32(49).U32(45);
  b.U8(0).U8(2);                       // base "", two members
  b.U8(1).U8(2).U8(1).U32(7);          // x = 7
  b.U8(0).U8(2).U32(39);               // class C at 39
  b.U32(45);                           // end of nested bodies
  b.U8(0).U8(0).U32(45);               // body of C
  b.U32(0);                            // evaluator state
  b.U32(3).Str("").Str("x").Str("C");  // string table
  ASSERT_EQ(b.data.size(), 58u);
  RecordingAppFrame frame;
  ParamFile file;
  ASSERT_EQ(LoadBinFrom(file, b.data), 0);
  EXPECT_EQ((file >> "x")->GetInt(), 7);
  EXPECT_TRUE((file >> "C")->IsClass());
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("Config No source uses old binary format 7 - rebinarize"));
}

TEST(ParamBinTest, VersionFourInlineBodies)
{
  Bytes b;
  b.U32(0x50617200).U32(0).U32(4);
  b.U8(0).Str("R").Str("").U8(2);              // root: name R (first use), base "", two members
  b.U8(0).U8(1).Str("B").Str("").U8(1);        // class B inline, one member
  b.U8(1).U8(2).U8(2).Str("v").U32(3);         // v = 3
  b.U8(0).U8(3).Str("D").Str("B").U8(0);       // class D : B
  b.U32(0);
  RecordingAppFrame frame;
  ParamFile file;
  ASSERT_EQ(LoadBinFrom(file, b.data), 0);
  EXPECT_STREQ(file.GetName().Data(), "R");
  EXPECT_EQ((file >> "D" >> "v")->GetInt(), 3);
}

TEST(ParamBinTest, EveryTruncationIsAnError)
{
  RecordingAppFrame frame;
  ParamFile file;
  ASSERT_EQ(ParseText(file, Corpus), 0);
  std::string bytes = SaveBinOf(file);
  for (size_t n = 0; n < bytes.size(); ++n)
  {
    size_t reports = frame.Texts(Kind::UserError).size();
    ParamFile back;
    EXPECT_NE(LoadBinFrom(back, bytes.substr(0, n)), 0) << n;
    EXPECT_EQ(back.GetEntryCount(), 0) << n;
    // A file cut inside its signature is no binarized file; past it, a damaged one.
    EXPECT_EQ(frame.Texts(Kind::UserError).size(), reports + (n < 4 ? 0 : 1)) << n;
  }
}

// Each damaged file is refused and reports its cause once, as a syntax error of the text
// form is reported: the file, where reading stopped, and the cause.
TEST(ParamBinTest, DamagedStructureIsRefusedAndReportsItsCause)
{
  const std::string structure = "FileStructure error", entryType = "Uknown entry type";
  struct Case
  {
    const char *what;
    Bytes bytes;
    std::string report;
  };
  std::vector<Case> cases;
  {
    Bytes b; // class body offset pointing back at the root body
    b.U32(0x50617200).U32(0).U32(8).U32(30).U8(0).U8(1).U8(0).Str("A").U32(16).U32(30).U32(0);
    cases.push_back({"backward offset", b, "File , offset 29: " + structure});
  }
  {
    Bytes b; // a count far beyond the data
    b.U32(0x50617200).U32(0).U32(8).U32(22).U8(0).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F).U32(22).U32(0);
    cases.push_back({"huge count", b, "File , offset 21: " + structure});
  }
  {
    Bytes b; // a member type that does not exist
    b.U32(0x50617200).U32(0).U32(8).U32(23).U8(0).U8(1).U8(9).U32(23).U32(0);
    cases.push_back({"unknown type", b, "File , offset 19: " + entryType});
  }
  {
    Bytes b; // a name that the text form would read as structure
    b.U32(0x50617200).U32(0).U32(8).U32(33).U8(0).U8(1).U8(1).U8(2).Str("a=1;b").U32(1).U32(33).U32(0);
    cases.push_back({"non-word name", b, "File , offset 30: " + structure});
  }
  {
    Bytes b; // negative access value
    b.U32(0x50617200).U32(0).U32(8).U32(34).U8(0).U8(1).U8(1).U8(2).Str("access").U32(uint32_t(-1)).U32(34).U32(0);
    cases.push_back({"negative access", b, "File , offset 31: " + structure});
  }
  {
    Bytes b; // end offset beyond the file
    b.U32(0x50617200).U32(0).U32(8).U32(22).U8(0).U8(0).U32(9999).U32(0);
    cases.push_back({"end beyond file", b, "File , offset 22: " + structure});
  }
  {
    Bytes b; // a string index past the string table (version 7)
    b.U32(0x50617200).U32(0).U32(7).U32(26).U32(26);
    b.U8(5).U8(0).U32(26);              // base name: string 5 of 3
    b.U32(3).Str("").Str("x").Str("C"); // string table
    cases.push_back({"string index past the table", b, "File , offset 21: " + structure});
  }
  {
    Bytes b; // a string index equal to the table's size (version 7 has no inline strings)
    b.U32(0x50617200).U32(0).U32(7).U32(26).U32(26);
    b.U8(3).U8(0).U32(26);
    b.U32(3).Str("").Str("x").Str("C");
    cases.push_back({"inline string in version 7", b, "File , offset 21: " + structure});
  }
  {
    Bytes b; // cut inside the evaluator state
    b.U32(0x50617200).U32(0).U32(8).U32(22).U8(0).U8(0).U32(22).U8(0);
    cases.push_back({"cut evaluator state", b, "File , offset 23: " + structure});
  }
  for (Case &c : cases)
  {
    RecordingAppFrame frame;
    ParamFile file;
    EXPECT_NE(LoadBinFrom(file, c.bytes.data), 0) << c.what;
    EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre(c.report)) << c.what;
  }

  // A file names itself in the report.
  RecordingAppFrame frame;
  std::string name = TempFileName("damaged.bin");
  WriteWholeFile(name, cases[2].bytes.data);
  ParamFile file;
  EXPECT_NE(file.LoadBin(name.c_str()), 0);
  EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre("File " + name + ", offset 19: " + entryType));
  EXPECT_EQ(file.GetEntryCount(), 0);
  std::remove(name.c_str());
}

TEST(ParamBinTest, DeepNestingIsRefused)
{
  // Version 4 bodies nest inline: each level is a class member holding the next.
  Bytes b;
  b.U32(0x50617200).U32(0).U32(4);
  b.U8(0).Str("").Str("").U8(1);
  for (int i = 0; i < 2000; ++i) b.U8(0).U8(1).Str("").U8(1);
  RecordingAppFrame frame;
  ParamFile file;
  EXPECT_NE(LoadBinFrom(file, b.data), 0);
}

TEST(ParamBinTest, FailedWriteIsReported)
{
  class FailingStream : public QOStrStream
  {
  public:
    bool Fail() const override { return true; }
  } out;
  ParamFile file;
  EXPECT_FALSE(file.SaveBinStream(out));
}

TEST(ParamFileTest, FilesInBothForms)
{
  RecordingAppFrame frame;
  std::string textName = TempFileName("cfg.txt"), binName = TempFileName("cfg.bin");
  ParamFile file;
  ASSERT_EQ(ParseText(file, Corpus), 0);
  ASSERT_EQ(file.Save(textName.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(textName), SaveTextOf(file));
  ParamFile parsed;
  ASSERT_EQ(parsed.Parse(textName.c_str()), 0);
  EXPECT_STREQ(parsed.GetName().Data(), textName.c_str());
  EXPECT_EQ(SaveTextOf(parsed), SaveTextOf(file));
  ASSERT_TRUE(file.SaveBin(binName.c_str()));
  ParamFile loaded;
  ASSERT_EQ(loaded.LoadBin(binName.c_str()), 0);
  EXPECT_EQ(SaveTextOf(loaded), SaveTextOf(file));
  std::string missing = TempFileName("missing.cfg");
  ParamFile none;
  none.Add("kept", 1);
  // A missing file is no error, but leaves nothing of the earlier tree under its name.
  EXPECT_EQ(none.Parse(missing.c_str()), 0);
  EXPECT_EQ(none.GetEntryCount(), 0);
  EXPECT_STREQ(none.GetName().Data(), missing.c_str());
  EXPECT_EQ(none.LoadBin(missing.c_str()), 5);
  std::remove(textName.c_str());
  std::remove(binName.c_str());
}

TEST(ParamBinTest, DuplicateMemberNamesAreDamage)
{
  RecordingAppFrame frame;
  // Two values named "a" (the second "A"): the text form would refuse the second.
  Bytes b;
  b.U32(0x50617200).U32(0).U32(8).U32(38).U8(0).U8(2);
  b.U8(1).U8(2).Str("a").U32(1);
  b.U8(1).U8(2).Str("A").U32(2);
  b.U32(38).U32(0);
  ASSERT_EQ(b.data.size(), 42u);
  ParamFile file;
  EXPECT_NE(LoadBinFrom(file, b.data), 0);
  EXPECT_EQ(file.GetEntryCount(), 0);
  // The same file with distinct names loads.
  ASSERT_EQ(b.data[28], 'A');
  b.data[28] = 'b';
  EXPECT_EQ(LoadBinFrom(file, b.data), 0);
  EXPECT_EQ(file.GetEntryCount(), 2);
}
