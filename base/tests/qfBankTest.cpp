/*
 * Runs QFBank and the global bank list against bank files built with BankWriter. A bank is opened
 * first, and its header list is read by Load or on demand by the first Read; entries then come
 * back as buffers, unpacked or decoded where their method asks for it. Damage shows as a null
 * buffer, a failed Load or an empty bank, along with a message that the tests take from a
 * RecordingAppFrame. Tests that go through GFileBanks and UseBanks change global state, so they
 * clear the list and switch the flag back before they end.
 */
#include "base/QStream/lzss.hpp"
#include "base/QStream/qfBank.hpp"
#include "base/tests/support/bankWriter.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "base/tests/support/xorBankEncryption.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

using testing::ElementsAre;
using testing::HasSubstr;
using Kind = RecordingAppFrame::Kind;

namespace
{
std::string ReadAll(IFileBuffer *buffer)
{
  std::string bytes(buffer->GetSize(), '\0');
  EXPECT_EQ(buffer->Read(bytes.data(), 0, buffer->GetSize()), buffer->GetSize());
  return bytes;
}

std::string Lzss(const std::string &data)
{
  static LzssEncoder encoder;
  QOStrStream out;
  encoder.Encode(out, data.data(), QFileSize(data.size()));
  return std::string(out.GetData(), out.GetWrittenSize());
}

// A bank file written for one test and removed after it.
struct BankFile
{
  std::string base;
  // The base goes without its extension, because QFBank::Open adds ".pbo" itself. Declare a
  // BankFile before the bank that opens it, so that the bank is gone before the destructor removes
  // the file.
  explicit BankFile(const BankWriter &writer, const char *name = "bank") : base(TempFileName(name))
  {
    WriteWholeFile(base + ".pbo", writer.Bytes());
  }
  ~BankFile() { FileRemove((base + ".pbo").c_str()); }
};

// A plain file in a folder under the current one, which stands for a bank's prefix.
struct PlainFileUnderPrefix
{
  // The order of these two members matters: path is built from prefix, and members are initialised
  // in the order they are declared.
  std::string prefix;
  std::string path;
  PlainFileUnderPrefix(const char *folder, const char *name, const std::string &content)
      : prefix(folder + std::to_string(testing::UnitTest::GetInstance()->random_seed())),
        path(prefix + "\\" + name)
  {
    EXPECT_TRUE(Platform::CreateFolderAt(prefix.c_str()));
    WriteWholeFile(Platform::NativePath(path.c_str()), content);
  }
  ~PlainFileUnderPrefix()
  {
    FileRemove(path.c_str());
    Platform::RemoveFolderAt(prefix.c_str());
  }
};

} // namespace

TEST(QFBank, StoredEntriesAndTheirNames)
{
  BankWriter writer;
  writer.Add("Data/Sub/A.TXT", "first", 0, 0, 77);
  writer.Add("b.bin", PatternBytes(20000));
  BankFile file(writer);
  RecordingAppFrame frame;
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str()));
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(bank.NEntries(), 2);
  EXPECT_TRUE(bank.FileExists("data\\sub\\a.txt"));
  EXPECT_TRUE(bank.FileExists("DATA\\SUB\\A.TXT"));
  // Names are kept in lower case with backslashes. A lookup ignores case but does not convert
  // slashes, so a name with forward slashes is not found.
  EXPECT_FALSE(bank.FileExists("data/sub/a.txt"));
  EXPECT_TRUE(bank.GetProperty("prefix").IsEmpty());

  const BankFileEntry &entry = bank.FindEntry("data\\sub\\a.txt");
  EXPECT_EQ(entry.time, 77u);
  // Headers: 15 + 20 and 6 + 20 bytes, terminator 21: data from byte 82.
  EXPECT_EQ(entry.startOffset, 82u);
  EXPECT_EQ(bank.GetFileOffset("b.bin"), 87u);

  Ref<IFileBuffer> a = bank.Read("data\\sub\\a.txt");
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadAll(a.GetRef()), "first");
  Ref<IFileBuffer> b = bank.Read("b.bin", 10, 5);
  ASSERT_TRUE(b);
  EXPECT_EQ(ReadAll(b.GetRef()), PatternBytes(20000).substr(10, 5));
  EXPECT_FALSE(bank.Read("missing"));
  EXPECT_TRUE(frame.Texts(Kind::UserError).empty());
}

