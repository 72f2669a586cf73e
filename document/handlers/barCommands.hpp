// The commands of the side bars that change a level's data in place: the mass of the
// selected points (CISetMass, the mass bar) and the named properties (CINamedProp, the
// named properties bar).
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

class LODObject;

// Gives the selected points of the active level the total mass (ObjectData's
// SetSelectionMass): shared evenly among points without mass, else in proportion; with
// keep total the unselected points are scaled so that the level's total stays, where
// that factor is positive and finite. Always 0.
class CISetMass : public CICommand
{
public:
  static constexpr int32_t TypeId = 22;

  CISetMass(float mass, bool keepTotal) : _mass(mass), _keepTotal(keepTotal) {}

  int32_t Execute(LODObject *model) override;
  // The mass (32-bit float) and the keep-total byte: 5 bytes.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  float GetMass() const { return _mass; }
  bool KeepsTotal() const { return _keepTotal; }

private:
  float _mass;
  bool _keepTotal;
};

// Sets, deletes or renames a named property of the active level. Not recordable.
class CINamedProp : public CICommand
{
public:
  enum Mode : int32_t
  {
    Set = 0,     // sets or adds name = value
    Delete = 1,  // deletes name
    Rename = 2,  // deletes the old name, then sets name = value
  };

  // A null old name is none.
  CINamedProp(int32_t mode, const char *name, const char *value, const char *oldName);

  // 0; 1 when the property could not be set because all 128 slots are in use, so that
  // the interpreter rolls the action back and nobody shows a property that is not there.
  int32_t Execute(LODObject *model) override;

  int32_t GetMode() const { return _mode; }

private:
  std::string _name;
  std::string _value;
  std::string _oldName;
  int32_t _mode;
};
