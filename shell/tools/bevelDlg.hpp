#pragma once
// The bevel dialog (template 274 "Bevel"): the strength on a slider of a chosen range
// (-1;1, -5;5, -10;10, -50;50, in thousandths) and in an edit ("%.3f") that follow each
// other, "Modify selected axis only", and Preview, which bevels the level, lets the views
// show it and puts the level back. OK leaves the parameters for CIBevel.

// The model's headers come before the Windows headers, whose macros (near, far) they would
// meet otherwise.
#include "tools/shape/bevel.hpp"

#include "classlib/dialog.hpp"

#include <functional>

class CBevelDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 274;

  // The level Preview bevels; the parameters start at strength 0 and every axis set.
  explicit CBevelDlg(ObjectData *level, CWnd *parent = nullptr);

  VX_DECLARE_MESSAGES();

  BevelParams _params;
  ObjectData *_level;
  // Shows the previewed level in the views (refresh with hint 1); none: nothing shown.
  std::function<void()> _showPreview;

  // The range button of a strength: 1, 5, 10 or 50 for |strength| below each, else 0
  // (none; the slider then takes the range of 1).
  static int32_t RangeOf(float strength);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(UINT code, UINT position, CWnd *bar);
  void OnStrengthChanged();
  void OnRange(UINT id);
  void OnPreview();

private:
  void SetSliderRange(int32_t range);
  // The edit's text (at most 50 characters) with commas turned into points; false when it
  // is no number.
  bool ReadStrength(float &strength);
  void ReadControls();
};
