// The UV editor view's state: mapping, zoom, the selection frame, hit tests and snapping.
#include "tools/uv/uvView.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Keeps the UV editor's records, selection masks, offset and zoom, and answers every question
// about where things lie in the window. Points map by adding the offset and multiplying by the
// zoomed texture size, and hit tests, fitting and rectangle selection rely on that one mapping.
// Selection changes alter the masks and then refresh selBox, from which the frame and its handles
// are derived. Changes to coordinates must also drop the snap index, which holds copies of the
// points and is rebuilt by the next FindSnapPoint.
UVColours UVViewColours(bool blackOnWhite)
{
  if (blackOnWhite) return {0x000000, 0x000080, 0x80FFFF};
  return {0xBEFFFF, 0x5050FF, 0xFF5050};
}

int32_t UVRoundToInt(double x)
{
  // Both tests are negated so that NaN, for which every comparison is false, leaves here and never
  // reaches lround.
  if (!(x > -2147483648.0)) return INT32_MIN;
  if (!(x < 2147483647.0)) return INT32_MAX;
  return int32_t(std::lround(x));
}

// The zoomed size is a whole number of pixels, and the mapping uses it instead of the zoom itself:
// 512 at zoom 0.3 is 153.6, so 154.
int32_t UVViewState::Wz() const { return UVRoundToInt(float(texW) * zoom); }
int32_t UVViewState::Hz() const { return UVRoundToInt(float(texH) * zoom); }

UVPoint UVViewState::ToWindow(UVPoint p) const { return {(p.u + offU) * float(Wz()), (p.v + offV) * float(Hz())}; }

void UVViewState::ToPixel(UVPoint p, int32_t &x, int32_t &y) const
{
  UVPoint w = ToWindow(p);
  x = UVRoundToInt(w.u);
  y = UVRoundToInt(w.v);
}

UVPoint UVViewState::ToUV(float x, float y) const { return {x / float(Wz()) - offU, y / float(Hz()) - offV}; }

UVAffine UVViewState::UVToWindow() const
{
  float w = float(Wz()), h = float(Hz());
  // The offset is added before scaling, so it appears here multiplied: (u + offU) w = u w + offU
  // w.
  return {w, 0, 0, h, offU * w, offV * h};
}

UVAffine UVViewState::WindowToUV() const
{
  float w = float(Wz()), h = float(Hz());
  // The inverse divides first and subtracts the offset afterwards, so the translation stays in UV
  // units.
  return {1 / w, 0, 0, 1 / h, -offU, -offV};
}

void UVViewState::SetRecords(const UVRecords &list, bool keepSelection)
{
  if (keepSelection)
  {
    // The masks are moved into a copy, so the old records stay readable until the merge is done.
    UVRecords fresh = list;
    size_t j = 0;
    // A merge of two lists in ascending face order: j only moves forward, so a list out of order
    // would lose masks. Masks that arrive in list are discarded.
    for (UVFaceRecord &r : fresh)
    {
      r.selMask = 0;
      while (j < records.size() && records[j].face < r.face) ++j;
      // The new vertex count trims the old mask: a fully selected quad (binary 1111) that became a
      // triangle keeps 0111.
      if (j < records.size() && records[j].face == r.face) r.selMask = records[j].selMask & r.FullMask();
    }
    records = std::move(fresh);
  }
  else
    records = list;
  UpdateSelBox();
  DropSnapIndex();
}

UVBox UVViewState::GetBounds(bool selectedOnly) const
{
  // The limits start inverted so that the first vertex replaces all four; met keeps them from
  // being returned when no vertex counted.
  float umin = FLT_MAX, vmin = FLT_MAX, umax = -FLT_MAX, vmax = -FLT_MAX;
  bool met = false;
  for (const UVFaceRecord &r : records)
    for (int32_t i = 0; i < r.n && i < 4; ++i)
    {
      if (selectedOnly && !r.IsVertexSelected(i)) continue;
      met = true;
      umin = std::min(umin, r.uv[i][0]);
      umax = std::max(umax, r.uv[i][0]);
      vmin = std::min(vmin, r.uv[i][1]);
      vmax = std::max(vmax, r.uv[i][1]);
    }
  if (!met) return {};
  return {umin, vmin, umax, vmax};
}

void UVViewState::UpdateSelBox()
{
  selBox = GetBounds(true);
  FrameSizeRule();
}

