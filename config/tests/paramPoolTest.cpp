// The pooled store of a read: entries, elements and value texts of a file from its pool.
// A file read into the pool must give the same tree as one read into heap blocks (the
// reference store), and no pooled entry, element or text may outlive its memory through
// deletion, replacement, clearing, copies into other files or elements held elsewhere.
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "config/tests/paramTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Sets which reads use a pool for the life of the object.
class PoolingScope
{
  int64_t _old = ParamEntryPool::GetMinSourceSize();

public:
  explicit PoolingScope(int64_t minSize) { ParamEntryPool::SetMinSourceSize(minSize); }
  ~PoolingScope() { ParamEntryPool::SetMinSourceSize(_old); }
};

std::string Describe(const IParamArrayValue &value)
{
  if (value.IsArrayValue())
  {
    std::string out = "{";
    for (int32_t i = 0; i < value.GetItemCount(); ++i) out += Describe(*value.GetItem(i)) + ",";
    return out + "}";
  }
  std::string kind = value.IsExpression() ? "e" : value.IsTextValue() ? "t" : value.IsFloatValue() ? "f" : "i";
  return kind + ":" + value.GetValueRaw().Data();
}

// Everything a member is: kind, name, value or elements, and for classes the base, the
// access mode and the members in order.
std::string Describe(const ParamEntry &entry, int depth = 0)
{
  std::string out(size_t(depth), ' ');
  out += std::string(entry.GetName().Data()) + " ";
  if (entry.IsArray())
  {
    out += "array " + std::to_string(entry.GetAccessMode()) + " [";
    for (int32_t i = 0; i < entry.GetSize(); ++i) out += Describe(entry[i]) + ",";
    return out + "]\n";
  }
  if (!entry.IsClass())
  {
    std::string kind = entry.IsExpression() ? "e" : entry.IsTextValue() ? "t" : entry.IsFloatValue() ? "f" : "i";
    return out + kind + ":" + entry.GetValueRaw().Data() + "\n";
  }
  if (entry.IsDelete()) return out + "delete\n";
  if (!entry.IsDefined()) return out + "decl\n";
  const ParamClass *cls = entry.GetClassInterface();
  out += "class base=" + std::string(cls->GetBaseClass() ? cls->GetBaseClass()->GetName().Data() : "-") +
         " access=" + std::to_string(cls->GetAccessMode()) + "\n";
  for (int32_t i = 0; i < cls->GetEntryCount(); ++i) out += Describe(*cls->GetMemberRaw(i), depth + 1);
  return out;
}

// True when every member of the class (and below) is a block of the pool.
bool AllPooled(const ParamClass &cls, const ParamEntryPool *pool)
{
  for (int32_t i = 0; i < cls.GetEntryCount(); ++i)
  {
    const ParamEntry *entry = cls.GetMemberRaw(i);
    if (!ParamEntryPool::IsBlockOf(entry, pool)) return false;
    if (const ParamClass *inner = entry->GetClassInterface(); inner && !AllPooled(*inner, pool)) return false;
  }
  return true;
}

struct Read
{
  int32_t result;
  std::string tree, text, bin;
};

Read ReadInto(ParamFile &file, const std::string &bytes, bool binarized)
{
  Read read;
  read.result = binarized ? LoadBinFrom(file, bytes) : ParseText(file, bytes);
  read.tree = Describe(file);
  if (read.result == 0)
  {
    read.text = SaveTextOf(file);
    read.bin = SaveBinOf(file);
  }
  return read;
}

