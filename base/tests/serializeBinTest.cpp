/*
 * Checks SerializeBinStream, which uses the same Transfer calls for saving and loading, with the
 * direction set by the stream it is built on. Most tests save into a memory stream, compare the
 * bytes, and load them back through a second SerializeBinStream. Others feed in cut or damaged
 * data and expect an error code instead of a crash or an endless loop. Since the fields carry no
 * tags, a loader has to make the same calls in the same order as the saver.
 */
#include "base/QStream/serializeBin.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using testing::HasSubstr;

namespace
{
std::string Written(const QOStream &out)
{
  // The size is passed along because the data holds zero bytes, at which a plain C string would
  // end.
  return std::string(out.GetData(), out.GetWrittenSize());
}

// One record of every kind of item, serialised by one function for both directions.
struct Record
{
  int32_t number = 0;
  float real = 0;
  char letter = 0;
  uint32_t compact = 0;
  BankedRString text;
  std::vector<unsigned char> block;

  // The size goes before the block, because a loader must resize the block before TransferBinary
  // writes into it. The compressed flag is not stored, so the loading call must pass the value
  // used for saving.
  void Serialize(SerializeBinStream &stream, bool compressed)
  {
    stream.Transfer(number);
    stream.Transfer(real);
    stream.Transfer(letter);
    stream.TransferCompact(compact);
    stream.TransferString(text);
    uint32_t size = uint32_t(block.size());
    stream.Transfer(size);
    if (stream.IsLoading()) block.resize(size);
    stream.TransferBinary(block.data(), size, compressed);
  }
  bool operator==(const Record &) const = default;
};
} // namespace

TEST(SerializeBinStream, CompactIntegersInTheirBytes)
{
  struct Case
  {
    // Each byte carries seven bits, lowest first, and its top bit says that another byte follows.
    // 300 is 2 * 128 + 44, so it becomes 0x2C with the top bit set, 0xAC, and then 0x02.
    uint32_t value;
    std::string bytes;
  } cases[] = {{0, "\x00"}, {127, "\x7F"}, {128, "\x80\x01"}, {300, "\xAC\x02"}, {0xFFFFFFFF, "\xFF\xFF\xFF\xFF\x0F"}};
  for (const Case &c : cases)
  {
    QOStrStream out;
    SerializeBinStream save(&out);
    uint32_t value = c.value;
    save.TransferCompact(value);
    // The literal "\x00" makes an empty std::string, since its first character already ends it.
    // The length 1 is therefore given by hand for value 0, and the byte compared is the string's
    // own terminator.
    EXPECT_EQ(Written(out), std::string(c.bytes.data(), c.value == 0 ? 1 : c.bytes.size())) << c.value;
    QIStrStream in(out.GetData(), out.GetWrittenSize());
    SerializeBinStream load(&in);
    uint32_t back = 1;
    load.TransferCompact(back);
    EXPECT_EQ(back, c.value);
    EXPECT_EQ(load.GetError(), SerializeBinStream::EOK);
  }
}

TEST(SerializeBinStream, TruncatedCompactIntegerIsAnErrorNotAnEndlessLoop)
{
  // 32 bits need at most five groups of seven, so a fifth byte that still announces another is an
  // error. The last case has a sixth byte to show that reading stops at 5.
  for (std::string data : {std::string(""), std::string("\x80"), std::string("\xFF\xFF\xFF\xFF"),
                           std::string("\xFF\xFF\xFF\xFF\xFF\x01")})
  {
    QIStrStream in(data.data(), QFileSize(data.size()));
    SerializeBinStream load(&in);
    uint32_t value = 7;
    load.TransferCompact(value);
    EXPECT_EQ(value, 0u);
    EXPECT_NE(load.GetError(), SerializeBinStream::EOK) << data.size() << " bytes";
    EXPECT_LE(in.tellg(), 5u);
  }
}

