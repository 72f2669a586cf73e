// The document's editing commands of this folder, and their registration with the
// command factory, so that action files holding them replay.
#pragma once

#include "document/handlers/animCommands.hpp"
#include "document/handlers/barCommands.hpp"
#include "document/handlers/edgeCommands.hpp"
#include "document/handlers/faceCommands.hpp"
#include "document/handlers/faceOrder.hpp"
#include "document/handlers/localAxisCommand.hpp"
#include "document/handlers/lodCommands.hpp"
#include "document/handlers/mergeCommands.hpp"
#include "document/handlers/namedSelCommands.hpp"

// Registers the stream loaders of the recordable commands of this folder with the
// process-wide command factory (once; later calls change nothing): CIDeleteSelection (2),
// the LOD commands (3 to 6), CINewFace (7), CIRenameNamedSel (8), CISaveSelection (9),
// CIInsertPoint (14), CIFromMatrices (20), CISoftenSelected (21), CISetMass (22), CIMerge
// (23), CIMergeNear (29), CIMoveFaces (31), ISelDelEmpty (41) and CINewPolygon (42). The
// primitive (1) is the tools' (tools/toolCommands.hpp).
void RegisterEditingCommands();
