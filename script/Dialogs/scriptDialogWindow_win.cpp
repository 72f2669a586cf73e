// The window half of script dialogs: controls as child windows, the dialog procedure with
// its notifications, list-view bursts, trackbars, closing and the browse button.
#include "script/Dialogs/scriptDialogWindow_win.hpp"

#include "base/Strings/asciiCase.hpp"
#include "script/Evaluator/gameState.hpp"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Ties a script dialog's records to a modal Win32 dialog box. One part reaches child controls by
// id through window messages; the other turns the dialog's own messages into script events.
// Initialisation stores the records' pointer in the window's user data and registers the handle,
// later messages fetch that pointer back, and destruction undoes both. A script handler may end
// the dialog while it runs, so the timer procedure fetches the pointer again after its handler
// returns.
RString ClassOf(HWND window)
{
  char name[64] = "";
  if (window) GetClassNameA(window, name, sizeof name);
  return RString(name);
}

bool ClassIs(HWND window, const char *name)
{
  return CompareNoCaseAscii(ClassOf(window), name) == 0;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
  // An id without a control arrives here as a null window; the message is dropped and the answer
  // is 0.
  return window ? SendMessageA(window, message, wParam, lParam) : 0;
}
} // namespace

RString WinDialogControls::ControlClass(int32_t id)
{
  return ClassOf(Item(id));
}

uint32_t WinDialogControls::GetStyle(int32_t id)
{
  HWND item = Item(id);
  return item ? uint32_t(GetWindowLongA(item, GWL_STYLE)) : 0;
}

RString WinDialogControls::GetText(int32_t id)
{
  HWND item = Item(id);
  if (!item) return RString();
  int length = GetWindowTextLengthA(item);
  // The extra byte is for the terminator that GetWindowTextA writes. The reported length can
  // exceed the real one, so the string is cut afterwards to the count actually copied.
  std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
  int read = GetWindowTextA(item, text.data(), int(text.size()));
  text.resize(size_t(read > 0 ? read : 0));
  return RString(text.c_str());
}

void WinDialogControls::SetText(int32_t id, const char *text)
{
  if (HWND item = Item(id)) SetWindowTextA(item, text);
}

bool WinDialogControls::IsChecked(int32_t id)
{
  // A three-state button in its indeterminate state counts as unchecked.
  return Send(Item(id), BM_GETCHECK) == BST_CHECKED;
}

