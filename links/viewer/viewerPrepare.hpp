#pragma once

// The copy of a model the viewer is sent: the active level prepared for showing (faces
// cropped or masked, names the viewer cannot load dropped, selections reduced, a phase
// chosen, ground object, markers and the centring point added, chosen extra levels
// attached). Portable; the link runs it on the thread that asks for the update.
#include "links/viewer/viewerConfig.hpp"

#include <cstdint>

class LODObject;

namespace Viewer
{
// Receives the name of each step as it starts (the link logs it); may be null.
using PrepareStepLog = void (*)(const char *step, void *context);

// Fills copy, which holds one empty level at resolution 0, from the source's active level
// and the configuration. The source is only read.
void PrepareModel(const ExternalViewerConfig &config, const LODObject &source, LODObject &copy,
                  PrepareStepLog log = nullptr, void *logContext = nullptr);

// The time of the current phase of the active level, 0 without phases or current phase:
// the third field of the update header.
float CurrentPhaseTime(const LODObject &model);

// True when a texture name can be loaded by the viewer: a procedural name ('#'), or a
// file name whose extension (from its last dot, without case) is ".paa", ".tga" or ".pac".
bool IsViewerTexture(const char *name);
// True when a material name ends in ".qvmat" (without case).
bool IsViewerMaterial(const char *name);
} // namespace Viewer