// Every bank kind the tests make, cut at a quarter, a half, three quarters and all but
// its last byte: each entry still listed either reads whole and right or fails with a
// message; none reads short as if it were whole.
TEST(QFBank, CutBanksNeverReadAnEntryShort)
{
  std::vector<BankWriter> fixtures(3);
  fixtures[0].Add("a.txt", "first");
  fixtures[0].Add("b.bin", PatternBytes(20000));
  fixtures[0].Add("c.txt", "last entry");
  fixtures[1].properties = {{"prefix", "cut\\here"}, {"product", "test"}};
  fixtures[1].Add("one", PatternBytes(700));
  fixtures[1].Add("two", std::string(3000, 'q'));
  std::string big = PatternBytes(5000) + std::string(4000, 'z');
  fixtures[2].Add("stored", PatternBytes(1200));
  fixtures[2].Add("packed", Lzss(big), BankCompressed, QFileSize(big.size()));
  fixtures[2].Add("tail", "x");
  for (size_t f = 0; f < fixtures.size(); ++f)
  {
    std::map<std::string, std::string> plain;
    for (const BankWriter::Entry &e : fixtures[f].entries)
    {
      std::string name = e.name;
      for (char &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      // A packed entry has to read back as its unpacked bytes, so the expected text is the
      // original and not the stored data.
      plain[name] = e.method == BankCompressed ? big : e.data;
    }
    const std::string whole = fixtures[f].Bytes();
    for (int percent : {25, 50, 75, 99, 100})
    {
      SCOPED_TRACE("fixture " + std::to_string(f) + " cut to " + std::to_string(percent) + " %");
      // 99 stands for all but the last byte. Even a quarter leaves the header lists whole, so Load
      // gets through and the loss shows at the entries. In the second fixture the headers take 120
      // of 3820 bytes and a quarter is 955, so "one", at 120 to 820, still reads and "two" fails.
      size_t length = percent == 99 ? whole.size() - 1 : whole.size() * size_t(percent) / 100;
      std::string base = TempFileName("cut");
      WriteWholeFile(base + ".pbo", whole.substr(0, length));
      RecordingAppFrame frame;
      int failed = 0;
      {
        QFBank bank;
        ASSERT_TRUE(bank.Open(base.c_str()));
        if (bank.Load())
        {
          std::vector<RString> names;
          bank.ForEachEntry([&](const BankFileEntry &entry) { names.push_back(entry.name); });
          for (const RString &name : names)
          {
            Ref<IFileBuffer> buffer = bank.Read(name);
            if (!buffer)
            {
              ++failed;
              continue;
            }
            // Without this check operator[] would add an empty text for an unknown name, and an
            // empty buffer would then pass.
            ASSERT_TRUE(plain.count(name.Data())) << name.Data();
            EXPECT_EQ(ReadAll(buffer.GetRef()), plain[name.Data()]) << name.Data() << " reads whole or not at all";
          }
        }
      }
      if (percent == 100)
      {
        EXPECT_EQ(failed, 0) << "a whole bank reads every entry";
        EXPECT_TRUE(frame.Texts(Kind::UserError).empty());
      }
      else
      {
        EXPECT_GT(failed, 0) << "the last entry's bytes are cut";
        EXPECT_THAT(frame.Texts(Kind::UserError), testing::Contains(HasSubstr("Data file read error")));
      }
      FileRemove((base + ".pbo").c_str());
    }
  }
}

// A bank whose header list ends before its terminator is damaged wherever the cut lies, also
// where not one entry header was whole: it does not load, and says why. A list of no entries
// that ends with its terminator is a sound, empty bank.
TEST(QFBank, HeaderListCutBeforeItsTerminatorIsDamaged)
{
  BankWriter writer;
  writer.properties = {{"prefix", "cut\\list"}, {"product", "test"}};
  writer.Add("first.txt", "one");
  writer.Add("second.txt", "two");
  const std::string whole = writer.Bytes();
  // Each constant is the offset where its block ends: 21 for the version header, then 51 after 30
  // bytes of names and values (7 + 9 + 8 + 5 and a closing zero), then 81 after the first entry
  // (10 for the name with its zero, 20 for the numbers). The assertion below compares them with
  // the real bytes, so a changed layout fails here and not in a puzzling case further down.
  const size_t versionHeader = 21, properties = versionHeader + 30, firstHeader = properties + 30;
  ASSERT_EQ(whole.substr(properties, 10), std::string("first.txt\0", 10));
  BankWriter coded;
  coded.properties = {{"encryption", "none"}};
  std::string codedBytes = coded.Bytes();
  codedBytes.resize(codedBytes.size() - 21); // the frame of the encoded list would follow
  struct Cut
  {
    const char *where;
    std::string bytes;
  };
  // The second entry header takes 31 bytes, so firstHeader + 31 + 10 ends ten bytes into the
  // terminator. In the last three cases the frame is two sizes of four bytes and then the coded
  // list; the final one promises 16 bytes and holds three.
  const Cut cuts[] = {
      {"empty file", ""},
      {"inside the version header", whole.substr(0, 10)},
      {"just after the version header", whole.substr(0, versionHeader)},
      {"inside the properties", whole.substr(0, versionHeader + 12)},
      {"just after the properties", whole.substr(0, properties)},
      {"three bytes into the first entry header", whole.substr(0, properties + 3)},
      {"inside the first entry header's numbers", whole.substr(0, properties + 14)},
      {"inside the second entry header", whole.substr(0, firstHeader + 5)},
      {"inside the terminator", whole.substr(0, firstHeader + 31 + 10)},
      {"before the frame of an encoded list", codedBytes},
      {"inside the frame of an encoded list", codedBytes + std::string("\x10\0\0\0", 4)},
      {"inside an encoded list", codedBytes + std::string("\x10\0\0\0\x10\0\0\0abc", 11)},
  };
  for (const Cut &cut : cuts)
  {
    SCOPED_TRACE(cut.where);
    std::string base = TempFileName("cutlist");
    WriteWholeFile(base + ".pbo", cut.bytes);
    RecordingAppFrame frame;
    {
      QFBank bank;
      // Open succeeds even on an empty file; the damage is found by Load.
      ASSERT_TRUE(bank.Open(base.c_str()));
      EXPECT_FALSE(bank.Load()) << "a cut header list is damaged";
      EXPECT_EQ(bank.NEntries(), 0);
      EXPECT_FALSE(bank.FileExists("first.txt"));
      EXPECT_FALSE(bank.Read("first.txt"));
    }
    EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre(HasSubstr("Data file too short")));
    FileRemove((base + ".pbo").c_str());
  }

  BankWriter terminatorOnly, versionAndTerminator;
  versionAndTerminator.properties = {{"product", "test"}};
  const Cut sound[] = {
      {"terminator alone", terminatorOnly.Bytes()},
      {"version block and terminator", versionAndTerminator.Bytes()},
      {"whole bank", whole},
  };
  for (const Cut &bank : sound)
  {
    SCOPED_TRACE(bank.where);
    std::string base = TempFileName("soundlist");
    WriteWholeFile(base + ".pbo", bank.bytes);
    RecordingAppFrame frame;
    {
      QFBank loaded;
      ASSERT_TRUE(loaded.Open(base.c_str()));
      EXPECT_TRUE(loaded.Load());
      EXPECT_EQ(loaded.NEntries(), bank.bytes == whole ? 2 : 0);
    }
    EXPECT_TRUE(frame.Texts(Kind::UserError).empty());
    FileRemove((base + ".pbo").c_str());
  }
}

