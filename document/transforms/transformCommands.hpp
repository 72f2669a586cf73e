// The point transforms: the numeric transform of the transform dialog (CITransformPoints),
// the mouse-dragged transform (CIFreeHandTrns), and the helpers the document and the views
// use around them (offset normals, the previewed position of a point, the centred pin).
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

class LODObject;
class ObjectData;

// The command ids of the transform dialog.
enum TransformKind : int32_t
{
  TransformMove = 32903,
  TransformRotate = 32904,
  TransformScale = 32905
};

// The parameters of the transform dialog, without the dialog: the window side fills them
// from its fields, the command keeps and records them.
struct TransformParams
{
  int32_t commandId = TransformMove;
  bool allAnimations = false;
  bool allLods = false;
  bool relativeToPin = false;
  bool selectedOnly = false;
  // Move: the offset; rotate: degrees about X, Y and Z, in that order; scale: factors.
  float x = 0, y = 0, z = 0;
  // The pin when the command was built; used with relativeToPin, which is not recorded.
  Vector3P pin;

  // Writes and reads, in this order: all animations, all levels, selected only (32-bit
  // integers), x, y, z (32-bit floats) and the command id (32-bit integer). Load is false
  // when the stream ended early; relativeToPin is then false.
  void SaveParams(std::ostream &out) const;
  bool LoadParams(std::istream &in);
  // The transform (row vectors, translation in row 3) about its centre: the pin with
  // relativeToPin, else the origin when all animations or all levels are set, else the
  // mean of the active level's points (its selected points with selectedOnly; the origin
  // when there are none). Any other command id gives the identity.
  void MakeMatrix(const ObjectData &active, G3dMatrix &out) const;
  // Moves every point of the active level (or of every level) fully to its transformed
  // position (the selected ones with selectedOnly), and with allAnimations the same
  // points in every phase timed at -0.00001 or later.
  void BuildTransform(LODObject &model) const;
  // False when the dialog's OK would do nothing: selected points only, one level, and no
  // point selected.
  bool HasWork(const ObjectData &active) const;
};

class CITransformPoints : public CICommand
{
public:
  static constexpr int32_t TypeId = 13;

  explicit CITransformPoints(const TransformParams &params) : _params(params) {}

  int32_t Execute(LODObject *model) override;
  void Save(std::ostream &out) const override { _params.SaveParams(out); }
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const TransformParams &GetParams() const { return _params; }

private:
  TransformParams _params;
};

// A transform dragged with the mouse, applied to the selected points of the active level
// by their weights: a point of weight w moves w/255 of the way to its transformed place;
// locked points never move.
class CIFreeHandTrns : public CICommand
{
public:
  static constexpr int32_t TypeId = 15;

  CIFreeHandTrns(const G3dMatrix &transform, bool duplicateFirst, bool alongNormals);

  // One factor per animation phase (the animation list bar's lock weights); a phase
  // whose factor is not 0 moves too, by a blend of the transform and the identity.
  void SetPhaseFactors(int32_t count, const float *factors);

  int32_t Execute(LODObject *model) override;
  // The 16 floats of the transform, the duplicate byte, the along-normals byte; the
  // phase factors are not recorded.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const G3dMatrix &GetTransform() const { return _transform; }
  bool DuplicatesFirst() const { return _duplicateFirst; }
  bool MovesAlongNormals() const { return _alongNormals; }
  const std::vector<float> &GetPhaseFactors() const { return _phaseFactors; }

private:
  G3dMatrix _transform;
  bool _duplicateFirst;
  std::vector<float> _phaseFactors;
  bool _alongNormals;
};

// The matrix of one animation phase of factor f: the 3x3 part blends the transform with the
// identity (m f + (1 - f) on the diagonal, m f elsewhere) and has its rows normalised when
// it is not diagonal, so a blended rotation stays a rotation; the translation is m f.
void PhaseMatrix(const G3dMatrix &m, float f, G3dMatrix &out);

// Per-point directions that move every adjacent selected face plane by about one unit:
// recomputes the level's normals, then for every point of a selected face the mean of
// the face normals scaled by 1 / cos of their angle to the point's mean normal (faces at
// 90 degrees or more are left out). Points of no selected face get (0, 0, 0).
void ComputeOffsetNormals(std::vector<Vector3P> &out, ObjectData &level);

// The previewed position of point p: the matrix applied to it, or, moving along normals,
// p plus the sum of the matrix's translation times the point's offset normal; blended
// from p by f when f >= 0.
Vector3P PreviewPointPosition(const G3dMatrix &m, bool alongNormals, const Vector3P &offsetNormal, const Vector3P &p,
                              float f);

// "Center Pin": the mean position of the points of non-zero weight of a non-empty current
// selection, else of the points that are not hidden; (0, 0, 0) when there is none.
Vector3P CenterPinPosition(const ObjectData &level);

// Registers the stream loaders of CITransformPoints and CIFreeHandTrns with the
// process-wide command factory (once; later calls change nothing).
void RegisterTransformCommands();
