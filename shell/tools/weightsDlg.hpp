#pragma once
// The weights dialog of the named-selections bar (template 184, "Weights"): a row per
// named selection whose current points have a non-zero average weight, the percentage
// edited in place; OK rescales each selection to its row's percentage in one action
// ("Set weights"). With no row it cancels itself at once.

#include "shell/res/propTools.h"

#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"

class ObjectData;

class CWeights : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_WEIGHTS;
  static constexpr const char *InvalidWeightText = "That weight is not valid";

  CWeights(ObjectData &level, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnDoubleClick(NMHDR *header, LRESULT *result);
  void OnEndLabelEdit(NMHDR *header, LRESULT *result);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  ObjectData &_level;
  CListCtrl _list;
};

// The weights entry of the editing tools: the dialog over the level.
void RunWeightsDialog(ObjectData &level);
