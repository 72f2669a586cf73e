// The texture mappings in the editing tools' entries.
#include "shell/tools/mappingTools.hpp"

#include "document/doc/editingTools.hpp"
#include "tools/mapping/backgrndMap.hpp"

#include "shell/tools/gizmoMapDlg.hpp"

// Fills two editing-tool entries: the gizmo one with RunGizmoMapping, the background one with a
// lambda that returns the command CIBackgrndMap::FromFaces makes from the faces and texture.
void InstallMappingTools()
{
  IEditingTools &tools = GetEditingTools();
  tools.gizmoMapping.run = &RunGizmoMapping;
  tools.backgroundMapping.run = [](const std::vector<BackgrndMapFace> &faces, const char *texture) -> CICommand * {
    return CIBackgrndMap::FromFaces(faces, texture);
  };
}