void WinDialogControls::SetChecked(int32_t id, bool checked)
{
  Send(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool WinDialogControls::IsComboBox(HWND item) const
{
  return ClassIs(item, "ComboBox");
}

void WinDialogControls::ClearItems(int32_t id)
{
  HWND item = Item(id);
  // Combo boxes and list boxes use different message numbers for the same operation, so the window
  // class picks one; a control of another class is treated as a list box.
  Send(item, IsComboBox(item) ? CB_RESETCONTENT : LB_RESETCONTENT);
}

void WinDialogControls::AddItem(int32_t id, const char *text)
{
  HWND item = Item(id);
  Send(item, IsComboBox(item) ? CB_ADDSTRING : LB_ADDSTRING, 0, LPARAM(text));
}

void WinDialogControls::SetCurrentItem(int32_t id, int32_t index)
{
  HWND item = Item(id);
  // Index -1 removes the selection in both kinds of control.
  Send(item, IsComboBox(item) ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index));
}

int32_t WinDialogControls::GetCurrentItem(int32_t id)
{
  HWND item = Item(id);
  // Without this test the 0 that Send returns for a missing control would read as the first item
  // being selected.
  if (!item) return -1;
  return int32_t(Send(item, IsComboBox(item) ? CB_GETCURSEL : LB_GETCURSEL));
}

void WinDialogControls::SetItemSelected(int32_t id, int32_t index, bool selected)
{
  // LB_SETSEL takes -1 as "every item", so a negative index must be stopped here or it would
  // change the whole list.
  if (index >= 0) Send(Item(id), LB_SETSEL, selected, LPARAM(index));
}

void WinDialogControls::ClearItemSelection(int32_t id)
{
  // Here -1 is wanted: it deselects every item of a multiple-selection list box.
  Send(Item(id), LB_SETSEL, FALSE, -1);
}

std::vector<int32_t> WinDialogControls::GetSelectedItems(int32_t id)
{
  HWND item = Item(id);
  LRESULT count = Send(item, LB_GETSELCOUNT);
  std::vector<int32_t> selected;
  // A single-selection list box answers the count with LB_ERR, which is -1, so it yields an empty
  // result too.
  if (count <= 0) return selected;
  std::vector<int> indices(static_cast<size_t>(count));
  LRESULT got = Send(item, LB_GETSELITEMS, WPARAM(count), LPARAM(indices.data()));
  for (LRESULT i = 0; i < got; ++i) selected.push_back(indices[size_t(i)]);
  return selected;
}

void WinDialogControls::SetTrackRange(int32_t id, int32_t steps)
{
  HWND item = Item(id);
  // The minimum is set without a redraw and the maximum with one, so the trackbar repaints once
  // for both.
  Send(item, TBM_SETRANGEMIN, FALSE, 0);
  Send(item, TBM_SETRANGEMAX, TRUE, LPARAM(steps));
}

void WinDialogControls::SetTrackTic(int32_t id, int32_t position)
{
  Send(Item(id), TBM_SETTIC, 0, LPARAM(position));
}

void WinDialogControls::SetTrackPosition(int32_t id, int32_t position)
{
  Send(Item(id), TBM_SETPOS, TRUE, LPARAM(position));
}

int32_t WinDialogControls::GetTrackPosition(int32_t id)
{
  return int32_t(Send(Item(id), TBM_GETPOS));
}

void WinDialogControls::SetProgressPosition(int32_t id, int32_t position)
{
  Send(Item(id), PBM_SETPOS, WPARAM(position));
}

int32_t WinDialogControls::GetListViewWidth(int32_t id)
{
  RECT client{};
  if (HWND item = Item(id)) GetClientRect(item, &client);
  // The width left for columns, with room kept for a vertical scroll bar: a client width of 300, a
  // frame of 3 and a scroll bar of 17 give 300 - 6 - 17 = 277. For a missing control the rectangle
  // stays zero and the result is negative.
  return int32_t(client.right - client.left) - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) - GetSystemMetrics(SM_CXVSCROLL);
}

void WinDialogControls::InsertColumn(int32_t id, int32_t index, const char *title, int32_t width, int32_t align)
{
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  // Alignment 1 is centred, 2 is right, and other values fall back to left.
  column.fmt = align == 1 ? LVCFMT_CENTER : align == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char *>(title);
  column.iSubItem = index;
  Send(Item(id), LVM_INSERTCOLUMNA, WPARAM(index), LPARAM(&column));
}

void WinDialogControls::SetListViewStyle(int32_t id, uint32_t extendedStyle, bool singleSelection)
{
  HWND item = Item(id);
  // The first argument is the mask of bits to change. Passing the same bits as mask and value
  // turns these styles on and leaves the others alone.
  Send(item, LVM_SETEXTENDEDLISTVIEWSTYLE, extendedStyle, LPARAM(extendedStyle));
  if (item && singleSelection) SetWindowLongA(item, GWL_STYLE, GetWindowLongA(item, GWL_STYLE) | LVS_SINGLESEL);
}

int32_t WinDialogControls::GetRowCount(int32_t id)
{
  return int32_t(Send(Item(id), LVM_GETITEMCOUNT));
}

void WinDialogControls::InsertRow(int32_t id, int32_t row)
{
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  // The row starts with an empty first cell; texts are put in through SetCell.
  item.pszText = const_cast<char *>("");
  Send(Item(id), LVM_INSERTITEMA, 0, LPARAM(&item));
}

void WinDialogControls::DeleteRow(int32_t id, int32_t row)
{
  Send(Item(id), LVM_DELETEITEM, WPARAM(row));
}

void WinDialogControls::SetCell(int32_t id, int32_t row, int32_t column, const char *text)
{
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char *>(text);
  Send(Item(id), LVM_SETITEMTEXTA, WPARAM(row), LPARAM(&item));
}

