// The globals unit of Pigmora: the process-wide objects of the libraries it links, built
// before WinMain in the order of their start-up steps and destroyed after it in the reverse
// order (see base/Common/startupStep.hpp). The string texts (GStringRes) are constant-
// initialised where they are defined; the application object follows, then the receiver.
#include "materialhost/app/pigmoraMain.hpp"

#include "base/Common/startupSteps01to04.inl"
#include "base/Common/startupStep44.inl"
#include "base/Common/startupSteps54to56.inl"
#include "base/Common/startupStep81.inl"

// The application object: it loads the source-control provider named in the registry.
CVuzApp theApp;
// The packages of later instances.
Packages::ConnReceiverSharedMem GReceiver;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandText, int showMode)
{
  return PigmoraWinMain(instance, previous, commandText, showMode);
}
