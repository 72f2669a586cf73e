// The UV editor view as a window under Wine: what it paints (tiles, polygons, selected
// vertices, the row time limit), and drags scripted as mouse messages that reach the owner
// as events. Leaves a picture of the view beside the test program.
#include "shell/uveditor/uvEditorView.hpp"

#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Runs the view in a real window and checks both its pixels and the events it raises. The sink
// counts each kind of event and keeps the last records and vertex references, while the fixture
// loads a known grid of quads. Paint tests draw into a memory bitmap and compare single pixels.
// Drag tests send mouse messages straight to the view, and each step of such a test starts from
// the selection and coordinates the step before it left.
class RecordingSink final : public IUVEditorViewEvent
{
public:
  void OnSelectionChanged() override { ++selectionChanges; }
  void OnRecordsEdited(const UVRecords &records) override
  {
    ++recordEdits;
    last = records;
  }
  void OnVerticesEdited(const UVRecords &records, const int32_t *refs, int32_t count) override
  {
    ++vertexEdits;
    last = records;
    lastRefs.assign(refs, refs + count);
  }
  int32_t selectionChanges = 0, recordEdits = 0, vertexEdits = 0;
  UVRecords last;
  std::vector<int32_t> lastRefs;
};

// A clock whose every reading is 300 ms after the one before.
class HastyClock final : public ITimerClock
{
public:
  UINT_PTR SetTimer(HWND, UINT_PTR id, UINT, TIMERPROC) override { return id; }
  BOOL KillTimer(HWND, UINT_PTR) override { return TRUE; }
  // The readings are 300, 600, 900 and so on, so time passes only when the view asks for it and
  // the result does not depend on the machine's speed.
  DWORD GetTickCount() override { return _now += 300; }

private:
  DWORD _now = 0;
};

// 4 x 4 quads over 0..0.5, the second row in a colour group.
UVRecords Grid()
{
  UVRecords records;
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 4; ++i)
    {
      UVFaceRecord r;
      // Faces are numbered along the rows, so face 5 is column 1 of row 1. With 512 pixels to the
      // unit, each quad is 64 pixels wide and face 5 starts at pixel 64, 64.
      r.face = j * 4 + i;
      r.n = 4;
      float u = 0.125f * float(i), v = 0.125f * float(j), s = 0.125f;
      float c[4][2] = {{u, v}, {u + s, v}, {u + s, v + s}, {u, v + s}};
      for (int32_t k = 0; k < 4; ++k) r.uv[k][0] = c[k][0], r.uv[k][1] = c[k][1];
      r.color = j == 1 ? 0x00C000 : 0;
      records.push_back(r);
    }
  return records;
}

LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }
} // namespace

class UVEditorViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char *cls = CWnd::RegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    RECT rect{40, 40, 40 + 560, 40 + 580};
    ASSERT_TRUE(_parent.CreateEx(0, cls, "UV view test", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, rect, nullptr, 0));
    ASSERT_TRUE(_view.Create(&_parent, &_sink));
    // The outer size of 516 leaves the client area of 512 by 512 that PaintToMemory covers, so one
    // UV unit fills it exactly.
    _view.MoveWindow(0, 0, 516, 516);
    _view.SetRecords(Grid(), false);
    Pump();
  }
  void TearDown() override
  {
    _parent.DestroyWindow();
    Pump();
    GTimerClock = SystemTimerClock();
  }
  void Pump()
  {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // SendMessage returns after the view has handled the message, so a test can check state on its
  // next line without pumping.
  void Send(UINT message, WPARAM flags, int32_t x, int32_t y) { ::SendMessageA(_view, message, flags, At(x, y)); }

  // Paints the whole client area into a 32-bit bitmap first filled with fill.
  std::vector<uint32_t> PaintToMemory(uint32_t fill)
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 512;
    // A negative height makes the bitmap top-down, so pixel x, y lies at index y * 512 + x.
    info.bmiHeader.biHeight = -512;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // The fill colour marks pixels the view never touched, which is how the time-limit test
    // recognises rows that were left out.
    std::fill_n(static_cast<uint32_t *>(bits), 512 * 512, fill);
    _view.Paint(dc, RECT{0, 0, 512, 512});
    ::GdiFlush();
    // GDI may batch its drawing, so the flush has to come before the bits are read, and the copy
    // before the bitmap that owns them is deleted.
    std::vector<uint32_t> pixels(static_cast<uint32_t *>(bits), static_cast<uint32_t *>(bits) + 512 * 512);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return pixels;
  }

  CWnd _parent;
  UVEditorView _view;
  RecordingSink _sink;
};

TEST_F(UVEditorViewTest, PaintsTheDefaultPictureThePolygonsAndTheSelection)
{
  // The mask has one bit per vertex, so 15 selects all four. Writing it directly bypasses the
  // view, so the selection box has to be updated by hand.
  _view.State().records[5].selMask = 15;
  _view.State().UpdateSelBox();
  std::vector<uint32_t> p = PaintToMemory(0xFF00FF);
  auto pixel = [&](int32_t x, int32_t y) { return p[size_t(y) * 512 + size_t(x)] & 0xFFFFFF; };
  // The grid ends at pixel 256, so this point shows the background alone.
  EXPECT_EQ(pixel(400, 400), 0x777777u) << std::hex << pixel(400, 400) << ": grey 119 of square 111";
  // Pale yellow 0xBEFFFF (COLORREF) is 0xFFFFBE in the bitmap's BGR bytes read as a number.
  EXPECT_EQ(pixel(32, 0), 0xFFFFBEu) << "the top edge of face 0";
  // This edge is shared by face 0's bottom and face 4's top, and the group colour of face 4 is the
  // one seen.
  EXPECT_EQ(pixel(32, 64), 0x00C000u) << "row 1 in its group's colour";
  EXPECT_EQ(pixel(64 + 1, 64 + 1), 0xFF5050u) << "a selected vertex of face 5 in red";
  uint32_t border = pixel(511, 300);
  EXPECT_TRUE(border == 0xFFFFFFu || border == 0) << "the tile's dotted border, white on black";
}

