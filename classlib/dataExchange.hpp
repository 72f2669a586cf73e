#pragma once
// Data exchange between a dialog's controls and its members. A dialog's DoDataExchange
// lists its fields once; UpdateData(false) copies the members into the controls and
// UpdateData(true) reads them back:
//
//   void CSoftenDlg::DoDataExchange(CDataExchange *dx)
//   {
//     DDX_Text(dx, IDC_STRENGTH, _strength);
//     DDV_MinMaxFloat(dx, _strength, 0.0f, 1.0f);
//     DDX_Check(dx, IDC_SMOOTH, _smooth);
//   }
//
// Reading stops at the first field whose text does not hold a value of its kind or lies
// outside its range: that member keeps its value (nothing is stored from a failed
// parse), the user is told which field it is (by the label before it in the tab order)
// and the field takes the focus. Float fields first turn a decimal comma into a point,
// in the control as well, so that "1,5" reads as 1.5.

#include "classlib/windowsHeader.hpp"
#include "base/Strings/cString.hpp"

class CWnd;

class CDataExchange
{
public:
  CDataExchange(CWnd *dialog, bool save) : _dialog(dialog), _save(save) {}
  // The control of the id, remembered as the field that a failure names.
  HWND PrepareControl(int id);
  // Tells the user what is wrong with the last prepared field, gives it the focus and
  // marks the exchange failed; the text's "%s" becomes the field's name.
  void Fail(const char *format);
  // The name of the field: its label's text without '&' and a trailing ':'.
  CString GetFieldName(HWND control) const;

  CWnd *_dialog;
  bool _save;
  bool _failed = false;
  HWND _lastControl = nullptr;
};

// Texts. Numbers are written in the shortest form that reads back the same.
void DDX_Text(CDataExchange *dx, int id, CString &value);
void DDX_Text(CDataExchange *dx, int id, int &value);
void DDX_Text(CDataExchange *dx, int id, float &value);
void DDX_Text(CDataExchange *dx, int id, double &value);
// Check boxes: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange *dx, int id, int &value);
// The index of the checked button of the radio group that starts at the id (-1: none).
void DDX_Radio(CDataExchange *dx, int firstId, int &index);
// A combo box's selected index (-1: none) and its text (a drop-down list selects the
// exact item; an editable combo takes any text).
void DDX_CBIndex(CDataExchange *dx, int id, int &index);
void DDX_CBString(CDataExchange *dx, int id, CString &value);
// Binds a control object to its control the first time (it then receives its messages).
void DDX_Control(CDataExchange *dx, int id, CWnd &control);

// Range checks of the field exchanged just before, when reading.
void DDV_MinMaxInt(CDataExchange *dx, int value, int minimum, int maximum);
void DDV_MinMaxFloat(CDataExchange *dx, double value, double minimum, double maximum);
void DDV_MaxChars(CDataExchange *dx, const CString &value, int count);

// Turns the first decimal comma of an edit control's text into a point, keeping the
// selection; true when the text changed.
bool ReplaceDecimalCommaIn(HWND edit);
// The parsers the exchange uses: the whole text (blanks around it allowed) must be a
// number of the kind, in range of the type; otherwise false and the value is untouched.
bool ParseIntField(const char *text, int &value);
bool ParseFloatField(const char *text, double &value);
