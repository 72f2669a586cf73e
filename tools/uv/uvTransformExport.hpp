// The maths of the UV editor's dialogs: the manual transform about one of ten centres, and
// the layout export's size and polygons.
#pragma once

#include "tools/uv/uvView.hpp"

#include <cstdint>
#include <string>
#include <vector>

// What the manual-transform dialog hands over.
struct UVManualTransform
{
  enum Operation : int32_t
  {
    Offset = 0,
    Rotation = 1,
    Scale = 2
  };
  int32_t operation = Offset;
  float u = 0, v = 0;
  // Degrees.
  float angle = 0;
  // 0 centre, 1 left-top, 2 top, 3 right-top, 4 right, 5 right-bottom, 6 bottom,
  // 7 left-bottom, 8 left, 9 the typed centre.
  int32_t centre = 0;
  float centreU = 0, centreV = 0;
  // 0 UV units, 1 texture pixels.
  int32_t units = 0;
};

// The centre chosen by index from the box of the selected vertices.
UVPoint UVTransformCentre(const UVManualTransform &t, const UVBox &box);
// translate(-c) x T x translate(c) for the operation (in pixel units offsets are divided by
// the texture's size and rotations happen in texture pixels); false for an unknown operation.
bool UVManualTransformMatrix(const UVManualTransform &t, const UVBox &box, int32_t texW, int32_t texH, UVAffine &out);

// The export's settings, kept for the program's run.
struct UVExportSettings
{
  bool keepAspect = false;
  bool addOutline = false;
  bool specifyDimensions = false;
  uint32_t width = 2048, height = 2048;
};
// 2048 x 2048; with Keep aspect the background's size; typed dimensions win.
void UVExportSize(const UVExportSettings &s, int32_t texW, int32_t texH, int32_t &w, int32_t &h);
// The linked edit: height = round(width / aspect), width = round(aspect x height).
uint32_t UVHeightForWidth(uint32_t width, double aspect);
uint32_t UVWidthForHeight(uint32_t height, double aspect);
// True for a name whose extension is ".wmf" without case (a Windows metafile).
bool UVExportIsWmf(const char *fileName);

// One polygon of the export: points (round(w u), round(h v)) and its outline colour.
struct UVExportPolygon
{
  uint32_t color = 0;
  int32_t count = 0;
  int32_t x[4] = {}, y[4] = {};
};
std::vector<UVExportPolygon> UVExportPolygons(const UVRecords &records, int32_t w, int32_t h);
