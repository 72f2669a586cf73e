// Entry kinds, values, arrays, lookup and modification.
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/tests/paramTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include "base/Strings/asciiCase.hpp"

using Kind = RecordingAppFrame::Kind;
using testing::ElementsAre;

TEST(ParamEntryTest, ValueReadFromClassReportsKindErrorWithContextAndNeutralResult)
{
  RecordingAppFrame frame;
  ParamFile file;
  file.SetName("F");
  ParamClassPtr a = file.AddClass("A");
  ParamClassPtr b = a->AddClass("B");
  EXPECT_STREQ(b->GetValue().Data(), "");
  EXPECT_EQ(b->GetFloat(), 0.0f);
  EXPECT_FALSE(b->GetBool());
  auto reports = frame.Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].kind, Kind::ErrorLevel);
  EXPECT_EQ(reports[0].level, 3);
  // The context of a class ends in a slash, F/A/B/, while a missing member is reported after a
  // dot, as F/A/B.x in the next test.
  EXPECT_EQ(reports[0].text, "'F/A/B/' is not a value");
}

TEST(ParamEntryTest, MissingMemberGivesErrorEntryAgainAndAgain)
{
  RecordingAppFrame frame;
  ParamFile file;
  file.SetName("F");
  file.AddClass("A")->AddClass("B");
  ParamEntryPtr b = file >> "A" >> "B";
  ParamEntryPtr missing = b >> "x";
  EXPECT_TRUE(missing->IsError());
  // The error entry also answers as a class, which lets a caller chain >> through a missing member
  // without testing each step.
  EXPECT_TRUE(missing->IsClass());
  EXPECT_EQ(missing->GetEntryCount(), 0);
  ParamEntryPtr again = missing >> "y";
  EXPECT_TRUE(again->IsError());
  auto texts = frame.Texts(Kind::ErrorLevel);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "No entry 'F/A/B.x'.");
  // The path F/A/B is not carried on: the second lookup starts from the error entry, whose context
  // is empty.
  EXPECT_EQ(texts[1], "No entry '.y'.");
}

TEST(ParamEntryTest, LookupLocksOwnerWhilePairLives)
{
  ParamFile file;
  ParamClassPtr a = file.AddClass("A");
  a->Add("v", 1);
  int32_t before = a->GetLoadCount();
  {
    ParamEntryPtr v = file >> "A" >> "v";
    EXPECT_EQ(v->GetInt(), 1);
    // One lock and not two: temporaries of the lookup are gone at the end of its statement, so the
    // lock left on A comes from v, although v refers to a value.
    EXPECT_EQ(a->GetLoadCount(), before + 1);
  }
  EXPECT_EQ(a->GetLoadCount(), before);
}

TEST(ParamEntryTest, DeclarationAnswersNotDefined)
{
  RecordingAppFrame frame;
  ParamFile file;
  // The third argument makes D a bare declaration. Its content then counts as 0 members, and entry
  // 0 comes back as an error entry rather than null.
  file.AddClass("D", false, true);
  ParamEntryPtr d = file >> "D";
  EXPECT_EQ(d->GetEntryCount(), 0);
  EXPECT_TRUE(d->GetEntry(0)->IsError());
  EXPECT_THAT(frame.Texts(Kind::ErrorLevel), ElementsAre("class '/D/' is not defined", "class '/D/' is not defined"));
}

TEST(ParamEntryTest, ClearOnPlainClassIsKindError)
{
  RecordingAppFrame frame;
  ParamFile file;
  ParamClassPtr a = file.AddClass("A");
  a->Add("x", 1);
  a->Clear();
  EXPECT_EQ(a->GetEntryCount(), 1);
  EXPECT_THAT(frame.Texts(Kind::ErrorLevel), ElementsAre("'/A/' is not an array."));
}

TEST(ParamEntryTest, NumberConversionsOfValueKinds)
{
  RecordingAppFrame frame;
  ParamClass cls("c");
  cls.Add("i", 7);
  cls.Add("h", 0.5f);
  cls.Add("o", 1.5f);
  EXPECT_STREQ((cls >> "i")->GetValue().Data(), "7");
  EXPECT_STREQ((cls >> "h")->GetValue().Data(), "0.5");
  // Together, 0.5 to 0 and 1.5 to 2 pin down rounding to nearest with ties to even: truncation
  // would give 1 for the second, rounding halves up would give 1 for the first.
  EXPECT_EQ((cls >> "h")->GetInt(), 0);
  EXPECT_EQ((cls >> "o")->GetInt(), 2);
  EXPECT_TRUE((cls >> "o")->GetBool());
  cls.Add("t", "x");
  (cls >> "t")->SetValue(2.0f);
  EXPECT_STREQ((cls >> "t")->GetValueRaw().Data(), "2.000000");
  EXPECT_EQ((cls >> "t")->GetFloat(), 2.0f);
}

