/*
 * Deletes, renumbers and appends the points, faces and normals of a level, keeping in step what is
 * indexed by them: selections, masses, animation phases, UV sets and sharp edges. Single deletions
 * shift the higher indices down by one, while SelectionDelete maps old indices to new ones and
 * compacts the tables in place. Merge works the other way, adding the source's records at the end
 * with their indices raised by the old counts. Side tables are validated before raw writes and
 * again after the counts change, so that their sizes match the level.
 */
#include "base/Common/progressBar.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Deleting single elements.

namespace
{
// Walks the faces from the last: a face with a vertex whose index (point or normal)
// is the one that goes is deleted; in the others the higher indices move down by one.
void DropIndexFromFaces(ObjectData &level, int32_t index, int32_t FaceVertex::*field)
{
  // Going down matters: DeleteFace moves the later faces down, and those have already been
  // handled, so no face is skipped or lowered twice.
  for (int32_t f = level.NFaces() - 1; f >= 0; --f)
  {
    FaceRecord &face = level.Face(f);
    bool uses = false;
    for (int32_t k = 0; k < face.n; ++k) uses |= face.vs[k].*field == index;
    if (uses)
    {
      level.DeleteFace(f);
      continue;
    }
    for (int32_t k = 0; k < face.n; ++k)
      if (face.vs[k].*field > index) --(face.vs[k].*field);
  }
}
} // namespace

// The side tables lose entry p while the point count still includes it. The faces follow, and only
// then does the point itself go, so the last validations run against the reduced count.
void ObjectData::DeletePoint(int32_t p)
{
  ForEachSelection([p](Selection &sel) { sel.RemovePoint(p); });
  _mass.Validate();
  _mass.RemovePoint(p);
  for (auto &phase : _phases)
  {
    phase->Validate();
    phase->RemovePoint(p);
  }
  // Deleting point 3 drops edge (3, 7) and turns (2, 5) into (2, 4). The walk runs backwards so
  // that a deletion moves only edges already looked at.
  for (int32_t i = _sharpEdges.Size() - 1; i >= 0; --i)
  {
    SharpEdge &edge = _sharpEdges[i];
    if (edge.a == p || edge.b == p)
    {
      _sharpEdges.Delete(i);
      continue;
    }
    if (edge.a > p) --edge.a;
    if (edge.b > p) --edge.b;
  }
  DropIndexFromFaces(*this, p, &FaceVertex::point);
  _points.Delete(p);
  ForEachSelection([](Selection &sel) { sel.ValidatePoints(); });
  _mass.Validate();
  ValidatePhases();
}

// Higher faces move down by one, so a caller deleting several must start from the highest. Points
// and normals stay, even if no face uses them any more.
void ObjectData::DeleteFace(int32_t f)
{
  ForEachSelection([f](Selection &sel) { sel.RemoveFace(f); });
  for (auto &set : _uvSets) set->DeleteFace(f);
  _faces.Delete(f);
  ForEachSelection([](Selection &sel) { sel.ValidateFaces(); });
}

// Faces that use normal k are deleted too, not given another normal.
void ObjectData::DeleteNormal(int32_t k)
{
  DropIndexFromFaces(*this, k, &FaceVertex::normal);
  _normals.Delete(k);
}

// Deleting a selection in one pass with index maps.

