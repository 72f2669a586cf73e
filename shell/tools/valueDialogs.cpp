// Transform 2D's value and the time range of locked phases.
// The document's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/docCore.hpp"
#include "document/doc/docServices.hpp"

#include "shell/tools/valueDialogs.hpp"

#include "base/Strings/stringRes.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/testSeams.hpp"

namespace
{
// Runs two small value dialogs, each on a copy of the caller's values that is written back only on
// IDOK. CTransform2D turns the typed value into a view matrix at each timer message or button
// press and gives it to the document as a free-hand preview, which OnDestroy takes back.
// CTimeRangeDlg has no preview. Both publish a pointer to themselves while opening; the first
// clears it on destruction, the second has it cleared by its entry after DoModal.
CTransform2D *GTransform2D = nullptr;
CTimeRangeDlg *GTimeRange = nullptr;
constexpr float DegreesToRadians = 3.1415927f / 180;
} // namespace

CTransform2D *CurrentTransform2D() { return GTransform2D; }
CTimeRangeDlg *CurrentTimeRange() { return GTimeRange; }

VX_MESSAGES(CTransform2D, CDialog,
  Msg::Command(IDC_TRANSFORM_2D_PREVIEW, &CTransform2D::OnPreview),
  Msg::Timer(&CTransform2D::OnTimer),
  Msg::Destroy(&CTransform2D::OnDestroy))

CTransform2D::CTransform2D(DocumentCore &document, CWnd *parent) : CDialog(TemplateId, parent), _document(document) {}

void CTransform2D::DoDataExchange(CDataExchange *dx)
{
  int usePin = _value.usePin ? BST_CHECKED : BST_UNCHECKED;
  DDX_Text(dx, IDC_TRANSFORM_2D_VALUE, _value.value);
  DDX_Check(dx, IDC_TRANSFORM_2D_USE_PIN, usePin);
  if (dx->_save && !dx->_failed) _value.usePin = usePin == BST_CHECKED;
}

BOOL CTransform2D::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetWindowText(GStringRes.Get(_value.titleId));
  GTimerClock->SetTimer(_hWnd, PreviewTimer, PreviewPeriodMs, nullptr);
  GTransform2D = this;
  return TRUE;
}

void CTransform2D::OnTimer(UINT_PTR id)
{
  if (id == PreviewTimer) OnPreview();
}

void CTransform2D::OnPreview()
{
  // Read straight from the edit and not through UpdateData, so half-typed text does not reach
  // _value.
  HWND edit = ::GetDlgItem(_hWnd, IDC_TRANSFORM_2D_VALUE);
  ReplaceDecimalCommaIn(edit);
  char text[64] = {};
  ::GetWindowTextA(edit, text, sizeof text);
  double value;
  // A value that does not read as a number previews nothing.
  if (!ParseFloatField(text, value)) return;
  IDocumentHost::ViewTransform request;
  request.kind = _value.mode == 0 ? IDocumentHost::ViewTransform::Rotate : IDocumentHost::ViewTransform::Scale;
  // Mode 0 takes degrees, so 90 is passed on as about 1.5708. Otherwise the value is a plain
  // factor, and 2 stays 2.
  request.value = _value.mode == 0 ? float(value) * DegreesToRadians : float(value);
  request.aboutPin = ::IsDlgButtonChecked(_hWnd, IDC_TRANSFORM_2D_USE_PIN) == BST_CHECKED;
  G3dMatrix m;
  IDocumentHost *host = _document._services.host;
  if (!host || !host->MakeViewTransform(request, m))
  {
    // No view to transform in.
    ::EnableWindow(::GetDlgItem(_hWnd, IDC_TRANSFORM_2D_PREVIEW), FALSE);
    // With the button off and the timer stopped, this dialog makes no further tries.
    GTimerClock->KillTimer(_hWnd, PreviewTimer);
    return;
  }
  ++_previews;
  _document.SetFreeHandPreview(m);
}

void CTransform2D::OnDestroy()
{
  GTimerClock->KillTimer(_hWnd, PreviewTimer);
  if (GTransform2D == this) GTransform2D = nullptr;
  // Reached on OK and Cancel alike, so the preview never outlasts the dialog. The views are
  // refreshed only if one was on.
  if (_document._freeHandPreview)
  {
    _document._freeHandPreview = false;
    _document.RefreshViews();
  }
}

void CTransform2D::OnOK()
{
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

CTimeRangeDlg::CTimeRangeDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

void CTimeRangeDlg::DoDataExchange(CDataExchange *dx)
{
  int loop = _values.loop ? BST_CHECKED : BST_UNCHECKED, interpolate = _values.interpolate ? BST_CHECKED : BST_UNCHECKED;
  DDX_Text(dx, IDC_TIME_RANGE_VALUE, _values.range);
  DDX_Check(dx, IDC_TIME_RANGE_LOOP, loop);
  DDX_Check(dx, IDC_TIME_RANGE_INTERPOLATE, interpolate);
  if (dx->_save && !dx->_failed)
  {
    _values.loop = loop == BST_CHECKED;
    _values.interpolate = interpolate == BST_CHECKED;
  }
  // The class has no OnInitDialog of its own, so the exchange that fills the fields at opening
  // records the pointer.
  if (!dx->_save) GTimeRange = this;
}

void InstallValueDialogs()
{
  IEditingTools &tools = GetEditingTools();
  tools.transform2DValue.run = [](DocumentCore &document, Transform2DValue &value) {
    CTransform2D dialog(document);
    dialog._value = value;
    if (dialog.DoModal() != IDOK) return false;
    value = dialog._value;
    return true;
  };
  tools.timeRange.run = [](TimeRangeValues &values) {
    CTimeRangeDlg dialog;
    dialog._values = values;
    INT_PTR answer = dialog.DoModal();
    // Cleared before the answer is tested, so that neither return leaves a pointer to the local
    // dialog behind.
    GTimeRange = nullptr;
    if (answer != IDOK) return false;
    values = dialog._values;
    return true;
  };
}
