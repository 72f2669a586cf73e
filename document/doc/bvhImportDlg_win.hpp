#pragma once
// The joints of a BVH hierarchy to import ("BVHImport", template 272): a list with a check
// box, the percentage that scales the bones to each joint's children (editable in place)
// and the name of every joint; the master scale, "Z is Top" and the three axis inversions.
// One dialog serves the program's run, so the scale and the check boxes stay from one
// import to the next; the rows are made for each hierarchy.

#include "document/doc/docIds.h"
#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"

#include <cstdint>

struct BVHJoint;
struct BVHImportOptions;

class CBVHImportDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_BVH_IMPORT;

  CBVHImportDlg();
  VX_DECLARE_MESSAGES();

  // Shows the joints; after OK the options hold the answer (the per-joint flags and
  // percentages by index). False when cancelled.
  bool Run(const BVHJoint *joints, int32_t count, BVHImportOptions &options);

  float _masterScale = 0.1f;
  int _zIsTop = 0;
  int _invert[3] = {};

  void OnEndLabelEdit(NMHDR *header, LRESULT *result);
  void OnExcludeTerminators();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  CListCtrl _list;
  const BVHJoint *_joints = nullptr;
  int32_t _count = 0;
  BVHImportOptions *_options = nullptr;
};
