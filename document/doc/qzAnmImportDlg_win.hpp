#pragma once
// The import options of the animation text and OBJ imports ("Import properties", template
// 278): the master scale, three axis inversions and the edge angle, kept in the profile
// section "Maya Import". In OBJ mode the angle is the importer's sharp-edge angle and can
// be edited; for the animation text it is kept in the profile only and stays disabled.

#include "document/doc/docIds.h"
#include "document/imports/importRoads.hpp"
#include "classlib/dialog.hpp"

class CQZANMImportDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_QZANM_IMPORT;

  explicit CQZANMImportDlg(bool objMode, CWnd *parent = nullptr);

  // After IDOK: what the user chose (also written to the profile).
  AnimationImportOptions _options;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  bool _objMode;
  float _scale = 0;
  int _invert[3] = {};
  int _angle = 0;
};
