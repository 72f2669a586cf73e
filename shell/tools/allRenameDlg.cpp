// The mass renaming dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "tools/props/massRename.hpp"

#include "shell/tools/allRenameDlg.hpp"
#include "shell/tools/propCommands.hpp"

#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include "classlib/thread.hpp"

#include <utility>

// Lists the names that a background thread gathers from the model, and runs mass renames and undos
// on that model from a modal dialog. Names go from Collect into _queue under _queueLock, a
// NamesReady notice makes OnNamesReady move them into the list box, and OnDrawItem looks for a
// row's file when the row is first painted. OnOK and OnUndo share one order: stop the collector,
// change the model, start it again, so that the list is rebuilt from the changed model.
VX_MESSAGES(CAllRenameDlg, CDialog,
  Msg::Control(LBN_SELCHANGE, IDC_MASSRENAME_LIST, &CAllRenameDlg::OnSelectionChange),
  Msg::Command(IDC_MASSRENAME_UNDO, &CAllRenameDlg::OnUndo),
  Msg::DrawItem(&CAllRenameDlg::OnDrawItem),
  Msg::MeasureItem(&CAllRenameDlg::OnMeasureItem),
  Msg::Size(&CAllRenameDlg::OnSize),
  Msg::Message(CAllRenameDlg::NamesReady, &CAllRenameDlg::OnNamesReady))

namespace
{
// The item data: whether the item's file was looked for.
constexpr LPARAM NotTested = 0, Missing = 1, Present = 2;
constexpr COLORREF MissingColour = RGB(255, 0, 0);
constexpr COLORREF SeparatorColour = RGB(128, 128, 128);
// Measured from the row's edges: in a row from 0 to 200 the name takes 10 to 153, the separator
// stands at 155 and the extension starts at 157.
constexpr int TextLeft = 10, ExtensionWidth = 43, SeparatorFromRight = 45, NameEndFromRight = 47;
constexpr UINT_PTR KeySubclass = 279;

std::atomic<int> GRunningCollectors{0};

std::string DlgText(HWND dialog, int id)
{
  int length = ::GetWindowTextLengthA(::GetDlgItem(dialog, id));
  std::string text(size_t(length) + 1, '\0');
  text.resize(size_t(::GetDlgItemTextA(dialog, id, text.data(), length + 1)));
  return text;
}

std::string ItemText(HWND list, WPARAM item)
{
  LRESULT length = ::SendMessageA(list, LB_GETTEXTLEN, item, 0);
  if (length == LB_ERR) return {};
  std::string text(size_t(length) + 1, '\0');
  text.resize(size_t(::SendMessageA(list, LB_GETTEXT, item, LPARAM(text.data()))));
  return text;
}

bool IsUndoKey(WPARAM key)
{
  return (key == 'Z' || key == VK_BACK) && (::GetKeyState(VK_CONTROL) & 0x8000);
}

// Ctrl+Z and Ctrl+Backspace in the dialog's fields and list are the dialog's Undo, not
// the field's own.
LRESULT CALLBACK UndoKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
  // The undo is posted rather than sent, so it runs after this key message has been dealt with;
  // returning 0 keeps the control from acting on the key as well.
  if (message == WM_KEYDOWN && IsUndoKey(wParam))
  {
    ::PostMessageA(::GetParent(window), WM_COMMAND, MAKEWPARAM(IDC_MASSRENAME_UNDO, BN_CLICKED), 0);
    return 0;
  }
  // The characters the two keys make (Ctrl+Z, Ctrl+Backspace) are swallowed with them.
  if (message == WM_CHAR && (wParam == 0x1A || wParam == 0x7F)) return 0;
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, &UndoKeys, KeySubclass);
  return ::DefSubclassProc(window, message, wParam, lParam);
}
} // namespace

CAllRenameDlg::CAllRenameDlg(LODObject &model, CWnd *parent) : CDialog(TemplateId, parent), _model(model) {}

CAllRenameDlg::~CAllRenameDlg() { StopCollector(); }

int CAllRenameDlg::RunningCollectors() { return GRunningCollectors.load(); }

