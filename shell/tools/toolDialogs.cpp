// The entries of the tools' dialogs.
#include "shell/tools/toolDialogs.hpp"

#include "shell/tools/animToolDialogs.hpp"
#include "shell/tools/transformDlg.hpp"
#include "shell/tools/valueDialogs.hpp"

void InstallToolDialogs()
{
  InstallTransformDialog();
  InstallValueDialogs();
  InstallAnimToolDialogs();
  InstallProxyWorkflows();
}
