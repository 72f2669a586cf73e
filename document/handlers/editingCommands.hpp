// The document's editing commands of this folder, and their registration with the
// command factory, so that action files holding them replay.
#pragma once

#include "document/handlers/barCommands.hpp"
#include "document/handlers/faceOrder.hpp"
#include "document/handlers/localAxisCommand.hpp"
#include "document/handlers/mergeCommands.hpp"

// Registers the stream loaders of CIMerge (23), CIMergeNear (29), CIMoveFaces (31) and
// CISetMass (22) with the process-wide command factory (once; later calls change
// nothing). The handlers of later tools register theirs here too.
void RegisterEditingCommands();
