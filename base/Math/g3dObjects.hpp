#pragma once

#include "base/Math/g3dMatrix.hpp"

#include <cstdint>

// Small reference-counted objects of the views over the 4x4 library. A new object holds
// one reference, its creator's.
class CG3DObject
{
  int32_t _refCount = 1;

public:
  CG3DObject() = default;
  CG3DObject(const CG3DObject &) = delete;
  CG3DObject &operator=(const CG3DObject &) = delete;

  virtual void AddRef() { ++_refCount; }
  virtual bool QueryA(void *) { return false; }
  virtual bool QueryB(void *) { return false; }
  virtual void AddRefVia(CG3DObject *object) { object->AddRef(); }
  // Drops one reference of object; the last one destroys and frees it. The object must
  // have been created with new.
  virtual void Release(CG3DObject *object)
  {
    if (--object->_refCount == 0) delete object;
  }
  virtual ~CG3DObject() = default;

  // Drops one reference of this object.
  void Release() { Release(this); }
  int32_t GetRefCount() const { return _refCount; }
};

class CGMatrix : public CG3DObject
{
  G3dMatrix _matrix;

public:
  // Starts as the identity.
  CGMatrix() { g3dMatrixIdentity(_matrix); }
  ~CGMatrix() override = default;

  G3dMatrix *GetMatrix() { return &_matrix; }
  const G3dMatrix *GetMatrix() const { return &_matrix; }
  // m may be this object's own matrix.
  void SetInverse(const G3dMatrix &m);
};

class CGMatrixStack : public CG3DObject
{
  G3dMatrixStack _stack;

public:
  CGMatrixStack() { g3dMatrixStackClear(_stack); }
  // Gives the nodes back to the shared free list.
  ~CGMatrixStack() override { g3dMatrixStackFree(_stack); }

  void Clear();
  G3dMatrix *GetTopPre() { return g3dMatrixStackGetTopPre(_stack); }
  G3dMatrix *GetTop() { return g3dMatrixStackGetTop(_stack); }
  // Puts m before (MultiplyPre) or after (Multiply) the entries of the stack.
  void MultiplyPre(const G3dMatrix &m) { *GetTopPre() = m; }
  void Multiply(const G3dMatrix &m) { *GetTop() = m; }
  const G3dMatrix *GetCombined() { return g3dMatrixStackGetCombined(_stack); }
  G3dMatrix *Pop(G3dMatrix *out) { return g3dMatrixStackPop(_stack, out); }
  G3dMatrixStack &Record() { return _stack; }
};

// What a vertex collection describes: four groups of three values (position, normal,
// colour and texture coordinates of a vertex layout), the vertex data and one further
// value (the vertex count).
struct G3dVertexDescription
{
  float groups[4][3] = {};
  const void *vertices = nullptr;
  int32_t count = 0;
};

// A collection of vertices for the driver, built from a description; nothing in the
// editor draws through one.
class CGVertexCol : public CG3DObject
{
  G3dVertexDescription _description;
  // The layout code of a described collection.
  int32_t _layout = 8;

public:
  explicit CGVertexCol(const G3dVertexDescription &source) : _description(source) {}
  // The description of another collection, with a reference count of its own.
  explicit CGVertexCol(const CGVertexCol &source) : CG3DObject(), _description(source._description) {}
  ~CGVertexCol() override = default;

  const G3dVertexDescription &GetDescription() const { return _description; }
  int32_t GetLayout() const { return _layout; }
};

// The renderer driver's depth-range query: code 9 asks for the lower bound, 10 for the
// upper one. The editor never loads the driver library, so the query holds its stand-in.
using G3dQueryFunction = int32_t (*)(int32_t code);
extern G3dQueryFunction G3dQuery;
// True when entry is a function of the driver library rather than its stand-in.
bool G3dIsFunctionBound(G3dQueryFunction entry);

// The matrices of a view's camera: points go through view, projection and viewport; the
// forward stack carries model transforms on top of that, the inverse stack their inverses.
class CGCamera2 : public CG3DObject
{
  G3dMatrix _view;
  G3dMatrix _projection;
  G3dMatrix _viewport;
  CGMatrixStack _forward;
  CGMatrixStack _inverse;

public:
  // All three matrices start as the identity, both stacks empty.
  CGCamera2();

  G3dMatrix &View() { return _view; }
  G3dMatrix &Projection() { return _projection; }
  G3dMatrix &Viewport() { return _viewport; }
  CGMatrixStack &ForwardStack() { return _forward; }
  CGMatrixStack &InverseStack() { return _inverse; }

  // Orbits target at distance: Translation(target) * RotationZ(angleZ) * RotationX(angleX)
  // * Translation(0, 0, distance).
  void SetOrbit(const G3dVector &target, float angleZ, float angleX, float distance);
  // Scales to the window and maps depth to the driver's range (0..1 without a driver).
  void SetViewport(float x0, float y0, float sx, float sy);
  // Empties both stacks and starts the forward one with view * projection * viewport.
  void ResetStacks();
  // Adds m to the forward stack and its inverse to the inverse stack, before the entries
  // (after false) or after them.
  void PushTransform(const G3dMatrix &m, bool after);
};