// Reads the bytes into the heap store and into a pool and compares the two trees.
void ExpectSameTree(const std::string &bytes, bool binarized, const std::string &what)
{
  ParamFile heap, pooled;
  Read a, b;
  {
    PoolingScope never(ParamEntryPool::Never);
    a = ReadInto(heap, bytes, binarized);
    ASSERT_EQ(heap.GetPool(), nullptr) << what;
  }
  {
    PoolingScope always(0);
    b = ReadInto(pooled, bytes, binarized);
    if (pooled.GetEntryCount() > 0)
    {
      ASSERT_NE(pooled.GetPool(), nullptr) << what;
      EXPECT_TRUE(AllPooled(pooled, pooled.GetPool())) << what << ": every member of a pooled read is a pool block";
    }
  }
  EXPECT_EQ(a.result, b.result) << what;
  EXPECT_EQ(a.tree, b.tree) << what;
  EXPECT_EQ(a.text, b.text) << what;
  EXPECT_EQ(a.bin, b.bin) << what;
}

std::vector<std::string> FuzzCorpus(const char *name)
{
  std::vector<std::string> inputs;
  std::vector<std::filesystem::path> paths;
  for (const auto &item : std::filesystem::directory_iterator(TestDataPath(std::string("fuzz/") + name)))
    paths.push_back(item.path());
  std::sort(paths.begin(), paths.end());
  for (const auto &path : paths) inputs.push_back(ReadFileBytes(path.string()));
  return inputs;
}

const char *const PoolSample = R"(class Base
{
	size=1.5;
	list[]={1,"two",{3,@"4+1"},5.25};
	name="base ""quoted"" text";
};
class Derived: Base
{
	access=1;
	expr=@"1+2";
	text="derived";
	class Inner: Base
	{
		more[]={"x","y"};
	};
	class Later;
	delete Gone;
};
)";
} // namespace

TEST(ParamPoolTest, RealFileParsesToTheSameTreeInBothStores)
{
  RecordingAppFrame frame;
  std::string text = ReadFileBytes(TestDataPath("script/programs/house/house_parts.cfg"));
  ASSERT_FALSE(text.empty());
  ExpectSameTree(text, false, "house_parts.cfg");
  ParamFile file;
  ASSERT_EQ(ParseText(file, text), 0);
  ExpectSameTree(SaveBinOf(file), true, "house_parts.cfg binarized");
  ExpectSameTree(PoolSample, false, "sample");
}

TEST(ParamPoolTest, FuzzCorporaReadToTheSameTreeInBothStores)
{
  RecordingAppFrame frame;
  std::vector<std::string> texts = FuzzCorpus("paramTextFuzz"), bins = FuzzCorpus("paramBinFuzz");
  ASSERT_GT(texts.size(), 100u);
  ASSERT_GT(bins.size(), 100u);
  for (size_t i = 0; i < texts.size(); ++i) ExpectSameTree(texts[i], false, "text input " + std::to_string(i));
  for (size_t i = 0; i < bins.size(); ++i) ExpectSameTree(bins[i], true, "binarized input " + std::to_string(i));
}

TEST(ParamPoolTest, SmallSourcesUseTheHeapLargeOnesThePool)
{
  RecordingAppFrame frame;
  PoolingScope scope(int64_t(std::string(PoolSample).size()));
  ParamFile small, large;
  ASSERT_EQ(ParseText(small, std::string(PoolSample).substr(0, std::string(PoolSample).size() - 1)), 0);
  EXPECT_EQ(small.GetPool(), nullptr) << "a source below the size keeps heap blocks";
  ASSERT_EQ(ParseText(large, PoolSample), 0);
  ASSERT_NE(large.GetPool(), nullptr);
  EXPECT_TRUE(AllPooled(large, large.GetPool()));
  // Entries added after the read are heap blocks, however large the file.
  large.Add("added", int32_t(5));
  EXPECT_EQ(ParamEntryPool::PoolOf((large >> "added").GetPointer()), nullptr);
}

