// The edit modes: which commands are modes and how choosing one moves the current mode.
#include "shell/frame/editModes.hpp"

EditModes::ModeKind EditModes::KindOf(int32_t id)
{
  switch (id)
  {
  case SelectObject:
  case SelectFaces:
  case SelectVertices:
  case 33475:  // select polygons
  case 32819:  // move pin
  case PaintVertices:
  case 33184:  // touch faces
  case 33226:  // touch edges
  case 33272:  // turn edge
  case 32879:  // triangle
  case 32880:  // quad
  case 32881:  // strip
  case 32882:  // fan
  case 33480:  // polygon
    return ModeKind::Persistent;
  case EditTexture:
  case CylindricMapping:
  case Zoom:
    return ModeKind::Temporary;
  default:
    return ModeKind::None;
  }
}

void EditModes::ChoosePersistent(int32_t id)
{
  _selectMode = id;
  _mode = id;
}

void EditModes::ChooseTemporary(int32_t id)
{
  _mode = _mode == id ? _selectMode : id;
  if (id == Zoom)
    _lasso = false;
}
