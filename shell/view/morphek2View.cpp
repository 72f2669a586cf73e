// The editor's view: creation and the active view, the back buffer and its drawing, the
// overlays of the mouse tools, the wheel, the arrow keys, Alt steering and the commands.
#include "shell/view/morphek2View.hpp"
#include "shell/view/viewCaption.hpp"

#include "document/doc/morphek2Doc.hpp"
#include "document/drawing/modelDrawing.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "tools/touchEdges.hpp"

#include "base/Strings/stringRes.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/frameWnd.hpp"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Runs one editor view: window messages and commands change a camera and some display flags, and
// the document is painted from them. A visible change marks the back buffer stale through
// InvalidateModel or CameraChanged; the next OnDraw rebuilds the matrices and the buffer in
// DrawBackBuffer, copies it to the window and adds the frame and the mouse tools' marks. The views
// share the static _activeView, which gives a new view its camera, decides the frame colour and is
// handed on at destruction. Alt steering is a press, move and release sequence tied together by
// _pressKeys, the mouse capture and an anchor point.
VX_IMPLEMENT_DYNCREATE(CMorphek2View)

namespace
{
// Commands of the view's table.
enum : UINT
{
  // The message table registers the run from here to CmdLockZ as one range, so these values must
  // stay consecutive; the same holds for CmdToggleX to CmdToggleZ.
  CmdLockXY = 32797,
  CmdLockXZ = 32798,
  CmdLockX = 32799,
  CmdLockY = 32800,
  CmdLockZ = 32801,
  CmdLockRotation = 32802,
  CmdToggleX = 32804,
  CmdToggleY = 32805,
  CmdToggleZ = 32806,
  CmdLookAtPin = 32854,
  CmdSolidFill = 32857,
  CmdFaceCulling = 32858,
  CmdGrid = 32859,
  // Lies outside the run of the other lock commands, which is why it has range entries of its own
  // in the message table.
  CmdLockYZ = 32918,
  CmdZoomToDrawing = 33077,
  CmdZoomToSelection = 33078,
  CmdZoomIn = 33080,
  CmdZoomOut = 33081,
  CmdLookAtFace = 33129,
  CmdEmbeddedViewer = 33186,
  CmdWiresInSolid = 33252,
};

// Strings of the view.
enum : int
{
  IdsLockX = 138,
  IdsLockY = 139,
  IdsLockZ = 140,
  IdsUserView = 1246,
  IdsCaption = 1247,
  IdsCaptionFrame = 1248,
  IdsCaptionTexture = 258,
};

// Options the view reads.
enum : int32_t
{
  OptGhostIn3D = 1006,
  OptTabletSupport = 1028,
};

// The pens of all views: the grid, the axes, the ghost levels.
constexpr CanvasPen GridPen{CanvasPen::Solid, 1, 0x808080};
constexpr CanvasPen AxisPen{CanvasPen::Solid, 1, 0x000080};
// Colours are in GDI order with blue in the high byte, so 0xFF7F7F is a light blue and 0x7FFFFF a
// light yellow.
constexpr uint32_t PreviousPhaseColour = 0xFF7F7F;
constexpr uint32_t BackgroundLevelColour = 0x7FFFFF;
constexpr uint32_t TouchEdgeColour = 0xFFFF00;  // cyan

// The key bits of a press: Shift, Ctrl and Alt (0x20).
constexpr int32_t KeyAlt = 0x20;
// 0x20 + 0x08 + 0x04: keeps Alt, MK_CONTROL and MK_SHIFT and drops the mouse button bits.
constexpr int32_t PressKeyMask = 0x2C;

// An option counts as off while there is no options object.
bool OptionSet(int32_t id)
{
  return GOptions && GOptions->GetBool(id);
}

uint32_t BackgroundColour()
{
  return GOptions ? GOptions->GetBackgroundColor() : 0xFFFFFF;
}

// Without a main frame the view behaves as in the object selection mode, so callers need no null
// check.
int32_t FrameMode()
{
  return GMainFrame ? GMainFrame->_mode : EditModes::SelectObject;
}

} // namespace

