// The model a script run left, put in the place of the open model.
#include "document/handlers/updateObjectCommand.hpp"

#include "model/lodObject.hpp"

CIUpdateObject::CIUpdateObject(std::unique_ptr<LODObject> object) : _object(std::move(object))
{
  _recordable = false;
}

CIUpdateObject::~CIUpdateObject() = default;

int32_t CIUpdateObject::Execute(LODObject *model)
{
  // In place: the document and its views hold the model by pointer.
  *model = *_object;
  return 0;
}
