// Start-up steps 67 to 72: the configuration language's process-wide objects. Included
// by the program's globals unit, or by the configuration library's own
// (config/configGlobals.cpp) in a program that has none (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "config/ParamArchive/paramArchive.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "config/ParamFile/paramFileCtx.hpp"

// 67: the error context of object archives, empty. Scripts archive on their own threads,
// so each thread names its own failures in a text of its own; this step puts the text of
// the thread that runs the start-up in place, and the run time releases it when that
// thread ends, before the globals' clean-ups.
static StartupStep GStartupStep67(67, [] { ParamArchive::GetErrorContext(); });
// 68, the default class database service, is constant-initialised where it is defined
// and is never destroyed, so reports from later clean-ups still reach it.
// 69: the banked name "access", compared by identity with the members' names. Banked
// in the string bank, which serves from the first instruction; released at exit.
const BankedRString GParamAccessName("access");
static StartupStep GStartupStep69(69);
// 70: the error entry of lookups: an empty, unnamed class with the default access mode.
ParamEntryError GParamEntryError;
static StartupStep GStartupStep70(70);
// 71: the tree keeps no other process-wide banked name, so there is nothing to build.
// 72: the error entry of context-checked views: an empty, unnamed class.
ParamEntryCtxError GParamEntryCtxError;
static StartupStep GStartupStep72(72);
