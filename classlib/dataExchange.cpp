// Data exchange between dialog controls and members: texts, numbers, check boxes, radio
// groups, combo boxes, control members and range checks.
#include "classlib/dataExchange.hpp"

#include "classlib/window.hpp"
#include "classlib/resources.hpp"

#include "base/Debugging/diag.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The returned string is empty for a null control or one without text. The buffer has one extra
// byte because GetWindowTextA counts the terminator in its size and writes it.
std::string TextOf(HWND control)
{
  int length = ::GetWindowTextLengthA(control);
  std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
  int got = ::GetWindowTextA(control, text.data(), length + 1);
  // Cut to the count really copied: the reported length may exceed it, and the terminator must not
  // stay inside the string.
  text.resize(size_t(got > 0 ? got : 0));
  return text;
}

// True for an empty string too. The parsers use it twice: to refuse a blank field and to accept
// blanks after the number.
bool OnlyBlanks(const char *text)
{
  while (*text == ' ' || *text == '\t')
    ++text;
  return *text == 0;
}

// The shortest "%g" form that reads back as the same value (of a float when single).
std::string NumberText(double value, bool single = false)
{
  char text[48];
  // Tries one digit more each time; 17 significant digits bring back any finite double, so the
  // loop ends with a usable text. With single set, the float 0.1f stops at "0.1"; compared as a
  // double it would need "0.10000000149011612".
  for (int precision = 1; precision <= 17; ++precision)
  {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    double back = std::strtod(text, nullptr);
    if (single ? float(back) == float(value) : back == value)
      break;
  }
  return text;
}
} // namespace

bool ParseIntField(const char *text, int &value)
{
  // Blank text must be refused here: strtoll would convert nothing, return 0 and leave end at the
  // start, where the OnlyBlanks(end) test below would accept it.
  if (!text || OnlyBlanks(text))
    return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  char *end = nullptr;
  long long parsed = std::strtoll(text, &end, 10);
  // Three ways to fail: beyond 64 bits (ERANGE), beyond int such as 3000000000, or leftovers such
  // as the "abc" of "12abc". For "abc" alone end stays at the start, so it fails as well.
  if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX || !OnlyBlanks(end))
    return false;
  value = int(parsed);
  return true;
}

bool ParseFloatField(const char *text, double &value)
{
  if (!text || OnlyBlanks(text))
    return false;
  errno = 0;
  char *end = nullptr;
  double parsed = std::strtod(text, &end);
  // strtod also accepts "inf" and "nan", which the finite test turns away; "1e999" overflows and
  // sets ERANGE.
  if (errno == ERANGE || !std::isfinite(parsed) || !OnlyBlanks(end))
    return false;
  value = parsed;
  return true;
}

bool ReplaceDecimalCommaIn(HWND edit)
{
  std::string text = TextOf(edit);
  // Just the first comma changes: "1,5" becomes "1.5", while "1,2,3" becomes "1.2,3", which
  // ParseFloatField then refuses.
  size_t comma = text.find(',');
  if (comma == std::string::npos)
    return false;
  text[comma] = '.';
  // Setting the text moves the caret, so the selection is read before and set again after. Its
  // offsets still fit because one character replaces one character.
  DWORD start = 0, end = 0;
  ::SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  ::SetWindowTextA(edit, text.c_str());
  ::SendMessageA(edit, EM_SETSEL, start, end);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  return true;
}

HWND CDataExchange::PrepareControl(int id)
{
  // Stored even when null, so a missing control does not leave the previous field's handle behind.
  // The DDX functions then return without touching their value.
  _lastControl = ::GetDlgItem(_dialog->_hWnd, id);
  if (!_lastControl)
    DiagError("Dialog field %d does not exist", id);
  return _lastControl;
}

CString CDataExchange::GetFieldName(HWND control) const
{
  // The label is the static text just before the field in the dialog's order.
  for (HWND before = ::GetWindow(control, GW_HWNDPREV); before; before = ::GetWindow(before, GW_HWNDPREV))
  {
    char className[16] = {};
    ::GetClassNameA(before, className, sizeof className);
    // An empty static is passed over, but any other kind of control ends the search, so a field
    // does not borrow the label of the one before it.
    if (lstrcmpiA(className, "Static") != 0)
      break;
    std::string label;
    for (char c : TextOf(before))
      if (c != '&')
        label += c;
    // Strips from the end until neither character is left: "&Strength: " gives "Strength".
    while (!label.empty() && (label.back() == ':' || label.back() == ' '))
      label.pop_back();
    if (!label.empty())
      return CString(label.c_str());
  }
  // Without a label the control id stands in, as in "field 1005".
  CString name;
  name.Format("field %d", ::GetDlgCtrlID(control));
  return name;
}