void WinDialogControls::SetRowSelected(int32_t id, int32_t row, bool selected)
{
  LVITEMA item{};
  // Only the bits named in the mask change, so the row's focus state is kept.
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  Send(Item(id), LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}

void WinDialogControls::ClearRowSelection(int32_t id)
{
  // LVM_SETITEMSTATE applies to every row when the row is -1.
  SetRowSelected(id, -1, false);
}

std::vector<int32_t> WinDialogControls::GetSelectedRows(int32_t id)
{
  std::vector<int32_t> rows;
  HWND item = Item(id);
  if (!item) return rows;
  // The search looks after the given row, so starting at -1 includes row 0, and feeding each hit
  // back moves on to the next one. The answer -1 ends the loop.
  for (LRESULT row = -1; (row = Send(item, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED)) >= 0;)
    rows.push_back(int32_t(row));
  return rows;
}

std::vector<int32_t> WinDialogControls::GetChildIds()
{
  std::vector<int32_t> ids;
  for (HWND child = GetWindow(_dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    ids.push_back(GetDlgCtrlID(child));
  return ids;
}

ScriptDialogState *ScriptDialogOf(HWND dialog)
{
  return reinterpret_cast<ScriptDialogState *>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

void EndScriptDialog(HWND dialog, ScriptDialogState &state, int32_t code)
{
  // EndDialog only marks the modal loop for ending, so handlers still on the stack go on running.
  // The stop depth of 0 makes MayContinue false for them.
  state.StopForEnd();
  EndDialog(dialog, code);
}

namespace
{
// Fires the event of a notification (which stores the controls first).
bool Fire(HWND dialog, int32_t control, int32_t code)
{
  ScriptDialogState *state = ScriptDialogOf(dialog);
  // Notifications can arrive before initialisation has stored the records or after destruction has
  // cleared them; no event fires then.
  if (!state) return false;
  WinDialogControls controls(dialog);
  return FireDialogEvent(*state, controls, control, code, nullptr, true);
}

// A change marks the focused control as changed (FireDialogEvent's bookkeeping).
void FireChange(HWND dialog, int32_t control)
{
  Fire(dialog, control, DialogEventChange);
}

// Leaving a control: "onexitchanged" first when it changed, then "onexit".
void FireExit(HWND dialog, int32_t control)
{
  Fire(dialog, control, DialogEventExit);
}

int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM lParam, LPARAM data)
{
  if (message == BFFM_INITIALIZED)
  {
    const char *start = reinterpret_cast<const char *>(data);
    if (start && *start)
    {
      // TRUE says that the selection is given as a path string, not as an item id list.
      SendMessageA(window, BFFM_SETSELECTIONA, TRUE, LPARAM(start));
      SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, LPARAM(start));
    }
  }
  else if (message == BFFM_SELCHANGED)
  {
    char path[MAX_PATH] = "";
    // A virtual folder has no file-system path; the status text then stays as it was.
    if (SHGetPathFromIDListA(reinterpret_cast<LPITEMIDLIST>(lParam), path))
      SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, LPARAM(path));
  }
  return 0;
}

// The folder browser, owned by the dialog, starting at the buffer's text; the chosen path
// replaces it. False when cancelled or when the choice has no file-system path.
bool ChooseDialogFolder(HWND dialog, const char *title, std::string &buffer)
{
  BROWSEINFOA info{};
  info.hwndOwner = dialog;
  info.lpszTitle = title;
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseFolderCallback;
  // The browser's callback reads this pointer while the browser is open, so the buffer must not
  // change until SHBrowseForFolderA has returned.
  info.lParam = LPARAM(buffer.c_str());
  // The new-style browser needs a single-threaded apartment, which a script's own
  // thread does not enter by itself.
  HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  // Only a successful call is balanced, which includes S_FALSE for a thread already in such an
  // apartment. If the thread has another apartment model the call fails and there is nothing to
  // undo.
  if (SUCCEEDED(apartment)) CoUninitialize();
  if (!chosen) return false;
  char path[MAX_PATH] = "";
  bool named = SHGetPathFromIDListA(chosen, path);
  // The shell allocates the id list and the caller frees it; doing so before the result is tested
  // covers both ways out.
  CoTaskMemFree(chosen);
  if (!named) return false;
  buffer = path;
  return true;
}

// The browse button's click: true when handled (the button's own "onclick" then does not
// run).
bool BrowseForDialogControl(HWND dialog, ScriptDialogState &state, const ScriptDialogControl &button)
{
  const GameArrayType &item = button._descriptor;
  // Elements 3, 4 and 5 of the descriptor are optional: the filter, the save flag and the title.
  std::string filter = item.Size() > 3 && item[3].GetType() == GameString ? item[3].GetString().Data() : "";
  if (filter.empty()) filter = "*.*|*.*|";
  if (filter.back() != '|') filter += '|';
  // This comparison must come before the bars become terminators. Since a final bar was just
  // ensured, "folders" and "folders|" both match.
  bool folders = CompareNoCaseAscii(filter.c_str(), "folders|") == 0;
  // The file dialogs want pairs of zero-terminated strings closed by an empty one: "Text|*.txt"
  // gains a final bar, becomes "Text", "*.txt", and the zero appended below ends the list.
  for (char &c : filter)
    if (c == '|') c = '\0';
  filter.push_back('\0');
  bool save = item.Size() > 4 && item[4].GetBool();
  RString title = item.Size() > 5 ? item[5].GetString() : RString();
  // The button serves the control whose id is one lower: button 1005 fills field 1004.
  int32_t fieldId = button._id - 1;
  std::string buffer(65536, '\0');
  // The field's present text becomes the starting path. Reading at most 65535 bytes into a zeroed
  // buffer of 65536 keeps it terminated.
  GetDlgItemTextA(dialog, fieldId, buffer.data(), 65535);
  if (folders)
  {
    // Cancelling here returns false, so the caller goes on to fire the button's click event;
    // cancelling a file dialog below returns true and fires none.
    if (!ChooseDialogFolder(dialog, title, buffer)) return false;
  }
  else
  {
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog;
    open.lpstrFilter = filter.c_str();
    open.lpstrFile = buffer.data();
    open.nMaxFile = 65535;
    // A null title makes the system show its default one.
    open.lpstrTitle = title.IsEmpty() ? nullptr : title.Data();
    open.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : 0);
    if (!(save ? GetSaveFileNameA(&open) : GetOpenFileNameA(&open))) return true;
    // The file dialog wrote into a buffer that still has its full 65536 bytes; cutting it to the
    // text makes its size usable as the caret position below.
    buffer.resize(std::strlen(buffer.c_str()));
  }
  HWND field = GetDlgItem(dialog, fieldId);
  SetWindowTextA(field, buffer.c_str());
  // Equal start and end select nothing and put the caret behind the last character.
  SendMessageA(field, EM_SETSEL, WPARAM(buffer.size()), LPARAM(buffer.size()));
  // Setting the text can raise the field's change notification, which marks it as changed. The
  // mark is cleared because the "onexitchanged" handler is run directly below and should not run
  // again for this change when focus moves.
  state._changed = false;
  if (const ScriptDialogEvent *event = state.FindEvent(fieldId, DialogEventExitChanged))
  {
    GameValue handler = event->_handler;
    WinDialogControls controls(dialog);
    // The controls are stored before the handler runs, so that it works with the path just chosen.
    StoreDialogControls(state, controls);
    HandlerConsumed(state, controls, RunDialogHandler(state, handler, nullptr));
  }
  return true;
}

void OnCommand(HWND dialog, ScriptDialogState &state, int32_t id, UINT code, HWND control)
{
  WinDialogControls controls(dialog);
  // Ids below 1000 are closing commands, whatever the notification code, and the id becomes the
  // dialog's result. IDCANCEL, which is 2 and is also sent for the Escape key, takes this way.
  // DialogMayClose can refuse.
  if (id < 1000)
  {
    if (DialogMayClose(state, controls, id)) EndScriptDialog(dialog, state, id);
    return;
  }
  // Notification codes have a meaning only within one window class: 4 is LBN_SETFOCUS for a list
  // box but CBN_KILLFOCUS for a combo box. The class must therefore be known before the code is
  // read. A command without a control has an empty class name and matches no branch.
  if (ClassIs(control, "Edit"))
  {
    if (code == EN_SETFOCUS) Fire(dialog, id, DialogEventEnter);
    else if (code == EN_KILLFOCUS) FireExit(dialog, id);
    else if (code == EN_CHANGE) FireChange(dialog, id);
  }
  else if (ClassIs(control, "Button"))
  {
    if (code == BN_CLICKED)
    {
      const ScriptDialogControl *record = state.FindControl(id);
      if (record && std::strcmp(record->_name, "#browse") == 0 && BrowseForDialogControl(dialog, state, *record)) return;
      Fire(dialog, id, DialogEventClick);
    }
    else if (code == BN_DOUBLECLICKED) Fire(dialog, id, DialogEventDblClick);
    else if (code == BN_SETFOCUS) Fire(dialog, id, DialogEventEnter);
    else if (code == BN_KILLFOCUS) FireExit(dialog, id);
  }
  else if (ClassIs(control, "ListBox"))
  {
    if (code == LBN_SELCHANGE) FireChange(dialog, id);
    else if (code == LBN_DBLCLK) Fire(dialog, id, DialogEventDblClick);
    else if (code == LBN_SETFOCUS) Fire(dialog, id, DialogEventEnter);
    else if (code == LBN_KILLFOCUS) FireExit(dialog, id);
  }
  else if (ClassIs(control, "ComboBox"))
  {
    // Picking from the list and typing in the edit part both count as a change.
    if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) FireChange(dialog, id);
    else if (code == CBN_DBLCLK) Fire(dialog, id, DialogEventDblClick);
    else if (code == CBN_SETFOCUS) Fire(dialog, id, DialogEventEnter);
    else if (code == CBN_KILLFOCUS) FireExit(dialog, id);
    else if (code == CBN_SELENDOK) Fire(dialog, id, DialogEventClick);
  }
}

