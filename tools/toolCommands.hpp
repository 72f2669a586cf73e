#pragma once
// The editing tools' commands and their registration with the command factory, so that
// action files holding them replay.

#include "tools/selUse.hpp"
#include "tools/simpleCommand.hpp"

// Registers the stream loaders of the tools' commands (CISelUse 12, CIBackgrndMap 16,
// CISimpleCommand 17, CISetVertexProp 18, CISetFaceProp 19, CICreateProxy 34,
// CIToolNormalAnim 36, CIGizmoMap 37, CINormalDirection 39, the shape tools' 1, 25, 26, 35,
// 38, and the retopology tools' Split / hole 30 and Carve 40) with the process-wide command
// factory (once; later calls change nothing).
void RegisterToolCommands();