// Ranges include both ends, and their handlers get the command id to tell the commands apart. A
// command added to a range therefore also needs a case in its handler.
VX_MESSAGES(CMorphek2View, CView,
  Msg::Create(&CMorphek2View::OnCreate),
  Msg::Destroy(&CMorphek2View::OnDestroy),
  Msg::Size(&CMorphek2View::OnSize),
  Msg::Move(&CMorphek2View::OnMove),
  Msg::SetFocus(&CMorphek2View::OnSetFocus),
  Msg::KillFocus(&CMorphek2View::OnKillFocus),
  Msg::SetCursor(&CMorphek2View::OnSetCursor),
  Msg::Key(WM_KEYDOWN, &CMorphek2View::OnKeyDown),
  Msg::Mouse(WM_MOUSEMOVE, &CMorphek2View::OnMouseMove),
  Msg::Mouse(WM_LBUTTONDOWN, &CMorphek2View::OnLButtonDown),
  Msg::Mouse(WM_LBUTTONUP, &CMorphek2View::OnLButtonUp),
  Msg::Mouse(WM_LBUTTONDBLCLK, &CMorphek2View::OnLButtonDblClk),
  Msg::Mouse(WM_RBUTTONDOWN, &CMorphek2View::OnRButtonDown),
  Msg::Mouse(WM_RBUTTONUP, &CMorphek2View::OnRButtonUp),
  Msg::Mouse(WM_RBUTTONDBLCLK, &CMorphek2View::OnRButtonDblClk),
  Msg::MouseWheel(&CMorphek2View::OnMouseWheel),
  Msg::CommandRange(ViewLeft, ViewProjected, &CMorphek2View::OnViewDirection),
  Msg::CommandRange(ViewRight, ViewBottom, &CMorphek2View::OnViewDirection),
  Msg::CommandRange(CmdLockXY, CmdLockZ, &CMorphek2View::OnAxisLock),
  Msg::CommandRange(CmdLockYZ, CmdLockYZ, &CMorphek2View::OnAxisLock),
  Msg::UpdateUIRange(CmdLockXY, CmdLockZ, &CMorphek2View::OnUpdateAxisLock),
  Msg::UpdateUIRange(CmdLockYZ, CmdLockYZ, &CMorphek2View::OnUpdateAxisLock),
  Msg::CommandRange(CmdToggleX, CmdToggleZ, &CMorphek2View::OnToggleAxis),
  Msg::Command(CmdLockRotation, &CMorphek2View::OnLockRotation),
  Msg::UpdateUI(CmdLockRotation, &CMorphek2View::OnUpdateLockRotation),
  Msg::Command(CmdLookAtPin, &CMorphek2View::OnLookAtPin),
  Msg::Command(CmdFaceCulling, &CMorphek2View::OnFaceCulling),
  Msg::UpdateUI(CmdFaceCulling, &CMorphek2View::OnUpdateFaceCulling),
  Msg::Command(CmdGrid, &CMorphek2View::OnGrid),
  Msg::UpdateUI(CmdGrid, &CMorphek2View::OnUpdateGrid),
  Msg::Command(CmdSolidFill, &CMorphek2View::OnSolidFill),
  Msg::UpdateUI(CmdSolidFill, &CMorphek2View::OnUpdateSolidFill),
  Msg::Command(CmdWiresInSolid, &CMorphek2View::OnWiresInSolid),
  Msg::UpdateUI(CmdWiresInSolid, &CMorphek2View::OnUpdateWiresInSolid),
  Msg::Command(CmdZoomIn, &CMorphek2View::OnZoomIn),
  Msg::Command(CmdZoomOut, &CMorphek2View::OnZoomOut),
  Msg::Command(CmdZoomToDrawing, &CMorphek2View::OnZoomToDrawing),
  Msg::Command(CmdZoomToSelection, &CMorphek2View::OnZoomToSelection),
  Msg::UpdateUI(CmdZoomToSelection, &CMorphek2View::OnUpdateZoomToSelection),
  Msg::Command(CmdLookAtFace, &CMorphek2View::OnLookAtFace),
  Msg::Command(CmdEmbeddedViewer, &CMorphek2View::OnEmbeddedViewer),
  Msg::Command(ID_INSERT_POINT, &CMorphek2View::OnInsertPoint),
  Msg::CommandRange(ID_PRIMITIVE_PLANE, ID_PRIMITIVE_CYLINDER, &CMorphek2View::OnCreatePrimitive),
  Msg::CommandRange(ID_PRIMITIVE_CIRCLE, ID_PRIMITIVE_CIRCLE, &CMorphek2View::OnCreatePrimitive),
  Msg::CommandRange(ID_PRIMITIVE_UNNAMED, ID_PRIMITIVE_UNNAMED, &CMorphek2View::OnCreatePrimitive),
  Msg::Command(ID_BEVEL, &CMorphek2View::OnBevel),
  Msg::Command(ID_LINEAR_DEFORM, &CMorphek2View::OnLinearDeform),
  Msg::Command(ID_BGR_MAPPING, &CMorphek2View::OnBackgroundMapping),
  Msg::Command(ID_BGR_FROM_FACE, &CMorphek2View::OnBackgroundFromFace),
  Msg::Command(ID_BGR_FIT_SELECTION, &CMorphek2View::OnFitBackgroundToSelection),
  Msg::Command(ID_BGR_LOAD, &CMorphek2View::OnLoadTexture),
  Msg::Command(ID_BGR_UNLOAD, &CMorphek2View::OnUnloadTexture),
  Msg::Command(ID_BGR_RESTORE, &CMorphek2View::OnRestoreLast),
  Msg::CommandRange(ID_BGR_MIRROR_H, ID_BGR_ROTATE_CCW, &CMorphek2View::OnTextureCoordinates),
  Msg::Command(ID_BGR_CORRECT_ASPECT, &CMorphek2View::OnCorrectAspect),
  Msg::CommandRange(ID_BGR_GRAY, ID_BGR_GRAY, &CMorphek2View::OnImageFlag),
  Msg::CommandRange(ID_BGR_HIDE, ID_BGR_HIDE, &CMorphek2View::OnImageFlag),
  Msg::CommandRange(ID_BGR_TRANSPARENCY, ID_BGR_TRANSPARENCY, &CMorphek2View::OnImageFlag),
  Msg::UpdateUI(ID_BGR_GRAY, &CMorphek2View::OnUpdateImageFlag),
  Msg::UpdateUI(ID_BGR_HIDE, &CMorphek2View::OnUpdateImageFlag),
  Msg::UpdateUI(ID_BGR_TRANSPARENCY, &CMorphek2View::OnUpdateImageFlag),
  Msg::Command(ID_BGR_ADD, &CMorphek2View::OnAddTexture),
  Msg::Command(ID_BGR_SELECT, &CMorphek2View::OnSelectTexture),
  Msg::Command(ID_BGR_AUTOMAP, &CMorphek2View::OnSetAutomapSelection),
  Msg::UpdateUI(ID_BGR_AUTOMAP, &CMorphek2View::OnUpdateSetAutomapSelection))

// ---------------------------------------------------------------------------------------
// Creation, the active view, destruction.

CMorphek2View::CMorphek2View()
{
  CopyFromActiveView();
  // Every view starts with one image without a texture.
  _texMapping = _texMappings.NewMapping();
}

