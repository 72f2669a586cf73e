#pragma once
// Move, Rotate, Scale by typed values (template 160). The caller sets _params.commandId
// (32903 to 32905), relativeToPin and the pin, and _gizmo; the dialog starts with the
// kind's last values and previews the transform on the active level (and with "Gizmo" on
// the gizmo) a second or two after the last edit and on "&Preview", putting the points
// and the gizmo back each time. After IDOK _params and _gizmo hold the values, which the
// kind keeps for the next opening.

#include "document/transforms/transformCommands.hpp"
#include "tools/transformValues.hpp"

#include "shell/res/toolDialogs.h"

#include "classlib/dialog.hpp"

class DocumentCore;

class CTransformDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_TRANSFORM;
  static constexpr UINT_PTR PreviewTimer = 1;
  static constexpr UINT PreviewPeriodMs = 1000;

  CTransformDlg(DocumentCore &document, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  TransformParams _params;
  bool _gizmo = false;

  void OnValueChange();
  void OnAllLods();
  void OnPreview();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  PreviewCountdown::State GetCountdown() const { return _countdown.GetState(); }
  // The dialog while it is up, null otherwise; the number of previews it made.
  static CTransformDlg *Current();
  int32_t _previews = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  // The fields without a message: false when a value does not read as a number.
  bool ReadQuietly(TransformParams &params, bool &gizmo);
  void Preview();

  DocumentCore &_document;
  PreviewCountdown _countdown;
  // Set while the dialog writes the fields itself.
  bool _filling = false;
};

// Fills the document's entry of the transform dialog (Move, Rotate, Scale).
void InstallTransformDialog();
