// The document's share of the views' editing: drawing the active level into a view and
// the region selections and free-hand transform the mouse tools ask for.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/drawing/c3dc.hpp"
#include "document/drawing/modelDrawing.hpp"
#include "document/drawing/polyline.hpp"
#include "document/selection/regionSelection.hpp"
#include "document/selection/selectionCommands.hpp"
#include "document/transforms/transformCommands.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/planarRegion.hpp"
#include "model/proxy.hpp"
#include "model/resolutionNames.hpp"

#include <cstring>
#include <vector>

namespace
{
// The document's drawing keeps the per-point directions of a drag along normals, made at
// the first drawing of the drag and dropped when it ends.
struct DocDrawing final : ModelDrawing
{
  using ModelDrawing::ModelDrawing;
  // Holds one direction per point, under the point's index in the active level. Draw fills it and
  // ApplyFreeHandTransform empties it. The separate flag lets an empty array still count as
  // computed.
  AutoArray<Vector3P> pointNormals;
  bool pointNormalsKnown = false;
};

constexpr uint32_t MakeSelectionId = 10012;
constexpr uint32_t FreehandTransformId = 10023;
// The planar region's outline buffer, in entries.
constexpr int32_t PlanarOutlineCapacity = 65536;
} // namespace

// Creates the drawing on first use. Draw and ApplyFreeHandTransform cast the result to DocDrawing
// without a check, so _drawing must never hold another kind of ModelDrawing.
ModelDrawing &DocumentCore::Drawing()
{
  if (!_drawing)
  {
    _drawing = std::make_unique<DocDrawing>(&_proxyCache);
    _drawing->_palette = &_colourGroups;
  }
  return *_drawing;
}

// Copies the document's present editing state into the drawing before each pass, so the drawing
// never has to ask the document. Having no active level counts as success, because there is
// nothing to draw.
bool DocumentCore::Draw(C3DC &dc, int32_t mode)
{
  ObjectData *level = _lodObject->Active();
  if (!level)
    return true;
  auto &drawing = static_cast<DocDrawing &>(Drawing());
  bool alongNormals = _services.host && _services.host->MovesAlongNormals();
  // The model stays unchanged during a drag, so the normals computed for its first frame hold for
  // the later ones and are not worked out again on each redraw.
  if (alongNormals && _freeHandPreview && !drawing.pointNormalsKnown)
  {
    std::vector<Vector3P> normals;
    ComputeOffsetNormals(normals, *level);
    drawing.pointNormals.Resize(int32_t(normals.size()));
    for (size_t i = 0; i < normals.size(); ++i)
      drawing.pointNormals[int32_t(i)] = normals[i];
    drawing.pointNormalsKnown = true;
  }
  drawing._moveAlongNormals = alongNormals;
  drawing._pointNormals = alongNormals ? &drawing.pointNormals : nullptr;
  drawing._dataRoot = Option(OptDataRoot);
  drawing._viewNormals = *Option(OptViewNormals) != 0;
  drawing._automapActive = _automapActive;
  // The drawing borrows this pointer while _storedSelection keeps ownership; it is set anew on
  // each Draw.
  drawing._automapSelection = _automapActive ? _storedSelection.get() : nullptr;
  drawing._freeHandPreview = _freeHandPreview;
  drawing._freeHandMatrix = _freeHandMatrix;
  drawing._frameMode = _frameMode;
  drawing._frameIsLocalAxis = _frameIsLocalAxis != 0;
  drawing._gizmoMappingType = _gizmoMappingType;
  std::memcpy(drawing._frame.m, _frame, sizeof drawing._frame.m);
  return drawing.Draw(dc, *level, _lodObject->Resolution(_lodObject->ActiveIndex()), GetDrawResolution(), mode);
}

// Runs sel as an undoable command and returns true only if the command was executed. The caller
// must have checked that there is an active level, since it is dereferenced at once. The preview
// is dropped and the views are refreshed even when the command is refused.
bool DocumentCore::RunSelection(Selection &sel, bool ctrl, bool shift, bool combine)
{
  ObjectData &level = *_lodObject->Active();
  bool ran = false;
  // GComInt may be holding another model, and the command would then act on that one, so the
  // models are compared before an action is begun.
  if (GComInt && GComInt->GetModel() == _lodObject.get() &&
      GComInt->BeginAction(GStringRes.Get(MakeSelectionId)) == 0)
  {
    // CombineSelection takes shift before ctrl, the reverse of this method's own order. Face
    // clicks pass combine as false, because SelectFaceAtPoint has already worked the keys into
    // sel.
    if (combine)
      CombineSelection(_services.host ? _services.host->GetSelectionTool() : ToolSelectVertices, sel, level, shift,
                       ctrl);
    ran = GComInt->Execute(new CISelect(sel)) == 0;
  }
  _freeHandPreview = false;
  RefreshViews();
  UpdateBars(0);
  return ran;
}