TEST(QFBank, VersionBlockGivesThePrefixAndProperties)
{
  BankWriter writer;
  // The first prefix wins, whatever its case, and the later one is ignored. GetPrefix adds the
  // closing backslash and can be used straight after Open, while entry names are given without the
  // prefix.
  writer.properties = {{"PREFIX", "ca\\weapons"}, {"product", "test"}, {"prefix", "ignored"}};
  writer.Add("gun.p3d", "model");
  BankFile file(writer);
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str()));
  EXPECT_STREQ(bank.GetPrefix(), "ca\\weapons\\");
  EXPECT_STREQ(bank.GetProperty("Product"), "test");
  ASSERT_TRUE(bank.Load());
  Ref<IFileBuffer> gun = bank.Read("gun.p3d");
  ASSERT_TRUE(gun);
  EXPECT_EQ(ReadAll(gun.GetRef()), "model");
}

TEST(QFBank, OnlyTheTerminatorStillCallsTheLoadCallback)
{
  BankWriter writer;
  BankFile file(writer);
  // The callback has no captures, so the counter must be static. It is set to zero here because a
  // repeated run in the same process would otherwise go on counting.
  static int calls;
  calls = 0;
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str(), [](QFBank *, RefCount *) {
    ++calls;
    return true;
  }));
  EXPECT_TRUE(bank.Load());
  EXPECT_EQ(bank.NEntries(), 0);
  EXPECT_EQ(calls, 1);
}

