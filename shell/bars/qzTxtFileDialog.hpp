#pragma once
// The file dialog of the universal text model's export and import: the editor's file
// dialog with template 433 below it, the sharp-edge mode's three radio buttons (enabled
// only when exporting) and "Sort faces" (enabled only when importing, checked at the
// start).

#include "shell/bars/fileDialogEx.hpp"

#include <cstdint>

class CExportQzTXTFileDialog : public CFileDialogEx
{
public:
  // A save dialog is the export's, an open dialog the import's.
  CExportQzTXTFileDialog(bool open, const char *defaultExtension, const char *fileName, DWORD flags,
                         const char *filter = nullptr, CWnd *parent = nullptr);

  bool GetSortFaces() const { return _sortFaces != 0; }

  // 1 normals, 2 smoothing groups, 3 edge list; another value checks no button.
  int32_t _mode = 2;

protected:
  virtual BOOL OnInitDialog();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;

private:
  // Also without a window (scripted answers) the import sorts its faces, as the checked
  // box would.
  uint8_t _sortFaces = 1;
  uint8_t _export = 0;
};
