// The arithmetic of a view's background images on top of CTextureMapping: corners tied to
// model positions (so that an image follows the camera), the rotation angle of a Ctrl
// drag, a corner drag that keeps the parallelogram, the arrow keys, fitting an image to
// a rectangle or to the selected points, and the texture coordinates of the selected
// faces seen through the current image. The view window calls these from its handlers.
#pragma once

#include "document/view/screenProjection.hpp"
#include "document/view/textureMapping.hpp"

#include <cstdint>
#include <vector>

class ObjectData;
struct ViewMatrices;

// The texture coordinates a background mapping gives one face, vertex 0 to 3 (the
// background-mapping command's record of a face).
struct BackgrndMapFace
{
  float u[4] = {};
  float v[4] = {};
};

// Every corner's model position: the point under the corner on the plane through the
// reference parallel to the screen.
void SyncImageCorners(CTextureMapping &image, const ViewMatrices &matrices, const Vector3P &reference);
// Every corner from its model position, projected (divided by w).
void ProjectImageCorners(CTextureMapping &image, const G3dMatrix &combined);

// The turn (degrees) of a Ctrl drag about the image's centre from the anchor to the
// point, in whole steps when the step (option 1013) is not 0.
float ImageRotationAngle(float cx, float cy, float ax, float ay, float px, float py, float step);

// A corner dragged to the point; unless the mapping may be non-linear (option 1004) the
// opposite corner follows so that the image stays a parallelogram.
void DragImageCorner(CTextureMapping &image, int32_t corner, float x, float y, bool nonLinear);

// The move of an arrow key (a virtual key code: left 0x25 to down 0x28) by the step;
// false for other keys.
bool ArrowKeyVector(uint32_t key, float step, float &dx, float &dy);
// An arrow key in the Edit Texture mode: the whole image moves, or with Shift one corner
// is stretched.
void MoveImageByKey(CTextureMapping &image, float dx, float dy, bool shift);

// The corners from two opposite points: corner 0 at (x0, y0), 2 at (x1, y1), 1 at
// (x1, y0) and 3 at (x0, y1); the texture coordinates return to the image's extent.
void SetImageRectangle(CTextureMapping &image, float x0, float y0, float x1, float y1);

// The screen box of the selected points in front of the camera (z >= 0 and w >= 0);
// empty (all 0) when there is none.
ScreenRect SelectedPointsBox(const ObjectData &level, const G3dMatrix &combined);

// The background mapping's records: for each selected face of the level (index order),
// each vertex projected and mapped through the image. False when one vertex cannot be
// mapped.
bool BackgroundMappingRecords(const ObjectData &level, const G3dMatrix &combined, const CTextureMapping &image,
                              std::vector<BackgrndMapFace> &faces);
