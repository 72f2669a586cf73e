// Animation phases: the list's operations, switching, softening, pasting, RTM import,
// even times.
#include "document/handlers/animCommands.hpp"

#include "base/Strings/leadingDecimal.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/commands/commandStream.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"
#include "model/rtm.hpp"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <ostream>

namespace
{
// Changes the animation phases of a level through commands. CIAnimSimple selects one of many
// operations by its id, while the other classes each do one job: switching, softening, pasting,
// importing or spacing times. They work on the active level, except that an import can cover every
// level. Softening and importing save their values and rebuild themselves from the same byte
// order; the others are not recordable. An imported animation stays in its command between runs.
enum : int32_t
{
  NewPhase = 33041,
  DeletePhase = 33042,
  ChangeTime = 33043,
  Redefine = 33044,
  AutoTime = 33050,
  AutoTimeToOne = 33051,
  HalfRate = 33052,
  NeutralizeStep = 33054,
  NeutralizeXStep = 33055,
  InsertStep = 33056,
  NormalizeCenterZ = 33057,
  NormalizeCenterX = 33058,
  Mirror = 33059,
  DeleteAll = 33432,
};

// Must hold before GetAnimation is called with an index from a command, since a phase may have
// been deleted meanwhile.
bool HasPhase(const ObjectData &level, int32_t phase) { return phase >= 0 && phase < level.NAnimations(); }

void KeepStep(ObjectData &level, const char *property, float value)
{
  char text[64];
  // The step is kept as text with six decimals, so what InsertStep reads back can differ from the
  // measured step by rounding.
  std::snprintf(text, sizeof text, "%f", double(value));
  level.SetNamedProp(property, text);
}

float PropertyNumber(const ObjectData &level, const char *property)
{
  const char *value = level.GetNamedProp(property);
  // A missing property counts as a step of 0, so InsertStep moves nothing along that axis.
  return value ? float(LeadingDecimal(value)) : 0.0f;
}
} // namespace

CIAnimSimple::CIAnimSimple(int32_t operation, int32_t phase, float value, std::string centreSelection)
    : _operation(operation), _value(value), _phase(phase), _centre(std::move(centreSelection))
{
  _recordable = false;
}

