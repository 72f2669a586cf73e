// Views of classes through a visibility test, and the test by owners.
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/ParamFile/paramFileCtx.hpp"
#include "config/tests/paramTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Kind = RecordingAppFrame::Kind;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
// A tree read for the owner "core", with the class Other given to the owner "mod".
void ReadOwnedTree(ParamFile &file)
{
  Ref<IParamClassSource> core(new ParamClassOwnerNoUnload("Core"));
  std::string text = "class C { a=1; class Same { v=1; }; class Other { v=2; }; b=2; };";
  QIStrStream in(text.data(), QFileSize(text.size()));
  ASSERT_EQ(file.ParseStream(in, core.GetRef()), 0);
  ParamEntryPtr other = file >> "C" >> "Other";
  // Other alone is moved to a second owner after the parse; C and Same keep the source passed to
  // ParseStream, so the two inner classes differ in who owns them.
  other->SetSource(new ParamClassOwnerNoUnload("Mod"), true);
}
} // namespace

// C holds a, Same, Other and b. The view closes the gap a refused class leaves, so b, fourth in
// the class, answers to index 2.
TEST(ParamFileCtxTest, RefusedClassesAreNeitherCountedNorListed)
{
  RecordingAppFrame frame;
  ParamFile file;
  ReadOwnedTree(file);
  ParamOwnerAccessTest test;
  ParamEntryPtr c = file >> "C";
  ParamEntryCtx view(test, *c);
  EXPECT_EQ(view.GetEntryCount(), 3);
  EXPECT_STREQ(view.GetEntry(0).GetName().Data(), "a");
  EXPECT_STREQ(view.GetEntry(1).GetName().Data(), "Same");
  EXPECT_STREQ(view.GetEntry(2).GetName().Data(), "b");
  // The count and each GetEntry may ask the test again, so the text is checked without fixing the
  // number of lines.
  EXPECT_THAT(frame.Texts(Kind::Log), testing::Each("Access denied: /C/Other/ (owner mod)"));
}

// Index 3 is valid in C itself but one past the three entries the view admits, so bounds follow
// the filtered count.
TEST(ParamFileCtxDeathTest, EntryBeyondTheAdmittedStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        ParamFile file;
        ReadOwnedTree(file);
        ParamOwnerAccessTest test;
        ParamEntryPtr c = file >> "C";
        ParamEntryCtx(test, *c).GetEntry(3);
      },
      HasSubstr("Entry not found"));
}

TEST(ParamFileCtxTest, AllowedOwnersAndLookupsThroughTheView)
{
  RecordingAppFrame frame;
  ParamFile file;
  ReadOwnedTree(file);
  ParamOwnerAccessTest test;
  ParamEntryPtr c = file >> "C";
  ParamEntryCtx view(test, *c);
  EXPECT_EQ((view >> "Same" >> "v")->GetInt(), 1);
  EXPECT_TRUE(view.FindEntry("Other").IsNull());
  EXPECT_FALSE(view.FindEntryNoInheritance("a").IsNull());
  ParamEntryCtx missing = view >> "Other";
  EXPECT_TRUE(missing->IsError());
  // A lookup on the error entry yields the same shared error entry and logs again, so a chain of
  // lookups goes on after a refusal.
  ParamEntryCtx again = missing >> "x";
  EXPECT_EQ(&again.GetEntryRef(), &GParamEntryCtxError);
  EXPECT_THAT(frame.Texts(Kind::ErrorLevel), ElementsAre("Cannot acces entry '/C/'.", "Cannot acces entry '/'."));
  // The existing view follows the change without being rebuilt. The owner was given as "Mod" and
  // is allowed as "MOD", so case does not matter.
  test.Allow("MOD");
  EXPECT_EQ(view.GetEntryCount(), 4);
  EXPECT_EQ((view >> "Other" >> "v")->GetInt(), 2);
}

// The log line belongs to refusals: a member with the owner of its class passes silently.
TEST(ParamFileCtxTest, SameOwnerIsVisibleWithoutLogLine)
{
  RecordingAppFrame frame;
  ParamFile file;
  ReadOwnedTree(file);
  ParamOwnerAccessTest test;
  ParamEntryPtr c = file >> "C";
  ParamEntryPtr same = c >> "Same";
  EXPECT_TRUE(test.IsVisible(*c->GetClassInterface(), *same));
  EXPECT_TRUE(frame.Texts(Kind::Log).empty());
}
