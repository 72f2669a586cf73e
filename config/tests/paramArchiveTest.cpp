// The object archive: objects saved as configuration classes and read back, with
// versions, defaults, enumerations, nested objects, passes and error results.
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "config/ParamArchive/paramArchive.hpp"
#include "config/ParamArchive/paramClassDb.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using Kind = RecordingAppFrame::Kind;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{
// The values have gaps, so a value is not its row in the name table: Cone is 5 but stands in the
// third row. Undefined has no row at all.
enum class Shape : int32_t
{
  Box = 0,
  Sphere = 1,
  Cone = 5,
  Undefined = 7
};
// The null name ends the table; the 0 beside it is not a second Box.
const EnumName ShapeNames[] = {{0, "Box"}, {1, "Sphere"}, {5, "Cone"}, {0, nullptr}};

// A vector whose zero value is its default.
struct Vec : SerializeClass
{
  float x = 0, y = 0, z = 0;
  // Counts the calls, so a test can tell defaults that were loaded from zeros that were read or
  // were there already.
  int32_t defaultsLoaded = 0;

  // Decides whether a plain Serialize of this object writes a class at all. One component that is
  // not zero is enough to have all three written: with y = -1.25 the class also holds x and z as
  // 0.
  bool IsDefaultValue(ParamArchive &) const override { return x == 0 && y == 0 && z == 0; }
  void LoadDefaultValues(ParamArchive &) override
  {
    x = y = z = 0;
    ++defaultsLoaded;
  }
  int32_t Serialize(ParamArchive &ar) override
  {
    // VX_SERIALIZE leaves the method with the first result that is not 0 and logs the statement's
    // source text as a warning. Tests compare that text, so rewriting the arguments of such a line
    // changes what they must expect.
    VX_SERIALIZE(ar.Serialize("x", x, 1));
    VX_SERIALIZE(ar.Serialize("y", y, 1));
    VX_SERIALIZE(ar.Serialize("z", z, 1));
    return 0;
  }
};

// The initial values equal the defaults passed in Serialize, so an untouched Part writes only its
// name and shape, the two members saved without a default. Changing one side alone breaks that.
struct Part : SerializeClass
{
  RString name;
  int32_t count = 1;
  uint8_t flags = 0;
  bool visible = false;
  float weight = 1;
  RString material = "default";
  Shape shape = Shape::Box;
  Vec offset;
  int32_t since3 = -1;
  // Counts calls of Serialize, saving included, and goes up before any member can end the method
  // early.
  int32_t passesSeen = 0;

  int32_t Serialize(ParamArchive &ar) override
  {
    ++passesSeen;
    VX_SERIALIZE(ar.Serialize("name", name, 1));
    VX_SERIALIZE(ar.Serialize("count", count, 1, 1));
    VX_SERIALIZE(ar.Serialize("flags", flags, 1, uint8_t(0)));
    VX_SERIALIZE(ar.Serialize("visible", visible, 1, false));
    VX_SERIALIZE(ar.Serialize("weight", weight, 1, 1.0f));
    VX_SERIALIZE(ar.Serialize("material", material, 1, "default"));
    // Takes no default, so the name is written even for Box, and a missing entry is an error when
    // loading.
    VX_SERIALIZE(ar.SerializeEnum("shape", shape, 1, ShapeNames));
    VX_SERIALIZE(ar.Serialize("offset", offset, 1));
    // Belongs to version 3 and later. Loading an older archive sets it to -1, whatever it held
    // before.
    VX_SERIALIZE(ar.Serialize("since3", since3, 3, -1));
    return 0;
  }
};

// A list of parts stored as "items" and the classes Item0, Item1, ...; a main part that
// is always written.
struct Model : SerializeClass
{
  RString title;
  std::vector<Part> parts;
  Part main;

  int32_t Serialize(ParamArchive &ar) override
  {
    VX_SERIALIZE(ar.Serialize("title", title, 1));
    VX_SERIALIZE(ar.SerializeStrict("main", main, 1));
    // OpenSubArchive takes no version, unlike the member calls, so version 0 has to leave here.
    // Otherwise an empty archive would be asked for "parts" and the result would be an error.
    if (ar.GetArVersion() < 1) return 0;
    ParamArchive list;
    if (!ar.OpenSubArchive("parts", list)) return GClassDbFunctions->GetNoEntryError();
    // When saving this is the number to store. When loading it is only a starting value, which the
    // first pass replaces with the stored one.
    int32_t items = int32_t(parts.size());
    VX_SERIALIZE(list.Serialize("items", items, 1));
    // Later passes read no plain values, so the list keeps the size it got in the first pass and
    // the objects in it stay the same ones.
    if (list.IsLoading() && list.GetPass() == ParamArchive::PassFirst) parts.resize(size_t(items));
    // Runs over the vector and not over items, which gives the right count when saving and in
    // every pass: two parts use the names Item0 and Item1.
    for (int32_t i = 0; i < int32_t(parts.size()); ++i)
    {
      std::string item = "Item" + std::to_string(i);
      // The strict form writes a class for every part, even one at its defaults, so the classes
      // always match the stored count. When loading, a class that is not there is an error.
      VX_SERIALIZE(list.SerializeStrict(item.c_str(), parts[size_t(i)], 1));
    }
    ar.CloseSubArchive(list);
    return 0;
  }
};

