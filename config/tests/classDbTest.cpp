// The class database: the null database of the base classes and the database over
// configuration trees, its entries, array items, loads and saves.
#include "base/QStream/fileServer.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "config/ParamArchive/paramClassDb.hpp"
#include "config/tests/paramTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Kind = RecordingAppFrame::Kind;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
// Holds one reference to a database over a configuration tree, and gives a test both the entry
// interface and the tree beneath it. File() casts without a check, so it is valid only while the
// installed factory makes ParamClassDb objects, which the first test confirms with a dynamic_cast.
struct Db
{
  Ref<ClassDb> db{GClassDbFunctions->CreateDb()};
  ParamFile &File() { return static_cast<ParamClassDb &>(*db).File(); }
};

// Hands back the load's result instead of asserting it, so that the same helper serves texts that
// must be refused. The first false selects the text form.
bool LoadText(ClassDb &db, const std::string &text)
{
  QIStrStream in(text.data(), QFileSize(text.size()));
  return db.LoadStream(in, false, false, 0);
}

// The string is built from the written size and not from a terminator, so zero bytes in the
// binarized form are kept. A failed save is recorded but does not end the test, since EXPECT_TRUE
// carries on.
std::string SaveText(ClassDb &db, bool binarized = false)
{
  QOStrStream out;
  EXPECT_TRUE(db.SaveStream(out, binarized, false));
  return std::string(out.GetData(), out.GetWrittenSize());
}
} // namespace

TEST(ClassDbTest, InstalledFactoryMakesConfigurationDatabasesWithTheirCodes)
{
  Ref<ClassDb> db = GClassDbFunctions->CreateDb();
  EXPECT_NE(dynamic_cast<ParamClassDb *>(db.GetRef()), nullptr);
  // The Ref is the only owner of a new database: the factory keeps no reference of its own.
  EXPECT_EQ(db->GetRefCount(), 1);
  // The archive tests compare against these two codes as plain numbers, so changing either one
  // means changing those tests too.
  EXPECT_EQ(GClassDbFunctions->GetNoEntryError(), 10);
  EXPECT_EQ(GClassDbFunctions->GetBadValueError(), 3);
}

TEST(ClassDbTest, NullDatabaseAcceptsEverythingAndFindsNothing)
{
  // Built directly, so the installed functions stay in place for the other tests. Both codes are 0
  // here, which callers read as success.
  ClassDbFunctions null;
  EXPECT_EQ(null.GetNoEntryError(), 0);
  EXPECT_EQ(null.GetBadValueError(), 0);
  Ref<ClassDb> db = null.CreateDb();
  QOStrStream out;
  EXPECT_TRUE(db->SaveStream(out, false, false));
  EXPECT_EQ(out.GetWrittenSize(), 0u);
  // Even a file that does not exist counts as loaded. The database over trees answers false in the
  // same case.
  EXPECT_TRUE(db->LoadFile("no such file", false, false, 0));
  std::unique_ptr<ClassEntry> root = db->GetRoot();
  ASSERT_NE(root, nullptr);
  // The value is dropped: neither the search nor the count below sees it. Adding a class or an
  // array still gives an object, so code that writes through the result needs no special case.
  root->Add("x", int32_t(1));
  EXPECT_EQ(root->FindEntry("x"), nullptr);
  EXPECT_EQ(root->GetEntryCount(), 0);
  EXPECT_NE(root->AddClass("c", false), nullptr);
  EXPECT_NE(root->AddArray("a"), nullptr);
  // An index outside the array also gives an item, which reads as an empty text and as 0.
  std::unique_ptr<ClassArrayItem> item = root->GetItem(5);
  EXPECT_STREQ(item->GetValue().Data(), "");
  EXPECT_EQ(item->GetInt(), 0);
  EXPECT_STREQ(root->GetContext("x").Data(), "");
}