void UVViewState::FrameSizeRule()
{
  // Sizes are judged in window pixels, so the same selection can pass or fail the rule at another
  // zoom.
  float wide = (selBox.umax - selBox.umin) * float(Wz());
  float tall = (selBox.vmax - selBox.vmin) * float(Hz());
  if (wide < 2 && tall >= 2)
  {
    // Adds 2.5 pixels on each side, converted to UV, so a vertical line of vertices gets a frame 5
    // pixels wide that can be grabbed. When both sides are under 2 pixels nothing is widened, and
    // a single vertex keeps an empty box.
    float half = 5.0f / float(Wz()) / 2;
    selBox.umin -= half;
    selBox.umax += half;
  }
  else if (wide >= 2 && tall < 2)
  {
    float half = 5.0f / float(Hz()) / 2;
    selBox.vmin -= half;
    selBox.vmax += half;
  }
}

void UVViewState::SelectAll()
{
  for (UVFaceRecord &r : records) r.selMask = r.FullMask();
  UpdateSelBox();
}

void UVViewState::Break()
{
  for (UVFaceRecord &r : records)
    if (r.selMask != 0 && !r.IsFullySelected()) r.selMask = 0;
  UpdateSelBox();
}

bool UVViewState::AnyVertexSelected() const
{
  return std::any_of(records.begin(), records.end(), [](const UVFaceRecord &r) { return r.selMask != 0; });
}

bool UVViewState::AnyFaceFullySelected() const
{
  return std::any_of(records.begin(), records.end(), [](const UVFaceRecord &r) { return r.IsFullySelected(); });
}

void UVViewState::SetZoom(float z)
{
  // std::max would let a NaN through as its first argument, and the zoom would then spoil every
  // mapping.
  if (!std::isfinite(z)) return;
  zoom = std::max(z, UVMinZoom);
}

void UVViewState::ZoomAt(float z, int32_t x, int32_t y)
{
  // The UV point under (x, y) is taken before and after the zoom, and the offset absorbs the
  // difference so that it stays under the cursor. Going from 512 to 1024 pixels at x = 256 with
  // offset 0, 0.5 becomes 0.25; offU turns to -0.25 and 256 maps to 0.5 again.
  UVPoint before = ToUV(float(x), float(y));
  SetZoom(z);
  UVPoint after = ToUV(float(x), float(y));
  offU += after.u - before.u;
  offV += after.v - before.v;
}

namespace
{
void CentreOn(UVViewState &view, float umin, float vmin, float umax, float vmax)
{
  // ToUV depends on the current zoom, so callers set the zoom first and centre afterwards.
  UVPoint centre = view.ToUV(float(view.clientW / 2), float(view.clientH / 2));
  view.offU += centre.u - (umin + umax) / 2;
  view.offV += centre.v - (vmin + vmax) / 2;
}
} // namespace

void UVViewState::FitBitmap()
{
  offU = offV = 0;
  // The smaller ratio makes the whole bitmap fit: a 512 x 512 texture in an 800 x 600 client takes
  // 600 / 512, not 800 / 512.
  SetZoom(std::min(float(clientW) / float(texW), float(clientH) / float(texH)));
  CentreOn(*this, 0, 0, 1, 1);
}

void UVViewState::ZoomToRect(float umin, float vmin, float umax, float vmax)
{
  offU = -umin;
  offV = -vmin;
  // A flat side divides by zero and gives infinity, which the choice below passes over.
  float zu = float(clientW) / ((umax - umin) * float(texW));
  float zv = float(clientH) / ((vmax - vmin) * float(texH));
  // A rectangle flat in one direction is fitted by the other.
  float z = std::isfinite(zu) && std::isfinite(zv) ? std::min(zu, zv) : std::isfinite(zu) ? zu : zv;
  // With both sides flat there is no usable zoom: the old one stays and the rectangle is only
  // centred.
  if (std::isfinite(z) && z > 0) SetZoom(z);
  CentreOn(*this, umin, vmin, umax, vmax);
}

void UVViewState::FitUVs(bool selectedOnly)
{
  UVBox box = GetBounds(selectedOnly);
  // No vertices, or all of them at one point, leave nothing to fit, so the whole bitmap is shown.
  if (box.umax <= box.umin && box.vmin >= box.vmax)
  {
    FitBitmap();
    return;
  }
  // A margin of 5% of the box on each side keeps the outermost vertices off the window's edge.
  float gu = (box.umax - box.umin) * 0.05f, gv = (box.vmax - box.vmin) * 0.05f;
  ZoomToRect(box.umin - gu, box.vmin - gv, box.umax + gu, box.vmax + gv);
}

