#pragma once
// The primitive dialog: edits a primitive record through the template of its kind (295
// plane, 296 circle, 297 cylinder, 298 box, 299 sphere; 157 and any other shows every
// field). Only the kind's own fields are exchanged, so the sizes a kind does not show keep
// their values. Counts must lie in 1 to 1000, sizes and the radius in 0 to 1e20; a circle or
// cylinder opened with fewer than 3 radial segments starts at 10.

// The model's headers come before the Windows headers, whose macros (near, far) they would
// meet otherwise.
#include "tools/shape/primitive.hpp"

#include "classlib/dialog.hpp"

class CCreatePrimDlg : public CDialog
{
public:
  explicit CCreatePrimDlg(UINT templateId, CWnd *parent = nullptr);

  PrimitiveParams _params;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  UINT _templateId;
};

// The primitive kind (its dialog template) of a Create menu command, the same for the
// views and the surface-data import; 0 for any other command.
int32_t PrimitiveKindOfCommand(UINT command);
