// The softening options.
#include "shell/bars/softenDlg.hpp"

#include "shell/app/dialogUtil.hpp"
#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"

// Holds the softening options as members and moves them to and from the dialog's controls, through
// one dialog object shared by its callers.
CSoftenDlg::CSoftenDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

void CSoftenDlg::DoDataExchange(CDataExchange *dx)
{
  static const int floats[] = {IDC_SOFTEN_TIME_RANGE, IDC_SOFTEN_X, IDC_SOFTEN_Y, IDC_SOFTEN_Z, 0};
  // Runs before the DDX_Text calls read the numbers; the zero ends the list of fields.
  if (dx->_save)
    ReplaceDecimalComma(this, floats);
  DDX_Check(dx, IDC_SOFTEN_ACTUAL_FRAME, _actualFrame);
  DDX_Check(dx, IDC_SOFTEN_INTERPOLATE, _interpolate);
  DDX_Check(dx, IDC_SOFTEN_LOOP, _loop);
  DDX_Text(dx, IDC_SOFTEN_TIME_RANGE, _timeRange);
  DDX_Text(dx, IDC_SOFTEN_X, _x);
  DDX_Text(dx, IDC_SOFTEN_Y, _y);
  DDX_Text(dx, IDC_SOFTEN_Z, _z);
}

CSoftenDlg &GetSoftenDialog()
{
  static CSoftenDlg dialog;
  return dialog;
}