// In main each stored member differs from its default, while the two parts keep most of theirs, so
// one model covers members written and members left out. The fractions are exact in binary and fit
// in six decimals, so they can be compared for equality.
Model SampleModel()
{
  Model model;
  model.title = "sample";
  model.main.name = "hull";
  model.main.count = 4;
  // 0x81 is 129 and has the top bit set, so a byte treated as signed on the way would show up as a
  // different number.
  model.main.flags = 0x81;
  model.main.visible = true;
  model.main.weight = 2.5f;
  model.main.material = "steel";
  model.main.shape = Shape::Cone;
  model.main.offset.y = -1.25f;
  model.main.since3 = 33;
  model.parts.resize(2);
  model.parts[0].name = "wheel";
  model.parts[0].shape = Shape::Sphere;
  model.parts[1].name = "light";
  model.parts[1].offset.x = 0.125f;
  return model;
}

// Saving also marks the archive as saved. Some tests call this and ignore the text, because an
// archive destroyed unsaved logs a warning, and so does a second save.
std::string SaveToText(ParamArchiveSave &ar)
{
  QOStrStream out;
  EXPECT_TRUE(ar.SaveStream(out));
  return std::string(out.GetData(), out.GetWrittenSize());
}

// The object cannot be const, since one Serialize method serves both directions.
template <class Object>
std::string SaveObject(Object &object, int32_t version)
{
  ParamArchiveSave ar(version);
  EXPECT_EQ(object.Serialize(ar), 0);
  return SaveToText(ar);
}

// Fills an archive that is open for saving, so that later members are added over content already
// there.
bool LoadInto(ParamArchiveSave &ar, const std::string &text)
{
  QIStrStream in(text.data(), QFileSize(text.size()));
  return ar.LoadStream(in);
}

// A load archive over a text held in memory.
struct TextLoad
{
  // The order of these members matters: they are built in the order of declaration, in reads from
  // text, and ar reads from in. Moving one up would use a member before it is built.
  std::string text;
  QIStrStream in;
  ParamArchiveLoad ar;
  explicit TextLoad(std::string source)
      : text(std::move(source)), in(text.data(), QFileSize(text.size())), ar(in)
  {
  }
};

// Leaves out passesSeen and defaultsLoaded, which count calls and so may differ between the saved
// and the loaded object. Floats are compared exactly.
void ExpectSameParts(const Part &a, const Part &b)
{
  EXPECT_STREQ(a.name.Data(), b.name.Data());
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.visible, b.visible);
  EXPECT_EQ(a.weight, b.weight);
  EXPECT_STREQ(a.material.Data(), b.material.Data());
  EXPECT_EQ(a.shape, b.shape);
  EXPECT_EQ(a.offset.x, b.offset.x);
  EXPECT_EQ(a.offset.y, b.offset.y);
  EXPECT_EQ(a.offset.z, b.offset.z);
  EXPECT_EQ(a.since3, b.since3);
}
} // namespace

TEST(ParamArchiveTest, ObjectGraphRoundTripsThroughTheTextForm)
{
  Model model = SampleModel();
  // Version 3 is the lowest one that stores since3. With 2 the value 33 would come back as -1.
  std::string text = SaveObject(model, 3);
  TextLoad load(text);
  ASSERT_TRUE(load.ar.IsLoaded());
  EXPECT_EQ(load.ar.GetArVersion(), 3);
  Model back;
  ASSERT_EQ(back.Serialize(load.ar), 0);
  EXPECT_STREQ(back.title.Data(), "sample");
  ExpectSameParts(back.main, model.main);
  ASSERT_EQ(back.parts.size(), 2u);
  ExpectSameParts(back.parts[0], model.parts[0]);
  ExpectSameParts(back.parts[1], model.parts[1]);
}

