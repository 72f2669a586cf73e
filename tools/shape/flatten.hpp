// Flattening the selected points onto a plane: the plane of each choice of the flatten
// dialog as pure functions, and the recorded command that projects the points.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>

class ObjectData;

// The plane a x + b y + c z + d = 0.
struct FlattenPlane
{
  float a = 0, b = 0, c = 1, d = 0;
};

// The normal of the view plane: the plane through the screen points (0, 0, 0), (300, 0, 0)
// and (300, 300, 0) carried into model space by the inverse of the view's camera matrix
// (each divided by its w), normalised.
Vector3P ViewPlaneNormal(const G3dMatrix &inverseCamera);

// The normal of the least-squares plane through the centre fitted to the selected points:
// the eigenvector of the smallest eigenvalue of their covariance about the centre. False
// when no point is selected.
bool FitPlaneNormal(const ObjectData &level, const Vector3P &centre, Vector3P &normal);

// The mean of the selected points, the origin when none is.
Vector3P SelectedPointsCentre(const ObjectData &level);

// The plane of the given normal (normalised here) through the centre.
FlattenPlane PlaneThrough(Vector3P normal, const Vector3P &centre);

class CIFlattenPoints : public CICommand
{
public:
  static constexpr int32_t TypeId = 35;

  explicit CIFlattenPoints(const FlattenPlane &plane) : _plane(plane) {}

  // 0. Every selected point of the active level moves to its orthogonal projection onto
  // the plane, for a normal of any length; a zero normal moves nothing.
  int32_t Execute(LODObject *model) override;
  // a, b, c, d (16 bytes).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Refuses values that are not finite.
  static CICommand *CreateFromStream(std::istream &in);

  const FlattenPlane &GetPlane() const { return _plane; }

private:
  FlattenPlane _plane;
};

void FlattenLevel(ObjectData &level, const FlattenPlane &plane);
