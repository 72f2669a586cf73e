/*
 * Keeps the named selections of a level in a fixed table of slots and changes the current
 * selection, _selected. Names are looked up through FindNamedSel, and a slot may be empty anywhere
 * in the table. UseSelection brings a stored selection into the current one, and SaveNamedSel
 * stores it back. The remaining methods count selected elements, carry the selection between
 * points and faces, spread it along edges or apply a colour group to the selected faces.
 */
#include "model/objectData.hpp"

#include <algorithm>
#include <cstring>

// True means a new slot was taken. False means either that an existing selection was overwritten
// or that no slot was free.
bool ObjectData::SaveNamedSel(const char *name, const Selection *sel)
{
  if (!sel) sel = &_selected;
  int32_t found = FindNamedSel(name);
  if (found >= 0)
  {
    NamedSelection &named = *_namedSel[found];
    named.Weights() = sel->Weights();
    named.FaceFlags() = sel->FaceFlags();
    named.SetName(name);
    return false;
  }
  for (int32_t i = 0; i < MaxNamedSel; ++i)
  {
    auto &slot = _namedSel[i];
    if (slot) continue;
    slot = std::make_unique<NamedSelection>(*sel, name);
    // The selection copied may belong to another level, so the stored one is tied to this level.
    slot->SetOwner(this);
    NoteNamedSlot(i);
    return true;
  }
  return false;
}

// An unknown name leaves the current selection as it was.
bool ObjectData::UseNamedSel(const char *name, int32_t mode)
{
  int32_t found = FindNamedSel(name);
  if (found < 0) return false;
  UseSelection(mode, *_namedSel[found]);
  return true;
}

void ObjectData::UseSelection(int32_t mode, const Selection &sel)
{
  if (mode == 1)
    _selected += sel;
  else if (mode == 2)
    _selected -= sel;
  else
  {
    // A selection of another level (scripts combine them) must not make the current
    // selection count that level's points: it stays this level's, cut or padded to fit.
    _selected = sel;
    _selected.SetOwner(this);
    _selected.Validate();
  }
}

bool ObjectData::DeleteNamedSel(const char *name)
{
  int32_t found = FindNamedSel(name);
  if (found < 0) return false;
  // The slot is left empty and the others keep their indices; SaveNamedSel later fills the lowest
  // empty one.
  _namedSel[found].reset();
  return true;
}

bool ObjectData::RenameNamedSel(const char *oldName, const char *newName)
{
  // A name already in use is refused, and that includes renaming a selection to its own name.
  if (FindNamedSel(newName) >= 0) return false;
  int32_t found = FindNamedSel(oldName);
  if (found < 0) return false;
  _namedSel[found]->SetName(newName);
  return true;
}

int32_t ObjectData::FindNamedSel(const char *name) const
{
  for (int32_t i = 0; i < MaxNamedSel; ++i)
    if (_namedSel[i] && std::strcmp(_namedSel[i]->Name(), name) == 0) return i;
  return -1;
}

const char *ObjectData::NamedSelName(int32_t i) const
{
  // The unsigned comparison also rejects negative indices: -1 turns into 4294967295.
  if (uint32_t(i) >= uint32_t(MaxNamedSel) || !_namedSel[i]) return nullptr;
  return _namedSel[i]->Name();
}

NamedSelection *ObjectData::GetNamedSelByName(const char *name)
{
  int32_t found = FindNamedSel(name);
  return found < 0 ? nullptr : _namedSel[found].get();
}

void ObjectData::DeleteEmptyNamedSelections()
{
  for (auto &named : _namedSel)
    if (named && named->IsEmpty()) named.reset();
}

int32_t ObjectData::CountSelectedPoints() const
{
  int32_t n = 0;
  for (int32_t i = 0; i < NPoints(); ++i) n += _selected.PointSelected(i);
  return n;
}

int32_t ObjectData::CountSelectedFaces() const
{
  int32_t n = 0;
  for (int32_t i = 0; i < NFaces(); ++i) n += _selected.FaceSelected(i);
  return n;
}

