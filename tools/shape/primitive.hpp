// The editor's primitive meshes (plane, circle, cylinder, box, sphere): their parameter
// record, its 32-byte block in command streams, and CreatePrimitive, which adds one to a
// mesh level under a transform and selects it. The view's primitive commands, the motion
// importers and the material preview all build their geometry here.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

class ObjectData;

// The kind of a primitive is the id of the dialog template that edits it; 157 shows
// every field and builds nothing by itself.
enum PrimitiveKind : int32_t
{
  PrimitiveAnyKind = 157,
  PrimitivePlane = 295,
  PrimitiveCircle = 296,
  PrimitiveCylinder = 297,
  PrimitiveBox = 298,
  PrimitiveSphere = 299
};

enum PrimitiveAlign : int32_t
{
  PrimitiveCentreToPin = 0,
  PrimitiveAlignBottom = 1,
  PrimitiveAlignTop = 2
};

struct PrimitiveParams
{
  // The counts a stream or the dialog accepts.
  static constexpr uint32_t MinSegments = 1;
  static constexpr uint32_t MaxSegments = 1000;
  static constexpr float MaxSize = 1e20f;
  static constexpr int32_t BlockSize = 32;

  // X is also the radial count of circles and cylinders and the horizontal count of the
  // sphere; Y the sphere's vertical count (its rings are Y / 2).
  uint32_t segmentsX = 1, segmentsY = 1, segmentsZ = 1;
  float radius = 1;
  float sizeX = 1, sizeY = 1, sizeZ = 1;
  int32_t align = PrimitiveCentreToPin;
  // Circles and the cylinder's caps get a centre point and a fan of triangles.
  int32_t centre = 0;
  int32_t kind = PrimitiveAnyKind;

  // The block: segments X, Y, Z (u32), sizes X, Y, Z and the radius (f32), the kind
  // (i32). Align and the centre flag are not written, so a primitive read back is
  // centred on its transform and its circles have no centre point.
  void SaveParams(std::ostream &out) const;
  // False when the stream ended early, a segment count lies outside 1 to 1000, or a size
  // or the radius is not finite: counts and sizes from a file are never trusted to build
  // a mesh of any size. Align and centre are reset to 0 either way.
  bool LoadParams(std::istream &in);
  // The points and faces the primitive adds (a segment count of 0 builds as 1; a kind
  // that builds nothing adds none). Each axis is capped, their product is not: a box of
  // 1000 segments on every axis has six million faces.
  void Counts(int64_t &points, int64_t &faces) const;
};

// Whether the level can take the primitive (ObjectData::GrowthFits of its counts): false,
// with the reason in `why`, when its points or faces would pass what a level can number,
// or when the new points and faces would need more than availableBytes (0: the memory at
// hand). Asked before anything is allocated, so that a refused primitive leaves the level
// as it was.
bool PrimitiveFits(const ObjectData &level, const PrimitiveParams &params, uint64_t availableBytes, std::string &why);

// The placement of a primitive made in a view: the inverse of world x translation by the
// pin x rotation by the azimuth about Z x rotation by the elevation about X, so that the
// primitive is built about the pin and turned to face the view. The translation takes the
// pin as the camera keeps its points (the negated camera-world point: minus the model
// pin through the world matrix), so the unit space's origin lands on the model pin.
void PrimitivePlacement(const G3dMatrix &world, const Vector3P &pin, float azimuth, float elevation, G3dMatrix &out);

// The point p (row vector, w = 1) times m, divided by w when w is not 1.
Vector3P TransformPrimitivePoint(const G3dMatrix &m, const Vector3P &p);

// Adds the primitive of params.kind (any other kind adds nothing) to the level, placed by
// the transform (row vectors, translation in the fourth row) after scaling the unit shape
// by half the sizes, and moved by half size Z along the target y when aligned. The new
// points (weight 255) and faces become the whole current selection. Faces have no
// texture, material or flags and normal index 0; planes, cylinder and box sides and
// spheres get UVs in the active UV set. A segment count of 0 builds as 1. False, with the
// level unchanged and the reason in `why` when given, for a primitive that does not fit
// (PrimitiveFits against availableBytes, 0: the memory the system has free).
bool CreatePrimitive(ObjectData &level, const PrimitiveParams &params, const G3dMatrix &transform,
                     std::string *why = nullptr, uint64_t availableBytes = 0);
