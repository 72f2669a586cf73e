// The canvas over a real device context draws the model into a memory bitmap: a cube's
// edges where the recording canvas puts them, a shaded sphere, and without GradientFill
// everything but the fills.
#include "document/drawing/gdiCanvas.hpp"
#include "document/drawing/modelDrawing.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>

namespace
{
constexpr int Size = 200;
constexpr uint32_t White = 0xFFFFFF;

class Bitmap
{
public:
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t *bits = nullptr;
  Bitmap()
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = Size;
    info.bmiHeader.biHeight = -Size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t *>(p);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, Size, Size, WHITENESS);
  }
  ~Bitmap()
  {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  uint32_t At(int x, int y) const { return uint32_t(::GetPixel(dc, x, y)) & 0xFFFFFF; }
};

void AddQuad(ObjectData &level, int a, int b, int c, int d)
{
  FaceRecord &f = level.Face(level.NewFace());
  f.n = 4;
  f.vs[0].point = a, f.vs[1].point = b, f.vs[2].point = c, f.vs[3].point = d;
}

void BuildCube(ObjectData &level)
{
  for (int i = 0; i < 8; ++i) *level.NewPoint() = PointRecord(Vector3P(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f));
  AddQuad(level, 0, 2, 3, 1); // z = -1, facing the viewer
  AddQuad(level, 4, 5, 7, 6);
  AddQuad(level, 0, 1, 5, 4);
  AddQuad(level, 2, 6, 7, 3);
  AddQuad(level, 0, 4, 6, 2);
  AddQuad(level, 1, 3, 7, 5);
}

// An oblique parallel view: the cube spans about 100 pixels around the centre.
void SetView(C3DC &dc)
{
  G3dMatrix m;
  g3dMatrixZero(m);
  m(0, 0) = 40, m(2, 0) = 15, m(3, 0) = 100;
  m(1, 1) = -40, m(2, 1) = -15, m(3, 1) = 100;
  m(2, 2) = 1, m(3, 2) = 5;
  m(3, 3) = 1;
  dc.SetProjection(m);
  dc.SetClipToBitmap(Size, Size);
}

TEST(GdiCanvasTest, ACubesEdgesLieWhereTheRecordingCanvasPutsThem)
{
  ObjectData level;
  BuildCube(level);
  RecordingCanvas recording;
  ProxyCache cache;
  {
    C3DC dc(&recording);
    SetView(dc);
    ModelDrawing(&cache).Draw(dc, level, 1.0f, 1.0f, 0);
  }
  Bitmap bitmap;
  {
    GdiCanvas canvas(bitmap.dc);
    C3DC dc(&canvas);
    SetView(dc);
    ModelDrawing(&cache).Draw(dc, level, 1.0f, 1.0f, 0);
  }
  auto lines = recording.Of(CanvasOp::Line);
  ASSERT_GE(lines.size(), 12u);
  for (const CanvasOp &op : lines)
    EXPECT_EQ(bitmap.At(op.points[0].x, op.points[0].y), op.pen.colour)
        << "line from " << op.points[0].x << "," << op.points[0].y;
  EXPECT_EQ(bitmap.At(2, 2), White);
  EXPECT_EQ(bitmap.At(100 - 15, 100 + 15), White) << "inside the front face, no fill in wireframe";
}

TEST(GdiCanvasTest, AShadedSphereIsFilledAndTheBackgroundStays)
{
  ObjectData level;
  const int slices = 24, stacks = 12;
  for (int i = 0; i <= stacks; ++i)
    for (int j = 0; j < slices; ++j)
    {
      const double pi = 3.14159265358979323846;
      double t = pi * i / stacks, p = 2 * pi * j / slices;
      *level.NewPoint() = PointRecord(Vector3P(float(std::sin(t) * std::cos(p)), float(std::cos(t)), float(std::sin(t) * std::sin(p))));
    }
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j)
    {
      int a = i * slices + j, b = i * slices + (j + 1) % slices;
      AddQuad(level, a, a + slices, b + slices, b);
    }
  Bitmap bitmap;
  ProxyCache cache;
  {
    GdiCanvas canvas(bitmap.dc);
    C3DC dc(&canvas);
    G3dMatrix m;
    g3dMatrixZero(m);
    m(0, 0) = 60, m(3, 0) = 100, m(1, 1) = -60, m(3, 1) = 100, m(2, 2) = 1, m(3, 2) = 5, m(3, 3) = 1;
    dc.SetProjection(m);
    dc.SetClipToBitmap(Size, Size);
    ModelDrawing(&cache).Draw(dc, level, 1.0f, 1.0f, 1);
  }
  uint32_t centre = bitmap.At(100, 100);
  EXPECT_NE(centre, White);
  EXPECT_NE(centre, 0u);
  EXPECT_EQ(bitmap.At(100, 100) & 0xFF, (centre >> 8) & 0xFF) << "a grey face colour";
  EXPECT_EQ(bitmap.At(5, 5), White);
  EXPECT_EQ(bitmap.At(100, 170), White) << "below the sphere";
  EXPECT_NE(bitmap.At(100, 150), White) << "inside the sphere's outline";
}

TEST(GdiCanvasTest, WithoutGradientFillTheFacesStayEmptyAndTheRestIsDrawn)
{
  ASSERT_EQ(GdiCanvas::LookUpGradientFill("vxNoSuchModule.dll"), nullptr);
  ObjectData level;
  BuildCube(level);
  level.GetSelection()->SetPointWeight(0, 255);
  Bitmap bitmap;
  ProxyCache cache;
  {
    GdiCanvas canvas(bitmap.dc, GdiCanvas::LookUpGradientFill("vxNoSuchModule.dll"));
    C3DC dc(&canvas);
    SetView(dc);
    ModelDrawing(&cache).Draw(dc, level, 1.0f, 1.0f, 2);
  }
  // Point 0 (-1, -1, -1) lies at (100 - 40 - 15, 100 + 40 + 15).
  EXPECT_NE(bitmap.At(45, 155), White) << "the outline and the selected point's marker";
  EXPECT_EQ(bitmap.At(100 - 15, 100 + 15), White) << "the front face is not filled";

  Bitmap filled;
  {
    GdiCanvas canvas(filled.dc);
    C3DC dc(&canvas);
    SetView(dc);
    ModelDrawing(&cache).Draw(dc, level, 1.0f, 1.0f, 2);
  }
  EXPECT_NE(filled.At(100 - 15, 100 + 15), White) << "with GradientFill the face is filled";
}
} // namespace
