// The writer of the universal text model format, in its three ways of giving sharp edges.
#pragma once

#include <cstdint>
#include <string>

class LODObject;

namespace QzTXT
{
// How sharp edges travel: 1 as corner normals, 2 as smoothing-group masks, 3 as an
// explicit edge list. Another value writes "sharp" without a kind, which no reader takes.
enum ExportMode : int32_t
{
  ModeNormals = 1,
  ModeSmoothGroups = 2,
  ModeEdgeList = 3
};

// The whole text of a model in the format (CR LF line ends). The model is not changed:
// the normals mode recalculates the normals of a copy of each level.
std::string WriteText(int32_t mode, const LODObject &model);
} // namespace QzTXT

// Writes the model to the file (Windows path form); 1 when the whole file was written,
// 0 when it could not be created or a write failed. The text is made before the file is
// opened, so a failure to make it never leaves a partial file.
uint8_t QzTXTExport(int32_t mode, const char *path, const LODObject &model);
