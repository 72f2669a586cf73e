#pragma once
// The Split / Hole face dialog (template 228): the mode (Split or Hole), the split edge's
// direction (1 to 3 for 0 to 2) and the hole's point count (3 to 100, with a spin that
// steps and clamps it). The editor keeps one for its run (GetSplitHoleDialog), so the last
// values come back the next time.

#include "shell/res/resource.h"

#include "classlib/dialog.hpp"

#include <cstdint>

class CICommand;

class CSplitHoleDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_SPLIT_HOLE;

  explicit CSplitHoleDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // 0 split, 1 hole.
  int _mode = 0;
  int _direction = 0;
  int _points = 3;

  // The spin: the edit's number less the spin's delta, clamped to 3 to 100.
  void OnSpin(NMHDR *header, LRESULT *result);

protected:
  void DoDataExchange(CDataExchange *dx) override;
};

// The program's one split / hole dialog, made on first use.
CSplitHoleDlg &GetSplitHoleDialog();
// Runs that dialog over the active window: a CISplitHole of its values at OK, null when
// cancelled.
CICommand *RunSplitHoleDialog();
