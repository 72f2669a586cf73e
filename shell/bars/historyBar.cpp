// The history bar: the owner-drawn list of actions and the action-file menu.
// The interpreter's header first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"

#include "shell/bars/historyBar.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/res/resource.h"

#include "classlib/frameWnd.hpp"
#include "classlib/menu.hpp"
#include "classlib/resources.hpp"
#include "base/Strings/stringRes.hpp"

#include <fstream>
#include <memory>

// Keeps a list box in step with the interpreter's history in both directions: the interpreter
// pushes lines in through SetLines and SelectStep, and a click sends the row's step back through
// GoToStep. Each row carries its step number as item data, so a row's index need not equal its
// step. Which rows look undone is not stored but worked out at paint time from the current
// selection, so whatever moves the selection must repaint the whole list. The context menu is
// built, shown and run in turn, and the three stages share one vector of file paths.
VX_MESSAGES(CHistoryBar, CSideBar,
  Msg::Destroy(&CHistoryBar::OnDestroy),
  Msg::ContextMenu(&CHistoryBar::OnContextMenu),
  Msg::Control(LBN_SELCHANGE, IDC_HISTORY_LIST, &CHistoryBar::OnSelectionChange),
  Msg::DrawItem(&CHistoryBar::OnDrawItem),
  Msg::MeasureItem(&CHistoryBar::OnMeasureItem))

namespace
{
std::string ActionFilter()
{
  CString filter;
  filter.LoadString(214);
  // The conversion copies the characters, so the result outlives the local CString.
  return static_cast<const char *>(filter);
}

// Every message of a replay or a recording file goes through the interpreter.
CComInt *Interpreter() { return GComInt; }
} // namespace

bool CHistoryBar::Create(CFrameWnd *frame)
{
  _fillControl = IDC_HISTORY_LIST;
  if (!CreateBar(frame, TemplateId, kBarAlignRight | kBarBorderLeft, ID_VIEW_HISTORY, 202))
    return false;
  // Set before the subclassing that routes drawing to DrawItem, which needs the bar.
  _list._bar = this;
  _list.SubclassDlgItem(IDC_HISTORY_LIST, this);
  // The list is made with the template, before this object could answer its size.
  _list.SetItemHeight(LineHeight());
  LoadBarSize(*this, 160, 0);
  if (CComInt *interp = Interpreter())
  {
    // The view is registered before the fill, because the lines reach the list through it. Without
    // an interpreter the bar still opens, empty.
    interp->SetHistoryView(this);
    interp->FillHistoryList();
  }
  return true;
}

void CHistoryBar::OnDestroy()
{
  // The interpreter lets go of the bar first, so it cannot call a view whose window is going away.
  if (CComInt *interp = Interpreter())
    interp->SetHistoryView(nullptr);
  if (_list._hWnd)
    _list.UnsubclassWindow();
  CSideBar::OnDestroy();
}

int CHistoryBar::LineHeight() const
{
  // A fresh DC holds the system font, so the list's own font has to be selected before measuring.
  HDC dc = ::GetDC(_list._hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(_list._hWnd, WM_GETFONT, 0, 0)));
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(dc, "WWW", 3, &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(_list._hWnd, dc);
  // Two spare pixels leave room for the separator: text 13 high gives a row of 15, with the line
  // drawn at offset 14.
  return size.cy + 2;
}

void CHistoryBar::OnMeasureItem(int, MEASUREITEMSTRUCT *item)
{
  item->itemWidth = 300;
  // Until the list is attached there is no font to measure, and the height passed in stays.
  if (_list._hWnd)
    item->itemHeight = UINT(LineHeight());
}

