#pragma once
// The options of the animation softening (template 183 "Soften Selected"): which target
// ("Actual Frame": the current phase, else the mean over the phases), how far in time
// ("&Time Range:"), fading with the time distance ("Interpolate"), around a cycle
// ("Loop"), and the share of each coordinate that is kept (X, Y, Z). One dialog serves
// the program's run (GetSoftenDialog), so the values stay between uses.

#include "classlib/dialog.hpp"

class CSoftenDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 183;

  explicit CSoftenDlg(CWnd *parent = nullptr);

  int _actualFrame = 1;
  int _interpolate = 1;
  int _loop = 0;
  float _timeRange = 1.0f;
  float _x = 0, _y = 0, _z = 0;

protected:
  void DoDataExchange(CDataExchange *dx) override;
};

// The program's one soften dialog, made on first use.
CSoftenDlg &GetSoftenDialog();
