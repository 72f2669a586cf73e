// The texel measuring dialog: measuring with the messages dispatched, the list, the
// histogram and the range.
#include "shell/tools/texelMeasureDlg.hpp"

#include "base/Common/progressBar.hpp"
#include "model/objectData.hpp"

#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"

#include <cmath>
#include <cstdio>

// The unit in which the last dialog was left, 0 to 2 in the order of the radio buttons (mm, cm,
// m), taken up by the next one.
int CDlgTexelMeasure::GUnit = 0;

namespace
{
const int UnitButtons[3] = {IDC_TEXEL_MM, IDC_TEXEL_CM, IDC_TEXEL_M};
// Disabled while measuring, so that nothing starts a second measurement or ends the dialog.
const int Locked[] = {IDOK, IDC_TEXEL_RESET, IDC_TEXEL_RECALCULATE, IDC_TEXEL_SELECT, IDC_TEXEL_SELECTED_ONLY,
                      IDC_TEXEL_MM, IDC_TEXEL_CM, IDC_TEXEL_M};

void DispatchWaitingMessages()
{
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    // PeekMessage has taken WM_QUIT out of the queue, so it is posted again for the outer message
    // loop. The return must follow at once, or this loop would fetch it again without end.
    if (message.message == WM_QUIT)
    {
      ::PostQuitMessage(int(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}
} // namespace

CDlgTexelMeasure::CDlgTexelMeasure(ObjectData &level, TextureSizeFn sizes, CWnd *parent)
    : CDialog(TemplateId, parent), _level(level), _sizes(std::move(sizes))
{
  _unit = GUnit >= 0 && GUnit <= 2 ? GUnit : 0;
  _settings.unitFactor = TexelUnitFactor(_unit);
  ResetTexelRange(_settings);
}

void CDlgTexelMeasure::DoDataExchange(CDataExchange *dx)
{
  DDX_Control(dx, IDC_TEXEL_LIST, _list);
  DDX_Text(dx, IDC_TEXEL_LOW, _settings.rangeLow);
  // The lower bound keeps both ends of the range above zero.
  DDV_MinMaxFloat(dx, _settings.rangeLow, 1e-8, 1e38);
  DDX_Text(dx, IDC_TEXEL_HIGH, _settings.rangeHigh);
  DDV_MinMaxFloat(dx, _settings.rangeHigh, 1e-8, 1e38);
  DDX_Radio(dx, IDC_TEXEL_MM, _unit);
  DDX_Check(dx, IDC_TEXEL_SELECTED_ONLY, _selectedOnly);
}

// Fills the list from the still empty result and leaves the measuring to a posted message, which
// is handled only after the initialisation has returned, so the long work does not hold up the
// dialog's opening.
BOOL CDlgTexelMeasure::OnInitDialog()
{
  // Set before the base call, whose data exchange carries it to the check box.
  _selectedOnly = _level.GetSelection()->IsEmpty() ? 0 : 1;
  CDialog::OnInitDialog();
  _list.SetReportMode(true);
  _list.InsertColumn(0, "Name", 100, LVCFMT_LEFT);
  _list.InsertColumn(1, "Value", 100, LVCFMT_RIGHT);
  // Creates the rows here once; ShowTotals only rewrites those that exist and adds none.
  for (const auto &row : TexelListRows(_result.totals, _settings.unitFactor))
  {
    int item = _list.InsertItem(_list.GetItemCount(), row.first.c_str());
    _list.SetItemText(item, 1, row.second.c_str());
  }
  ::PostMessageA(_hWnd, MeasureAfterShow, 0, 0);
  return TRUE;
}

void CDlgTexelMeasure::EnableControls(bool enable)
{
  for (int id : Locked) ::EnableWindow(::GetDlgItem(_hWnd, id), enable ? TRUE : FALSE);
}

void CDlgTexelMeasure::ShowTotals()
{
  auto rows = TexelListRows(_result.totals, _settings.unitFactor);
  for (size_t i = 0; i < rows.size() && int(i) < _list.GetItemCount(); ++i)
  {
    _list.SetItemText(int(i), 0, rows[i].first.c_str());
    _list.SetItemText(int(i), 1, rows[i].second.c_str());
  }
}

// Measures the level into the result and shows it. With fit, the range is then set from the
// totals, but the measurement just made still used the old range; callers therefore follow
// Measure(true) with Measure(false).
void CDlgTexelMeasure::Measure(bool fit)
{
  // Messages are dispatched during the measurement, so a handler can get here again before the
  // first run has ended.
  if (_measuring) return;
  _measuring = true;
  _settings.selectedOnly = _selectedOnly != 0;
  EnableControls(false);
  {
    // The block ends the progress bar's life before the final totals are shown and the controls
    // enabled.
    ProgressBar<int32_t> progress(_level.NFaces());
    TexelProgress steps;
    steps.face = [&](int32_t) { progress.AdvanceNext(1); };
    // After a texture the totals so far are shown and waiting messages handled, which keeps the
    // window painted. ShowTotals reads the same result that MeasureTexels is filling.
    steps.texture = [&](const TexelResult &) {
      ShowTotals();
      DispatchWaitingMessages();
    };
    MeasureTexels(_level, _settings, _sizes, _result, steps);
  }
  ShowTotals();
  if (fit)
  {
    FitTexelRange(_result.totals, _settings);
    UpdateData(FALSE);
  }
  ::InvalidateRect(::GetDlgItem(_hWnd, IDC_TEXEL_HISTOGRAM), nullptr, TRUE);
  EnableControls(true);
  _measuring = false;
}

void CDlgTexelMeasure::ChangeUnit(int unit)
{
  if (unit == _unit) return;
  // Converts the range to the new unit. Nothing is measured again, since the rows are formatted
  // from the same totals with the new factor.
  ChangeTexelUnit(_settings, TexelUnitFactor(unit));
  _unit = unit;
  UpdateData(FALSE);
  ShowTotals();
}

BOOL CDlgTexelMeasure::OnCommand(WPARAM wParam, LPARAM lParam)
{
  int id = LOWORD(wParam);
  // While measuring, clicks go on to the base class, and from there a Cancel reaches OnOK, which
  // ignores it.
  if (HIWORD(wParam) == BN_CLICKED && !_measuring)
  {
    switch (id)
    {
    case IDC_TEXEL_SELECTED_ONLY:
      _selectedOnly = ::IsDlgButtonChecked(_hWnd, id) == BST_CHECKED ? 1 : 0;
      // A range that fails its check leaves the last measurement standing.
      if (UpdateData(TRUE)) Measure(false);
      return TRUE;
    case IDC_TEXEL_RECALCULATE:
      if (UpdateData(TRUE)) Measure(false);
      return TRUE;
    case IDC_TEXEL_RESET:
      ResetTexelRange(_settings);
      UpdateData(FALSE);
      // The first run fits the range to the totals, the second measures with that range, so the
      // histogram agrees with it.
      Measure(true);
      Measure(false);
      return TRUE;
    case IDC_TEXEL_SELECT:
    {
      if (!UpdateData(TRUE)) return TRUE;
      // The selection is left in the dialog for its caller; OnOK makes none.
      _left = std::make_unique<Selection>(&_level);
      SelectTexelRange(_result.faceSizes, _settings, *_left);
      GUnit = _unit;
      EndDialog(IDOK);
      return TRUE;
    }
    case IDC_TEXEL_MM:
    case IDC_TEXEL_CM:
    case IDC_TEXEL_M:
    {
      // The fields are read in the old unit (the radio buttons already show the new one),
      // then converted so that they keep their lengths.
      int old = _unit;
      float oldFactor = _settings.unitFactor;
      UpdateData(TRUE);
      // The exchange has already stored the clicked button: going from mm to cm it sets 1. Without
      // putting 0 back, ChangeUnit would see no change and return before converting the range.
      _unit = old;
      _settings.unitFactor = oldFactor;
      // Relies on the ids of the three buttons following each other, mm first.
      ChangeUnit(id - IDC_TEXEL_MM);
      return TRUE;
    }
    default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgTexelMeasure::OnOK()
{
  // Cancel is not among the locked controls and ends here too, so closing has to be refused while
  // MeasureTexels is still using the dialog's members.
  if (_measuring) return;
  GUnit = _unit;
  _result.faceSizes.clear();
  EndDialog(IDOK);
}

void CDlgTexelMeasure::OnCancel() { OnOK(); }

void CDlgTexelMeasure::DrawHistogram(const DRAWITEMSTRUCT &item)
{
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  int width = area.right - area.left, height = area.bottom - area.top;
  ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_WINDOW));
  uint32_t largest = 0;
  for (uint32_t count : _result.histogram) largest = std::max(largest, count);
  // With nothing measured only the background is drawn; this also keeps the divisions by the
  // largest count and the width from meeting zero.
  if (largest == 0 || width <= 0 || height <= 0) return;
  int step = TexelGridStep(largest);
  HPEN grid = ::CreatePen(PS_DOT, 1, ::GetSysColor(COLOR_GRAYTEXT));
  // The device context's own pen is kept and selected again at the end, because a pen must not be
  // deleted while it is selected.
  HGDIOBJ oldPen = ::SelectObject(dc, grid);
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  for (uint32_t value = uint32_t(step); value < largest; value += uint32_t(step))
  {
    // With a largest count of 50 and a height of 100, the line for 10 lies 20 pixels above the
    // bottom. The product is formed in 64 bits, as 50 million times 100 would overflow 32.
    int y = area.bottom - int(uint64_t(value) * uint64_t(height) / largest);
    ::MoveToEx(dc, area.left, y, nullptr);
    ::LineTo(dc, area.right, y);
    char label[16];
    std::snprintf(label, sizeof label, "%u", value);
    RECT text = {area.left, y - 14, area.right - 2, y};
    ::DrawTextA(dc, label, -1, &text, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
  HPEN bars = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
  ::SelectObject(dc, bars);
  for (int i = 0; i < width; ++i)
  {
    // Spreads the bins over the width, the index staying below the bin count because i is below
    // the width. At half as many columns as bins, column 10 shows bin 20 and every second bin is
    // left out.
    uint32_t count = _result.histogram[size_t(i) * TexelHistogramBins / size_t(width)];
    int h = int(uint64_t(count) * uint64_t(height) / largest);
    ::MoveToEx(dc, area.left + i, area.bottom, nullptr);
    ::LineTo(dc, area.left + i, area.bottom - h);
  }
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(grid);
  ::DeleteObject(bars);
}

void CDlgTexelMeasure::ShowCursorPosition()
{
  HWND histogram = ::GetDlgItem(_hWnd, IDC_TEXEL_HISTOGRAM);
  POINT at;
  RECT client;
  if (!histogram || !::GetCursorPos(&at) || !::ScreenToClient(histogram, &at) || !::GetClientRect(histogram, &client))
    return;
  if (client.right <= 0) return;
  float x = float(at.x) / float(client.right);
  char text[64];
  // Runs evenly from the low to the high end: for a range of 2 to 10, a cursor a quarter of the
  // way across shows 4.0.
  std::snprintf(text, sizeof text, "%.1f", double(_settings.rangeLow + x * (_settings.rangeHigh - _settings.rangeLow)));
  ::SetDlgItemTextA(_hWnd, IDC_TEXEL_CURSOR, text);
}

BOOL CDlgTexelMeasure::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  switch (message)
  {
  case MeasureAfterShow:
    // Fits the range first, then measures with it, as the reset button does.
    Measure(true);
    Measure(false);
    *result = 0;
    return TRUE;
  case WM_DRAWITEM:
    if (wParam == IDC_TEXEL_HISTOGRAM)
    {
      DrawHistogram(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
      *result = TRUE;
      return TRUE;
    }
    break;
  case WM_SETCURSOR:
    // A child passes its cursor question to the dialog first: the mouse is over it.
    if (HWND(wParam) == ::GetDlgItem(_hWnd, IDC_TEXEL_HISTOGRAM)) ShowCursorPosition();
    // The message still goes to the base class, so the cursor is set as usual.
    break;
  default: break;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