TEST(ParamPoolTest, DeletedReplacedAndAddedMembersOfAPooledFile)
{
  RecordingAppFrame frame;
  PoolingScope always(0);
  std::string reference;
  for (bool pooled : {false, true})
  {
    PoolingScope store(pooled ? 0 : ParamEntryPool::Never);
    ParamFile file;
    ASSERT_EQ(ParseText(file, PoolSample), 0);
    ASSERT_EQ(file.GetPool() != nullptr, pooled);
    ParamClassPtr derived = (file >> "Derived")->GetClassInterface();
    derived->Delete("Inner");
    derived->Delete("text");
    derived->Add("text", "replaced");
    derived->Add("text", "set again");
    (file >> "Base" >> "size")->SetValue(2.5f);
    file.Delete("Missing");
    ParamClassPtr added = derived->AddClass("Added");
    added->Add("n", int32_t(3));
    ParamEntryPtr list = file >> "Base" >> "list";
    list->SetValue(1, "changed");
    list->DeleteValue(0);
    list->AddValue(7.5f);
    std::string text = SaveTextOf(file);
    if (!pooled) reference = text;
    else EXPECT_EQ(text, reference) << "the pooled file changes as the heap one does";
    derived.Free();
    added.Free();
    list.Free();
    // Read again into the same root: the first read's pool goes with its tree.
    ASSERT_EQ(ParseText(file, PoolSample), 0);
    file.Clear();
    EXPECT_EQ(file.GetPool(), nullptr);
  }
}

TEST(ParamPoolTest, AnElementHeldAfterItsFileWentKeepsThePool)
{
  RecordingAppFrame frame;
  PoolingScope always(0);
  Ref<IParamArrayValue> text, nested;
  ParamEntryPool *pool;
  {
    ParamFile file;
    ASSERT_EQ(ParseText(file, PoolSample), 0);
    const ParamEntry &list = *(file >> "Base" >> "list");
    text = const_cast<IParamArrayValue *>(&list[1]);
    nested = const_cast<IParamArrayValue *>(&list[2]);
    pool = ParamEntryPool::PoolOf(text.GetRef());
    ASSERT_EQ(pool, file.GetPool());
  }
  // The file is gone; its two elements (and the two inside the nested one) are not.
  EXPECT_EQ(pool->GetBlocksInUse(), 4);
  EXPECT_STREQ(text->GetValueRaw().Data(), "two");
  EXPECT_STREQ(nested->GetItem(1)->GetValueRaw().Data(), "4+1");
  text = nullptr;
  EXPECT_EQ(pool->GetBlocksInUse(), 3);
  nested = nullptr; // the last block: the pool goes with it (ASan checks nothing is left)
}

TEST(ParamPoolTest, TextsAndCopiesOutliveTheirFile)
{
  RecordingAppFrame frame;
  PoolingScope always(0);
  RString raw, value;
  ParamEntry *clone = nullptr;
  ParamFile other;
  for (bool binarized : {false, true})
  {
    {
      ParamFile file;
      if (binarized)
      {
        ParamFile text;
        ASSERT_EQ(ParseText(text, PoolSample), 0);
        ASSERT_EQ(LoadBinFrom(file, SaveBinOf(text)), 0);
      }
      else ASSERT_EQ(ParseText(file, PoolSample), 0);
      ParamEntryPtr name = file >> "Base" >> "name";
      raw = name->GetValueRaw();
      value = name->GetValue();
      // A copy into another file owns its text.
      clone = name->CloneValue();
      other.Add("copied", (file >> "Derived" >> "expr")->GetValueRaw().Data());
    }
    EXPECT_STREQ(raw.Data(), "base \"quoted\" text");
    EXPECT_STREQ(value.Data(), "base \"quoted\" text");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ParamEntryPool::PoolOf(clone), nullptr);
    EXPECT_STREQ(clone->GetValueRaw().Data(), "base \"quoted\" text");
    EXPECT_STREQ((other >> "copied")->GetValue().Data(), "1+2");
    delete clone;
    other.Clear();
  }
}