// Serves both halves of a rectangle drag. While final is false it only draws the outline and marks
// the points that would be caught; the call with final set makes the selection.
void DocumentCore::SelectInRectangle(C3DC &dc, bool final, bool ctrl, bool shift, const DrawRect &rect)
{
  ObjectData *level = _lodObject->Active();
  if (!level)
    return;
  // A drag may run up or to the left, so the corners are put in order first: from (200,150) to
  // (50,40) becomes left 50, top 40, right 200, bottom 150.
  ScreenRect r = ScreenRect{rect.left, rect.top, rect.right, rect.bottom}.Normalized();
  if (!final)
  {
    ICanvas *canvas = dc.GetCanvas();
    // The first corner is repeated as the fifth point, because a polyline does not close itself.
    const CanvasPoint outline[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    canvas->Polyline(outline, 5);
    std::vector<uint8_t> candidate;
    RegionCandidatePoints(*level, candidate);
    const DrawRect inside{r.left, r.top, r.right, r.bottom};
    for (int32_t i = 0; i < level->NPoints(); ++i)
    {
      if (!candidate[size_t(i)])
        continue;
      const Vector3P &p = level->Point(i).Position();
      if (dc.MoveToIfInside(inside, p.x, p.y, p.z))
        dc.DrawPoint3D(MarkerRect, 3);
    }
    return;
  }
  // The root has to be current before the proxy test below fetches models through the cache.
  _proxyCache.SetRoot(Option(OptDataRoot));
  Selection sel(level);
  SelectPointsInRect(*level, dc.GetProjection(), r, sel);
  if (const NamedSelection *shown = level->GetShownProxies())
    ProxyRegionTest(*level, _proxyCache, GetDrawResolution(), *shown,
                    ProxyRectRegion(dc, {r.left, r.top, r.right, r.bottom}), &sel);
  // An empty rectangle still runs when something is selected, since it can change that selection.
  // With both empty there is nothing to change, so no command is made and only the views are
  // refreshed.
  if (GComInt && !GComInt->IsLocked(false) && (!sel.IsEmpty() || !level->GetSelection()->IsEmpty()))
    RunSelection(sel, ctrl, shift, true);
  else
  {
    _freeHandPreview = false;
    RefreshViews();
    UpdateBars(0);
  }
}

void DocumentCore::SelectFaceAtPoint(C3DC &dc, float x, float y, bool ctrl, bool shift, bool planar)
{
  ObjectData *level = _lodObject->Active();
  if (!level || !GComInt || GComInt->IsLocked(true))
    return;
  _proxyCache.SetRoot(Option(OptDataRoot));
  const G3dMatrix &combined = dc.GetProjection();
  // Means something only once face is 0 or more, which is why the proxy loop tests face < 0 before
  // comparing depths.
  float bestDepth = 0;
  int32_t face = PickFace(*level, combined, x, y, &bestDepth);
  // Shown proxies are hit through their models and win as a whole.
  if (NamedSelection *shown = level->GetShownProxies())
  {
    const Selection &hidden = *level->GetHidden();
    for (int32_t f = 0; f < level->NFaces(); ++f)
    {
      if (!shown->FaceSelected(f) || hidden.FaceSelected(f))
        continue;
      NamedSelection *proxy = level->FindProxyOfFace(f, true);
      ObjectData *model = proxy ? _proxyCache.GetLevelOfSelection(proxy, GetDrawResolution()) : nullptr;
      if (!model)
        continue;
      Matrix4P place;
      FaceT(level, f).GetProxyTransform(place, false);
      float depth;
      // The smaller depth wins, and a tie keeps the earlier hit. If the level's own face lies at
      // 12.0 and a proxy's model is hit at 9.5, face becomes that proxy's face; a later proxy at
      // 10.0 then changes nothing.
      if (PickPlacedModel(*model, place, combined, x, y, depth) && (face < 0 || depth < bestDepth))
        face = f, bestDepth = depth;
    }
  }

  Selection sel(level);
  if (!planar || face < 0)
    FaceClickSelection(*level, face, ctrl, shift, sel);
  else
  {
    // Validate comes before the raw writes, here and in SelectPainted; keep that order.
    sel.Validate();
    // With Ctrl the region is added to the faces already selected, so their flags are copied
    // first. Without it sel starts empty and the region replaces them.
    if (ctrl)
      for (int32_t f = 0; f < level->NFaces(); ++f)
        sel.SetFaceFlagRaw(f, level->GetSelection()->FaceFlag(f));
    // _edges serves as the blocking set below, so it is brought up to date first.
    UpdateEdges();
    CEdges graph, none;
    if (!level->BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; }))
    {
      // The selection stays as it was.
      Tell(0, nullptr, ObjectData::FaceGraphRefused, IDocumentUi::Error);
      return;
    }
    std::vector<int32_t> outline(PlanarOutlineCapacity);
    // Shift alone passes no blocking edges, so _edges does not limit the region. With no keys,
    // with Ctrl, or with both keys, _edges is passed.
    const CEdges *blocking = shift && !ctrl ? nullptr : &_edges;
    CollectPlanarPolygon(face, *level, graph, outline.data(), PlanarOutlineCapacity, PolygonToolFlags, blocking, &sel,
                         nullptr);
    // Every point of a selected face, not only those of the region's outline: a region's
    // inner points and the points of faces kept with Ctrl move with their faces.
    sel.SelectPointsFromFaces();
  }
  RunSelection(sel, ctrl, shift, false);
}

