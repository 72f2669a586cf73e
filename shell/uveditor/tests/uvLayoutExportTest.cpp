// The layout export read back: enhanced and Windows metafiles, their polygons and
// coordinates at 1000 x 500, the pen per colour and the texture outline.
#include "shell/uveditor/uvLayoutExport.hpp"

#include "classlib/windowsHeader.hpp"
#include "tools/uv/tests/uvFixtures.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
// Inside this unnamed namespace the name is found ahead of GDI's Polygon function.
struct Polygon
{
  std::vector<POINT> points;
};

// Filled through the context pointer by whichever callback enumerates the file. Entries keep the
// order of the records, so the tests can match polygons to the faces of Layout by index. WmfRecord
// counts pens but leaves penColours empty.
struct ReadBack
{
  std::vector<Polygon> polygons;
  int32_t pens = 0, rectangles = 0;
  std::vector<uint32_t> penColours;
};

// Only inspects records and plays none of them, so nothing is drawn. Coordinates are taken as
// stored in the file.
int CALLBACK EnhRecord(HDC, HANDLETABLE *, const ENHMETARECORD *record, int, LPARAM context)
{
  auto &out = *reinterpret_cast<ReadBack *>(context);
  switch (record->iType)
  {
  case EMR_POLYGON:
  {
    const auto *p = reinterpret_cast<const EMRPOLYGON *>(record);
    Polygon poly;
    for (DWORD i = 0; i < p->cptl; ++i) poly.points.push_back(POINT{p->aptl[i].x, p->aptl[i].y});
    out.polygons.push_back(poly);
    break;
  }
  // GDI may store a polygon whose coordinates fit 16 bits in this compact form; both forms end up
  // as the same POINT list.
  case EMR_POLYGON16:
  {
    const auto *p = reinterpret_cast<const EMRPOLYGON16 *>(record);
    Polygon poly;
    for (DWORD i = 0; i < p->cpts; ++i) poly.points.push_back(POINT{p->apts[i].x, p->apts[i].y});
    out.polygons.push_back(poly);
    break;
  }
  case EMR_CREATEPEN:
    ++out.pens;
    out.penColours.push_back(reinterpret_cast<const EMRCREATEPEN *>(record)->lopn.lopnColor);
    break;
  case EMR_RECTANGLE: ++out.rectangles; break;
  default: break;
  }
  // A zero here would end the enumeration at this record.
  return 1;
}

int CALLBACK WmfRecord(HDC, HANDLETABLE *, METARECORD *record, int, LPARAM context)
{
  auto &out = *reinterpret_cast<ReadBack *>(context);
  if (record->rdFunction == META_POLYGON)
  {
    // The parameters are a point count followed by x, y pairs: point 0 is in words 1 and 2, point
    // 1 in words 3 and 4.
    const WORD *p = record->rdParm;
    Polygon poly;
    // WORD is unsigned, so the cast to short restores the sign of a negative coordinate.
    for (WORD i = 0; i < p[0]; ++i) poly.points.push_back(POINT{short(p[1 + 2 * i]), short(p[2 + 2 * i])});
    out.polygons.push_back(poly);
  }
  else if (record->rdFunction == META_CREATEPENINDIRECT)
    ++out.pens;
  else if (record->rdFunction == META_RECTANGLE)
    ++out.rectangles;
  return 1;
}

UVRecords Layout()
{
  // A triangle that leaves the unit square: at a width of 1000, its u of 1.5 must come out as x
  // 1500, neither clipped nor wrapped.
  UVFaceRecord outside = UVRecordOf(1, {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.0f, 1.0f}}, 0);
  // A COLORREF keeps red in its low byte, so this is red.
  outside.color = 0x0000FF;
  return {UVSquare(0, 0, 0, 1), outside, UVSquare(2, 0.25f, 0.25f, 0.5f)};
}
} // namespace

TEST(UVLayoutExport, EnhancedMetafileAtOneThousandByFiveHundred)
{
  const char *path = "uv_layout.emf";
  ASSERT_TRUE(WriteUVLayoutMetafile(path, Layout(), 1000, 500, true));
  HENHMETAFILE file = ::GetEnhMetaFileA(path);
  ASSERT_NE(file, nullptr);
  char description[32] = {};
  ::GetEnhMetaFileDescriptionA(file, sizeof description, description);
  EXPECT_STREQ(description, "Morphek2");
  ReadBack back;
  // Without a device context the enumeration does not scale to this rectangle.
  RECT frame{0, 0, 1000, 500};
  ::EnumEnhMetaFile(nullptr, file, EnhRecord, &back, &frame);
  ::DeleteEnhMetaFile(file);
  // Stops the test before the indexing below could run past the list.
  ASSERT_EQ(back.polygons.size(), 3u);
  ASSERT_EQ(back.polygons[0].points.size(), 4u);
  EXPECT_EQ(back.polygons[0].points[2].x, 1000);
  EXPECT_EQ(back.polygons[0].points[2].y, 500);
  EXPECT_EQ(back.polygons[1].points[1].x, 1500) << "UVs beyond 1 land beyond the rectangle";
  // The square starts at 0.25 in both directions: 0.25 * 1000 = 250 and 0.25 * 500 = 125.
  EXPECT_EQ(back.polygons[2].points[0].x, 250);
  EXPECT_EQ(back.polygons[2].points[0].y, 125);
  // A pen at each change of colour (red, then a solid black one for the third record), then
  // the dotted outline.
  EXPECT_EQ(back.penColours, (std::vector<uint32_t>{0x0000FF, 0, 0x800040}));
  EXPECT_EQ(back.rectangles, 1);
  std::remove(path);
}

TEST(UVLayoutExport, CapitalWmfWritesAWindowsMetafile)
{
  const char *path = "uv_layout.WMF";
  ASSERT_TRUE(WriteUVLayoutMetafile(path, Layout(), 1000, 500, false));
  HMETAFILE file = ::GetMetaFileA(path);
  ASSERT_NE(file, nullptr) << "a Windows metafile";
  ReadBack back;
  HDC screen = ::GetDC(nullptr);
  // The enumeration is given a memory context, so the screen's own is not its target.
  HDC dc = ::CreateCompatibleDC(screen);
  ::EnumMetaFile(dc, file, WmfRecord, LPARAM(&back));
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  ::DeleteMetaFile(file);
  ASSERT_EQ(back.polygons.size(), 3u);
  EXPECT_EQ(back.polygons[0].points[1].x, 1000);
  // The triangle's last corner has v 1.0, hence 1.0 * 500.
  EXPECT_EQ(back.polygons[1].points[2].y, 500);
  EXPECT_EQ(back.rectangles, 0) << "no outline asked for";
  EXPECT_EQ(::GetEnhMetaFileA(path), nullptr) << "not an enhanced metafile";
  std::remove(path);
}