void CHistoryBar::SetLines(const Line *lines, int32_t count, int32_t selectedStep)
{
  if (!_list._hWnd)
    return;
  _list.SendMessage(WM_SETREDRAW, FALSE);
  _list.ResetContent();
  // Stays -1 when no line has the selected step; SetCurSel(-1) then clears the selection and every
  // row is drawn as undone.
  int selected = -1;
  for (int32_t i = 0; i < count; ++i)
  {
    int index = _list.AddString(lines[i].text);
    // Uses the index AddString returned, which is right even if the list box places the string
    // elsewhere than at i.
    _list.SetItemData(index, lines[i].step);
    if (lines[i].step == selectedStep)
      selected = index;
  }
  _list.SetCurSel(selected);
  _list.SendMessage(WM_SETREDRAW, TRUE);
  _list.Invalidate();
}

void CHistoryBar::SelectStep(int32_t step)
{
  if (!_list._hWnd)
    return;
  // The loop ends at the first match. SetCurSel sends no LBN_SELCHANGE, so this cannot come back
  // through OnSelectionChange.
  int selected = -1;
  for (int i = 0, n = _list.GetCount(); i < n && selected < 0; ++i)
    if (int32_t(_list.GetItemData(i)) == step)
      selected = i;
  _list.SetCurSel(selected);
  // Moving from row 5 to row 2 also changes the colours of rows 3 and 4, so repainting the two
  // selected rows would not do.
  _list.Invalidate();
}

void CHistoryList::DrawItem(DRAWITEMSTRUCT *item)
{
  if (_bar)
    _bar->OnDrawItem(int(item->CtlID), item);
}

void CHistoryBar::OnDrawItem(int, DRAWITEMSTRUCT *item)
{
  // An empty list asks for item -1. Pure selection and focus changes are skipped too, which is why
  // the callers invalidate the list.
  if (item->CtlID != IDC_HISTORY_LIST || int(item->itemID) < 0 || !(item->itemAction & ODA_DRAWENTIRE))
    return;
  // With row 2 selected, rows 0 and 1 get the window colours, row 2 the highlight, and row 3
  // onwards grey.
  int line = int(item->itemID), selected = _list.GetCurSel();
  int background = COLOR_WINDOW, text = COLOR_WINDOWTEXT;
  // Lines after the current step are undone; with no current step (everything undone)
  // that is every line.
  if (line > selected)
    background = COLOR_BTNFACE, text = COLOR_GRAYTEXT;
  else if (line == selected)
    background = COLOR_HIGHLIGHT, text = COLOR_HIGHLIGHTTEXT;
  HDC dc = item->hDC;
  ::FillRect(dc, &item->rcItem, ::GetSysColorBrush(background));
  CString label = _list.GetText(line);
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = ::SetTextColor(dc, ::GetSysColor(text));
  ::TextOutA(dc, item->rcItem.left, item->rcItem.top, label, int(label.GetLength()));
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::MoveToEx(dc, 0, item->rcItem.bottom - 1, nullptr);
  ::LineTo(dc, item->rcItem.right, item->rcItem.bottom - 1);
  ::SelectObject(dc, oldPen);
}

void CHistoryBar::OnSelectionChange()
{
  int line = _list.GetCurSel();
  CComInt *interp = Interpreter();
  if (line < 0 || !interp)
    return;
  // Takes the step stored in the row, not the row's index.
  interp->GoToStep(int32_t(_list.GetItemData(line)));
  if (GDocument)
    GDocument->RefreshAll();
  _list.Invalidate();
}

