#pragma once
// The platform's colour, font, folder and print dialogs. Each keeps its result in public
// members that the caller may preset (the dialog starts from them) and reads after
// DoModal returns IDOK.
//
// While answers are scripted (testSeams.hpp) nothing is shown: DoModal returns the
// answer queued for the dialog's answer id and leaves the members as they are (a test
// presets the values it wants chosen); without a queued answer it returns IDCANCEL.

#include "classlib/windowsHeader.hpp"
#include "base/Strings/cString.hpp"

#include <commdlg.h>

class CWnd;

class CColorDialog
{
public:
  explicit CColorDialog(COLORREF initial = 0, UINT answerId = 0, CWnd *parent = nullptr);
  INT_PTR DoModal();
  COLORREF GetColor() const { return _color; }
  COLORREF _color;
  COLORREF _custom[16] = {};  // the user's custom colours, kept between runs by the caller
  // Any colour may be chosen, also one a palette display can only dither.
  bool _anyColor = false;

private:
  UINT _answerId;
  CWnd *_parent;
};

class CFontDialog
{
public:
  explicit CFontDialog(const LOGFONTA *initial = nullptr, UINT answerId = 0, CWnd *parent = nullptr);
  INT_PTR DoModal();
  LOGFONTA _font = {};  // the record of the chosen font (60 bytes)
  COLORREF _color = 0;
  int _pointSizeTenths = 0;

private:
  UINT _answerId;
  CWnd *_parent;
};

class CFolderDialog
{
public:
  explicit CFolderDialog(const char *title, UINT answerId = 0, CWnd *parent = nullptr);
  INT_PTR DoModal();
  CString _folder;  // the chosen folder's full path
  // Set before DoModal: the folder selected when the dialog opens, and a status line that
  // shows the folder under the cursor (the classic dialog, which alone has one).
  CString _initialFolder;
  bool _statusLine = false;

private:
  static int CALLBACK OnBrowseEvent(HWND window, UINT message, LPARAM parameter, LPARAM self);
  const char *_title;
  UINT _answerId;
  CWnd *_parent;
};

class CPrintDialog
{
public:
  // setupOnly: the printer set-up dialog instead of the print dialog.
  explicit CPrintDialog(bool setupOnly = false, UINT answerId = 0, CWnd *parent = nullptr);
  ~CPrintDialog();
  CPrintDialog(const CPrintDialog &) = delete;
  CPrintDialog &operator=(const CPrintDialog &) = delete;
  INT_PTR DoModal();
  // The chosen printer's device context (the caller deletes it); null when none.
  HDC CreatePrinterDC() const;
  PRINTDLGA _pd = {};

private:
  UINT _answerId;
};

// The queued answer while answers are scripted (IDCANCEL without one), else -2 to show.
INT_PTR ScriptedCommonDialog(UINT answerId);
