// The colour, font, folder and print dialogs of the platform, with scripted answers.
#include "classlib/commonDialogs.hpp"

#include "classlib/testSeams.hpp"
#include "classlib/window.hpp"

#include <shlobj.h>

// Runs the platform's dialogs behind one pattern. DoModal first asks ScriptedCommonDialog, and
// only -2, a value that is neither IDOK nor IDCANCEL, lets the real dialog appear. The colour,
// font and folder dialogs then fill a local structure from their members and copy the result back
// only when the user accepts. The print dialog hands its member _pd to the platform directly and
// owns the handles that come back in it. While answers are scripted, an empty queue gives
// IDCANCEL, so no test waits on a window.
INT_PTR ScriptedCommonDialog(UINT answerId)
{
  if (!GScriptedAnswers)
    return -2;
  INT_PTR answer = IDCANCEL;
  return GScriptedAnswers->TakeDialog(answerId, answer) ? answer : IDCANCEL;
}

namespace
{
// Without a parent, the calling thread's active window becomes the owner, so it is blocked while
// the dialog is up.
HWND OwnerOf(CWnd *parent) { return parent ? parent->_hWnd : ::GetActiveWindow(); }
} // namespace

CColorDialog::CColorDialog(COLORREF initial, UINT answerId, CWnd *parent)
  : _color(initial), _answerId(answerId), _parent(parent)
{
}

INT_PTR CColorDialog::DoModal()
{
  INT_PTR scripted = ScriptedCommonDialog(_answerId);
  if (scripted != -2)
    return scripted;
  CHOOSECOLORA choose = {};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = OwnerOf(_parent);
  choose.rgbResult = _color;
  // The dialog writes edited custom colours straight into this array, so they carry over to the
  // next DoModal of the same object.
  choose.lpCustColors = _custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN | (_anyColor ? CC_ANYCOLOR : 0);
  if (!::ChooseColorA(&choose))
    return IDCANCEL;
  _color = choose.rgbResult;
  return IDOK;
}

CFontDialog::CFontDialog(const LOGFONTA *initial, UINT answerId, CWnd *parent) : _answerId(answerId), _parent(parent)
{
  if (initial)
    _font = *initial;
}

INT_PTR CFontDialog::DoModal()
{
  INT_PTR scripted = ScriptedCommonDialog(_answerId);
  if (scripted != -2)
    return scripted;
  // The dialog edits a copy, so cancelling leaves _font as it was.
  LOGFONTA font = _font;
  CHOOSEFONTA choose = {};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = OwnerOf(_parent);
  choose.lpLogFont = &font;
  choose.rgbColors = _color;
  // An empty face name means no font was preset; the record is then not offered as the starting
  // choice.
  choose.Flags = CF_SCREENFONTS | CF_EFFECTS | (_font.lfFaceName[0] ? CF_INITTOLOGFONTSTRUCT : 0);
  if (!::ChooseFontA(&choose))
    return IDCANCEL;
  _font = font;
  _color = choose.rgbColors;
  // The platform counts in tenths of a point: a 12 point font gives 120.
  _pointSizeTenths = choose.iPointSize;
  return IDOK;
}

// Only the title's pointer is kept, so the text must stay valid until DoModal has returned.
CFolderDialog::CFolderDialog(const char *title, UINT answerId, CWnd *parent)
  : _title(title), _answerId(answerId), _parent(parent)
{
}

INT_PTR CFolderDialog::DoModal()
{
  INT_PTR scripted = ScriptedCommonDialog(_answerId);
  if (scripted != -2)
    return scripted;
  char display[MAX_PATH] = {};
  BROWSEINFOA browse = {};
  browse.hwndOwner = OwnerOf(_parent);
  browse.pszDisplayName = display;
  browse.lpszTitle = _title;
  // The two flags exclude each other: the new dialog style has no status text.
  browse.ulFlags = BIF_RETURNONLYFSDIRS | (_statusLine ? BIF_STATUSTEXT : BIF_NEWDIALOGSTYLE);
  browse.lpfn = &CFolderDialog::OnBrowseEvent;
  browse.lParam = LPARAM(this);
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderA(&browse);
  if (!chosen)
    return IDCANCEL;
  char path[MAX_PATH] = {};
  // The item list belongs to the caller and is freed before the result is tested, so both outcomes
  // release it. Items that are not file-system folders have no path and count as a cancel.
  BOOL isPath = ::SHGetPathFromIDListA(chosen, path);
  ::CoTaskMemFree(chosen);
  if (!isPath)
    return IDCANCEL;
  _folder = CString(path);
  return IDOK;
}

int CALLBACK CFolderDialog::OnBrowseEvent(HWND window, UINT message, LPARAM parameter, LPARAM self)
{
  const auto *dialog = reinterpret_cast<const CFolderDialog *>(self);
  const char *initial = dialog->_initialFolder;
  // The selection can only be set once the dialog's window exists. TRUE in the message says that
  // the text is a path, not an item list.
  if (message == BFFM_INITIALIZED && *initial)
  {
    ::SendMessageA(window, BFFM_SETSELECTIONA, TRUE, LPARAM(initial));
    if (dialog->_statusLine)
      ::SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, LPARAM(initial));
  }
  else if (message == BFFM_SELCHANGED && dialog->_statusLine)
  {
    char path[MAX_PATH] = {};
    if (::SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(parameter), path))
      ::SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, LPARAM(path));
  }
  return 0;
}

CPrintDialog::CPrintDialog(bool setupOnly, UINT answerId, CWnd *parent) : _answerId(answerId)
{
  _pd.lStructSize = sizeof _pd;
  _pd.hwndOwner = parent ? parent->_hWnd : nullptr;
  _pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOSELECTION | (setupOnly ? PD_PRINTSETUP : 0);
  _pd.nCopies = 1;
}

// The object owns both memory blocks and the device context; a caller that wants to keep one must
// take it out of _pd first.
CPrintDialog::~CPrintDialog()
{
  if (_pd.hDevMode)
    ::GlobalFree(_pd.hDevMode);
  if (_pd.hDevNames)
    ::GlobalFree(_pd.hDevNames);
  if (_pd.hDC)
    ::DeleteDC(_pd.hDC);
}

INT_PTR CPrintDialog::DoModal()
{
  INT_PTR scripted = ScriptedCommonDialog(_answerId);
  if (scripted != -2)
    return scripted;
  if (!_pd.hwndOwner)
    _pd.hwndOwner = ::GetActiveWindow();
  // The next run overwrites hDC, so the old context is deleted here. The two memory handles stay,
  // and the dialog starts from the previous choice.
  if (_pd.hDC)
  {
    ::DeleteDC(_pd.hDC);
    _pd.hDC = nullptr;
  }
  return ::PrintDlgA(&_pd) ? IDOK : IDCANCEL;
}

HDC CPrintDialog::CreatePrinterDC() const
{
  if (!_pd.hDevNames)
    return nullptr;
  auto *names = static_cast<DEVNAMES *>(::GlobalLock(_pd.hDevNames));
  if (!names)
    return nullptr;
  // The offsets in DEVNAMES count characters from the start of the structure, hence the char
  // pointer. A null mode gives the driver's default settings.
  auto *base = reinterpret_cast<const char *>(names);
  DEVMODEA *mode = _pd.hDevMode ? static_cast<DEVMODEA *>(::GlobalLock(_pd.hDevMode)) : nullptr;
  HDC dc = ::CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
  if (mode)
    ::GlobalUnlock(_pd.hDevMode);
  ::GlobalUnlock(_pd.hDevNames);
  return dc;
}
