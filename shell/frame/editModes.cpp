// The edit modes: which commands are modes and how choosing one moves the current mode.
#include "shell/frame/editModes.hpp"

EditModes::ModeKind EditModes::KindOf(int32_t id)
{
  switch (id)
  {
  case SelectObject:
  case SelectFaces:
  case SelectVertices:
  case ID_MODE_SELECT_POLYGONS:
  case ID_MODE_MOVE_PIN:
  case PaintVertices:
  case ID_MODE_TOUCH_FACES:
  case ID_MODE_TOUCH_EDGES:
  case ID_MODE_TURN_EDGE:
  case ID_MODE_TRIANGLE:
  case ID_MODE_QUAD:
  case ID_MODE_STRIP:
  case ID_MODE_FAN:
  case ID_MODE_POLYGON:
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
  // _selectMode is left alone here, so going from SelectFaces to Zoom to EditTexture and then
  // choosing EditTexture again lands in SelectFaces, not in Zoom.
  _mode = _mode == id ? _selectMode : id;
  // The test is on the chosen id, not the resulting mode, so leaving zoom clears the lasso too.
  if (id == Zoom)
    _lasso = false;
}
