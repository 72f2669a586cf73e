// The selection commands: their model changes, stream records and registration.
#include "document/selection/selectionCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/selection/selectByTexture.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <istream>
#include <ostream>
#include <vector>

namespace
{
// The direction the next thinning command takes; user-interface thread only.
bool GThinForward = true;

// Deselects the points of the current selection that a visible face outside the
// selection still uses: hiding or unhiding never tears such a face apart.
void KeepPointsOfVisibleFaces(ObjectData &level)
{
  Selection &sel = *level.GetSelection();
  const Selection &hidden = *level.GetHidden();
  sel.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (sel.FaceSelected(f) || hidden.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    // Only the point weight is cleared. The flag of a selected face stays, so that face is still
    // hidden while the points it shares with a visible face remain.
    for (int32_t j = 0; j < face.n; ++j) sel.SetWeightRaw(face.vs[j].point, 0);
  }
}

void ThinFaces(ObjectData &level, bool forward)
{
  Selection &sel = *level.GetSelection();
  sel.SelectFacesFromPoints();
  std::vector<uint8_t> claimed(size_t(level.NPoints()), 0);
  int32_t n = level.NFaces();
  for (int32_t k = 0; k < n; ++k)
  {
    // Walking backward with n = 4, k = 0 visits face 3 and k = 3 visits face 0.
    int32_t f = forward ? k : n - 1 - k;
    if (!sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    bool allClaimed = true;
    // Claims of several kept faces count together. Walking forward over (0 1 2), (2 3 4) and (1 2
    // 3), the first two are kept and claim points 0 to 4, so the third is dropped although neither
    // face alone has all its points.
    for (int32_t j = 0; j < face.n && allClaimed; ++j) allClaimed = claimed[size_t(face.vs[j].point)] != 0;
    if (allClaimed)
    {
      sel.SetFaceFlagRaw(f, 0);
      continue;
    }
    for (int32_t j = 0; j < face.n; ++j) claimed[size_t(face.vs[j].point)] = 1;
  }
}

void DropSelectedTriangles(ObjectData &level)
{
  Selection &sel = *level.GetSelection();
  sel.Validate();
  std::vector<uint8_t> used(size_t(level.NPoints()), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    if (face.n == 3)
    {
      // A triangle leaves its points unmarked; one that a selected face with another corner count
      // also uses is marked through that face and keeps its weight.
      sel.SetFaceFlagRaw(f, 0);
      continue;
    }
    for (int32_t j = 0; j < face.n; ++j) used[size_t(face.vs[j].point)] = 1;
  }
  // Weights are only cleared here, never raised, so a used point that was not selected stays so
  // and a partial weight survives.
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (!used[size_t(i)]) sel.SetWeightRaw(i, 0);
}
} // namespace

bool TakeThinDirection()
{
  // The old value is returned and the toggle flipped for the next caller: starting from true,
  // successive calls give true, false, true.
  bool forward = GThinForward;
  GThinForward = !GThinForward;
  return forward;
}

void SetThinDirection(bool forward) { GThinForward = forward; }

CISelOperation::CISelOperation(int32_t operation, bool flag, bool marksModelChanged)
    : _operation(operation), _flag(flag)
{
  _marksModelChanged = marksModelChanged;
  // Only Thin takes a turn, so building any other operation leaves the alternation as it was.
  // CreateFromStream comes through here too.
  if (_operation == Thin) _forward = TakeThinDirection();
}

int32_t CISelOperation::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  Selection &sel = *level->GetSelection();
  Selection &hidden = *level->GetHidden();
  sel.Validate();
  // KeepPointsOfVisibleFaces and the SelectHidden case read the hidden selection without
  // validating it themselves, so this has to come before the switch.
  hidden.Validate();
  switch (_operation)
  {
  case HideOrUnhide:
    // This edits the current selection itself, so the points it drops are also deselected once the
    // command is done.
    KeepPointsOfVisibleFaces(*level);
    if (_flag) hidden += sel;
    else hidden -= sel;
    break;
  case LockOrUnlock:
    if (_flag) *level->GetLocked() += sel;
    else *level->GetLocked() -= sel;
    break;
  case SelectAllOrNone:
    for (int32_t i = 0; i < level->NPoints(); ++i) sel.SetWeightRaw(i, _flag ? 255 : 0);
    for (int32_t f = 0; f < level->NFaces(); ++f) sel.SetFaceFlagRaw(f, _flag ? 1 : 0);
    break;
  case SelectHidden:
    // Weights are not copied: a point that counts as hidden gets 255 whatever its weight there.
    for (int32_t i = 0; i < level->NPoints(); ++i) sel.SetWeightRaw(i, hidden.PointSelected(i) ? 255 : 0);
    for (int32_t f = 0; f < level->NFaces(); ++f) sel.SetFaceFlagRaw(f, hidden.FaceFlag(f));
    break;
  case Invert:
    // Partial weights are lost: a point of weight 100 goes to 0, and a second inversion brings it
    // back as 255.
    for (int32_t i = 0; i < level->NPoints(); ++i) sel.SetWeightRaw(i, sel.PointSelected(i) ? 0 : 255);
    for (int32_t f = 0; f < level->NFaces(); ++f) sel.SetFaceFlagRaw(f, sel.FaceSelected(f) ? 0 : 1);
    break;
  case Thin:
    ThinFaces(*level, _forward);
    break;
  case DropTriangles:
    DropSelectedTriangles(*level);
    break;
  default:
    break;
  }
  return 0;
}

void CISelOperation::Save(std::ostream &out) const
{
  ModelIo::PutU32(out, uint32_t(_operation));
  out.put(char(_flag ? 1 : 0));
}

CICommand *CISelOperation::CreateFromStream(std::istream &in)
{
  uint32_t operation;
  char flag;
  if (!ModelIo::GetU32(in, operation) || !in.get(flag)) return nullptr;
  // The operation is not range-checked here; an unknown number makes a command whose Execute falls
  // to the default case and returns 0.
  return new CISelOperation(int32_t(operation), flag != 0);
}

CISelect::CISelect(const Selection &selection) : _selection(selection)
{
  // The command outlives the level it was made from (replays run on copies).
  _selection.SetOwner(nullptr);
  _recordable = false;
  _marksModelChanged = false;
}

int32_t CISelect::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  level->UseSelection(0, _selection);
  return 0;
}

bool CISelect::CanMergeWith(const CICommand *previous) const
{
  int32_t id = previous->GetMacroTypeId();
  return id == MacroSelUse || id == MacroSelectByTexture || id == TypeId;
}

void RegisterSelectionCommands()
{
  GetCommandFactory()->Register(CISelOperation::TypeId, &CISelOperation::CreateFromStream);
  GetCommandFactory()->Register(CISelectByTexture::TypeId, &CISelectByTexture::CreateFromStream);
}