BOOL CAllRenameDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  RECT client;
  ::GetClientRect(_hWnd, &client);
  _openSize = {client.right, client.bottom};
  for (HWND child = ::GetWindow(_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
  {
    // Screen coordinates are mapped to the dialog's client area, since OnSize hands these
    // rectangles to MoveWindow, which takes child positions in that form.
    Place place{child, ::GetDlgCtrlID(child), {}};
    ::GetWindowRect(child, &place.rect);
    ::MapWindowPoints(nullptr, _hWnd, reinterpret_cast<POINT *>(&place.rect), 2);
    _places.push_back(place);
  }
  for (int id : {IDC_MASSRENAME_LIST, IDC_MASSRENAME_NAME, IDC_MASSRENAME_NEW})
    ::SetWindowSubclass(::GetDlgItem(_hWnd, id), &UndoKeys, KeySubclass, 0);
  StartCollector();
  return TRUE;
}

unsigned CAllRenameDlg::Collect(void *self)
{
  auto *dialog = static_cast<CAllRenameDlg *>(self);
  CollectFaceNames(dialog->_model, dialog->_stop, [dialog](const std::string &name) {
    bool wasEmpty;
    {
      // The queue is tested under the same lock as the push; otherwise the dialog could take the
      // batch in between, and the new name would be left without a notice.
      std::lock_guard<std::mutex> hold(dialog->_queueLock);
      wasEmpty = dialog->_queue.empty();
      dialog->_queue.push_back(name);
    }
    // One notice per batch: the dialog takes the whole queue when it answers.
    if (wasEmpty) ::PostMessageA(dialog->_hWnd, NamesReady, 0, 0);
  });
  --GRunningCollectors;
  return 0;
}

void CAllRenameDlg::StartCollector()
{
  StopCollector();
  ::SendDlgItemMessageA(_hWnd, IDC_MASSRENAME_LIST, LB_RESETCONTENT, 0, 0);
  _stop = false;
  // Counted before the thread exists, because Collect lowers the count itself; a thread that could
  // not be created is taken off again below.
  ++GRunningCollectors;
  // Created suspended so that _autoDelete is off before the thread can run to its end; otherwise
  // it could delete the object that StopCollector waits on and deletes.
  _thread = BeginThread(&CAllRenameDlg::Collect, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!_thread)
  {
    --GRunningCollectors;
    return;
  }
  _thread->_autoDelete = false;
  _thread->ResumeThread();
}

void CAllRenameDlg::StopCollector()
{
  if (!_thread) return;
  HCURSOR cursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  _stop = true;
  // The collector only posts to this thread, so it ends without this thread's help.
  ::WaitForSingleObject(_thread->_thread, INFINITE);
  delete _thread;
  _thread = nullptr;
  {
    // A NamesReady already posted may still arrive; it then finds the queue empty and adds
    // nothing, or lists what the next run has queued by then.
    std::lock_guard<std::mutex> hold(_queueLock);
    _queue.clear();
  }
  ::SetCursor(cursor);
}

LRESULT CAllRenameDlg::OnNamesReady(WPARAM, LPARAM)
{
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> hold(_queueLock);
    // Swapping keeps the lock short, as the list box calls run outside it, and leaves the queue
    // empty, so the next name found posts a new notice.
    names.swap(_queue);
  }
  HWND list = ::GetDlgItem(_hWnd, IDC_MASSRENAME_LIST);
  for (const std::string &name : names) ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(name.c_str()));
  return 0;
}

void CAllRenameDlg::OnSelectionChange()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_MASSRENAME_LIST);
  LRESULT chosen = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (chosen != LB_ERR) ::SetDlgItemTextA(_hWnd, IDC_MASSRENAME_NAME, ItemText(list, WPARAM(chosen)).c_str());
}

void CAllRenameDlg::OnOK()
{
  StopCollector();
  std::string mask = DlgText(_hWnd, IDC_MASSRENAME_NAME), replacement = DlgText(_hWnd, IDC_MASSRENAME_NEW);
  std::string action = "Replace " + mask + " with " + replacement;
  RunInAction(action.c_str(), new CIMassRenameTextures(mask.c_str(), replacement.c_str(), true));
  StartCollector();
  ::SetFocus(::GetDlgItem(_hWnd, IDC_MASSRENAME_NAME));
}

void CAllRenameDlg::OnUndo()
{
  StopCollector();
  // Sent, not posted: the undo has finished by the time the collector starts reading the model
  // again.
  if (GMainFrame) GMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  ::SetFocus(::GetDlgItem(_hWnd, IDC_MASSRENAME_NAME));
  StartCollector();
}