// Repeats the clearing of the static pointers from OnDestroy, so that a view deleted without
// having had a window does not stay behind in them.
CMorphek2View::~CMorphek2View()
{
  if (_backBuffer)
    ::DeleteObject(_backBuffer);
  if (_backgroundLayer)
    ::DeleteObject(_backgroundLayer);
  if (_paintView == this)
    _paintView = nullptr;
  if (_activeView == this)
    _activeView = nullptr;
}

void CMorphek2View::CopyFromActiveView()
{
  const CMorphek2View *from = _activeView;
  if (!from)
    return; // the first view keeps the members' first values
  // The camera is copied whole, then gets back this view's own width and height: the size belongs
  // to the window, not to the camera being inherited.
  ViewCamera camera = from->_view;
  camera.width = _view.width, camera.height = _view.height;
  _view = camera;
  _guides.CopyPositions(from->_guides);
  _grid = from->_grid;
  _solidFill = from->_solidFill;
  _wiresInSolid = from->_wiresInSolid;
}

// Names single axes only. A plane lock such as X and Y together, or no lock, gives an empty
// string, so the caption shows no lock name for it.
const char *CMorphek2View::AxisLockName(int32_t lock)
{
  switch (lock)
  {
  case AxisLockX: return GStringRes.Get(IdsLockX);
  case AxisLockY: return GStringRes.Get(IdsLockY);
  case AxisLockZ: return GStringRes.Get(IdsLockZ);
  default: return "";
  }
}

int CMorphek2View::OnCreate(CREATESTRUCTA *create)
{
  if (CView::OnCreate(create) == -1)
    return -1;
  // Only the first view claims the role here; later ones take it when they get the focus.
  if (!_activeView)
    _activeView = this;
  return 0;
}

void CMorphek2View::OnDestroy()
{
  if (_activeView == this)
  {
    // The next other view of the document takes over.
    _activeView = nullptr;
    // Views of another class in the document's list are passed over. If no other view of this
    // class is left, _activeView stays null and the next view created starts from the members'
    // first values.
    if (CDocument *document = GetDocument())
      for (CView *view : document->GetViews())
        if (view != this)
          if (auto *other = dynamic_cast<CMorphek2View *>(view))
          {
            _activeView = other;
            break;
          }
  }
  if (_paintView == this)
    _paintView = nullptr;
  // Windows destroys child windows together with their parent, so the embedded viewer is handed
  // back to the desktop while this window still exists.
  if (_embeddedWnd)
    OnEmbeddedViewer();
  CFrameWnd *frame = GetParentFrame();
  // Asked before the base class runs, because the test after it expects that the frame may have
  // lost its active view by then.
  bool wasFramesView = frame && frame->GetActiveView() == this;
  CView::OnDestroy();
  // The frame's commands go to the view that took over.
  if (wasFramesView && _activeView && !frame->GetActiveView())
    frame->SetActiveView(_activeView, false);
}

CMorphek2Doc *CMorphek2View::GetDoc() const
{
  // The cast is unchecked, so this view may only be attached to a CMorphek2Doc. A null document
  // stays null, and callers test for it.
  return static_cast<CMorphek2Doc *>(GetDocument());
}

void CMorphek2View::OnSetFocus(CWnd *old)
{
  CView::OnSetFocus(old);
  CMorphek2View *previous = _activeView;
  // Has to change before the two DrawFrame calls below, which compare against it to choose the
  // colour: the previous view's frame is then painted over and this one's turns black.
  _activeView = this;
  if (previous && previous != this && previous->_hWnd)
  {
    HDC dc = ::GetDC(previous->_hWnd);
    previous->DrawFrame(dc);
    ::ReleaseDC(previous->_hWnd, dc);
  }
  HDC dc = ::GetDC(_hWnd);
  DrawFrame(dc);
  ::ReleaseDC(_hWnd, dc);
}

void CMorphek2View::OnKillFocus(CWnd *)
{
  Default();
  // A polyline still being entered does not survive the loss of focus; the redraw removes its
  // marks from the window.
  if (PolylineCount() > 0)
  {
    PolylineClear();
    InvalidateModel();
  }
}

// ---------------------------------------------------------------------------------------
// Camera state and the matrices.

void CMorphek2View::InvalidateModel()
{
  // Snap results cached for the old picture no longer hold once the model or the camera has
  // changed.
  _snapCache.Clear();
  // OnDraw rebuilds the back buffer when this is set; invalidating the window alone would just
  // copy the old picture again.
  _redraw = true;
  if (_hWnd)
    Invalidate(FALSE);
}

// For changes that move the camera. Those that alter just what is drawn, such as the grid or face
// culling, call InvalidateModel directly.
void CMorphek2View::CameraChanged()
{
  _cameraChanged = true;
  InvalidateModel();
}

// CameraChanged leaves this to DrawBackBuffer, so several camera changes before one paint cost a
// single rebuild there.
void CMorphek2View::UpdateMatrices()
{
  _matrices.Update(_view);
}

// Uses the matrices as they stand, so UpdateMatrices has to run first after a camera change. Both
// the back buffer and the overlay are set up here, which keeps the marks aligned with the model
// under them.
void CMorphek2View::PrepareContext(C3DC &dc) const
{
  dc.SetProjection(_matrices.combined);
  dc.SetCullMode(_view.faceCulling ? 1 : 0);
  dc.SetClipToBitmap(_view.width, _view.height);
}

Vector3P CMorphek2View::ScreenToModel(float x, float y, const Vector3P *reference) const
{
  return _matrices.ScreenToModel(x, y, reference);
}

