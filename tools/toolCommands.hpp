#pragma once
// The editing tools' commands and their registration with the command factory, so that
// action files holding them replay.

#include "tools/selUse.hpp"

// Registers the stream loaders of the tools' commands (CISelUse 12, CICreateProxy 34,
// CIToolNormalAnim 36) with the process-wide command factory (once; later calls change
// nothing).
void RegisterToolCommands();