TEST(QFBank, TerminatorSizeCountsTowardsTheData)
{
  BankWriter writer;
  writer.Add("a", "abc");
  // The terminator claims ten bytes, so the list promises 13 bytes of data where three follow.
  // That is reported, but it does not stop the load.
  writer.terminatorSize = 10;
  BankFile file(writer);
  RecordingAppFrame frame;
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str()));
  EXPECT_TRUE(bank.Load());
  EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre(HasSubstr("Data file too short")));
  Ref<IFileBuffer> a = bank.Read("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadAll(a.GetRef()), "abc") << "the terminator moves no entry";
}

TEST(QFBank, CompressedEntriesUnpack)
{
  BankWriter writer;
  // These coded bytes are written out and not made with LzssEncoder, so a mistake shared by
  // encoder and decoder would still show. The 12 is the unpacked length.
  writer.Add("known", std::string("\x07\x61\x62\x63\x03\x06\x98\x04\x00\x00", 10), BankCompressed, 12);
  std::string big = PatternBytes(50000) + std::string(30000, 'z');
  writer.Add("big", Lzss(big), BankCompressed, QFileSize(big.size()));
  BankFile file(writer);
  RecordingAppFrame frame;
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str()));
  // There is no Load before this: the first Read loads the bank.
  Ref<IFileBuffer> known = bank.Read("known");
  ASSERT_TRUE(known);
  EXPECT_EQ(ReadAll(known.GetRef()), "abcabcabcabc");
  Ref<IFileBuffer> part = bank.Read("big", 10, 5);
  ASSERT_TRUE(part);
  EXPECT_EQ(ReadAll(part.GetRef()), big.substr(10, 5));
  std::vector<std::string> logs = frame.Texts(Kind::Log);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "Do not use - slow"), 2)
      << "every raw read of a packed entry is logged as slow";
  EXPECT_EQ(QFBank().IsError(), true) << "a bank never opened does not load";
}

TEST(QFBank, DamagedEntriesReadAsAbsent)
{
  BankWriter writer;
  std::string coded = Lzss(PatternBytes(3000));
  std::string damaged = coded;
  // One changed bit in the last coded byte must make the whole entry fail, since wrong bytes
  // handed out as good ones would go unnoticed.
  damaged[damaged.size() - 1] ^= 1;
  writer.Add("badsum", damaged, BankCompressed, 3000);
  writer.Add("cut", coded.substr(0, coded.size() / 2), BankCompressed, 3000);
  writer.Add("huge", coded, BankCompressed, 0xFFFFFF00u);
  writer.Add("odd", "data", 0x12345678);
  writer.Add("version", "data", BankVersion);
  BankFile file(writer);
  RecordingAppFrame frame;
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str()));
  // The header list is sound, so Load succeeds and each entry fails on its own when it is read,
  // with one warning apiece in the order of the reads.
  ASSERT_TRUE(bank.Load());
  for (const char *name : {"badsum", "cut", "huge", "odd", "version"}) EXPECT_FALSE(bank.Read(name)) << name;
  EXPECT_THAT(frame.Texts(Kind::Warning),
              ElementsAre(HasSubstr("Error decoding badsum"), HasSubstr("Error decoding cut"),
                          HasSubstr("Error decoding huge"), "Unknown compression manager",
                          "Unknown compression manager"));
}

