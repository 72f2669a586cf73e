#pragma once
// The frame of a face, shared by the tools that read directions in a face's own axes
// (animation normalization, locked normals).

#include "base/Math/g3dMatrix.hpp"

class FaceT;
class ObjectData;

// The frame of a face from its vertices 0, 1 and 2 (rows a, c, n and p0): a point
// (u, v, w, 1) in face coordinates maps to p0 + u a + v c + w n, n being the face's
// normal. False, leaving out unchanged, when the three points give no frame (they
// coincide or lie on a line).
bool FaceFrame(const ObjectData &level, const FaceT &face, G3dMatrix &out);
