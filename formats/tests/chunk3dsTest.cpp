// The 3D Studio chunk tree: files written field by field read into typed chunks, written
// back byte for byte, searched and dumped; damaged files read without harm.
#include "formats/chunk3ds.hpp"
#include "formats/leRead.hpp"
#include "formats/tests/fixture3ds.hpp"

#include <gtest/gtest.h>

using namespace Fixture3ds;

namespace
{
// The sample that several tests share: one mesh of three points and one face, one material, and a
// node with three tracks. The dump texts are compared with these values digit for digit, so a
// change here means a change there.
Bytes SampleFile()
{
  Bytes matrix;
  for (int i = 0; i < 12; ++i) F32(matrix, float(i));
  return File({Chunk(0x3D3E, Bytes().U32(3)), Material("wood", "WOOD.TGA"),
               Mesh("box", {Points({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), Uvs({{0, 1}, {0.5f, 0.5f}, {1, 0}}),
                            Chunk(0x4160, matrix), Faces({{0, 1, 2}}, {MaterialGroup("wood", {0}), Smoothing({1})})})},
              {Segment(0, 10), Node({NodeHeader("box", -1), Pivot(1, 2, 3),
                                     XYZTrack(0xB020, {{0, 1, 2, 3}, {10, 4, 5, 6}}),
                                     RotTrack({{0, 0.5f, 0, 0, 1}}), XYZTrack(0xB022, {{0, 1, 1, 1}})})});
}

void Read(C3dsMaster &root, const Bytes &file) { EXPECT_TRUE(root.ReadFile(file.Data(), file.Size())); }

TEST(Chunk3ds, ReadsTypedChunksAndWritesThemBackByteForByte)
{
  Bytes file = SampleFile();
  C3dsMaster root;
  ASSERT_TRUE(root.ReadFile(file.Data(), file.Size()));
  // Find hands out a plain pointer and the tree stays the owner. The cast gives null both for a
  // chunk that is not there and for one read into another type, so the check after it covers both.
  auto *points = dynamic_cast<C3dsPointArr *>(root.Find(0x4110));
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->Count(), 3);
  EXPECT_EQ(points->Item(2).z, 9.0f);
  auto *name = dynamic_cast<C3dsNamedObject *>(root.Find(0x4000));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->Text(), "box");
  auto *header = dynamic_cast<C3dsNodeHdr *>(root.Find(0xB010));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->_parent, -1);
  auto *track = dynamic_cast<C3dsXYZTrack *>(root.Find(0xB020));
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->KeyCount(), 2);
  EXPECT_EQ(track->GetKey(1)->frame, 10u);
  // Key numbers run from 0 to 1 here; the count itself is the first number past the end and gives
  // null.
  EXPECT_EQ(track->GetKey(2), nullptr);
  EXPECT_NE(dynamic_cast<C3dsMeshVuzGroups *>(root.Find(0x4130)), nullptr);
  EXPECT_NE(dynamic_cast<C3dsSmoothGroups *>(root.Find(0x4150)), nullptr);
  EXPECT_NE(dynamic_cast<C3dsKFSegment *>(root.Find(0xB008)), nullptr);
  EXPECT_EQ(root.WriteFile(), file.Str());
}

TEST(Chunk3ds, ContainerOrRawData)
{
  // An empty chunk is an empty container; four bytes cannot hold a header and stay raw.
  Bytes file = Chunk(0x4D4D, {Chunk(0x3D3D, Bytes()), Chunk(0x0002, Bytes().U32(3))});
  C3dsMaster root;
  Read(root, file);
  auto *empty = dynamic_cast<C3dsData *>(root.Find(0x3D3D));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Data(), nullptr);
  EXPECT_EQ(empty->FirstChild(), nullptr);
  auto *version = dynamic_cast<C3dsData *>(root.Find(0x0002));
  ASSERT_NE(version, nullptr);
  ASSERT_EQ(version->Size(), 4u);
  EXPECT_EQ(version->Data()[0], 3);
  EXPECT_EQ(root.WriteFile(), file.Str());
}

