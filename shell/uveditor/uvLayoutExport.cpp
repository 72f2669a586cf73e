// The layout export's metafile.
#include "shell/uveditor/uvLayoutExport.hpp"

#include "classlib/windowsHeader.hpp"

// Plays ordinary GDI calls into a metafile device context, one polygon per record and then the
// optional dotted frame. Closing the context completes the file and returns a handle, which is
// deleted at once because that frees the handle and leaves the file on disk. Neighbouring polygons
// of one colour share a pen.
bool WriteUVLayoutMetafile(const char *path, const UVRecords &records, int32_t w, int32_t h, bool outline)
{
  bool wmf = UVExportIsWmf(path);
  HDC dc = wmf ? ::CreateMetaFileA(path) : ::CreateEnhMetaFileA(nullptr, path, nullptr, "Morphek2\0\0");
  if (!dc) return false;
  ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  HPEN pen = nullptr;
  // Matches the black stock pen selected above, so leading polygons of colour 0 need no pen.
  uint32_t current = 0;
  for (const UVExportPolygon &p : UVExportPolygons(records, w, h))
  {
    if (p.color != current)
    {
      ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
      // GDI must not delete a selected pen.
      if (pen) ::DeleteObject(pen);
      pen = ::CreatePen(PS_SOLID, 1, p.color);
      ::SelectObject(dc, pen);
      current = p.color;
    }
    POINT points[4];
    for (int32_t k = 0; k < p.count; ++k) points[k] = POINT{p.x[k], p.y[k]};
    ::Polygon(dc, points, p.count);
  }
  if (outline)
  {
    HPEN dotted = ::CreatePen(PS_DOT, 1, 0x800040);
    ::SelectObject(dc, dotted);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, 0, w, h);
    ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::DeleteObject(dotted);
  }
  ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  if (pen) ::DeleteObject(pen);
  if (wmf)
  {
    HMETAFILE file = ::CloseMetaFile(dc);
    if (!file) return false;
    ::DeleteMetaFile(file);
  }
  else
  {
    HENHMETAFILE file = ::CloseEnhMetaFile(dc);
    if (!file) return false;
    ::DeleteEnhMetaFile(file);
  }
  return true;
}