// Selects through a mask painted on the canvas: the clip area is made white, the polyline is drawn
// over it, and each candidate point whose pixel reads 0 is taken. This destroys the picture in the
// view, so each path after the painting has to end in a refresh.
void DocumentCore::SelectPainted(C3DC &dc, bool ctrl, bool shift)
{
  ObjectData *level = _lodObject->Active();
  if (!level || !GComInt || GComInt->IsLocked(true))
    return;
  ICanvas &canvas = *dc.GetCanvas();
  const DrawRect &clip = dc.GetClipRect();
  CanvasPen oldPen = canvas.SelectPen(DrawPens::Null);
  CanvasBrush oldBrush = canvas.SelectBrush({CanvasBrush::Solid, CanvasRgb(255, 255, 255)});
  // A rectangle drawn without a pen leaves out its right and bottom edges.
  canvas.Rectangle(clip.left, clip.top, clip.right + 1, clip.bottom + 1);
  canvas.SelectBrush(oldBrush);
  canvas.SelectPen(oldPen);
  DrawPolyline(canvas, false);

  Selection sel(level);
  sel.Validate();
  std::vector<uint8_t> candidate;
  RegionCandidatePoints(*level, candidate);
  bool found = false;
  for (int32_t i = 0; i < level->NPoints(); ++i)
  {
    const Vector3P &p = level->Point(i).Position();
    if (candidate[size_t(i)] && dc.GetPixel3D(p.x, p.y, p.z) == 0)
      sel.SetWeightRaw(i, 255), found = true;
  }
  _proxyCache.SetRoot(Option(OptDataRoot));
  // ProxyRegionTest stands to the left of the || so that it runs even when points were already
  // found. With the operands swapped, a single painted point would skip the proxies.
  if (const NamedSelection *shown = level->GetShownProxies())
    found = ProxyRegionTest(*level, _proxyCache, GetDrawResolution(), *shown, ProxyMaskRegion(dc), &sel) > 0 || found;
  if (!found && level->GetSelection()->NFaces() == 0)
  {
    // Nothing is selected here, but the mask still covers the canvas and has to be drawn over.
    RefreshViews();
    return;
  }
  RunSelection(sel, ctrl, shift, true);
}

// The matrix replaces the previous one instead of being multiplied onto it, so each call must pass
// the whole movement since the drag began.
void DocumentCore::SetFreeHandPreview(const G3dMatrix &m)
{
  _freeHandMatrix = m;
  _freeHandPreview = true;
  // Only a redraw: the model itself has not changed while the drag lasts.
  OnViewsUpdate(nullptr, 0);
}

// Ends a drag by applying the previewed matrix once, either to the frame or, as a command, to the
// selected points. Without a preview it does nothing, so a second call is harmless.
void DocumentCore::ApplyFreeHandTransform(bool duplicate)
{
  if (!_freeHandPreview)
    return;
  // The moved points are drawn where they are from now on, not moved once more.
  _freeHandPreview = false;
  ObjectData *level = _lodObject->Active();
  if (_frameMode == 2)
  {
    // Editing the frame moves the frame alone, and is no step of the history.
    G3dMatrix old, moved;
    std::memcpy(old.m, _frame, sizeof old.m);
    std::memcpy(_framePrevious, _frame, sizeof _framePrevious);
    g3dMatrixMultiply(old, _freeHandMatrix, moved);
    std::memcpy(_frame, moved.m, sizeof _frame);
  }
  else if (level && level->GetSelection()->NPoints() > 0 && GComInt && GComInt->GetModel() == _lodObject.get() &&
           GComInt->BeginAction(GStringRes.Get(FreehandTransformId)) == 0)
  {
    bool alongNormals = _services.host && _services.host->MovesAlongNormals();
    bool applied = GComInt->Execute(FreeHandCommand(_freeHandMatrix, duplicate, alongNormals)) == 0;
    if (duplicate)
      UpdateBars(0);
    // Only a transform that was really applied is recorded. Successive drags accumulate: a move by
    // 2 and then by 3 along one axis is recorded as a move by 5.
    if (applied && _recordingTransform)
    {
      G3dMatrix recorded;
      std::memcpy(recorded.m, _recordedTransform, sizeof recorded.m);
      g3dMatrixMultiply(recorded, _freeHandMatrix, recorded);
      std::memcpy(_recordedTransform, recorded.m, sizeof _recordedTransform);
    }
  }
  RefreshViews();
  UpdateEdges();
  RemapAutomapSelection();
  // Tests _drawing directly, since calling Drawing() would create one just to clear it. The
  // normals belong to the shape before the move, so the next drag must compute its own.
  if (_drawing)
  {
    auto &drawing = static_cast<DocDrawing &>(*_drawing);
    drawing.pointNormals.Resize(0);
    drawing.pointNormalsKnown = false;
  }
}
