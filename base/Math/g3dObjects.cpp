/*
 * Fills a camera's matrices and feeds its transform stacks. ResetStacks multiplies view,
 * projection and viewport into the forward stack, so a later change to one of them shows there
 * after the next reset. Transforms pushed afterwards go to both stacks, inverted for the second.
 */
#include "base/Math/g3dObjects.hpp"

namespace
{
// Stands in for the driver's query while no driver is loaded.
int32_t QueryStandIn(int32_t) { return 0; }
} // namespace

constinit G3dQueryFunction G3dQuery = QueryStandIn;

bool G3dIsFunctionBound(G3dQueryFunction entry)
{
  return entry != nullptr && entry != QueryStandIn;
}

void CGMatrix::SetInverse(const G3dMatrix &m)
{
  g3dMatrixInvert(m, _matrix);
}

void CGMatrixStack::Clear()
{
  // The nodes go back to the free list before the record is reset; the other order would lose
  // them.
  g3dMatrixStackFree(_stack);
  g3dMatrixStackClear(_stack);
}

CGCamera2::CGCamera2()
{
  g3dMatrixIdentity(_view);
  g3dMatrixIdentity(_projection);
  g3dMatrixIdentity(_viewport);
}

void CGCamera2::SetOrbit(const G3dVector &target, float angleZ, float angleX, float distance)
{
  G3dMatrix step;
  g3dMatrixTranslation(_view, target.x, target.y, target.z);
  // Row vectors meet the leftmost factor first, so each further step is multiplied on the right.
  g3dMatrixRotationZ(step, angleZ);
  g3dMatrixMultiply(_view, step, _view);
  g3dMatrixRotationX(step, angleX);
  g3dMatrixMultiply(_view, step, _view);
  g3dMatrixTranslation(step, 0, 0, distance);
  g3dMatrixMultiply(_view, step, _view);
}

void CGCamera2::SetViewport(float x0, float y0, float sx, float sy)
{
  float lo = 0, hi = 1;
  if (G3dIsFunctionBound(G3dQuery))
  {
    lo = float(G3dQuery(9));
    hi = float(G3dQuery(10));
  }
  g3dMatrixIdentity(_viewport);
  _viewport(0, 0) = sx;
  _viewport(1, 1) = sy;
  // Depth becomes z * (hi - lo) + lo, so the bounds 0 and 1 leave it unchanged.
  _viewport(2, 2) = hi - lo;
  _viewport(3, 0) = x0;
  _viewport(3, 1) = y0;
  _viewport(3, 2) = lo;
}

void CGCamera2::ResetStacks()
{
  _forward.Clear();
  _inverse.Clear();
  G3dMatrix projected;
  g3dMatrixMultiply(_projection, _viewport, projected);
  // GetTopPre returns the pending matrix, which the next stack operation commits.
  g3dMatrixMultiply(_view, projected, *_forward.GetTopPre());
}

void CGCamera2::PushTransform(const G3dMatrix &m, bool after)
{
  G3dMatrix inverse;
  g3dMatrixInvert(m, inverse);
  if (after)
  {
    _forward.Multiply(m);
    _inverse.Multiply(inverse);
  }
  else
  {
    _forward.MultiplyPre(m);
    _inverse.MultiplyPre(inverse);
  }
}
