#pragma once
// The "Paint Selection Color" tool window: the weight the brush of the Paint vertices mode
// paints towards (a painted slider from blue to red), the radius of its solid area, the
// width of its smooth rim and its strength. The main frame keeps the four values and
// opens the window, modeless, when that mode is chosen; each change is written back at
// once. OK does nothing, Esc closes the window; while the mouse is away from it the
// window hands the activation back to the frame once a second.

#include "classlib/dialog.hpp"

#include <cstdint>

// The painted weight slider: a bar from blue (0) on the left to red (1) on the right in
// 10-pixel columns, with a 5-pixel margin at each end, and a black mark at the value.
class CColorSlider : public CWnd
{
  VX_DECLARE_MESSAGES();

public:
  float GetValue() const { return _value; }
  // Stores the value and repaints, erasing the background.
  void SetValue(float value);
  // The value a click at x gives in a slider w pixels wide: (x - 5) / (w - 10), clamped
  // to 0..1.
  static float ValueAt(int32_t x, int32_t width);
  // The colour (0x00BBGGRR) of column k when the columns end before c = width - 10.
  static uint32_t ColumnColour(int32_t k, int32_t c);

  void OnPaint();
  void OnMouse(UINT flags, POINT point);
  void OnLButtonDown(UINT flags, POINT point);

private:
  float _value = 0;
};

// The brush values the window edits; the owner keeps them.
struct PaintBrushValues
{
  float *weight;
  float *solidRadius;
  float *totalRadius;
  float *strength;
};

class CPaintSelColorDlg : public CDialog
{
  VX_DECLARE_MESSAGES();

public:
  static constexpr UINT_PTR FocusTimer = 1000;

  explicit CPaintSelColorDlg(PaintBrushValues values, CWnd *owner);
  // Makes the window (modeless, owned by the owner) when it does not exist.
  bool Open();

  CColorSlider _weightSlider;

  void OnHScroll(UINT code, UINT position, CWnd *scrollBar);
  void OnTimer(UINT_PTR id);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

private:
  int GetTrackPos(int id) const;
  PaintBrushValues _values;
  CWnd *_owner;
};