// The format must hold exactly one "%s". Callers check _failed first, so one pass reports one
// field.
void CDataExchange::Fail(const char *format)
{
  _failed = true;
  CString text;
  text.Format(format, static_cast<const char *>(GetFieldName(_lastControl)));
  // The box comes before SetFocus because it takes the focus while open; afterwards the whole text
  // is selected, ready to be typed over.
  ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, nullptr, _dialog->_hWnd);
  if (_lastControl)
  {
    ::SetFocus(_lastControl);
    ::SendMessageA(_lastControl, EM_SETSEL, 0, -1);
  }
}

void DDX_Text(CDataExchange *dx, int id, CString &value)
{
  HWND control = dx->PrepareControl(id);
  // After a failure the remaining fields of the pass are skipped, so their members keep their
  // values.
  if (dx->_failed || !control)
    return;
  if (dx->_save)
    value = CString(TextOf(control).c_str());
  else
    ::SetWindowTextA(control, value);
}

void DDX_Text(CDataExchange *dx, int id, int &value)
{
  HWND control = dx->PrepareControl(id);
  if (dx->_failed || !control)
    return;
  if (!dx->_save)
  {
    ::SetWindowTextA(control, std::to_string(value).c_str());
    return;
  }
  // ParseIntField writes value on success only, so a refused text leaves the member as it was.
  if (!ParseIntField(TextOf(control).c_str(), value))
    dx->Fail("Enter a whole number in the field \"%s\".");
}

namespace
{
// Shared by the float and double overloads; single affects only how the number is written, and
// reading yields a double either way.
void ExchangeFloat(CDataExchange *dx, int id, double &value, bool single)
{
  HWND control = dx->PrepareControl(id);
  if (dx->_failed || !control)
    return;
  if (!dx->_save)
  {
    ::SetWindowTextA(control, NumberText(value, single).c_str());
    return;
  }
  // Must come before the parse, which reads the control's text afresh.
  ReplaceDecimalCommaIn(control);
  if (!ParseFloatField(TextOf(control).c_str(), value))
    dx->Fail("Enter a number in the field \"%s\".");
}
} // namespace

void DDX_Text(CDataExchange *dx, int id, float &value)
{
  // Starts from the member's value, so that if the control is missing the assignment below stores
  // the same number back.
  double wide = value;
  ExchangeFloat(dx, id, wide, true);
  // A number beyond the float's range is a failed parse too.
  if (dx->_save && !dx->_failed)
  {
    // The limit is the largest float: 1e39 is a valid double but stops here, before the
    // conversion.
    if (std::fabs(wide) > 3.4028234663852886e38)
      dx->Fail("Enter a number in the field \"%s\".");
    else
      value = float(wide);
  }
}

void DDX_Text(CDataExchange *dx, int id, double &value) { ExchangeFloat(dx, id, value, false); }