TEST(Chunk3ds, ChildrenKeepFileOrderAndAddedChildrenAreWrittenLastFirst)
{
  C3dsMaster root;
  Read(root, Chunk(0x4D4D, {Chunk(0x0100, Bytes()), Chunk(0x0200, Bytes())}));
  ASSERT_NE(root.FirstChild(), nullptr);
  EXPECT_EQ(root.FirstChild()->_id, 0x0100u);
  EXPECT_EQ(root.FirstChild()->Next()->_id, 0x0200u);

  C3dsMaster built;
  // AddChild puts the new chunk in front, so a tree must be built in the reverse of the order
  // wanted in the file. Here 0x0100 goes in first and is written second.
  built.AddChild(std::make_unique<C3dsData>(0x0100));
  auto name = std::make_unique<C3dsNamedObject>(0x4000);
  name->SetText("ab");
  built.AddChild(std::move(name));
  Bytes expected = Chunk(0x4D4D, {Chunk(0x4000, Text("ab")), Chunk(0x0100, Bytes())});
  EXPECT_EQ(built.WriteFile(), expected.Str());
}

TEST(Chunk3ds, LengthsCoverHeaderAndEveryDescendant)
{
  C3dsMaster root;
  Read(root, SampleFile());
  std::string bytes = root.WriteFile();
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t *>(bytes.data()) + 2), bytes.size());
  // The mesh data chunk's length reaches to the keyframe data chunk.
  size_t at = bytes.find(std::string("\x3D\x3D", 2));
  ASSERT_NE(at, std::string::npos);
  // Adding the length to the chunk's start must land on the next chunk's id, 0xB000, whose low
  // byte comes first.
  EXPECT_EQ(uint8_t(bytes[at + GetU32(reinterpret_cast<const uint8_t *>(bytes.data()) + at + 2)]), 0x00);
  EXPECT_EQ(uint8_t(bytes[at + GetU32(reinterpret_cast<const uint8_t *>(bytes.data()) + at + 2) + 1]), 0xB0);
}

TEST(Chunk3ds, KeyFlagsSkipTheOptionalFloats)
{
  Bytes rot;
  // The track's head ends with the key count 1; the key then has frame 7 and flags 5. Two flag
  // bits are set, so two floats stand before the angle. If they were not skipped, the angle would
  // read as 9 instead of 0.25.
  rot.U16(0).U32(0).U32(0).U32(1).U32(7).U16(0x0005);
  F32(F32(rot, 9), 9); // tension and bias
  F32(F32(F32(F32(rot, 0.25f), 0), 0), 0);
  Bytes pos;
  pos.U16(0).U32(0).U32(0).U32(1).U32(3).U16(0x001F);
  for (int i = 0; i < 5; ++i) F32(pos, 9);
  F32(F32(F32(pos, 1), 2), 3);
  C3dsMaster root;
  Read(root, Chunk(0x4D4D, {Chunk(0xB021, rot), Chunk(0xB020, pos)}));
  auto *r = dynamic_cast<C3dsRotTrack *>(root.Find(0xB021));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->KeyCount(), 1);
  EXPECT_EQ(r->GetKey(0)->frame, 7u);
  EXPECT_EQ(r->GetKey(0)->angle, 0.25f);
  // An axis of zeros becomes the x axis.
  EXPECT_EQ(r->GetKey(0)->x, 1.0f);
  auto *p = dynamic_cast<C3dsXYZTrack *>(root.Find(0xB020));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->KeyCount(), 1);
  EXPECT_EQ(p->GetKey(0)->x, 1.0f);
  EXPECT_EQ(p->GetKey(0)->z, 3.0f);
  EXPECT_EQ(p->GetKey(0)->flags, 0x1F);
}

TEST(Chunk3ds, ChildStates)
{
  C3dsMaster root;
  Read(root, SampleFile());
  // A node header without children gives 0, a named object, which has its own text as well as
  // children, gives 1, and the keyframe chunk, which is made of children, gives 2.
  EXPECT_EQ(root.Find(0xB010)->GetChildState(), 0);
  EXPECT_EQ(root.Find(0x4000)->GetChildState(), 1);
  EXPECT_EQ(root.Find(0xB000)->GetChildState(), 2);
}

