#pragma once
// The texel measuring dialog (template 275 "Texel measuring"): the statistics list, the
// owner-drawn histogram with its grid and cursor readout, the range fields in the unit of
// the radio buttons (remembered for the program's run), "Selected &faces only",
// "R&eset range", "Re&calculate", "&Select" (which leaves a selection) and "Close".
// Measuring dispatches waiting messages after each texture with the controls disabled.

// The model's headers come before the Windows headers, whose macros (near, far) they would
// meet otherwise.
#include "model/selection.hpp"
#include "tools/texel/texelMeasure.hpp"

#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"

#include <memory>

class CDlgTexelMeasure : public CDialog
{
public:
  static constexpr UINT TemplateId = 275;
  // The message that measures after the window is shown.
  static constexpr UINT MeasureAfterShow = WM_APP + 75;

  CDlgTexelMeasure(ObjectData &level, TextureSizeFn sizes, CWnd *parent = nullptr);

  // After the dialog: the selection "&Select" made, none when it was closed.
  const Selection *LeftSelection() const { return _left.get(); }

  // The unit chosen last (0 "mm", 1 "cm", 2 "m"), kept for the program's run.
  static int GUnit;

  TexelSettings _settings;
  TexelResult _result;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
  // "Close" and Enter: remembers the unit and closes; nothing while measuring.
  void OnOK() override;
  void OnCancel() override;

private:
  void Measure(bool fit);
  void ShowTotals();
  void EnableControls(bool enable);
  void ChangeUnit(int unit);
  void DrawHistogram(const DRAWITEMSTRUCT &item);
  void ShowCursorPosition();

  ObjectData &_level;
  TextureSizeFn _sizes;
  CListCtrl _list;
  int _unit = 0;
  int _selectedOnly = 0;
  bool _measuring = false;
  std::unique_ptr<Selection> _left;
};
