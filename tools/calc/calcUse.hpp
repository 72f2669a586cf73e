// The calculator command: runs a program file over the points, weights and texture
// coordinates of the model as one undoable step.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <string>

class CLexTree;
class CalcProgram;
class ObjectData;

// Not recordable: it has no type id and is never written to a command stream. The program
// file is read at every execution, and the stored pin and transform are never changed, so
// a repeated execution gives the same result.
class CICalcUse : public CICommand
{
public:
  // transform: row vectors, translation in the fourth row; the program sees each point
  // as (x, y, z, 1) times (translation by minus the pin, then transform), divided by w.
  CICalcUse(const Vector3P &pin, std::string path, bool selectedOnly, bool allLevels, bool allAnimations,
            const G3dMatrix &transform);

  // 0; -1 when the program cannot be loaded, compiled or run (after a message for the
  // first two and for a run stopped at the loop-step cap).
  int32_t Execute(LODObject *model) override;
  // The same with a program already loaded, compiled into the tree given (which takes
  // the program's values).
  int32_t Apply(LODObject &model, const CalcProgram &program, CLexTree &tree) const;

  const std::string &GetPath() const { return _path; }

private:
  // The points pass and the faces pass over one level: false when a run failed.
  bool RunPoints(CLexTree &tree, ObjectData &level, const G3dMatrix &forward, const G3dMatrix &back) const;
  bool RunFaces(CLexTree &tree, ObjectData &level, const CalcProgram &program, const G3dMatrix &forward) const;

  std::string _path;
  bool _selectedOnly;
  bool _allLevels;
  bool _allAnimations;
  G3dMatrix _transform;
  Vector3P _pin;
};