int32_t CIAnimSimple::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  if (!_reported)
  {
    // Replays (undo, redo) run quietly.
    _reported = true;
    if (IStatusLine *line = GetStatusLine())
    {
      char text[128];
      std::snprintf(text, sizeof text, "command: %d value %.3f index %d, obj %X", _operation, double(_value), _phase,
                    uint32_t(reinterpret_cast<uintptr_t>(level)));
      line->ShowStatusNow(text);
    }
  }
  const char *centre = _centre.c_str();
  switch (_operation)
  {
  case NewPhase:
  {
    // Starting at -0.1 puts the first phase at 0; with the latest phase at 0.5 the new one gets
    // 0.6.
    float t = -0.1f;
    for (int32_t i = 0; i < level->NAnimations(); ++i) t = std::max(t, level->GetAnimation(i)->GetTime());
    t += 0.1f;
    if (t < 0) t = 0;
    AnimationPhase phase(level);
    // Fills the phase with the level's current positions before it is added.
    phase.Redefine(level);
    phase.SetTime(t);
    return level->AddAnimation(phase) ? 0 : 1;
  }
  case DeletePhase:
    // The level deletes by time, not by index, so the phase's time is looked up first.
    return HasPhase(*level, _phase) && level->DeleteAnimation(level->GetAnimation(_phase)->GetTime()) ? 0 : 1;
  case ChangeTime:
    if (!HasPhase(*level, _phase) || !level->ChangeAnimationTime(level->GetAnimation(_phase)->GetTime(), _value))
      return 1;
    // The new time may lie beyond a neighbour's, so the phases are put back in time order and
    // their indices can change.
    level->SortAnimations();
    return 0;
  case Redefine:
    if (!HasPhase(*level, _phase)) return 1;
    level->RedefineAnimation(_phase);
    return 0;
  case AutoTime: level->AutoTime(false); return 0;
  case AutoTimeToOne: level->AutoTime(true); return 0;
  case HalfRate:
    // Leaves the current phase first, so that none is in use while the list of phases is rebuilt.
    level->UseAnimation(-1);
    level->HalfRateAnimation();
    return 0;
  case NeutralizeStep:
  {
    Vector3P step = level->ComputeAnimationStep(centre);
    // Only the Z part is taken out; any movement along X stays in the animation.
    level->RemoveAnimationStep(Vector3P(0, 0, step.z));
    KeepStep(*level, "Step", step.z);
    return 0;
  }
  case NeutralizeXStep:
  {
    Vector3P step = level->ComputeAnimationStep(centre);
    level->RemoveAnimationStep(Vector3P(step.x, 0, 0));
    KeepStep(*level, "XStep", step.x);
    return 0;
  }
  case InsertStep:
  {
    float a = PropertyNumber(*level, "step"), b = PropertyNumber(*level, "xStep");
    // Removing the negated step adds it back: after 1.2 was taken out, removing -1.2 restores it.
    level->RemoveAnimationStep(Vector3P(0, 0, -a));
    level->RemoveAnimationStep(Vector3P(-b, 0, 0));
    level->DeleteNamedProp("Step");
    level->DeleteNamedProp("xStep");
    return 0;
  }
  case NormalizeCenterZ: level->NormalizeCenter(false, true, centre); return 0;
  case NormalizeCenterX: level->NormalizeCenter(true, false, centre); return 0;
  case Mirror:
    level->MirrorAnimation();
    level->SortAnimations();
    return 0;
  case DeleteAll:
    // Loads phase 0 into the points and then leaves it, so the positions survive and no phase is
    // current when all are deleted. A level without phases has no phase 0 to load.
    if (level->NAnimations() > 0) level->UseAnimation(0);
    level->UseAnimation(-1);
    level->DeleteAllAnimations();
    return 0;
  default: return -1;
  }
}

CIUseAnimation::CIUseAnimation(int32_t phase) : _phase(phase)
{
  _recordable = false;
  _marksModelChanged = false;
}

int32_t CIUseAnimation::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level || !HasPhase(*level, _phase)) return 1;
  level->UseAnimation(_phase);
  return 0;
}

bool CIUseAnimation::CanMergeWith(const CICommand *previous) const
{
  // The phases are not compared: after several switches in a row only the last one matters.
  return previous && previous->GetMacroTypeId() == TypeId;
}

int32_t CISoftenSelected::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active())
    level->SoftenAnimation(_values.x, _values.y, _values.z, _values.actualFrame != 0, _values.timeRange,
                           _values.interpolate != 0, _values.loop != 0);
  return 0;
}

// Writes 19 bytes, four floats and three flags, with the time range ahead of the flags.
// CreateFromStream reads the same order, so the two must change together.
void CISoftenSelected::Save(std::ostream &out) const
{
  for (float v : {_values.x, _values.y, _values.z, _values.timeRange}) ModelIo::PutF32(out, v);
  for (uint8_t b : {_values.actualFrame, _values.interpolate, _values.loop}) out.put(char(b));
}

CICommand *CISoftenSelected::CreateFromStream(std::istream &in)
{
  Values v;
  char bytes[3];
  if (!ModelIo::GetF32(in, v.x) || !ModelIo::GetF32(in, v.y) || !ModelIo::GetF32(in, v.z) ||
      !ModelIo::GetF32(in, v.timeRange) || !in.read(bytes, 3))
    return nullptr;
  v.actualFrame = uint8_t(bytes[0]), v.interpolate = uint8_t(bytes[1]), v.loop = uint8_t(bytes[2]);
  return new CISoftenSelected(v);
}

CIPasteAnimation::CIPasteAnimation(std::unique_ptr<ObjectData> source, int32_t phase)
    : _source(std::move(source)), _phase(phase)
{
  _recordable = false;
}

