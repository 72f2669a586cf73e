// The commands of faces: making face values, vertices, names, texture coordinates and
// flags. A face value is checked at every command: its level must exist and still have
// the face.
#include "model/faceT.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"

using namespace ModelScript;

namespace
{
// The accessor of the face a FaceT value names, bound at the moment of the command.
bool BindFace(GameState *state, const GameValue &value, FaceT &face)
{
  // The level is looked up again for each command, since a face value stores a link and an index,
  // not a pointer to the face. On false the accessor stays unattached and the caller answers nil.
  ObjectData *level = FaceLevelOf(state, value);
  if (!level) return false;
  face.Attach(level, FaceValueOf(value).FaceIndex());
  return true;
}
} // namespace

namespace ModelCommands
{
GameValue FaceAt(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t index = IndexOf(right);
  // An index outside the level answers nil without setting an error here; valid indexes run from 0
  // to NFaces() - 1.
  if (index < 0 || index >= level->NFaces()) return GameValue();
  // The new value shares the level value's link, so later commands find the same level through it.
  return GameValue(new GdFaceT(LevelValueOf(left).Link(), index));
}

GameValue AddFace(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // The result of ReserveFaces goes back as a script number, a float, which holds whole numbers
  // exactly up to 16777216.
  return GameValue(float(level->ReserveFaces(1)));
}

GameValue SetVertices(GameState *state, const GameValue &left, const GameValue &right)
{
  FaceT face;
  if (!BindFace(state, left, face)) return GameValue();
  const GameArrayType &array = right.GetArray();
  int32_t n = array.Size();
  // The count is tested before the loop because points has room for four indexes; another count
  // answers nil and leaves the face alone.
  if (n != 3 && n != 4) return GameValue();
  int32_t points[4];
  // Every index is checked before anything is written, so a refused call leaves the face
  // as it was.
  for (int32_t k = 0; k < n; ++k)
  {
    points[k] = IndexOf(array[k]);
    if (points[k] < 0 || points[k] >= face.GetObject()->NPoints())
    {
      state->SetError(EvalDim);
      return GameValue();
    }
  }
  // The corner count is set first, so that each corner written next lies within the face's new
  // size.
  face.SetN(n);
  for (int32_t k = 0; k < n; ++k) face.SetPoint(k, points[k]);
  return left;
}

GameValue GetVertices(GameState *state, const GameValue &argument)
{
  FaceT face;
  if (!BindFace(state, argument, face)) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  // Lists the point indexes in corner order, three or four numbers in the form that SetVertices
  // takes.
  for (int32_t k = 0; k < face.N(); ++k) array.Add(GameValue(float(face.GetPoint(k))));
  return result;
}

GameValue SetTexture(GameState *state, const GameValue &left, const GameValue &right)
{
  FaceT face;
  if (!BindFace(state, left, face)) return GameValue();
  face.SetTexture(right.GetString());
  // Answering the face value itself lets a script apply a further command to the result.
  return left;
}

GameValue SetMaterial(GameState *state, const GameValue &left, const GameValue &right)
{
  FaceT face;
  if (!BindFace(state, left, face)) return GameValue();
  face.SetMaterial(right.GetString());
  return left;
}

GameValue GetTexture(GameState *state, const GameValue &argument)
{
  FaceT face;
  if (!BindFace(state, argument, face)) return GameValue();
  return GameValue(face.GetTexture());
}

GameValue GetMaterial(GameState *state, const GameValue &argument)
{
  FaceT face;
  if (!BindFace(state, argument, face)) return GameValue();
  return GameValue(face.GetMaterial());
}

GameValue SetUVSet(GameState *state, const GameValue &left, const GameValue &right)
{
  FaceT face;
  if (!BindFace(state, left, face)) return GameValue();
  const GameArrayType &array = right.GetArray();
  // The list is flat, u before v: corner 2 takes elements 4 and 5. A triangle reads elements 0 to
  // 5 and a quad 0 to 7; later elements are not read.
  for (int32_t k = 0; k < face.N(); ++k)
    face.SetUV(k, ElementOf(array, 2 * k).GetScalar(), ElementOf(array, 2 * k + 1).GetScalar());
  return left;
}

GameValue GetUVSet(GameState *state, const GameValue &argument)
{
  FaceT face;
  if (!BindFace(state, argument, face)) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  // Writes the same flat u, v order that SetUVSet reads, so a result can be given to another face
  // with as many corners.
  for (int32_t k = 0; k < face.N(); ++k)
  {
    UVPair uv = face.GetUV(k);
    array.Add(GameValue(uv.u));
    array.Add(GameValue(uv.v));
  }
  return result;
}

GameValue SetFaceFlags(GameState *state, const GameValue &left, const GameValue &right)
{
  FaceT face;
  if (!BindFace(state, left, face)) return GameValue();
  const GameArrayType &array = right.GetArray();
  // The argument is [selector, value]. The size is tested before element 1 is read, and the
  // selector's own form is left to ReadSelector.
  if (array.Size() != 2 || !IsScalar(array[1]))
  {
    state->TypeError(GameArray, right.GetType(), "setFaceFlags");
    return GameValue();
  }
  FlagSelector selector = ReadSelector(state, array[0]);
  // Only the bits under the mask change. With flags 0x1234, mask 0x0F00 and a placed value of
  // 0x0300, the masked flags 0x1034 become 0x1334.
  face.SetFlags((face.GetFlags() & ~selector.mask) | selector.Place(array[1].GetScalar()));
  return left;
}

GameValue GetFaceFlags(GameState *state, const GameValue &left, const GameValue &right)
{
  FaceT face;
  if (!BindFace(state, left, face)) return GameValue();
  // Here the right side is the selector itself, not an array as in SetFaceFlags.
  FlagSelector selector = ReadSelector(state, right);
  return GameValue(float(selector.Read(face.GetFlags())));
}
} // namespace ModelCommands
