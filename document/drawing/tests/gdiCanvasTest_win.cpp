// The canvas over a real device context draws the model into a memory bitmap: a cube's
// edges where the recording canvas puts them, a shaded sphere, and without GradientFill
// everything but the fills; the drawing context is a device context of the class library
// and draws through its handle, leaving it as it found it.
#include "document/drawing/modelDrawing.hpp"
// After the math headers, whose names the system headers define as macros.
#include "document/drawing/gdiCanvas.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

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
  explicit Bitmap(int width = Size)
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -Size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t *>(p);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, Size, WHITENESS);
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

void BuildSphere(ObjectData &level)
{
  const int slices = 24, stacks = 12;
  for (int i = 0; i <= stacks; ++i)
    for (int j = 0; j < slices; ++j)
    {
      const double pi = 3.14159265358979323846;
      double t = pi * i / stacks, p = 2 * pi * j / slices;
      Vector3P v(float(std::sin(t) * std::cos(p)), float(std::cos(t)), float(std::sin(t) * std::sin(p)));
      *level.NewPoint() = PointRecord(v);
      level.AddNormal(v); // outwards, one per point
    }
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j)
    {
      int a = i * slices + j, b = i * slices + (j + 1) % slices;
      AddQuad(level, a, b, b + slices, a + slices); // seen from outside under the views' flipped y
      FaceRecord &f = level.Face(level.NFaces() - 1);
      for (int k = 0; k < 4; ++k) f.vs[k].normal = f.vs[k].point;
    }
}

// A parallel view of the unit sphere, 60 pixels to the unit, centred at (cx, 100).
void SetSphereView(C3DC &dc, float cx = 100)
{
  G3dMatrix m;
  g3dMatrixZero(m);
  m(0, 0) = 60, m(3, 0) = cx, m(1, 1) = -60, m(3, 1) = 100, m(2, 2) = 1, m(3, 2) = 5, m(3, 3) = 1;
  dc.SetProjection(m);
  dc.SetClipToBitmap(Size, Size);
}

