// The bytes of the update section and of the records: the layout to the byte, the room
// rule with its doubling, the text's zero, and readers that refuse what passes the bytes.
#include "links/viewer/viewerFind.hpp"
#include "links/viewer/viewerSection.hpp"
#include "model/lodObject.hpp"
#include "model/tests/levelBuilder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Viewer;

// The save result is checked with EXPECT, so a failed save marks the calling test as failed but
// still returns whatever bytes were written.
std::string ViewerStream(const LODObject &model)
{
  std::ostringstream out;
  EXPECT_EQ(LODObject::SaveData(out, true, model, true), 0);
  return out.str();
}

TEST(ViewerSection, LayoutIsHeaderStreamAndText)
{
  LODObject model(0.0f);
  MakeCube(*model.Active());
  // The 0xEE fill makes a byte that was not written stand out from a written zero.
  std::vector<uint8_t> section(4096, 0xEE);
  uint32_t n = 0;
  ASSERT_TRUE(WriteModel(section.data(), uint32_t(section.size()), model, "C:\\a.p3d", n));
  // The header call is given no model length, so the length at byte 12 has to come from the model
  // write before it and must survive this call.
  WriteHeader(section.data(), 0x12345678u, 1.5f, 0.25f);
  std::string stream = ViewerStream(model);
  ASSERT_EQ(n, stream.size());
  // Numbers are little-endian: the notifier 0x12345678 starts with 0x78, 1.5f is 0x3FC00000 and
  // 0.25f is 0x3E800000. The upper two length bytes can be fixed at zero because the model has to
  // fit into 4096 bytes.
  const uint8_t head[16] = {0x78, 0x56, 0x34, 0x12, 0, 0, 0xC0, 0x3F, 0, 0, 0x80, 0x3E, uint8_t(n), uint8_t(n >> 8), 0, 0};
  EXPECT_EQ(std::memcmp(section.data(), head, 16), 0);
  EXPECT_EQ(std::memcmp(section.data() + 16, stream.data(), n), 0);
  EXPECT_EQ(std::memcmp(section.data() + 16, "MLOD", 4), 0);
  EXPECT_STREQ(reinterpret_cast<const char *>(section.data() + 16 + n), "C:\\a.p3d");

  SectionContent content;
  ASSERT_TRUE(ReadSection(section.data(), section.size(), content));
  EXPECT_EQ(content.notifier, 0x12345678u);
  EXPECT_EQ(content.lodBias, 1.5f);
  EXPECT_EQ(content.phaseTime, 0.25f);
  EXPECT_EQ(content.modelBytes, n);
  EXPECT_EQ(content.text, "C:\\a.p3d");
}

TEST(ViewerSection, EmptyTextLeavesOneZeroByte)
{
  LODObject model(0.0f);
  std::vector<uint8_t> section(1024, 0xEE);
  uint32_t n = 0;
  ASSERT_TRUE(WriteModel(section.data(), 1024, model, nullptr, n));
  EXPECT_EQ(section[16 + n], 0);
  // The fill value surviving here proves that a null text adds exactly one byte after the model.
  EXPECT_EQ(section[16 + n + 1], 0xEE);
  ASSERT_TRUE(WriteModel(section.data(), 1024, model, "", n));
  EXPECT_EQ(section[16 + n], 0);
}

TEST(ViewerSection, ModelAndTextFitIntoTheSizeLessTwentyBytesElseTheSectionDoubles)
{
  LODObject model(0.0f);
  MakeCube(*model.Active());
  const size_t n = ViewerStream(model).size();
  const uint32_t size = 0x100000;
  // A text that makes model, text and its zero exactly size - 20 bytes long.
  std::string text(size - SectionReserve - n - 1, 'x');
  std::vector<uint8_t> memory;
  // The lambda captures nothing and gets its vector through the context pointer. A second call can
  // move the vector's storage, so after growing only the pointer returned last may be written
  // through.
  auto map = [](uint32_t s, void *context) -> uint8_t * {
    auto &m = *static_cast<std::vector<uint8_t> *>(context);
    m.assign(s, 0);
    return m.data();
  };
  uint32_t written = 0;
  // An exact fit keeps the first size, which pins the limit as inclusive.
  EXPECT_EQ(WriteGrowing(size, map, &memory, model, text.c_str(), written), size);
  EXPECT_EQ(written, n);
  text.push_back('y');
  // One character more passes the limit by a single byte, so the size goes from 0x100000 to
  // 0x200000.
  EXPECT_EQ(WriteGrowing(size, map, &memory, model, text.c_str(), written), 2 * size);
  EXPECT_EQ(memory.size(), 2 * size_t(size));
  // The text is looked for at 16 + n again, so the larger section must hold the whole content and
  // not just the part that did not fit.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char *>(memory.data() + 16 + n)), text.size());
  auto refuse = [](uint32_t, void *) -> uint8_t * { return nullptr; };
  // A mapping that fails is reported as size 0.
  EXPECT_EQ(WriteGrowing(size, refuse, nullptr, model, "", written), 0u);
}

TEST(ViewerSection, ReaderRefusesAModelLengthPastTheSection)
{
  std::vector<uint8_t> section(64, 0);
  // Byte 12 is the low byte of the model length. A 64-byte section less its 16-byte header has
  // room for 48 bytes, so 49 is the first length to be refused.
  section[12] = 49;
  SectionContent content;
  EXPECT_FALSE(ReadSection(section.data(), section.size(), content));
  section[12] = 48;
  // With a length of 48 this last byte belongs to the model; with 47 the same byte becomes the
  // text.
  section.back() = 'z';
  ASSERT_TRUE(ReadSection(section.data(), section.size(), content));
  EXPECT_EQ(content.text, "") << "48 model bytes fill the section";
  section[12] = 47;
  ASSERT_TRUE(ReadSection(section.data(), section.size(), content));
  EXPECT_EQ(content.text, "z") << "a text without its zero ends at the section's end";
  // 15 bytes cannot even hold the 16-byte header.
  EXPECT_FALSE(ReadSection(section.data(), 15, content));
}