TEST(ParamArchiveTest, SavedLayoutNamesEveryMemberAndLeavesDefaultsOut)
{
  Model model = SampleModel();
  // The version comes first, then members in the order of the Serialize calls. The flags 0x81
  // appear as 129, a bool as 1 and an enumeration by its name. Item0 has no offset because its
  // vector is zero, while Item1 writes all three components for the sake of x.
  EXPECT_EQ(SaveObject(model, 3), "version=3;\r\n"
                                  "title=\"sample\";\r\n"
                                  "class main\r\n{\r\n"
                                  "\tname=\"hull\";\r\n"
                                  "\tcount=4;\r\n"
                                  "\tflags=129;\r\n"
                                  "\tvisible=1;\r\n"
                                  "\tweight=2.500000;\r\n"
                                  "\tmaterial=\"steel\";\r\n"
                                  "\tshape=\"Cone\";\r\n"
                                  "\tclass offset\r\n\t{\r\n"
                                  "\t\tx=0.000000;\r\n"
                                  "\t\ty=-1.250000;\r\n"
                                  "\t\tz=0.000000;\r\n"
                                  "\t};\r\n"
                                  "\tsince3=33;\r\n"
                                  "};\r\n"
                                  "class parts\r\n{\r\n"
                                  "\titems=2;\r\n"
                                  "\tclass Item0\r\n\t{\r\n"
                                  "\t\tname=\"wheel\";\r\n"
                                  "\t\tshape=\"Sphere\";\r\n"
                                  "\t};\r\n"
                                  "\tclass Item1\r\n\t{\r\n"
                                  "\t\tname=\"light\";\r\n"
                                  "\t\tshape=\"Box\";\r\n"
                                  "\t\tclass offset\r\n\t\t{\r\n"
                                  "\t\t\tx=0.125000;\r\n"
                                  "\t\t\ty=0.000000;\r\n"
                                  "\t\t\tz=0.000000;\r\n"
                                  "\t\t};\r\n"
                                  "\t};\r\n"
                                  "};\r\n");
}

TEST(ParamArchiveTest, VersionMemberIsWrittenOnlyAboveZero)
{
  Vec v;
  v.x = 1;
  // The members ask for version 1: an archive of version 2 takes them, and one of version 0 passes
  // over them without an error.
  EXPECT_EQ(SaveObject(v, 2), "version=2;\r\nx=1.000000;\r\ny=0.000000;\r\nz=0.000000;\r\n");
  EXPECT_EQ(SaveObject(v, 0), "") << "version 0 writes neither the version nor members of version 1";
}

TEST(ParamArchiveTest, ArchiveWithoutVersionLoadsAsVersionZeroAndSkipsVersionedMembers)
{
  TextLoad load("x = 5; y = 6;");
  ASSERT_TRUE(load.ar.IsLoaded());
  EXPECT_EQ(load.ar.GetArVersion(), 0);
  Vec v;
  v.x = 9;
  EXPECT_EQ(v.Serialize(load.ar), 0);
  EXPECT_EQ(v.x, 9) << "members of version 1 are not read from a version-0 archive";
  int32_t y = 0;
  // The same text does hold y, and asking with version 0 reads it. The members above were
  // therefore skipped for their version and not for want of an entry.
  EXPECT_EQ(load.ar.Serialize("y", y, 0), 0);
  EXPECT_EQ(y, 6);
}

TEST(ParamArchiveTest, MemberAboveTheArchiveVersionIsNeitherWrittenNorRead)
{
  Part part;
  part.since3 = 33;
  std::string text = SaveObject(part, 2);
  EXPECT_THAT(text, testing::Not(HasSubstr("since3")));

  // The text holds since3 = 44 although it says version 2. The version decides and not the
  // presence of the entry, so 44 is read by neither call below.
  TextLoad load("version = 2; name = \"n\"; shape = \"Box\"; since3 = 44;");
  Part back;
  back.since3 = 5;
  EXPECT_EQ(back.Serialize(load.ar), 0);
  EXPECT_EQ(back.since3, -1) << "below its version a member with a default takes the default";
  int32_t plain = 5;
  EXPECT_EQ(load.ar.Serialize("since3", plain, 3), 0);
  EXPECT_EQ(plain, 5) << "below its version a plain member keeps its value";
}

TEST(ParamArchiveTest, DefaultValuesAreNotWrittenAndComeBackWhenMissing)
{
  ParamArchiveSave save(1);
  RString text = "a";
  int32_t i = 4;
  uint8_t b = 9;
  float f = 0.5f;
  bool flag = false;
  EXPECT_EQ(save.Serialize("text", text, 1, "a"), 0);
  EXPECT_EQ(save.Serialize("i", i, 1, 4), 0);
  EXPECT_EQ(save.Serialize("b", b, 1, uint8_t(9)), 0);
  EXPECT_EQ(save.Serialize("f", f, 1, 0.5f), 0);
  EXPECT_EQ(save.Serialize("flag", flag, 1, false), 0);
  EXPECT_EQ(SaveToText(save), "version=1;\r\n");

  // Reads straight from the content of the save archive, with no text in between.
  ParamArchiveLoad load(save);
  // Each variable is moved off its default first, so the checks below cannot pass merely because a
  // load did nothing.
  text = "changed";
  i = 0;
  b = 0;
  f = 0;
  flag = true;
  // The error context is reached through the class and not through an archive, so a failure in an
  // earlier test could still be in it.
  ParamArchive::ClearErrorContext();
  EXPECT_EQ(load.Serialize("text", text, 1, "a"), 0);
  EXPECT_EQ(load.Serialize("i", i, 1, 4), 0);
  EXPECT_EQ(load.Serialize("b", b, 1, uint8_t(9)), 0);
  EXPECT_EQ(load.Serialize("f", f, 1, 0.5f), 0);
  EXPECT_EQ(load.Serialize("flag", flag, 1, false), 0);
  EXPECT_STREQ(text.Data(), "a");
  EXPECT_EQ(i, 4);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(f, 0.5f);
  EXPECT_FALSE(flag);
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), "") << "a default clears the error context";
}