TEST(QFBank, DecoderEntriesAndTheRegistry)
{
  static bool registered = false;
  // The registry belongs to the process, and registering a name twice is an error even if the case
  // differs. The static flag keeps a repeated run from logging one.
  if (!registered) RegisterBankEncryption("xortest", XorBankEncryption::Create);
  registered = true;
  {
    RecordingAppFrame frame;
    RegisterBankEncryption("XORTEST", XorBankEncryption::Create);
    EXPECT_THAT(frame.Texts(Kind::Error), ElementsAre("Ecryption XORTEST already registered"));
    EXPECT_FALSE(CreateBankEncryption("none"));
    EXPECT_THAT(frame.Texts(Kind::Error), ElementsAre(testing::_, "Unknown encryption none"));
  }
  std::string plain = "secret text";
  std::string encoded = plain;
  for (char &c : encoded) c ^= 0x5A;
  // With a decoder named, the header list itself is encoded: its sizes, then its bytes.
  BankWriter list;
  list.Add("s.txt", encoded, BankEncrypted, QFileSize(plain.size()));
  // Bytes ends with the entry's data, which has to follow the coded list and is cut off here; the
  // entry header and the terminator stay.
  std::string headers = list.Bytes();
  headers.resize(headers.size() - encoded.size());
  std::string codedHeaders = headers;
  for (char &c : codedHeaders) c ^= 0x5A;
  BankWriter writer;
  writer.properties = {{"encryption", "xortest"}};
  std::string bytes = writer.Bytes();
  // The plain terminator of 21 bytes goes, because the coded list brings its own. Then come the
  // decoded size, the coded size, the coded list and at last the data.
  bytes.resize(bytes.size() - 21);
  BankWriter::U32(bytes, QFileSize(headers.size()));
  BankWriter::U32(bytes, QFileSize(codedHeaders.size()));
  bytes += codedHeaders + encoded;
  std::string base = TempFileName("bank");
  WriteWholeFile(base + ".pbo", bytes);
  QFBank bank;
  ASSERT_TRUE(bank.Open(base.c_str()));
  Ref<IFileBuffer> s = bank.Read("s.txt");
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadAll(s.GetRef()), plain);
  s.Free();
  FileRemove((base + ".pbo").c_str());
}

TEST(QFBank, EncodedHeaderListThatFailsToDecodeLeavesNoEntries)
{
  static bool registered = false;
  if (!registered) RegisterBankEncryption("xorheaders", XorBankEncryption::Create);
  registered = true;
  // The plain header list, then its encoded frame cut short.
  BankWriter inner;
  inner.Add("a.txt", "");
  std::string headers = inner.Bytes();
  std::string encoded = headers;
  for (char &c : encoded) c ^= 0x5A;

  BankWriter outer;
  outer.properties = {{"encryption", "xorheaders"}};
  std::string bytes = outer.Bytes();
  bytes.resize(bytes.size() - 21); // the terminator is part of the encoded list
  BankWriter::U32(bytes, QFileSize(headers.size()));
  BankWriter::U32(bytes, QFileSize(encoded.size()));
  std::string good = bytes + encoded;
  {
    // This relies on TempFileName("enc.pbo") being TempFileName("enc") with ".pbo" after it, since
    // Open adds the extension.
    WriteWholeFile(TempFileName("enc.pbo"), good);
    QFBank bank;
    ASSERT_TRUE(bank.Open(TempFileName("enc").c_str()));
    ASSERT_TRUE(bank.Load());
    EXPECT_TRUE(bank.FileExists("a.txt"));
  }
  {
    // A decoded size larger than the encoded bytes can give: the decoder fails.
    std::string bad = bytes.substr(0, bytes.size() - 8);
    // The list has 26 + 21 = 47 bytes and this coding keeps the length, so a decoded size of 147
    // cannot be met.
    BankWriter::U32(bad, QFileSize(headers.size() + 100));
    BankWriter::U32(bad, QFileSize(encoded.size()));
    WriteWholeFile(TempFileName("enc.pbo"), bad + encoded);
    RecordingAppFrame frame;
    QFBank bank;
    ASSERT_TRUE(bank.Open(TempFileName("enc").c_str()));
    // Load still returns true here, unlike for a list that is cut short: the bank counts as loaded
    // with no entries, and the warning is what tells of the failure.
    ASSERT_TRUE(bank.Load());
    EXPECT_EQ(bank.NEntries(), 0);
    EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre(HasSubstr("Error decoding")));
  }
  FileRemove(TempFileName("enc.pbo").c_str());
}

TEST(QFBank, LockingAndUnloading)
{
  BankWriter writer;
  writer.Add("a", "abc");
  BankFile file(writer);
  RecordingAppFrame frame;
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str()));
  EXPECT_TRUE(bank.Load()) << "a bank is locked from construction";
  {
    Ref<IFileBuffer> a = bank.Read("a");
    // An entry's buffer keeps the bank loaded, so Unload has no effect until the buffer goes at
    // the end of this scope.
    bank.Unload();
    EXPECT_TRUE(bank.IsLoaded()) << "an entry still holds the file";
  }
  // Dropping the lock unloads the bank now that no entry holds it. While it is unlocked, Load is
  // refused with a warning, and Lock brings the bank back without a separate Load.
  bank.Unlock();
  EXPECT_FALSE(bank.IsLoaded());
  EXPECT_FALSE(bank.Load());
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre(HasSubstr("that is not locked")));
  bank.Lock();
  EXPECT_TRUE(bank.IsLoaded());
}

