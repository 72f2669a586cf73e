// Sources of classes, load locks, placeholders, unloading and restoring.
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "config/tests/paramTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using Kind = RecordingAppFrame::Kind;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
// The text is parsed into a short-lived tree and written in binarized form, since streaming needs
// a file to read classes back from. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value. The caller removes the file.
std::string SaveBinFile(const char *text, const char *fileName)
{
  ParamFile file;
  EXPECT_EQ(ParseText(file, text), 0);
  std::string name = TempFileName(fileName);
  EXPECT_TRUE(file.SaveBin(name.c_str()));
  return name;
}

// Tests address these classes by position: A is 0, B is 1, C is 2. B derives from A, so loading B
// brings A in, while C depends on neither and shows whether too much was loaded.
const char *const Small = R"(
class A { x=1; class Inner { y=2; }; };
class B : A { z=3; };
class C { w[]={1,2}; };
)";

// GetMemberRaw hands out the member as it stands and does not load it, so asking leaves the state
// under test unchanged. A lookup with >> would read the class in.
bool IsPlaceholder(const ParamClass &cls, int32_t index) { return cls.GetMemberRaw(index)->GetPlaceholderInterface(); }
} // namespace

// Both the constructor and SetOwnerName lower the case of the owner's name. The context name is
// that name, a colon and the source's file name, as in "core:a.bin"; sources without a real file
// put a description in its place.
TEST(ParamOwnerTest, OwnerNamesAreLowerCaseAndContextNamesJoinThem)
{
  ParamFile file;
  Ref<IParamClassSource> owner(new ParamClassOwnerFilename("Core", &file, "a.bin"));
  EXPECT_STREQ(owner->GetOwnerName().Data(), "core");
  EXPECT_STREQ(owner->GetContextName().Data(), "core:a.bin");
  EXPECT_TRUE(owner->CanUnload());
  // The indirect source wraps another one: it takes the owner and file name from it but answers
  // false to CanUnload, whatever the wrapped source says.
  Ref<IParamClassSource> indirect(new ParamClassOwnerIndirectNoUnload(owner.GetRef()));
  EXPECT_STREQ(indirect->GetFileName().Data(), "(a.bin - no unload)");
  EXPECT_STREQ(indirect->GetContextName().Data(), "core:(a.bin - no unload)");
  EXPECT_FALSE(indirect->CanUnload());
  Ref<IParamClassSource> plain(new ParamClassOwnerNoUnload("Mod"));
  EXPECT_STREQ(plain->GetContextName().Data(), "mod:(no unload)");
  plain->SetOwnerName("OTHER");
  EXPECT_STREQ(plain->GetOwnerName().Data(), "other");
  ParamClass entry("E");
  Ref<IParamClassSource> byEntry(new ParamClassOwnerEntry("x", entry));
  EXPECT_STREQ(byEntry->GetFileName().Data(), "entry-E/");
}

// An indirect source shows the name of the source it wraps, so giving it a name of its own stops
// the program instead of being ignored.
TEST(ParamOwnerDeathTest, IndirectSourceKeepsItsOwnerName)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        Ref<IParamClassSource> indirect(new ParamClassOwnerIndirectNoUnload(new ParamClassOwnerNoUnload("a")));
        indirect->SetOwnerName("b");
      },
      HasSubstr("SetOwnerName should never be used on indirect classes"));
}

// A class that cannot be read back must stay out of the release list when its last outside pointer
// goes. B and C, from which nothing derives, are covered by the file's count of 0, and with
// nothing to release the file does not register for release on demand.
TEST(ParamOwnerTest, ClassOfNoUnloadSourceNeverWaitsForRelease)
{
  ParamFile file;
  ASSERT_EQ(ParseText(file, Small), 0);
  {
    ParamEntryPtr a = file >> "A";
    EXPECT_FALSE(a->GetClassInterface()->IsInReleaseList());
  }
  const ParamClass *a = file.GetMemberRaw(0)->GetClassInterface();
  EXPECT_EQ(a->GetLoadCount(), 2); // Inner's parent link and B's base link
  EXPECT_FALSE(a->IsInReleaseList());
  EXPECT_EQ(file.GetReleaseCount(), 0);
  EXPECT_FALSE(file.IsReleaseRegistered());
}

