#pragma once
// Proxy groups: a level that places many part models through proxies is divided into
// groups of touching parts (parts on the ground form a group of their own), each group
// stored as a named selection; a group can then become a model file of its own with one
// proxy in its place; and proxied models can be recentred with their proxies moved to
// match.

#include "base/Containers/autoArray.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"

#include <cstdint>
#include <vector>

class ObjectData;
class Selection;

// The folder the proxy graph reads proxy models from: "p:\" unless set again (tests point
// it at a temporary folder).
const char *GetProxyModelRoot();
void SetProxyModelRoot(const char *root);

// The names of the level's proxies that have a face flagged in the selection: for each
// flagged face in order, the first proxy in slot order that holds it.
AutoArray<RString> GetProxiesInSelection(const ObjectData &level, const Selection &selection);

namespace Divider
{
// One proxy of the graph. Neighbours are not owned: the graph's node list owns every node
// (counted links between neighbours would hold each other for ever).
class Node : public RefCount
{
public:
  RString name;
  // -1 unassigned, 0 on the ground, 1 and up the groups formed by division.
  int32_t group = -1;
  AutoArray<Node *> neighbours;
  // Links not yet taken by a group.
  int32_t freeNeighbours = 0;
  Matrix4P transform = M4IdentityP;
};
using Nodes = AutoArray<Ref<Node>>;

// What building the graph cost.
struct GraphStats
{
  int32_t modelLoads = 0;
  int32_t touchTests = 0;
};

// The nodes of the proxies that have a face in the level's current selection, models read
// from the root: a node whose model reaches below y = 0 is on the ground (group 0); two
// nodes off the ground, placed closer than 3, whose models come closer than 0.5 anywhere
// are linked. Each model file is loaded once.
void BuildProxyGraph(ObjectData &level, Nodes &nodes, const char *root, GraphStats *stats = nullptr);
// Divides the unassigned nodes into groups whose size limits run from firstSize up to
// wrapSize - 1 and over again; answers the groups by number, each the names of its nodes
// in node order (group 0, the ground, first and possibly empty).
AutoArray<AutoArray<RString>> DivideProxyGraph(Nodes &nodes, int32_t firstSize, int32_t wrapSize);
// A model's points placed in the world, with the box of the finite ones.
struct PlacedPoints
{
  std::vector<Vector3P> points;
  Vector3P min{0, 0, 0}, max{0, 0, 0};
  bool empty = true;

  void Assign(std::vector<Vector3P> placed);
};
// Whether two point sets come closer than 0.5 (squared distance below 0.25): only the
// points near the other set's box are compared, through a grid of 0.5 cells.
bool PointSetsTouch(const PlacedPoints &a, const PlacedPoints &b);
bool PointSetsTouch(const Vector3P *a, int32_t na, const Vector3P *b, int32_t nb);
} // namespace Divider

// Divides the selected proxies of the level into groups and stores group g as the named
// selection prefix + g in three or more digits ("%s%03d"); answers the number of groups,
// the ground group 0 included even when empty.
int32_t CreateProxyGroups(ObjectData &level, const char *prefix, int32_t firstSize, int32_t wrapSize);

// Turns every named selection whose name begins with the prefix (case counts) into a model
// file named by the rest of the name below the folder, built from its proxies and
// recentred on the first, and replaces the group's proxies by one proxy to that file.
// Answers the paths of the files really written; a group whose file cannot be written
// (read-only, no folder, a failed write) keeps its proxies and the old file stays.
AutoArray<RString> CreateProxiesFromGroups(ObjectData &level, const char *prefix, const char *folder);

// Moves the origin of each proxied model to the centre of its bounding box, rewriting its
// file once however many proxies place it, and moves each proxy by the rotated offset so
// that nothing moves on screen. A model that does not load whole, or whose file cannot be
// rewritten, is left as it is with its proxies. Answers true.
bool CenterProxies(ObjectData &level, const AutoArray<RString> &proxies, const char *folder);