TEST(BankList, PrefixesChooseTheBank)
{
  BankWriter first, second;
  first.properties = {{"prefix", "a"}};
  first.Add("c.txt", "in a");
  second.properties = {{"prefix", "a\\b"}};
  second.Add("c.txt", "in a\\b");
  BankFile one(first, "one"), two(second, "two");
  // The list is global and the indices below depend on the order of the Open calls, so it has to
  // start empty.
  GFileBanks.Clear();
  EXPECT_STREQ(GFileBanks.Open("", "", one.base.c_str(), false), "a\\");
  EXPECT_STREQ(GFileBanks.Open("", "", two.base.c_str(), false), "a\\b\\");
  // Both prefixes fit this path. The bank with the longer one, "a\b\", must be chosen, or a nested
  // bank would be hidden by the one opened above it.
  EXPECT_EQ(GFileBanks.FindBank("a\\b\\c.txt"), &GFileBanks[1]);
  EXPECT_EQ(GFileBanks.FindBank("A\\B\\C.TXT"), &GFileBanks[1]);
  EXPECT_EQ(GFileBanks.FindBank("a\\c.txt"), &GFileBanks[0]);
  EXPECT_EQ(GFileBanks.FindBank("x:\\a\\b\\c.txt"), nullptr);
  EXPECT_EQ(GFileBanks.FindBank(""), nullptr);

  UseBanks = true;
  {
    QIFStreamB in;
    in.AutoOpen("a\\b\\c.txt");
    char text[20] = {};
    EXPECT_EQ(in.Read(text, sizeof(text)), 6u);
    EXPECT_STREQ(text, "in a\\b");
    EXPECT_EQ(in.GetError(), LSOK) << "a stream that reads reports no error";
    EXPECT_EQ(in.GetBank(), &GFileBanks[1]);
  }
  {
    RecordingAppFrame frame;
    QIFStreamB in;
    in.AutoOpen("a\\b\\missing.txt");
    EXPECT_TRUE(in.Fail());
    EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("File a\\b\\missing.txt not in bank"));
  }
  EXPECT_TRUE(QIFStreamB::FileExist("a\\c.txt"));
  EXPECT_FALSE(QIFStreamB::FileExist("a\\d.txt"));
  EXPECT_EQ(QIFStreamB::FileSize("a\\b\\c.txt"), 6u);
  UseBanks = false;

  GFileBanks.Close("", "A", true);
  EXPECT_EQ(GFileBanks.Size(), 2) << "prefixes compare with case when closing";
  // The bank whose prefix is exactly "a" goes; "a\b" stays, although it begins the same way.
  GFileBanks.Close("", "a", true);
  EXPECT_EQ(GFileBanks.Size(), 1);
  // The banks must close before the two BankFile objects remove their files.
  GFileBanks.Clear();
}

TEST(QFBank, PlainFilesOverrideEntriesOnlyBelowThePrefixFolder)
{
  PlainFileUnderPrefix plain("vxbank", "a.p3d", "plain");
  const std::string &prefix = plain.prefix;

  BankWriter writer;
  writer.properties = {{"prefix", prefix}};
  writer.Add("a.p3d", "packed");
  // Joined to the prefix folder, this name leads back to the same plain file, which does exist.
  // The entry's own bytes therefore come out only if the name is refused for leaving the folder.
  writer.Add("..\\" + prefix + "\\a.p3d", "escape");
  BankFile file(writer);
  RecordingAppFrame frame;
  QFBank bank;
  ASSERT_TRUE(bank.Open(file.base.c_str()));
  ASSERT_TRUE(bank.Load());
  EXPECT_THAT(frame.Texts(Kind::Log), testing::Contains("Plain file version of a.p3d used"));
  Ref<IFileBuffer> a = bank.Read("a.p3d");
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadAll(a.GetRef()), "plain");
  Ref<IFileBuffer> escape = bank.Read(("..\\" + prefix + "\\a.p3d").c_str());
  ASSERT_TRUE(escape);
  EXPECT_EQ(ReadAll(escape.GetRef()), "escape") << "a name leaving the folder never reads a plain file";
  a.Free();
  escape.Free();

  EXPECT_TRUE(IsSafeBankPath("data3d\\a.p3d"));
  // A drive, a leading slash and a ".." part are each refused, with either kind of slash. "a/../b"
  // would end inside the folder and is refused all the same.
  for (const char *bad : {"..\\a", "a\\..\\..\\b", "c:\\a", "\\a", "\\\\server\\share\\a", "a/../b", "/etc/x"})
    EXPECT_FALSE(IsSafeBankPath(bad)) << bad;
}