TEST(ParamArchiveTest, MissingMemberWithoutDefaultGivesNoEntryAndNamesIt)
{
  std::string name = TempFileName("archive.cfg");
  WriteWholeFile(name, "version=1;\r\nclass obj\r\n{\r\n\tother=1;\r\n};\r\n");
  ParamArchiveLoad load(name.c_str());
  ASSERT_TRUE(load.IsLoaded());
  ParamArchive obj;
  ASSERT_TRUE(load.OpenSubArchive("obj", obj));
  int32_t x = 17;
  EXPECT_EQ(obj.Serialize("x", x, 1), 10);
  EXPECT_EQ(x, 17);
  // The context is built from the file's name, a slash before each class and a dot before the
  // member. An archive loaded from memory has no file name, so there it starts with the slash or
  // the dot.
  EXPECT_EQ(std::string(ParamArchive::GetErrorContext().Data()), name + "/obj.x");
  load.CloseSubArchive(obj);
}

namespace
{
std::string MemberName(char prefix, size_t k) { return prefix + std::to_string(k); }

// Stored is named by the caller because it can differ from the type in the table: texts are listed
// as character pointers but saved as RString. Each value is copied into a variable, since
// Serialize takes it by reference and the table is const.
template <class Stored, class Value, size_t N>
void SaveEach(ParamArchive &ar, char prefix, const Value (&values)[N])
{
  for (size_t k = 0; k < N; ++k)
  {
    Stored v = values[k];
    EXPECT_EQ(ar.Serialize(MemberName(prefix, k).c_str(), v, 1), 0);
  }
}

template <class Stored, class Value, size_t N>
void ExpectEach(ParamArchive &ar, char prefix, const Value (&values)[N])
{
  for (size_t k = 0; k < N; ++k)
  {
    Stored v{};
    // The result matters as much as the value. A stored 0 equals the fresh v, and only the result
    // 0, instead of 10 for a missing entry, shows that it was really found.
    EXPECT_EQ(ar.Serialize(MemberName(prefix, k).c_str(), v, 1), 0);
    EXPECT_TRUE(v == Stored(values[k])) << MemberName(prefix, k);
  }
}
} // namespace

TEST(ParamArchiveTest, ValuesOfEveryKindRoundTripExactly)
{
  // The smallest value has no positive counterpart in 32 bits, so a reader that takes the digits
  // first and the sign afterwards must not overflow.
  const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  // Includes the largest float and the smallest normal one. With six decimals 1e-10 would turn
  // into 0, so the writer has to use more digits where a value needs them.
  const float floats[] = {0.0f, -2.75f, 1e-10f, 3.4028235e38f, 1.17549435e-38f, 0.1f, 123456.789f};
  const uint8_t bytes[] = {0, 1, 127, 128, 255};
  const bool bools[] = {false, true};
  // Quotes, a line break, a semicolon and a closing brace all have a meaning in the text form and
  // must not end the value early.
  const char *const texts[] = {"", "plain", "with \"quotes\"", "line\nbreak", "semi;colon}"};

  ParamArchiveSave save(1);
  SaveEach<int32_t>(save, 'i', ints);
  SaveEach<float>(save, 'f', floats);
  SaveEach<uint8_t>(save, 'b', bytes);
  SaveEach<bool>(save, 'o', bools);
  SaveEach<RString>(save, 't', texts);
  std::string text = SaveToText(save);

  TextLoad load(text);
  ASSERT_TRUE(load.ar.IsLoaded()) << text;
  ExpectEach<int32_t>(load.ar, 'i', ints);
  ExpectEach<float>(load.ar, 'f', floats);
  ExpectEach<uint8_t>(load.ar, 'b', bytes);
  ExpectEach<bool>(load.ar, 'o', bools);
  ExpectEach<RString>(load.ar, 't', texts);
}

