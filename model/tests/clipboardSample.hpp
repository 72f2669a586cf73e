#pragma once

#include "levelBuilder.hpp"

// The level the clipboard tests copy from: a unit cube with two faces selected (the
// bottom, z = 0, and the side y = 0), a named selection of the side and a property.
// Copying it places 6 points and 2 faces.
inline void MakeClipboardSample(ObjectData &level)
{
  MakeCube(level);
  Selection side(&level);
  side.SetFaceFlag(2, 1);
  level.SaveNamedSel("side", &side);
  level.SetNamedProp("class", "vehicle");
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetSelection()->SetFaceFlag(2, 1);
}

// The format the application registers for model parts.
constexpr const char *ModelPartsFormatName = "KORV Morphek 3D object";
