#pragma once
// The edit mode of the views and the main frame's small editing switches. The mode is the
// command id of the chosen mouse mode; the views read it at every mouse message.
// Persistent modes stay until another is chosen; a temporary mode (texture editing, the
// old cylindric mapping, zoom) is left again by choosing it a second time, which returns
// to the last persistent mode.

#include "shell/res/resource.h"

#include <cstdint>

class EditModes
{
public:
  enum class ModeKind : uint8_t
  {
    None,       // not a mode command
    Persistent,
    Temporary,
  };
  static constexpr int32_t SelectObject = ID_MODE_SELECT_OBJECT;
  static constexpr int32_t SelectFaces = ID_MODE_SELECT_FACES;
  static constexpr int32_t SelectVertices = ID_MODE_SELECT_VERTICES;
  static constexpr int32_t PaintVertices = ID_MODE_PAINT_VERTICES;
  static constexpr int32_t EditTexture = ID_MODE_EDIT_TEXTURE;
  static constexpr int32_t CylindricMapping = ID_MODE_CYLINDRIC_MAPPING;
  static constexpr int32_t Zoom = ID_MODE_ZOOM;

  // The current mode and the persistent mode to return to.
  int32_t _mode = SelectObject;
  int32_t _selectMode = SelectObject;
  bool _lasso = false;
  bool _uniformScale = true;
  bool _moveByNormals = false;

  static ModeKind KindOf(int32_t id);
  // Both the current and the remembered mode become the id.
  void ChoosePersistent(int32_t id);
  // The id, or back to the remembered mode when it is the current one; zoom clears the
  // lasso.
  void ChooseTemporary(int32_t id);
  // The check mark of a mode's menu item and button (the old cylindric mapping has none).
  bool IsModeChecked(int32_t id) const { return id != CylindricMapping && _mode == id; }
  // The lasso keeps its value in every mode but can only be switched in the three plain
  // selection modes.
  bool IsLassoEnabled() const { return _mode == SelectFaces || _mode == SelectVertices || _mode == SelectObject; }
};
