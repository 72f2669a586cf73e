// The primitive command and the extrusion: border edges, point copies, side quads and
// graded weights.
#include "tools/shape/shapeCommands.hpp"

#include "document/commands/comIntPorts.hpp"
#include "document/commands/commandFactory.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"
#include "tools/shape/bevel.hpp"
#include "tools/shape/flatten.hpp"
#include "model/weightFloat.hpp"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

int32_t CICreatePrim::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  // A primitive too large for the memory at hand is refused before it allocates, when the
  // user makes it; its replays are not weighed again.
  std::string why;
  if (CreatePrimitive(*level, _params, _placement, &why, _budget.AvailableBytes()))
  {
    _budget.RanOnce();
    return 0;
  }
  GetMessageBox()->ShowMessage(why.c_str(), IMessageBox::Plain);
  return -1;
}

void CICreatePrim::Save(std::ostream &out) const
{
  for (float v : _placement.m) ModelIo::PutF32(out, v);
  _params.SaveParams(out);
}

CICommand *CICreatePrim::CreateFromStream(std::istream &in)
{
  G3dMatrix m;
  for (float &v : m.m)
    if (!ModelIo::GetF32(in, v)) return nullptr;
  PrimitiveParams params;
  if (!params.LoadParams(in)) return nullptr;
  return new CICreatePrim(params, m);
}

namespace
{
// An undirected edge as one key: the smaller point index in the high half.
uint64_t EdgeKey(int32_t a, int32_t b)
{
  if (a > b) std::swap(a, b);
  return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

// The edges used by an odd number of selected faces, sorted: the border of the region.
// Sorting the keys and keeping the odd runs gives the same set as toggling each edge in
// an edge table, without a table whose depth grows with the busiest point.
void BorderEdges(const ObjectData &level, std::vector<uint64_t> &border)
{
  const Selection &sel = *level.GetSelection();
  std::vector<uint64_t> keys;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    const int32_t n = std::clamp(face.n, 0, 4);
    for (int32_t c = 0; c < n; ++c) keys.push_back(EdgeKey(face.vs[c].point, face.vs[(c + 1) % n].point));
  }
  std::sort(keys.begin(), keys.end());
  border.clear();
  for (size_t i = 0; i < keys.size();)
  {
    size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    if ((j - i) % 2 == 1) border.push_back(keys[i]);
    i = j;
  }
}

bool IsBorder(const std::vector<uint64_t> &border, int32_t a, int32_t b)
{
  return std::binary_search(border.begin(), border.end(), EdgeKey(a, b));
}

// One segment: copies the points of the selected faces, moves the faces onto them and
// closes the border with side quads.
void ExtrudeSegment(ObjectData &level, const std::vector<uint64_t> &border)
{
  Selection &sel = *level.GetSelection();
  const int32_t nPoints = level.NPoints(), nFaces = level.NFaces();
  std::vector<int32_t> copyOf(size_t(nPoints), -1);
  for (int32_t f = 0; f < nFaces; ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    // New points and faces may move the arrays: keep the face's points by value.
    const int32_t n = std::clamp(level.Face(f).n, 0, 4);
    int32_t was[4], now[4];
    for (int32_t i = 0; i < n; ++i) was[i] = now[i] = level.Face(f).vs[i].point;
    for (int32_t i = 0; i < n; ++i)
    {
      int32_t p = was[i];
      if (uint32_t(p) >= uint32_t(nPoints)) continue;
      int32_t &copy = copyOf[size_t(p)];
      if (copy < 0)
      {
        copy = level.ReservePoints(1);
        level.Point(copy) = level.Point(p);
        // The copy stands where its point stands in every phase too.
        for (int32_t k = 0; k < level.NAnimations(); ++k)
        {
          AnimationPhase &phase = *level.GetAnimation(k);
          phase[copy] = phase[p];
        }
      }
      now[i] = copy;
      sel.SetWeightRaw(p, 0);
      sel.SetWeightRaw(copy, 255);
    }
    for (int32_t c = 0; c < n; ++c)
    {
      int32_t e = was[c], g = was[(c + 1) % n];
      if (uint32_t(e) >= uint32_t(nPoints) || uint32_t(g) >= uint32_t(nPoints) || !IsBorder(border, e, g)) continue;
      int32_t side = level.NewFace();
      FaceRecord &quad = level.Face(side);
      quad = FaceRecord();
      quad.n = 4;
      quad.vs[0].point = copyOf[size_t(g)];
      quad.vs[1].point = copyOf[size_t(e)];
      quad.vs[2].point = e;
      quad.vs[3].point = g;
    }
    FaceRecord &slot = level.Face(f);
    for (int32_t i = 0; i < n; ++i) slot.vs[i].point = now[i];
  }
}
} // namespace

