// The order of semi-transparent faces: the engine draws faces in their stored order, so
// alpha faces are reordered among their own slots by which side of each other they lie.
#pragma once

#include "model/faceT.hpp"

// Decides which faces are alpha faces.
class IObjIsFaceAlpha
{
public:
  virtual ~IObjIsFaceAlpha() = default;
  virtual bool IsFaceAlpha(const FaceT &face) const = 0;
};

// By texture file name: the extension ".paa", or "_ca" (both without case) right before
// the extension with something in front of it.
class ObjIsFaceAlphaDefault : public IObjIsFaceAlpha
{
public:
  bool IsFaceAlpha(const FaceT &face) const override;
};

// Reorders the faces that faces flags (all faces when null) and that test calls alpha,
// among the slots they hold: a face that lies behind another's plane, or across it
// while the other lies in front of its own, gives way and moves to a later slot.
// Other faces keep their slots. Faces carry their mapping and their flags in every
// selection. The work shows as n (n + 1) / 2 steps of a progress bar; on a stop request
// the order reached so far is written. The sort always ends: each pass that moves the
// candidate records a move not yet recorded for the current slot.
void SortAlphaFaces(ObjectData &level, const IObjIsFaceAlpha &test, const Selection *faces);