// Parsed text has no binarized form behind it to read a class from again. The parse therefore logs
// the odd source and gives the classes an indirect one, which keeps the owner "core" but refuses
// unloading.
TEST(ParamOwnerTest, TextGivenAnUnloadingSourceKeepsItsClassesLoaded)
{
  RecordingAppFrame frame;
  ParamFile file;
  Ref<IParamClassSource> source(new ParamClassOwnerFilename("Core", &file, "a.bin"));
  QIStrStream in(Small, QFileSize(std::strlen(Small)));
  ASSERT_EQ(file.ParseStream(in, source.GetRef()), 0);
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("Strange - source core:a.bin of .cpp file can unload"));
  ParamEntryPtr c = file >> "C";
  EXPECT_FALSE(c->GetSource()->CanUnload());
  EXPECT_STREQ(c->GetSourceName().Data(), "core");
  EXPECT_STREQ(c->GetSourceContextName().Data(), "core:(a.bin - no unload)");
  // Dropping the last pointer is the moment at which a class that can unload would enter the
  // release list.
  c.Free();
  EXPECT_EQ(file.GetReleaseCount(), 0);
  EXPECT_FALSE(file.IsReleaseRegistered());
}

TEST(ParamOwnerTest, StreamedFileLoadsClassesWhenTouched)
{
  std::string name = SaveBinFile(Small, "small.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  ASSERT_EQ(file.GetEntryCount(), 3);
  EXPECT_TRUE(IsPlaceholder(file, 0) && IsPlaceholder(file, 1) && IsPlaceholder(file, 2));
  EXPECT_TRUE(file.IsReleaseRegistered());
  // x is a member of A, so finding it through B needs both classes loaded.
  EXPECT_EQ((file >> "B" >> "x")->GetInt(), 1);
  // B's base A was read for B; C is still unloaded.
  EXPECT_FALSE(IsPlaceholder(file, 0));
  EXPECT_FALSE(IsPlaceholder(file, 1));
  EXPECT_TRUE(IsPlaceholder(file, 2));
  // Nothing holds B any more: it waits in the release list; A is held by B's base link.
  const ParamClass *b = file.GetMemberRaw(1)->GetClassInterface();
  EXPECT_TRUE(b->IsInReleaseList());
  EXPECT_EQ(file.GetReleaseCount(), 1);
  // Locking takes it out, unlocking puts it back.
  {
    ParamEntryPtr held = file >> "B";
    EXPECT_EQ(file.GetReleaseCount(), 0);
  }
  EXPECT_EQ(file.GetReleaseCount(), 1);
  // Releasing B unloads it, and then A, which nothing holds any longer.
  EXPECT_GT(file.ReleaseOneClass(), 0u);
  EXPECT_TRUE(IsPlaceholder(file, 1));
  // The count is 1 again, but for another class: unloading B dropped its base link, and that put A
  // into the list.
  EXPECT_EQ(file.GetReleaseCount(), 1);
  EXPECT_GT(file.ReleaseOneClass(), 0u);
  EXPECT_TRUE(IsPlaceholder(file, 0));
  // Zero means that nothing is left to release. Loops of the form while (ReleaseOneClass()) in the
  // tests below end on this.
  EXPECT_EQ(file.ReleaseOneClass(), 0u);
  // After both were unloaded, a plain lookup reads A and then Inner from the file again; callers
  // need no separate restore.
  EXPECT_EQ((file >> "A" >> "Inner" >> "y")->GetInt(), 2);
  std::remove(name.c_str());
}

// A streamed load gives the tree a whole load gives: expressions of the root's arrays and of
// classes read back later evaluate through the root's evaluator in both, so both write the
// same text, before and after every class was unloaded and read back.
TEST(ParamOwnerTest, StreamedLoadGivesTheTreeOfAWholeLoad)
{
  // Version 4: the root's name and the expression's text first used inline.
  std::string oldVersion;
  // Appends the value lowest byte first, whatever the byte order of the machine: 4 becomes the
  // bytes 4, 0, 0, 0.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) oldVersion += char((v >> (8 * i)) & 0xFF);
  };
  u32(0x50617200), u32(0), u32(4);
  // The length 11 must be given, because the bytes contain zeros at which a plain string would
  // end. The last pieces are separate literals since a hex escape takes in all hex digits that
  // follow: "\x01" joined to "0" would be read as one character.
  oldVersion += std::string("\0\0" "\0" "\x01" "\x02" "\0" "\x01" "\x04" "\x01" "0\0", 11);
  u32(0);
  std::string current;
  {
    ParamFile text;
    ASSERT_EQ(ParseText(text, "a[]={@\"0\",@\"1\"};\nclass C { b[]={@\"2\"}; v=@\"3\"; };\n"), 0);
    current = SaveBinOf(text);
  }
  struct Case
  {
    const char *what;
    std::string bytes;
    const char *written;
  };
  const Case cases[] = {
      {"version 4, array at the root", oldVersion, "[]={@\"0\"};"},
      {"version 8, arrays at the root and in a class", current, "a[]={@\"0\",@\"1\"};"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    RecordingAppFrame frame;
    ParamFile whole;
    ASSERT_EQ(LoadBinFrom(whole, c.bytes), 0);
    std::string expected = SaveTextOf(whole);
    // Guards the comparison below: two loads that both lost the array would otherwise agree with
    // each other.
    EXPECT_NE(expected.find(c.written), std::string::npos) << expected;
    std::string name = TempFileName("streamed.bin");
    WriteWholeFile(name, c.bytes);
    {
      ParamFile streamed;
      ASSERT_EQ(LoadStreamed(streamed, name), 0);
      EXPECT_EQ(SaveTextOf(streamed), expected);
      // Saving loaded the classes, so they are all let go here and the second save has to read
      // them from the file again.
      while (streamed.ReleaseOneClass()) {}
      EXPECT_EQ(SaveTextOf(streamed), expected) << "classes read back evaluate alike";
    }
    EXPECT_THAT(frame.Texts(Kind::Warning), testing::Not(testing::Contains(HasSubstr("no file"))));
    std::remove(name.c_str());
  }
}

// A placeholder must carry everything needed to read the class back. The values are copied into
// locals first because unloading replaces the class object, after which the old pointer c must not
// be used; it is fetched anew after the restore.
TEST(ParamOwnerTest, UnloadAndRestoreKeepNameSourceOffsetAndSize)
{
  std::string name = SaveBinFile(Small, "keep.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  // GetEntry loads the class, and freeing the pointer leaves it loaded but unheld, which
  // UnloadEntry needs.
  file.GetEntry(2).Free();
  const ParamClass *c = file.GetMemberRaw(2)->GetClassInterface();
  ASSERT_NE(c, nullptr);
  int32_t offset = c->GetSourceOffset();
  uint32_t size = c->GetSourceSize();
  IParamClassSource *source = c->GetSource();
  EXPECT_GT(offset, 0);
  EXPECT_GT(size, 0u);
  file.UnloadEntry(2);
  const ParamClassPlaceholder *placeholder = file.GetMemberRaw(2)->GetPlaceholderInterface();
  ASSERT_NE(placeholder, nullptr);
  EXPECT_STREQ(placeholder->GetName().Data(), "C");
  EXPECT_EQ(placeholder->GetSource(), source);
  EXPECT_EQ(placeholder->GetSourceOffset(), offset);
  EXPECT_EQ(placeholder->GetSourceSize(), size);
  file.RestoreEntry(2);
  c = file.GetMemberRaw(2)->GetClassInterface();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetSourceOffset(), offset);
  EXPECT_EQ(c->GetSourceSize(), size);
  EXPECT_EQ(c->GetParentClass(), &file);
  EXPECT_EQ((file >> "C" >> "w")->GetSize(), 2);
  std::remove(name.c_str());
}

TEST(ParamOwnerTest, ClassHeldFromOutsideItsSubtreeIsNotUnloaded)
{
  RecordingAppFrame frame;
  std::string name = SaveBinFile("class A { class I { v=1; }; }; class B : A {};", "held.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  ParamEntryPtr inner = file >> "A" >> "I";
  file.UnloadMembers();
  // A holds I, which a pointer holds: A stays; B is unloaded.
  EXPECT_FALSE(IsPlaceholder(file, 0));
  EXPECT_TRUE(IsPlaceholder(file, 1));
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre(HasSubstr("Cannot unload")));
  EXPECT_EQ(inner->FindEntry("v")->GetInt(), 1);
  inner.Free();
  file.UnloadMembers();
  EXPECT_TRUE(IsPlaceholder(file, 0));
  std::remove(name.c_str());
}

// The release is asked for globally, not from the file. It reaches the file's list because a file
// with streamed classes registers itself for release on demand.
TEST(ParamOwnerTest, ReleaseOnDemandUnloadsClasses)
{
  std::string name = SaveBinFile(Small, "demand.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  (file >> "C").Free();
  ASSERT_EQ(file.GetReleaseCount(), 1);
  EXPECT_GT(FreeOnDemandAllMemory(), 0u);
  EXPECT_EQ(file.GetReleaseCount(), 0);
  EXPECT_TRUE(IsPlaceholder(file, 2));
  std::remove(name.c_str());
}

TEST(ParamOwnerTest, SourceOperationsOfClasses)
{
  std::string name = SaveBinFile(Small, "ops.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name, "Core"), 0);
  ParamEntryPtr a = file >> "A";
  EXPECT_STREQ(a->GetSourceName().Data(), "core");
  EXPECT_STREQ(a->GetSourceContextName().Data(), (std::string("core:") + name).c_str());
  // A copy takes the source, offset and size of the class it copies.
  ParamClass copy("copy");
  copy.CopySourceFrom(*a);
  EXPECT_EQ(copy.GetSource(), a->GetSource());
  EXPECT_EQ(copy.GetSourceOffset(), a->GetClassInterface()->GetSourceOffset());
  // Disabling streaming makes the whole subtree resident, without a source.
  a->DisableStreaming(true);
  // Without a source a class cannot be read back, so from here on A and Inner must stay in memory
  // for the life of the tree. That is why freeing the last pointer below does not put A into the
  // release list.
  EXPECT_EQ(a->GetSource(), nullptr);
  const ParamClass *inner = a->GetClassInterface()->GetMemberRaw(1)->GetClassInterface();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetSource(), nullptr);
  a.Free();
  EXPECT_FALSE(file.GetMemberRaw(0)->GetClassInterface()->IsInReleaseList());
  // The identity soft links keep.
  ParamEntryPtr c = file >> "C";
  // The id names a class by its parent, name and source instead of its address, as the class
  // object may be unloaded and replaced.
  ParamClassId id = c->GetClassInterface()->GetId();
  EXPECT_EQ(id.parent.GetClass(), &file);
  EXPECT_STREQ(id.name.Data(), "C");
  EXPECT_EQ(id.source.GetRef(), c->GetSource());
  std::remove(name.c_str());
}

// The record is counted separately and may outlive its class. The class clears the target when it
// is destroyed, so a holder finds null there and not a dangling pointer.
TEST(ParamOwnerTest, SoftLinkRecordLosesItsTargetWithTheClass)
{
  Ref<ParamClassSoftLinkRecord> record;
  {
    ParamClass cls("x");
    record = cls.GetSoftLinkRecord();
    EXPECT_EQ(record->target, &cls);
  }
  EXPECT_EQ(record->target, nullptr);
}

// Checking B by name loads B and its base A, and leaves C, which is not in the chain, as a
// placeholder. A parsed tree has nothing to load and answers true as well.
TEST(ParamOwnerTest, CheckEntryUpToDateLoadsTheBaseChain)
{
  std::string name = SaveBinFile(Small, "uptodate.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  ParamClassPtr root(&file);
  EXPECT_TRUE(file.CheckEntryUpToDate("B", true));
  EXPECT_FALSE(IsPlaceholder(file, 0));
  EXPECT_FALSE(IsPlaceholder(file, 1));
  EXPECT_TRUE(IsPlaceholder(file, 2));
  ParamFile text;
  ASSERT_EQ(ParseText(text, Small), 0);
  EXPECT_TRUE(text.CheckEntryUpToDate("B", true));
  std::remove(name.c_str());
}

// Deep itself would pass the test, but its parent Inner is refused as a member of A, and one
// refusal on the way is enough for false. For Other, the root, A and Other are all accepted.
TEST(ParamOwnerTest, VisitParentsAsksEachLevel)
{
  class NotInner : public IParamVisibleTest
  {
  public:
    bool IsVisible(const ParamClass &, const ParamEntry &member) const override
    {
      return std::strcmp(member.GetName().Data(), "Inner") != 0;
    }
    bool IsRootVisible(const ParamClass &) const override { return true; }
  } test;
  ParamFile file;
  ASSERT_EQ(ParseText(file, "class A { class Inner { class Deep {}; }; class Other {}; };"), 0);
  EXPECT_FALSE((file >> "A" >> "Inner" >> "Deep")->VisitParents(test));
  EXPECT_TRUE((file >> "A" >> "Other")->VisitParents(test));
}

TEST(ParamOwnerTest, DeepLocksAreSymmetricAndLoadEverything)
{
  std::string name = SaveBinFile("class A { class I { class J {}; }; }; class B : A { class K : A {}; };", "deep.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  ParamEntryPtr b = file >> "B";
  ParamClass *cls = b->GetClassInterface();
  cls->LockLoadDeep();
  const ParamClass *a = file.GetMemberRaw(0)->GetClassInterface();
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->GetMemberRaw(0)->GetPlaceholderInterface());
  // The unlock has to walk the same classes as the lock. If one count were left over, that class
  // could not be released and the placeholder checks at the end would fail.
  cls->UnlockLoadDeep();
  b.Free();
  while (file.ReleaseOneClass()) {}
  EXPECT_TRUE(IsPlaceholder(file, 0));
  EXPECT_TRUE(IsPlaceholder(file, 1));
  std::remove(name.c_str());
}

// ---- the randomised comparison with a tree that is never unloaded

namespace
{
// The random configuration text together with the paths of what it contains, so that a test can
// pick a member without searching the tree, which would load classes.
struct GeneratedTree
{
  std::string text;
  std::vector<std::string> paths; // class paths ("A/B") and member paths ("A/B.x")
};

// Writes up to five random members to out and records their paths. Names in visible may serve as
// bases; on return it also holds the classes declared at this level. Classes from deeper levels
// stay out of it, because the recursive call gets a copy that is thrown away.
void GenerateClass(std::mt19937 &random, GeneratedTree &tree, const std::string &path, std::vector<std::string> &visible,
                   int depth, std::string &out)
{
  int members = int(random() % 6);
  std::vector<std::string> local = visible;
  for (int i = 0; i < members; ++i)
  {
    // Names unique in the whole tree: no member hides a class a base name means.
    std::string name = "m" + std::to_string(tree.paths.size()) + "_" + std::to_string(depth);
    // Of ten values, 0 to 3 make a class, 4 and 5 a number, and 6 to 9 a text, an array, a
    // declaration and a delete. At depth 4 no class is allowed, so 0 to 3 fall through to the
    // number; this ends the recursion.
    int kind = int(random() % 10);
    if (kind < 4 && depth < 4)
    {
      std::string classPath = path.empty() ? name : path + "/" + name;
      out += "class " + name;
      // A base is one of the classes the parser can see from here.
      if (!local.empty() && random() % 2) out += " : " + local[random() % local.size()];
      out += " {\n";
      std::vector<std::string> inner = local;
      GenerateClass(random, tree, classPath, inner, depth + 1, out);
      out += "};\n";
      tree.paths.push_back(classPath);
      // The name becomes visible only after the body is written, so a class is never the base of
      // itself or of a class inside it.
      local.push_back(name);
    }
    else if (kind < 6) out += name + "=" + std::to_string(random() % 1000) + ";\n";
    else if (kind < 7) out += name + "=\"t" + std::to_string(random() % 100) + "\";\n";
    else if (kind < 8) out += name + "[]={1," + std::to_string(random() % 9) + ",\"a\"};\n";
    else if (kind < 9) out += "class " + name + ";\n";
    else out += "delete " + name + ";\n";
    // This push also keeps names unique. A class and its first member see the same path count and
    // differ by depth, as in m5_0 and m5_1; later members see a larger count. A nested class is
    // recorded twice, as "A/B" and "A.B", so it is looked up both as a path and as a member.
    tree.paths.push_back((path.empty() ? "" : path + ".") + name);
  }
  visible = local;
}

// The same seed gives the same tree on every run, so a seed printed by a failing check is enough
// to repeat it.
GeneratedTree Generate(uint32_t seed)
{
  std::mt19937 random(seed);
  GeneratedTree tree;
  std::vector<std::string> visible;
  GenerateClass(random, tree, "", visible, 0, tree.text);
  // The random part at the root may be empty; these eight classes make sure that there is
  // something to unload. Each may derive from any class declared earlier at the root, which builds
  // chains of bases.
  for (int i = 0; i < 8; ++i)
  {
    std::string more;
    std::string name = "top" + std::to_string(i);
    more += "class " + name + (visible.empty() ? "" : " : " + visible[random() % visible.size()]) + " {\n";
    std::vector<std::string> inner = visible;
    GenerateClass(random, tree, name, inner, 1, more);
    more += "};\n";
    tree.paths.push_back(name);
    visible.push_back(name);
    tree.text += more;
  }
  return tree;
}

// What a lookup of the path yields, as text that two trees must agree on.
std::string Describe(const ParamFile &file, const std::string &path)
{
  // Splits "A/B.x" into the classes "A/B" and the member "x". Without a dot, substr takes the
  // whole path, which also serves plain values at the root.
  size_t dot = path.find('.');
  std::string classes = path.substr(0, dot);
  ParamEntryPtr entry(const_cast<ParamFile *>(&file), const_cast<ParamFile *>(&file));
  size_t start = 0;
  // For "A/B" the first pass takes A and sets start to 2, the second takes B and sets start to 4,
  // past the size of 3, which ends the loop. The pointer holds the class reached, so it cannot be
  // unloaded during the next step.
  while (start <= classes.size() && !classes.empty())
  {
    size_t end = classes.find('/', start);
    if (end == std::string::npos) end = classes.size();
    entry = entry >> classes.substr(start, end - start).c_str();
    start = end + 1;
  }
  if (dot != std::string::npos)
  {
    // FindEntry gives null for an absent member, and that becomes the text "none", so two trees
    // must also agree on what is missing.
    ParamEntryPtr member = entry->FindEntry(path.substr(dot + 1).c_str());
    if (!member) return "none";
    entry = member;
  }
  std::string text = entry->GetName().Data();
  if (entry->IsClass())
  {
    text += entry->IsDefined() ? " class" : entry->IsDelete() ? " delete" : " declared";
    if (entry->IsDefined())
    {
      ParamClassPtr base = entry->GetBase();
      text += " base=" + std::string(base ? base->GetName().Data() : "-");
      text += " n=" + std::to_string(entry->GetEntryCount());
      text += " access=" + std::to_string(entry->GetAccessMode());
      // Reaches the same class a second way, from the root by its full path, and so compares
      // FindClassPath with the step by step lookup.
      ParamEntryPtr viaPath = file.FindClassPath(classes.c_str());
      text += " path=" + std::string(viaPath->GetName().Data());
    }
  }
  else if (entry->IsArray())
  {
    text += " [";
    for (int32_t i = 0; i < entry->GetSize(); ++i) text += std::string((*entry)[i].GetValue().Data()) + ",";
    text += "]";
  }
  else text += " =" + std::string(entry->GetValue().Data());
  return text;
}

// The loaded classes of the tree that could be unloaded, by parent and position.
void CollectUnloadable(ParamClass &cls, std::vector<std::pair<ParamClass *, int32_t>> &out)
{
  // Looks at raw members, so that collecting does not load anything. Placeholders, declarations
  // and deletes are passed over. The search goes into a class even if it cannot be unloaded
  // itself, since classes inside it may be. Unloading one entry can destroy the parent of another,
  // so the list is good for one unload.
  for (int32_t i = 0; i < cls.GetEntryCount(); ++i)
  {
    const ParamClass *member = cls.GetMemberRaw(i)->GetClassInterface();
    if (!member || !member->IsDefined()) continue;
    if (member->CanBeUnloaded()) out.emplace_back(&cls, i);
    CollectUnloadable(*const_cast<ParamClass *>(member), out);
  }
}
} // namespace

// The reference is parsed from text, whose classes stay loaded; the streamed file is read from the
// reference's own binarized form. Random lookups, unloads, releases and held pointers then act on
// the streamed tree, and any state lost on the way shows up as a different description or a
// different saved text.
TEST(ParamOwnerTest, UnloadRestoreCyclesAgreeWithTreeNeverUnloaded)
{
  RecordingAppFrame frame;
  int64_t unloads = 0, releases = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed)
  {
    GeneratedTree tree = Generate(seed);
    ParamFile reference;
    ASSERT_EQ(ParseText(reference, tree.text), 0) << tree.text;
    std::string name = TempFileName(("random" + std::to_string(seed) + ".bin").c_str());
    ASSERT_TRUE(reference.SaveBin(name.c_str()));
    ParamFile streamed;
    ASSERT_EQ(LoadStreamed(streamed, name), 0);
    // The steps have their own generator, derived from the tree's seed, so a failing seed repeats
    // both the tree and the steps.
    std::mt19937 random(seed * 7919);
    std::vector<ParamEntryPtr> held;
    for (int step = 0; step < 400; ++step)
    {
      // Two of the six values compare a lookup; the others unload a chosen class, release the
      // oldest waiting one, take a pointer and drop a pointer.
      switch (random() % 6)
      {
      case 0:
      case 1:
      {
        const std::string &path = tree.paths[random() % tree.paths.size()];
        ASSERT_EQ(Describe(streamed, path), Describe(reference, path)) << "seed " << seed << " path " << path;
        break;
      }
      case 2:
      {
        std::vector<std::pair<ParamClass *, int32_t>> unloadable;
        CollectUnloadable(streamed, unloadable);
        if (!unloadable.empty())
        {
          auto [parent, index] = unloadable[random() % unloadable.size()];
          parent->UnloadEntry(index);
          ++unloads;
        }
        break;
      }
      // Adds one for a release that freed something; an empty list returns 0 and does not count.
      case 3: releases += streamed.ReleaseOneClass() > 0; break;
      case 4:
      {
        // A pointer held across the unloading keeps its class and what it holds.
        const std::string &path = tree.paths[random() % tree.paths.size()];
        if (path.find('.') != std::string::npos) break;
        ParamEntryPtr p = streamed.FindClassPath(path.c_str());
        // At most four pointers are held, so most of the tree stays free to be unloaded. With four
        // in use, a random one is replaced, which lets its class go.
        if (held.size() < 4) held.push_back(p);
        else held[random() % held.size()] = p;
        break;
      }
      default:
        if (!held.empty()) held.erase(held.begin() + std::ptrdiff_t(random() % held.size()));
        break;
      }
    }
    for (ParamEntryPtr &p : held) EXPECT_TRUE(p->IsClass());
    // The pointers must go before the loop, because a held class is not in the release list and
    // would be saved without having been read back.
    held.clear();
    while (streamed.ReleaseOneClass()) {}
    EXPECT_EQ(SaveTextOf(streamed), SaveTextOf(reference)) << "seed " << seed;
    std::remove(name.c_str());
  }
  // The cycles did happen: classes were unloaded both ways, and read back to agree.
  EXPECT_GT(unloads, 100);
  EXPECT_GT(releases, 100);
}

TEST(ParamOwnerTest, SourceThatCannotReadBackLoadsPlaceholdersFirst)
{
  std::string name = SaveBinFile(Small, "resident.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  // The new source cannot read from the streamed file, so placeholders have to be loaded while the
  // old source is still there. Inner, one level down, is loaded and changed too.
  file.SetSource(new ParamClassOwnerNoUnload("Other"), true);
  for (int32_t i = 0; i < file.GetEntryCount(); ++i) EXPECT_FALSE(IsPlaceholder(file, i)) << i;
  EXPECT_EQ((file >> "A" >> "Inner" >> "y")->GetInt(), 2);
  EXPECT_STREQ((file >> "A" >> "Inner")->GetSourceName().Data(), "other");
  EXPECT_EQ(file.GetReleaseCount(), 0);
  std::remove(name.c_str());
}

// A failed read leaves the root empty, even of class A, which stands before the error. A missing
// file is an error for LoadBin but not for Parse, which gives an empty tree.
TEST(ParamOwnerTest, MissingOrUnparsableFileIsNeverLoaded)
{
  RecordingAppFrame frame;
  std::string bad = TempFileName("bad.cfg"), missing = TempFileName("missing.cfg");
  WriteWholeFile(bad, "class A { x=1; };\nclass B : Nowhere {};\n");
  ParamFile file;
  EXPECT_EQ(file.Parse(bad.c_str()), 3);
  EXPECT_NE(file.LoadBin(bad.c_str()), 0);
  EXPECT_EQ(file.GetEntryCount(), 0);
  EXPECT_EQ(file.LoadBin(missing.c_str()), 5);
  ASSERT_EQ(ParseText(file, Small), 0);
  // No error, and nothing of the earlier tree under the new name.
  EXPECT_EQ(file.Parse(missing.c_str()), 0);
  EXPECT_EQ(file.GetEntryCount(), 0);
  std::remove(bad.c_str());
}

// v is found in C0 alone, so looking it up from C4999 needs all 5000 classes. Reading bases by one
// nested call per class could exhaust the stack on such a chain.
TEST(ParamOwnerTest, LongChainOfDerivedClassesIsReadWithoutDeepNesting)
{
  std::string text = "class C0 { v=0; };\n";
  const int n = 5000;
  for (int i = 1; i < n; ++i) text += "class C" + std::to_string(i) + ": C" + std::to_string(i - 1) + " {};\n";
  std::string name = SaveBinFile(text.c_str(), "chain.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  EXPECT_EQ((file >> ("C" + std::to_string(n - 1)).c_str() >> "v")->GetInt(), 0);
  // The whole chain stays loaded, as each class is held by the base link of the next.
  for (int i = 0; i < n; ++i) ASSERT_FALSE(IsPlaceholder(file, i)) << i;
  std::remove(name.c_str());
}

// The release list is ordered by waiting time, oldest first. After the two lookups it is A, C;
// touching A moves it to the end, so the one release takes C.
TEST(ParamOwnerTest, TouchedClassIsReleasedLast)
{
  std::string name = SaveBinFile(Small, "touch.bin");
  ParamFile file;
  ASSERT_EQ(LoadStreamed(file, name), 0);
  (file >> "A").Free();
  (file >> "C").Free();
  ASSERT_EQ(file.GetReleaseCount(), 2);
  // A waited longest; touching it makes C the oldest.
  const_cast<ParamClass *>(file.GetMemberRaw(0)->GetClassInterface())->TouchInList();
  file.ReleaseOneClass();
  EXPECT_FALSE(IsPlaceholder(file, 0));
  EXPECT_TRUE(IsPlaceholder(file, 2));
  std::remove(name.c_str());
}
