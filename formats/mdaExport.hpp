// MDA export: the faces of one level as text, grouped by texture, quads before triangles.
#pragma once

class ObjectData;

// Writes the level to the file (Windows path form); false when the file cannot be
// written. Faces of other than three or four vertices are left out.
[[nodiscard]] bool ExportMDA(const ObjectData &level, const char *path);
