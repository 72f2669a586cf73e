// The UV editor view without its window: the records it shows, the UV/window mapping,
// zoom and fit, the selection frame, hit tests, snapping and selection by rectangle. The
// window (shell/uveditor/) owns one, paints from it and feeds it the mouse.
#pragma once

#include "base/BTree/bTree.hpp"
#include "tools/uv/uvAffine.hpp"
#include "tools/uv/uvRecord.hpp"

#include <cstdint>
#include <memory>
#include <vector>

struct UVBox
{
  float umin = 0, vmin = 0, umax = 0, vmax = 0;
  bool operator==(const UVBox &) const = default;
};

// A window rectangle in pixels, right and bottom exclusive where it is a clip area.
struct UVRect
{
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const UVRect &) const = default;
};

// The frame hit codes (and the drag modes they start).
enum UVHit : int32_t
{
  UVHitOutside = 1,
  UVHitTopLeft = 2,
  UVHitTop = 3,
  UVHitTopRight = 4,
  UVHitRight = 5,
  UVHitBottomRight = 6,
  UVHitBottom = 7,
  UVHitBottomLeft = 8,
  UVHitLeft = 9,
  UVHitInside = 10
};

// The three outline colours of a colour mode (0x00BBGGRR).
struct UVColours
{
  uint32_t normal, selected, background;
};
UVColours UVViewColours(bool blackOnWhite);

// x rounded to the nearest integer (halves away from 0), clamped to the 32-bit range; NaN
// gives the smallest value.
int32_t UVRoundToInt(double x);

// The smallest zoom the view accepts; smaller requests are raised to it.
constexpr float UVMinZoom = 1e-4f;

class UVViewState
{
public:
  UVRecords records;
  UVRecords backgroundRecords;
  int32_t texW = 512, texH = 512;
  float offU = 0, offV = 0;
  float zoom = 1;
  UVBox selBox;
  bool zoomMode = false, blackOnWhite = false, autoSnap = false;
  // The window's client size.
  int32_t clientW = 0, clientH = 0;

  // round(W x zoom), round(H x zoom).
  int32_t Wz() const;
  int32_t Hz() const;
  // x = (u + offU) Wz, y = (v + offV) Hz, and back; the maps as affine matrices.
  UVPoint ToWindow(UVPoint p) const;
  void ToPixel(UVPoint p, int32_t &x, int32_t &y) const;
  UVPoint ToUV(float x, float y) const;
  UVAffine UVToWindow() const;
  UVAffine WindowToUV() const;

  // Replaces the records (ascending face order); with keepSelection the masks of the old
  // records move to the new records of the same face, new faces start unselected.
  void SetRecords(const UVRecords &list, bool keepSelection);
  // Bounding box of all vertices or of the selected ones; all zero when none.
  UVBox GetBounds(bool selectedOnly) const;
  // selBox from the selected vertices, then the frame-size rule.
  void UpdateSelBox();
  void SelectAll();
  // Records selected only in part lose their selection.
  void Break();
  bool AnyVertexSelected() const;
  bool AnyFaceFullySelected() const;

  void SetZoom(float z);
  void ZoomAt(float z, int32_t x, int32_t y);
  void FitBitmap();
  void ZoomToRect(float umin, float vmin, float umax, float vmax);
  void FitUVs(bool selectedOnly);
  // The offset step of one scroll line (0.1 / zoom) and of one page along each axis.
  float LineStep() const { return 0.1f / zoom; }
  float PageStepU() const;
  float PageStepV() const;

  // The window rectangle of the selection frame.
  UVRect FrameRect() const;
  bool HasFrame() const { return selBox.umax > selBox.umin || selBox.vmax > selBox.vmin; }
  // The 12 x 12 box of a handle (2-9).
  static UVRect HandleRect(const UVRect &frame, int32_t handle);
  // UVHitOutside, a handle or UVHitInside; the frame's rectangle in frame.
  int32_t HitTestFrame(int32_t x, int32_t y, UVRect *frame = nullptr) const;
  // The selected vertex (record x 4 + vertex) nearest the point within 4 pixels, or -1.
  int32_t FindVertexNear(int32_t x, int32_t y) const;
  // That vertex first, then every other selected vertex within squared UV distance 1e-10.
  bool PickVertexGroup(int32_t x, int32_t y, std::vector<int32_t> &refs) const;
  // The UV length of 16 window pixels across.
  float SnapRadius() const;
  // The vertex of any record (background ones too) nearest p strictly within radius; the
  // index of all such points is built on first use and kept until DropSnapIndex.
  bool FindSnapPoint(UVPoint p, float radius, UVPoint &found);
  void DropSnapIndex() { _snap.reset(); }
  bool HasSnapIndex() const { return _snap != nullptr; }

  // Selects by the window rectangle: a plain drag replaces the selection, Ctrl (noCtrl
  // false) adds, Shift intersects, Ctrl+Shift subtracts. Then UpdateSelBox.
  void SelectInRect(const UVRect &rect, bool noCtrl, bool shift);
  // Applies m to every selected vertex and updates the frame.
  void TransformSelected(const UVAffine &m);
  // Applies m to the listed vertices (record x 4 + vertex).
  void TransformVertices(const UVAffine &m, const std::vector<int32_t> &refs);
  // The map ApplyTransform uses: m itself, or m in texture pixels about selBox's centre.
  UVAffine EffectiveTransform(const UVAffine &m, bool aboutCentre) const;

private:
  void FrameSizeRule();

  struct SnapPoint
  {
    float u = 0, v = 0;
    bool operator<(const SnapPoint &o) const { return u < o.u || (u == o.u && v < o.v); }
  };
  std::unique_ptr<BTree<SnapPoint>> _snap;
};
