// Region selection of the views: the points inside a rubber-band rectangle, the face
// under a click, and how a new selection combines with the current one by the keys held.
// The view supplies its combined matrix (model to window pixels); the results go to the
// model as one undoable CISelect.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "document/view/screenProjection.hpp"
#include "model/selection.hpp"

#include <cstdint>
#include <vector>

class CComInt;
class Matrix4P;
class ObjectData;

// The selection tools of the frame (its edit mode); the pin tool selects like vertices.
enum SelectionTool : int32_t
{
  ToolSelectFaces = 32817,
  ToolSelectVertices = 32818,
  ToolMovePin = 32819,
  ToolSelectObject = 32820
};

// One byte per point: 1 when the point takes part in region selection, that is when it
// is neither hidden nor a point of the shown proxies.
void RegionCandidatePoints(const ObjectData &level, std::vector<uint8_t> &out);
// One byte per face: 1 for a face a click can hit (not hidden, not of a shown proxy).
void VisibleFaces(const ObjectData &level, std::vector<uint8_t> &out);

// A new selection of the level with weight 255 for every candidate point whose projection
// lies inside the rectangle (in either corner order, edges included) and in front.
void SelectPointsInRect(const ObjectData &level, const G3dMatrix &combined, const ScreenRect &rect, Selection &out);

// The visible face under the window point: the faces' triangles (a quad as the fan
// 0-1-2, 0-2-3) run through the drawing context's strip hit test with the window point at
// depth 0 as the probe; among those it hits, the one whose plane lies nearest in front at
// the point wins. Triangles with a vertex behind the camera are not hit. -1 for none;
// depth, when given, receives the winning depth.
int32_t PickFace(const ObjectData &level, const G3dMatrix &combined, float x, float y, float *depth = nullptr);
// The same test over the visible faces of a model placed by a transform (a proxy's
// model): true when one is under the point, with the nearest depth.
bool PickPlacedModel(const ObjectData &model, const Matrix4P &place, const G3dMatrix &combined, float x, float y,
                     float &depth);

// The selection a click on face (or -1 for none) makes: the current face flags with Ctrl,
// else none; the face's flag set, or cleared with Ctrl and Shift; every point of a
// selected face at 255; with Shift alone grown to whole connected parts.
void FaceClickSelection(const ObjectData &level, int32_t face, bool ctrl, bool shift, Selection &out);

// Adds to sel, until nothing more is added, every face that has a point in it together
// with all the face's points (weight 255): sel then covers whole connected parts.
void GrowToConnectedParts(const ObjectData &level, Selection &sel);

// Merges a new selection into the level's current one by the tool and the keys, leaving
// the result in sel: faces with a point in sel join it (faces tool), or whole parts
// (object tool); sel selects every face whose points it all holds; then Ctrl+Shift
// subtracts it from the current selection, Ctrl adds it, Shift intersects, and no key
// keeps it as it is.
void CombineSelection(int32_t tool, Selection &sel, const ObjectData &level, bool shift, bool ctrl);

// The end of a rubber-band drag: when the points in the rectangle or the current selection
// are not empty, and the interpreter is not locked (nothing is shown then), opens the
// action and runs a CISelect of the combined result. True when the command ran.
bool ApplyRectangleSelection(CComInt &interp, const char *actionName, ObjectData &level, const G3dMatrix &combined,
                             const ScreenRect &rect, int32_t tool, bool ctrl, bool shift);
// A click in Touch Faces mode: unless the interpreter is locked (it tells the user), picks
// the face under the point and runs the action with a CISelect of the click's selection,
// also when nothing was hit. True when the command ran.
bool ApplyFaceClick(CComInt &interp, const char *actionName, ObjectData &level, const G3dMatrix &combined, float x,
                    float y, bool ctrl, bool shift);
