#pragma once
// The UV layout written as a vector metafile: a Windows metafile for a name ending in
// ".wmf" (any case), an enhanced metafile (description "Morphek2") for any other name. Each
// record is one polygon in its outline colour (black for colour 0) at (round(w u),
// round(h v)); the texture's outline, when asked for, a dotted rectangle (0, 0)-(w, h).

#include "tools/uv/uvTransformExport.hpp"

// False when the file could not be made.
bool WriteUVLayoutMetafile(const char *path, const UVRecords &records, int32_t w, int32_t h, bool outline);