TEST(BankList, PlainFileBehindAMissingEntryReadsWithoutError)
{
  PlainFileUnderPrefix plain("vxfallback", "b.txt", "plain");
  const std::string &plainName = plain.path;
  BankWriter writer;
  writer.properties = {{"prefix", plain.prefix}};
  writer.Add("a.txt", "packed");
  BankFile file(writer, "fallback");
  GFileBanks.Clear();
  ASSERT_FALSE(GFileBanks.Open("", "", file.base.c_str(), false).IsEmpty());
  UseBanks = true;
  {
    RecordingAppFrame frame;
    QIFStreamB in;
    // The prefix selects the bank, which has no b.txt, so the stream logs that and falls back to
    // the file on disk under the same path.
    in.AutoOpen(plainName.c_str());
    char text[20] = {};
    EXPECT_EQ(in.Read(text, sizeof(text)), 5u);
    EXPECT_STREQ(text, "plain");
    EXPECT_EQ(in.GetError(), LSOK) << "the plain file read in place of the missing entry is no failure";
    EXPECT_THAT(frame.Texts(Kind::Log), testing::Contains("File " + plainName + " not in bank"));
  }
  UseBanks = false;
  GFileBanks.Clear();
}

TEST(QFBank, AnUnloadedBankInsideAnotherFileOrABufferLoadsItsOwnBytesAgain)
{
  BankWriter writer;
  writer.Add("a.txt", "inside");
  std::string bank = writer.Bytes();
  std::string path = TempFileName("container") + ".bin";
  WriteWholeFile(path, "0123456789" + bank + "trailer");
  Ref<FileBufferMemory> memory = new FileBufferMemory(QFileSize(bank.size()));
  std::memcpy(memory->GetWritableData(), bank.data(), bank.size());

  QFBank embedded, buffered;
  // Ten bytes stand before the bank and seven after it, so both the start and the size must be
  // kept for the reload; reading from 0 would find the digits.
  ASSERT_TRUE(embedded.OpenEmbedded(path.c_str(), nullptr, 10, QFileSize(bank.size())));
  ASSERT_TRUE(buffered.OpenBuffer("memory.pbo", memory.GetRef()));
  // From here on the test has no reference of its own to the bytes, and the reload depends on the
  // one the bank keeps.
  memory.Free();
  for (QFBank *each : {&embedded, &buffered})
  {
    ASSERT_TRUE(each->Load());
    EXPECT_EQ(each->OpenEntries(), 0) << "the bank's own hold on its bytes is no open entry";
    RecordingAppFrame frame;
    each->Unlock();
    EXPECT_FALSE(each->IsLoaded());
    EXPECT_THAT(frame.Texts(Kind::Log), testing::Contains(HasSubstr("Unload bank ")));
    each->Lock();
    ASSERT_TRUE(each->IsLoaded());
    Ref<IFileBuffer> a = each->Read("a.txt");
    ASSERT_TRUE(a) << "the entry is found again after the reload";
    EXPECT_EQ(ReadAll(a.GetRef()), "inside");
  }
  FileRemove(path.c_str());
}

TEST(QFBank, MissingFileIsReported)
{
  RecordingAppFrame frame;
  QFBank bank;
  // Open itself fails when there is no file, whereas a damaged one opens and fails at Load.
  EXPECT_FALSE(bank.Open(TempFileName("absent").c_str()));
  EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre(HasSubstr("Cannot open file '")));
}

