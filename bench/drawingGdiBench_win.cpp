// The model drawing into a 1024 x 768 memory bitmap through the GDI canvas, timed under
// Wine against the plain loop drawing into the same bitmap through the same canvas. No
// Google Benchmark exists for the Windows build, so this small harness times each
// redraw with the performance counter and prints the medians and their ratios.
#include "bench/drawingFixture.hpp"
#include "document/drawing/gdiCanvas.hpp"
#include "document/drawing/modelDrawing.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using namespace DrawingFixture;

// A 32-bit top-down bitmap selected into a memory device context.
class MemoryBitmap
{
public:
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  MemoryBitmap()
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~MemoryBitmap()
  {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  MemoryBitmap(const MemoryBitmap &) = delete;
  MemoryBitmap &operator=(const MemoryBitmap &) = delete;
  void Clear() const { PatBlt(dc, 0, 0, Width, Height, WHITENESS); }
};

double Now()
{
  static const double unit = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 / double(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * unit;
}

// The median of `runs` redraws in milliseconds; the bitmap is cleared before each, outside
// the time.
double MedianMs(const MemoryBitmap &bitmap, int runs, const std::function<void()> &redraw)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i)
  {
    bitmap.Clear();
    double t0 = Now();
    redraw();
    GdiFlush();
    times.push_back(Now() - t0);
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[size_t(runs / 2)];
}

void Run(int faces, int runs)
{
  ObjectData level;
  BuildSphere(level, faces);
  MemoryBitmap bitmap;
  C3DC dc;
  dc.Attach(bitmap.dc);
  SetView(dc);
  ProxyCache cache;
  ModelDrawing drawing(&cache);
  std::vector<CanvasPoint> screen;
  double plain = MedianMs(bitmap, runs, [&] {
    dc.SelectPen(DrawPens::Black);
    PlainLoop(dc, level, *dc.GetCanvas(), screen);
  });
  double wire = MedianMs(bitmap, runs, [&] { drawing.Draw(dc, level, 1.0f, 1.0f, 0); });
  double shaded = MedianMs(bitmap, runs, [&] { drawing.Draw(dc, level, 1.0f, 1.0f, 2); });
  std::printf("%7d faces: plain GDI loop %8.2f ms, wireframe %8.2f ms (%.2fx), shaded %8.2f ms (%.2fx), %d runs\n",
              level.NFaces(), plain, wire, wire / plain, shaded, shaded / plain, runs);
}
} // namespace

int main(int argc, char **argv)
{
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::printf("Model drawing into a %dx%d memory bitmap through GDI, median of %d redraws\n", Width, Height, runs);
  Run(10000, runs);
  Run(100000, runs);
  return 0;
}
