#pragma once
// The save dialog of the UV layout export: the editor's file dialog with the export's
// parameters below it (template 463): keep the background's aspect, add the texture's
// outline, and typed dimensions, the width and height linked while the aspect is kept.
// The settings live for the program's run, shared by every export.

#include "shell/bars/fileDialogEx.hpp"
#include "tools/uv/uvTransformExport.hpp"

class DlgUVExport : public CFileDialogEx
{
public:
  // The save dialog's filter: the two metafile kinds.
  static constexpr const char *FilterText = "EMF|*.emf|WMF|*.wmf|";

  // aspect: the background bitmap's width / height.
  DlgUVExport(const char *initialName, double aspect, CWnd *parent = nullptr);

  static UVExportSettings &Settings();

protected:
  void OnInitDone() override;
  // Stores the check boxes and the numbers, then confirms as the editor's dialog does.
  BOOL OnFileNameOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
  void EnableDimensions() const;
  uint32_t ReadNumber(int id) const;
  void WriteNumber(int id, uint32_t value);
  double _aspect;
  // A linked edit is being written: its change notice must not write back.
  bool _linking = false;
};