TEST(ParamPoolTest, DamagedReadsLeaveNoPoolBehind)
{
  RecordingAppFrame frame;
  PoolingScope always(0);
  ParamFile text;
  ASSERT_EQ(ParseText(text, PoolSample), 0);
  std::string bin = SaveBinOf(text);
  // Every cut of the binarized form and of the text: what fails leaves an empty root.
  for (size_t cut = 1; cut < bin.size(); cut += 3)
  {
    ParamFile file;
    if (LoadBinFrom(file, bin.substr(0, cut)) != 0)
    {
      EXPECT_EQ(file.GetEntryCount(), 0) << cut;
      EXPECT_EQ(file.GetPool(), nullptr) << cut;
    }
  }
  for (size_t cut = 1; cut < std::string(PoolSample).size(); cut += 5)
  {
    ParamFile file;
    ParseText(file, std::string(PoolSample).substr(0, cut) + "}x");
  }
}

TEST(ParamPoolTest, PooledTextStaysUntilAskedForAsAString)
{
  RecordingAppFrame frame;
  PoolingScope always(0);
  ParamFile file;
  ASSERT_EQ(ParseText(file, PoolSample), 0);
  auto *name = dynamic_cast<ParamValueText *>((file >> "Base" >> "name").GetPointer());
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->IsValuePooled());
  EXPECT_STREQ(name->GetValueText(), "base \"quoted\" text");
  RString first = name->GetValueRaw();
  EXPECT_FALSE(name->IsValuePooled()) << "the first string read keeps a string of its own";
  EXPECT_EQ(name->GetValueRaw().GetRef(), first.GetRef()) << "later reads share it";
  name->SetValue("other");
  EXPECT_STREQ(name->GetValueText(), "other");
  EXPECT_STREQ(first.Data(), "base \"quoted\" text");
}

TEST(ParamPoolTest, EqualTextsOfAReadShareOneCopyThatNoChangeReaches)
{
  RecordingAppFrame frame;
  PoolingScope always(0);
  ParamFile file;
  ASSERT_EQ(ParseText(file, "a=\"same\";\nb=\"same\";\nc[]={\"same\",\"other\"};\n"), 0);
  auto *a = dynamic_cast<ParamValueText *>((file >> "a").GetPointer());
  auto *b = dynamic_cast<ParamValueText *>((file >> "b").GetPointer());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetValueText(), b->GetValueText()) << "one pooled copy for equal texts";
  a->SetValue("changed");
  EXPECT_STREQ(b->GetValueText(), "same");
  EXPECT_STREQ((file >> "c")->operator[](0).GetValueRaw().Data(), "same");
  const_cast<IParamArrayValue &>((file >> "c")->operator[](0)).SetValue("element");
  EXPECT_STREQ(b->GetValueRaw().Data(), "same");
  EXPECT_STREQ((file >> "c")->operator[](0).GetValueRaw().Data(), "element");
}

namespace
{
// Threads that only read a tree may read it at once: the first string asked of a pooled
// text is made once, and every reader sees the whole text before and after.
TEST(ParamPoolTest, ThreadsReadingOnePooledTextAtOnceSeeItWhole)
{
  RecordingAppFrame frame;
  PoolingScope always(0);
  for (int round = 0; round < 20; ++round)
  {
    ParamFile file;
    ASSERT_EQ(ParseText(file, PoolSample), 0);
    ParamEntryPtr name = file >> "Base" >> "name";
    ASSERT_TRUE(name->IsTextValue());
    std::atomic<int> ready{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
      readers.emplace_back([&, t] {
        ++ready;
        while (ready.load() < 4) std::this_thread::yield();
        for (int i = 0; i < 50; ++i)
        {
          RString text = t % 2 ? name->GetValueRaw() : name->GetValue();
          if (std::strcmp(text.Data(), "base \"quoted\" text") != 0) ++wrong;
        }
      });
    for (std::thread &reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0) << "round " << round;
  }
}
} // namespace
