/*
 * Picks the edge of a selected face nearest to a ray and re-joins the two faces beside it along
 * another line. TurnEdge searches the selected faces for the edge, FindOpposite finds the face
 * across it, and each face then gives up one end of the edge for a vertex of the other. The checks
 * that can refuse the turn come before the first write, so a result of -1 leaves the level as it
 * was.
 */
#include "tools/retopo/turnEdge.hpp"

#include "model/faceT.hpp"
#include "model/objectData.hpp"
#include "platform/beep.hpp"
#include "tools/toolGeometry.hpp"

#include <cstring>

namespace
{
int32_t FindOpposite(const ObjectData &level, int32_t skip, int32_t x, int32_t y, int32_t &k)
{
  const Selection &selection = *level.GetSelection();
  for (int32_t g = 0; g < level.NFaces(); ++g)
  {
    if (g == skip || !selection.FaceSelected(g)) continue;
    const FaceRecord &face = level.Face(g);
    // Neighbours of the same winding hold their shared edge in opposite directions, so x to y
    // there is y to x here. The lowest matching face index wins, and k receives the vertex slot of
    // y.
    for (int32_t j = 0; j < face.n; ++j)
      if (face.vs[j].point == y && face.vs[(j + 1) % face.n].point == x)
      {
        k = j;
        return g;
      }
  }
  return -1;
}
} // namespace

int32_t TurnEdge(ObjectData &level, const Vector3P &rayOrigin, const Vector3P &rayDirection)
{
  const Selection &selection = *level.GetSelection();
  float nearest = 3.4028235e38f;
  int32_t bestFace = -1, bestVertex = -1;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!selection.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    if (face.n != 3 && face.n != 4) continue;
    for (int32_t m = 0; m < face.n; ++m)
    {
      // For m = 0 this wraps to the last vertex, so the closing edge is tested too.
      int32_t prev = (m + face.n - 1) % face.n;
      int32_t p0 = face.vs[prev].point, p1 = face.vs[m].point;
      if (uint32_t(p0) >= uint32_t(level.NPoints()) || uint32_t(p1) >= uint32_t(level.NPoints())) continue;
      const Vector3P &e0 = level.Point(p0).Position();
      Vector3P de = level.Point(p1).Position() - e0;
      Vector3P x;
      float distance = ClosestPointsOfLines(ToolLine{rayOrigin, rayDirection}, ToolLine{e0, de}, &x);
      float along = (x - e0).Dot(de) / de.SquareSize();
      // Written as a negation so that an edge of zero length, where the division gives 0/0, is
      // passed over as well.
      if (!(along >= 0 && along <= 1)) continue;
      if (distance < nearest) nearest = distance, bestFace = f, bestVertex = prev;
    }
  }
  if (bestFace < 0) return -1;
  FaceT faceF(&level, bestFace);
  int32_t nF = faceF.N();
  int32_t i = bestVertex;
  int32_t x = faceF.GetPoint(i), y = faceF.GetPoint((i + 1) % nF);
  int32_t k = -1;
  int32_t g = FindOpposite(level, bestFace, x, y, k);
  if (g < 0) return -1;
  FaceT faceG(&level, g);
  int32_t nG = faceG.N();
  // The point after x in G (its third point for a triangle) and after y in F.
  int32_t gVertex = (k + 2) % nG, fVertex = (i + 2) % nF;
  if (faceF.ContainsPoint(faceG.GetPoint(gVertex)) || faceG.ContainsPoint(faceF.GetPoint(fVertex))) return -1;
  VertexData fromG, fromF;
  faceG.GetVertexData(gVertex, fromG);
  faceF.GetVertexData(fVertex, fromF);
  // With F = x y f (i = 0) and G = y x g (k = 0), F becomes x g f and G becomes y f g, so the
  // shared edge now runs between f and g.
  faceF.SetVertexData(fromG, (i + 1) % nF);
  faceG.SetVertexData(fromF, (k + 1) % nG);
  return 0;
}

CITurnEdge::CITurnEdge(const float origin[4], const float direction[4])
{
  std::memcpy(_origin, origin, sizeof(_origin));
  std::memcpy(_direction, direction, sizeof(_direction));
  _recordable = false;
}

int32_t CITurnEdge::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  int32_t result = level ? TurnEdge(*level, Vector3P(_origin[0], _origin[1], _origin[2]),
                                    Vector3P(_direction[0], _direction[1], _direction[2]))
                         : -1;
  if (result != 0) Platform::WarningBeep();
  return result;
}