// Falls back to the origin while no document is attached.
Vector3P CMorphek2View::GetPin() const
{
  const CMorphek2Doc *document = GetDoc();
  if (!document)
    return Vector3P(0, 0, 0);
  return Vector3P(document->_pin[0], document->_pin[1], document->_pin[2]);
}

void CMorphek2View::OnUpdate(CView *, LPARAM hint)
{
  InvalidateModel();
  // Hint 1 paints at once instead of waiting for the paint message to come up in the queue.
  if (hint == 1 && _hWnd)
    UpdateWindow();
}

void CMorphek2View::OnInitialUpdate()
{
  OnUpdate(nullptr, 0);
}

void CMorphek2View::OnSize(UINT, int cx, int cy)
{
  Default();
  if (_backBuffer)
    ::DeleteObject(_backBuffer), _backBuffer = nullptr;
  // A minimised window reports a size of 0 x 0; at least 1 keeps a zero size out of the matrices
  // and the bitmap.
  _view.width = std::max(cx, 1);
  _view.height = std::max(cy, 1);
  UpdateMatrices();
  _cameraChanged = true;
}

void CMorphek2View::OnMove(int, int)
{
  Default();
}

// ---------------------------------------------------------------------------------------
// The back buffer.

void CMorphek2View::EnsureBackBuffer()
{
  // The recorded size is compared as well as the handle, so a buffer made for another view size is
  // replaced and not stretched or cut.
  if (_backBuffer && _bufferWidth == _view.width && _bufferHeight == _view.height)
    return;
  if (_backBuffer)
    ::DeleteObject(_backBuffer);
  // The bitmap is made compatible with the screen: a fresh memory context holds a monochrome
  // bitmap and would yield another monochrome one.
  HDC screen = ::GetDC(nullptr);
  _backBuffer = ::CreateCompatibleBitmap(screen, _view.width, _view.height);
  ::ReleaseDC(nullptr, screen);
  _bufferWidth = _view.width, _bufferHeight = _view.height;
  // The new bitmap holds no picture yet.
  _redraw = true;
}

// The buffer must exist before it can be selected, and the context must be attached before
// PrepareContext sets its projection and clipping.
CMorphek2View::BufferContext::BufferContext(CMorphek2View &view)
{
  view.EnsureBackBuffer();
  _memory = ::CreateCompatibleDC(nullptr);
  _previous = ::SelectObject(_memory, view._backBuffer);
  _dc.Attach(_memory);
  view.PrepareContext(_dc);
}

CMorphek2View::BufferContext::~BufferContext()
{
  // Undoes the constructor in reverse: the wrapper lets go of the context, then the old bitmap
  // goes back. GDI allows a bitmap in one memory context at a time, and OnDraw selects the buffer
  // into its own.
  _dc.Attach(nullptr);
  ::SelectObject(_memory, _previous);
  ::DeleteDC(_memory);
}

std::string CMorphek2View::CaptionText() const
{
  // In the Edit Texture mode the caption names the current image's texture.
  if (FrameMode() == EditModes::EditTexture)
    return FormatViewCaption(GStringRes.Get(IdsCaptionTexture), _viewName.c_str(),
                             _texMapping ? _texMapping->_name.c_str() : "");
  const char *lockName = AxisLockName(_view.axisLock);
  const CMorphek2Doc *document = GetDoc();
  const LODObject *model = document ? document->GetModel() : nullptr;
  const ObjectData *level = model ? model->Active() : nullptr;
  // Without a level the phase is -1, so the test below stops at its first half and does not touch
  // the null level.
  int32_t phase = level ? level->CurrentAnimation() : -1;
  if (phase < 0 || phase >= level->NAnimations())
    return FormatViewCaption(GStringRes.Get(IdsCaption), _viewName.c_str(), lockName);
  return FormatViewCaption(GStringRes.Get(IdsCaptionFrame), _viewName.c_str(), lockName,
                           level->GetAnimation(phase)->GetTime());
}

