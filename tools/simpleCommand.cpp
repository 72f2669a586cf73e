// The parameterless mesh operations.
#include "tools/simpleCommand.hpp"

#include "base/Common/progressBar.hpp"
#include "document/commands/comInt.hpp"
#include "document/commands/comIntPorts.hpp"
#include "geometry/checks/meshChecks.hpp"
#include "geometry/mapping/spreadMapping.hpp"
#include "geometry/order/alphaSort.hpp"
#include "geometry/order/faceSections.hpp"
#include "geometry/order/optimize.hpp"
#include "geometry/polygon/polygonBuild.hpp"
#include "geometry/topology/closeTopology.hpp"
#include "geometry/topology/convexHull.hpp"
#include "geometry/topology/convexity.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
std::function<Vector3P()> &PinSource()
{
  static std::function<Vector3P()> source;
  return source;
}

// After each check a selection that is not empty replaces the named selection.
void KeepCheck(ObjectData &level, const char *name)
{
  if (level.GetSelection()->IsEmpty()) return;
  level.DeleteNamedSel(name);
  level.SaveNamedSel(name);
}

void FindNonConvexities(ObjectData &level)
{
  ObjectData before(level);
  ::CheckConvexComponents(level);
  Selection found = *level.GetSelection();
  level = before;
  *level.GetSelection() = found;
  level.GetSelection()->SetOwner(&level);
}

void SelectHalfSpace(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  int32_t face = -1, count = 0;
  for (int32_t f = 0; f < level.NFaces() && count < 2; ++f)
    if (sel.FaceSelected(f)) face = f, ++count;
  if (count != 1) return;
  level.SelectByFacePlane(FaceT(&level, face));
}

void MergeSelected(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  Vector3P sum(0, 0, 0);
  int32_t count = 0;
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (sel.PointSelected(p)) sum += level.Point(p).Position(), ++count;
  if (count == 0) return;
  Vector3P mean = sum * (1.0f / float(count));
  level.MergePoints(true, nullptr, 1e10);
  const Selection &left = *level.GetSelection();
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (left.PointSelected(p)) level.Point(p).SetPosition(mean);
}

void SmoothEdges(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  if (sel.NPoints() == level.NPoints())
    level.RemoveAllSharpEdges();
  else
    for (int32_t i = level.NSharpEdges() - 1; i >= 0; --i)
    {
      const SharpEdge &edge = level.GetSharpEdge(i);
      if (sel.PointSelected(edge.a) && sel.PointSelected(edge.b)) level.RemoveSharpEdge(i);
    }
  level.RecalcNormals();
}

// The edges come out sorted by a counting sort on their lower point (a face's edges
// touch few points, so each point's bucket is short) and go into the list in one merge:
// the same list as inserting them one by one, in linear time. Each array is counted
// before it is filled: fresh memory costs a page fault per page touched, so none grows
// by steps.
//
// The user may stop the run while the edges are gathered: the two passes over the faces
// and the pass over the points each test the stop at every item, and a stopped run has
// not touched the level. The gathering runs under a bar of its own that allows the stop;
// when it ends the permission ends with it, so the window greys Stop before the edges go
// in and the normals are recalculated, which no stop may cut short. A stop that came in
// before that is read from the outer bar, which every stop request reaches.
bool SharpEdges(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  int32_t nPoints = level.NPoints(), nFaces = level.NFaces();
  ProgressBar<int> progress(2);
  progress.AdvanceNext(1);
  std::vector<SharpEdge> edges;
  {
    ProgressBar<int> gathering(3);
    gathering.SetMessage(ProgressBarFunctions::MessageStopAllowed);
    auto eachEdge = [&](auto &&visit) {
      gathering.AdvanceNext(1);
      ProgressBar<int> pass(nFaces);
      for (int32_t f = 0; f < nFaces; ++f)
      {
        pass.AdvanceNext(1);
        if (pass.IsStopRequested()) return false;
        const FaceRecord &face = level.Face(f);
        for (int32_t j = 0, prev = face.n - 1; j < face.n; prev = j++)
        {
          int32_t a = face.vs[prev].point, b = face.vs[j].point;
          if (sel.PointSelected(a) && sel.PointSelected(b)) visit(std::min(a, b), std::max(a, b));
        }
      }
      return true;
    };
    // Selected points lie inside the level, so the lower point is a safe bucket index.
    // bucket[a] counts a's edges, then (summed) ends a's bucket, then (filled from the end)
    // starts it: a's upper points are upper[bucket[a] .. bucket[a + 1]).
    std::vector<int32_t> bucket(size_t(nPoints) + 1, 0);
    if (!eachEdge([&](int32_t a, int32_t) { ++bucket[size_t(a)]; })) return false;
    for (int32_t p = 0; p < nPoints; ++p) bucket[size_t(p) + 1] += bucket[size_t(p)];
    std::vector<int32_t> upper(static_cast<size_t>(bucket[size_t(nPoints)]));
    if (!eachEdge([&](int32_t a, int32_t b) { upper[size_t(--bucket[size_t(a)])] = b; })) return false;

    gathering.AdvanceNext(1);
    ProgressBar<int> points(nPoints);
    edges.reserve(upper.size());
    for (int32_t a = 0; a < nPoints; ++a)
    {
      points.AdvanceNext(1);
      if (points.IsStopRequested()) return false;
      auto first = upper.begin() + bucket[size_t(a)], last = upper.begin() + bucket[size_t(a) + 1];
      if (first == last) continue;
      std::sort(first, last);
      last = std::unique(first, last);
      for (auto b = first; b != last; ++b)
        if (level.FindSharpEdge(a, *b) < 0) edges.push_back(SharpEdge{a, *b});
    }
  }
  if (progress.IsStopRequested()) return false;
  progress.AdvanceNext(1);
  if (!edges.empty()) level.AddSharpEdges(edges.data(), int32_t(edges.size()));
  level.RecalcNormals();
  return true;
}

