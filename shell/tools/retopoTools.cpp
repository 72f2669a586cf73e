// The retopology tools' entries of the editing tools.
#include "document/doc/editingTools.hpp"
#include "tools/retopo/retopoCommands.hpp"

#include "shell/tools/retopoTools.hpp"
#include "shell/tools/splitHoleDlg.hpp"

namespace
{
// Each call makes a new command for the caller to take over. A kind without a case gives null,
// which the caller has to expect.
CICommand *MakeRetopology(RetopologyKind kind)
{
  using Kind = RetopologyKind;
  switch (kind)
  {
  case Kind::Carve: return new CICarving;
  case Kind::FindNonConvexPoints: return new CIFindNonConvexPoints;
  case Kind::CreateConvexVolume: return new CICreateConvexVolume;
  case Kind::MakeConvex: return new CIMakeConvex;
  case Kind::RemovePoints: return new CIDeletePointsTriangulate;
  }
  return nullptr;
}

CICommand *MakeTurnEdge(const Vector3P &start, const Vector3P &direction)
{
  // The fourth component is 1 for a point and 0 for a direction: a matrix with a translation moves
  // the start but leaves the direction's offset out.
  const float origin[4] = {start.x, start.y, start.z, 1}, along[4] = {direction.x, direction.y, direction.z, 0};
  return new CITurnEdge(origin, along);
}
} // namespace

void InstallRetopoTools()
{
  IEditingTools &tools = GetEditingTools();
  tools.splitHole.run = &RunSplitHoleDialog;
  tools.retopology.run = &MakeRetopology;
  tools.turnEdge.run = &MakeTurnEdge;
}