TEST(QFBank, TrailerRangesPointersAndFolderScan)
{
  BankWriter writer;
  writer.Add("a", "abc");
  writer.Add("b", "defg");
  std::string base = TempFileName("trailer");
  WriteWholeFile(base + ".pbo", writer.Bytes() + "XTRAILER");
  {
    QFBank bank;
    ASSERT_TRUE(bank.Open(base.c_str()));
    ASSERT_TRUE(bank.Load());
    QFileSize from, to;
    ASSERT_TRUE(bank.GetDataRange(from, to));
    EXPECT_EQ(to - from, 7u);
    AutoArray<char> trailer;
    ASSERT_TRUE(bank.ReadTrailer(trailer));
    EXPECT_EQ(std::string(trailer.Data(), size_t(trailer.Size())), "TRAILER") << "from one past the data's end";
    // Counted from the start of the data, a covers 0 to 3 and b covers 3 to 7, ends excluded. The
    // range 2 to 4 touches both, while 3 to 4 begins where a has ended.
    EXPECT_STREQ(bank.GetEntriesInRange(from + 2, from + 4), "a,b");
    EXPECT_STREQ(bank.GetEntriesInRange(from + 3, from + 4), "b");
  }
  Ref<QFBankPointer> pointer = CreateBankPointer((base + ".pbo").c_str(), 10, 100);
  // The starts add up: 10 + 20 = 30. The file has 65 bytes of headers, 7 of data and 8 of trailer,
  // 80 in all, so 50 remain although the first pointer's range would allow 80.
  Ref<QFBankPointer> part = pointer->SubRange(20, 1000);
  QIFStreamB in;
  part->Open(in);
  EXPECT_EQ(in.GetDataSize(), 50u) << "the range is cut at the end of the 80-byte file";
  in.Close();

  BankFolderScan scan;
  std::string folder = base.substr(0, base.find_last_of("/\\"));
  ASSERT_TRUE(scan.Begin(folder.c_str()));
  bool found = false;
  // After Begin the scan already stands on a first file, so the name is looked at before Next is
  // called.
  do found = found || std::string(scan.GetName()) == base.substr(folder.size() + 1) + ".pbo";
  while (scan.Next());
  EXPECT_TRUE(found);
  FileRemove((base + ".pbo").c_str());
}

namespace
{
// An access check gets the bank and returns true to let the caller in; nullptr in place of a check
// means no restriction.
bool RefuseAll(const QFBank &) { return false; }
bool AllowAll(const QFBank &) { return true; }
} // namespace

TEST(QIFStreamB, AccessChecksRefuseTheBank)
{
  BankWriter writer;
  writer.properties = {{"prefix", "k"}};
  writer.Add("c.txt", "kept", 0, 0, 1234);
  BankFile file(writer, "checked");
  GFileBanks.Clear();
  ASSERT_STREQ(GFileBanks.Open("", "", file.base.c_str(), false), "k\\");
  UseBanks = true;
  {
    RecordingAppFrame frame;
    EXPECT_TRUE(QIFStreamB::FileExist("k\\c.txt", nullptr));
    EXPECT_TRUE(QIFStreamB::FileExist("k\\c.txt", AllowAll));
    EXPECT_EQ(QIFStreamB::TimeStamp("k\\c.txt", AllowAll), 1234u);
    EXPECT_FALSE(QIFStreamB::FileExist("k\\c.txt", RefuseAll));
    EXPECT_EQ(QIFStreamB::TimeStamp("k\\c.txt", RefuseAll), 0u);
    // A refusal looks like a missing file, with false and a time stamp of 0. It is logged when the
    // bank lacks the entry as well; for an entry it holds, the refusal is silent.
    EXPECT_TRUE(frame.Texts(Kind::Log).empty()) << "the bank holds the entry";
    EXPECT_FALSE(QIFStreamB::FileExist("k\\none.txt", RefuseAll));
    EXPECT_EQ(QIFStreamB::TimeStamp("k\\none.txt", RefuseAll), 0u);
    EXPECT_THAT(frame.Texts(Kind::Log),
                ElementsAre("FileExist k\\none.txt: access denied", "FileExist k\\none.txt: access denied"));
  }
  {
    RecordingAppFrame frame;
    QIFStreamB in;
    EXPECT_TRUE(in.CheckAccess(RefuseAll)) << "a stream without a bank";
    in.AutoOpen("k\\c.txt");
    ASSERT_EQ(in.GetBank(), &GFileBanks[0]);
    EXPECT_TRUE(in.CheckAccess(nullptr));
    EXPECT_TRUE(in.CheckAccess(AllowAll));
    EXPECT_TRUE(frame.Texts(Kind::Warning).empty());
    EXPECT_FALSE(in.CheckAccess(RefuseAll));
    EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("AutoOpen k\\: access denied"));
  }
  UseBanks = false;
  EXPECT_FALSE(QIFStreamB::FileExist("k\\none.txt", RefuseAll))
    << "without banks the check is not consulted";
  GFileBanks.Clear();
}
