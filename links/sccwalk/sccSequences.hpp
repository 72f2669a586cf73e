#pragma once
// The long source-control commands of the document over a model's dependencies: the
// part of "Get Latest Version" that follows the model file itself, and the check-in of
// a saved model with (optionally) everything it depends on. The document runs them on
// its user-interface thread; they keep the editor alive between files and report every
// failing provider call (ReportSccError).

#include "links/sccwalk/sccDependencies.hpp"

#include <string>

// Gets what the model needs: the files that are missing or read-only and the textures
// their materials name, then lets each plug-in get its own, then the proxies' files and
// the textures their materials name. Each stage runs only while the walk may go on.
// True when it ran to the end.
bool GetLatestDependencies(const SccWalkContext &context, const LODObject &model);

// The dependencies' part of the check-in: the existing files of the model and every
// texture its materials name, each once; those the provider does not control are added,
// those checked out are checked in, both with the comment. A failing status query ends
// it (nothing is added on a guess).
void CheckInDependencies(const SccWalkContext &context, const LODObject &model, const char *comment);

// Checks in the saved model file (context.documentPath): a file not yet controlled is
// added first (a failure ends here, false); then the check-in with the comment, a new
// check-out when the user keeps the file, and the dependencies with the comment
// "<file name>: <comment>" (the file name alone for an empty comment). False only when
// the add failed; a failed check-in ends the steps, true.
bool CheckInDocument(const SccWalkContext &context, const LODObject &model, const SccCheckInChoice &choice);

// The dependencies' comment for the file's name and the user's comment.
std::string SccDependencyComment(const char *path, const std::string &comment);
