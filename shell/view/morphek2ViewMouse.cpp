// The view's mouse tools: presses, drags, releases and double clicks of the edit modes,
// and the cursor of each mode. Camera steering comes first (the view's Steer functions).
#include "shell/view/morphek2View.hpp"
#include "shell/view/mouseToolRules.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "tools/touchEdges.hpp"

#include "base/Strings/stringRes.hpp"
#include "classlib/resources.hpp"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/tools/texMappingDlg.hpp"

#include <cstring>

using namespace MouseTools;

namespace
{
// Options and strings the tools read.
enum : int32_t
{
  OptTranslateStep = 1012,
  OptRotateStep = 1013,
  OptScaleStep = 1014,
  IdsMakeSelection = 10012,
};

// Keys of a release or a double click.
bool CtrlIn(UINT flags) { return (flags & MK_CONTROL) != 0; }
bool ShiftIn(UINT flags) { return (flags & MK_SHIFT) != 0; }

// Without a main frame the mode reads as object selection. A test that finds another mode
// therefore also proves that GMainFrame exists.
int32_t FrameMode()
{
  return GMainFrame ? GMainFrame->_mode : EditModes::SelectObject;
}

bool LassoOn()
{
  return GMainFrame && GMainFrame->_lasso;
}

// An empty text leaves the message on display. A snapped drag relies on this, since it fills in no
// status.
void ShowStatus(const std::string &text)
{
  if (GMainFrame && !text.empty())
    GMainFrame->SetMessageText(text.c_str());
}

// Null when the document or its model is missing, so callers test the result before they use it.
ObjectData *ActiveLevel(CMorphek2Doc *document)
{
  LODObject *model = document ? document->GetModel() : nullptr;
  return model ? model->Active() : nullptr;
}

// The document's transform frame counts as shown for the drags when it is on and holds
// local axes; its rows are the axes and the origin.
bool FrameShown(const CMorphek2Doc &document)
{
  return document._frameMode != 0 && document._frameIsLocalAxis != 0;
}

// The bytes are copied as they lie, so the document's frame has to keep the layout and at least
// the size of G3dMatrix::m.
G3dMatrix FrameMatrix(const CMorphek2Doc &document)
{
  G3dMatrix m;
  std::memcpy(m.m, document._frame, sizeof m.m);
  return m;
}

G3dMatrix TranslationBy(const Vector3P &d)
{
  G3dMatrix m;
  g3dMatrixTranslation(m, d.x, d.y, d.z);
  return m;
}

CanvasPoint ToCanvas(POINT p)
{
  return CanvasPoint{int32_t(p.x), int32_t(p.y)};
}

void SetPin(CMorphek2Doc &document, const Vector3P &at)
{
  document._pin[0] = at.x, document._pin[1] = at.y, document._pin[2] = at.z;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Helpers of the tools.

void CMorphek2View::TakeCapture()
{
  // A press while another window holds the capture leaves it there.
  HWND holder = ::GetCapture();
  if (!holder)
    ::SetCapture(_hWnd);
}

// The counterpart of TakeCapture. A release path may call it even when no capture was taken here,
// because a capture held by another window is left in place.
void CMorphek2View::ReleaseOwnCapture()
{
  if (::GetCapture() == _hWnd)
    ::ReleaseCapture();
}

// The context points at the view's own camera and matrices instead of copying them, so it must not
// outlive the view. Nothing here refreshes the matrices: a caller that needs them current runs
// UpdateMatrices first.
TransformContext CMorphek2View::MakeTransformContext() const
{
  TransformContext c{};
  c.camera = &_view;
  c.matrices = &_matrices;
  c.pin = GetPin();
  CMorphek2Doc *document = GetDoc();
  // The centre is the pin while the document uses it, otherwise the centre of the active level's
  // selection, or the origin when there is no level.
  ObjectData *level = ActiveLevel(document);
  if (document && document->_usePin)
    c.centre = c.pin;
  else
    c.centre = level ? SelectionCenter(*level, true) : Vector3P(0, 0, 0);
  // Without options the steps keep the values that c{} gave them; an option that is not set reads
  // as 0.
  if (GOptions)
  {
    c.steps.translate = float(GOptions->GetInt(OptTranslateStep, 0));
    c.steps.rotate = float(GOptions->GetInt(OptRotateStep, 0));
    c.steps.scale = float(GOptions->GetInt(OptScaleStep, 0));
  }
  return c;
}

void CMorphek2View::Make2DTransform(const IDocumentHost::ViewTransform &request, G3dMatrix &out) const
{
  TransformContext c = MakeTransformContext();
  ObjectData *level = ActiveLevel(GetDoc());
  // The request decides the centre here, not the document's pin switch, so this replaces the
  // choice made by MakeTransformContext.
  c.centre = request.aboutPin ? c.pin : level ? SelectionCenter(*level, true) : Vector3P(0, 0, 0);
  switch (request.kind)
  {
  case IDocumentHost::ViewTransform::Rotate:
    // A request with a local axis matrix turns in that frame; a null one turns about the view as a
    // mouse rotation without a frame does.
    if (request.localAxis)
    {
      G3dMatrix frame;
      std::memcpy(frame.m, request.localAxis, sizeof frame.m);
      MakeFrameRotation(c, frame, request.value, out);
    }
    else
      MakeRotation(c, request.value, out);
    break;
  case IDocumentHost::ViewTransform::Scale: MakeScale(c, request.value, out); break;
  case IDocumentHost::ViewTransform::MirrorX: MakeMirror(c, false, out); break;
  case IDocumentHost::ViewTransform::MirrorY: MakeMirror(c, true, out); break;
  }
}

// Finds a model point near a client position and returns false when there is none or no active
// level. The cache holds points projected with the matrices of the moment it was filled and is
// refilled when empty, so it has to be emptied after the camera or the points change.
bool CMorphek2View::SnapToModelPoint(int32_t x, int32_t y, Vector3P &out)
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = ActiveLevel(document);
  if (!level)
    return false;
  if (_snapCache.IsEmpty())
  {
    _snapCache.Fill(*level, _matrices.combined);
    // The shown proxies' points, placed by their faces.
    const Selection &hidden = *level->GetHidden();
    float resolution = document->GetDrawResolution();
    std::vector<Vector3P> placed;
    for (int32_t f = 0; f < level->NFaces(); ++f)
    {
      // A hidden face shows no proxy, so its points must not attract the cursor.
      if (hidden.FaceSelected(f))
        continue;
      NamedSelection *proxy = level->FindProxyOfFace(f, true);
      // A face that belongs to no proxy, or whose proxy has no level at this resolution, adds
      // nothing.
      ObjectData *model = proxy ? document->_proxyCache.GetLevelOfSelection(proxy, resolution) : nullptr;
      if (!model)
        continue;
      Matrix4P transform;
      // The transform comes from the face, so two faces that place the same proxy model add its
      // points at two different places.
      FaceT(level, f).GetProxyTransform(transform, false);
      // Emptied but kept for the next proxy, which saves a new allocation per face.
      placed.clear();
      for (int32_t i = 0; i < model->NPoints(); ++i)
        placed.push_back(transform.TransformPoint(model->Point(i).Position()));
      _snapCache.AddPoints(placed.data(), int32_t(placed.size()), _matrices.combined);
    }
  }
  return _snapCache.Query(x, y, out);
}

// Weights go straight into the active level on the press and on later moves with the left button
// down. OnLButtonUp then wraps the result in one command, so nothing is recorded here.
void CMorphek2View::PaintAt(CanvasPoint point)
{
  ObjectData *level = ActiveLevel(GetDoc());
  if (!level || !GMainFrame)
    return;
  PaintBrush brush;
  brush.weight = GMainFrame->_paintWeight;
  brush.innerRadius = GMainFrame->_paintInnerRadius;
  brush.outerRadius = GMainFrame->_paintOuterRadius;
  brush.strength = GMainFrame->_paintStrength;
  PaintWeights(*level, _matrices.combined, float(point.x), float(point.y), brush);
  InvalidateModel();
}

void CMorphek2View::ZoomToRectangle()
{
  // The corners stand in drag order, so right may be less than left. They are put in order for the
  // empty test alone; a click without a drag has no area and leaves the camera as it is.
  ScreenRect r{_selRect.left, _selRect.top, _selRect.right, _selRect.bottom};
  if (r.Normalized().IsEmpty())
    return;
  CameraFrameBox(_view, r, GetPin());
  // The camera has just moved, so the matrices derived from it are rebuilt before anything else
  // projects with them.
  UpdateMatrices();
  _cameraChanged = true;
  InvalidateModel();
}

// Builds the transform for the whole drag, from the press at _anchor to the present point, rather
// than a step since the last move. The matrix becomes the document's preview, which OnRButtonUp
// applies; the model itself is not changed here.
void CMorphek2View::TransformDrag(POINT point)
{
  CMorphek2Doc *document = GetDoc();
  if (!document)
    return;
  float dx = float(point.x - _anchor.x), dy = float(point.y - _anchor.y);
  TransformContext c = MakeTransformContext();
  bool frameShown = FrameShown(*document);
  // Snapping needs a model point under the press: _pickOrigin has no meaning for this drag unless
  // _pinPicked is set.
  bool snapPick = FrameMode() == ModeMovePin && _pinPicked;
  bool uniform = !GMainFrame || GMainFrame->_uniformScale;
  G3dMatrix m;
  std::string status;
  switch (ChooseDragBuilder(_pressKeys, frameShown, uniform, snapPick))
  {
  case DragBuilder::Rotation:
  case DragBuilder::FrameRotation:
  {
    // The angle is measured on the screen, between the press and the present point as seen from
    // the projected centre. _rotationAngle carries state from one move to the next and is set to 0
    // at the press and at the release.
    ScreenPoint centre = _matrices.Project(c.centre);
    float angle = RotationAngle(centre.x, centre.y, float(_anchor.x), float(_anchor.y), float(point.x), float(point.y),
                                _rotationAngle);
    // The builder was chosen with the same flag, so this test agrees with the case label.
    if (frameShown)
      MakeFrameRotation(c, FrameMatrix(*document), angle, m, &status);
    else
      MakeRotation(c, angle, m, &status);
    break;
  }
  case DragBuilder::FrameScale: MakeFrameScale(c, FrameMatrix(*document), FrameScaleFactor(dy), m, &status); break;
  case DragBuilder::Scale: MakeScale(c, UniformScaleFactor(dy), m, &status); break;
  case DragBuilder::ScaleXY:
  {
    float fx, fy;
    ScaleXYFactors(dx, dy, _view.axisLock, fx, fy);
    MakeScaleXY(c, fx, fy, m, &status);
    break;
  }
  case DragBuilder::FrameTranslation:
  {
    // The drag in camera-world axes, scaled as a pan of the camera would be.
    ViewCamera pan = _view;
    // With the target moved to the origin, what CameraPan leaves in it is the displacement alone.
    // The pan works on a copy, so the view's camera stays where it is.
    pan.target = G3dVector{0, 0, 0, 1};
    CameraPan(pan, dx, dy);
    MakeFrameTranslation(c, FrameMatrix(*document), pan.target.x, m, &status);
    break;
  }
  case DragBuilder::SnapTranslation:
  {
    Vector3P found;
    if (SnapToModelPoint(point.x, point.y, found))
    {
      _snapValid = true;
      // The picked point itself lands on the snap point. With _pickOrigin at (1, 0, 0) and the
      // constrained point at (4, 2, 0), the selection moves by (3, 2, 0).
      _snapPoint = ConstrainSnap(_view, _matrices, _pickOrigin, found);
      m = TranslationBy(_snapPoint - _pickOrigin);
      break;
    }
    // With no model point in reach the drag goes on as a free translation, and the snap mark is
    // withdrawn.
    _snapValid = false;
    MakeTranslation(c, float(_anchor.x), float(_anchor.y), float(point.x), float(point.y), m, &status);
    break;
  }
  case DragBuilder::Translation:
    MakeTranslation(c, float(_anchor.x), float(_anchor.y), float(point.x), float(point.y), m, &status);
    break;
  }
  ShowStatus(status);
  document->SetFreeHandPreview(m);
}

// The polyline holds the clicked points plus a moving end that follows the cursor. The first click
// therefore adds two entries, and a later click fixes the moving end and adds a new one.
void CMorphek2View::DrawingPress(CanvasPoint point)
{
  ObjectData *level = ActiveLevel(GetDoc());
  bool first = PolylineCount() == 0;
  // The attacher is prepared at the first point, with the level and matrices of that moment; later
  // clicks and moves of the same polyline look up their points in it.
  if (first)
  {
    if (level)
      _attacher.Prepare(*level, _matrices.combined);
    else
      _attacher.Clear();
  }
  int32_t index = _attacher.Nearest(point);
  if (first)
    PolylinePush(point, index);
  else
  {
    // The moving end takes the click; where it repeats the last point it goes.
    PolylineSetLast(point, index);
    PolylineDropRepeats();
  }
  // The first point clicked again adds nothing either (the drop keeps two entries): a
  // face with a repeated corner would have no area.
  if (first || !(PolylineCount() == 2 && PolylineRepeats(0, 1)))
    PolylinePush(point, index);

  // The moving end counts too, so n different points give n + 1 entries: the third corner of a
  // triangle brings the count to 4, the fourth of a quad to 5. RunNewFaces reads the polyline, so
  // it has to run before the clear.
  int32_t mode = FrameMode();
  int32_t count = PolylineCount();
  if (mode == ModeTriangle && count > 3)
  {
    RunNewFaces(mode);
    PolylineClear();
  }
  else if (mode == ModeQuad && count > 4)
  {
    RunNewFaces(mode);
    PolylineClear();
  }
  else if ((mode == ModeQuad || mode == ModePolygon) && count > 3 && PolylineIndex(count - 1) >= 0 &&
           PolylineIndex(count - 1) == PolylineIndex(0))
  {
    // Clicking the first point again closes the polygon.
    PolylineDropRepeats();
    // In the polygon mode, clicks on A, B, C and A leave A, B, C, A, A. The drop removes the
    // moving end, and RunNewFaces leaves out the closing A, so the document gets A, B, C. Ends
    // with a negative index have no model point and do not close the polygon, even when equal.
    RunNewFaces(ModePolygon);
    PolylineClear();
  }
  Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------
// Presses.

bool CMorphek2View::PressSteers(UINT flags, POINT point)
{
  // Kept in client coordinates, whereas SteerPress takes screen coordinates. A true result means
  // that steering has used the press, and both press handlers then return before any tool runs.
  _lastPress = point;
  POINT screen = point;
  ::ClientToScreen(_hWnd, &screen);
  return SteerPress(flags, screen);
}

void CMorphek2View::OnLButtonDown(UINT flags, POINT point)
{
  if (PressSteers(flags, point))
    return;
  CMorphek2Doc *document = GetDoc();
  if (!document)
    return;
  // Painting, snapping and the screen-to-model conversions below use the matrices, so they are
  // brought up to date first.
  UpdateMatrices();
  int32_t mode = FrameMode();
  int32_t keys = _pressKeys & (KeyCtrl | KeyShift);
  // Ctrl or Shift alone in Edit Texture are the background image's.
  if (mode == ModeEditTexture && (keys == KeyCtrl || keys == KeyShift))
  {
    BackgroundCtrlShiftPress(point);
    return;
  }

  CanvasPoint p = ToCanvas(point);
  int32_t horizontal = -1, vertical = -1;
  // Snap moves p onto a guide line that is near. From here on the tools use p, not point, so that
  // their result lies on the guide.
  int32_t bits = _guides.Snap(p, &horizontal, &vertical);
  if (bits)
  {
    // Remembers which lines were caught; near a crossing that can be one of both directions. The
    // press is not used up by this: the tool of the mode still runs below.
    _guideDrag = GuideDrag{bits, horizontal, vertical};
    TakeCapture();
  }

  if (mode == ModePaintVertices)
    PaintAt(p);
  if (IsRegionMode(mode))
  {
    if (LassoOn() && mode != ModeEditTexture)
    {
      // The first point is fixed, the second follows the cursor.
      if (PolylineCount() == 0)
        PolylinePush(p, -1);
      PolylinePush(p, -1);
      Invalidate(FALSE);
    }
    else if (mode == ModeEditTexture && BackgroundPress(POINT{p.x, p.y}))
    {
      // A corner or the whole image is dragged.
    }
    else
    {
      // The band starts with no size and grows in OnMouseMove, so a click without a move reaches
      // the release as an empty rectangle.
      _selRect = DrawRect{p.x, p.y, p.x, p.y};
      _rubberBand = true;
      TakeCapture();
    }
  }
  if (mode == ModeMovePin)
  {
    Vector3P pin = GetPin();
    // A point found while hovering wins, so the pin lands exactly on the marked model point and
    // not just near it.
    Vector3P at = _snapValid ? _snapPoint : ScreenToModel(float(p.x), float(p.y), &pin);
    SetPin(*document, at);
    InvalidateModel();
  }
  if (IsDrawingMode(mode))
    DrawingPress(p);
  if (mode == ModeTouchEdges)
    TouchEdgesPress(POINT{p.x, p.y});
}

void CMorphek2View::OnRButtonDown(UINT flags, POINT point)
{
  if (PressSteers(flags, point))
    return;
  int32_t mode = FrameMode();
  if (mode == ModeEditTexture)
  {
    POINT screen = point;
    ::ClientToScreen(_hWnd, &screen);
    BackgroundContextMenu(screen);
    return;
  }
  if (mode == ModeTouchEdges)
  {
    GetTouchEdgesState().Clear();
    Invalidate(FALSE);
  }
  if (IsSelectFamily(mode) && GetDoc())
  {
    // A drag that lost the capture before its release left its transform pending; a new
    // drag starts without it, so that a click applies nothing.
    GetDoc()->_freeHandPreview = false;
    UpdateMatrices();
    _anchor = point;
    // The previous drag's angle must not leak into the new one.
    _rotationAngle = 0;
    // On success _pickOrigin becomes the point that the snapped drag carries along; on failure the
    // drag is a plain one.
    _pinPicked = mode == ModeMovePin && SnapToModelPoint(point.x, point.y, _pickOrigin);
    TakeCapture();
    // Windows sends no WM_SETCURSOR while the mouse is captured, so the drag's cursor has to be
    // set here.
    ChooseToolCursor(true);
  }
  // A right press takes back the latest entry of an unfinished polyline, in the lasso as well as
  // in the drawing modes.
  if (PolylineCount() > 0)
  {
    PolylinePop();
    Invalidate(FALSE);
  }
}

// ---------------------------------------------------------------------------------------
// Releases.

void CMorphek2View::OnLButtonUp(UINT flags, POINT point)
{
  if (SteerRelease((flags & MK_RBUTTON) != 0))
    return;
  CMorphek2Doc *document = GetDoc();
  int32_t mode = FrameMode();
  if (_guideDrag.bits)
  {
    // Ended before the document is tested, so the guide is let go even when there is no document.
    _guideDrag = GuideDrag{0, -1, -1};
    ReleaseOwnCapture();
  }
  if (!document)
    return;
  if (mode == ModePaintVertices)
  {
    // The painted weights become one undoable step.
    ObjectData *level = ActiveLevel(document);
    if (level && GComInt && GComInt->BeginAction(GStringRes.Get(IdsMakeSelection)) == 0)
      GComInt->Execute(new CISelect(*level->GetSelection()));
    document->RefreshViews();
  }
  if (mode == ModeMovePin)
    document->RefreshViews();
  // The cylindric mapping tool ends at its click: the axis runs from the pin to it.
  if (mode == ModeCylindricMapping && !(_pressKeys & KeyShift))
  {
    // GMainFrame needs no test: without it FrameMode would have returned object selection. The
    // temporary tool is left before the mapping runs.
    GMainFrame->ChooseTemporary(ModeCylindricMapping);
    Vector3P pin = GetPin();
    RunCylindricMapping(*document, ScreenToModel(float(point.x), float(point.y), &pin));
    return;
  }
  // A turn, a corner drag with Ctrl or the whole image dragged ends here.
  if (mode == ModeEditTexture && BackgroundRelease(point))
    return;

  // Touch Faces and Select Polygons pick at a point and start no band, so they are named here
  // beside the band's flag. The mode decides what the band does: zoom, fit the background image or
  // select.
  if (_rubberBand || mode == ModeTouchFaces || mode == ModeSelectPolygons)
  {
    if (mode == ModeZoom)
      ZoomToRectangle();
    else if (mode == ModeTouchFaces || mode == ModeSelectPolygons)
    {
      UpdateMatrices();
      BufferContext buffer(*this);
      // Ctrl and Shift are read at the release for a selection, while a transform drag goes by the
      // keys stored in _pressKeys.
      document->SelectFaceAtPoint(buffer._dc, float(point.x), float(point.y), CtrlIn(flags), ShiftIn(flags),
                                  mode == ModeSelectPolygons);
    }
    else if (mode == ModeEditTexture)
      BackgroundFitToBand(POINT{_selRect.left, _selRect.top}, POINT{_selRect.right, _selRect.bottom});
    else
    {
      UpdateMatrices();
      BufferContext buffer(*this);
      document->SelectInRectangle(buffer._dc, true, CtrlIn(flags), ShiftIn(flags), _selRect);
    }
    // The band is ended whatever the mode did with it; a flag left set would make the next plain
    // move stretch an old rectangle.
    _rubberBand = false;
    _selRect = DrawRect{};
    ReleaseOwnCapture();
    Invalidate(FALSE);
  }
  else if (mode == ModeTurnEdge)
    TurnEdgeAt(point);
}

// Finishes the drag that OnRButtonDown began. Holding the capture is the sign that the drag is
// still this view's; once it is lost, nothing is applied and the next press discards the pending
// transform.
void CMorphek2View::OnRButtonUp(UINT flags, POINT point)
{
  if (SteerRelease((flags & MK_LBUTTON) != 0))
    return;
  CMorphek2Doc *document = GetDoc();
  if (!document || !IsSelectFamily(FrameMode()) || ::GetCapture() != _hWnd)
    return;
  if (FrameMode() == ModeMovePin && _pinPicked)
  {
    // The snap is looked up again at the release point, which may differ from that of the last
    // move. If a point is found, its translation takes the place of the preview; otherwise the
    // last preview stands.
    Vector3P found;
    UpdateMatrices();
    if (SnapToModelPoint(point.x, point.y, found))
    {
      Vector3P to = ConstrainSnap(_view, _matrices, _pickOrigin, found);
      document->SetFreeHandPreview(TranslationBy(to - _pickOrigin));
      // A pin that serves as the transform centre travels with the selection.
      if (document->_usePin)
        SetPin(*document, to);
    }
  }
  // A click without a drag has no pending transform, which the document then ignores.
  document->ApplyFreeHandTransform(DragDuplicates(_pressKeys));
  // The state is reset after the transform has been applied, since that step still needs the
  // preview and the pressed keys.
  _rotationAngle = 0;
  _pinPicked = false;
  document->_freeHandPreview = false;
  _pressKeys = 0;
  ReleaseOwnCapture();
  InvalidateModel();
}

// ---------------------------------------------------------------------------------------
// Double clicks.

void CMorphek2View::OnLButtonDblClk(UINT flags, POINT)
{
  if (PolylineCount() == 0)
    return;
  // The first press of the double click has already added its point and a moving end, so the
  // repeated end is removed before the points are used.
  PolylineDropRepeats();
  int32_t mode = FrameMode();
  CMorphek2Doc *document = GetDoc();
  if (mode == ModeFan || mode == ModeStrip || mode == ModePolygon)
  {
    if (PolylineCount() > 3)
      RunNewFaces(mode);
  }
  else if (document)
  {
    // Outside the three open-ended drawing modes a double click ends the outline as a selection.
    UpdateMatrices();
    BufferContext buffer(*this);
    document->SelectPainted(buffer._dc, CtrlIn(flags), ShiftIn(flags));
  }
  InvalidateModel();
  // Cleared last, because RunNewFaces still reads the polyline.
  PolylineClear();
}

void CMorphek2View::OnRButtonDblClk(UINT, POINT)
{
  PolylineClear();
  Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------
// Moves.

void CMorphek2View::OnMouseMove(UINT flags, POINT point)
{
  bool guideMoved = false;
  if (_guideDrag.bits)
  {
    // The two directions are tested separately, so a drag that caught a crossing moves both lines
    // at once.
    if (_guideDrag.bits & GuideLines::Vertical)
      _guides.Set(point.x, _guideDrag.vertical, GuideLines::Vertical);
    if (_guideDrag.bits & GuideLines::Horizontal)
      _guides.Set(point.y, _guideDrag.horizontal, GuideLines::Horizontal);
    guideMoved = true;
  }
  if (SteerMove(flags))
    return;
  CMorphek2Doc *document = GetDoc();
  if (!document)
    return;
  UpdateMatrices();
  int32_t mode = FrameMode();
  bool left = (flags & MK_LBUTTON) != 0, right = (flags & MK_RBUTTON) != 0;
  CanvasPoint p = ToCanvas(point);
  // While a guide is dragged, p is left unsnapped, the position display rests and the pin does not
  // follow the mouse.
  if (!_guideDrag.bits)
  {
    _guides.Snap(p);
    Vector3P pin = GetPin();
    Vector3P at = ScreenToModel(float(p.x), float(p.y), &pin);
    if (GMainFrame)
      GMainFrame->ShowCursorPosition(at.x, at.y, at.z);
    if (mode == ModeMovePin)
    {
      if (left)
      {
        SetPin(*document, at);
        InvalidateModel();
      }
      else if (right)
        _snapValid = false;
      else
      {
        Vector3P found;
        bool valid = SnapToModelPoint(p.x, p.y, found);
        // Hovering repaints the model when the snap point appears, disappears or moves, not on
        // every mouse move.
        bool changed = valid != _snapValid ||
                       (valid && (found.x != _snapPoint.x || found.y != _snapPoint.y || found.z != _snapPoint.z));
        _snapValid = valid;
        if (valid)
          _snapPoint = found;
        if (changed)
          InvalidateModel();
      }
    }
  }

  if (mode == ModeCylindricMapping)
    Invalidate(FALSE);
  if (mode == ModePaintVertices)
  {
    if (left)
      PaintAt(p);
    if (_paintView && _paintView != this)
    {
      // When the mouse comes from another view, that view's brush is put at -1000, far outside its
      // window, and repainted, so that one brush is seen at a time.
      _paintView->_brushX = _paintView->_brushY = -1000;
      _paintView->Invalidate(FALSE);
    }
    _brushX = p.x, _brushY = p.y;
    Invalidate(FALSE);
  }
  // The background image's drags in the Edit Texture mode.
  bool imageDragged = mode == ModeEditTexture && left && BackgroundDrag(flags, point);
  if (IsRegionMode(mode) && !imageDragged)
  {
    // The lasso's moving end follows the cursor with index -1, as it is tied to no model point.
    if (LassoOn() && mode != ModeEditTexture)
      PolylineSetLast(p, -1);
    else if (_rubberBand)
      _selRect.right = p.x, _selRect.bottom = p.y;
    Invalidate(FALSE);
  }
  if (IsDrawingMode(mode) && PolylineCount() > 0)
  {
    // The moving end attaches to model points during the move, so the outline shows where a click
    // would land.
    int32_t index = _attacher.Nearest(p);
    PolylineSetLast(p, index);
    Invalidate(FALSE);
  }
  bool transformed = false;
  // Without the capture the drag may have begun elsewhere, so a held right button alone transforms
  // nothing.
  if (right && IsSelectFamily(mode) && ::GetCapture() == _hWnd)
  {
    TransformDrag(point);
    transformed = true;
  }
  if (mode == ModeTouchEdges)
    TouchEdgesMove(flags, point);
  if (guideMoved || transformed)
    InvalidateModel();
  // Recorded in every mode, not just while painting, so the next view to paint knows where the
  // mouse was last.
  _paintView = this;
}

// ---------------------------------------------------------------------------------------
// The cursor.

bool CMorphek2View::ChooseToolCursor(bool rightDown)
{
  CursorState state{};
  state.mode = FrameMode();
  state.lasso = LassoOn();
  state.rightDown = rightDown;
  // Ctrl is read live, so the cursor can change before a press, whereas pressKeys holds the keys
  // of the press. A negative GetKeyState means that the key is down.
  state.ctrlDown = ::GetKeyState(VK_CONTROL) < 0;
  state.pressKeys = _pressKeys;
  POINT at;
  // If the position cannot be read, at is not usable; known then keeps it out of the image and
  // guide tests.
  bool known = ::GetCursorPos(&at) && ::ScreenToClient(_hWnd, &at);
  state.imageHit = known && state.mode == ModeEditTexture ? BackgroundHit(at) : 0;
  int32_t cursor = ChooseCursor(state);
  if (known)
  {
    // Only lines that are shown count (positions at 0 snap but show no line).
    CanvasPoint p = ToCanvas(at);
    int32_t horizontal = -1, vertical = -1;
    _guides.Snap(p, &horizontal, &vertical);
    int32_t bits = 0;
    if (horizontal >= 0 && _guides._y[horizontal] != 0)
      bits |= GuideLines::Horizontal;
    if (vertical >= 0 && _guides._x[vertical] != 0)
      bits |= GuideLines::Vertical;
    // A guide under the mouse overrides the tool's cursor; no guide gives CursorNone and leaves
    // that choice alone.
    if (int32_t guide = GuideCursor(bits))
      cursor = guide;
  }
  HCURSOR handle = nullptr;
  // The standard shapes come from the system, which LoadCursorA reads when given a null instance;
  // other values are resource ids of the program.
  switch (cursor)
  {
  case CursorNone: return false;
  case CursorSizeAll: handle = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32646)); break;
  case CursorSizeNS: handle = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32645)); break;
  case CursorSizeWE: handle = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32644)); break;
  case CursorCross: handle = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32515)); break;
  default: handle = ::LoadCursorA(GetResourceHandle(), MAKEINTRESOURCEA(cursor)); break;
  }
  if (!handle)
    return false;
  ::SetCursor(handle);
  return true;
}

// TRUE tells Windows that the cursor is set. Borders, and modes without a cursor of their own, go
// to the default handling.
BOOL CMorphek2View::OnSetCursor(CWnd *, UINT hitTest, UINT)
{
  if (hitTest == HTCLIENT && ChooseToolCursor(::GetKeyState(VK_RBUTTON) < 0))
    return TRUE;
  return BOOL(Default());
}