TEST(ParamEntryTest, TextNumberRules)
{
  struct Case
  {
    const char *text;
    bool isInt;
    int32_t value;
  };
  // Values beyond 32 bits saturate instead of wrapping or failing: 99999999999 reads as INT32_MAX.
  // A 0x prefix needs a hex digit after it, and a leading blank is skipped.
  for (Case c : {Case{"12", true, 12}, {"0x1F", true, 31}, {"0X1f", true, 31}, {"99999999999", true, INT32_MAX},
                 {"-99999999999", true, INT32_MIN}, {"0x", false, 0}, {"0xG1", false, 0}, {"", false, 0},
                 {"1.5", false, 0}, {" 4", true, 4}})
  {
    int32_t v = 0;
    EXPECT_EQ(ScanInt(c.text, v), c.isInt) << c.text;
    // The output is not checked after a refusal, so the 0 in those cases is a filler and no
    // promise about v.
    if (c.isInt) { EXPECT_EQ(v, c.value) << c.text; }
  }
  float f = 0;
  // strtod would accept inf, nan and 0x1p3 and stop early at the x of 1.5x; ScanFloat must refuse
  // them all, and 1e999 too, which overflows.
  for (const char *notNumber : {"inf", "nan", "0x1p3", "1e", "1e999", "1.5x", "."}) EXPECT_FALSE(ScanFloat(notNumber, f)) << notNumber;
  ASSERT_TRUE(ScanFloat("db-6", f));
  // Decibels become an amplitude: 10^(-6/20) is about 0.501. A bare db counts as 0 decibels and
  // gives 1.
  EXPECT_EQ(f, 0.5011872f);
  ASSERT_TRUE(ScanFloat("db", f));
  EXPECT_EQ(f, 1.0f);
  RecordingAppFrame frame;
  // Unlike in 1.5x above, trailing characters after a db number are tolerated: the 3 is used,
  // 10^(3/20) = 1.4125, and a log line names the text.
  ASSERT_TRUE(ScanFloat("db3x", f));
  EXPECT_EQ(f, 1.4125376f);
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("invalid db value db3x"));
}

// Decimal texts read as the float nearest to strtod's double, whatever their form: short
// and long mantissas, leading and trailing zeros, signs, exponents near the exact powers
// of ten and past them, numbers near the float's limits.
TEST(ParamEntryTest, DecimalTextsReadAsStrtodReadsThem)
{
  // The fixed seed makes a failing text turn up again on the next run of the same build.
  std::mt19937 random(7);
  auto digits = [&](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += char('0' + random() % 10);
    return text;
  };
  // Some of these sit on an edge: 9007199254740993 is 2^53 + 1, which a double cannot hold;
  // 3.4028235e38 rounds to the largest float but 3.4028236e38 to infinity; 7e-46 lies just under
  // half the smallest subnormal float and rounds to 0.
  std::vector<std::string> texts = {"0", "-0", "+0.0", "0.1", "-0.25", "1e22", "1e23", "9007199254740993",
                                    "123456789012345", "1234567890123456", "0.000000000000000000000001", "3.4028235e38",
                                    "3.4028236e38", "1.17549435e-38", "1.4e-45", "7e-46", "1e-400", "  2.5", "5.", ".5",
                                    "1E+5", "1e-0", "00000000000000000000012.5e0003"};
  const char *signs[] = {"", "-", "+"};
  for (int i = 0; i < 200000; ++i)
  {
    std::string text = signs[random() % 3] + digits(int(random() % 18));
    if (random() % 2) text += "." + digits(int(random() % 18));
    // Both digit runs can come out empty, leaving a bare sign or point. strtod answers 0 for a
    // lone point while ScanFloat refuses it, so a digit is added: "-." becomes "-.7".
    if (text.find_first_of("0123456789") == std::string::npos) text += "7";
    if (random() % 3 == 0) text += (random() % 2 ? "e-" : "e") + std::to_string(random() % 50);
    texts.push_back(text);
  }
  for (const std::string &text : texts)
  {
    // The reference is rounded to double first and then to float, which can differ in the last bit
    // from rounding the text straight to float.
    float read = 0, expected = float(std::strtod(text.c_str(), nullptr));
    bool isNumber = ScanFloat(text.c_str(), read);
    // A text whose float is infinite must be refused, but 1e-400 becomes 0, which is finite, and
    // must be accepted.
    ASSERT_EQ(isNumber, std::isfinite(expected)) << text;
    // Comparing the bytes tells -0 from +0, which == would treat as equal.
    if (isNumber) { ASSERT_EQ(std::memcmp(&read, &expected, 4), 0) << text << ": " << read << " for " << expected; }
  }
}