TEST(SerializeBinStream, StringsEndWithAZeroByte)
{
  QOStrStream out;
  SerializeBinStream save(&out);
  BankedRString empty, text = "name";
  save.TransferString(empty);
  save.TransferString(text);
  EXPECT_EQ(Written(out), std::string("\0name\0", 6));

  QIStrStream in(out.GetData(), out.GetWrittenSize());
  SerializeBinStream load(&in);
  // Starts with a text, so a load that left the target alone on an empty string would show.
  BankedRString a = "x", b;
  load.TransferString(a);
  load.TransferString(b);
  EXPECT_STREQ(a, "");
  EXPECT_STREQ(b, "name");
  EXPECT_TRUE(b == BankedRString("name")) << "a loaded text is banked";
  EXPECT_EQ(load.GetError(), SerializeBinStream::EOK);
}

TEST(SerializeBinStream, StringWithoutItsZeroByteIsAnError)
{
  std::string longText(5000, 'q');
  for (std::string data : {std::string("abc"), longText})
  {
    QIStrStream in(data.data(), QFileSize(data.size()));
    SerializeBinStream load(&in);
    // On failure the target is cleared; neither its old text nor the part already read is left in
    // it.
    BankedRString text = "before";
    load.TransferString(text);
    EXPECT_STREQ(text, "");
    EXPECT_NE(load.GetError(), SerializeBinStream::EOK);
  }
  // A long text with its zero byte loads whole.
  longText.push_back('\0');
  QIStrStream in(longText.data(), QFileSize(longText.size()));
  SerializeBinStream load(&in);
  BankedRString text;
  load.TransferString(text);
  EXPECT_EQ(std::string(text), std::string(5000, 'q'));
}

TEST(SerializeBinStream, PlainStringsAlsoEndAtByteFFOrTheEndOfTheData)
{
  // The literal is split because "\xFFcd" would be read as one long hex escape. Unlike the banked
  // strings above, the second text here ends with the data and that is no error.
  std::string data("ab\xFF" "cd", 5);
  QIStrStream in(data.data(), 5);
  SerializeBinStream load(&in);
  RString a, b;
  load.TransferString(a);
  load.TransferString(b);
  EXPECT_STREQ(a, "ab");
  EXPECT_STREQ(b, "cd");
  EXPECT_EQ(load.GetError(), SerializeBinStream::EOK);
}

TEST(SerializeBinStream, SignatureNeedsAllFourBytes)
{
  QOStrStream out;
  SerializeBinStream save(&out);
  EXPECT_TRUE(save.CheckSignature());
  EXPECT_EQ(Written(out), std::string("\x00\x72\x61\x50", 4));
  EXPECT_EQ(uint32_t(save.GetVersion()), SerializeBinStream::Signature);

  QIStrStream in(out.GetData(), 4);
  SerializeBinStream load(&in);
  EXPECT_TRUE(load.CheckSignature());

  QIStrStream empty(nullptr, 0);
  SerializeBinStream none(&empty);
  EXPECT_FALSE(none.CheckSignature()) << "an empty file has no signature";
  EXPECT_TRUE(empty.Eof());
  // Only the last of the four bytes differs, so a check that stopped after three would accept it.
  QIStrStream other("\x00\x72\x61\x51", 4);
  SerializeBinStream wrong(&other);
  EXPECT_FALSE(wrong.CheckSignature());
}

TEST(SerializeBinStream, OffsetPlaceholdersArePatchedInPlace)
{
  QOStrStream out;
  SerializeBinStream save(&out);
  out.Write("0123456789abcdef", 16);
  // The placeholder takes four bytes at 16, so with the 80 filler bytes the end is at 16 + 4 + 80
  // = 100. PatchOffset writes that position, 0x64, lowest byte first into the placeholder and then
  // returns to the end, so later writes are not misplaced.
  EXPECT_EQ(save.ReserveOffset(), 16u);
  std::string filler(80, '.');
  out.Write(filler.data(), 80);
  EXPECT_EQ(save.TellP(), 100u);
  save.PatchOffset(16);
  EXPECT_EQ(save.TellP(), 100u);
  EXPECT_EQ(Written(out).substr(16, 4), std::string("\x64\x00\x00\x00", 4));
  save.WriteIntAt(0, 0x41424344);
  EXPECT_EQ(Written(out).substr(0, 4), "DCBA");
}