void CMorphek2View::DrawBackBuffer()
{
  CMorphek2Doc *document = GetDoc();
  // Cleared before the drawing and not after it, so that a request made while the document draws
  // is still there for the test at the end.
  _redraw = false;
  // Comes before the BufferContext, whose constructor already takes the projection from the
  // matrices.
  UpdateMatrices();
  BufferContext buffer(*this);
  C3DC2 &dc = buffer._dc;
  HDC memory = dc.GetSafeHdc();
  ICanvas &canvas = *dc.GetCanvas();
  uint32_t background = BackgroundColour();

  // The background colour and the background images.
  DrawBackgroundLayer(memory);

  if (_grid)
  {
    // Orthographic views turn the grid to face the screen.
    G3dMatrix combined = _matrices.combined;
    if (!_view.perspective)
    {
      G3dMatrix rx, ry, turn;
      // The negated elevation and azimuth undo the camera's turn, and the product goes in front of
      // the camera's matrix, so the grid points are turned first and projected afterwards.
      g3dMatrixRotationX(rx, -_view.elevation);
      g3dMatrixRotationY(ry, -_view.azimuth);
      g3dMatrixMultiply(rx, ry, turn);
      G3dMatrix grid;
      g3dMatrixMultiply(turn, combined, grid);
      dc.SetProjection(grid);
    }
    dc.SelectPen(GridPen);
    for (int i = -10; i <= 10; ++i)
    {
      // The two centre lines coincide with axes, which are drawn below in their own pen.
      if (i == 0)
        continue;
      dc.MoveTo3D(float(i), 0, -10), dc.LineTo3D(float(i), 0, 10);
      dc.MoveTo3D(-10, 0, float(i)), dc.LineTo3D(10, 0, float(i));
    }
    dc.SelectPen(AxisPen);
    dc.MoveTo3D(0, -10, 0), dc.LineTo3D(0, 10, 0);
    dc.MoveTo3D(0, 0, -10), dc.LineTo3D(0, 0, 10);
    dc.MoveTo3D(-10, 0, 0), dc.LineTo3D(10, 0, 0);
    // Back to the camera's matrix, or the model would be drawn with the turned projection of the
    // grid.
    dc.SetProjection(combined);
  }

  LODObject *model = document ? document->GetModel() : nullptr;
  ObjectData *level = model ? model->Active() : nullptr;
  // In perspective the ghosts appear only with the option set; flat views show them regardless.
  if (document && level && (!_view.perspective || OptionSet(OptGhostIn3D)))
  {
    // The previous frame of the animation list, as long as the level has that phase.
    if (document->_previousPhase >= level->NAnimations())
      document->_previousPhase = -1;
    if (document->_previousPhase != -1)
      DrawObjectWireframe(document->_previousPhase, dc, *level, PreviousPhaseColour);
    // The background level, at its phase nearest in time to the active level's current
    // one.
    if (const ObjectData *background = document->GetBackgroundLevel())
    {
      // The phase stays -1 if the active level has no valid current phase or the background level
      // has none at all.
      int32_t current = level->CurrentAnimation(), phase = -1;
      if (current >= 0 && current < level->NAnimations() && background->NAnimations() > 0)
        phase = background->NearestAnimation(level->GetAnimation(current)->GetTime());
      DrawObjectWireframe(phase, dc, *background, BackgroundLevelColour);
    }
  }

  if (document)
  {
    // The wires flag counts only together with solid fill: with _solidFill off the mode is 0 even
    // if _wiresInSolid is set; with both on it is 2.
    int32_t mode = _solidFill ? (_wiresInSolid ? 2 : 1) : 0;
    document->Draw(dc, mode);

    // The pin: a plus, and a circle while the transforms turn about it.
    Vector3P pin = GetPin();
    dc.SelectPen(DrawPens::Black);
    dc.DrawPoint3D(MarkerPlus, 10, &pin);
    if (document->_usePin)
    {
      dc.SelectBrush(DrawPens::NullBrush);
      dc.DrawPoint3D(MarkerEllipse, 6, &pin);
    }
  }

  // Over the model, the current background image's outline while it is being edited.
  if (FrameMode() == EditModes::EditTexture)
    DrawCurrentImageOutline(memory);

  // Across the device context's clip box, which is what can show, whatever size the view
  // believes it has.
  RECT clip{0, 0, _view.width - 1, _view.height - 1};
  if (::GetClipBox(memory, &clip) == ERROR) clip = RECT{0, 0, _view.width - 1, _view.height - 1};
  _guides.Draw(canvas, clip.right, clip.bottom);

  std::string caption = CaptionText();
  // The text is drawn opaque on the view's background colour, so it stays readable over the model
  // and the images.
  COLORREF oldBack = ::SetBkColor(memory, background);
  int oldMode = ::SetBkMode(memory, OPAQUE);
  ::TextOutA(memory, 2, 2, caption.c_str(), int(caption.size()));
  ::SetBkMode(memory, oldMode);
  ::SetBkColor(memory, oldBack);

  // Drawing the model may have asked for one more drawing (a proxy loaded meanwhile).
  if (_redraw)
    Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------
// Painting.

void CMorphek2View::DrawFrame(HDC dc)
{
  RECT client;
  GetClientRect(&client);
  // An inactive view gets the frame in its background colour, which also wipes a black frame left
  // from when it was active.
  COLORREF colour = _activeView == this ? RGB(0, 0, 0) : BackgroundColour();
  HPEN pen = ::CreatePen(PS_SOLID, 3, colour);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // With the null brush the rectangle is outline only; a filling brush would cover the picture
  // just copied.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, client.left, client.top, client.right - 1, client.bottom - 1);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

void CMorphek2View::OnDraw(HDC dc)
{
  CMorphek2Doc *document = GetDoc();
  if (!document || !document->GetModel())
    return;
  // Plain repaints reuse the buffer; the model is drawn again just when the picture is stale,
  // missing or of another size.
  if (!_backBuffer || _redraw || _bufferWidth != _view.width || _bufferHeight != _view.height)
    DrawBackBuffer();

  // The copy leaves out the border that DrawFrame's 3 pixel pen covers. In a view 100 pixels wide
  // it fills columns 2 to 96, and the frame takes 0 to 1 and 97 to 99.
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ previous = ::SelectObject(memory, _backBuffer);
  ::BitBlt(dc, 2, 2, _view.width - 5, _view.height - 5, memory, 2, 2, SRCCOPY);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  DrawFrame(dc);

  // The marks of the mouse tools, on the window.
  C3DC2 overlay;
  // The marks stay out of the back buffer, so a repaint with _redraw clear wipes the old ones with
  // the copied picture and draws them at their new place without drawing the model again.
  overlay.Attach(dc);
  PrepareContext(overlay);
  ICanvas &canvas = *overlay.GetCanvas();
  int32_t mode = FrameMode();
  // The capture test hides the band once this window has lost the mouse, even if the flag is still
  // set.
  if (_rubberBand && ::GetCapture() == _hWnd)
  {
    // The document outlines the band and marks the points it would take.
    auto *document = static_cast<CMorphek2Doc *>(GetDocument());
    if (document)
      document->SelectInRectangle(overlay, false, ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
                                  _selRect);
  }
  else if (mode == ID_MODE_MOVE_PIN && _snapValid)
  {
    overlay.SelectPen(DrawPens::Black);
    overlay.SelectBrush(CanvasBrush{CanvasBrush::Solid, 0xFF0000});
    overlay.DrawPoint3D(MarkerRect, 5, &_snapPoint);
  }
  if (PolylineCount() > 0)
  {
    if (mode == ID_MODE_TRIANGLE || mode == ID_MODE_FAN)
      DrawFan(canvas);
    else if (mode == ID_MODE_STRIP)
      DrawStrip(canvas);
    else
      DrawPolyline(canvas, true);
  }
  if (mode == EditModes::PaintVertices && GMainFrame)
  {
    CanvasBrush oldBrush = canvas.SelectBrush(DrawPens::NullBrush);
    CanvasPen oldPen = canvas.SelectPen(DrawPens::Black);
    for (float radius : {GMainFrame->_paintInnerRadius, GMainFrame->_paintOuterRadius})
    {
      // The radius is cut to whole pixels: 12.7 gives 12, so the circle's box runs from 12 left to
      // 12 right of the brush position.
      int32_t r = int32_t(radius);
      canvas.Ellipse(_brushX - r, _brushY - r, _brushX + r, _brushY + r);
    }
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
  }
  if (mode == EditModes::CylindricMapping)
  {
    ProjPoint pin;
    overlay.Project(GetPin(), pin);
    POINT cursor;
    // The cursor is read at paint time and converted to client coordinates. A pin behind the
    // camera has no usable screen position, so no line is drawn.
    if (pin.InFrontOfCamera() && ::GetCursorPos(&cursor) && ::ScreenToClient(_hWnd, &cursor))
    {
      CanvasPen oldPen = canvas.SelectPen(DrawPens::Black);
      canvas.Line(DrawRound(pin.x), DrawRound(pin.y), cursor.x, cursor.y);
      canvas.SelectPen(oldPen);
    }
  }
  if (mode == ID_MODE_TOUCH_EDGES)
  {
    ProjPoint touched;
    overlay.Project(Vector3P(_touchEdgePoint.x, _touchEdgePoint.y, _touchEdgePoint.z), touched);
    if (touched.InFrontOfCamera())
    {
      // A 3 x 3 square centred on the point a click would touch: GDI's rectangle with a
      // pen covers right - left pixels, its outline included.
      int32_t x = DrawRound(touched.x), y = DrawRound(touched.y);
      CanvasBrush oldBrush = canvas.SelectBrush(CanvasBrush{CanvasBrush::Solid, TouchEdgeColour});
      CanvasPen oldPen = canvas.SelectPen(CanvasPen{CanvasPen::Solid, 1, TouchEdgeColour});
      // For x = 10 this passes 9 and 12, which covers columns 9, 10 and 11.
      canvas.Rectangle(x - 1, y - 1, x + 2, y + 2);
      canvas.SelectPen(oldPen);
      canvas.SelectBrush(oldBrush);
    }
    // The line from the first point of a split to the point a click would touch.
    ProjPoint first;
    const TouchEdgesState &state = GetTouchEdgesState();
    // The comma operator projects the first point just before testing it, and this is reached only
    // if there is a first point and the touched one is in front of the camera.
    if (state.HasFirst() && touched.InFrontOfCamera() &&
        (overlay.Project(state.first, first), first.InFrontOfCamera()))
    {
      CanvasPen oldPen = canvas.SelectPen(DrawPens::Black);
      canvas.Line(DrawRound(first.x), DrawRound(first.y), DrawRound(touched.x), DrawRound(touched.y));
      canvas.SelectPen(oldPen);
    }
  }
  // The context belongs to the caller, so the wrapper lets go of it before it goes out of scope.
  overlay.Attach(nullptr);
  // Last, over every other mark: the outline of the background image dragged as a whole.
  DrawDraggedImage(dc);
}

// ---------------------------------------------------------------------------------------
// The wheel, the arrow keys and steering.

BOOL CMorphek2View::OnMouseWheel(UINT, short delta, POINT)
{
  CameraWheel(_view, float(delta));
  // The background images follow the wheel's zoom as they follow every camera change.
  CameraChanged();
  return TRUE;
}

void CMorphek2View::OnKeyDown(UINT key, UINT repeat, UINT)
{
  // Other keys go to the default handling.
  if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
  {
    Default();
    return;
  }
  float step = float(repeat) * (::GetKeyState(VK_CONTROL) < 0 ? 16.0f : 1.0f);
  // The background images take the keys in their own mode.
  if (FrameMode() == EditModes::EditTexture)
  {
    // Gets the plain key and repeat count; the step worked out above applies to the camera alone.
    BackgroundKey(key, repeat);
    return;
  }
  // One press moves 16 units, or 16 * 16 = 256 with Ctrl, in the same measure in which SteerMoveTo
  // passes cursor pixels to CameraPan.
  step *= 16;
  float dx = key == VK_LEFT ? step : key == VK_RIGHT ? -step : 0;
  float dy = key == VK_UP ? step : key == VK_DOWN ? -step : 0;
  CameraPan(_view, dx, dy);
  CameraChanged();
}

// Steering means Alt alone or Alt with Ctrl. A press with Shift held, 0x24 or 0x2C, is not
// steering and remains for the mouse tools.
bool CMorphek2View::IsSteering()
{
  return _pressKeys == KeyAlt || _pressKeys == (KeyAlt | MK_CONTROL);
}

bool CMorphek2View::SteerPress(UINT flags, POINT screen)
{
  int32_t keys = int32_t(flags);
  // Mouse messages carry no Alt bit, so the key's state is asked for. Alt with the left button
  // gives 0x21, which the mask reduces to 0x20.
  if (::GetKeyState(VK_MENU) < 0)
    keys |= KeyAlt;
  _pressKeys = keys & PressKeyMask;
  if (!IsSteering())
    return false;
  // A second button pressed during steering finds the capture taken and keeps the first anchor, so
  // the movement goes on without a jump.
  if (!::GetCapture())
  {
    ::SetCapture(_hWnd);
    _anchor = screen;
    _warpPending = false;
  }
  // The images are drawn in their fast form while the camera moves.
  _texMappings.SetFastDraw(true);
  return true;
}

bool CMorphek2View::SteerMove(UINT flags)
{
  // The capture is checked too, since another window may have taken the mouse while _pressKeys
  // still says steering.
  if (!IsSteering() || ::GetCapture() != _hWnd)
    return false;
  POINT cursor;
  if (::GetCursorPos(&cursor))
    SteerMoveTo(flags, cursor);
  // The move counts as handled even when the cursor position could not be read, so the caller does
  // not pass it to a tool.
  return true;
}

// Turns the cursor's distance from the anchor into camera movement and then puts the cursor back.
// With the anchor at (400, 300) and the cursor at (405, 298) the camera gets dx = 5, dy = -2.
// Because the cursor keeps returning, a drag is not stopped by the screen's edge.
void CMorphek2View::SteerMoveTo(UINT flags, POINT cursor)
{
  int32_t dx = cursor.x - _anchor.x, dy = cursor.y - _anchor.y;
  if (_warpPending)
  {
    // Moves until the cursor is back on the anchor are the warp's own.
    if (dx == 0 && dy == 0)
      _warpPending = false;
    else
      ::SetCursorPos(_anchor.x, _anchor.y);
    return;
  }
  if (dx == 0 && dy == 0)
    return;
  // With tablet support the cursor is not moved. The anchor follows it instead, so the next move
  // is again measured from the last position.
  if (OptionSet(OptTabletSupport))
    _anchor = cursor;
  else
  {
    ::SetCursorPos(_anchor.x, _anchor.y);
    _warpPending = true;
  }

  // The order of the tests matters: both buttons together must be caught first, or the left
  // button's pan would take them. With the rotation locked the right button pans as well.
  bool left = (flags & MK_LBUTTON) != 0, right = (flags & MK_RBUTTON) != 0;
  if (left && right)
    CameraDolly(_view, float(dy), (_pressKeys & MK_CONTROL) != 0);
  else if (left || (right && _view.lockRotation))
    CameraPan(_view, float(dx), float(dy));
  else if (right)
  {
    // Once the camera has really turned, a name such as that of a side view no longer fits.
    if (CameraRotate(_view, float(dx), float(dy)))
      _viewName = GStringRes.Get(IdsUserView);
  }
  CameraChanged();
}

bool CMorphek2View::SteerRelease(bool otherButtonDown)
{
  if (!IsSteering())
    return false;
  // While another button is still down the steering goes on; the release is reported as handled,
  // but nothing is ended.
  if (otherButtonDown)
    return true;
  if (::GetCapture() == _hWnd)
    ::ReleaseCapture();
  // Ends the steering for IsSteering, so it must come after the test at the top of this method.
  _pressKeys = 0;
  _warpPending = false;
  _texMappings.SetFastDraw(false);
  // Asks for one more drawing, now with the fast form of the images switched off.
  CameraChanged();
  return true;
}

// ---------------------------------------------------------------------------------------
// Commands.

void CMorphek2View::OnViewDirection(UINT id)
{
  // The result is the string id of the direction's name; 0 means that no direction was set, and
  // view and name stay as they are.
  int32_t name = SetViewDirection(_view, int32_t(id));
  if (name == 0)
    return;
  _viewName = GStringRes.Get(name);
  CameraChanged();
}

namespace
{
// The lock of each axis-lock command, and whether it also sets the plane.
bool AxisLockOf(UINT id, int32_t &lock)
{
  // False for a single axis tells OnAxisLock to leave the plane alone, so that OnToggleAxis can
  // return to it. The default case stands for CmdLockZ, the one id left in the registered ranges.
  switch (id)
  {
  case CmdLockXY: lock = AxisLockX | AxisLockY; return true;
  case CmdLockXZ: lock = AxisLockX | AxisLockZ; return true;
  case CmdLockYZ: lock = AxisLockY | AxisLockZ; return true;
  case CmdLockX: lock = AxisLockX; return false;
  case CmdLockY: lock = AxisLockY; return false;
  default: lock = AxisLockZ; return false;
  }
}
} // namespace

void CMorphek2View::OnAxisLock(UINT id)
{
  int32_t lock;
  // Locking XY sets plane and lock to X and Y; a following lock on X changes the lock but keeps
  // that plane.
  if (AxisLockOf(id, lock))
    _view.plane = lock;
  _view.axisLock = lock;
  InvalidateModel();
}

void CMorphek2View::OnUpdateAxisLock(CCmdUI *ui)
{
  int32_t lock;
  // Only the lock is wanted here, so the result is ignored. The check mark needs an exact match: a
  // lock on X and Y does not check the X command.
  AxisLockOf(ui->_id, lock);
  ui->SetCheck(_view.axisLock == lock);
}

void CMorphek2View::OnToggleAxis(UINT id)
{
  if (id == CmdToggleZ && !_view.perspective)
  {
    // In a flat view Z is the zoom tool.
    if (GMainFrame)
      GMainFrame->SendMessage(WM_COMMAND, EditModes::Zoom);
    return;
  }
  int32_t axis = id == CmdToggleX ? AxisLockX : id == CmdToggleY ? AxisLockY : AxisLockZ;
  // With the plane XY and the lock on X, the X key goes back to XY and pressing it again locks X;
  // pressing Y while X is locked goes straight to Y.
  _view.axisLock = _view.axisLock == axis ? _view.plane : axis;
  InvalidateModel();
}

void CMorphek2View::OnLockRotation()
{
  // No redraw: SteerMoveTo reads the flag when it chooses between turning and panning.
  _view.lockRotation = !_view.lockRotation;
}

void CMorphek2View::OnUpdateLockRotation(CCmdUI *ui)
{
  ui->SetCheck(_view.lockRotation);
}

void CMorphek2View::OnLookAtPin()
{
  CameraLookAt(_view, GetPin());
  CameraChanged();
}

void CMorphek2View::OnFaceCulling()
{
  _view.faceCulling = !_view.faceCulling;
  // The cull mode is applied in PrepareContext while the buffer is drawn, so the picture must be
  // rebuilt.
  InvalidateModel();
}

void CMorphek2View::OnUpdateFaceCulling(CCmdUI *ui)
{
  ui->SetCheck(_view.faceCulling);
}

void CMorphek2View::OnGrid()
{
  _grid = !_grid;
  InvalidateModel();
}

void CMorphek2View::OnUpdateGrid(CCmdUI *ui)
{
  ui->SetCheck(_grid);
}

void CMorphek2View::OnSolidFill()
{
  _solidFill = !_solidFill;
  InvalidateModel();
}

void CMorphek2View::OnUpdateSolidFill(CCmdUI *ui)
{
  ui->SetCheck(_solidFill);
}

// The choice is kept while solid fill is off and takes effect again when solid fill returns.
void CMorphek2View::OnWiresInSolid()
{
  _wiresInSolid = !_wiresInSolid;
  InvalidateModel();
}

void CMorphek2View::OnUpdateWiresInSolid(CCmdUI *ui)
{
  // Greyed without solid fill, yet the check mark still shows the stored choice.
  ui->Enable(_solidFill);
  ui->SetCheck(_wiresInSolid);
}

void CMorphek2View::OnZoomIn()
{
  CameraZoomStep(_view, true);
  CameraChanged();
}

void CMorphek2View::OnZoomOut()
{
  CameraZoomStep(_view, false);
  CameraChanged();
}

void CMorphek2View::OnZoomToDrawing()
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = document && document->GetModel() ? document->GetModel()->Active() : nullptr;
  if (!level)
    return;
  // False takes in the whole level's points; OnZoomToSelection passes true for the selected ones.
  CameraZoomToPoints(_view, *level, false, GetPin());
  CameraChanged();
}

void CMorphek2View::OnZoomToSelection()
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = document && document->GetModel() ? document->GetModel()->Active() : nullptr;
  if (!level)
    return;
  CameraZoomToPoints(_view, *level, true, GetPin());
  CameraChanged();
}

