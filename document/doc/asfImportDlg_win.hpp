#pragma once
// The bones of a motion-capture skeleton to import ("ASF/AMC Import", template 124): a
// list with a check box, the length (editable in place) and the name of every bone, and
// the master scale (default 0.1). OK takes the check boxes as the bones' import flags and
// the scale as the hierarchy's length scale.

#include "document/doc/docIds.h"
#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"

class CASFHierarchy;

class CASFImportDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_ASF_IMPORT;

  explicit CASFImportDlg(CASFHierarchy &hierarchy, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  float _masterScale = 0.1f;

  void OnEndLabelEdit(NMHDR *header, LRESULT *result);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  CASFHierarchy &_hierarchy;
  CListCtrl _list;
};
