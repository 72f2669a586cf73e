// The model drawing into a 1024 x 768 memory bitmap through the GDI canvas, timed under
// Wine against the plain loop drawing into the same bitmap through the same canvas. No
// Google Benchmark exists for the Windows build, so this small harness times each
// redraw with the performance counter and prints the medians and their ratios, with the
// plain loop's lines batched into one call beside them.
#include "bench/drawingFixture.hpp"
#include "document/drawing/modelDrawing.hpp"
#include "classlib/gdiObject.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using namespace DrawingFixture;

// A 32-bit bitmap selected into a memory device context; the context goes first, putting
// back what it displaced, then the bitmap.
struct MemoryBitmap
{
  CBitmap bitmap;
  CMemoryDC dc;
  MemoryBitmap()
  {
    bitmap.CreateDIBSection32(Width, Height, nullptr);
    dc.SelectObject(bitmap);
  }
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

// The plain loop's lines in one PolyPolyline call of two-point polylines (the same pixels:
// each leaves out its last one, as LineTo does), to see what batching would save.
class BatchingCanvas : public NullCanvas
{
public:
  std::vector<POINT> points;
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override
  {
    points.push_back({x0, y0});
    points.push_back({x1, y1});
  }
  void Flush(HDC dc)
  {
    std::vector<DWORD> counts(points.size() / 2, 2);
    PolyPolyline(dc, points.data(), counts.data(), DWORD(counts.size()));
    points.clear();
  }
};

void Run(int faces, int runs)
{
  ObjectData level;
  BuildSphere(level, faces);
  MemoryBitmap bitmap;
  C3DC dc;
  dc.Attach(bitmap.dc.GetSafeHdc());
  SetView(dc);
  ProxyCache cache;
  ModelDrawing drawing(&cache);
  std::vector<CanvasPoint> screen;
  double plain = MedianMs(bitmap, runs, [&] {
    dc.SelectPen(DrawPens::Black);
    PlainLoop(dc, level, *dc.GetCanvas(), screen);
  });
  BatchingCanvas batch;
  double batched = MedianMs(bitmap, runs, [&] {
    dc.SelectPen(DrawPens::Black);
    PlainLoop(dc, level, batch, screen);
    batch.Flush(bitmap.dc);
  });
  double wire = MedianMs(bitmap, runs, [&] { drawing.Draw(dc, level, 1.0f, 1.0f, 0); });
  double shaded = MedianMs(bitmap, runs, [&] { drawing.Draw(dc, level, 1.0f, 1.0f, 2); });
  std::printf("%7d faces: plain GDI loop %7.2f ms (batched in PolyPolyline %7.2f ms), wireframe %7.2f ms (%.2fx), "
              "shaded %7.2f ms (%.2fx)\n",
              level.NFaces(), plain, batched, wire, wire / plain, shaded, shaded / plain);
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
