#pragma once

#include <cstddef>
#include <cstdint>

// The homogeneous 4x4 library of the views, the camera, the 3D-scene import and the
// drawing code. Unlike Matrix4P, matrices are stored row by row and multiply row vectors
// from the left, v' = v * M: a translation sits in row 3. The two conventions live side by
// side on purpose; each caller keeps to its own.

struct G3dVector
{
  float x, y, z, w;
};

struct G3dMatrix
{
  // Element (row r, column c) is element 4r + c.
  float m[16];

  float operator()(int row, int column) const { return m[4 * row + column]; }
  float &operator()(int row, int column) { return m[4 * row + column]; }
};

// Vector part first.
struct G3dQuaternion
{
  float x, y, z, w;

  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  float &operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

// One animation key: rotation, scale, pivot and translation.
struct G3dKey
{
  G3dQuaternion rotation;
  G3dVector scale;
  G3dVector pivot;
  G3dVector translation;
};

// Angles are in radians; sines and cosines are taken in double and rounded once.
void g3dMatrixIdentity(G3dMatrix &m);
void g3dMatrixZero(G3dMatrix &m);
// out = a * b; out may be either operand.
void g3dMatrixMultiply(const G3dMatrix &a, const G3dMatrix &b, G3dMatrix &out);
void g3dMatrixTranslation(G3dMatrix &m, float x, float y, float z);
void g3dMatrixScale(G3dMatrix &m, float x, float y, float z);
// With row vectors, the rotations about x and z turn the same way as g3dMatrixRotationAxis
// about those axes; the one about y turns the other way.
void g3dMatrixRotationX(G3dMatrix &m, float angle);
void g3dMatrixRotationY(G3dMatrix &m, float angle);
void g3dMatrixRotationZ(G3dMatrix &m, float angle);
// The axis must have unit length.
void g3dMatrixRotationAxis(const G3dVector &axis, float angle, G3dMatrix &m);
void g3dMatrixPerspective(G3dMatrix &m, float nearPlane, float farPlane, float fov);
// As g3dMatrixPerspective, with (0,0) = (1,1) = near / (far * k) in place of the field of
// view's cotangent.
void g3dMatrixPerspectiveFactor(G3dMatrix &m, float nearPlane, float farPlane, float k);
// The point at t of the cubic Bezier curve through the control points p[0..3] (x, y, z
// read); each coordinate is summed in control-point order in single precision.
void g3dBezierPoint(const G3dVector p[4], float t, float out[3]);
// Inverse by cofactors; a singular matrix gives non-finite elements. out may be m.
void g3dMatrixInvert(const G3dMatrix &m, G3dMatrix &out);
// out = v * m; out may be v.
void g3dTransformVector4(const G3dMatrix &m, const G3dVector &v, G3dVector &out);
// The same, answering the product.
G3dVector g3dTransformVector4(const G3dMatrix &m, const G3dVector &v);
// out.xyz = (v.xyz * v.w) times the upper-left 3x3 of m; out.w = v.w.
void g3dTransformDirection(const G3dMatrix &m, const G3dVector &v, G3dVector &out);
// out.xyz = v.xyz times the upper-left 3x3 of m (w is not read); out.w = 1.
void g3dTransformDirectionW1(const G3dMatrix &m, const G3dVector &v, G3dVector &out);
void g3dVectorHomogenize(G3dVector &v);
// Normalises x, y, z and sets w = 1; a zero vector gives non-finite components.
void g3dVectorNormalize(G3dVector &v);
// View matrix of an eye looking at a target, with side as its x axis.
void g3dMatrixView(const G3dVector &eye, const G3dVector &target, const G3dVector &side, G3dMatrix &m);
// Rows 0..3 of m become c, d, a, b.
void g3dMatrixFromRows(const G3dVector &a, const G3dVector &b, const G3dVector &c, const G3dVector &d, G3dMatrix &m);

void g3dQuaternionToMatrix(const G3dQuaternion &q, G3dMatrix &m);
void g3dMatrixToQuaternion(const G3dMatrix &m, G3dQuaternion &q);
// Spherical interpolation; no sign flip towards the shorter arc.
void g3dQuaternionSlerp(const G3dQuaternion &a, const G3dQuaternion &b, float t, G3dQuaternion &out);
void g3dQuaternionSquad(const G3dQuaternion &q1, const G3dQuaternion &a, const G3dQuaternion &b, const G3dQuaternion &q2,
                        float t, G3dQuaternion &out);
// The Hamilton product q * p.
void g3dQuaternionMultiply(const G3dQuaternion &p, const G3dQuaternion &q, G3dQuaternion &out);
void g3dQuaternionFromAxisAngle(const G3dVector &axis, float angle, G3dQuaternion &out);
// q = q * (rotation about axis by angle).
void g3dQuaternionRotate(G3dQuaternion &q, const G3dVector &axis, float angle);
void g3dKeyInterpolate(const G3dKey &k1, const G3dKey &k2, float t, G3dKey &out);
// m = Translation(-pivot) * Scale(scale) * rotation * Translation(translation).
void g3dKeyToMatrix(const G3dKey &key, G3dMatrix &m);

// Helpers over the same layouts for the scene import and the drawing code.
void Matrix44TransformVector4(const G3dMatrix &m, const G3dVector &v, G3dVector &out);
// (x, y, z, 1) * m; returns the resulting w.
float Matrix44TransformPoint(const G3dMatrix &m, const float in[3], float out[3]);
// x, y, z of (x, y, z, 1) * m.
void Matrix44TransformPoint3(const G3dMatrix &m, const float in[3], float out[3]);
// (x, y, z) times the upper-left 3x3 of m.
void Matrix44TransformDirection(const G3dMatrix &m, const float in[3], float out[3]);
// The plane and the line embedded in the upper-left corner: a 2D point takes its
// translation from row 2, x' = x m00 + y m10 + m20, y' = x m01 + y m11 + m21; a 1D point
// from row 1, x' = x m00 + m10. Directions leave the translation out.
void Matrix44TransformPoint2(const G3dMatrix &m, const float in[2], float out[2]);
void Matrix44TransformDirection2(const G3dMatrix &m, const float in[2], float out[2]);
float Matrix44TransformPoint1(const G3dMatrix &m, float x);
float Matrix44TransformDirection1(const G3dMatrix &m, float x);
// (-x, -y, -z, 1).
G3dVector Matrix44VectorNegate(const G3dVector &v);
float Matrix44VectorSquareSize(const G3dVector &v);
// v scaled to the given length, w = 1; a zero vector gives non-finite components.
G3dVector Matrix44VectorScaleToSize(const G3dVector &v, float size);
// (1 - t) * a + t * b in x, y, z; w = 1.
G3dVector Matrix44VectorLerp(const G3dVector &a, const G3dVector &b, float t);
// out[i] = Matrix44VectorLerp (a[i], b[i], t) for four points; out may be a or b.
void Matrix44InterpolatePoints(const G3dVector a[4], const G3dVector b[4], float t, G3dVector out[4]);
// As g3dMatrixTranslation and g3dMatrixScale: the identity with (x, y, z) in row 3, or on
// the diagonal.
void Matrix44SetTranslation(G3dMatrix &m, float x, float y, float z);
void Matrix44SetScale(G3dMatrix &m, float x, float y, float z);
// As g3dMatrixView.
void Matrix44SetView(G3dMatrix &m, const G3dVector &eye, const G3dVector &target, const G3dVector &side);
// m = m * the rotation about axis 0 (x), 1 (y) or 2 (z), the g3dMatrixRotationX..Z
// matrices.
void Matrix44RotateAbout(G3dMatrix &m, int32_t axis, float angle);
// m = m * g3dMatrixRotationAxis (axis, angle).
void Matrix44RotateAxisAngle(G3dMatrix &m, const G3dVector &axis, float angle);
// m = m * g3dMatrixPerspective (near, far, fov) with (1,1) times aspect.
void Matrix44Perspective(G3dMatrix &m, float nearPlane, float farPlane, float fov, float aspect);
// m = inverse of m.
void Matrix44Invert(G3dMatrix &m);
// out = a * inverse of m.
void Matrix44MultiplyByInverse(const G3dMatrix &a, const G3dMatrix &m, G3dMatrix &out);

// A stack of matrices that combines its entries lazily. An entry is first written into the
// pending matrix; the next stack operation commits it as pending * top (mode 1, before the
// top) or top * pending (mode 2, after it). Each node holds the full product down to the
// bottom of the stack.
struct G3dStackNode
{
  G3dStackNode *next;
  G3dMatrix matrix;
};

// A pointer and sixteen floats (68 bytes in a 32-bit build).
static_assert(sizeof(G3dStackNode) == sizeof(void *) + 16 * sizeof(float));

enum G3dStackMode : uint8_t
{
  G3dStackNothingPending = 0,
  G3dStackPendingBefore = 1,
  G3dStackPendingAfter = 2,
};

struct G3dMatrixStack
{
  G3dStackNode *top;
  G3dMatrix pending;
  uint8_t mode;
  // Pushes that found no memory; the matching pops count it down and keep the nodes.
  uint8_t overflow;
};

// The record is a pointer, sixteen floats and two bytes, padded to the pointer's alignment
// (72 bytes in a 32-bit build).
static_assert(sizeof(G3dMatrixStack) ==
              (sizeof(void *) + 16 * sizeof(float) + 2 + alignof(void *) - 1) / alignof(void *) * alignof(void *));

void g3dMatrixStackClear(G3dMatrixStack &stack);
// Commits a pending entry; nodes come from the shared free list or the heap.
void g3dMatrixStackPush(G3dMatrixStack &stack);
// Return the pending matrix for the caller to fill, to go before (Pre) or after the top.
G3dMatrix *g3dMatrixStackGetTopPre(G3dMatrixStack &stack);
G3dMatrix *g3dMatrixStackGetTop(G3dMatrixStack &stack);
// The product of all entries, or the identity for an empty stack.
const G3dMatrix *g3dMatrixStackGetCombined(G3dMatrixStack &stack);
// Takes the top entry off into out (when given); returns out, or null when out is null.
G3dMatrix *g3dMatrixStackPop(G3dMatrixStack &stack, G3dMatrix *out);
// Empties the stack and gives its nodes to the shared free list.
void g3dMatrixStackFree(G3dMatrixStack &stack);
// Frees every node of the shared free list to the heap.
void g3dMatrixStackReleasePool();
