#pragma once
// The shape tools' entries of the editing tools (document/doc/editingTools.hpp): the
// primitives through their dialog, Extrude and Shape, Bevel through its dialog, Flatten Points through its dialog and the active
// view, Unwrap structure from the face nearest the pin.

// Fills the entries (again: the same).
void InstallShapeTools();