TEST(ParamArchiveTest, ByteIsTruncatedAndBoolIsAnyNonZero)
{
  TextLoad load("version=1; b = 258; t = 2; f = 0;");
  uint8_t b = 0;
  bool t = false, f = true;
  EXPECT_EQ(load.ar.Serialize("b", b, 1), 0);
  EXPECT_EQ(load.ar.Serialize("t", t, 1), 0);
  EXPECT_EQ(load.ar.Serialize("f", f, 1), 0);
  // Only the low 8 bits are kept: 258 is 256 + 2, which leaves 2.
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(t);
  EXPECT_FALSE(f);
}

TEST(ParamArchiveTest, UndefinedEnumValueIsSavedAsErrorAndDoesNotLoadBack)
{
  RecordingAppFrame frame;
  Part part;
  part.shape = Shape::Undefined;
  ParamArchiveSave save(1);
  // Saving still succeeds: a value without a name makes a warning and puts ERROR in the place of
  // the name.
  EXPECT_EQ(save.Serialize("part", part, 1), 0);
  // The two numbers are the value and the count of rows before the end of the table: Box, Sphere
  // and Cone make 3.
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("Saving undefined enum value 7 / 3, context /part.shape"));
  std::string text = SaveToText(save);
  EXPECT_THAT(text, HasSubstr("shape=\"ERROR\";"));

  frame.Clear();
  TextLoad load(text);
  Part back;
  back.shape = Shape::Sphere;
  // ERROR matches no name, so loading gives the bad value code 3 and the shape keeps what it had.
  // There is a single warning, because only the statement inside Part goes through the macro.
  EXPECT_EQ(load.ar.SerializeStrict("part", back, 1), 3);
  EXPECT_EQ(back.shape, Shape::Sphere);
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), "/part.shape");
  EXPECT_THAT(frame.Texts(Kind::Warning),
              ElementsAre("Error in statement: ar.SerializeEnum(\"shape\", shape, 1, ShapeNames)"));
}

TEST(ParamArchiveTest, EnumNamesCompareWithoutCase)
{
  TextLoad load("version=1; a = \"sPHERE\"; b = \"cone\"; c = \"Cube\";");
  Shape a = Shape::Box, b = Shape::Box, c = Shape::Cone;
  EXPECT_EQ(load.ar.SerializeEnum("a", a, 1, ShapeNames), 0);
  EXPECT_EQ(load.ar.SerializeEnum("b", b, 1, ShapeNames), 0);
  // An unknown name gives 3 and a missing entry gives 10. In both cases the variable keeps its
  // value.
  EXPECT_EQ(load.ar.SerializeEnum("c", c, 1, ShapeNames), 3);
  EXPECT_EQ(a, Shape::Sphere);
  EXPECT_EQ(b, Shape::Cone);
  EXPECT_EQ(c, Shape::Cone);
  Shape missing = Shape::Cone;
  EXPECT_EQ(load.ar.SerializeEnum("d", missing, 1, ShapeNames), 10);
  EXPECT_EQ(missing, Shape::Cone);
}

TEST(ParamArchiveTest, EnumTableEndsAtTheFirstEmptyName)
{
  // The empty name in the second row ends the table just as a null would, so "Two" is out of
  // reach. Value 2 is reported against a table of 1 row.
  const EnumName names[] = {{0, "Zero"}, {1, ""}, {2, "Two"}, {0, nullptr}};
  RecordingAppFrame frame;
  ParamArchiveSave save(1);
  int32_t two = 2;
  EXPECT_EQ(save.SerializeEnum("v", two, 1, names), 0);
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("Saving undefined enum value 2 / 1, context .v"));
  EXPECT_EQ(SaveToText(save), "version=1;\r\nv=\"ERROR\";\r\n");
}

TEST(ParamArchiveTest, DefaultNestedObjectIsNotWrittenAndLoadsItsDefaults)
{
  Part part;
  part.name = "p";
  std::string text = SaveObject(part, 1);
  EXPECT_THAT(text, testing::Not(HasSubstr("offset")));

  TextLoad load(text);
  Part back;
  // Set off zero, so the 0 below proves that the defaults were loaded. A missing class is no error
  // for the plain form, which returns 0.
  back.offset.x = 3;
  EXPECT_EQ(back.Serialize(load.ar), 0);
  EXPECT_EQ(back.offset.x, 0);
  EXPECT_EQ(back.offset.defaultsLoaded, 1);
}

TEST(ParamArchiveTest, StrictNestedObjectIsAlwaysWrittenAndMustBeThere)
{
  Vec zero;
  ParamArchiveSave save(1);
  // The strict form does not leave out a default object when saving. When loading it neither falls
  // back to defaults nor touches the object, so x keeps 2 and no default is counted.
  EXPECT_EQ(save.SerializeStrict("v", zero, 1), 0);
  EXPECT_EQ(SaveToText(save), "version=1;\r\nclass v\r\n{\r\n\tx=0.000000;\r\n\ty=0.000000;\r\n\tz=0.000000;\r\n};\r\n");

  TextLoad load("version=1;");
  Vec v;
  v.x = 2;
  EXPECT_EQ(load.ar.SerializeStrict("v", v, 1), 10);
  EXPECT_EQ(v.x, 2);
  EXPECT_EQ(v.defaultsLoaded, 0);
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), ".v");
}