void CMorphek2View::OnUpdateZoomToSelection(CCmdUI *ui)
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = document && document->GetModel() ? document->GetModel()->Active() : nullptr;
  // Without a level the test stops before the selection is asked for, and the command is greyed.
  ui->Enable(level && !level->GetSelection()->IsEmpty());
}

void CMorphek2View::OnLookAtFace()
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = document && document->GetModel() ? document->GetModel()->Active() : nullptr;
  if (!level)
    return;
  // Sums the selected faces' normals into one shared direction: (1, 0, 0) and (0, 1, 0) give (1,
  // 1, 0), halfway between them. Normals that cancel out, as (0, 1, 0) and (0, -1, 0) do, leave
  // zero, and the camera stays.
  Vector3P n(0, 0, 0);
  const Selection *selection = level->GetSelection();
  for (int32_t i = 0; i < level->NFaces(); ++i)
    if (selection->FaceSelected(i))
    {
      Vector3P normal;
      FaceT(level, i).CalculateNormal(normal);
      // A face without area has no direction to look along.
      if (std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z))
        n.x += normal.x, n.y += normal.y, n.z += normal.z;
    }
  // Without a selected face there is nothing to face: the camera stays.
  if (n.x == 0 && n.y == 0 && n.z == 0)
    return;
  CameraLookAlong(_view, n);
  CameraChanged();
}

