// Rescaling and copying the point weights of named selections.
#include "tools/weights/weightCommands.hpp"

#include "model/weightFloat.hpp"

#include <vector>

// Measures, rescales and copies the weights that a named selection gives to a level's points.
// CIWeight multiplies weights by the wanted value over the average from NamedAverageWeight.
// CICopyWeights first takes a copy of the source level's positions and weights, then lets
// CopiedWeight blend them for each target point. Both commands change the model's active level.
float NamedAverageWeight(const ObjectData &level, int32_t slot)
{
  const NamedSelection *named = slot >= 0 && slot < ObjectData::MaxNamedSel ? level.GetNamedSelConst(slot) : nullptr;
  if (!named) return 0;
  const Selection &current = *level.GetSelection();
  double sum = 0;
  int32_t count = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    uint8_t w = named->PointWeight(i);
    // A zero weight is left out of the count as well as the sum, so 0, 255 and 255 average 1 and
    // not 2/3.
    if (w == 0 || !current.PointSelected(i)) continue;
    sum += WeightToFloat(w);
    ++count;
  }
  return count ? float(sum / count) : 0.0f;
}

CIWeight::CIWeight(int32_t slot, float wanted) : _slot(slot), _wanted(wanted) { _recordable = false; }

int32_t CIWeight::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level || _slot < 0 || _slot >= ObjectData::MaxNamedSel) return 0;
  NamedSelection *named = level->GetNamedSel(_slot);
  if (!named) return 0;
  const Selection &current = *level->GetSelection();
  // Taken before the loop, because the loop changes the weights the average is made from.
  float average = NamedAverageWeight(*level, _slot);
  named->ValidatePoints();
  // Keeps a small weight from being scaled down to 0, from which no later scaling could raise it.
  // Only a wanted weight of 0 clears points.
  const float floor = 2.0f / 255.0f;
  for (int32_t i = 0; i < level->NPoints(); ++i)
  {
    if (!current.PointSelected(i)) continue;
    uint8_t w = named->PointWeight(i);
    uint8_t result;
    if (_wanted == 0)
      result = 0;
    else if (w == 0)
      continue; // a scaled 0 stays 0
    else if (_wanted >= 1 && average < 1)
      result = 255;
    else
    {
      // Wanted 0.5 over an average of 0.25 doubles each weight, so 40 becomes about 80.
      float scaled = _wanted / average * WeightToFloat(w);
      result = WeightFromFloat(scaled < floor ? floor : scaled);
    }
    named->SetWeightRaw(i, result);
    level->SetDirty();
  }
  return 0;
}

float CopiedWeight(const Vector3P &target, const Vector3P *sources, const uint8_t *weights, int32_t count)
{
  double sum = 0, norm = 0, onSum = 0;
  int32_t on = 0;
  for (int32_t s = 0; s < count; ++s)
  {
    Vector3P d = sources[s] - target;
    double d2 = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    // A source exactly on the target would divide by zero, so it is summed apart and then outranks
    // all the distant ones.
    if (d2 == 0)
    {
      onSum += WeightToFloat(weights[s]);
      ++on;
      continue;
    }
    // Nearer sources count more: 255 at distance 1 and 0 at distance 2 give 1 / (1 + 0.25) = 0.8.
    sum += WeightToFloat(weights[s]) / d2;
    norm += 1 / d2;
  }
  if (on) return float(onSum / on);
  return norm > 0 ? float(sum / norm) : 0.0f;
}

CICopyWeights::CICopyWeights(int32_t sourceLevel, const char *name) : _source(sourceLevel), _name(name ? name : "")
{
  _recordable = false;
}

int32_t CICopyWeights::Execute(LODObject *model)
{
  ObjectData *target = model->Active();
  if (_source < 0 || _source >= model->NLevels() || !target) return -1;
  ObjectData &source = *model->Level(_source);
  int32_t slot = source.FindNamedSel(_name.c_str());
  if (slot < 0) return -1;
  // Read the source before the target's selection of the same name (the same one when
  // both levels are one) is replaced.
  const NamedSelection &named = *source.GetNamedSelConst(slot);
  std::vector<Vector3P> positions(size_t(source.NPoints()));
  std::vector<uint8_t> weights(size_t(source.NPoints()));
  for (int32_t s = 0; s < source.NPoints(); ++s)
  {
    positions[size_t(s)] = source.Point(s).Position();
    weights[size_t(s)] = named.PointWeight(s);
  }
  // Called to get a slot of this name; the weights it holds are cleared and overwritten below.
  target->SaveNamedSel(_name.c_str());
  NamedSelection *stored = target->GetNamedSelByName(_name.c_str());
  if (!stored) return -1; // every slot of the target is taken
  NamedSelection &result = *stored;
  result.Clear();
  result.Validate();
  for (int32_t p = 0; p < target->NPoints(); ++p)
    result.SetWeightRaw(p, WeightFromFloat(CopiedWeight(target->Point(p).Position(), positions.data(), weights.data(),
                                                        int32_t(positions.size()))));
  target->SetDirty();
  return 0;
}