TEST_F(UVEditorViewTest, RowsStopAfterHalfASecond)
{
  HastyClock clock;
  GTimerClock = &clock;
  // Zooming out brings more rows into the view, so there are later ones to leave out. Two clock
  // readings after the start already stand 600 ms past it, over the half-second limit.
  _view.State().zoom = 0.25f;
  std::vector<uint32_t> p = PaintToMemory(0xFF00FF);
  EXPECT_NE(p[10 * 512 + 10] & 0xFFFFFF, 0xFF00FFu) << "the first row is drawn";
  EXPECT_EQ(p[300 * 512 + 10] & 0xFFFFFF, 0xFF00FFu) << "later rows are not";
}

TEST_F(UVEditorViewTest, ScriptedDragsReachTheOwner)
{
  // Rubber band over faces 0 and 1.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 0, 0);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 100, 50);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 130, 70);
  Send(WM_LBUTTONUP, 0, 130, 70);
  // The whole drag raises one event, not one for each mouse move.
  EXPECT_EQ(_sink.selectionChanges, 1);
  EXPECT_TRUE(_view.State().records[0].IsFullySelected());
  // The band reaches x = 130, just past face 2's left side at 128. Vertices 0 and 3 lie there, and
  // their bits give 1 + 8 = 9.
  EXPECT_EQ(_view.State().records[2].selMask, 9u) << "face 2's vertices 0 and 3 at x = 128";
  EXPECT_EQ(::GetCapture(), nullptr);

  // Move from inside the frame.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 60, 30);
  EXPECT_EQ(_view.Mouse().mode, UVDragMove);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 70, 30);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 92, 46);
  Send(WM_LBUTTONUP, 0, 92, 46);
  ASSERT_EQ(_sink.recordEdits, 1);
  // The shift is counted from the press and not from the last move: 92 - 60 = 32 pixels across and
  // 46 - 30 = 16 down.
  EXPECT_NEAR(_sink.last[0].uv[0][0], 32.0f / 512, 1e-5);
  EXPECT_NEAR(_sink.last[0].uv[0][1], 16.0f / 512, 1e-5);

  // Scale by the right handle to twice the width.
  UVRect frame = _view.State().FrameRect();
  int32_t midY = (frame.top + frame.bottom) / 2;
  // The handle sits outside the frame, so the press lands 6 pixels right of its edge. The frame is
  // read after the move, which has shifted it.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, frame.right + 6, midY);
  EXPECT_EQ(_view.Mouse().mode, UVHitRight);
  int32_t width = frame.right - frame.left;
  Send(WM_MOUSEMOVE, MK_LBUTTON, frame.right + width + 6, midY);
  Send(WM_LBUTTONUP, 0, frame.right + width + 6, midY);
  EXPECT_EQ(_sink.recordEdits, 2);
  UVBox box = _view.State().GetBounds(true);
  // The frame is in whole pixels while the box is in UV units, so the comparison allows for
  // rounding.
  EXPECT_NEAR((box.umax - box.umin) * 512, 2 * width, 1.5);

  // A selected vertex snapped onto face 15's corner with Ctrl.
  UVFaceRecord &r = _view.State().records[0];
  int32_t vx, vy;
  // The move and the scale have both changed this vertex, so its pixel is worked out from the
  // current state.
  _view.State().ToPixel({r.uv[0][0], r.uv[0][1]}, vx, vy);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, vx, vy);
  EXPECT_EQ(_view.Mouse().mode, UVDragVertexGroup);
  // Face 15's outer corner is at 0.5, 0.5, or pixel 256, 256, a few pixels from this point.
  // Unsnapped, the vertex would end near 250 / 512 = 0.488, so the exact 0.5 below proves the
  // snap.
  Send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 250, 253);
  Send(WM_LBUTTONUP, MK_CONTROL, 250, 253);
  ASSERT_EQ(_sink.vertexEdits, 1);
  EXPECT_EQ(_view.State().records[0].uv[0][0], 0.5f);
  EXPECT_EQ(_view.State().records[0].uv[0][1], 0.5f);
  EXPECT_EQ(_sink.lastRefs.front(), 0);
}

TEST_F(UVEditorViewTest, LeavesAPicture)
{
  _view.State().records[5].selMask = 15;
  // Mask 3 selects only vertices 0 and 1, so the picture shows a partly selected face beside a
  // full one.
  _view.State().records[6].selMask = 3;
  _view.State().UpdateSelBox();
  _view.State().offU = _view.State().offV = 0.25f;
  ::RedrawWindow(_parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  RECT rect;
  ::GetWindowRect(_view, &rect);
  EXPECT_TRUE(SaveScreenShot(rect, "uv_editor_view.bmp"));
}