TEST(ClassDbTest, EntriesReadAndWriteTheTree)
{
  Db d;
  std::unique_ptr<ClassEntry> root = d.db->GetRoot();
  root->Add("i", int32_t(7));
  root->Add("f", 0.5f);
  root->Add("t", "text");
  std::unique_ptr<ClassEntry> cls = root->AddClass("C", false);
  ASSERT_NE(cls, nullptr);
  cls->Add("b", int32_t(1));
  std::unique_ptr<ClassEntry> array = cls->AddArray("list");
  ASSERT_NE(array, nullptr);
  array->AddValue(int32_t(3));
  array->AddValue(1.5f);
  array->AddValue("s");

  // Counts direct members only: i, f, t and C. The entries b and list belong to C.
  EXPECT_EQ(root->GetEntryCount(), 4);
  EXPECT_EQ(root->FindEntry("i")->GetInt(), 7);
  EXPECT_EQ(root->FindEntry("F")->GetFloat(), 0.5f) << "names compare without case";
  EXPECT_STREQ(root->FindEntry("t")->GetValue().Data(), "text");
  EXPECT_TRUE(root->FindEntry("C")->FindEntry("b")->GetBool());
  // Indexes start at 0 and follow the order of adding, so 2 is the third entry, t.
  EXPECT_STREQ(root->GetEntry(2)->GetValue().Data(), "text");
  std::unique_ptr<ClassEntry> list = root->FindEntry("C")->FindEntry("list");
  ASSERT_EQ(list->GetSize(), 3);
  EXPECT_EQ(list->GetItem(0)->GetInt(), 3);
  EXPECT_TRUE(list->GetItem(0)->GetBool());
  EXPECT_EQ(list->GetItem(1)->GetFloat(), 1.5f);
  EXPECT_STREQ(list->GetItem(2)->GetValue().Data(), "s");
  // Pins the whole layout: floats with six decimals, one tab for each level, and array items on
  // lines of their own with a comma after each but the last.
  EXPECT_EQ(SaveText(*d.db), "i=7;\r\nf=0.500000;\r\nt=\"text\";\r\nclass C\r\n{\r\n\tb=1;\r\n"
                             "\tlist[]=\r\n\t{\r\n\t\t3,\r\n\t\t1.500000,\r\n\t\t\"s\"\r\n\t};\r\n};\r\n");
}

TEST(ClassDbTest, FindEntryFollowsTheBaseChain)
{
  Db d;
  ASSERT_TRUE(LoadText(*d.db, "class Base { inherited = 4; }; class Derived : Base { own = 1; };"));
  std::unique_ptr<ClassEntry> derived = d.db->GetRoot()->FindEntry("Derived");
  ASSERT_NE(derived, nullptr);
  // Derived has no such member itself, so the value 4 can only come from Base. A name found in
  // neither class, and an empty name, give null.
  std::unique_ptr<ClassEntry> inherited = derived->FindEntry("inherited");
  ASSERT_NE(inherited, nullptr);
  EXPECT_EQ(inherited->GetInt(), 4);
  EXPECT_EQ(derived->FindEntry("missing"), nullptr);
  EXPECT_EQ(derived->FindEntry(""), nullptr);
}

TEST(ClassDbTest, ItemPastTheEndReadsTheSharedEmptyElement)
{
  RecordingAppFrame frame;
  Db d;
  std::unique_ptr<ClassEntry> array = d.db->GetRoot()->AddArray("a");
  array->AddValue(int32_t(1));
  // The array holds one value, so index 1 is the first one past the end. The message speaks of the
  // entries needed, index + 1, hence "2 entries".
  std::unique_ptr<ClassArrayItem> item = array->GetItem(1);
  EXPECT_STREQ(item->GetValue().Data(), "");
  EXPECT_EQ(item->GetInt(), 0);
  EXPECT_THAT(frame.Texts(Kind::ErrorLevel), ElementsAre("Config: 'a' array does not have 2 entries."));
}

TEST(ClassDbTest, EntryKeepsItsClassLoaded)
{
  Db d;
  std::unique_ptr<ClassEntry> root = d.db->GetRoot();
  std::unique_ptr<ClassEntry> cls = root->AddClass("C", false);
  // This plain pointer is used again after the entry is gone, so it relies on the tree in d still
  // holding the class.
  ParamClass *c = d.File().FindEntry("C")->GetClassInterface();
  int32_t held = c->GetLoadCount();
  // Only a lower bound is checked, because the point is the difference: destroying the entry must
  // give back exactly one load.
  EXPECT_GE(held, 1);
  cls.reset();
  EXPECT_EQ(c->GetLoadCount(), held - 1);
}