TEST(ViewerRecords, EnvironmentRecordLayout)
{
  EnvironmentValues v;
  v.overcast = 0.5f;
  v.fog = 0.25f;
  v.third = -1;
  v.timeOfDay = 43200;
  v.ambient[0] = 1;
  v.diffuse[2] = 2;
  // The record is left uninitialised, so the comparison of all 48 bytes also requires the zero
  // fields to be written.
  uint8_t record[EnvironmentRecordSize];
  PackEnvironment(record, 0xAABBCCDDu, 1, v);
  // Offsets: notifier 0, direction 4, overcast 8, fog 12, third value 16, time 20, ambient 24,
  // diffuse 36. The time 43200 is 0xA8C0, stored as C0 A8 00 00, and diffuse[2] lands in the last
  // four bytes as 2.0f.
  const uint8_t expected[48] = {0xDD, 0xCC, 0xBB, 0xAA, 1, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0xBF,
                                0xC0, 0xA8, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};
  EXPECT_EQ(std::memcmp(record, expected, 48), 0);
  EnvironmentValues back = UnpackEnvironment(record);
  EXPECT_EQ(back.timeOfDay, 43200);
  EXPECT_EQ(back.third, -1.0f);
  EXPECT_EQ(back.diffuse[2], 2.0f);
  EXPECT_EQ(EnvironmentDirection(record), 1u);
}

TEST(ViewerRecords, ControllerRecordRoundTrip)
{
  // The name starts at byte 20 and "door" with its zero takes five bytes, up to byte 24; the
  // record is three bytes longer than that.
  ASSERT_EQ(ControllerRecordSize("door"), 28u);
  std::vector<uint8_t> record(28, 0xEE);
  PackController(record.data(), 7, "door", 0.75f);
  EXPECT_EQ(record[4], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(record.data() + 20)), "door");
  std::string name;
  float value = 0;
  ASSERT_TRUE(ReadController(record.data(), record.size(), name, value));
  EXPECT_EQ(name, "door");
  EXPECT_EQ(value, 0.75f);
  WriteControllerResults(record.data(), 1.5f, -2);
  float a = 0, b = 0;
  ReadControllerResults(record.data(), a, b);
  EXPECT_EQ(a, 1.5f);
  EXPECT_EQ(b, -2.0f);
  // Byte 24 is 20 + 4, the zero that ends "door".
  record[24] = 'x';
  EXPECT_FALSE(ReadController(record.data(), record.size(), name, value)) << "a name without its zero";
}

TEST(ViewerRecords, NamedDataRecordRoundTripAndBounds)
{
  const char data[] = {1, 2, 3};
  ASSERT_EQ(NamedDataSize("cfg", 3), 27u);
  std::vector<uint8_t> record(27, 0xEE);
  PackNamedData(record.data(), 0x1234, data, 3, "cfg");
  const uint8_t head[16] = {0x34, 0x12, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(std::memcmp(record.data(), head, 16), 0);
  NamedData out;
  ASSERT_TRUE(ReadNamedData(record.data(), record.size(), out));
  EXPECT_EQ(out.notifier, 0x1234u);
  EXPECT_EQ(out.name, "cfg");
  EXPECT_EQ(out.data, (std::vector<uint8_t>{1, 2, 3}));
  // 200 is more than the whole 27-byte record, so the reader must check this field against the
  // record size before using it.
  record[12] = 200;
  EXPECT_FALSE(ReadNamedData(record.data(), record.size(), out));
  // The first field is restored so that the next refusal can only come from the data size at byte
  // 4.
  record[12] = 3;
  record[4] = 100;
  EXPECT_FALSE(ReadNamedData(record.data(), record.size(), out));
}

TEST(ViewerFind, PrefixesEndBeforeBlanksDotsAndTheEnd)
{
  // The cuts fall at the blank before "Files", the dot, the blank before "-window" and the end of
  // the text.
  EXPECT_EQ(ProgramPathPrefixes("C:\\Program Files\\vistrak.exe -window"),
            (std::vector<std::string>{"C:\\Program", "C:\\Program Files\\vistrak", "C:\\Program Files\\vistrak.exe",
                                      "C:\\Program Files\\vistrak.exe -window"}));
  EXPECT_TRUE(ProgramPathPrefixes("").empty());
  // The second blank follows another blank and gives no prefix, so "a " is not in the list.
  EXPECT_EQ(ProgramPathPrefixes("a  b"), (std::vector<std::string>{"a", "a  b"}));
}

TEST(ViewerFind, StartFolderFromTheCommandLine)
{
  // A configured folder is returned as it stands, without a backslash added, while a derived
  // folder ends in one.
  EXPECT_EQ(StartFolder("D:\\work", "C:\\v\\vistrak.exe"), "D:\\work");
  EXPECT_EQ(StartFolder("", "C:\\v\\vistrak.exe -x"), "C:\\v\\");
  EXPECT_EQ(StartFolder(nullptr, "\"C:\\Program Files\\v\\vistrak.exe\" -x"), "C:\\Program Files\\v\\");
  EXPECT_EQ(StartFolder("", "vistrak.exe"), "");
  // Without a closing quote the rest of the text counts as the program.
  EXPECT_EQ(StartFolder("", "\"C:\\open"), "C:\\");
}
} // namespace