TEST(Chunk3ds, FindSearchesBelowThenFollowingSiblingsAndFindBelowOnlyBelow)
{
  // Two materials: the first has no map, so an unscoped search from it takes the second's.
  Bytes file = Chunk(0x4D4D, {Chunk(0x3D3D, {Chunk(0xAFFF, {Chunk(0xA000, Text("plain"))}), Material("tex", "T.TGA")})});
  C3dsMaster root;
  Read(root, file);
  C3dsChunk *first = root.Find(0xAFFF);
  ASSERT_NE(first, nullptr);
  C3dsChunk *second = first->FindNext(0xAFFF);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->FindNext(0xAFFF), nullptr);
  // Find goes on to the following siblings when nothing lies below, so asking a material for its
  // map this way can give another material's. FindBelow must be used when the answer has to belong
  // to the chunk itself.
  EXPECT_NE(first->Find(0xA200), nullptr);
  EXPECT_EQ(first->FindBelow(0xA200), nullptr);
  EXPECT_EQ(first->Find(0xA200), second->FindBelow(0xA200));
}

TEST(Chunk3ds, DamagedFilesReadWithoutHarm)
{
  // A child reaching past its parent leaves the parent raw.
  Bytes bad;
  // The child claims 100 bytes where its parent has just the 6 of the child's header.
  bad.U16(0x0100).U32(100);
  C3dsMaster root;
  Read(root, Chunk(0x4D4D, {Chunk(0x3D3D, bad)}));
  auto *raw = dynamic_cast<C3dsData *>(root.Find(0x3D3D));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->Size(), 6u);

  // Counts beyond the chunk's end and names without their end drop the chunk.
  Bytes points;
  points.U16(1000);
  F32(F32(F32(points, 1), 2), 3);
  Bytes faces;
  faces.U16(2).U16(0).U16(1).U16(2).U16(0);
  Bytes track;
  // In 32 bits, 0x40000000 keys times four bytes wrap to 0, so a size check made with such a
  // product would let the count through.
  track.U16(0).U32(0).U32(0).U32(0x40000000);
  // The chunks are damaged in different ways: 1000 points announced and one stored, two faces
  // announced and one stored, a text without its end, too many keys, and a last chunk of a single
  // byte.
  Bytes dropped = Chunk(0x4D4D, {Chunk(0x4110, points), Chunk(0x4120, faces), Chunk(0x4000, Bytes().Text("abc")),
                                 Chunk(0xB020, track), Chunk(0x0011, Bytes().U8(1))});
  C3dsMaster damaged;
  Read(damaged, dropped);
  EXPECT_EQ(damaged.FirstChild(), nullptr);

  // A name longer than 255 characters is cut; the rest up to its end is passed over.
  C3dsMaster named;
  Read(named, Chunk(0x4D4D, {Chunk(0x4000, Text(std::string(300, 'x')))}));
  auto *name = dynamic_cast<C3dsNamedObject *>(named.FirstChild());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name->Text()), std::string(255, 'x'));
  // The 45 characters beyond the limit must not be taken for child chunks.
  EXPECT_EQ(name->FirstChild(), nullptr);

  // A main chunk whose length runs past the file keeps what lies whole in it.
  Bytes cut = Chunk(0x4D4D, {Chunk(0x0100, Bytes()), Chunk(0x0200, Bytes().U32(1))});
  cut.Vector().resize(cut.Size() - 2);
  C3dsMaster truncated;
  ASSERT_TRUE(truncated.ReadFile(cut.Data(), cut.Size()));
  EXPECT_TRUE(truncated.Find(0x0100) != nullptr || truncated.Size() > 0);

  // Not a 3DS file.
  C3dsMaster other;
  Bytes notMain = Chunk(0x1234, Bytes());
  EXPECT_FALSE(other.ReadFile(notMain.Data(), notMain.Size()));
  EXPECT_FALSE(other.ReadFile(notMain.Data(), 3));
}