// One command switches both ways: _embeddedWnd is set while the viewer sits in this view, and the
// call then releases it; otherwise the call embeds it. OnDestroy relies on the releasing half.
void CMorphek2View::OnEmbeddedViewer()
{
  if (_embeddedWnd)
  {
    // Back to the desktop as a window of its own.
    ::SetParent(_embeddedWnd, nullptr);
    LONG_PTR style = ::GetWindowLongPtrA(_embeddedWnd, GWL_STYLE);
    // A top-level window must not keep the child style; the overlapped style gives it back its
    // title bar and sizing border.
    style = (style & ~LONG_PTR(WS_CHILD)) | WS_OVERLAPPEDWINDOW;
    ::SetWindowLongPtrA(_embeddedWnd, GWL_STYLE, style);
    // The window itself lives on; clearing the handle makes the next call embed again.
    _embeddedWnd = nullptr;
    return;
  }
  // The frame's viewer window, when there is one, fills this view.
  HWND viewer = GMainFrame ? GMainFrame->_viewerControl._viewer.ViewerWindow() : nullptr;
  // A window handle can outlive its window, so it is checked with the system before use.
  if (!viewer || !::IsWindow(viewer))
    return;
  _embeddedWnd = viewer;
  RECT client;
  GetClientRect(&client);
  ::MoveWindow(_embeddedWnd, 0, 0, client.right, client.bottom, FALSE);
  ::SetParent(_embeddedWnd, _hWnd);
  LONG_PTR style = ::GetWindowLongPtrA(_embeddedWnd, GWL_STYLE);
  // Windows does not allow the popup and child styles together, so one is removed as the other is
  // set.
  style = (style & ~LONG_PTR(WS_POPUP)) | WS_CHILD;
  ::SetWindowLongPtrA(_embeddedWnd, GWL_STYLE, style);
}