TEST(ParamEntryTest, TextReadAsIntegerRoundsFloatsWithLogLine)
{
  RecordingAppFrame frame;
  ParamClass cls("c");
  cls.Add("a", "1e3");
  cls.Add("b", "2.5");
  cls.Add("c", "3.5");
  cls.Add("d", "0xG1");
  // The rounding line is logged even when nothing is lost, as with 1e3. Halves go to the even
  // neighbour: 2.5 to 2, 3.5 to 4.
  EXPECT_EQ((cls >> "a")->GetInt(), 1000);
  EXPECT_EQ((cls >> "b")->GetInt(), 2);
  EXPECT_EQ((cls >> "c")->GetInt(), 4);
  // 0xG1 is neither an integer nor a float, so evaluation is tried; this class stands alone
  // without a ParamFile, which ends in a warning and 0.
  EXPECT_EQ((cls >> "d")->GetFloat(), 0.0f);
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("Warning: rounding float value 1000", "Warning: rounding float value 2.5",
                                                  "Warning: rounding float value 3.5"));
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("Cannot evaluate '0xG1' - no file"));
}

TEST(ParamEntryTest, LocalisedTextsOnlyWithUpperCaseMark)
{
  class Upper : public LocalizeStringFunctions
  {
  public:
    RString Localize(const char *text) override { return RString("L:", text); }
  } upper;
  LocalizeStringFunctions *old = GLocalizeStringFunctions;
  // The handler is global and upper is a local, so the old pointer must go back at the end or
  // later tests would use a dangling one. An ASSERT in between could return before that.
  GLocalizeStringFunctions = &upper;
  ParamClass cls("c");
  cls.Add("a", "$STR_A");
  cls.Add("b", "$str_a");
  EXPECT_STREQ((cls >> "a")->GetValue().Data(), "L:STR_A");
  EXPECT_STREQ((cls >> "a")->GetValueRaw().Data(), "$STR_A");
  EXPECT_STREQ((cls >> "b")->GetValue().Data(), "$str_a");
  GLocalizeStringFunctions = old;
}

TEST(ParamEntryTest, NonFiniteFloatIntoTextStoresZero)
{
  RecordingAppFrame frame;
  ParamClass cls("c");
  cls.Add("t", "x");
  (cls >> "t")->SetValue(std::numeric_limits<float>::infinity());
  EXPECT_STREQ((cls >> "t")->GetValueRaw().Data(), "0");
  EXPECT_THAT(frame.Texts(Kind::Error), ElementsAre("Setting invalid value inf"));
}

TEST(ParamEntryTest, SmallFloatIntoTextKeepsItsValue)
{
  ParamClass cls("c");
  cls.Add("t", "x");
  (cls >> "t")->SetValue(1e-8f);
  // Six decimals would store 0.000000 and read back as 0, so a small number needs a text with more
  // digits than the 2.000000 seen earlier.
  EXPECT_EQ((cls >> "t")->GetFloat(), 1e-8f);
}

TEST(ParamEntryTest, ArraySetByIndexFillsGapAndConvertsInPlace)
{
  RecordingAppFrame frame;
  ParamFile file;
  ParamEntryPtr a = file.AddArray("a");
  a->SetValue(3, "t");
  ASSERT_EQ(a->GetSize(), 4);
  EXPECT_TRUE((*a)[0].IsTextValue());
  EXPECT_STREQ((*a)[3].GetValue().Data(), "t");
  ParamEntryPtr b = file.AddArray("b");
  b->AddValue(int32_t(5));
  b->SetValue(1, 2.5f);
  // An existing element keeps its kind: 2.5 written over an integer becomes 2, while the same
  // number set at index 1, one past the end, was appended as a float.
  b->SetValue(0, 2.5f);
  EXPECT_TRUE((*b)[1].IsFloatValue());
  EXPECT_EQ((*b)[0].GetInt(), 2);
  EXPECT_STREQ((*b)[2].GetValue().Data(), "");
  // The message gives the index plus one: reading element 2 of a two-element array asks for 3
  // entries.
  EXPECT_THAT(frame.Texts(Kind::ErrorLevel), ElementsAre("Config: 'b' array does not have 3 entries."));
  b->SetValue(-1, 1);
  // Filling a gap up to 2^30 would create about a billion elements, so such an index must not grow
  // the array. The reports were compared earlier, so whether these two calls report is left open.
  b->SetValue(1 << 30, 1);
  EXPECT_EQ(b->GetSize(), 2);
}

