#pragma once
// Puts the texture mappings into the editing tools' entries that the document's and the
// views' items reach: Gizmo Mapping (the dialog) and Background Mapping.
void InstallMappingTools();
