#pragma once
// The model as a script left it, put in the place of the open model as one undoable step.

#include "document/commands/command.hpp"

#include <memory>

class LODObject;

// Owns the model a script run made; each execution replaces the model it is given by a
// copy of it, levels, resolutions and active level alike, so that undo and redo can run it
// again. Not recordable: a script's result has no record of its own.
class CIUpdateObject : public CICommand
{
public:
  explicit CIUpdateObject(std::unique_ptr<LODObject> object);
  ~CIUpdateObject() override;

  int32_t Execute(LODObject *model) override;

  const LODObject &GetObject() const { return *_object; }

private:
  std::unique_ptr<LODObject> _object;
};