TEST(ParamArchiveTest, LaterPassesReadNoPlainValuesButVisitNestedObjects)
{
  Model model = SampleModel();
  TextLoad load(SaveObject(model, 3));
  Model back;
  ASSERT_EQ(back.Serialize(load.ar), 0);
  // Changes made between the passes must survive the second one. If it read plain values again,
  // count would go back to 4 and the name to "light".
  back.main.count = 99;
  back.parts[1].name = "renamed";
  load.ar.SetPass(ParamArchive::PassSecond);
  ASSERT_EQ(back.Serialize(load.ar), 0);
  EXPECT_EQ(back.main.count, 99);
  EXPECT_STREQ(back.parts[1].name.Data(), "renamed");
  EXPECT_EQ(back.main.passesSeen, 2);
  EXPECT_EQ(back.parts[1].passesSeen, 2);
}

TEST(ParamArchiveTest, EntryCountAndHasEntry)
{
  TextLoad load("version=1; a=1; class B { c=2; };");
  // The version counts as an entry, so there are three: version, a and B. The member c belongs to
  // B, which is why it is not found at this level.
  EXPECT_EQ(load.ar.GetEntryCount(), 3);
  EXPECT_TRUE(load.ar.HasEntry("a"));
  EXPECT_FALSE(load.ar.HasEntry("c"));
  ParamArchiveSave save(1);
  // An archive open for saving answers true for any name, even one never written, so the answer
  // tells something only when loading.
  EXPECT_TRUE(save.HasEntry("anything"));
  SaveToText(save);
}

TEST(ParamArchiveTest, SubArchiveCopiesTheStateOfItsParent)
{
  // Only its address matters: it shows that the parameter pointer is handed on unchanged.
  int marker = 0;
  ParamArchiveSave save(4, &marker);
  ParamArchive child;
  ASSERT_TRUE(save.OpenSubArchive("c", child, true));
  EXPECT_TRUE(child.IsSaving());
  EXPECT_EQ(child.GetArVersion(), 4);
  EXPECT_EQ(child.GetPass(), 0);
  EXPECT_EQ(child.GetParams(), &marker);
  int32_t v = 1;
  child.Serialize("v", v, 0);
  save.CloseSubArchive(child);
  // Closing detaches the child from its class, but what was written through it stays in the
  // parent, as the search further down shows.
  EXPECT_EQ(child.GetClassEntry(), nullptr);

  ParamArchive other;
  // Attaches by entry instead of by name, and takes over direction, parameters and version from
  // the parent just as opening does.
  other.AssignSubArchive(save, save.GetClassEntry()->FindEntry("c"));
  EXPECT_TRUE(other.IsSaving());
  EXPECT_EQ(other.GetParams(), &marker);
  EXPECT_EQ(other.GetArVersion(), 4);
  EXPECT_EQ(other.GetClassEntry()->FindEntry("v")->GetInt(), 1);
  SaveToText(save);
}

TEST(ParamArchiveTest, LoadOverAGivenEntry)
{
  RecordingAppFrame frame;
  Ref<ClassDb> db = GClassDbFunctions->CreateDb();
  std::string text = "class obj { version = 2; x = 1.5; };";
  QIStrStream in(text.data(), QFileSize(text.size()));
  ASSERT_TRUE(db->LoadStream(in, false, false, 0));
  int marker = 0;
  // The version is read from the given entry and not from the root, which has none here.
  ParamArchiveLoadEntry ar(db->GetRoot()->FindEntry("obj"), &marker);
  EXPECT_TRUE(ar.IsLoading());
  EXPECT_EQ(ar.GetPass(), ParamArchive::PassFirst);
  EXPECT_EQ(ar.GetArVersion(), 2);
  EXPECT_EQ(ar.GetParams(), &marker);
  Vec v;
  // x is read before y turns out to be missing. The macro leaves at y, so z is never tried and
  // there is only one warning.
  EXPECT_EQ(v.Serialize(ar), 10);
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("Error in statement: ar.Serialize(\"y\", y, 1)"));
}

