// The entries of the tools' dialogs.
#include "shell/tools/toolDialogs.hpp"

#include "shell/tools/transformDlg.hpp"

void InstallToolDialogs() { InstallTransformDialog(); }
