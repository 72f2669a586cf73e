#pragma once
// The UV editor's drawing surface: a child window that shows the UV polygons of the loaded
// faces over the background texture, repeated endlessly, and lets the user zoom, pan,
// select and drag them. It holds copies of the records (UVViewState) and hands its changes
// to its owner through IUVEditorViewEvent, which turns them into undoable steps. The
// mouse work itself is UVMouse's; this class paints, draws the drag's feedback with XOR,
// scrolls, sets the cursor and passes the results on.

#include "classlib/window.hpp"
#include "tools/uv/uvMouse.hpp"

#include <cstdint>
#include <vector>

class ObjectData;

class IUVEditorViewEvent
{
public:
  virtual ~IUVEditorViewEvent() = default;
  virtual void OnSelectionChanged() = 0;
  // The owner stores every record whose mask is non-zero.
  virtual void OnRecordsEdited(const UVRecords &records) = 0;
  // Vertex references are record index x 4 + vertex index.
  virtual void OnVerticesEdited(const UVRecords &records, const int32_t *vertexRefs, int32_t count) = 0;
};

class UVEditorView : public CWnd
{
public:
  UVEditorView() = default;
  ~UVEditorView() override;

  // The child window (static edge, double clicks), offset 0, zoom 1, the default picture.
  BOOL Create(CWnd *parent, IUVEditorViewEvent *event, UINT id = 1);

  UVViewState &State() { return _state; }
  const UVViewState &State() const { return _state; }
  const UVMouse &Mouse() const { return _mouse; }

  void SetRecords(const UVRecords &list, bool keepSelection);
  void SetBackgroundRecords(const UVRecords &list);
  // A device-dependent copy of the picture; W and H from its header.
  void SetBackground(const BITMAPINFO *header, const void *bits);
  void ClearBackground();
  void SetBlackOnWhite(bool on);
  void SelectAll();
  void Break();
  void ZoomAt(float zoom, int32_t x, int32_t y);
  void FitBitmap();
  void FitUVs(bool selectedOnly);
  void ZoomToRect(float umin, float vmin, float umax, float vmax);
  void SetZoomMode(bool on);
  void SetAutoSnap(bool on) { _state.autoSnap = on; }
  // The zoom, vertex and rotate cursors (null: the system's cross, arrow and size-all).
  void SetCursors(HCURSOR zoom, HCURSOR vertex, HCURSOR rotate);
  // Repaints the whole view.
  void Invalidate();

  // With preview the transformed selection is drawn with XOR over a fresh repaint and
  // nothing changes; without, the selected vertices move and the owner is told.
  void ApplyTransform(const UVAffine &m, bool aboutCentre, bool preview);
  void MirrorHorizontal();
  void MirrorVertical();

  // Paints what the window shows in the clip rectangle into any context (tests paint into
  // a memory bitmap). Rows of tiles stop once 500 ms have passed on the timer clock.
  void Paint(HDC dc, const RECT &clip);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  struct Segment
  {
    int32_t x1, y1, x2, y2;
  };
  void InstallDefaultPicture();
  void DrawHandles(HDC dc, const UVRect &frame, COLORREF colour) const;
  // The XOR feedback of the drag as it stands: erase what the last step drew, draw anew.
  void UpdateFeedback();
  void EraseFeedback();
  void CollectFeedback(std::vector<Segment> &out) const;
  void DrawSegments(const std::vector<Segment> &segments);
  void OnSize(int32_t cx, int32_t cy);
  void OnScroll(bool horizontal, int32_t code);
  void ScrollBy(float oldU, float oldV);
  UVMouseKeys Keys(WPARAM flags) const;
  void Report(UVMouseResult result);
  BOOL OnSetCursor();

  UVViewState _state;
  UVMouse _mouse;
  IUVEditorViewEvent *_event = nullptr;
  HBITMAP _bitmap = nullptr;
  HCURSOR _zoomCursor = nullptr, _vertexCursor = nullptr, _rotateCursor = nullptr;
  std::vector<Segment> _feedback;
  bool _feedbackShown = false;
  // The offset when the scroll thumb tracking began.
  float _trackU = 0, _trackV = 0;
  bool _tracking = false;
};
