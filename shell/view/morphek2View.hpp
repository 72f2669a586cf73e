#pragma once
// The editor's view: one pane of the frame's splitter showing the open model from its own
// camera. The model is drawn into a back buffer only when something changed (_redraw);
// ordinary paints copy the buffer and draw the marks of the mouse tools over it. The view
// that last had the focus is the active view: new views copy its camera and switches, the
// menu commands act on it, and it is framed in black.
//
// The camera arithmetic is document/view/viewMath (portable); this class wires it to the
// window: sizes, focus, the wheel, the arrow keys, Alt steering and the view's commands.
// The mouse tools are in morphek2ViewMouse.cpp; they call the steering functions first.

// The math headers come before the Windows headers, whose macros (near, far) they would
// meet otherwise.
#include "document/doc/docServices.hpp"
#include "document/drawing/c3dc.hpp"
#include "document/drawing/polyline.hpp"
#include "document/view/backgroundImages.hpp"
#include "document/view/viewMath.hpp"
#include "tools/guideLines.hpp"
#include "tools/toolGeometry.hpp"

#include "classlib/runtimeClass.hpp"
#include "classlib/view.hpp"

#include <cstdint>
#include <string>

class CCmdUI;
class CMorphek2Doc;

// A texture name chosen from a source: 1178 the file dialog (its folder and filter kept
// between calls; a file inside the texture folder named relative to it), 1180 the
// resource library's selected item (none selected: the current name), 1181 the active
// view's current background image (the current name when it has none). Cancel gives the
// current name.
std::string PickTextureName(const char *current, int32_t source);
// The folder the file dialog of PickTextureName offers: the last one chosen from, or the
// texture folder at first. Built among the start-up steps (shell/vorlix2Globals.cpp).
extern std::string GTexturePickerFolder;
// A texture name joined to the texture folder (option 1002), unless it names a drive.
std::string TexturePath(const std::string &name);

class CMorphek2View : public CView
{
  VX_DECLARE_DYNCREATE();
  VX_DECLARE_MESSAGES();

public:
  CMorphek2View();
  ~CMorphek2View() override;

  // The camera, display switches and the matrices of the last drawing.
  ViewCamera _view;
  ViewMatrices _matrices;
  bool _grid = true;
  bool _solidFill = false;
  bool _wiresInSolid = false;
  // The back buffer must be drawn again at the next paint.
  bool _redraw = false;
  // The camera moved since the background layer was made.
  bool _cameraChanged = true;
  // The off-screen image the model is drawn into, made at the client size on first use.
  HBITMAP _backBuffer = nullptr;
  int32_t _bufferWidth = 0, _bufferHeight = 0;
  // The rubber band of the region selection.
  DrawRect _selRect{};
  GuideLines _guides;
  // The caption name ("Front", "3D Preview", ...).
  std::string _viewName;
  // The paint brush's cursor position; -1000 hides it.
  int32_t _brushX = -1000, _brushY = -1000;
  // The point on an edge found by the Touch Edges tool.
  G3dVector _touchEdgePoint{0, 0, 0, 1};
  // Screen-space snapping of the drawing tools.
  CPointAttacher _attacher;
  // Move pin mode: the model point under the cursor, and the visible points' positions.
  Vector3P _snapPoint{0, 0, 0};
  bool _snapValid = false;
  SnapCache _snapCache;
  // The external viewer's window shown inside this view (command 33186).
  HWND _embeddedWnd = nullptr;
  // The background images behind the model (five), the current one, and their layer:
  // drawn again only after a change of the camera or of an image (_cameraChanged) or of
  // the outlines shown in the Edit Texture mode.
  CTexMapList _texMappings;
  CTextureMapping *_texMapping = nullptr;
  HBITMAP _backgroundLayer = nullptr;
  int32_t _layerWidth = 0, _layerHeight = 0;
  bool _layerOutlines = false;
  // The image a new view starts with is tied to the model once the view has a size.
  bool _firstImagePlaced = false;
  // The client point of the last background context menu or Shift click.
  POINT _menuPoint{0, 0};

  // The view that last received the focus; null when there is no view.
  static CMorphek2View *GetActiveView() { return _activeView; }
  // The texts indexed by an axis lock: 1 "#X", 2 "#Y", 4 "#Z", the others empty.
  static const char *AxisLockName(int32_t lock);