void DDX_Check(CDataExchange *dx, int id, int &value)
{
  HWND control = dx->PrepareControl(id);
  if (dx->_failed || !control)
    return;
  if (dx->_save)
    value = int(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageA(control, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_Radio(CDataExchange *dx, int firstId, int &index)
{
  HWND control = dx->PrepareControl(firstId);
  if (dx->_failed || !control)
    return;
  // The group runs from the first button to the next control that starts a group.
  int position = 0;
  // Stays -1 when no button is checked; when writing, an index of -1 matches no position and so
  // clears the whole group.
  int checked = -1;
  for (HWND button = control; button; button = ::GetWindow(button, GW_HWNDNEXT), ++position)
  {
    // The first button normally carries WS_GROUP itself, hence the exception for it.
    if (button != control && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP))
      break;
    UINT kind = UINT(::GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK;
    // Any control that is not a radio button ends the group too, so the buttons must follow one
    // another directly in the dialog's order.
    if (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON)
      break;
    if (dx->_save)
    {
      if (checked < 0 && ::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
        checked = position;
    }
    else
      ::SendMessageA(button, BM_SETCHECK, position == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  if (dx->_save)
    index = checked;
}

// CB_ERR is -1, so "no selection" passes through unchanged in both directions, and writing -1
// clears the selection.
void DDX_CBIndex(CDataExchange *dx, int id, int &index)
{
  HWND control = dx->PrepareControl(id);
  if (dx->_failed || !control)
    return;
  if (dx->_save)
    index = int(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(control, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange *dx, int id, CString &value)
{
  HWND control = dx->PrepareControl(id);
  if (dx->_failed || !control)
    return;
  // The low two bits hold the combo's kind: simple 1, drop-down 2, drop-down list 3. They must be
  // compared as a whole, since the list value contains the bits of both others.
  bool list = (::GetWindowLongA(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
  if (dx->_save)
  {
    if (list)
    {
      LRESULT selected = ::SendMessageA(control, CB_GETCURSEL, 0, 0);
      std::string text;
      if (selected != CB_ERR)
      {
        LRESULT length = ::SendMessageA(control, CB_GETLBTEXTLEN, WPARAM(selected), 0);
        text.assign(size_t(length > 0 ? length : 0) + 1, '\0');
        ::SendMessageA(control, CB_GETLBTEXT, WPARAM(selected), LPARAM(text.data()));
        // Drops the terminator; CB_GETLBTEXTLEN may also report more than the text's real length.
        text.resize(std::strlen(text.c_str()));
      }
      value = CString(text.c_str());
    }
    else
      value = CString(TextOf(control).c_str());
    return;
  }
  // A start of -1 searches from the first item. Without a match, a list loses its selection while
  // an editable combo shows the text itself.
  LRESULT found = ::SendMessageA(control, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(static_cast<const char *>(value)));
  if (found != CB_ERR)
    ::SendMessageA(control, CB_SETCURSEL, WPARAM(found), 0);
  else if (list)
    ::SendMessageA(control, CB_SETCURSEL, WPARAM(-1), 0);
  else
    ::SetWindowTextA(control, value);
}

void DDX_Control(CDataExchange *dx, int id, CWnd &control)
{
  // DoDataExchange runs on each exchange, in both directions, but a window must be subclassed once
  // only. An object already bound therefore returns before PrepareControl and leaves _lastControl
  // alone.
  if (control._hWnd)
    return;
  HWND window = dx->PrepareControl(id);
  if (window)
    control.SubclassWindow(window);
}

void DDV_MinMaxInt(CDataExchange *dx, int value, int minimum, int maximum)
{
  if (!dx->_save || dx->_failed || (value >= minimum && value <= maximum))
    return;
  char format[160];
  // The doubled percent survives this first formatting as "%s", which Fail then fills: 0 and 10
  // give "from 0 to 10 in the field "%s"".
  std::snprintf(format, sizeof format, "Enter a whole number from %d to %d in the field \"%%s\".", minimum, maximum);
  dx->Fail(format);
}

void DDV_MinMaxFloat(CDataExchange *dx, double value, double minimum, double maximum)
{
  if (!dx->_save || dx->_failed || (value >= minimum && value <= maximum))
    return;
  // Joined rather than formatted, so "%s" is written once; NumberText adds no percent sign of its
  // own.
  std::string format = "Enter a number from " + NumberText(minimum) + " to " + NumberText(maximum) +
                       " in the field \"%s\".";
  dx->Fail(format.c_str());
}

void DDV_MaxChars(CDataExchange *dx, const CString &value, int count)
{
  if (!dx->_save)
  {
    // When writing, the check becomes a typing limit on the control prepared last, so this call
    // must directly follow that field's DDX_Text. EM_LIMITTEXT does not shorten text set by the
    // program, so the length is still tested on reading.
    if (dx->_lastControl)
      ::SendMessageA(dx->_lastControl, EM_LIMITTEXT, WPARAM(count), 0);
    return;
  }
  if (dx->_failed || value.GetLength() <= count)
    return;
  char format[120];
  std::snprintf(format, sizeof format, "Enter at most %d characters in the field \"%%s\".", count);
  dx->Fail(format);
}
