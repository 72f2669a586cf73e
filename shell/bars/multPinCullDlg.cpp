// The named-selection chooser of the multiple pin cull.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "model/objectData.hpp"
#include "shell/bars/multPinCullDlg.hpp"

#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"

CMultPinCullDlg::CMultPinCullDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

BOOL CMultPinCullDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(_hWnd, IDC_PIN_CULL_SELECTION);
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  const char *preset = "";
  for (int32_t slot = 0; _level && slot < ObjectData::MaxNamedSel; ++slot)
  {
    const NamedSelection *named = _level->GetNamedSelConst(slot);
    if (!named)
      continue;
    ::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(named->Name()));
    if (named->NFaces() == 0)
      preset = named->Name();
  }
  ::SendMessageA(list, CB_SELECTSTRING, WPARAM(-1), LPARAM(preset));
  return TRUE;
}

void CMultPinCullDlg::DoDataExchange(CDataExchange *dx)
{
  // The list is filled after the first exchange; only reading takes the choice.
  if (dx->_save)
    DDX_CBString(dx, IDC_PIN_CULL_SELECTION, _chosen);
}
