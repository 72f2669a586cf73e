#pragma once
// The small value dialogs of the document and the bars: Transform 2D's value (template
// 195: an angle or a factor, "Use pin", a preview of the selected points in the view
// every 5 s and on "Preview", taken back when the dialog closes) and the time range of
// locked phases (template 206: "Time Range:", "Loop", "Interpolate").

#include "document/doc/editingTools.hpp"

#include "shell/res/toolDialogs.h"

#include "classlib/dialog.hpp"

class DocumentCore;

class CTransform2D : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_TRANSFORM_2D;
  static constexpr UINT_PTR PreviewTimer = 1;
  static constexpr UINT PreviewPeriodMs = 5000;

  CTransform2D(DocumentCore &document, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // In: the caption's string id, the kind, the last value and the pin setting; out after
  // IDOK: the value and "Use pin".
  Transform2DValue _value;
  // The previews made (a value that does not read as a number makes none).
  int32_t _previews = 0;

  void OnPreview();
  void OnTimer(UINT_PTR id);
  void OnDestroy();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  DocumentCore &_document;
};

class CTimeRangeDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_TIME_RANGE;

  explicit CTimeRangeDlg(CWnd *parent = nullptr);

  TimeRangeValues _values;

protected:
  void DoDataExchange(CDataExchange *dx) override;
};

// The open dialog of each kind while it is up (null otherwise), for the editor's tests.
CTransform2D *CurrentTransform2D();
CTimeRangeDlg *CurrentTimeRange();

// Fills the entries of Transform 2D's value and of Time Range.
void InstallValueDialogs();