TEST(ParamEntryTest, AddOnlyArrayRefusesAppend)
{
  RecordingAppFrame frame;
  ParamArray array("a");
  array.AddValue(int32_t(1));
  array.SetAccessMode(PAAddOnly);
  // For an array, add-only forbids appending as well, whereas a class in this mode still takes new
  // members. AddArrayValue then answers null, which a caller has to check.
  array.AddValue(int32_t(2));
  EXPECT_EQ(array.AddArrayValue(), nullptr);
  EXPECT_EQ(array.GetSize(), 1);
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("Attempt to modify add-only item a", "Attempt to modify add-only item a"));
}

TEST(ParamEntryTest, ScalarElementIsNoArray)
{
  RecordingAppFrame frame;
  Ref<IParamArrayValue> value(CreateArrayValue(int32_t(1)));
  EXPECT_EQ(value->GetItemCount(), 0);
  EXPECT_EQ(value->GetItem(0), nullptr);
  EXPECT_THAT(frame.Texts(Kind::ErrorLevel), ElementsAre("Value not an array."));
}

TEST(ParamEntryTest, CloneOfTextHasNoFile)
{
  ParamFile file;
  file.Add("t", "abc");
  // The caller owns the clone and has to delete it.
  ParamEntry *clone = (file >> "t")->CloneValue();
  EXPECT_TRUE(clone->IsTextValue());
  EXPECT_STREQ(clone->GetName().Data(), "t");
  EXPECT_STREQ(clone->GetValue().Data(), "abc");
  delete clone;
}

TEST(ParamEntryTest, LookupThroughBasesButNotTheirParents)
{
  ParamFile file;
  ASSERT_EQ(ParseText(file, "class P { only=1; class B { x=2; }; class D : B { x=3; }; class E : B {}; };"), 0);
  EXPECT_EQ((file >> "P" >> "D" >> "x")->GetInt(), 3);
  EXPECT_EQ((file >> "P" >> "E" >> "x")->GetInt(), 2);
  ParamEntryPtr e = file >> "P" >> "E";
  // P encloses E but is not its base, so FindEntry must not see its members. FindMember with both
  // flags set does reach the enclosing class.
  EXPECT_TRUE(e->FindEntry("only").IsNull());
  EXPECT_FALSE(e->GetClassInterface()->FindMember("only", true, true, GParamEntryAllVisible).IsNull());
}

TEST(ParamEntryTest, NamesCompareWithoutCase)
{
  ParamFile file;
  file.Add("size", "a");
  file.Add("Size", "b");
  EXPECT_EQ(file.GetEntryCount(), 1);
  EXPECT_STREQ((file >> "SIZE")->GetValue().Data(), "b");
}

TEST(ParamEntryTest, AccessModesOfClasses)
{
  RecordingAppFrame frame;
  ParamFile file;
  file.SetName("F");
  ParamClassPtr a = file.AddClass("A");
  a->Add("t", "old");
  a->Add("n", 1);
  a->SetAccessMode(PAAddOnly);
  // Add-only keeps the text t at its old value and logs the attempt, lets the new name u in, and
  // lets the number n change to 2 without a log line.
  a->Add("t", "new");
  a->Add("u", "added");
  a->Add("n", 2);
  EXPECT_STREQ((a->FindEntry("t"))->GetValue().Data(), "old");
  EXPECT_STREQ((a->FindEntry("u"))->GetValue().Data(), "added");
  EXPECT_EQ((a->FindEntry("n"))->GetInt(), 2);
  a->SetAccessMode(PAReadOnly);
  EXPECT_TRUE(a->AddClass("C").IsNull());
  // Read-only does not hold back a delete: t goes, and no log line is written for it.
  a->Delete("t");
  EXPECT_TRUE(a->FindEntry("t").IsNull());
  EXPECT_THAT(frame.Texts(Kind::Log),
              ElementsAre("Trying to modify add-only entry F/A.t", "Trying to modify read-only entry F/A.C"));
}

TEST(ParamEntryTest, AddArrayEmptiesExistingArray)
{
  ParamFile file;
  ParamEntryPtr a = file.AddArray("a");
  a->AddValue(int32_t(1));
  // The same entry comes back emptied, so handles taken earlier stay usable but lose their
  // elements.
  ParamEntryPtr again = file.AddArray("a");
  EXPECT_EQ(again.GetPointer(), a.GetPointer());
  EXPECT_EQ(a->GetSize(), 0);
}