CIPasteAnimation::~CIPasteAnimation() = default;

AnimationPhase *CIPasteAnimation::Prepare(ObjectData &level) const
{
  // Checked before anything is touched, so a failed paste leaves the level as it was.
  if (!_source || !HasPhase(level, _phase)) return nullptr;
  level.SetDirty();
  // Switching phases stores the points in the phase being left. If the target were still current,
  // the later UseAnimation would overwrite the pasted positions with the old ones.
  level.UseAnimation(-1);
  return level.GetAnimation(_phase);
}

int32_t CIPasteAnimation::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  AnimationPhase *phase = level ? Prepare(*level) : nullptr;
  if (!phase) return 1;
  // Sized to this level; the positions come over only from a level of as many points.
  phase->Validate();
  // With differing point counts the phase keeps its positions, but it still becomes current and
  // the result is 0.
  if (_source->NPoints() == level->NPoints())
    for (int32_t i = 0; i < level->NPoints(); ++i) (*phase)[i] = _source->Point(i).Position();
  // Brings the pasted positions from the phase into the level's points.
  level->UseAnimation(_phase);
  return 0;
}

int32_t CIPasteAnimationOverSel::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  AnimationPhase *phase = level ? Prepare(*level) : nullptr;
  if (!phase) return 1;
  phase->Validate();
  const Selection &sel = *level->GetSelection();
  // Levels of different size are allowed here; points beyond the shorter one keep their phase
  // positions.
  int32_t n = std::min(level->NPoints(), _source->NPoints());
  for (int32_t i = 0; i < n; ++i)
  {
    uint8_t w = sel.PointWeight(i);
    if (!w) continue;
    // A weight of 51 gives 0.2, so a coordinate of 10 pasted with 20 becomes 10 * 0.8 + 20 * 0.2 =
    // 12. At 255 the pasted position replaces the old one.
    float f = float(w) / 255;
    Vector3P &c = (*phase)[i];
    const Vector3P &s = _source->Point(i).Position();
    for (int32_t k = 0; k < 3; ++k) c[k] = c[k] * (1 - f) + s[k] * f;
  }
  level->UseAnimation(_phase);
  return 0;
}

CIFromMatrices::CIFromMatrices(std::string path, bool allLevels) : _path(std::move(path)), _allLevels(allLevels) {}

CIFromMatrices::~CIFromMatrices() = default;

int32_t CIFromMatrices::Execute(LODObject *model)
{
  if (!_animation)
  {
    // Read into a local object and kept only on success, so after a failed read the next run tries
    // the file again.
    auto animation = std::make_shared<RtmAnimation>();
    if (!ReadRtmFile(_path.c_str(), *animation)) return 1;
    _animation = animation;
  }
  if (!_allLevels)
  {
    ObjectData *level = model->Active();
    if (!level) return 1;
    ApplyRtm(*level, *_animation);
    return 0;
  }
  for (int32_t i = 0; i < model->NLevels(); ++i) ApplyRtm(*model->Level(i), *_animation);
  return 0;
}

// Only the path is saved, not the animation, so a command rebuilt from a record reads the file at
// its first run.
void CIFromMatrices::Save(std::ostream &out) const
{
  out.put(char(_allLevels ? 1 : 0));
  WriteStreamString(_path.c_str(), out);
}

CICommand *CIFromMatrices::CreateFromStream(std::istream &in)
{
  char all;
  std::string path;
  // Null when the record ends early or its path cannot be read within MaxPath.
  if (!in.get(all) || !ReadStreamString(in, MaxPath, path)) return nullptr;
  return new CIFromMatrices(path, all != 0);
}

int32_t CIAnimAutoTime::Execute(LODObject *model)
{
  // Even times with the step 1/n: four phases land at 0, 0.25, 0.5 and 0.75.
  if (ObjectData *level = model->Active()) level->AutoTime(false);
  return 0;
}