TEST(Chunk3ds, DeepNestingIsKeptRawBelowTheLimit)
{
  Bytes nested = Chunk(0x0100, Bytes());
  // This makes 301 chunks nested in one another. Beyond the depth limit the reader keeps the bytes
  // as they are, so the file's nesting does not decide how deep the tree goes, and the bytes are
  // still written back unchanged.
  for (int i = 0; i < 300; ++i) nested = Chunk(0x0100, {nested});
  C3dsMaster root;
  Read(root, Chunk(0x4D4D, {nested}));
  int32_t depth = 0;
  const C3dsChunk *c = &root;
  while (c->FirstChild()) c = c->FirstChild(), ++depth;
  EXPECT_LE(depth, C3dsInput::MaxDepth + 1);
  EXPECT_NE(dynamic_cast<const C3dsData *>(c)->Data(), nullptr);
  EXPECT_EQ(root.WriteFile(), Chunk(0x4D4D, {nested}).Str());
}

TEST(Chunk3ds, ManySiblingsAreFreedAndSearched)
{
  Bytes content;
  // Siblings form one long chain. Freeing or searching it by recursion from one to the next would
  // take 100000 calls on the stack, so both have to work without it.
  for (int i = 0; i < 100000; ++i) content.Raw(Chunk(0x0100, Bytes()));
  content.Raw(Chunk(0x0200, Bytes()));
  C3dsMaster root;
  Read(root, Chunk(0x4D4D, content));
  EXPECT_NE(root.FirstChild()->FindNext(0x0200), nullptr);
}

TEST(Chunk3ds, DumpTexts)
{
  C3dsMaster root;
  Read(root, SampleFile());
  auto dump = [&](uint32_t id) {
    std::string out;
    root.Find(id)->Dump(out);
    return out;
  };
  EXPECT_EQ(dump(0x4110), "    0 - X:    1.000, Y:    2.000, Z:    3.000\r\n"
                          "    1 - X:    4.000, Y:    5.000, Z:    6.000\r\n"
                          "    2 - X:    7.000, Y:    8.000, Z:    9.000\r\n");
  EXPECT_EQ(dump(0x4120), "    0 - A:     0, B:     1, C:     2, SMT: 0\r\n");
  EXPECT_EQ(dump(0x4140).substr(0, 36), "    0 - Tu:    0.000, Tv:    1.000\r\n");
  EXPECT_EQ(dump(0x0030), "100%");
  EXPECT_EQ(dump(0xA000), "wood");
  EXPECT_EQ(dump(0xB010), "Object: box\r\n\r\nFlags: 00000000, Hierarchy: -1");
  EXPECT_EQ(dump(0xB013), "Pivot:\r\n\r\n X:    1.000, Y:    2.000, Z:    3.000");
  EXPECT_EQ(dump(0xB008), "Frames:0 - 10");
  EXPECT_EQ(dump(0x4150), "0  00000001\r\n");
  EXPECT_EQ(dump(0x4130), "wood\r\n\r\n0 ");
  // The fourth column is not taken from the file, whose fourth float is 3.
  EXPECT_EQ(dump(0x4160).substr(0, 48), "Matrix:\r\n\r\n   0.000    1.000    2.000    0.000\r\n");
  EXPECT_EQ(dump(0xB020), "Track info: 0 frames: 0 - 0 Keys: 2\r\n\r\n"
                          "    0 - X:    1.000, Y:    2.000, Z:    3.000, flags: 00000000\r\n"
                          "    1 - X:    4.000, Y:    5.000, Z:    6.000, flags: 00000000\r\n");
  // The file stores the angle before the axis; the dump prints it last.
  EXPECT_EQ(dump(0xB021), "Track info: 0 frames: 0 - 0 Keys: 1\r\n\r\n"
                          "    0 - X:  0.000, Y:  0.000, Z:  1.000, R:  0.500\r\n");
  // A row has room for eight bytes; the four absent ones show as dots in the hex part and as
  // spaces in the text part.
  EXPECT_EQ(dump(0x0002), "00000000  03 00 00 00 .. .. .. .. | ....    \r\n");
  C3dsRGBTriplet rgb;
  rgb._rgb[0] = 255;
  std::string out;
  rgb.Dump(out);
  EXPECT_EQ(out, "R:255 G:0 B:0");
}
} // namespace