TEST(GdiCanvasTest, AShadedSphereIsFilledAndTheBackgroundStays)
{
  ObjectData level;
  BuildSphere(level);
  Bitmap bitmap;
  ProxyCache cache;
  {
    GdiCanvas canvas(bitmap.dc);
    C3DC dc(&canvas);
    SetSphereView(dc);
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
  ObjectData level;
  BuildCube(level);
  level.GetSelection()->SetPointWeight(0, 255);
  Bitmap bitmap;
  ProxyCache cache;
  {
    CDC::DisableGradientFillForTest(true);
    GdiCanvas canvas(bitmap.dc);
    C3DC dc(&canvas);
    SetView(dc);
    ModelDrawing(&cache).Draw(dc, level, 1.0f, 1.0f, 2);
    CDC::DisableGradientFillForTest(false);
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

// Writes the bitmap as a 32-bit BMP file beside the test program, for a person to look at.
bool WriteBmp(const Bitmap &bitmap, int width, const char *name)
{
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, n);
  file = file.substr(0, file.find_last_of("\\/") + 1) + name;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = -Size;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  info.biSizeImage = DWORD(width * Size * 4);
  BITMAPFILEHEADER head{};
  head.bfType = 0x4D42;
  head.bfOffBits = sizeof(head) + sizeof(info);
  head.bfSize = head.bfOffBits + info.biSizeImage;
  GdiFlush();
  // GDI leaves the fourth byte as it finds it; viewers read it as opacity.
  std::vector<uint32_t> pixels(bitmap.bits, bitmap.bits + width * Size);
  for (uint32_t &p : pixels) p |= 0xFF000000u;
  FILE *f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(&head, sizeof(head), 1, f) == 1 && std::fwrite(&info, sizeof(info), 1, f) == 1 &&
            std::fwrite(pixels.data(), info.biSizeImage, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

static_assert(std::is_base_of_v<CDC, C3DC>, "the drawing context is the class library's device context");

TEST(C3DCDeviceTest, AnAttachedContextDrawsOnItsHandleAndGivesItBackAsFound)
{
  ObjectData cube, sphere;
  BuildCube(cube);
  cube.GetSelection()->SetFaceFlag(0, 1);
  BuildSphere(sphere);
  RecordingCanvas recording;
  ProxyCache cache;
  {
    C3DC dc(&recording);
    SetView(dc);
    ModelDrawing(&cache).Draw(dc, cube, 1.0f, 1.0f, 0);
  }
  Bitmap bitmap;
  HGDIOBJ penBefore = GetCurrentObject(bitmap.dc, OBJ_PEN), brushBefore = GetCurrentObject(bitmap.dc, OBJ_BRUSH);
  {
    C3DC dc;
    dc.Attach(bitmap.dc);
    EXPECT_EQ(dc.GetSafeHdc(), bitmap.dc);
    SetView(dc);
    ModelDrawing(&cache).Draw(dc, cube, 1.0f, 1.0f, 0);
    // A second context that copies this one draws on the same handle.
    C3DC2 copy;
    copy.CopyFrom(dc);
    EXPECT_EQ(copy.GetSafeHdc(), bitmap.dc);
    copy.SelectPen({CanvasPen::Solid, 1, CanvasRgb(0, 0, 255)});
    copy.MoveTo3D(-1, 1.5f, -1);
    copy.LineTo3D(1, 1.5f, -1);
    copy.ForgetSaved();
  }
  EXPECT_EQ(GetCurrentObject(bitmap.dc, OBJ_PEN), penBefore) << "the pen selected before comes back";
  EXPECT_EQ(GetCurrentObject(bitmap.dc, OBJ_BRUSH), brushBefore) << "the brush selected before comes back";

  auto lines = recording.Of(CanvasOp::Line);
  ASSERT_GE(lines.size(), 12u);
  int red = 0;
  for (const CanvasOp &op : lines)
  {
    // Point markers cover the ends; the cube's edges run straight or at 45 degrees, so
    // their middle pixels are exact.
    int x = (op.points[0].x + op.points[1].x) / 2, y = (op.points[0].y + op.points[1].y) / 2;
    EXPECT_EQ(bitmap.At(x, y), op.pen.colour) << "middle of the line from " << op.points[0].x << "," << op.points[0].y;
    red += op.pen.colour == CanvasRgb(255, 0, 0);
  }
  EXPECT_EQ(red, 4) << "the selected face's four edges";
  // (-1, 1.5, -1) to (1, 1.5, -1) lies on y = 100 - 60 + 15 = 55 from x = 45 to 125.
  EXPECT_EQ(bitmap.At(60, 55), CanvasRgb(0, 0, 255)) << "the copy's line";
  EXPECT_EQ(bitmap.At(2, 2), White);
}

TEST(C3DCDeviceTest, ADetachedContextGivesTheHandleBackAndDrawsNoMore)
{
  Bitmap bitmap;
  HGDIOBJ penBefore = GetCurrentObject(bitmap.dc, OBJ_PEN);
  C3DC dc;
  dc.Attach(bitmap.dc);
  SetView(dc);
  dc.SelectPen({CanvasPen::Solid, 1, CanvasRgb(255, 0, 0)});
  EXPECT_NE(GetCurrentObject(bitmap.dc, OBJ_PEN), penBefore);
  CDC &device = dc;
  EXPECT_EQ(device.Detach(), bitmap.dc) << "through the class library's type too";
  EXPECT_EQ(dc.GetSafeHdc(), nullptr);
  EXPECT_EQ(dc.GetCanvas(), nullptr) << "its GDI canvas went with the handle";
  EXPECT_EQ(GetCurrentObject(bitmap.dc, OBJ_PEN), penBefore) << "the pen selected before comes back";
  dc.Attach(bitmap.dc);
  EXPECT_EQ(dc.GetSafeHdc(), bitmap.dc);
  ASSERT_NE(dc.GetCanvas(), nullptr) << "attached again";
  dc.MoveTo3D(-1, 1.5f, -1);
  dc.LineTo3D(1, 1.5f, -1);
  EXPECT_EQ(bitmap.At(60, 55), 0u) << "in the new canvas's black pen";
}

TEST(C3DCDeviceTest, AWireframeCubeAndAShadedSphereLeaveAPicture)
{
  ObjectData cube, sphere;
  BuildCube(cube);
  cube.GetSelection()->SetFaceFlag(0, 1);
  BuildSphere(sphere);
  ProxyCache cache;
  constexpr int Width = 2 * Size;
  // A DIB section twice as wide: the cube on the left, the sphere on the right.
  Bitmap bitmap(Width);
  {
    C3DC dc;
    dc.Attach(bitmap.dc);
    SetView(dc);
    dc.SetClipToBitmap(Width, Size);
    dc.SetCullMode(1);
    ModelDrawing(&cache).Draw(dc, cube, 1.0f, 1.0f, 0);
  }
  {
    C3DC dc;
    dc.Attach(bitmap.dc);
    SetSphereView(dc, Size + 100);
    dc.SetClipToBitmap(Width, Size);
    ModelDrawing(&cache).Draw(dc, sphere, 1.0f, 1.0f, 2);
  }
  EXPECT_TRUE(WriteBmp(bitmap, Width, "drawing_cube_and_sphere.bmp"));
  // The front face's bottom edge runs from (45, 155) to (125, 155), selected and red.
  EXPECT_EQ(bitmap.At(85, 155), CanvasRgb(255, 0, 0));
  EXPECT_EQ(bitmap.At(85, 120), White) << "no fill inside the wireframe";
  // The brightest red channel in a 9 x 9 box: outlines and vertices are black.
  auto brightest = [&](int cx, int cy) {
    uint32_t best = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) best = std::max(best, bitmap.At(x, y) & 0xFF);
    return best;
  };
  uint32_t centre = bitmap.At(Size + 100 + 5, 100 + 3);
  EXPECT_NE(centre, White);
  EXPECT_EQ(centre & 0xFF, (centre >> 8) & 0xFF) << "a grey sphere";
  EXPECT_GT(brightest(Size + 100, 100), brightest(Size + 100 + 50, 100) + 20) << "lit from the front: the rim is darker";
  EXPECT_EQ(bitmap.At(Size + 100, 170), White) << "below the sphere";
}
} // namespace