float UVViewState::PageStepU() const { return float(clientW) / float(Wz()); }
float UVViewState::PageStepV() const { return float(clientH) / float(Hz()); }

UVRect UVViewState::FrameRect() const
{
  UVRect r;
  ToPixel({selBox.umin, selBox.vmin}, r.left, r.top);
  ToPixel({selBox.umax, selBox.vmax}, r.right, r.bottom);
  return r;
}

UVRect UVViewState::HandleRect(const UVRect &frame, int32_t handle)
{
  static const int8_t place[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  // Handle codes start at 2, so handle must be 2 to 9 to stay inside the table.
  int32_t hx = place[handle - 2][0], hy = place[handle - 2][1];
  int32_t x = hx < 0 ? frame.left : hx == 0 ? (frame.left + frame.right) / 2 : frame.right;
  int32_t y = hy < 0 ? frame.top : hy == 0 ? (frame.top + frame.bottom) / 2 : frame.bottom;
  // The 12-pixel box is pushed outward to touch the frame from outside: for hx = -1 it spans x -
  // 12 to x, for 1 it spans x to x + 12, and for 0 it is centred on x.
  int32_t left = x + hx * 6 - 6, top = y + hy * 6 - 6;
  return {left, top, left + 12, top + 12};
}

int32_t UVViewState::HitTestFrame(int32_t x, int32_t y, UVRect *frame) const
{
  UVRect f = FrameRect();
  if (frame) *frame = f;
  // An empty box has no frame, so its handles can't be hit either.
  if (selBox.umax <= selBox.umin && selBox.vmax <= selBox.vmin) return UVHitOutside;
  // Handles go before the inside test, and where they overlap on a small frame the lowest code
  // wins.
  for (int32_t handle = UVHitTopLeft; handle <= UVHitLeft; ++handle)
    if (HandleRect(f, handle).Contains(x, y)) return handle;
  return f.Contains(x, y) ? UVHitInside : UVHitOutside;
}

int32_t UVViewState::FindVertexNear(int32_t x, int32_t y) const
{
  // The search square is taken to UV once, so vertices are compared without mapping each to the
  // window.
  UVPoint lo = ToUV(float(x - 4), float(y - 4)), hi = ToUV(float(x + 4), float(y + 4));
  UVPoint centre = ToUV(float(x), float(y));
  int32_t best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < records.size(); ++i)
  {
    const UVFaceRecord &r = records[i];
    for (int32_t k = 0; k < r.n && k < 4; ++k)
    {
      if (!r.IsVertexSelected(k)) continue;
      float u = r.uv[k][0], v = r.uv[k][1];
      if (u < lo.u || u >= hi.u || v < lo.v || v >= hi.v) continue;
      float du = u - centre.u, dv = v - centre.v;
      float distance = du * du + dv * dv;
      // Distance is measured in UV units; on a tie the earlier vertex stays.
      if (best < 0 || distance < bestDistance)
      {
        // One number holds both indices: record 3, vertex 2 is 14, read back with / 4 and % 4. It
        // is valid only while the record order stands.
        best = int32_t(i) * 4 + k;
        bestDistance = distance;
      }
    }
  }
  return best;
}

bool UVViewState::PickVertexGroup(int32_t x, int32_t y, std::vector<int32_t> &refs) const
{
  refs.clear();
  int32_t first = FindVertexNear(x, y);
  if (first < 0) return false;
  refs.push_back(first);
  const float *p = records[size_t(first / 4)].uv[first % 4];
  for (size_t i = 0; i < records.size(); ++i)
  {
    const UVFaceRecord &r = records[i];
    for (int32_t k = 0; k < r.n && k < 4; ++k)
    {
      int32_t ref = int32_t(i) * 4 + k;
      if (ref == first || !r.IsVertexSelected(k)) continue;
      float du = r.uv[k][0] - p[0], dv = r.uv[k][1] - p[1];
      // 1e-10 is a squared distance, so vertices within 0.00001 UV count as the same corner. This
      // gathers the copies that neighbouring faces hold of a shared corner.
      if (du * du + dv * dv <= 1e-10f) refs.push_back(ref);
    }
  }
  return true;
}

float UVViewState::SnapRadius() const { return 16.0f / float(Wz()); }

