#pragma once
// The gizmo mapping dialog's texture preview (on its frame control 1291): the texture's
// tiles under the mapping rectangle, the grid of whole coordinates, the hatched rectangle
// with its arrow along uFrom and its corner squares. Dragging with either button moves
// or resizes the rectangle (the dialog is told by WM_COMMAND with the control id); with
// Alt held at the press it pans the view, or zooms it with both buttons.

#include "tools/mapping/gizmoPreview.hpp"

#include "classlib/controls.hpp"

#include <cstdint>

class CGizmoTexWnd : public CStatic
{
  VX_DECLARE_MESSAGES();

public:
  ~CGizmoTexWnd() override;

  // Takes over the dialog's frame control, centred on the live bounds.
  bool Attach(CWnd *dialog);
  // The picture of the texture file (none for an empty name or a file that cannot be
  // read), at most 512 x 512 pixels, alpha over a checkerboard.
  void LoadPicture(const char *path);
  bool HasPicture() const { return _picture != nullptr; }
  // Draws again from the live bounds.
  void Redraw();

  const GizmoPreviewView &View() const { return _view; }

private:
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnButtonDown(UINT flags, POINT point);
  void OnButtonUp(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  BOOL OnSetCursor(CWnd *window, UINT hitTest, UINT message);
  LRESULT OnHitTest(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM) { return 1; }
  void Render(HDC dc);
  void DropBuffer();

  GizmoPreviewView _view;
  GizmoPreviewDrag _drag;
  HBITMAP _buffer = nullptr;
  HDC _bufferDC = nullptr;
  HGDIOBJ _bufferOld = nullptr;
  uint8_t *_picture = nullptr;  // a bitmap block of RasterToDIB, or none
  bool _quality = true;
};