void NewFace(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  std::vector<int32_t> points;
  for (int32_t p = 0; p < level.NPoints() && points.size() <= 4; ++p)
    if (sel.PointSelected(p)) points.push_back(p);
  if (points.size() != 3 && points.size() != 4) return;
  int32_t before = level.NFaces();
  int32_t added = level.NewFace();
  if (level.NNormals() < 1) level.AddNormal(Vector3P(0, 0, 0));
  FaceRecord &rec = level.Face(added);
  rec.n = int32_t(points.size());
  for (int32_t k = 0; k < rec.n; ++k) rec.vs[k].point = points[size_t(k)], rec.vs[k].normal = 0;
  Selection &now = *level.GetSelection();
  now.Validate();
  for (int32_t f = 0; f < before; ++f) now.SetFaceFlagRaw(f, 0);
  FaceT face(&level, added);
  face.FixQuadOrder();
  face.OrientToNeighbours();
  now.SetFaceFlag(added, 1);
  level.RecalcNormals();
  level.SetDirty();
}

// New vertex 0, 1, 2, 3 = old 1, 2, 3, 0, so the split runs from vertex 1 to vertex 3.
void TriangulateOtherDiagonal(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f) || level.Face(f).n != 4) continue;
    FaceT face(&level, f);
    VertexData first;
    face.GetVertexData(0, first);
    face.CopyVertex(0, 1);
    face.CopyVertex(1, 2);
    face.CopyVertex(2, 3);
    face.SetVertexData(first, 3);
  }
  level.Triangulate(false);
}

int32_t NeighbourMapping(ObjectData &level, uint64_t memoryLimit)
{
  SpreadMappingResult result = SpreadMapping(level, memoryLimit);
  if (result == SpreadDone) return 0;
  GetMessageBox()->ShowMessage(result == SpreadNoFaceGraph ? ObjectData::FaceGraphRefused
                                                           : "Selected region must have enough neighbour faces mapped",
                               IMessageBox::Plain);
  return -int32_t(result);
}

// Runs a hull under a bar that offers Stop; false when stopped. The part-made hull is not
// undone here: the interpreter takes a failed command's action back, level and all, so
// a copy of the level before every hull would only cost its time and memory.
bool StoppableHull(ObjectData &level, void (*hull)(ObjectData &))
{
  ProgressBar<int> progress(1);
  progress.SetMessage(ProgressBarFunctions::MessageStopAllowed);
  progress.AdvanceNext(1);
  hull(level);
  return !progress.IsStopRequested();
}

template <class Each>
void ForSelectedFaces(ObjectData &level, Each each)
{
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (sel.FaceSelected(f))
    {
      FaceT face(&level, f);
      each(face);
    }
}
} // namespace

void CISimpleCommand::SetPinSource(std::function<Vector3P()> source) { PinSource() = std::move(source); }

