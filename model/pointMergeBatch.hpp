#pragma once
// Joining the near points of one small selection after another in a large level: each
// selection joined as ObjectData::MergePoints(true, selection, distance) joins it, but
// the level renumbered once at the end instead of after every selection, so that a run of
// many small merges costs what its joins cost and not a walk of the level each.
//
// Until the level is renumbered, joined points stay in place and faces keep naming them:
// Live maps a point to the one it was joined into. The level comes out as the run of
// MergePoints calls leaves it, with the same points in the same order, because those
// calls only ever delete points and faces and keep the order of the rest. Where they
// would delete a face (its points joined until it has no surface, or repeated points
// found at the first merge), the batch renumbers at once, so that face numbers change
// where they changed before; a face that loses a corner is changed at once, as it was.

#include "base/Containers/groupedLists.hpp"
#include "base/Math/math3dP.hpp"

#include <cstdint>
#include <vector>

class ObjectData;

class PointMergeBatch
{
public:
  // Nothing else edits the level until Finish.
  PointMergeBatch(ObjectData &level, double distance);
  ~PointMergeBatch() { Finish(); }
  PointMergeBatch(const PointMergeBatch &) = delete;
  PointMergeBatch &operator=(const PointMergeBatch &) = delete;

  // The point that point p of the level (as numbered since the last renumbering) has
  // become: p until it is joined into another.
  int32_t Live(int32_t p);
  // Joins the near points among the points (any order; each taken as Live takes it) as
  // MergePoints(true, those points, distance) would at this place in the run; answers the
  // joins. When the level is renumbered by the call, its point and face counts change.
  int32_t Merge(std::vector<int32_t> points);
  // Renumbers the level as the run of MergePoints calls would have left it.
  void Finish();

private:
  void Start();
  void Renumber();
  // Whether the box of the live points is still the one found by the last scan: each
  // extreme still held by its live point, every moved point inside.
  bool BoxHolds() const;
  void ScanBox();
  // Drops the repeated corners of a face whose points were joined, as MergePoints does;
  // false for a face left without a surface, which MergePoints deletes.
  bool KeepsSurface(int32_t face);
  // The points joined since the last renumbering, before this call, whose numbers lie below p.
  int32_t JoinedBelow(int32_t p) const;
  void CountJoined(int32_t p);

  ObjectData &_level;
  double _distance;
  bool _started = false;
  // Joins made since the last renumbering; whether the faces carry no repeated point
  // (a renumbering made them so).
  bool _pending = false, _clean = false;
  int32_t _live = 0;
  // A joined point to the point it was joined into, chains halved as they are followed.
  std::vector<int32_t> _map;
  // The points joined into one, as a ring through each of them.
  std::vector<int32_t> _ring;
  // The faces that name each point.
  GroupedLists _facesOfPoint;
  std::vector<int32_t> _faceStamp;
  // The points joined before the running call, as a Fenwick tree over their numbers.
  std::vector<int32_t> _joinedTree;
  int32_t _stamp = 0;
  // The box of the live points and the point that holds each of its six bounds (-1: none).
  bool _boxKnown = false;
  Vector3P _min, _max;
  int32_t _holder[6] = {};
  std::vector<int32_t> _moved;
};