  CMorphek2Doc *GetDoc() const;
  // Drops the snap cache, marks the back buffer for drawing and invalidates the whole
  // client area without erasing. Every change of the camera or a display switch ends here.
  void InvalidateModel();
  // Brings _matrices up to the camera and the client size.
  void UpdateMatrices();
  // Gives a drawing context the view's combined matrix, face culling and the client as
  // its clip rectangle.
  void PrepareContext(C3DC &dc) const;
  // The model point under a window point on the plane through the reference (the origin
  // when none) parallel to the screen.
  Vector3P ScreenToModel(float x, float y, const Vector3P *reference = nullptr) const;
  // The document's pin as a point.
  Vector3P GetPin() const;
  // The transform of Transform 2D in this view's plane: about the pin or the centre of
  // the selected points, a rotation about the local axis frame when one is given.
  void Make2DTransform(const IDocumentHost::ViewTransform &request, G3dMatrix &out) const;

  // A drawing context on the back buffer (made when missing): a memory context holding
  // the buffer, prepared as PrepareContext does. Lives on the stack of one handler.
  class BufferContext
  {
  public:
    explicit BufferContext(CMorphek2View &view);
    ~BufferContext();
    BufferContext(const BufferContext &) = delete;
    BufferContext &operator=(const BufferContext &) = delete;
    C3DC2 _dc;

  private:
    HDC _memory = nullptr;
    HGDIOBJ _previous = nullptr;
  };
  // Makes the back buffer at the client size when it is missing.
  void EnsureBackBuffer();

  // Camera steering: the Alt press, the moves while the view holds the capture, and the
  // release. The mouse tools call these first and stop when they answer true.
  // True when the press (key flags, cursor in screen coordinates) started steering.
  bool SteerPress(UINT flags, POINT screen);
  // True while steering: the move was used (or skipped while a cursor warp is pending).
  bool SteerMove(UINT flags);
  // One steering step with the cursor at a screen point: the move from the anchor pans,
  // turns or dollies by the buttons in flags; the cursor is put back on the anchor (and
  // moves are skipped until it arrives there) unless tablet support (option 1028) is on,
  // when the anchor follows the cursor instead.
  void SteerMoveTo(UINT flags, POINT cursor);
  // True when the release ended steering (it ends only once no button remains down).
  bool SteerRelease(bool otherButtonDown);
  // Whether the last press started steering (Alt, or Alt with Ctrl).
  static bool IsSteering();

  // Drawing.
  void OnDraw(HDC dc) override;
  void OnUpdate(CView *sender, LPARAM hint) override;
  void OnInitialUpdate() override;
  // Draws the frame around the client: 3 pixels, black for the active view, else the
  // background colour.
  void DrawFrame(HDC dc);

  // Window messages.
  int OnCreate(CREATESTRUCTA *create);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnSetFocus(CWnd *old);
  void OnKillFocus(CWnd *next);
  BOOL OnMouseWheel(UINT flags, short delta, POINT point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);

  // Commands.
  void OnViewDirection(UINT id);
  void OnAxisLock(UINT id);
  void OnUpdateAxisLock(CCmdUI *ui);
  void OnToggleAxis(UINT id);
  void OnLockRotation();
  void OnUpdateLockRotation(CCmdUI *ui);
  void OnLookAtPin();
  void OnFaceCulling();
  void OnUpdateFaceCulling(CCmdUI *ui);
  void OnGrid();
  void OnUpdateGrid(CCmdUI *ui);
  void OnSolidFill();
  void OnUpdateSolidFill(CCmdUI *ui);
  void OnWiresInSolid();
  void OnUpdateWiresInSolid(CCmdUI *ui);
  void OnZoomIn();
  void OnZoomOut();
  void OnZoomToDrawing();
  void OnZoomToSelection();
  void OnUpdateZoomToSelection(CCmdUI *ui);
  void OnLookAtFace();
  void OnEmbeddedViewer();
  // The model commands of the view (morphek2ViewModel.cpp).
  void OnInsertPoint();
  void OnCreatePrimitive(UINT id);
  void OnBevel();
  void OnLinearDeform();

