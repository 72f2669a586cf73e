#pragma once
// The script type Matrix: one single-precision affine transform (three orientation
// columns aside, up, dir, then the position), with which scripts place model parts.

#include "base/Math/math3dP.hpp"
#include "script/Evaluator/gameValue.hpp"

inline constexpr GameType GameMatrix = 0x1000;

class GdMatrix : public GameData, public Matrix4P
{
public:
  // Not-a-number in all twelve numbers, until a command fills it.
  GdMatrix() = default;
  explicit GdMatrix(const Matrix4P &value) : Matrix4P(value) {}

  GameType GetType() const override { return GameMatrix; }
  GameData *Clone() const override { return new GdMatrix(*this); }
  // The four columns in storage order, each "[x,y,z]" with six decimals, no blanks.
  RString GetText() const override;
  // All twelve numbers equal as floats (so a not-a-number is never equal).
  bool IsEqualTo(const GameData *other) const override;
  const char *GetTypeName() const override { return "Matrix"; }
};

// The type entry's creator.
GameData *CreateMatrixData();

namespace ModelScript
{
inline bool IsMatrix(const GameValue &value) { return value.GetType() == GameMatrix; }
// The operand's matrix (the overloads, or an IsMatrix test, guarantee the type).
inline const Matrix4P &MatrixOf(const GameValue &value) { return *static_cast<GdMatrix *>(value.GetData()); }
inline GameValue NewMatrixValue(const Matrix4P &value) { return GameValue(new GdMatrix(value)); }
} // namespace ModelScript