TEST(ClassDbTest, ReserveValuesGrowsTheArrayTable)
{
  Db d;
  std::unique_ptr<ClassEntry> array = d.db->GetRoot()->AddArray("a");
  ParamEntryPtr entry = d.File().FindEntry("a");
  size_t before = entry->GetContentSize();
  array->ReserveValues(100);
  // Each reserved place costs one pointer, so 100 places add 800 bytes where pointers have 8
  // bytes.
  EXPECT_EQ(entry->GetContentSize(), before + 100 * sizeof(void *));
  array->ReserveValues(10);
  EXPECT_EQ(entry->GetContentSize(), before + 100 * sizeof(void *)) << "reserving never shrinks";
  // No value was ever added, so compacting gives back the whole reserve and the size returns to
  // its start.
  array->Compact();
  EXPECT_EQ(entry->GetContentSize(), before);
}

TEST(ClassDbTest, WrongKindsAreReportedAndGiveNeutralResults)
{
  RecordingAppFrame frame;
  Db d;
  ASSERT_TRUE(LoadText(*d.db, "v = 1; class C {};"));
  std::unique_ptr<ClassEntry> root = d.db->GetRoot();
  // This call and the three after it each use an entry as the wrong kind and each make one report,
  // which gives the 4 counted below. The last check shows that the refused AddClass left v as it
  // was.
  EXPECT_EQ(root->FindEntry("C")->GetInt(), 0);
  EXPECT_EQ(root->FindEntry("v")->FindEntry("x"), nullptr);
  EXPECT_EQ(root->AddClass("v", false), nullptr) << "a value stays a value";
  EXPECT_EQ(root->AddArray("C"), nullptr) << "a class stays a class";
  EXPECT_EQ(frame.Texts(Kind::ErrorLevel).size(), 4u);
  EXPECT_EQ(root->FindEntry("v")->GetInt(), 1);
}

TEST(ClassDbTest, TextStreamIsWrittenWithCarriageReturnLineFeed)
{
  Db d;
  d.db->GetRoot()->Add("a", int32_t(1));
  // The returned entry is thrown away at once, yet the class stays in the tree. An empty class is
  // still written with its braces.
  d.db->GetRoot()->AddClass("B", false);
  EXPECT_EQ(SaveText(*d.db), "a=1;\r\nclass B\r\n{\r\n};\r\n");
}

TEST(ClassDbTest, TextWithSyntaxErrorDoesNotLoad)
{
  RecordingAppFrame frame;
  Db d;
  // The closing brace on the second line matches no open class. The load after it shows that the
  // same database can be used again once a load has failed.
  EXPECT_FALSE(LoadText(*d.db, "a = 1;\n};\nb = 2;\n"));
  EXPECT_FALSE(frame.Reports().empty());
  EXPECT_TRUE(LoadText(*d.db, "a = 1;"));
}

TEST(ClassDbTest, BinarizedStreamRoundTrip)
{
  Db d, e;
  std::unique_ptr<ClassEntry> root = d.db->GetRoot();
  root->Add("i", int32_t(-5));
  root->AddClass("C", false)->Add("t", "x");
  std::string bytes = SaveText(*d.db, true);
  QIStrStream in(bytes.data(), QFileSize(bytes.size()));
  ASSERT_TRUE(e.db->LoadStream(in, true, true, 0));
  // Compares the two trees through their text form, which covers names, values, nesting and order
  // in one step.
  EXPECT_EQ(SaveText(*e.db), SaveText(*d.db));
}

