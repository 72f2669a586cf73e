#pragma once

#include "model/objectData.hpp"

#include <cstddef>
#include <cstdint>

// RTM animations: one 3x4 matrix per bone and frame. A bone is a named selection; the
// export fits each bone's matrix from four reference points, the import moves every
// point by the blend of its bones' matrices.

// Called with the selection name of a bone for which the export finds no reference
// points (the bone then keeps the identity); by default it does nothing. The main window
// puts a message in its place when it is created.
using BoneWarningFunction = void (*)(const char *name);
extern BoneWarningFunction BoneWarningHook;

// The four points whose positions fix a bone's matrix: the origin of the frame, then the
// ends of its three legs. All -1 when the bone has no reference.
struct BoneReference
{
  int32_t slot = -1;
  int32_t points[4] = {-1, -1, -1, -1};

  bool IsFound() const { return points[0] >= 0; }
};

// Names that begin with "*", "-", "." or "!" mark helper selections, not bones.
bool IsBoneName(const char *name);

// The bones of the level in slot order with their references in the reference phase;
// out holds room for ObjectData::MaxNamedSel bones. Returns the number of bones.
int32_t FindAllBoneReferences(const ObjectData &level, const AnimationPhase &reference, BoneReference *out);
// Searches the best-shaped quadruple of the bone's points; false, after calling
// BoneWarningHook with the bone's name, when no quadruple is good enough.
bool FindBoneReference(const NamedSelection &bone, const AnimationPhase &reference, BoneReference &out);
// The affine map that carries the bone's reference points from the reference phase to
// the frame; the identity for a bone without reference.
void ComputeBoneMatrix(Matrix4P &out, const BoneReference &bone, const AnimationPhase &frame,
                       const AnimationPhase &reference);

// Exports a copy of the level with the step motion of the named selection measured and
// taken out (see ObjectData::ExportRTM for the result).
int32_t ExportRTMWithSteps(const char *selection, const ObjectData &level, const char *path);

// A bone name as stored: 32 bytes, the text before the first zero byte (all 32 when
// there is none).
struct RtmName
{
  static constexpr int32_t Size = 32;
  char text[Size + 1];
};

struct RtmRecord
{
  RtmName name;
  Matrix4P matrix;
};

// The content of an RTM file.
struct RtmAnimation
{
  float stepX = 0, stepY = 0, stepZ = 0;
  AutoArray<RtmName> bones;
  AutoArray<float> times;
  // Frame f's record of its b-th bone at f x (number of bones) + b.
  AutoArray<RtmRecord> records;
};

// Reads the bytes of an RTM file ("RTM_0101", or the older "RTM_0100" with a Z step
// only). False for anything else, for counts that need more bytes than there are and
// for a frame time that is not a number.
bool ReadRtm(const uint8_t *data, size_t size, RtmAnimation &out);
// The same from a file; false also when it cannot be read.
bool ReadRtmFile(const char *path, RtmAnimation &out);
// Replaces the level's animation by the rest pose at -0.5 and the animation's frames.
void ApplyRtm(ObjectData &level, const RtmAnimation &animation);