void OnNotify(HWND dialog, const NMHDR &header)
{
  int32_t id = int32_t(header.idFrom);
  switch (header.code)
  {
  case NM_CLICK: Fire(dialog, id, DialogEventClick); break;
  case NM_DBLCLK: Fire(dialog, id, DialogEventDblClick); break;
  case NM_RCLICK: Fire(dialog, id, DialogEventRClick); break;
  case NM_RDBLCLK: Fire(dialog, id, DialogEventRDblClick); break;
  case NM_SETFOCUS: Fire(dialog, id, DialogEventEnter); break;
  case NM_KILLFOCUS: FireExit(dialog, id); break;
  // A list view sends this for each row whose state changes, so moving the selection brings
  // several at once. Each one restarts the same short timer, and one change event fires when the
  // burst is over. Control 1005 uses timer 0x800003ED.
  case LVN_ITEMCHANGED: SetTimer(dialog, ListViewBurstTimer | UINT_PTR(uint16_t(id)), 1, nullptr); break;
  default: break;
  }
}

BOOL InitScriptDialog(HWND dialog, ScriptDialogState &state)
{
  // This comes before the controls are set up, because notifications raised during that work find
  // the records through the user data.
  SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(&state));
  char text[32];
  // Handlers get the handle as this text, and ParseDialogHandle reads it back: handle 0x1A2B
  // becomes "1a2b".
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(dialog)));
  state._windowText = text;
  RegisterScriptDialog(uint64_t(reinterpret_cast<uintptr_t>(dialog)), &state);
  WinDialogControls controls(dialog);
  InitDialogControls(state, controls);
  SetForegroundWindow(dialog);
  BringWindowToTop(dialog);
  const ScriptDialogEvent *init = state.FindEvent(DialogItself, DialogEventInit);
  if (!init) return FALSE;
  GameValue handler = init->_handler;
  StoreDialogControls(state, controls);
  // The value answers WM_INITDIALOG: TRUE lets the system give the focus to the default control,
  // FALSE leaves the focus where it was put.
  return HandlerConsumed(state, controls, RunDialogHandler(state, handler, nullptr)) ? TRUE : FALSE;
}
} // namespace

