#pragma once
// The parameterless mesh operations of the editor's menus, one command class for all of
// them: the operation number picks what runs on the active level. The numbers are kept
// in action files, so they and their order never change.

#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>

class CISimpleCommand : public CICommand
{
public:
  static constexpr int32_t TypeId = 17;
  enum Operation : int32_t
  {
    RecalculateNormals = 1,
    Optimize = 2,
    CheckFaces = 3,
    SelectIsolated = 4,
    Triangulate = 5,
    Squarize = 6,
    FindComponents = 7,
    ComponentConvexHull = 8,
    ConvexHull = 9,
    FindNonConvexities = 10,
    SelectHalfSpace = 11,
    FindNonClosed = 12,
    CloseTopology = 13,
    SplitTopology = 14,
    Delete = 15,
    Cut = 16,
    Reverse = 17,
    Uncross = 18,
    RemoveFaces = 19,
    MergeSelected = 20,
    SmoothEdges = 21,
    SharpEdges = 22,
    NewFace = 23,
    PinCull = 24,
    TriangulateOtherDiagonal = 25,
    CenterAll = 26,
    FacesFromPoints = 27,
    PointsFromFaces = 28,
    RepairDegenerated = 29,
    CheckDegenerated = 30,
    CreatePolygon = 31,
    SortTextures = 32,
    ShowProxies = 33,
    HideProxies = 34,
    SortAlphaFaces = 35,
    NeighbourMapping = 36
  };

  explicit CISimpleCommand(int32_t operation) : _operation(operation) {}

  // An operation the user stopped (Sharp Edges, Convex Hull, Component Convex Hull): the
  // level is as it was, and the interpreter keeps no step of it. Neighbour Mapping's
  // failures (-1 to -3) are its own.
  static constexpr int32_t Stopped = -3;

  // 0; -1 or -2 when Neighbour Mapping finds too few mapped neighbours, -3 when it cannot
  // have its face graph (each after its message); Stopped. A number outside 1 to 36 does
  // nothing.
  int32_t Execute(LODObject *model) override;
  // A Sharp Edges stopped while it gathered its edges.
  bool LeftModelAsItWas() const override { return _untouched; }
  // The operation (32-bit integer).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  int32_t GetOperation() const { return _operation; }

  // Where Pin Cull reads the pin at the time it runs (the document installs it; without
  // one the pin is the origin).
  static void SetPinSource(std::function<Vector3P()> source);

private:
  int32_t _operation;
  // The quad flip toggle met by the first run of Uncross and New Face (-1: not run yet).
  int8_t _flipToggle = -1;
  bool _untouched = false;
  // Neighbour Mapping's face graph.
  GrowthBudget _budget;
};
