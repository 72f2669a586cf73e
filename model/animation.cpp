/*
 * Edits the timed phases of a model: spreads, mirrors, thins and softens them, and measures or
 * takes out the movement of a named selection. Retiming, softening and shifting touch just the
 * phases IsAnimatedPhase accepts, while HalfRateAnimation goes by place in the array. The methods
 * that change positions remember the current phase, call UseAnimation(-1) before editing and
 * select the remembered phase again at the end. ComputeAnimationStep gives movement per unit of
 * time, which is the form RemoveAnimationStep takes.
 */
#include "model/animation.hpp"

#include <cmath>

// Written as a negated less-than, so a time that is not a number counts as animated.
bool IsAnimatedPhase(const AnimationPhase &phase) { return !(phase.GetTime() < AnimationTimeFloor); }

// out is written only on success, so the caller's value survives a false return. The sums run in
// double to lose less precision over many points.
bool SelectionCentreInPhase(const Selection &sel, const AnimationPhase &phase, Vector3P &out)
{
  double x = 0, y = 0, z = 0;
  int32_t count = 0;
  int32_t n = phase.Size();
  for (int32_t i = 0; i < n; ++i)
  {
    if (!sel.PointSelected(i)) continue;
    const Vector3P &p = phase[i];
    x += p.x, y += p.y, z += p.z;
    ++count;
  }
  if (count == 0) return false;
  out = Vector3P(float(x / count), float(y / count), float(z / count));
  return true;
}

// Times follow array order, not the old times: five phases get 0, 0.25, 0.5, 0.75 and 1 when
// ending at one, otherwise 0, 0.2 and so on to 0.8.
void ObjectData::AutoTime(bool endAtOne)
{
  int32_t n = 0;
  for (const auto &phase : _phases) n += IsAnimatedPhase(*phase);
  if (n == 0) return;
  // A single phase of an animation that ends at one has no step: it starts at 0.
  float step = endAtOne ? (n > 1 ? 1.0f / float(n - 1) : 0.0f) : 1.0f / float(n);
  int32_t k = 0;
  for (auto &phase : _phases)
    if (IsAnimatedPhase(*phase)) phase->SetTime(float(k++) * step);
}

void ObjectData::MirrorAnimation()
{
  int32_t n = 0;
  for (const auto &phase : _phases) n += IsAnimatedPhase(*phase);
  if (n == 0) return;
  float a = 1.0f / float(n);
  int32_t k = 0;
  // Four phases get 0.75, 0.5, 0.25 and 0. Times now fall along the array, hence the sort
  // afterwards.
  for (auto &phase : _phases)
    if (IsAnimatedPhase(*phase)) phase->SetTime(1.0f - a - float(k++) * a);
  SortAnimations();
}

void ObjectData::HalfRateAnimation()
{
  // Each deletion pulls the following phase into slot i, and the next increment steps over it:
  // phases 0 to 6 leave 0, 1, 3 and 5.
  for (int32_t i = 1; i < _phases.Size() - 1;)
  {
    ++i;
    // The caller makes no phase current first; should one be, it keeps its place as
    // with any deleted phase.
    if (i == _currentPhase)
      _currentPhase = -1;
    else if (i < _currentPhase)
      --_currentPhase;
    _phases.Delete(i);
  }
  SortAnimations();
}