bool UVViewState::FindSnapPoint(UVPoint p, float radius, UVPoint &found)
{
  if (!_snap)
  {
    _snap = std::make_unique<BTree<SnapPoint>>();
    // The index copies the coordinates of both lists, so code that changes either one directly
    // must call DropSnapIndex.
    for (const UVRecords *list : {&records, &backgroundRecords})
      for (const UVFaceRecord &r : *list)
        for (int32_t k = 0; k < r.n && k < 4; ++k) _snap->Insert({r.uv[k][0], r.uv[k][1]});
  }
  found = p;
  BTreeIterator<SnapPoint> walk(*_snap);
  // Points are ordered by u, then v, so the walk starts at the left edge of the search circle. A
  // point exactly on that edge with a smaller v may be skipped, but it lies at least radius away
  // and would not qualify.
  walk.Seek({p.u - radius, p.v});
  bool met = false;
  double best = radius;
  while (const SnapPoint *q = walk.Next())
  {
    // With u ascending, no later point can be within reach.
    if (q->u > p.u + radius) break;
    double du = double(q->u) - p.u, dv = double(q->v) - p.v;
    double distance = std::sqrt(du * du + dv * dv);
    if (distance < best)
    {
      best = distance;
      found = {q->u, q->v};
      met = true;
    }
  }
  return met;
}

void UVViewState::SelectInRect(const UVRect &rect, bool noCtrl, bool shift)
{
  // One pass: the masks and the box of the vertices selected afterwards; the window point
  // is ToPixel's, with the scale taken once.
  float w = float(Wz()), h = float(Hz());
  float umin = FLT_MAX, vmin = FLT_MAX, umax = -FLT_MAX, vmax = -FLT_MAX;
  bool met = false;
  for (UVFaceRecord &r : records)
  {
    uint32_t mask = r.selMask;
    int32_t n = std::min(r.n, 4);
    for (int32_t k = 0; k < n; ++k)
    {
      float u = r.uv[k][0], v = r.uv[k][1];
      int32_t x = UVRoundToInt((u + offU) * w), y = UVRoundToInt((v + offV) * h);
      uint32_t bit = 1u << k;
      // Take mask 0011 with vertices 1 and 2 inside the rectangle: a plain drag gives 0110, Ctrl
      // 0111, Shift 0010 and Ctrl+Shift 0001.
      if (rect.Contains(x, y))
      {
        if (!shift)
          mask |= bit;
        else if (!noCtrl)
          mask &= ~bit;
      }
      else if (noCtrl)
        mask &= ~bit;
      if (mask & bit)
      {
        met = true;
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
      }
    }
    r.selMask = mask;
  }
  selBox = met ? UVBox{umin, vmin, umax, vmax} : UVBox{};
  // The box was gathered in the loop, so only the size rule of UpdateSelBox remains. No coordinate
  // moved, so the snap index stays valid.
  FrameSizeRule();
}

void UVViewState::TransformSelected(const UVAffine &m)
{
  for (UVFaceRecord &r : records)
    for (int32_t k = 0; k < r.n && k < 4; ++k)
      if (r.IsVertexSelected(k))
      {
        UVPoint q = m.Apply({r.uv[k][0], r.uv[k][1]});
        r.uv[k][0] = q.u;
        r.uv[k][1] = q.v;
      }
  // The frame is measured only after all vertices have moved, and the index still holds the old
  // positions.
  UpdateSelBox();
  DropSnapIndex();
}

void UVViewState::TransformVertices(const UVAffine &m, const std::vector<int32_t> &refs)
{
  for (int32_t ref : refs)
  {
    // Refs must come from the current records, as those of PickVertexGroup do; the masks aren't
    // consulted here. A ref listed twice would be transformed twice.
    float *p = records[size_t(ref / 4)].uv[ref % 4];
    UVPoint q = m.Apply({p[0], p[1]});
    p[0] = q.u;
    p[1] = q.v;
  }
  UpdateSelBox();
  DropSnapIndex();
}

UVAffine UVViewState::EffectiveTransform(const UVAffine &m, bool aboutCentre) const
{
  if (!aboutCentre) return m;
  // The size rule widens selBox equally on both sides, so its centre is still that of the selected
  // vertices.
  UVPoint c{(selBox.umin + selBox.umax) / 2, (selBox.vmin + selBox.vmax) / 2};
  return AboutCentreInPixels(m, c, texW, texH);
}