TEST(ParamArchiveTest, BinarizedFormRoundTrip)
{
  Model model = SampleModel();
  ParamArchiveSave save(3);
  ASSERT_EQ(model.Serialize(save), 0);
  std::string name = TempFileName("archive.bin");
  ASSERT_TRUE(save.SaveFile(name.c_str(), true));

  Ref<ClassDb> db = GClassDbFunctions->CreateDb();
  // The database loads the binarized file itself, and the archive is then placed over its root
  // entry, where it finds the version.
  ASSERT_TRUE(db->LoadFile(name.c_str(), true, false, 0));
  ParamArchiveLoadEntry load(db->GetRoot());
  Model back;
  ASSERT_EQ(back.Serialize(load), 0);
  ExpectSameParts(back.main, model.main);
  ASSERT_EQ(back.parts.size(), 2u);
  ExpectSameParts(back.parts[1], model.parts[1]);
}

TEST(ParamArchiveTest, FileRoundTripAndReload)
{
  Model model = SampleModel();
  std::string name = TempFileName("model.cfg");
  {
    // The block ends the save archive before the file is read back.
    ParamArchiveSave save(3);
    ASSERT_EQ(model.Serialize(save), 0);
    ASSERT_TRUE(save.SaveFile(name.c_str()));
    EXPECT_TRUE(save.IsSaved());
  }
  ParamArchiveLoad load;
  EXPECT_FALSE(load.IsLoaded());
  ASSERT_TRUE(load.LoadFile(name.c_str()));
  Model first;
  ASSERT_EQ(first.Serialize(load), 0);
  ASSERT_TRUE(load.LoadFile(name.c_str())) << "a second load replaces the first";
  Model second;
  ASSERT_EQ(second.Serialize(load), 0);
  ExpectSameParts(second.main, model.main);
  // The copy must be taken before the close, because closing lets go of the database in the
  // original.
  ParamArchiveLoad copy(load);
  load.Close();
  EXPECT_FALSE(load.IsLoaded());
  EXPECT_EQ(load.GetDb(), nullptr);
  ASSERT_TRUE(copy.IsLoaded()) << "a copy shares the database and outlives the original's close";
  EXPECT_EQ(copy.GetArVersion(), 3);
  Model third;
  ASSERT_EQ(third.Serialize(copy), 0);
  ExpectSameParts(third.parts[0], model.parts[0]);
}

TEST(ParamArchiveTest, SaveArchiveKeepsItsContentWhenTheFileIsMissing)
{
  ParamArchiveSave save(2);
  int32_t kept = 1;
  save.Serialize("kept", kept, 1);
  // The failed load changes neither the content nor the version to be written, as the text below
  // shows.
  EXPECT_FALSE(save.LoadFile(TempFileName("missing.cfg").c_str()));
  EXPECT_EQ(SaveToText(save), "version=2;\r\nkept=1;\r\n");
}

TEST(ParamArchiveTest, SaveArchiveLoadsContentAndWritesItsVersionAnew)
{
  RecordingAppFrame frame;
  ParamArchiveSave save(5);
  ASSERT_TRUE(LoadInto(save, "version = 1; kept = 2; class C { a = 1; };"));
  int32_t added = 3;
  save.Serialize("added", added, 1);
  // The loaded version 1 is replaced by the archive's own 5 and is not written a second time.
  // Loaded entries keep their order and the new member follows them.
  EXPECT_EQ(SaveToText(save), "version=5;\r\nkept=2;\r\nclass C\r\n{\r\n\ta=1;\r\n};\r\nadded=3;\r\n");
}

TEST(ParamArchiveTest, SavingTwiceAndNotSavingAreLogged)
{
  RecordingAppFrame frame;
  {
    // The block makes the archive end before the log is read, since the warning about an unsaved
    // archive is logged when it is destroyed.
    ParamArchiveSave save(1);
    SaveToText(save);
    SaveToText(save);
  }
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("Warning: Archive saved twice"));
  frame.Clear();
  {
    ParamArchiveSave unsaved(1);
  }
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("Warning: Archive not saved"));
}

TEST(ParamArchiveTest, NullDatabaseSavesWithoutErrorAndLoadsNothing)
{
  ClassDbFunctions null;
  ClassDbFunctions *installed = GClassDbFunctions;
  // This pointer serves the whole program and now points to a local object, so it has to be put
  // back before the test ends. Only EXPECT checks stand in between: an ASSERT would return early
  // and leave it pointing to a dead object.
  GClassDbFunctions = &null;
  Model model = SampleModel();
  {
    ParamArchiveSave save(3);
    EXPECT_EQ(model.Serialize(save), 0);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
  }
  {
    std::string text = "version = 3; title = \"t\";";
    QIStrStream in(text.data(), QFileSize(text.size()));
    ParamArchiveLoad load(in);
    EXPECT_TRUE(load.IsLoaded());
    // The null database reports success but keeps nothing of the text, so no version is found.
    EXPECT_EQ(load.GetArVersion(), 0);
    RString title = "kept";
    // The entry is missing here too, but the no-entry code of the null functions is 0, so the call
    // looks successful and title keeps its value.
    EXPECT_EQ(load.Serialize("title", title, 0), 0);
    EXPECT_STREQ(title.Data(), "kept");
    Vec v;
    v.x = 1;
    EXPECT_EQ(load.Serialize("v", v, 0), 0);
    EXPECT_EQ(v.defaultsLoaded, 1);
  }
  GClassDbFunctions = installed;
}

