// The UV editor view's window: painting, XOR feedback, scrolling, cursors and the mouse
// messages handed to UVMouse.
#include "shell/uveditor/uvEditorView.hpp"

#include "classlib/testSeams.hpp"
#include "tools/uv/uvPaint.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

namespace
{
// Tested before each row of tiles, so a row once begun is finished even if it runs past the limit.
// The polygons are drawn in either case.
constexpr DWORD RowTimeLimitMs = 500;

// Painting and drag feedback both convert through here, which keeps the XOR lines aligned with the
// painted polygons.
POINT Point(const UVViewState &view, float u, float v)
{
  int32_t x, y;
  view.ToPixel({u, v}, x, y);
  return POINT{x, y};
}
} // namespace

UVEditorView::~UVEditorView()
{
  // WM_DESTROY normally frees the picture and clears the handle, so this catches only one that is
  // still held, and it is not deleted twice.
  if (_bitmap) ::DeleteObject(_bitmap);
}

BOOL UVEditorView::Create(CWnd *parent, IUVEditorViewEvent *event, UINT id)
{
  // The pointer is kept, not owned: it must stay valid while the view can report. Null is allowed
  // and turns reporting off.
  _event = event;
  _state.offU = _state.offV = 0;
  _state.zoom = 1;
  // Without CS_DBLCLKS the window would get a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK.
  // The class has no background brush because Paint covers the area itself.
  const char *cls = RegisterWndClass(CS_DBLCLKS, nullptr, nullptr);
  RECT rect{0, 0, 100, 100};
  if (!CreateEx(WS_EX_STATICEDGE, cls, "", WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  InstallDefaultPicture();
  return TRUE;
}

void UVEditorView::Invalidate()
{
  // The check matters: InvalidateRect with a null window makes Windows repaint every window on the
  // desktop. It also lets the setters run before Create.
  if (_hWnd) ::InvalidateRect(_hWnd, nullptr, FALSE);
}

void UVEditorView::InstallDefaultPicture()
{
  if (_bitmap) ::DeleteObject(_bitmap);
  _bitmap = nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = UVDefaultPictureSize;
  // A negative height makes the bitmap top-down, so row y starts at y * UVDefaultPictureSize in
  // the fill loop below.
  info.bmiHeader.biHeight = -UVDefaultPictureSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  _bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (_bitmap && bits)
  {
    auto *pixel = static_cast<uint32_t *>(bits);
    for (int32_t y = 0; y < UVDefaultPictureSize; ++y)
      for (int32_t x = 0; x < UVDefaultPictureSize; ++x)
      {
        uint32_t g = UVDefaultPictureGrey(x, y);
        // The same grey goes into all three colour bytes: 0x40 becomes 0x00404040.
        pixel[y * UVDefaultPictureSize + x] = g | g << 8 | g << 16;
      }
  }
  _state.texW = _state.texH = UVDefaultPictureSize;
  Invalidate();
}

void UVEditorView::SetRecords(const UVRecords &list, bool keepSelection)
{
  _state.SetRecords(list, keepSelection);
  Invalidate();
}

void UVEditorView::SetBackgroundRecords(const UVRecords &list)
{
  _state.backgroundRecords = list;
  // The list is assigned directly here, so the snap index has to be dropped by hand.
  _state.DropSnapIndex();
  Invalidate();
}

void UVEditorView::SetBackground(const BITMAPINFO *header, const void *bits)
{
  // The height is negative for a top-down picture; its size is what counts, so -256 means 256
  // rows. The sign stays in the header for SetDIBits to interpret.
  int32_t w = header->bmiHeader.biWidth, h = std::abs(header->bmiHeader.biHeight);
  if (w <= 0 || h <= 0) return;
  HDC windowDC = ::GetDC(_hWnd);
  // Made from the window's DC, since a fresh memory DC would yield a monochrome bitmap.
  HBITMAP bitmap = ::CreateCompatibleBitmap(windowDC, w, h);
  if (bitmap) ::SetDIBits(windowDC, bitmap, 0, UINT(h), bits, header, DIB_RGB_COLORS);
  ::ReleaseDC(_hWnd, windowDC);
  if (!bitmap) return;
  // The old picture goes only once the new bitmap exists, so a failed creation leaves both the
  // picture and its size as they were.
  if (_bitmap) ::DeleteObject(_bitmap);
  _bitmap = bitmap;
  _state.texW = w;
  _state.texH = h;
  Invalidate();
}

void UVEditorView::ClearBackground() { InstallDefaultPicture(); }

void UVEditorView::SetBlackOnWhite(bool on)
{
  _state.blackOnWhite = on;
  Invalidate();
}

void UVEditorView::SelectAll()
{
  _state.SelectAll();
  Invalidate();
}

void UVEditorView::Break()
{
  _state.Break();
  Invalidate();
  if (_event) _event->OnSelectionChanged();
}

void UVEditorView::ZoomAt(float zoom, int32_t x, int32_t y)
{
  _state.ZoomAt(zoom, x, y);
  Invalidate();
}

void UVEditorView::FitBitmap()
{
  _state.FitBitmap();
  Invalidate();
}

void UVEditorView::FitUVs(bool selectedOnly)
{
  _state.FitUVs(selectedOnly);
  Invalidate();
}

void UVEditorView::ZoomToRect(float umin, float vmin, float umax, float vmax)
{
  _state.ZoomToRect(umin, vmin, umax, vmax);
  Invalidate();
}

void UVEditorView::SetZoomMode(bool on)
{
  _state.zoomMode = on;
  POINT at;
  ::GetCursorPos(&at);
  ::ScreenToClient(_hWnd, &at);
  RECT client;
  ::GetClientRect(_hWnd, &client);
  // Set at once because WM_SETCURSOR does not come until the mouse moves. When the mode is
  // switched off, the old shape stays until then.
  if (on && ::PtInRect(&client, at)) ::SetCursor(_zoomCursor ? _zoomCursor : ::LoadCursor(nullptr, IDC_CROSS));
}

void UVEditorView::SetCursors(HCURSOR zoom, HCURSOR vertex, HCURSOR rotate)
{
  // The view never destroys these handles, so whoever passes them must keep them alive while they
  // are in use.
  _zoomCursor = zoom;
  _vertexCursor = vertex;
  _rotateCursor = rotate;
}

void UVEditorView::ApplyTransform(const UVAffine &m, bool aboutCentre, bool preview)
{
  UVAffine effective = _state.EffectiveTransform(m, aboutCentre);
  // CollectFeedback takes its matrix from the mouse object, so the preview has to be placed there
  // first.
  _mouse.dragTransform = effective;
  // The repaint wipes an earlier preview, and UpdateWindow completes it at once; otherwise the
  // pending paint would cover the new lines.
  if (preview)
  {
    ::InvalidateRect(_hWnd, nullptr, FALSE);
    ::UpdateWindow(_hWnd);
    int32_t mode = _mouse.mode;
    // Outside a drag the mode would make CollectFeedback return nothing, so a drag mode is
    // borrowed and then put back.
    _mouse.mode = UVDragRotate;  // the transformed selection without handles
    std::vector<Segment> segments;
    CollectFeedback(segments);
    _mouse.mode = mode;
    // These segments are not recorded in _feedback, so EraseFeedback knows nothing of them; the
    // next full repaint removes them.
    DrawSegments(segments);
    return;
  }
  _state.TransformSelected(effective);
  Invalidate();
  if (_event) _event->OnRecordsEdited(_state.records);
}

void UVEditorView::MirrorHorizontal() { ApplyTransform(UVAffine::Scale(-1, 1), true, false); }
void UVEditorView::MirrorVertical() { ApplyTransform(UVAffine::Scale(1, -1), true, false); }

// The caller must have the stock DC pen and a null brush selected: the colour set here applies
// only to that pen, and another brush would fill the boxes.
void UVEditorView::DrawHandles(HDC dc, const UVRect &frame, COLORREF colour) const
{
  ::SetDCPenColor(dc, colour);
  for (int32_t h = UVHitTopLeft; h <= UVHitLeft; ++h)
  {
    // Rectangle leaves out its right and bottom edge, so the last pixel drawn is at right - 4, the
    // same box CollectFeedback outlines.
    UVRect r = UVViewState::HandleRect(frame, h);
    ::Rectangle(dc, r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
  }
}

void UVEditorView::Paint(HDC dc, const RECT &clipRect)
{
  UVRect clip{clipRect.left, clipRect.top, clipRect.right, clipRect.bottom};
  int32_t wz = _state.Wz(), hz = _state.Hz();
  // At a tile size of zero there is nothing to draw or step by.
  if (wz == 0 || hz == 0) return;
  DWORD start = GTimerClock->GetTickCount();
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = ::SelectObject(memory, _bitmap);
  ::SetStretchBltMode(dc, UVUseHalftone(_state) ? HALFTONE : COLORONCOLOR);
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  ::SetBkColor(dc, RGB(0, 0, 0));
  // The gaps between the dots are filled with the black background colour set above, so the tile
  // borders show on light and dark pictures alike.
  HPEN dotted = ::CreatePen(PS_DOT, 1, RGB(255, 255, 255));
  HGDIOBJ oldPen = ::SelectObject(dc, dotted);
  for (const std::vector<UVTilePart> &row : UVTileRows(_state, clip))
  {
    // The unsigned difference holds when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512 ms,
    // which ends the loop.
    if (GTimerClock->GetTickCount() - start >= RowTimeLimitMs) break;
    // Each tile gets only its bottom and right border; the other two sides come from its
    // neighbours. A 100 x 100 tile at 0,0 is lined from (0,99) to (99,99) and up to (99,0).
    for (const UVTilePart &t : row)
    {
      ::StretchBlt(dc, t.dest.left, t.dest.top, t.dest.right - t.dest.left, t.dest.bottom - t.dest.top, memory,
                   t.source.left, t.source.top, t.source.right - t.source.left, t.source.bottom - t.source.top, SRCCOPY);
      ::MoveToEx(dc, t.tileX, t.tileY + hz - 1, nullptr);
      ::LineTo(dc, t.tileX + wz - 1, t.tileY + hz - 1);
      ::LineTo(dc, t.tileX + wz - 1, t.tileY);
    }
  }
  ::SelectObject(memory, oldBitmap);
  ::DeleteDC(memory);

  UVColours colours = UVViewColours(_state.blackOnWhite);
  ::SelectObject(dc, ::GetStockObject(DC_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  // Skips records that do not touch the clip rectangle and caps the corners at four, the size of
  // the point array.
  auto polygon = [&](const UVFaceRecord &r, COLORREF colour) {
    if (!UVPolygonTouches(_state, r, clip)) return;
    POINT points[4];
    int32_t n = std::min(r.n, 4);
    for (int32_t k = 0; k < n; ++k) points[k] = Point(_state, r.uv[k][0], r.uv[k][1]);
    ::SetDCPenColor(dc, colour);
    ::Polygon(dc, points, n);
  };
  for (const UVFaceRecord &r : _state.backgroundRecords) polygon(r, colours.background);
  // Two passes, so that selected outlines lie over the edges they share with unselected faces. A
  // record colour of 0 means the normal colour.
  for (const UVFaceRecord &r : _state.records)
    if (!r.IsFullySelected()) polygon(r, r.color ? r.color : colours.normal);
  for (const UVFaceRecord &r : _state.records)
    if (r.IsFullySelected()) polygon(r, colours.selected);
  HBRUSH selectedBrush = ::CreateSolidBrush(colours.selected);
  for (const UVFaceRecord &r : _state.records)
    for (int32_t k = 0; k < r.n && k < 4; ++k)
    {
      if (!r.IsVertexSelected(k)) continue;
      POINT p = Point(_state, r.uv[k][0], r.uv[k][1]);
      if (!clip.Contains(p.x, p.y)) continue;
      // FillRect leaves out the right and bottom edge, so the mark is 4 x 4 pixels: x = 10 covers
      // 8 to 11.
      RECT square{p.x - 2, p.y - 2, p.x + 2, p.y + 2};
      ::FillRect(dc, &square, selectedBrush);
    }
  ::DeleteObject(selectedBrush);
  if (_state.HasFrame()) DrawHandles(dc, _state.FrameRect(), colours.selected);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(dotted);
}

void UVEditorView::CollectFeedback(std::vector<Segment> &out) const
{
  out.clear();
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> drawn;
  auto add = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Ordering the ends gives an edge one form whichever way a face runs: (9,5)-(2,5) becomes
    // (2,5)-(9,5). Neighbouring faces then add a shared edge once; drawn twice with XOR, it would
    // vanish.
    if (std::tie(x2, y2) < std::tie(x1, y1)) std::swap(x1, x2), std::swap(y1, y2);
    if (drawn.insert({x1, y1, x2, y2}).second) out.push_back({x1, y1, x2, y2});
  };
  auto rect = [&](const UVRect &r) {
    add(r.left, r.top, r.right, r.top);
    add(r.right, r.top, r.right, r.bottom);
    add(r.right, r.bottom, r.left, r.bottom);
    add(r.left, r.bottom, r.left, r.top);
  };
  int32_t mode = _mouse.mode;
  if (mode == UVDragRubberBand || mode == UVDragZoomRect)
  {
    rect(_mouse.DraggedRect());
    return;
  }
  // Pan and zoom show their effect by moving the picture itself, so they have no lines.
  if (mode == UVDragPan || mode == UVDragZoom || mode == UVDragNone) return;
  const UVAffine &m = _mouse.dragTransform;
  // moves(k) tells which corners follow the drag. The others stay where they are, so edges between
  // the two kinds stretch.
  auto record = [&](const UVFaceRecord &r, auto moves) {
    POINT p[4];
    int32_t n = std::min(r.n, 4);
    for (int32_t k = 0; k < n; ++k)
    {
      UVPoint at{r.uv[k][0], r.uv[k][1]};
      if (moves(k)) at = m.Apply(at);
      p[k] = Point(_state, at.u, at.v);
    }
    // The modulo closes the outline: with n = 3 the edges are 0-1, 1-2 and 2-0.
    for (int32_t k = 0; k < n; ++k) add(p[k].x, p[k].y, p[(k + 1) % n].x, p[(k + 1) % n].y);
  };
  if (mode == UVDragVertexGroup)
  {
    add(_mouse.x - 5, _mouse.y - 5, _mouse.x + 5, _mouse.y - 5);
    add(_mouse.x + 5, _mouse.y - 5, _mouse.x + 5, _mouse.y + 5);
    add(_mouse.x + 5, _mouse.y + 5, _mouse.x - 5, _mouse.y + 5);
    add(_mouse.x - 5, _mouse.y + 5, _mouse.x - 5, _mouse.y - 5);
    int32_t last = -1;
    for (int32_t ref : _mouse.dragVertices)
    {
      // A reference of 14 is vertex 2 of record 3. Skipping a repeated index saves work when
      // references to one record are adjacent; the record is drawn whole the first time.
      int32_t index = ref / 4;
      if (index == last) continue;
      last = index;
      const UVFaceRecord &r = _state.records[size_t(index)];
      record(r, [&](int32_t k) {
        return std::find(_mouse.dragVertices.begin(), _mouse.dragVertices.end(), index * 4 + k) != _mouse.dragVertices.end();
      });
    }
    return;
  }
  for (const UVFaceRecord &r : _state.records)
    if (r.selMask) record(r, [&](int32_t k) { return r.IsVertexSelected(k); });
  if (mode != UVDragRotate)
  {
    const UVBox &b = _state.selBox;
    UVPoint lt = m.Apply({b.umin, b.vmin}), rb = m.Apply({b.umax, b.vmax});
    POINT a = Point(_state, lt.u, lt.v), c = Point(_state, rb.u, rb.v);
    // A negative scale swaps the transformed corners, so the frame is put back in order before the
    // handles are placed on it.
    UVRect frame{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    for (int32_t h = UVHitTopLeft; h <= UVHitLeft; ++h)
    {
      UVRect box = UVViewState::HandleRect(frame, h);
      rect({box.left + 3, box.top + 3, box.right - 4, box.bottom - 4});
    }
  }
}

void UVEditorView::DrawSegments(const std::vector<Segment> &segments)
{
  HDC dc = ::GetDC(_hWnd);
  // XOR makes a second drawing of the same segments restore the pixels, so this one method both
  // shows and erases. It works only if the list is the same and the picture underneath has not
  // changed.
  int oldRop = ::SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  for (const Segment &s : segments)
  {
    ::MoveToEx(dc, s.x1, s.y1, nullptr);
    ::LineTo(dc, s.x2, s.y2);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::SetROP2(dc, oldRop);
  ::ReleaseDC(_hWnd, dc);
}

void UVEditorView::EraseFeedback()
{
  // Uses the stored segments; collecting them again would give the lines of the mouse's present
  // state, not those on screen.
  if (_feedbackShown) DrawSegments(_feedback);
  _feedbackShown = false;
  _feedback.clear();
}

void UVEditorView::UpdateFeedback()
{
  EraseFeedback();
  // Comes after the erase, because it overwrites the list the erase needs.
  CollectFeedback(_feedback);
  DrawSegments(_feedback);
  _feedbackShown = true;
}

void UVEditorView::OnSize(int32_t cx, int32_t cy)
{
  _state.clientW = cx;
  _state.clientH = cy;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // Places 0 in the middle of the thumb's travel. For cy = 300 the range is -300 to 400 with a
  // page of 100, and the thumb can reach 400 - 100 + 1 = 301, so it has equal room both ways.
  info.nMin = -cy;
  info.nMax = cy + cy / 3;
  info.nPage = UINT(cy / 3);
  info.nPos = 0;
  ::SetScrollInfo(_hWnd, SB_VERT, &info, TRUE);
  info.nMin = -cx;
  info.nMax = cx + cx / 3;
  info.nPage = UINT(cx / 3);
  ::SetScrollInfo(_hWnd, SB_HORZ, &info, TRUE);
}

void UVEditorView::ScrollBy(float oldU, float oldV)
{
  // Turns the offset change into whole pixels: 0.25 at a tile width of 400 moves the content by
  // 100. ScrollWindow shifts what is there and leaves only the uncovered strip to be painted.
  int32_t dx = int32_t(std::lround(double((_state.offU - oldU) * float(_state.Wz()))));
  int32_t dy = int32_t(std::lround(double((_state.offV - oldV) * float(_state.Hz()))));
  if (dx || dy) ::ScrollWindow(_hWnd, dx, dy, nullptr, nullptr);
}

void UVEditorView::OnScroll(bool horizontal, int32_t code)
{
  float oldU = _state.offU, oldV = _state.offV;
  // A reference into _state, so the cases below change the view directly; the old offsets are
  // saved first for ScrollBy.
  float &offset = horizontal ? _state.offU : _state.offV;
  float page = horizontal ? _state.PageStepU() : _state.PageStepV();
  int bar = horizontal ? SB_HORZ : SB_VERT;
  switch (code)
  {
  case SB_LINEUP: offset += _state.LineStep(); break;
  case SB_LINEDOWN: offset -= _state.LineStep(); break;
  case SB_PAGEUP: offset += page; break;
  case SB_PAGEDOWN: offset -= page; break;
  case SB_THUMBTRACK:
  {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    ::GetScrollInfo(_hWnd, bar, &info);
    // The track position counts from the middle, so it must be applied to the offset at the start
    // of the drag. From 0.5 at width 400, position 100 gives 0.25 and then 120 gives 0.2; using
    // the current offset would add the steps up.
    if (!_tracking)
    {
      _trackU = _state.offU;
      _trackV = _state.offV;
      _tracking = true;
    }
    float origin = horizontal ? _trackU : _trackV;
    offset = origin - float(info.nTrackPos) / float(horizontal ? _state.Wz() : _state.Hz());
    ::SetScrollPos(_hWnd, bar, info.nTrackPos, TRUE);
    break;
  }
  case SB_ENDSCROLL:
    // The thumb springs back to the middle while the offset stays, which gives the endless surface
    // fresh travel for the next drag.
    _tracking = false;
    ::SetScrollPos(_hWnd, bar, 0, TRUE);
    return;
  default: return;
  }
  ScrollBy(oldU, oldV);
}

UVMouseKeys UVEditorView::Keys(WPARAM flags) const
{
  UVMouseKeys keys;
  keys.shift = (flags & MK_SHIFT) != 0;
  keys.ctrl = (flags & MK_CONTROL) != 0;
  // Mouse messages carry no flag for Alt, so it is read from the keyboard state.
  keys.alt = ::GetKeyState(VK_MENU) < 0;
  keys.left = (flags & MK_LBUTTON) != 0;
  keys.right = (flags & MK_RBUTTON) != 0;
  return keys;
}

void UVEditorView::Report(UVMouseResult result)
{
  if (!_event) return;
  switch (result)
  {
  case UVMouseResult::SelectionChanged: _event->OnSelectionChanged(); break;
  case UVMouseResult::RecordsEdited: _event->OnRecordsEdited(_state.records); break;
  case UVMouseResult::VerticesEdited:
    // The pointer leads into the mouse object's own vector, so it holds only until that vector
    // changes.
    _event->OnVerticesEdited(_state.records, _mouse.dragVertices.data(), int32_t(_mouse.dragVertices.size()));
    break;
  default: break;
  }
}

BOOL UVEditorView::OnSetCursor()
{
  DWORD at = ::GetMessagePos();
  // The casts to short keep the sign: on a monitor left of the primary one, 0xFFF6 is -10. The
  // position is in screen coordinates.
  POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  ::ScreenToClient(_hWnd, &p);
  if (_state.zoomMode)
  {
    ::SetCursor(_zoomCursor ? _zoomCursor : ::LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
  }
  // A vertex is tested before the frame, so it wins where the two overlap; zoom mode comes before
  // both.
  if (_state.FindVertexNear(p.x, p.y) != -1)
  {
    ::SetCursor(_vertexCursor ? _vertexCursor : ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  bool keys = ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0;
  LPCSTR shape = IDC_ARROW;
  switch (_state.HitTestFrame(p.x, p.y))
  {
  case UVHitTopLeft:
  case UVHitBottomRight: shape = IDC_SIZENWSE; break;
  case UVHitTop:
  case UVHitBottom: shape = IDC_SIZENS; break;
  case UVHitTopRight:
  case UVHitBottomLeft: shape = IDC_SIZENESW; break;
  case UVHitRight:
  case UVHitLeft: shape = IDC_SIZEWE; break;
  case UVHitInside: shape = keys ? IDC_ARROW : IDC_SIZEALL; break;
  default: break;
  }
  ::SetCursor(::LoadCursor(nullptr, shape));
  return TRUE;
}

LRESULT UVEditorView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // Signed, because a captured mouse reports negative positions left of or above the window. Only
  // messages that pack two such numbers in lParam use x and y.
  int32_t x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message)
  {
  case WM_PAINT:
  {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(_hWnd, &ps);
    // Painting covers the XOR lines. If the flag stayed set, the next erase would draw them back
    // over the fresh picture.
    _feedbackShown = false;
    Paint(dc, ps.rcPaint);
    ::EndPaint(_hWnd, &ps);
    return 0;
  }
  // Claims the background as erased, which avoids a flash before Paint lays the tiles.
  case WM_ERASEBKGND: return 1;
  case WM_SIZE: OnSize(x, y); return 0;
  case WM_HSCROLL: OnScroll(true, LOWORD(wParam)); return 0;
  case WM_VSCROLL: OnScroll(false, LOWORD(wParam)); return 0;
  case WM_MOUSEWHEEL:
  {
    DWORD at = ::GetMessagePos();
    POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    ::ScreenToClient(_hWnd, &p);
    short delta = static_cast<short>(HIWORD(wParam));
    // Only the direction of the wheel counts, not the distance. From zoom 1, down gives 0.9 and up
    // about 1.11, so one step each way cancels out.
    ZoomAt(delta <= 0 ? _state.zoom * 0.9f : _state.zoom / 0.9f, p.x, p.y);
    return 0;
  }
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  {
    // Goes before the press reaches _mouse, while the lines on screen still match the stored list.
    EraseFeedback();
    UVMouseKeys keys = Keys(wParam);
    // A press that starts no drag may still change the zoom, and comparing with this value shows
    // whether a repaint is due.
    float zoom = _state.zoom;
    bool taken = message == WM_LBUTTONDOWN ? _mouse.LeftDown(_state, x, y, keys) : _mouse.RightDown(_state, x, y, keys);
    if (taken)
    {
      ::SetCapture(_hWnd);
      if (_mouse.mode == UVDragRubberBand) ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
      if (_mouse.mode == UVDragRotate)
      {
        ::SetCursor(_rotateCursor ? _rotateCursor : ::LoadCursor(nullptr, IDC_SIZEALL));
        ::InvalidateRect(_hWnd, nullptr, FALSE);
        ::UpdateWindow(_hWnd);
      }
    }
    else if (zoom != _state.zoom)
      Invalidate();
    return 0;
  }
  case WM_MOUSEMOVE:
    if (_mouse.captured)
    {
      float oldU = _state.offU, oldV = _state.offV, oldZoom = _state.zoom;
      int32_t mode = _mouse.mode;
      _mouse.Move(_state, x, y, Keys(wParam));
      // A pan moves the pixels, a zoom repaints at once and other drags redraw their lines. A pan
      // step that changes nothing falls to UpdateFeedback, which collects no lines in that mode.
      if (mode == UVDragPan && (oldU != _state.offU || oldV != _state.offV))
        ::ScrollWindow(_hWnd, _mouse.scrollX, _mouse.scrollY, nullptr, nullptr);
      else if (mode == UVDragZoom && oldZoom != _state.zoom)
      {
        ::InvalidateRect(_hWnd, nullptr, FALSE);
        ::UpdateWindow(_hWnd);
      }
      else
        UpdateFeedback();
      if (_mouse.cursorBack)
      {
        POINT back{_mouse.x0, _mouse.y0};
        ::ClientToScreen(_hWnd, &back);
        ::SetCursorPos(back.x, back.y);
      }
    }
    return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (_mouse.captured)
    {
      EraseFeedback();
      UVMouseKeys keys = Keys(wParam);
      UVMouseResult result = _mouse.Up(_state, x, y, keys);
      // ReleaseCapture sends WM_CAPTURECHANGED straight away; as captured is already false, that
      // case does not take it for an abandoned drag.
      if (!_mouse.captured && ::GetCapture() == _hWnd) ::ReleaseCapture();
      Invalidate();
      Report(result);
    }
    return 0;
  case WM_CAPTURECHANGED:
    // Another window took the mouse: the drag is abandoned; the records were never touched.
    if (_mouse.captured && reinterpret_cast<HWND>(lParam) != _hWnd)
    {
      _mouse.captured = false;
      _mouse.mode = UVDragNone;
      // The lines are left to the full repaint below instead of being erased with XOR.
      _feedbackShown = false;
      _state.DropSnapIndex();
      Invalidate();
    }
    return 0;
  case WM_LBUTTONDBLCLK:
  {
    UVMouseResult result = _mouse.DoubleClick(_state, x, y);
    if (result != UVMouseResult::None)
    {
      Invalidate();
      Report(result);
    }
    return 0;
  }
  case WM_SETCURSOR:
    // Outside the client area the base class picks the cursor.
    if (LOWORD(lParam) == HTCLIENT) return OnSetCursor();
    break;
  case WM_DESTROY:
    if (_bitmap) ::DeleteObject(_bitmap);
    // Cleared so the destructor does not delete it again; the message then goes on to the base
    // class.
    _bitmap = nullptr;
    break;
  default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
