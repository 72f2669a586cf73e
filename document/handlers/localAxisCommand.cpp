// The selection stored with the local axis, and the frame as a placement.
#include "document/handlers/localAxisCommand.hpp"

#include "model/lodObject.hpp"

#include <cstring>

Matrix4P FrameToPlacement(const float frame[4][4])
{
  Matrix3P orientation;
  // Rows turn into columns here: frame[1] = (0, 0, 1, 0) becomes the second column (0, 0, 1). The
  // fourth value of each row is ignored, and PlacementToFrame writes it back as a constant.
  for (int32_t axis = 0; axis < 3; ++axis)
    orientation.Column(axis) = Vector3P(frame[axis][0], frame[axis][1], frame[axis][2]);
  return Matrix4P(orientation, Vector3P(frame[3][0], frame[3][1], frame[3][2]));
}

void PlacementToFrame(const Matrix4P &placement, float frame[4][4])
{
  for (int32_t axis = 0; axis < 3; ++axis)
  {
    const Vector3P &column = placement.Orientation().Column(axis);
    frame[axis][0] = column.x, frame[axis][1] = column.y, frame[axis][2] = column.z, frame[axis][3] = 0;
  }
  const Vector3P &position = placement.Position();
  frame[3][0] = position.x, frame[3][1] = position.y, frame[3][2] = position.z, frame[3][3] = 1;
}

CICreateSelWithLocalAxis::CICreateSelWithLocalAxis(const float frame[4][4], const char *name) : _name(name ? name : "")
{
  std::memcpy(_frame, frame, sizeof _frame);
  _recordable = false;
}

int32_t CICreateSelWithLocalAxis::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  // The selection is copied before the proxy is made, so the marker later receives it as it stood
  // when the command began.
  Selection kept(*level->GetSelection());
  // The proxy's triangle is expected at the end of the face list: in a level of 12 faces it gets
  // index 12. The count must therefore be taken before the proxy is created.
  int32_t face = level->NFaces();
  if (!level->CreateProxyFromMatrix(FrameToPlacement(_frame), _name.c_str())) return -1;
  NamedSelection *marker = level->FindProxyOfFace(face, false);
  if (!marker) return -1;
  marker->SetFaceFlag(face, 0);
  FaceRecord &record = level->Face(face);
  record.flags = (record.flags & ~LocalAxisFaceFlags) | LocalAxisFaceFlags;
  *marker += kept;
  std::string stored = "-" + _name;
  // The marker's own proxy name never begins with the dash, so the older selection of
  // the stored name is another one.
  std::string proxyName = marker->Name();
  // The older selection is deleted first so that the name is free for the rename. From here on the
  // marker is addressed by name, not through the pointer.
  level->DeleteNamedSel(stored.c_str());
  level->RenameNamedSel(proxyName.c_str(), stored.c_str());
  level->UseNamedSel(stored.c_str(), 0);
  return 0;
}
