#pragma once
// The surface-data import ("Import Surface Data ", template 248), one for the program's
// run so that its settings stay from one import to the next. The file is read and its
// header checked before the dialog opens (a refused file shows its reason and no dialog);
// the dialog lists the file's objects with their names (editable in place) and primitive
// letters ("New Prim." and "Del Prim." join selected markers into faces), the field
// range, the kind of marker, the box size and the master scale. "Select" chooses the
// primitive of "Other" from the Create menu and asks its parameters. OK gathers the
// values; the import itself runs after the dialog closed, so a scripted answer imports
// the same way.

// The model's headers come before the Windows headers, whose macros (near, far) they would
// meet otherwise.
#include "formats/sdaImport.hpp"
#include "document/doc/docIds.h"
#include "document/doc/docServices.hpp"

#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"
#include "base/Strings/cString.hpp"

#include <string>
#include <vector>

class CImportSDADlg : public CDialog, public ISdaImporter
{
public:
  static constexpr UINT TemplateId = IDD_IMPORT_SDA;

  explicit CImportSDADlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // Reads the file, runs the dialog over it and imports into the level; false when the
  // file was refused (the user was told) or on Cancel.
  bool Import(ObjectData &level, const char *path) override;

  void OnObjectKind();
  void OnSelectPrimitive();
  void OnNewPrimitive();
  void OnDeletePrimitive();
  void OnEndLabelEdit(NMHDR *header, LRESULT *result);

  // Kept for the run; names and letters belong to the file being imported.
  SdaImportOptions _options;
  // The primitive command chosen last with "Select" (its check mark in the popup).
  UINT _primitiveCommand = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  void UpdateControls();
  std::vector<int32_t> SelectedRows() const;
  void ShowLetters();
  SdaHeader _header;
  CListCtrl _list;
  char _nextLetter = 'A';
  int _min = 0, _max = 99999, _kind = 0;
  float _size = 0.1f;
  CString _scale = "1000:1";
};