TEST(ParamEntryTest, MemberOfOtherKindIsKindErrorNotStop)
{
  RecordingAppFrame frame;
  ParamFile file;
  file.Add("v", 1);
  EXPECT_TRUE(file.AddClass("v").IsNull());
  EXPECT_TRUE(file.AddArray("v").IsNull());
  EXPECT_EQ(frame.Texts(Kind::ErrorLevel).size(), 2u);
}

TEST(ParamEntryTest, NamesThatAreNotWordsAreRefused)
{
  RecordingAppFrame frame;
  ParamFile file;
  // Characters such as = and ; have a meaning in the text form, where a saved name holding one
  // would be read back as structure.
  file.Add("a=b", 1);
  file.Add("x;", "t");
  EXPECT_TRUE(file.AddClass("c}").IsNull());
  EXPECT_TRUE(file.AddArray("d\n").IsNull());
  EXPECT_EQ(file.GetEntryCount(), 0);
  EXPECT_EQ(frame.Texts(Kind::ErrorLevel).size(), 4u);
}

TEST(ParamEntryTest, EmptyNameIsNullAndRootContextIsSlash)
{
  ParamFile file;
  EXPECT_EQ(file.GetName().GetRef(), nullptr);
  EXPECT_STREQ(file.GetContext().Data(), "/");
}

// Passing true vouches that the name is new, so a duplicate stops the process, while a clash of
// kinds only reports. EXPECT_DEATH runs the block in a child process and searches its stderr for
// the message.
TEST(ParamEntryDeathTest, GuaranteedUniqueOfExistingNameStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        ParamFile file;
        file.AddClass("A");
        file.AddClass("A", true);
      },
      testing::HasSubstr("Guaranteed unique Entry already exists"));
}

// LockLoad has no matching unlock here, and the destructor treats a remaining lock as fatal, since
// its holder would be left with a dead class.
TEST(ParamEntryDeathTest, DestroyingLockedClassStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        auto *cls = new ParamClass("K");
        cls->LockLoad();
        delete cls;
      },
      testing::HasSubstr("Class destroyed, but still locked"));
}

TEST(ParamEntryTest, NameIndexAgreesWithMemberOrderThroughAddsAndDeletes)
{
  // A class large enough to keep an index, changed at random, must find every name where
  // a plain search of its members does.
  RecordingAppFrame frame; // a name of the other kind is a reported kind error
  std::mt19937 random(5);
  ParamFile file;
  ParamClassPtr cls = file.AddClass("Big");
  std::vector<std::string> names;
  for (int step = 0; step < 3000; ++step)
  {
    // Only 400 names over 3000 steps make repeats common, so deletes meet present and absent
    // names, and adds meet free and taken ones.
    std::string name = "n" + std::to_string(random() % 400);
    if (random() % 3 == 0) cls->Delete(name.c_str());
    else if (random() % 2) cls->Add(name.c_str(), int32_t(step));
    else cls->AddClass(name.c_str());
    // Probing 400 names against a linear scan is slow, so it is done on every 97th step, beginning
    // with step 0.
    if (step % 97 != 0) continue;
    // From 32 members on the index must exist; below that either state passes.
    EXPECT_TRUE(cls->HasEntryIndex() || cls->GetEntryCount() < 32);
    for (int k = 0; k < 400; ++k)
    {
      // Odd probes use a capital N, so the index has to ignore case as the linear search does.
      std::string probe = (k % 2 ? "N" : "n") + std::to_string(k);
      int32_t linear = -1;
      for (int32_t i = 0; i < cls->GetEntryCount(); ++i)
        if (CompareNoCaseAscii(cls->GetMemberRaw(i)->GetName().Data(), probe.c_str()) == 0) linear = i;
      // A position left stale by a delete would show up here; -1 on both sides means the name is
      // absent.
      ASSERT_EQ(cls->FindEntryIndex(probe.c_str()), linear) << probe << " at step " << step;
    }
  }
}

TEST(ParamEntryTest, ReserveGrowsCapacityOnly)
{
  ParamFile file;
  ParamClassPtr cls = file.AddClass("A");
  cls->ReserveEntries(100);
  EXPECT_EQ(cls->GetEntryCount(), 0);
  // The content size includes reserved room, not just used room: at least 800 bytes here where a
  // pointer takes 8.
  EXPECT_GE(cls->GetContentSize(), 100 * sizeof(void *));
  ParamEntryPtr array = file.AddArray("list");
  array->ReserveValues(50);
  EXPECT_EQ(array->GetSize(), 0);
  EXPECT_GE(array->GetContentSize(), 50 * sizeof(void *));
}