void CHistoryBar::BuildMenu(CMenu &menu, std::vector<std::string> &files) const
{
  // Emptied first, because the menu ids are positions in this vector.
  files.clear();
  CString pattern;
  pattern.LoadString(215);
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE)
  {
    do
    {
      // In a do-while, continue jumps to the condition, so a directory is passed over without
      // using up one of the 100 places.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        continue;
      char full[MAX_PATH * 2];
      // The search yields bare names. A result of 0 is a failure and one of at least the buffer's
      // size means the path did not fit; both fall back to the bare name.
      DWORD length = ::GetFullPathNameA(found.cFileName, sizeof full, full, nullptr);
      files.push_back(length > 0 && length < sizeof full ? full : found.cFileName);
    } while (files.size() < size_t(MaxListedActions) && ::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  LoadPopupMenu(IDR_HISTORY_MENU, menu);
  for (size_t i = 0; i < files.size(); ++i)
  {
    const char *name = std::strrchr(files[i].c_str(), '\\');
    // Ids start at 1 because TrackPopupMenu returns 0 for a dismissed menu: the third file has id
    // 3 and is files[2].
    menu.AppendMenu(MF_STRING, i + 1, name ? name + 1 : files[i].c_str());
  }
  CComInt *interp = Interpreter();
  bool recording = interp && interp->IsRecording();
  // Exactly one of the two items is greyed; without an interpreter it is the stop item.
  menu.EnableMenuItem(recording ? ID_HISTORY_START_RECORD : ID_HISTORY_STOP_RECORD, MF_BYCOMMAND | MF_GRAYED);
}

void CHistoryBar::OnContextMenu(CWnd *, POINT point)
{
  CMenu menu;
  std::vector<std::string> files;
  BuildMenu(menu, files);
  CWnd *owner = GetApp() ? GetApp()->_mainWnd : nullptr;
  UINT id = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, point.x, point.y, owner);
  if (id)
    RunMenuCommand(id, files);
}

void CHistoryBar::RunMenuCommand(UINT id, const std::vector<std::string> &files)
{
  CComInt *interp = Interpreter();
  // StartRecording and PlayAction rely on this check and use the interpreter without testing it
  // again.
  if (!interp)
    return;
  // Files are matched first, so the fixed menu ids must stay above MaxListedActions.
  if (id >= 1 && id <= files.size())
  {
    PlayAction(files[id - 1].c_str());
    return;
  }
  switch (id)
  {
  case ID_HISTORY_START_RECORD:
    StartRecording();
    break;
  case ID_HISTORY_STOP_RECORD:
    StopRecording();
    break;
  case ID_HISTORY_OPEN_ACTION:
  {
    CFileDialogEx dialog(true, GStringRes.Get(213), nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                         ActionFilter().c_str());
    if (dialog.DoModal() == IDOK)
      PlayAction(dialog.GetPathName());
    break;
  }
  case ID_HISTORY_DELETE_ACTION:
    DeleteAction();
    break;
  case ID_HISTORY_CLEAR_NOW:
    if (GDocument)
      interp->Reset(GDocument->GetModel());
    break;
  default:
    break;
  }
}

void CHistoryBar::StartRecording()
{
  CFileDialogEx dialog(false, GStringRes.Get(213), nullptr, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                       ActionFilter().c_str());
  if (dialog.DoModal() != IDOK)
    return;
  // Opening truncates the chosen file at once, before any command is recorded.
  auto stream = std::make_unique<std::ofstream>(static_cast<const char *>(dialog.GetPathName()),
                                                std::ios::binary | std::ios::trunc);
  if (!stream->is_open())
  {
    ShowMessageBox(212, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The interpreter owns the stream from here on; on the earlier returns it is freed here.
  Interpreter()->SetRecordStream(std::move(stream));
}

void CHistoryBar::StopRecording()
{
  CComInt *interp = Interpreter();
  // Also called when the editor closes, so neither an interpreter nor a recording is taken for
  // granted.
  if (interp && interp->IsRecording())
    interp->StopRecording();
}

void CHistoryBar::PlayAction(const char *path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open())
  {
    ShowMessageBox(148, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  {
    // The inner block ends the wait cursor before the views are refreshed.
    WaitCursor wait;
    Interpreter()->PlayActionStream(in);
  }
  if (GDocument)
    GDocument->RefreshAll();
}

void CHistoryBar::DeleteAction()
{
  CFileDialogEx dialog(true, GStringRes.Get(213), nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       ActionFilter().c_str());
  if (dialog.DoModal() != IDOK)
    return;
  CString path = dialog.GetPathName();
  CString question = FormatResourceString(211, static_cast<const char *>(path));
  if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDNO)
    ::DeleteFileA(path);
}