int32_t CISimpleCommand::Execute(LODObject *model)
{
  ObjectData *active = model ? model->Active() : nullptr;
  if (!active || _operation < RecalculateNormals || _operation > NeighbourMapping) return 0;
  ObjectData &level = *active;
  _untouched = false;
  if (_operation == Uncross || _operation == NewFace)
  {
    if (_flipToggle < 0)
      _flipToggle = FaceT::QuadFlipToggle() ? 1 : 0;
    else
      FaceT::SetQuadFlipToggle(_flipToggle != 0);
  }
  switch (_operation)
  {
  case RecalculateNormals: level.RecalcNormals(); break;
  case Optimize: ::Optimize(level); break;
  case CheckFaces:
    ::CheckFaces(level);
    KeepCheck(level, "* Non-planar faces");
    ::CheckMapping(level);
    KeepCheck(level, "* Non-linear mapping");
    ::CheckSTVectors(level);
    KeepCheck(level, "* Cannot generate ST coordinates");
    break;
  case SelectIsolated: ::SelectIsolatedPoints(level); break;
  case Triangulate: level.Triangulate(false); break;
  case Squarize: level.Squarize(); break;
  case FindComponents:
  {
    Selection proxies(&level);
    level.SelectAllProxies(proxies);
    ::CreateComponents(level, &proxies);
    break;
  }
  case ComponentConvexHull:
    if (!StoppableHull(level, ::ComponentConvexHull)) return Stopped;
    break;
  case ConvexHull:
    if (!StoppableHull(level, ::ConvexHull)) return Stopped;
    break;
  case FindNonConvexities: ::FindNonConvexities(level); break;
  case SelectHalfSpace: ::SelectHalfSpace(level); break;
  case FindNonClosed: ::CheckClosed(level); break;
  case CloseTopology: ::CloseTopology(level); break;
  case SplitTopology: level.DetachSelectedFaces(); break;
  case Delete:
  case Cut: level.SelectionDelete(); break;
  case Reverse:
    ForSelectedFaces(level, [](FaceT &face) { face.Reverse(); });
    level.RecalcNormals();
    break;
  case Uncross:
    ForSelectedFaces(level, [](FaceT &face) { face.AlternateQuadFlip(); });
    level.RecalcNormals();
    break;
  case RemoveFaces:
    level.SelectionDeleteFaces();
    level.RecalcNormals();
    break;
  case MergeSelected: ::MergeSelected(level); break;
  case SmoothEdges: ::SmoothEdges(level); break;
  case SharpEdges:
    // Stopped by the user before the level changed: the interpreter drops the command.
    if (!::SharpEdges(level))
    {
      _untouched = true;
      return Stopped;
    }
    break;
  case NewFace: ::NewFace(level); break;
  case PinCull: level.PinCull(PinSource() ? PinSource()() : Vector3P(0, 0, 0)); break;
  case TriangulateOtherDiagonal: ::TriangulateOtherDiagonal(level); break;
  case CenterAll: model->CenterAll(); break;
  case FacesFromPoints: level.SelectFacesFromPoints(); break;
  case PointsFromFaces: level.SelectOnlyPointsOfFaces(); break;
  case RepairDegenerated: ::RepairFaces(level); break;
  case CheckDegenerated: ::SelectDegeneratedFaces(level); break;
  case CreatePolygon:
  {
    Selection points = *level.GetSelection();
    if (!CreatePolygonFromPoints(level, points, nullptr) && GComInt && GComInt->GetModel() == model)
      GetMessageBox()->ShowMessage("Tessellation failed. Points are not in aligned to a plane.",
                                   IMessageBox::Information);
    break;
  }
  case SortTextures: ::SortFacesByTexture(level); break;
  case ShowProxies: level.ShowSelectedProxies(true); break;
  case HideProxies: level.ShowSelectedProxies(false); break;
  case SortAlphaFaces:
  {
    ProgressBar<int> progress(1);
    progress.AdvanceNext(1);
    const Selection &sel = *level.GetSelection();
    Selection faces = sel;
    ::SortAlphaFaces(level, ObjIsFaceAlphaDefault(), sel.NFaces() > 0 ? &faces : nullptr);
    break;
  }
  case NeighbourMapping:
  {
    int32_t result = ::NeighbourMapping(level, _budget.AvailableBytes());
    if (result == 0) _budget.RanOnce();
    return result;
  }
  default: break;
  }
  return 0;
}

void CISimpleCommand::Save(std::ostream &out) const { ModelIo::PutU32(out, uint32_t(_operation)); }

CICommand *CISimpleCommand::CreateFromStream(std::istream &in)
{
  uint32_t operation;
  if (!ModelIo::GetU32(in, operation)) return nullptr;
  return new CISimpleCommand(int32_t(operation));
}