VOID CALLBACK ScriptDialogTimerProc(HWND dialog, UINT, UINT_PTR timer, DWORD time)
{
  ScriptDialogState *state = ScriptDialogOf(dialog);
  // Without records the iterator is only a placeholder; the test below checks the pointer first
  // and does not compare it.
  auto found = state ? state->_timers.find(uint32_t(timer)) : decltype(state->_timers.end()){};
  if (!state || found == state->_timers.end())
  {
    KillTimer(dialog, timer);
    return;
  }
  // A value of its own is needed, because the handler may remove this timer and so invalidate the
  // map entry.
  GameValue handler = found->second;
  GameArrayType thisArray;
  thisArray.Add(GameValue(ScriptTimerName(uint32_t(timer))));
  // The handler's argument is the timer's name and the system tick time in seconds: 2500
  // milliseconds become 2.5.
  thisArray.Add(GameValue(float(time * 0.001)));
  GameValue thisValue(thisArray);
  GameValue result = RunDialogHandler(*state, handler, &thisValue);
  // Only a true boolean keeps the timer running; nil, false or a value of another type stops it
  // and drops its record.
  if (result.GetType() == GameBool && !result.IsNil() && result.GetBool()) return;
  // The handler may have ended the dialog, or removed the timer itself.
  KillTimer(dialog, timer);
  // The user data is read again because WM_DESTROY sets it to 0. Erasing by id does nothing when
  // the handler has removed the entry already.
  if (ScriptDialogState *still = ScriptDialogOf(dialog)) still->_timers.erase(uint32_t(timer));
}