TEST(ClassDbTest, DamagedBinarizedStreamDoesNotLoad)
{
  RecordingAppFrame frame;
  Db d, e;
  d.db->GetRoot()->AddClass("C", false)->Add("t", "some text");
  std::string bytes = SaveText(*d.db, true);
  // Cuts at nothing, inside the first bytes, at the middle and one byte short of the end, so even
  // the loss of the last byte must be noticed. The same target database takes each attempt in
  // turn.
  for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1})
  {
    std::string part = bytes.substr(0, cut);
    QIStrStream in(part.data(), QFileSize(part.size()));
    EXPECT_FALSE(e.db->LoadStream(in, true, false, 0)) << "cut at " << cut;
  }
  std::string garbage = "not a configuration at all";
  QIStrStream in(garbage.data(), QFileSize(garbage.size()));
  EXPECT_FALSE(e.db->LoadStream(in, true, false, 0));
}

TEST(ClassDbTest, FilesInBothForms)
{
  RecordingAppFrame frame;
  Db d;
  std::unique_ptr<ClassEntry> root = d.db->GetRoot();
  root->Add("n", int32_t(12));
  root->AddClass("C", false)->Add("f", 2.5f);
  std::string text = TempFileName("db.cfg"), bin = TempFileName("db.bin");
  ASSERT_TRUE(d.db->SaveFile(text.c_str(), false, false));
  ASSERT_TRUE(d.db->SaveFile(bin.c_str(), true, false));
  EXPECT_EQ(ReadFileBytes(text), "n=12;\r\nclass C\r\n{\r\n\tf=2.500000;\r\n};\r\n");

  for (bool binarized : {false, true})
  {
    // A new database for each form, so the second round cannot pass on entries left by the first.
    Db e;
    ASSERT_TRUE(e.db->LoadFile((binarized ? bin : text).c_str(), binarized, false, 0));
    std::unique_ptr<ClassEntry> r = e.db->GetRoot();
    EXPECT_EQ(r->FindEntry("n")->GetInt(), 12);
    EXPECT_EQ(r->FindEntry("C")->FindEntry("f")->GetFloat(), 2.5f);
  }
}

TEST(ClassDbTest, MissingTextFileDoesNotLoadAndKeepsTheContent)
{
  Db d;
  ASSERT_TRUE(LoadText(*d.db, "kept = 1;"));
  // Unlike a text with an error in it, a file that cannot be opened is refused without touching
  // the tree, so the earlier content is still there to read.
  EXPECT_FALSE(d.db->LoadFile(TempFileName("missing.cfg").c_str(), false, false, 0));
  EXPECT_EQ(d.db->GetRoot()->FindEntry("kept")->GetInt(), 1);
  EXPECT_FALSE(d.db->LoadFile(TempFileName("missing.bin").c_str(), true, false, 0));
}

TEST(ClassDbTest, SaveToUnwritablePlaceFails)
{
  RecordingAppFrame frame;
  Db d;
  d.db->GetRoot()->Add("a", int32_t(1));
  // The folders in the middle of the path do not exist and saving does not create them, so the
  // file cannot be opened in either form.
  std::string name = TestFolder("unwritable") + "/no/such/folder/x.cfg";
  EXPECT_FALSE(d.db->SaveFile(name.c_str(), false, false));
  EXPECT_FALSE(d.db->SaveFile(name.c_str(), true, false));
  // Constructing the stream gives no result to check, so the failure has to come out through
  // SaveStream.
  QOFStream out(name.c_str());
  EXPECT_FALSE(d.db->SaveStream(out, false, false)) << "a stream that cannot be written is a failed save";
}

TEST(ClassDbTest, ClearEmptiesTheTree)
{
  Db d;
  ASSERT_TRUE(LoadText(*d.db, "a = 1; class B {};"));
  d.db->Clear();
  // Takes the root again after the clear instead of using an entry obtained before it.
  EXPECT_EQ(d.db->GetRoot()->GetEntryCount(), 0);
}

// The block runs in a child process, so the frame and the database are built inside it and the
// stop does not end the test program. The last argument asks for a signature, which the text form
// does not accept. The match is on the stop's own message, so rewording that breaks this test.
TEST(ClassDbDeathTest, SignatureOfTheTextFormStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        Db d;
        QOStrStream out;
        d.db->SaveStream(out, false, true);
      },
      HasSubstr("!signature"));
}