// ---- bad input never stops the program

TEST(ParamArchiveTest, MissingFileLeavesTheArchiveEmptyAndReportingMissingMembers)
{
  ParamArchiveLoad load(TempFileName("does-not-exist.cfg").c_str());
  EXPECT_FALSE(load.IsLoaded());
  EXPECT_EQ(load.GetArVersion(), 0);
  int32_t x = 4;
  // Asks with version 0, because a higher one would be skipped with result 0 and would not show
  // the missing member.
  EXPECT_EQ(load.Serialize("x", x, 0), 10);
  EXPECT_EQ(x, 4);
  Model model;
  EXPECT_EQ(model.Serialize(load), 0) << "members of version 1 are skipped at version 0";
}

TEST(ParamArchiveTest, TextWithSyntaxErrorLeavesTheArchiveEmpty)
{
  RecordingAppFrame frame;
  // The stray brace comes after a = 1, so the checks below show that entries read before the error
  // are not kept either.
  TextLoad load("version = 1; a = 1; }; b = 2;");
  EXPECT_FALSE(load.ar.IsLoaded());
  int32_t a = 0;
  EXPECT_EQ(load.ar.Serialize("a", a, 0), 10) << "nothing of a damaged text is read";
  EXPECT_EQ(load.ar.GetEntryCount(), 0);

  std::string good = "version = 2; a = 5;";
  QIStrStream in(good.data(), QFileSize(good.size()));
  ASSERT_TRUE(load.ar.LoadStream(in)) << "the archive can load again after a failure";
  EXPECT_EQ(load.ar.Serialize("a", a, 0), 0);
  EXPECT_EQ(a, 5);
}

TEST(ParamArchiveTest, WrongKindsAreReportedAndNeverStop)
{
  RecordingAppFrame frame;
  // A class where a value belongs, a value where a class belongs, an array for a text.
  TextLoad load("version = 3; title[] = {1}; class main { class name {}; count = \"many\"; offset = 1; };"
                " parts = 7;");
  Model model;
  int32_t result = model.Serialize(load.ar);
  EXPECT_EQ(result, 10) << "the offset is a value, so its members are missing";
  EXPECT_STREQ(model.title.Data(), "");
  EXPECT_STREQ(model.main.name.Data(), "");
  EXPECT_FALSE(frame.Texts(Kind::ErrorLevel).empty());
}

TEST(ParamArchiveTest, SavingOverLoadedContentOfAnotherKindFailsWithNoEntry)
{
  RecordingAppFrame frame;
  ParamArchiveSave save(1);
  ASSERT_TRUE(LoadInto(save, "offset = 1;"));
  Vec v;
  // Makes the vector differ from its default. A zero vector would not be written, and the conflict
  // with the loaded value would never come up.
  v.x = 1;
  EXPECT_EQ(save.Serialize("offset", v, 1), 10);
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), ".offset");
  EXPECT_THAT(frame.Texts(Kind::ErrorLevel), Contains(HasSubstr("is not a class")));
  SaveToText(save);
}

TEST(ParamArchiveTest, ClosedArchiveReportsMissingMembers)
{
  TextLoad load("version = 1; a = 1;");
  load.ar.Close();
  int32_t a = 0;
  EXPECT_EQ(load.ar.Serialize("a", a, 0), 10);
  // With no entry left there is no path to build, so the context is the bare member name without
  // its dot.
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), "a");
  EXPECT_FALSE(load.ar.HasEntry("a"));
  EXPECT_EQ(load.ar.GetEntryCount(), 0);
  Vec v;
  // A nested object that may be left out behaves as it does when its class is missing: the result
  // is 0 and the defaults are loaded.
  EXPECT_EQ(load.ar.Serialize("v", v, 0), 0);
  EXPECT_EQ(v.defaultsLoaded, 1);
}

// Asking a save archive for its entry count is a stop, unlike HasEntry, which simply answers true.
// Archive and frame are built inside the block because it runs in a child process.
TEST(ParamArchiveDeathTest, EntryCountWhenSavingStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        ParamArchiveSave save(1);
        save.GetEntryCount();
      },
      HasSubstr("No entry count available when saving"));
}

// An archive made without arguments is attached to no entry, so there is no path for the context.
// The match is on the name _entry in the stop's message, so renaming that member breaks this test.
TEST(ParamArchiveDeathTest, ErrorContextWithoutEntryStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        ParamArchive ar;
        ar.UpdateErrorContext("x");
      },
      HasSubstr("_entry"));
}
