// The UV layout export's save dialog.
#include "shell/uveditor/dlgUVExport.hpp"

#include "shell/uveditor/uvEditorRes.h"

#include "classlib/resources.hpp"

#include <cstdio>
#include <cstdlib>

// Runs a save dialog whose added template controls edit one shared settings object. Opening copies
// the settings into the controls and confirming the file name copies the controls back, so a
// cancelled dialog leaves the earlier values. While the aspect box is checked, a change to the
// width or height rewrites the other number from the stored aspect, for which a zero or negative
// ratio falls back to 1.
DlgUVExport::DlgUVExport(const char *initialName, double aspect, CWnd *parent)
  : CFileDialogEx(false, "emf", initialName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING,
                  FilterText, parent),
    _aspect(aspect > 0 ? aspect : 1.0)
{
  // The common dialog shows the extra controls only if this flag, the module handle and the
  // template name are all set before it opens.
  _ofn.Flags |= OFN_ENABLETEMPLATE;
  _ofn.hInstance = GetResourceHandle();
  _ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_UV_EXPORT);
}

UVExportSettings &DlgUVExport::Settings()
{
  static UVExportSettings settings;
  return settings;
}

void DlgUVExport::OnInitDone()
{
  CFileDialogEx::OnInitDone();
  const UVExportSettings &s = Settings();
  ::CheckDlgButton(_hWnd, IDC_UVEX_KEEP_ASPECT, s.keepAspect ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_UVEX_OUTLINE, s.addOutline ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_UVEX_DIMENSIONS, s.specifyDimensions ? BST_CHECKED : BST_UNCHECKED);
  // The check boxes are already set here, so only the _linking flag inside WriteNumber keeps a
  // stored width from recalculating the stored height.
  WriteNumber(IDC_UVEX_WIDTH, s.width);
  WriteNumber(IDC_UVEX_HEIGHT, s.height);
  EnableDimensions();
}

BOOL DlgUVExport::OnFileNameOK()
{
  // Without a window there are no controls to read, and the stored settings stay as they were.
  if (_hWnd)
  {
    UVExportSettings &s = Settings();
    s.keepAspect = ::IsDlgButtonChecked(_hWnd, IDC_UVEX_KEEP_ASPECT) == BST_CHECKED;
    s.addOutline = ::IsDlgButtonChecked(_hWnd, IDC_UVEX_OUTLINE) == BST_CHECKED;
    s.specifyDimensions = ::IsDlgButtonChecked(_hWnd, IDC_UVEX_DIMENSIONS) == BST_CHECKED;
    s.width = ReadNumber(IDC_UVEX_WIDTH);
    s.height = ReadNumber(IDC_UVEX_HEIGHT);
  }
  return CFileDialogEx::OnFileNameOK();
}

BOOL DlgUVExport::OnCommand(WPARAM wParam, LPARAM lParam)
{
  int id = LOWORD(wParam), code = HIWORD(wParam);
  bool keep = _hWnd && ::IsDlgButtonChecked(_hWnd, IDC_UVEX_KEEP_ASPECT) == BST_CHECKED;
  if (id == IDC_UVEX_DIMENSIONS && code == BN_CLICKED)
    EnableDimensions();
  else if (id == IDC_UVEX_KEEP_ASPECT && code == BN_CLICKED && keep)
    WriteNumber(IDC_UVEX_HEIGHT, UVHeightForWidth(ReadNumber(IDC_UVEX_WIDTH), _aspect));
  else if (id == IDC_UVEX_WIDTH && code == EN_CHANGE && keep && !_linking)
    WriteNumber(IDC_UVEX_HEIGHT, UVHeightForWidth(ReadNumber(IDC_UVEX_WIDTH), _aspect));
  else if (id == IDC_UVEX_HEIGHT && code == EN_CHANGE && keep && !_linking)
    WriteNumber(IDC_UVEX_WIDTH, UVWidthForHeight(ReadNumber(IDC_UVEX_HEIGHT), _aspect));
  else
    return CFileDialogEx::OnCommand(wParam, lParam);
  return TRUE;
}

void DlgUVExport::EnableDimensions() const
{
  BOOL on = ::IsDlgButtonChecked(_hWnd, IDC_UVEX_DIMENSIONS) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_UVEX_WIDTH), on);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_UVEX_HEIGHT), on);
}

uint32_t DlgUVExport::ReadNumber(int id) const
{
  char text[32] = {};
  ::GetDlgItemTextA(_hWnd, id, text, sizeof text);
  // An empty or non-numeric field reads as 0, and parsing stops at the first other character, so
  // "12a" gives 12.
  return uint32_t(std::strtoul(text, nullptr, 10));
}

void DlgUVExport::WriteNumber(int id, uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "%u", unsigned(value));
  // Setting the text sends EN_CHANGE before the call returns. Without the flag, width and height
  // would keep rewriting each other.
  _linking = true;
  ::SetDlgItemTextA(_hWnd, id, text);
  _linking = false;
}