INT_PTR CALLBACK ScriptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG) return InitScriptDialog(dialog, *reinterpret_cast<ScriptDialogState *>(lParam));
  ScriptDialogState *state = ScriptDialogOf(dialog);
  // Some messages, such as WM_SETFONT, come before WM_INITDIALOG, when no records are attached
  // yet.
  if (!state) return FALSE;
  switch (message)
  {
  case WM_COMMAND:
    OnCommand(dialog, *state, int32_t(LOWORD(wParam)), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    return TRUE;
  case WM_NOTIFY: OnNotify(dialog, *reinterpret_cast<const NMHDR *>(lParam)); return FALSE;
  case WM_TIMER:
    // Burst timers lie from 0x80000000 up to 0x8000FFFF; the low 16 bits are the control id.
    if ((wParam & ListViewBurstTimer) && wParam < (ListViewBurstTimer | 0x10000))
    {
      // A window timer repeats until killed. Stopping it before the event keeps it from firing
      // again while the handler runs.
      KillTimer(dialog, wParam);
      FireChange(dialog, int32_t(wParam & 0xFFFF));
      return TRUE;
    }
    return FALSE;
  case WM_HSCROLL:
  case WM_VSCROLL:
    // A trackbar passes its own window here; zero means the dialog's own scroll bar, which has no
    // control to report.
    if (lParam)
    {
      FireChange(dialog, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      return TRUE;
    }
    return FALSE;
  // The TRUE returned by a dialog procedure only says that the message was handled; the sender
  // receives the value stored in DWLP_MSGRESULT.
  case ScriptDialogQuery: SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1); return TRUE;
  case WM_DESTROY:
    // After these two steps neither a lookup by handle nor a late message reaches the records,
    // which may go away once the modal call returns.
    UnregisterScriptDialog(uint64_t(reinterpret_cast<uintptr_t>(dialog)));
    SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
    return FALSE;
  default: return FALSE;
  }
}

int32_t RunScriptDialog(const std::vector<uint8_t> &dialogTemplate, HWND owner, ScriptDialogState &state)
{
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  // The common control classes must be registered before the template is instantiated, since a
  // control of an unknown class makes the creation of the dialog fail.
  InitCommonControlsEx(&classes);
  // The call returns only when the dialog has ended, so the template and the records need to live
  // just as long as this function runs. The last argument arrives as the parameter of
  // WM_INITDIALOG.
  INT_PTR code = DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                         reinterpret_cast<LPCDLGTEMPLATEA>(dialogTemplate.data()), owner,
                                         ScriptDialogProc, reinterpret_cast<LPARAM>(&state));
  return int32_t(code);
}
