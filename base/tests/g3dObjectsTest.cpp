/*
 * Exercises the reference-counted object, the matrix objects, the camera and the vertex
 * collection, and compares their results with products built step by step from the g3dMatrix
 * helpers. Where the tolerance is 0, the expected product repeats the order and grouping of the
 * tested code, because float products round differently when regrouped. Objects made with new
 * start with one reference and are given up through Release, not delete. One camera test swaps the
 * global G3dQuery pointer and puts it back, since that test expects to find it unbound when it
 * starts.
 */
#include "base/Math/g3dObjects.hpp"

#include "base/tests/support/g3dMatrixChecks.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
// Reports its own destruction through a caller's bool, so a test can see it without touching freed
// memory. The bool must outlive the object.
class Tracked : public CG3DObject
{
public:
  bool *destroyed;
  explicit Tracked(bool *flag) : destroyed(flag) {}
  ~Tracked() override { *destroyed = true; }
};

// A renderer driver whose depth range is 2..5.
int32_t DriverQuery(int32_t code) { return code == 9 ? 2 : code == 10 ? 5 : 0; }
} // namespace

TEST(CG3DObject, TheReleaseThatDropsTheLastReferenceDestroysTheObject)
{
  bool destroyed = false;
  Tracked *object = new Tracked(&destroyed);
  EXPECT_EQ(object->GetRefCount(), 1) << "the creator holds the first reference";
  object->AddRef();
  object->Release(object);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->GetRefCount(), 1);
  // The count goes 1, 2, 1 and now 0, so object dangles after this call and only the flag may be
  // read.
  object->Release(object);
  EXPECT_TRUE(destroyed);

  destroyed = false;
  Tracked *other = new Tracked(&destroyed);
  CG3DObject helper;
  // The call acts on its argument: other goes from 1 to 2 references while helper, which lives on
  // the stack, only passes the request on. Release(other) below works the same way, and Release
  // without an argument drops the object's own reference.
  helper.AddRefVia(other);
  EXPECT_EQ(other->GetRefCount(), 2);
  helper.Release(other);
  EXPECT_FALSE(destroyed);
  other->Release();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(helper.QueryA(nullptr));
  EXPECT_FALSE(helper.QueryB(nullptr));
}

TEST(CGMatrix, HoldsAMatrixAndItsInverse)
{
  CGMatrix *matrix = new CGMatrix;
  ExpectNear(*matrix->GetMatrix(), G3dIdentity(), 0, "new matrix");
  G3dMatrix t;
  g3dMatrixTranslation(t, 4, 5, 6);
  matrix->SetInverse(t);
  G3dMatrix expected;
  g3dMatrixTranslation(expected, -4, -5, -6);
  ExpectNear(*matrix->GetMatrix(), expected, 0, "inverse");
  // The argument is the object's own storage, so SetInverse must not overwrite elements it still
  // has to read. Inverting the translation by -4, -5, -6 gives back 4, 5, 6.
  matrix->SetInverse(*matrix->GetMatrix());
  ExpectNear(*matrix->GetMatrix(), t, 0, "inverse of its own matrix");
  matrix->Release();
}

TEST(CGMatrixStack, MultipliesBeforeOrAfterAndClears)
{
  CGMatrixStack stack;
  G3dMatrix a, b;
  g3dMatrixScale(a, 2, 3, 4);
  g3dMatrixRotationZ(b, 0.5f);
  // Starting from the identity, each MultiplyPre puts its matrix on the left: first a, then b * a.
  // Multiply puts its matrix on the right.
  stack.MultiplyPre(a);
  stack.MultiplyPre(b);
  ExpectNear(*stack.GetCombined(), G3dProduct(b, a), 0, "b before a");
  stack.Multiply(b);
  ExpectNear(*stack.GetCombined(), G3dProduct(G3dProduct(b, a), b), 0, "then b after");
  stack.Clear();
  ExpectNear(*stack.GetCombined(), G3dIdentity(), 0, "cleared");
}

TEST(CGCamera2, OrbitIsTheProductOfItsSteps)
{
  CGCamera2 camera;
  camera.SetOrbit({1, 2, 3, 1}, 0.4f, -0.3f, 10);
  G3dMatrix t, z, x, d;
  g3dMatrixTranslation(t, 1, 2, 3);
  g3dMatrixRotationZ(z, 0.4f);
  g3dMatrixRotationX(x, -0.3f);
  g3dMatrixTranslation(d, 0, 0, 10);
  ExpectNear(camera.View(), G3dProduct(G3dProduct(G3dProduct(t, z), x), d), 0, "view");
}