bool ObjectData::SelectionDelete(Selection *sel)
{
  // Null means the current selection. The selection passed in is changed: faces that touch a
  // selected point get flagged in it.
  if (!sel) sel = &_selected;
  sel->Validate();
  int32_t nPoints = NPoints(), nFaces = NFaces();

  // A face that uses a deleted point goes with it.
  for (int32_t f = 0; f < nFaces; ++f)
  {
    if (sel->FaceSelected(f)) continue;
    const FaceRecord &face = _faces[f];
    for (int32_t k = 0; k < face.n; ++k)
      if (sel->PointSelected(face.vs[k].point))
      {
        sel->SetFaceFlagRaw(f, 1);
        break;
      }
  }
  // This has to wait for the loop above, so that the sets also lose the faces that go only because
  // of a point.
  for (auto &set : _uvSets) set->Compact(*sel);

  // These selections follow their points and faces to the new slots. Validating them, the masses
  // and the phases at the old counts gives every old index an entry to copy from.
  AutoArray<Selection *> renumbered;
  for (auto &named : _namedSel)
    if (named) renumbered.Add(named.get());
  if (sel != &_hidden) renumbered.Add(&_hidden);
  if (sel != &_locked) renumbered.Add(&_locked);
  if (sel != &_selected) renumbered.Add(&_selected);
  for (Selection *s : renumbered) s->Validate();
  _mass.Validate();
  ValidatePhases();

  AutoArray<int32_t> keptFaces;
  for (int32_t f = 0; f < nFaces; ++f)
    if (!sel->FaceSelected(f)) keptFaces.Add(f);
  AutoArray<int32_t> pointMap;
  pointMap.Resize(nPoints);
  int32_t keptPoints = 0;
  // With points 1 and 3 of five selected the map is 0, -1, 1, -1, 2. A kept point never moves up,
  // so ascending copies within one array never overwrite an entry still to be read.
  for (int32_t i = 0; i < nPoints; ++i) pointMap[i] = sel->PointSelected(i) ? -1 : keptPoints++;

  ProgressBar<int> progress(keptPoints + _sharpEdges.Size() + keptFaces.Size());

  for (int32_t i = 0; i < nPoints; ++i)
    if (pointMap[i] >= 0) _mass[pointMap[i]] = _mass[i];

  progress.AdvanceNext(keptFaces.Size());
  for (int32_t to = 0; to < keptFaces.Size(); ++to)
  {
    int32_t from = keptFaces[to];
    if (from != to)
    {
      _faces[to] = _faces[from];
      for (Selection *s : renumbered) s->SetFaceFlagRaw(to, s->FaceFlag(from));
    }
    FaceRecord &face = _faces[to];
    // The map gives no -1 here, because a face with a deleted point was flagged above and is not
    // in keptFaces.
    for (int32_t k = 0; k < face.n; ++k) face.vs[k].point = pointMap[face.vs[k].point];
  }

  progress.AdvanceNext(keptPoints);
  for (int32_t i = 0; i < nPoints; ++i)
  {
    int32_t to = pointMap[i];
    if (to < 0 || to == i) continue;
    _points[to] = _points[i];
    for (Selection *s : renumbered) s->SetWeightRaw(to, s->PointWeight(i));
    for (auto &phase : _phases) (*phase)[to] = (*phase)[i];
  }

  progress.AdvanceNext(_sharpEdges.Size());
  int32_t keptEdges = 0;
  // An edge goes if either end does. Writing to the list while reading it works because keptEdges
  // never passes the edge being read.
  for (const SharpEdge &edge : _sharpEdges)
  {
    int32_t a = pointMap[edge.a], b = pointMap[edge.b];
    if (a >= 0 && b >= 0) _sharpEdges[keptEdges++] = SharpEdge{a, b};
  }
  _sharpEdges.Resize(keptEdges);

  _faces.Resize(keptFaces.Size());
  _points.Resize(keptPoints);
  _mass.Validate();
  for (Selection *s : renumbered) s->Validate();
  ValidatePhases();

  // The current selection was not renumbered if it drove the deletion, so its entries still refer
  // to the old indices.
  if (sel == &_selected) _selected.Clear();
  _dirty = true;
  return true;
}

bool ObjectData::SelectionDeleteFaces(const Selection *sel)
{
  // Works on a copy with its point weights cleared, so only the flagged faces go and their points
  // stay. Since the copy is not _selected, the current selection is renumbered, not cleared.
  Selection faces(sel ? *sel : _selected);
  faces.Validate();
  for (auto &w : faces.Weights()) w = 0;
  return SelectionDelete(&faces);
}

// newIndex[old] gives the new slot and must hold each index from 0 to the point count less one
// exactly once. With {2, 0, 1}, edge (0, 1) maps to (2, 0) and is stored as (0, 2).
void ObjectData::PermutePoints(const int32_t *newIndex)
{
  for (SharpEdge &edge : _sharpEdges)
  {
    int32_t a = newIndex[edge.a], b = newIndex[edge.b];
    edge = SharpEdge{std::min(a, b), std::max(a, b)};
  }
  SortSharpEdges();
  for (FaceRecord &face : _faces)
    for (int32_t k = 0; k < face.n; ++k) face.vs[k].point = newIndex[face.vs[k].point];
  ForEachSelection([newIndex](Selection &sel) { sel.PermutePoints(newIndex); });
  for (auto &phase : _phases)
  {
    phase->Validate();
    phase->Permute(newIndex);
  }
  _mass.Validate();
  _mass.Permute(newIndex);
  // Points are read from a copy, since writing in place would overwrite some before they had
  // moved.
  AutoArray<PointRecord> old(_points);
  for (int32_t i = 0; i < old.Size(); ++i) _points[newIndex[i]] = old[i];
}

// Merging another level.

