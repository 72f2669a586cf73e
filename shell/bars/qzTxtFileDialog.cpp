// The universal text model's file dialog: the mode's radio buttons and "Sort faces".
#include "shell/bars/qzTxtFileDialog.hpp"

#include "shell/res/resource.h"
#include "classlib/resources.hpp"

// Extends the common file dialog with a template of extra controls and keeps their state in
// members. The constructor hooks the template in and notes whether this is an export, OnWndMsg
// catches the template's WM_INITDIALOG to set the controls, and OnCommand follows the clicks.
CExportQzTXTFileDialog::CExportQzTXTFileDialog(bool open, const char *defaultExtension, const char *fileName,
                                               DWORD flags, const char *filter, CWnd *parent)
  : CFileDialogEx(open, defaultExtension, fileName, flags, filter, parent), _export(open ? 0 : 1)
{
  // The flag makes Windows read the template from hInstance and lpTemplateName, so the three
  // belong together and must be set before the dialog is shown.
  _ofn.Flags |= OFN_ENABLETEMPLATE;
  _ofn.hInstance = GetResourceHandle();
  _ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_QZTXT_FILE);
}

BOOL CExportQzTXTFileDialog::OnInitDialog()
{
  static const int Buttons[] = {IDC_QZTXT_NORMALS, IDC_QZTXT_SMOOTH_GROUPS, IDC_QZTXT_EDGE_LIST};
  // Button i stands for mode i + 1, the numbers OnCommand stores. The mode can be changed only
  // when exporting.
  for (int i = 0; i < 3; ++i)
  {
    ::CheckDlgButton(_hWnd, Buttons[i], _mode == i + 1 ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(_hWnd, Buttons[i]), _export);
  }
  _sortFaces = 1;
  ::CheckDlgButton(_hWnd, IDC_QZTXT_SORT_FACES, BST_CHECKED);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_QZTXT_SORT_FACES), !_export);
  return TRUE;
}

BOOL CExportQzTXTFileDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
  switch (LOWORD(wParam))
  {
  case IDC_QZTXT_NORMALS: _mode = 1; return TRUE;
  case IDC_QZTXT_SMOOTH_GROUPS: _mode = 2; return TRUE;
  case IDC_QZTXT_EDGE_LIST: _mode = 3; return TRUE;
  // The click flips the member without reading the box, so both must start out equal, as
  // OnInitDialog sets them.
  case IDC_QZTXT_SORT_FACES: _sortFaces = !_sortFaces; break;
  default: break;
  }
  return CFileDialogEx::OnCommand(wParam, lParam);
}

BOOL CExportQzTXTFileDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  // The template's own dialog, which the file dialog makes as its child.
  if (message == WM_INITDIALOG)
  {
    *result = OnInitDialog();
    return TRUE;
  }
  return CFileDialogEx::OnWndMsg(message, wParam, lParam, result);
}
