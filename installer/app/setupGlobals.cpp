// The globals unit of setup: the process-wide objects of every library the installer
// links, built before WinMain in the order of their start-up steps and destroyed after it
// in the reverse order (see base/Common/startupStep.hpp). The crash filter (step 52) is
// left out: an installer runs from a disc, where a crash report could not be written, and
// the system's own report serves.
// The headers of the libraries' step files first: the Windows headers define names they
// use as macros.
#include "config/ParamArchive/paramArchive.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "config/ParamFile/paramFileCtx.hpp"
#include "config/PreprocC/preproc.hpp"

#include "installer/app/setupApp.hpp"

#include "base/Common/startupSteps01to04.inl"
#include "config/PreprocC/startupStep11.inl"

// 14: the application object, with the setup object it owns.
CTalSetupApp theApp;
static StartupStep GStartupStep14(14);

#include "base/Common/startupStep44.inl"
#include "base/Common/startupSteps54to56.inl"
#include "config/ParamFile/startupSteps67to72.inl"
#include "config/PreprocC/startupStep77.inl"
#include "base/Common/startupStep81.inl"