void CAllRenameDlg::OnCancel()
{
  StopCollector();
  EndDialog(IDCANCEL);
}

void CAllRenameDlg::OnSize(UINT, int cx, int cy)
{
  if (_places.empty()) return;
  // The shift is counted from the opening size, not the last one, so repeated resizing adds up no
  // error: opened at 300 wide and now 340, dx is 40 whatever came between.
  int dx = cx - _openSize.cx, dy = cy - _openSize.cy;
  for (const Place &place : _places)
  {
    RECT r = place.rect;
    switch (place.id)
    {
    case IDC_MASSRENAME_LIST: r.right += dx, r.bottom += dy; break;
    case IDOK:
    case IDCANCEL: ::OffsetRect(&r, dx, dy); break;
    case IDC_MASSRENAME_UNDO: ::OffsetRect(&r, 0, dy); break;
    // The two labels and the two fields.
    default: ::OffsetRect(&r, 0, dy), r.right += dx; break;
    }
    ::MoveWindow(place.window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void CAllRenameDlg::OnMeasureItem(int id, MEASUREITEMSTRUCT *item)
{
  if (id != IDC_MASSRENAME_LIST) return;
  HDC dc = ::GetDC(_hWnd);
  HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(_hWnd, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32A(dc, "W", 1, &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(_hWnd, dc);
  item->itemHeight = UINT(size.cy);
}

void CAllRenameDlg::OnDrawItem(int id, DRAWITEMSTRUCT *item)
{
  // An item of -1 is Windows asking for the focus of an empty list, which has no text to draw.
  if (id != IDC_MASSRENAME_LIST || item->itemID == UINT(-1)) return;
  HWND list = item->hwndItem;
  std::string name = ItemText(list, item->itemID);
  LPARAM state = ::SendMessageA(list, LB_GETITEMDATA, item->itemID, 0);
  // A new row's item data is 0, which is NotTested, so the disk is asked once per row and only for
  // rows that are painted; rebuilding the list makes the test happen again.
  if (state == NotTested)
  {
    std::string root = GOptions ? GOptions->GetString(OptTexturePath) : "";
    if (!root.empty() && root.back() != '\\') root += '\\';
    state = ::GetFileAttributesA((root + name).c_str()) == INVALID_FILE_ATTRIBUTES ? Missing : Present;
    ::SendMessageA(list, LB_SETITEMDATA, item->itemID, state);
  }
  bool selected = item->itemState & ODS_SELECTED;
  RECT box = item->rcItem;
  ::FillRect(item->hDC, &box, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetBkMode(item->hDC, TRANSPARENT);
  ::SetTextColor(item->hDC, selected           ? ::GetSysColor(COLOR_HIGHLIGHTTEXT)
                            : state == Missing ? MissingColour
                                               : ::GetSysColor(COLOR_WINDOWTEXT));
  // The last dot divides: wall.old.tga gives wall.old and tga, and a name without a dot is all
  // stem with an empty extension.
  size_t dot = name.rfind('.');
  std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  RECT text{box.left + TextLeft, box.top, box.right - NameEndFromRight, box.bottom};
  ::DrawTextA(item->hDC, stem.c_str(), int(stem.size()), &text, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
  RECT ext{box.right - ExtensionWidth, box.top, box.right, box.bottom};
  ::DrawTextA(item->hDC, extension.c_str(), int(extension.size()), &ext, DT_SINGLELINE | DT_NOPREFIX);
  HPEN pen = ::CreatePen(PS_SOLID, 1, SeparatorColour);
  HGDIOBJ old = ::SelectObject(item->hDC, pen);
  ::MoveToEx(item->hDC, box.right - SeparatorFromRight, box.top, nullptr);
  ::LineTo(item->hDC, box.right - SeparatorFromRight, box.bottom);
  ::SelectObject(item->hDC, old);
  ::DeleteObject(pen);
}

void RunMassRenameCommand(CWnd *owner)
{
  if (!GDocument || !GDocument->GetModel()) return;
  CAllRenameDlg dialog(*GDocument->GetModel(), owner);
  dialog.DoModal();
  // Done after any way of closing, since renames are applied while the dialog is open and Cancel
  // does not take them back.
  GDocument->RefreshViews();
  GDocument->UpdateBars(0);
}
