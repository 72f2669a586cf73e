// The commands that change the animation phases of the active level: the menu operations
// of the animation list (CIAnimSimple), switching the current phase, softening, pasting
// positions into a phase, importing an RTM animation and spacing the phase times.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class ObjectData;
struct RtmAnimation;

// One operation of the animation list's menu by its command id, with a phase index and a
// value where the operation takes them:
//   33041 new phase of the current positions after the last one (+0.1; the first at 0),
//   33042 delete the phase [index], 33043 move the phase [index] to the time value,
//   33044 store the points' current positions in the phase [index] (Redefine),
//   33050 and 33051 even times (step 1/n, or 0 to 1), 33052 half rate,
//   33054 and 33055 take out the step along Z or X measured on the centre selection and
//   keep it in the named property "Step" or "XStep", 33056 put the kept steps back,
//   33057 and 33058 centre the centre selection along Z or X, 33059 mirror,
//   33432 delete every phase (the points keep phase 0's positions).
// 1 when New, Delete, Change time or Redefine find their time taken or their phase
// missing; -1 for
// an unknown id. The centre selection is the one the handler chose (Execute asks
// nothing). The first run says what it does on the status line, when there is one.
class CIAnimSimple : public CICommand
{
public:
  CIAnimSimple(int32_t operation, float value) : CIAnimSimple(operation, 0, value) {}
  CIAnimSimple(int32_t operation, int32_t phase, float value, std::string centreSelection = {});

  int32_t Execute(LODObject *model) override;

private:
  int32_t _operation;
  float _value;
  int32_t _phase;
  std::string _centre;
  bool _reported = false;
};

// Makes the phase current (its positions in the points, after the current phase took
// the points' positions). Not a change of the model; consecutive switches merge. 1 for
// a phase the level does not have.
class CIUseAnimation : public CICommand
{
public:
  static constexpr int32_t TypeId = 33;

  explicit CIUseAnimation(int32_t phase);

  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  bool CanMergeWith(const CICommand *previous) const override;

private:
  int32_t _phase;
};

// Softens the animation of the selected points with the soften dialog's values.
class CISoftenSelected : public CICommand
{
public:
  static constexpr int32_t TypeId = 21;

  struct Values
  {
    float x = 0, y = 0, z = 0, timeRange = 1;
    uint8_t actualFrame = 1, interpolate = 1, loop = 0;
  };

  explicit CISoftenSelected(const Values &values) : _values(values) {}

  int32_t Execute(LODObject *model) override;
  // X, Y, Z, time range (32-bit floats), actual frame, interpolate, loop (bytes).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const Values &GetValues() const { return _values; }

private:
  Values _values;
};

// Puts the source level's point positions into the phase [index] and makes it current.
// 1 for a phase the level does not have.
class CIPasteAnimation : public CICommand
{
public:
  CIPasteAnimation(std::unique_ptr<ObjectData> source, int32_t phase);
  ~CIPasteAnimation() override;

  int32_t Execute(LODObject *model) override;

protected:
  // Leaves the current phase, checks the phase; null when it does not exist.
  AnimationPhase *Prepare(ObjectData &level) const;

  std::unique_ptr<ObjectData> _source;
  int32_t _phase;
};

// The same, each selected point moved from its phase position towards the pasted one by
// its weight (w / 255); unselected points keep theirs.
class CIPasteAnimationOverSel : public CIPasteAnimation
{
public:
  using CIPasteAnimation::CIPasteAnimation;

  int32_t Execute(LODObject *model) override;
};

// Imports an RTM animation file into the active level, or into every level. The file is
// read at the first execution and replayed from memory afterwards, so that undoing a
// later step does not depend on the file still being there. 1, leaving the model as it
// was, when the file cannot be read or is no RTM animation.
class CIFromMatrices : public CICommand
{
public:
  static constexpr int32_t TypeId = 20;
  // The longest path a record gives the command.
  static constexpr int32_t MaxPath = 259;

  CIFromMatrices(std::string path, bool allLevels);
  ~CIFromMatrices() override;

  int32_t Execute(LODObject *model) override;
  // All levels (byte), then the path, zero-terminated.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const std::string &GetPath() const { return _path; }
  bool AllLevels() const { return _allLevels; }

private:
  std::string _path;
  bool _allLevels;
  std::shared_ptr<const RtmAnimation> _animation;
};

// Even phase times from 0 with the step 1/n.
class CIAnimAutoTime : public CICommand
{
public:
  CIAnimAutoTime() { _recordable = false; }

  int32_t Execute(LODObject *model) override;
};
