// The retopology commands and their registration with the command factory.
#pragma once

#include "tools/retopo/carving.hpp"
#include "tools/retopo/convexVolume.hpp"
#include "tools/retopo/makeConvex.hpp"
#include "tools/retopo/removePoints.hpp"
#include "tools/retopo/splitHole.hpp"
#include "tools/retopo/turnEdge.hpp"

// Registers the stream loaders of CISplitHole (30) and CICarving (40) with the
// process-wide command factory (later calls change nothing).
void RegisterRetopoCommands();
