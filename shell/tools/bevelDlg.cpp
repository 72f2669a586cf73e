// The bevel dialog.
#include "shell/tools/bevelDlg.hpp"

#include "model/objectData.hpp"

#include "shell/res/resource.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

// Keeps a slider and an edit on one bevel strength, with the edit as the one that counts: OK and
// Preview take the number from the text, not from the slider. Moving the slider rewrites the text,
// while typing or picking a range places the slider from the text again. Preview works on the real
// level and copies the kept state back once the callback has returned.
VX_MESSAGES(CBevelDlg, CDialog, Msg::HScroll(&CBevelDlg::OnHScroll),
            Msg::Control(EN_CHANGE, IDC_BEVEL_STRENGTH, &CBevelDlg::OnStrengthChanged),
            Msg::CommandRange(IDC_BEVEL_RANGE_1, IDC_BEVEL_RANGE_50, &CBevelDlg::OnRange),
            Msg::Command(IDC_BEVEL_PREVIEW, &CBevelDlg::OnPreview))

namespace
{
constexpr int32_t Ranges[] = {1, 5, 10, 50};
constexpr float SliderScale = 1000.0f;

// The negated comparisons also catch a NaN, which fails each comparison and so lands on the lower
// end. Without the two limits, converting a huge strength to int would be undefined.
int SliderPosition(float strength)
{
  // Rounds instead of cutting off: 0.29f times 1000 is slightly below 290, and a plain cast would
  // give 289.
  double position = std::nearbyint(double(strength) * SliderScale);
  // Out of the slider's reach the slider stops at its end; the edit keeps the value.
  if (!(position > -2e9)) return -2000000000;
  if (!(position < 2e9)) return 2000000000;
  return int(position);
}
} // namespace

CBevelDlg::CBevelDlg(ObjectData *level, CWnd *parent) : CDialog(TemplateId, parent), _level(level) {}

int32_t CBevelDlg::RangeOf(float strength)
{
  float size = std::fabs(strength);
  // The comparison is strict, so a strength of exactly 1 takes the range 5, -7.5 takes 10, and 50
  // already gives 0.
  for (int32_t range : Ranges)
    if (size < float(range)) return range;
  return 0;
}

void CBevelDlg::SetSliderRange(int32_t range)
{
  HWND slider = ::GetDlgItem(_hWnd, IDC_BEVEL_SLIDER);
  int limit = int(range) * int(SliderScale);
  ::SendMessageA(slider, TBM_SETRANGEMIN, FALSE, -limit);
  ::SendMessageA(slider, TBM_SETRANGEMAX, TRUE, limit);
  ::SendMessageA(slider, TBM_SETTICFREQ, WPARAM(SliderScale), 0);
}

BOOL CBevelDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  int32_t range = RangeOf(_params.strength);
  for (size_t i = 0; i < std::size(Ranges); ++i)
    ::CheckDlgButton(_hWnd, IDC_BEVEL_RANGE_1 + int(i), Ranges[i] == range ? BST_CHECKED : BST_UNCHECKED);
  // The range goes in before the position, because a trackbar holds its position within the
  // current range. A strength of 60 checks no range button and leaves the slider at the end of
  // -1000 to 1000, while the edit shows 60.000.
  SetSliderRange(range == 0 ? 1 : range);
  ::SendMessageA(::GetDlgItem(_hWnd, IDC_BEVEL_SLIDER), TBM_SETPOS, TRUE, SliderPosition(_params.strength));
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", double(_params.strength));
  ::SetDlgItemTextA(_hWnd, IDC_BEVEL_STRENGTH, text);
  ::CheckDlgButton(_hWnd, IDC_BEVEL_AXIS_ONLY, _params.selectedAxisOnly ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CBevelDlg::OnHScroll(UINT code, UINT, CWnd *)
{
  if (code == TB_ENDTRACK) return;
  int position = int(::SendMessageA(::GetDlgItem(_hWnd, IDC_BEVEL_SLIDER), TBM_GETPOS, 0, 0));
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", double(position) * 0.001);
  ::SetDlgItemTextA(_hWnd, IDC_BEVEL_STRENGTH, text);
}

bool CBevelDlg::ReadStrength(float &strength)
{
  char text[51] = {};
  ::GetDlgItemTextA(_hWnd, IDC_BEVEL_STRENGTH, text, sizeof text);
  for (char *c = text; *c; ++c)
    if (*c == ',') *c = '.';
  float value = 0;
  char rest = 0;
  // Exactly one conversion may succeed: "1.5" and "1.5 " pass, "1.5x" also fills the second field
  // and fails, and an empty text converts nothing. Text such as "inf" is stopped by the finite
  // check. On failure the caller's strength stays untouched.
  if (std::sscanf(text, "%f %c", &value, &rest) != 1 || !std::isfinite(value)) return false;
  strength = value;
  return true;
}

void CBevelDlg::OnStrengthChanged()
{
  // Only typing moves the slider; the text the slider writes does not come back to it.
  if (::GetFocus() != ::GetDlgItem(_hWnd, IDC_BEVEL_STRENGTH)) return;
  float strength = 0;
  if (ReadStrength(strength))
    ::SendMessageA(::GetDlgItem(_hWnd, IDC_BEVEL_SLIDER), TBM_SETPOS, TRUE, SliderPosition(strength));
}

void CBevelDlg::OnRange(UINT id)
{
  // The button's id serves as the index, so the ids of the range buttons must run without gaps in
  // the order of Ranges.
  SetSliderRange(Ranges[id - IDC_BEVEL_RANGE_1]);
  float strength = 0;
  if (ReadStrength(strength))
    ::SendMessageA(::GetDlgItem(_hWnd, IDC_BEVEL_SLIDER), TBM_SETPOS, TRUE, SliderPosition(strength));
}

void CBevelDlg::ReadControls()
{
  float strength = 0;
  // Text that is no number leaves the last good strength in place.
  if (ReadStrength(strength)) _params.strength = strength;
  _params.selectedAxisOnly = ::IsDlgButtonChecked(_hWnd, IDC_BEVEL_AXIS_ONLY) == BST_CHECKED ? 1 : 0;
}

void CBevelDlg::OnPreview()
{
  if (!_level) return;
  // The copy must be taken before the bevel changes the level. The callback has to finish its
  // drawing before it returns, since the level is put back right after it.
  ObjectData kept(*_level);
  ReadControls();
  BevelLevel(*_level, _params.strength);
  if (_showPreview) _showPreview();
  *_level = kept;
}

void CBevelDlg::OnOK()
{
  // The text the slider does not reach stays what is used: the edit holds the strength.
  ReadControls();
  EndDialog(IDOK);
}
