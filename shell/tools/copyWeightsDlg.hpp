#pragma once
// The copy-weights dialog (template 256, "Copy weight selections"): the model's levels,
// and the named selections of the focused one; OK carries the weights of every chosen
// selection from that level to the active one in one action ("CopyWeights").

#include "shell/res/propTools.h"

#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"

class LODObject;

class CCopyWeightsDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_COPY_WEIGHTS;

  CCopyWeightsDlg(LODObject &model, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnLevelChanged(NMHDR *header, LRESULT *result);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  void FillSelections(int32_t level);

  LODObject &_model;
  CListCtrl _levels;
  CListCtrl _selections;
};

// "Copy weights..." (33194) over the document's model.
void RunCopyWeightsCommand(CWnd *owner);
