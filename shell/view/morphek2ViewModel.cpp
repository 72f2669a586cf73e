// The view's model commands: a new point (at the pin, the cursor or on the touched edges),
// the primitives turned to face the view, bevel, linear deform and the automap selection;
// the faces of the drawing modes; the Touch Edges and Turn Edge tools. The document runs
// the commands; the view finds where.
#include "shell/view/morphek2View.hpp"
#include "shell/view/mouseToolRules.hpp"

#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "tools/shape/primitive.hpp"
#include "tools/touchEdges.hpp"

#include "classlib/cmdUI.hpp"
#include "shell/tools/createPrimDlg.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include <cmath>
#include <vector>

using namespace MouseTools;

namespace
{
int32_t FrameMode()
{
  return GMainFrame ? GMainFrame->_mode : EditModes::SelectObject;
}

ObjectData *ActiveLevel(CMorphek2Doc *document)
{
  LODObject *model = document ? document->GetModel() : nullptr;
  return model ? model->Active() : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------
// The commands.

void CMorphek2View::OnInsertPoint()
{
  CMorphek2Doc *document = GetDoc();
  if (!document)
    return;
  if (document->_usePin)
  {
    document->InsertPoint(GetPin(), this);
    InvalidateModel();
    return;
  }
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HWND under = ::WindowFromPoint(cursor);
  if (under != _hWnd)
  {
    // The key was meant for the window under the mouse: it gets the focus and the key.
    if (under)
    {
      ::SetFocus(under);
      ::SendMessageA(under, WM_KEYDOWN, VK_INSERT, 1);
    }
    return;
  }
  ::ScreenToClient(_hWnd, &cursor);
  UpdateMatrices();
  if (FrameMode() == ModeTouchEdges)
  {
    ObjectData *level = ActiveLevel(document);
    if (level && InsertEdgePoints(RayAt(cursor), *level))
      document->RefreshViews(this);
  }
  else
  {
    CanvasPoint p{int32_t(cursor.x), int32_t(cursor.y)};
    _guides.Snap(p, nullptr, nullptr);
    Vector3P pin = GetPin();
    document->InsertPoint(ScreenToModel(float(p.x), float(p.y), &pin), this);
  }
  InvalidateModel();
}

void CMorphek2View::OnCreatePrimitive(UINT id)
{
  CMorphek2Doc *document = GetDoc();
  const int32_t kind = PrimitiveKindOfCommand(id);
  // The command without a primitive of its own opens nothing.
  if (!document || kind == 0)
    return;
  // Built at the pin and turned to face the view.
  G3dMatrix world, placement;
  ViewWorldMatrix(world);
  PrimitivePlacement(world, GetPin(), _view.azimuth, _view.elevation, placement);
  document->CreatePrimitive(kind, placement, this);
  InvalidateModel();
}

void CMorphek2View::OnBevel()
{
  CMorphek2Doc *document = GetDoc();
  if (!document)
    return;
  int32_t lock = _view.axisLock ? _view.axisLock : 7;
  document->Bevel((lock & 1) != 0, (lock & 2) != 0, (lock & 4) != 0, this);
  InvalidateModel();
}

void CMorphek2View::OnLinearDeform()
{
  if (CMorphek2Doc *document = GetDoc())
  {
    UpdateMatrices();
    document->LinearDeform(_matrices.combined);
    InvalidateModel();
  }
}

// ---------------------------------------------------------------------------------------
// The drawing modes' faces.

void CMorphek2View::RunNewFaces(int32_t mode)
{
  CMorphek2Doc *document = GetDoc();
  if (!document)
    return;
  using Kind = DocumentCore::DrawnFaces;
  Kind kind = mode == ModeTriangle ? Kind::Triangle
              : mode == ModeQuad   ? Kind::Quad
              : mode == ModeStrip  ? Kind::Strip
              : mode == ModeFan    ? Kind::Fan
                                   : Kind::Polygon;
  std::vector<int32_t> points;
  int32_t count = PolylineCount();
  // A polygon closed on its first point leaves that point out the second time.
  if (kind == Kind::Polygon && count > 1 && PolylineIndex(count - 1) == PolylineIndex(0))
    --count;
  for (int32_t i = 0; i < count; ++i)
    points.push_back(PolylineIndex(i));
  document->DrawFaces(kind, points, this);
}

// ---------------------------------------------------------------------------------------
// Touch Edges and Turn Edge.

ToolLine CMorphek2View::RayAt(POINT point) const
{
  Vector3P pin = GetPin();
  G3dVector normal{0, 0, 1, 1};
  Vector3P at = _matrices.ScreenToModel(float(point.x), float(point.y), &pin, &normal);
  return ToolLine{at, Vector3P(normal.x, normal.y, normal.z)};
}

void CMorphek2View::TouchEdgesMove(UINT flags, POINT point)
{
  ObjectData *level = ActiveLevel(GetDoc());
  if (!level)
    return;
  UpdateMatrices();
  ToolLine ray = RayAt(point);
  Vector3P found(0, 0, 0);
  bool touched = (flags & MK_CONTROL) ? FindTouchedVertices(ray, *level, found, nullptr)
                                      : FindTouchedEdges(ray, *level, found, nullptr);
  if (touched)
  {
    _touchEdgePoint = G3dVector{found.x, found.y, found.z, 1};
    Invalidate(FALSE);
  }
}

void CMorphek2View::TouchEdgesPress(POINT point)
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = ActiveLevel(document);
  if (!level)
    return;
  ToolLine ray = RayAt(point);
  // Points closer than three pixels are one point.
  Vector3P pin = GetPin();
  Vector3P corner = ScreenToModel(float(point.x + 3), float(point.y + 3), &pin);
  float tolerance = (corner - ray.point).Size();
  if (TouchEdgesClick(ray, *level, tolerance, (_pressKeys & KeyCtrl) != 0))
    document->RefreshViews();
  Invalidate(FALSE);
}

void CMorphek2View::TurnEdgeAt(POINT point)
{
  CMorphek2Doc *document = GetDoc();
  if (!document)
    return;
  UpdateMatrices();
  Vector3P start(0, 0, 0), direction(0, 0, 0);
  _matrices.ScreenRay(float(point.x), float(point.y), start, direction);
  document->TurnEdge(start, direction, nullptr);
}