TEST(CGCamera2, ViewportDepthRangeComesFromTheDriverOnlyWhenBound)
{
  CGCamera2 camera;
  EXPECT_FALSE(G3dIsFunctionBound(G3dQuery)) << "the editor never loads the driver";
  camera.SetViewport(10, 20, 640, 480);
  G3dMatrix expected = G3dIdentity();
  expected(0, 0) = 640;
  expected(1, 1) = 480;
  expected(3, 0) = 10;
  expected(3, 1) = 20;
  ExpectNear(camera.Viewport(), expected, 0, "viewport with depth 0..1");

  G3dQueryFunction standIn = G3dQuery;
  G3dQuery = DriverQuery;
  camera.SetViewport(10, 20, 640, 480);
  G3dQuery = standIn;
  // The depth scale is 5 - 2 = 3 and the offset is 2, so depth 0 maps to 2 and depth 1 to 5.
  expected(2, 2) = 3;
  expected(3, 2) = 2;
  ExpectNear(camera.Viewport(), expected, 0, "viewport with the driver's depth 2..5");
}

TEST(CGCamera2, StacksCarryTheTransformsAndTheirInverses)
{
  CGCamera2 camera;
  camera.SetOrbit({0, 0, 0, 1}, 0.2f, 0.1f, 5);
  g3dMatrixPerspective(camera.Projection(), 1, 50, std::numbers::pi_v<float> / 3);
  camera.SetViewport(0, 0, 320, 200);
  // The forward stack starts from view, projection and viewport, so all three are set before the
  // reset.
  camera.ResetStacks();
  G3dMatrix chain = G3dProduct(camera.View(), G3dProduct(camera.Projection(), camera.Viewport()));
  ExpectNear(*camera.ForwardStack().GetCombined(), chain, 0, "view * (projection * viewport)");
  ExpectNear(*camera.InverseStack().GetCombined(), G3dIdentity(), 0, "empty inverse stack");

  G3dMatrix model, turn;
  g3dMatrixTranslation(model, 1, -2, 3);
  g3dMatrixRotationY(turn, 0.7f);
  camera.PushTransform(model, false);
  // One transform: the inverse stack undoes it, so inverse * forward is the chain again.
  ExpectNear(G3dProduct(*camera.InverseStack().GetCombined(), *camera.ForwardStack().GetCombined()), chain, 1e-3f,
             "inverse stack");
  camera.PushTransform(turn, false);
  G3dMatrix forward = *camera.ForwardStack().GetCombined();
  ExpectNear(forward, G3dProduct(turn, G3dProduct(model, chain)), 1e-3f, "model transforms go before the chain");
  // Each stack combines its own entries in the same order.
  G3dMatrix inverseModel, inverseTurn;
  g3dMatrixInvert(model, inverseModel);
  g3dMatrixInvert(turn, inverseTurn);
  ExpectNear(*camera.InverseStack().GetCombined(), G3dProduct(inverseTurn, inverseModel), 1e-6f, "inverse stack");

  camera.ResetStacks();
  // With true the model goes to the right of the chain instead of the left. The reset before it
  // matters, as the earlier transforms would otherwise still be in both stacks.
  camera.PushTransform(model, true);
  ExpectNear(*camera.ForwardStack().GetCombined(), G3dProduct(chain, model), 1e-3f, "after the chain");
  G3dMatrix inverse;
  g3dMatrixInvert(model, inverse);
  ExpectNear(*camera.InverseStack().GetCombined(), inverse, 0, "inverse after");
}

TEST(CGVertexCol, CopiesItsDescriptionAndCountsItsOwnReferences)
{
  float vertices[6] = {1, 2, 3, 4, 5, 6};
  G3dVertexDescription description;
  for (int g = 0; g < 4; ++g)
    for (int v = 0; v < 3; ++v) description.groups[g][v] = float(10 * g + v);
  description.vertices = vertices;
  description.count = 2;

  CGVertexCol *collection = new CGVertexCol(description);
  // Changing the source after construction shows that groups and count were copied: 10 * 2 + 1 =
  // 21 remains. The vertices pointer is kept as it is, so the array itself is shared with the
  // caller.
  description.groups[2][1] = -1;
  description.count = 99;
  EXPECT_EQ(collection->GetDescription().groups[2][1], 21.0f) << "the description is copied, not referred to";
  EXPECT_EQ(collection->GetDescription().groups[3][2], 32.0f);
  EXPECT_EQ(collection->GetDescription().vertices, vertices);
  EXPECT_EQ(collection->GetDescription().count, 2);
  EXPECT_EQ(collection->GetLayout(), 8);

  // Raises the source to two references, so that a count copied along with the object would show
  // up as 2 instead of 1.
  collection->AddRef();
  CGVertexCol *copy = new CGVertexCol(*collection);
  EXPECT_EQ(copy->GetRefCount(), 1) << "a copy starts with its creator's reference only";
  EXPECT_EQ(copy->GetDescription().groups[2][1], 21.0f);
  EXPECT_EQ(copy->GetLayout(), 8);
  copy->Release();
  collection->Release();
  EXPECT_EQ(collection->GetRefCount(), 1);
  collection->Release();
}