void ObjectData::SoftenAnimation(float keepX, float keepY, float keepZ, bool towardCurrent, float range, bool falloff,
                                 bool cyclic)
{
  int32_t previous = _currentPhase;
  if (previous < 0 && towardCurrent) return;
  float reference = previous >= 0 ? _phases[previous]->GetTime() : 0.0f;
  UseAnimation(-1);
  ValidatePhases();
  int32_t nPhases = _phases.Size();
  if (nPhases > 0)
  {
    // The mean divides by every phase, also those outside the animation.
    float mean = 1.0f / float(nPhases);
    float falloffRate = range > 0 && falloff ? 1.0f / range : 0.0f;
    for (int32_t i = 0; i < NPoints(); ++i)
    {
      uint8_t weight = _selected.PointWeight(i);
      if (weight == 0) continue;
      float w = weight / 255.0f;
      Vector3P target;
      // The target is copied before any phase changes for this point, so softening cannot shift it
      // midway.
      if (towardCurrent)
        target = (*_phases[previous])[i];
      else
      {
        Vector3P sum;
        for (const auto &phase : _phases)
          if (IsAnimatedPhase(*phase)) sum += (*phase)[i];
        target = sum * mean;
      }
      // A keep of 1 leaves its axis alone; 0 at full weight allows the whole way to the target.
      Vector3P strength(w * (1 - keepX), w * (1 - keepY), w * (1 - keepZ));
      for (auto &phase : _phases)
      {
        if (!IsAnimatedPhase(*phase)) continue;
        float distance = std::fabs(phase->GetTime() - reference);
        if (cyclic)
        {
          // Time wraps around: 0.1 and 0.9 are 0.2 apart, not 0.8.
          if (distance > 0.5f) distance = 1 - distance;
          if (distance < 0) distance = 0;
        }
        if (!(distance <= range)) continue;
        // With falloff over a range of 0.4, a phase 0.1 away gets three quarters of the strength.
        Vector3P s = strength * (1 - distance * falloffRate);
        Vector3P &position = (*phase)[i];
        for (int32_t c = 0; c < 3; ++c) position[c] = (1 - s[c]) * position[c] + s[c] * target[c];
      }
    }
  }
  UseAnimation(previous);
}

Vector3P ObjectData::ComputeAnimationStep(const char *selection) const
{
  int32_t b = NearestAnimation(0), c = NearestAnimation(0.5f), d = NearestAnimation(1);
  if (b < 0 || (b == c && c == d)) return VZeroP;
  int32_t slot = selection ? FindNamedSel(selection) : -1;
  if (slot < 0) return VZeroP;
  const Selection &sel = *_namedSel[slot];
  Vector3P centreB, centreC, centreD;
  if (!SelectionCentreInPhase(sel, *_phases[b], centreB)) return VZeroP;
  SelectionCentreInPhase(sel, *_phases[c], centreC);
  SelectionCentreInPhase(sel, *_phases[d], centreD);
  float timeB = _phases[b]->GetTime();
  float span = _phases[d]->GetTime() - timeB;
  Vector3P move = centreD - centreB;
  // When the outer phases span less than about a full unit, the phase nearest 0.5 serves instead:
  // a move of 2 over 0.5 gives a step of 4.
  if (!(span > 0.99f))
  {
    span = _phases[c]->GetTime() - timeB;
    move = centreC - centreB;
  }
  // Phases at 0 and 0.5 that are one phase, with the last too close to measure over:
  // no motion can be measured.
  if (span == 0) return VZeroP;
  return Vector3P(move.x / span, move.y / span, move.z / span);
}

void ObjectData::RemoveAnimationStep(const Vector3P &step)
{
  int32_t previous = _currentPhase;
  UseAnimation(-1);
  for (auto &phase : _phases)
  {
    if (!IsAnimatedPhase(*phase)) continue;
    phase->Validate();
    // The shift grows with time: a phase at 0 stays put, one at 0.5 moves back by half the step.
    Vector3P move = step * phase->GetTime();
    for (Vector3P &position : phase->Values()) position -= move;
  }
  UseAnimation(previous);
}

void ObjectData::NormalizeCenter(bool alongX, bool alongZ, const char *selection)
{
  int32_t previous = _currentPhase;
  UseAnimation(-1);
  int32_t nearest = NearestAnimation(0);
  int32_t slot = selection ? FindNamedSel(selection) : -1;
  Vector3P centre;
  if (nearest >= 0 && slot >= 0 && SelectionCentreInPhase(*_namedSel[slot], *_phases[nearest], centre))
  {
    // One offset, taken from the phase nearest 0, serves every animated phase, so movement between
    // phases survives. Height is never changed.
    Vector3P offset(alongX ? centre.x : 0.0f, 0.0f, alongZ ? centre.z : 0.0f);
    for (auto &phase : _phases)
    {
      if (!IsAnimatedPhase(*phase)) continue;
      for (Vector3P &position : phase->Values()) position -= offset;
    }
  }
  UseAnimation(previous);
}