TEST(SerializeBinStream, CompressedBlocksFromTheirMinimumSizeOn)
{
  std::vector<unsigned char> small(1023, 'a'), large(1024, 'a');
  QOStrStream out;
  SerializeBinStream save(&out);
  // Below 1024 bytes the flag has no effect and the bytes are stored as they are, without a
  // marker. The loader decides by the same size, so it must pass the size that was saved.
  save.TransferBinary(small.data(), 1023, true);
  EXPECT_EQ(out.GetWrittenSize(), 1023u);
  save.TransferBinary(large.data(), 1024, true);
  EXPECT_LT(out.GetWrittenSize(), 1023u + 200u);

  QIStrStream in(out.GetData(), out.GetWrittenSize());
  SerializeBinStream load(&in);
  std::vector<unsigned char> a(1023), b(1024);
  load.TransferBinary(a.data(), 1023, true);
  load.TransferBinary(b.data(), 1024, true);
  EXPECT_EQ(a, small);
  EXPECT_EQ(b, large);
  EXPECT_EQ(load.GetError(), SerializeBinStream::EOK);

  // The compressed block starts right after the 1023 plain bytes. SkipCompressed is given the
  // unpacked size, yet it must stop where the packed data ends.
  in.SeekG(1023);
  load.SkipCompressed(1024, true);
  EXPECT_EQ(in.tellg(), out.GetWrittenSize());
}

TEST(SerializeBinStream, DamagedCompressedBlockIsAnError)
{
  std::vector<unsigned char> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (unsigned char)(i % 13);
  QOStrStream out;
  SerializeBinStream save(&out);
  save.SaveCompressed(data.data(), 5000);
  std::string coded = Written(out);
  // Flips a single bit in the middle and keeps the length, so the damage cannot be noticed by
  // running out of data.
  coded[coded.size() / 2] ^= 0x40;
  QIStrStream in(coded.data(), QFileSize(coded.size()));
  SerializeBinStream load(&in);
  std::vector<unsigned char> back(5000);
  load.LoadCompressed(back.data(), 5000);
  EXPECT_NE(load.GetError(), SerializeBinStream::EOK);
}

TEST(SerializeBinStream, RecordsRoundTrip)
{
  // The fixed seed makes each run build the same records, so a failing round can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round)
  {
    Record record;
    record.number = int32_t(random());
    record.real = float(random()) / 7.0f;
    record.letter = char(random());
    // The random shift of 0 to 31 spreads the values over many bit widths, so short and long
    // encodings both turn up; unshifted values would nearly all take five bytes.
    record.compact = uint32_t(random()) >> (random() % 32);
    record.text = BankedRString(std::string(random() % 300, char('a' + round % 26)).c_str());
    // Sizes from 0 to 2999 fall on both sides of the 1024-byte minimum, and the five byte values
    // used below leave something to compress.
    record.block.resize(random() % 3000);
    for (auto &b : record.block) b = (unsigned char)(random() % 5);
    bool compressed = round % 2 == 0;

    QOStrStream out;
    SerializeBinStream save(&out);
    record.Serialize(save, compressed);
    QIStrStream in(out.GetData(), out.GetWrittenSize());
    SerializeBinStream load(&in);
    Record back;
    back.Serialize(load, compressed);
    EXPECT_EQ(load.GetError(), SerializeBinStream::EOK);
    EXPECT_TRUE(back == record) << "round " << round;
    // The loader must end exactly at the end of the data; a field read too short or too long could
    // otherwise go unseen at the record's end.
    EXPECT_EQ(in.tellg(), out.GetWrittenSize());
  }
}

TEST(SerializeBinStreamDeathTest, PositionsInTheWrongDirectionStop)
{
  // The frame and the stream are built inside the statement, since EXPECT_DEATH runs it in a child
  // process and matches the text that process writes to stderr.
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        QIStrStream in("abcd", 4);
        SerializeBinStream load(&in);
        load.TellP();
      },
      HasSubstr("File is not writeable"));
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        QOStrStream out;
        SerializeBinStream save(&out);
        save.SeekG(0);
      },
      HasSubstr("Cannot SeekG on output stream"));
}