  // The background images (morphek2ViewBackground.cpp).
  // Every corner's model position from its window point, on the plane through _target's
  // numbers taken as a point, or through the pin.
  void SyncImageCorners(bool throughPin = false);
  // An image changed: the layer is made again and the view drawn.
  void ImageChanged();
  // What the mouse tools hand over in the Edit Texture mode; true when the background
  // took the event.
  bool BackgroundCtrlShiftPress(POINT point);
  bool BackgroundPress(POINT point);
  bool BackgroundDrag(UINT flags, POINT point);
  bool BackgroundRelease(POINT point);
  void BackgroundFitToBand(POINT from, POINT to);
  void BackgroundContextMenu(POINT screen);
  void BackgroundKey(UINT key, UINT repeat);
  // 0 outside the current image, 1 inside, 2 on a corner handle.
  int32_t BackgroundHit(POINT point) const;
  // The outline of the image dragged as a whole, on the window.
  void DrawDraggedImage(HDC dc);
  // The current image's outline and handles in the green outline pen.
  void DrawCurrentImageOutline(HDC dc);
  // The view commands of the background images.
  void OnBackgroundMapping();
  void OnBackgroundFromFace();
  void OnFitBackgroundToSelection();
  void OnLoadTexture();
  void OnUnloadTexture();
  void OnRestoreLast();
  void OnTextureCoordinates(UINT id);
  void OnCorrectAspect();
  void OnImageFlag(UINT id);
  void OnUpdateImageFlag(CCmdUI *ui);
  void OnAddTexture();
  void OnSelectTexture();
  void OnSetAutomapSelection();
  void OnUpdateSetAutomapSelection(CCmdUI *ui);

  // The mouse tools (morphek2ViewMouse.cpp)
public:
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnRButtonUp(UINT flags, POINT point);
  void OnRButtonDblClk(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  BOOL OnSetCursor(CWnd *window, UINT hitTest, UINT message);
  // The tool state shared by all views (one view at a time handles a drag).
  // The keys of the last press: its key flags, 0x20 with Alt, masked with 0x2C.
  static inline int32_t _pressKeys = 0;
  // The client point of the last right press in the select family, or the cursor's
  // screen position when steering started.
  static inline POINT _anchor{0, 0};
  // The client point of the last left or right press.
  static inline POINT _lastPress{0, 0};
  // A rectangle selection is being dragged (its rectangle is the view's _selRect).
  static inline bool _rubberBand = false;
  // The last angle of a rotating drag.
  static inline float _rotationAngle = 0;
  // Move pin mode: the right press found a model point under the cursor, and which.
  static inline bool _pinPicked = false;
  static inline Vector3P _pickOrigin{0, 0, 0};
  // A guide drag: GuideLines bits and the dragged guides (-1 none).
  struct GuideDrag
  {
    int32_t bits;
    int32_t horizontal;
    int32_t vertical;
  };
  static inline GuideDrag _guideDrag{0, -1, -1};
  // The view that received the last mouse move.
  static inline CMorphek2View *_paintView = nullptr;

private:
  // The common part of a press: its point kept, and true when it started steering.
  bool PressSteers(UINT flags, POINT point);
  // The capture, taken only when no other window holds it.
  void TakeCapture();
  void ReleaseOwnCapture();
  // The centre, steps and matrices the transform builders work with.
  TransformContext MakeTransformContext() const;
  // The visible model point within the snap box around the window point (the cache is
  // filled first when empty); false when there is none.
  bool SnapToModelPoint(int32_t x, int32_t y, Vector3P &out);
  // One dab of the frame's brush at the point.
  void PaintAt(CanvasPoint point);
  // Moves and, in orthographic views, zooms the camera onto _selRect.
  void ZoomToRectangle();
  // The transform of a right-button drag to the point, handed to the document's preview.
  void TransformDrag(POINT point);
  // The left press of the drawing modes: the point snapped and added to the buffer.
  void DrawingPress(CanvasPoint point);
  // The faces of the drawing mode from the buffer's point indices (one action).
  void RunNewFaces(int32_t mode);
  // The ray under a window point: the model point on the plane through the pin and the
  // plane's normal.
  ToolLine RayAt(POINT point) const;
  // Touch Edges: the point a click would touch follows the mouse (Ctrl: a vertex); a
  // click touches it, splitting a face at the second edge of it.
  void TouchEdgesMove(UINT flags, POINT point);
  void TouchEdgesPress(POINT point);
  // Turn Edge: the edge turn that the ray through the point hits.
  void TurnEdgeAt(POINT point);
  // Sets the cursor of the mode, of the drag while the right button is down, or of a
  // guide under the cursor; false when the default processing chooses.
  bool ChooseToolCursor(bool rightDown);
  // End of the mouse tools.

private:
  // Draws the model and its helpers into the back buffer.
  void DrawBackBuffer();
  // Step 3 of it: the background colour and the images, through the cached layer.
  void DrawBackgroundLayer(HDC buffer);
  // The caption text of the view for the active level's state.
  std::string CaptionText() const;
  // Ends a camera change: the background layer is stale and the view redraws.
  void CameraChanged();
  // Copies the camera and switches of the active view, or takes the first view's values.
  void CopyFromActiveView();

  static inline CMorphek2View *_activeView = nullptr;
  // A cursor warp back to the anchor is pending while steering.
  static inline bool _warpPending = false;
};