// Returns -1 both when no face is selected and when more than one is.
int32_t ObjectData::SingleSelectedFace() const
{
  int32_t found = -1;
  for (int32_t i = 0; i < NFaces(); ++i)
  {
    if (!_selected.FaceSelected(i)) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

void ObjectData::SelectFacesFromPoints()
{
  _selected.Validate();
  for (int32_t i = 0; i < NFaces(); ++i)
  {
    const FaceRecord &face = _faces[i];
    // A face without vertices ends up selected, as nothing turns this false.
    bool all = true;
    for (int32_t j = 0; j < face.n && all; ++j) all = _selected.PointSelected(face.vs[j].point);
    _selected.SetFaceFlagRaw(i, all ? 1 : 0);
  }
}

void ObjectData::SelectPointsFromFaces() { _selected.SelectPointsFromFaces(); }

// A point shared by a selected and an unselected face is cleared too, while points of no face are
// not touched.
void ObjectData::DeselectPointsOfUnselectedFaces()
{
  _selected.Validate();
  for (int32_t i = 0; i < NFaces(); ++i)
  {
    if (_selected.FaceSelected(i)) continue;
    const FaceRecord &face = _faces[i];
    for (int32_t j = 0; j < face.n; ++j) _selected.SetWeightRaw(face.vs[j].point, 0);
  }
}

void ObjectData::SelectOnlyPointsOfFaces()
{
  // The order matters. With triangle (0, 1, 2) selected and (1, 2, 3) not, the first call clears
  // 1, 2 and 3, and the second brings 1 and 2 back.
  DeselectPointsOfUnselectedFaces();
  SelectPointsFromFaces();
}

void ObjectData::SelectConnected(uint8_t *visited, const CEdges &table, int32_t start, bool select)
{
  // Points are joined in either direction, so the lists are read forwards and, through
  // a table built here, backwards. The fill reaches as deep as the point count, so it
  // keeps its own stack.
  int32_t n = std::min(NPoints(), table.Size());
  AutoArray<int32_t> firstBack, back;
  ResizeZeroed(firstBack, n + 1);
  // Counts go one place up so that the running sum turns them into list starts. With edges 0-2 and
  // 1-2 listed only at 0 and 1, firstBack becomes 0, 0, 0, 2 and point 2 owns back[0] and back[1].
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0, k; (k = table.GetEdge(i, j)) >= 0; ++j)
      if (k < n) ++firstBack[k + 1];
  for (int32_t i = 0; i < n; ++i) firstBack[i + 1] += firstBack[i];
  back.Resize(firstBack[n]);
  // A separate copy advances while filling, since firstBack must keep the starts for the walk.
  AutoArray<int32_t> fill(firstBack);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0, k; (k = table.GetEdge(i, j)) >= 0; ++j)
      if (k < n) back[fill[k]++] = i;

  _selected.ValidatePoints();
  uint8_t weight = select ? 255 : 0;
  AutoArray<int32_t> pending;
  auto reach = [&](int32_t i) {
    // Points already marked in visited are neither changed nor queued, so marks kept from an
    // earlier call limit the fill. Marking before queuing lets a point in only once through here.
    if (uint32_t(i) >= uint32_t(n) || visited[i]) return;
    visited[i] = 1;
    _selected.SetWeightRaw(i, weight);
    pending.Add(i);
  };
  // The start is queued without a mark or a weight; it gets both only when a neighbour leads back
  // to it.
  if (uint32_t(start) < uint32_t(n)) pending.Add(start);
  while (!pending.IsEmpty())
  {
    int32_t from = pending[pending.Size() - 1];
    pending.Resize(pending.Size() - 1);
    for (int32_t j = 0, k; (k = table.GetEdge(from, j)) >= 0; ++j) reach(k);
    for (int32_t j = firstBack[from]; j < firstBack[from + 1]; ++j) reach(back[j]);
  }
}

void ObjectData::SetColorGroup(int32_t group)
{
  // The group takes bits 12 to 15 and the other flags stay. Only its low four bits count: 3 gives
  // 0x3000, and 17 gives 0x1000, the same as 1.
  uint32_t bits = uint32_t(group & 15) << 12;
  for (int32_t f = 0; f < NFaces(); ++f)
    if (_selected.FaceSelected(f)) _faces[f].flags = (_faces[f].flags & ~0xF000u) | bits;
}