void ExtrudeGrowth(const ObjectData &level, int32_t segments, bool shape, int64_t &points, int64_t &faces)
{
  const Selection &sel = *level.GetSelection();
  int64_t selected = 0, copies = 0, sides = 0;
  // Every segment adds as much as the first: the faces move onto copies that keep the
  // shape of their region, so its points and border stay as many.
  std::vector<uint64_t> border;
  if (segments > 0) BorderEdges(level, border);
  const int32_t nPoints = level.NPoints();
  std::vector<bool> copied(segments > 0 ? size_t(nPoints) : 0, false);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    ++selected;
    if (segments <= 0) continue;
    const FaceRecord &face = level.Face(f);
    const int32_t n = std::clamp(face.n, 0, 4);
    for (int32_t c = 0; c < n; ++c)
    {
      int32_t e = face.vs[c].point, g = face.vs[(c + 1) % n].point;
      if (uint32_t(e) >= uint32_t(nPoints)) continue;
      if (!copied[size_t(e)]) copied[size_t(e)] = true, ++copies;
      if (uint32_t(g) < uint32_t(nPoints) && IsBorder(border, e, g)) ++sides;
    }
  }
  segments = std::max(segments, 0);
  points = copies * segments;
  faces = sides * segments + (shape ? selected : 0);
}

bool ExtrudeFits(const ObjectData &level, int32_t segments, bool shape, std::string &why, uint64_t availableBytes)
{
  int64_t points, faces;
  ExtrudeGrowth(level, segments, shape, points, faces);
  return level.GrowthFits(points, faces, shape ? "The shape's" : "The extrusion's", why, availableBytes);
}

void ExtrudeLevel(ObjectData &level, int32_t segments)
{
  Selection result(&level);
  result.Validate();
  std::vector<uint64_t> border;
  for (int32_t s = 1; s <= segments; ++s)
  {
    BorderEdges(level, border);
    ExtrudeSegment(level, border);
    const Selection &sel = *level.GetSelection();
    result.Validate();
    float t = float(s) / float(segments);
    for (int32_t i = 0; i < level.NPoints(); ++i)
      if (uint8_t w = sel.PointWeight(i)) result.SetWeightRaw(i, WeightFromFloat(t * WeightToFloat(w)));
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (sel.FaceSelected(f)) result.SetFaceFlagRaw(f, 1);
  }
  *level.GetSelection() = result;
}

void AddReversedCopies(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  const int32_t nFaces = level.NFaces();
  int32_t count = 0;
  for (int32_t f = 0; f < nFaces; ++f) count += sel.FaceSelected(f) ? 1 : 0;
  int32_t next = level.ReserveFaces(count);
  for (int32_t f = 0; f < nFaces; ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    const int32_t n = std::clamp(face.n, 0, 4);
    FaceRecord &copy = level.Face(next);
    copy = face;
    for (int32_t j = 0; j < n; ++j) copy.vs[j] = face.vs[n - 1 - j];
    for (int32_t s = 0; s < level.NUVSets(); ++s)
    {
      UVSet &uv = *level.GetUVSetAt(s);
      for (int32_t j = 0; j < n; ++j) uv.SetUV(j, next, uv.GetUV(n - 1 - j, f));
    }
    ++next;
  }
}

namespace
{
// Refuses an extrusion too large for the memory at hand before it allocates, when the user
// makes it (the budget's memory; its replays are not weighed again): the message, and -1
// for the interpreter.
bool RefuseUnlessFits(const ObjectData &level, int32_t segments, bool shape, const GrowthBudget &budget)
{
  std::string why;
  if (ExtrudeFits(level, segments, shape, why, budget.AvailableBytes())) return false;
  GetMessageBox()->ShowMessage(why.c_str(), IMessageBox::Plain);
  return true;
}
} // namespace

int32_t CIExtrude::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  if (RefuseUnlessFits(*level, _segments, false, _budget)) return -1;
  ExtrudeLevel(*level, _segments);
  _budget.RanOnce();
  return 0;
}

void CIExtrude::Save(std::ostream &out) const { ModelIo::PutU32(out, uint32_t(_segments)); }

namespace
{
bool LoadSegments(std::istream &in, int32_t &segments)
{
  uint32_t raw;
  if (!ModelIo::GetU32(in, raw)) return false;
  segments = int32_t(raw);
  return segments >= 0 && segments <= CIExtrude::MaxSegments;
}
} // namespace

CICommand *CIExtrude::CreateFromStream(std::istream &in)
{
  int32_t segments;
  return LoadSegments(in, segments) ? new CIExtrude(segments) : nullptr;
}

int32_t CIShape::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  if (RefuseUnlessFits(*level, _segments, true, _budget)) return -1;
  AddReversedCopies(*level);
  ExtrudeLevel(*level, _segments);
  _budget.RanOnce();
  return 0;
}

CICommand *CIShape::CreateFromStream(std::istream &in)
{
  int32_t segments;
  return LoadSegments(in, segments) ? new CIShape(segments) : nullptr;
}

void RegisterShapeCommands()
{
  CommandFactory &factory = *GetCommandFactory();
  factory.Register(CICreatePrim::TypeId, &CICreatePrim::CreateFromStream);
  factory.Register(CIExtrude::TypeId, &CIExtrude::CreateFromStream);
  factory.Register(CIShape::TypeId, &CIShape::CreateFromStream);
  factory.Register(CIBevel::TypeId, &CIBevel::CreateFromStream);
  factory.Register(CIFlattenPoints::TypeId, &CIFlattenPoints::CreateFromStream);
}