namespace
{
// A name whose last dot is followed by a number and nothing else: the stem up to and
// including the dot, and the number.
bool SplitNumberedName(const char *name, RString &stem, int64_t &number)
{
  // "door.007" gives the stem "door." and 7; "door.7b" and "door" are refused.
  const char *dot = std::strrchr(name, '.');
  if (!dot) return false;
  const char *p = dot + 1;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  // Capping at each digit keeps a long run of digits from overflowing.
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min<int64_t>(value * 10 + (*p - '0'), INT32_MAX);
  if (*p) return false;
  stem = RString(name, int32_t(dot + 1 - name));
  number = negative ? -value : value;
  return true;
}
} // namespace

bool ObjectData::Merge(const ObjectData &source, const char *name)
{
  // Merging a level into itself needs a copy, because the loops below would otherwise read arrays
  // that are growing.
  if (&source == this)
  {
    ObjectData copy(source);
    return Merge(copy, name);
  }
  ClearSelection();
  int32_t p = ReservePoints(source.NPoints());
  int32_t f = ReserveFaces(source.NFaces());
  int32_t normalBase = NNormals();
  for (const Vector3P &normal : source._normals) _normals.Add(normal);
  for (int32_t i = 0; i < source.NPoints(); ++i) _points[p + i] = source._points[i];
  // The source's own phases are not read: in each phase of this level the new points take their
  // base positions.
  for (auto &phase : _phases)
  {
    phase->Validate();
    for (int32_t i = 0; i < source.NPoints(); ++i) (*phase)[p + i] = source._points[i].Position();
  }
  const int32_t nF = source.NFaces();
  for (int32_t i = 0; i < nF; ++i)
  {
    FaceRecord &face = _faces[f + i];
    face = source._faces[i];
    for (int32_t k = 0; k < face.n; ++k)
    {
      // If this level had 100 points, source point 3 becomes 103; normals shift likewise by the
      // old normal count.
      face.vs[k].point += p;
      face.vs[k].normal += normalBase;
    }
  }
  // Set by set, in the source's order: every UV set of the source arrives, however many,
  // a missing one created; a set shorter than the faces grows to them first, as a set
  // written pair by pair would.
  for (int32_t s = 0; nF > 0 && s < source.NUVSets(); ++s)
  {
    const UVSet *set = source.GetUVSetAt(s);
    UVSet *into = UVSetOfId(set->GetId());
    if (into->Coords().Size() < NFaces() * 4) into->Validate();
    UVPair *to = into->Coords().Data() + size_t(f) * 4;
    for (int32_t i = 0; i < nF; ++i)
      for (int32_t j = 0; j < 4; ++j) set->GetUV(to[size_t(i) * 4 + size_t(j)], j, i);
  }
  if (source._mass.Size() > 0)
  {
    _mass.Validate();
    // The source's mass table may be longer or shorter than its point list, so only entries with
    // both are copied.
    int32_t n = std::min(source._mass.Size(), source.NPoints());
    for (int32_t i = 0; i < n; ++i) _mass[p + i] = source._mass[i];
  }
  for (const SharpEdge &edge : source._sharpEdges) _sharpEdges.Add(SharpEdge{edge.a + p, edge.b + p});

  for (const auto &named : source._namedSel)
  {
    if (!named || named->IsEmpty()) continue;
    RString target(named->Name());
    RString stem;
    int64_t number;
    // A numbered name moves to the next free number: if "door.001" is in use, the source's becomes
    // "door.002". An empty selection counts as free. Other names are kept and join the selection
    // of that name.
    if (SplitNumberedName(named->Name(), stem, number))
    {
      for (;;)
      {
        char digits[32];
        std::snprintf(digits, sizeof(digits), "%03lld", static_cast<long long>(number));
        target = stem + digits;
        const NamedSelection *existing = GetNamedSelByName(target);
        if (!existing || existing->IsEmpty()) break;
        ++number;
      }
    }
    // Loading the existing selection first keeps its points and faces when the result is saved
    // back under the same name.
    if (!UseNamedSel(target, 0)) ClearSelection();
    _selected.Validate();
    for (int32_t i = 0; i < source.NPoints(); ++i) _selected.SetWeightRaw(p + i, named->PointWeight(i));
    for (int32_t i = 0; i < source.NFaces(); ++i) _selected.SetFaceFlagRaw(f + i, named->FaceFlag(i));
    SaveNamedSel(target);
  }
  for (int32_t i = 0; i < MaxNamedProp; ++i)
    if (source._namedProp[i]) SetNamedProp(source._namedProp[i]->name, source._namedProp[i]->value);

  // The merged points and faces end up as the current selection, also saved under the given name
  // if there is one.
  ClearSelection();
  for (int32_t i = p; i < NPoints(); ++i) _selected.SetWeightRaw(i, 255);
  for (int32_t i = f; i < NFaces(); ++i) _selected.SetFaceFlagRaw(i, 1);
  if (name) SaveNamedSel(name);
  _dirty = true;
  return true;
}
