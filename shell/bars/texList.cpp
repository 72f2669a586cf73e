// The texture library bar.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/selection/selectByTexture.hpp"
#include "model/lodObject.hpp"

#include "shell/bars/texList.hpp"

#include "shell/app/appUtil.hpp"
#include "shell/app/appUtil_win.hpp"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/view/morphek2View.hpp"

#include "base/Strings/stringRes.hpp"
#include "classlib/application.hpp"
#include "classlib/commonDialogs.hpp"
#include "classlib/resources.hpp"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
enum : UINT
{
  IdsDefaultGroup = 134,
  IdsChooseFolder = 135,
  IdsUnmapped = 252,
  IdsSelectByTexture = 10082,
};
constexpr const char *TexListSection = "TexList";
constexpr const char *DefLibraryEntry = "DefLibrary";
constexpr int32_t OptMyFolder = 1003;

std::string OptionText(int32_t id)
{
  // Without an options object the text is empty; longer texts are cut to 255 characters.
  std::string text = GOptions ? GOptions->GetString(id) : "";
  return text.substr(0, 255);
}

const char *DefaultGroup() { return GStringRes.Get(IdsDefaultGroup); }
} // namespace

VX_MESSAGES(CTexList, CSideBar,
            Msg::Control(BN_CLICKED, IDC_TEXLIB_PATH, &CTexList::OnPath),
            Msg::Control(BN_CLICKED, IDC_TEXLIB_CUT, &CTexList::OnCut),
            Msg::Control(BN_CLICKED, IDC_TEXLIB_PASTE, &CTexList::OnPaste),
            Msg::Control(BN_CLICKED, IDC_TEXLIB_PREVIEW, &CTexList::OnPreview),
            Msg::Control(CBN_EDITCHANGE, IDC_TEXLIB_COMBO, &CTexList::OnComboEdit),
            Msg::Control(CBN_SELCHANGE, IDC_TEXLIB_COMBO, &CTexList::OnComboSelect),
            Msg::Control(LBN_DBLCLK, IDC_TEXLIB_LIST, &CTexList::OnListDoubleClick),
            Msg::DrawItem(&CTexList::OnDrawItem),
            Msg::MeasureItem(&CTexList::OnMeasureItem),
            Msg::Timer(&CTexList::OnTimer),
            Msg::Size(&CTexList::OnBarSize),
            Msg::Destroy(&CTexList::OnBarDestroy))

bool CTexList::Create(CFrameWnd *frame)
{
  if (!CreateBar(frame, TemplateId, kBarAlignLeft | kBarBorderRight, ID_VIEW_TEXTURE_LIBRARY, 0))
    return false;
  SetWindowText("List of Textures");
  ::SendDlgItemMessageA(_hWnd, IDC_TEXLIB_LIST, LB_SETITEMHEIGHT, 0, ItemHeight());
  LoadBarSize(*this, 160, 0);
  // The initial setup; the list is first filled by command 103.
  _folderPath = OptionText(OptTexturePath);
  // The thumbnails and the library must look at the same folder, so _folderPath and this setting
  // change together, here and in RebuildFor.
  _thumbnails.SetFolder(_folderPath);
  _folder.ReadLibraryFile(_folderPath);
  CWinApp *app = GetApp();
  // The name OnBarDestroy stored at the end of the last run; with no application or no stored
  // name, the bar starts on the object's own textures.
  CString library = app ? app->GetProfileString(TexListSection, DefLibraryEntry, TexLibThisObject)
                        : CString(TexLibThisObject);
  SetComboText(library);
  ShowButtonPictures();
  return true;
}

// Each button shows its picture in place of its text; the text, the one the user knew the
// button by, becomes the button's tip.
void CTexList::ShowButtonPictures()
{
  // The row number is also the index into _pictures, so that array needs a place for each row.
  static const struct
  {
    int button;
    int picture;
  } buttons[] = {{IDC_TEXLIB_PATH, IDB_TEXLIB_PATH}, {IDC_TEXLIB_CUT, IDB_TEXLIB_CUT},
                 {IDC_TEXLIB_PASTE, IDB_TEXLIB_PASTE}, {IDC_TEXLIB_PREVIEW, IDB_TEXLIB_PREVIEW}};
  _tips = CreateControlTips(_hWnd);
  for (size_t i = 0; i < std::size(buttons); ++i)
  {
    HWND button = ::GetDlgItem(_hWnd, buttons[i].button);
    if (!button) continue;
    // The picture's light grey becomes the button's face colour.
    _pictures[i] = HBITMAP(::LoadImageA(GetResourceHandle(), MAKEINTRESOURCEA(buttons[i].picture), IMAGE_BITMAP, 0, 0,
                                        LR_CREATEDIBSECTION));
    // GetObject returns the full DIBSECTION size just for a DIB section, so the check proves that
    // the pixels can be reached. The loop steps three bytes a pixel and therefore needs 24 bits.
    DIBSECTION dib = {};
    if (_pictures[i] && ::GetObjectA(_pictures[i], sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBitsPixel == 24 &&
        dib.dsBm.bmBits)
    {
      const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
      for (int y = 0; y < dib.dsBm.bmHeight; ++y)
      {
        // Rows are padded to four bytes, so the row start comes from bmWidthBytes: 10 pixels take
        // 30 bytes, but the next row starts at 32.
        auto *row = static_cast<BYTE *>(dib.dsBm.bmBits) + size_t(y) * size_t(dib.dsBm.bmWidthBytes);
        for (int x = 0; x < dib.dsBm.bmWidth; ++x, row += 3)
          if (row[0] == 192 && row[1] == 192 && row[2] == 192)
          {
            // The bytes of a 24-bit pixel lie in the order blue, green, red.
            row[0] = GetBValue(face);
            row[1] = GetGValue(face);
            row[2] = GetRValue(face);
          }
      }
    }
    if (_pictures[i])
    {
      ::SetWindowLongPtrA(button, GWL_STYLE, ::GetWindowLongPtrA(button, GWL_STYLE) | BS_BITMAP);
      ::SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(_pictures[i]));
    }
    if (!_tips) continue;
    // The button keeps its window text while it shows a picture, so the text can still be read
    // here.
    char text[64] = {};
    ::GetWindowTextA(button, text, int(sizeof text));
    AddControlTip(_tips, _hWnd, button, text);
  }
}

// Left empty, so the base class's update does not enable or grey this bar's buttons.
void CTexList::OnUpdateCmdUI(CFrameWnd *, bool) {}

BOOL CTexList::PreTranslateMessage(MSG *msg)
{
  if (::IsDialogMessageA(_hWnd, msg))
    return TRUE;
  return CSideBar::PreTranslateMessage(msg);
}

// The high word tells which kinds of input wait in the queue now. With a key or mouse move
// waiting, OnDrawItem asks for thumbnails without loading new ones, so that scrolling is not held
// up.
bool CTexList::MayLoadThumbnail() { return HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEMOVE)) == 0; }

// Messages are pumped during the scan, so the bar is disabled and its list hidden until the scan
// is out.
void CTexList::ScanWithProgress()
{
  // A message handled in mid-scan may ask for another scan; that request is dropped here.
  if (_scanning) return;
  // The flag is also the stop signal: once it is cleared, OnScanProgress handles no more messages.
  _scanning = true;
  HWND list = ::GetDlgItem(_hWnd, IDC_TEXLIB_LIST), progress = ::GetDlgItem(_hWnd, IDC_TEXLIB_PROGRESS);
  ::EnableWindow(_hWnd, FALSE);
  ::ShowWindow(list, SW_HIDE);
  ::ShowWindow(progress, SW_SHOW);
  ::SendMessageA(progress, PBM_SETRANGE32, 0, 512);
  ::SendMessageA(progress, PBM_SETPOS, 0, 0);
  _folder.ScanFolder(_folderPath, DefaultGroup(), &CTexList::OnScanProgress, this);
  ::EnableWindow(_hWnd, TRUE);
  ::ShowWindow(list, SW_SHOW);
  ::ShowWindow(progress, SW_HIDE);
  _scanning = false;
}

// Called back by the scan with the bar as self. The bar shows the count modulo 512, so it starts
// over on large folders: 600 shows as 88.
void CTexList::OnScanProgress(void *self, int32_t count)
{
  auto &bar = *static_cast<CTexList *>(self);
  // A stopped scan lists the rest of the folder without handling a message more: the close
  // that stopped it is waiting in the queue and must not run before the scan is out.
  if (!bar._scanning) return;
  ::SendMessageA(::GetDlgItem(bar._hWnd, IDC_TEXLIB_PROGRESS), PBM_SETPOS, WPARAM(count & 0x1FF), 0);
  CWinApp *app = GetApp();
  MSG message;
  // The message is just looked at here, and PumpMessage takes it out and handles it. The flag is
  // tested again after each message because the handling may have stopped the scan.
  while (bar._scanning && app && ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE))
  {
    // The quit request stays queued for the loop that owns it.
    if (message.message == WM_QUIT) return;
    app->PumpMessage();
  }
}

void CTexList::Rescan()
{
  ScanWithProgress();
  // The list items point at the folder's entries, so the list is filled after the scan has settled
  // them.
  FillList();
  FillLibraryCombo();
}

void CTexList::SetLibraryFolder(const std::string &folder)
{
  RebuildFor(folder.substr(0, 255));
  // The folder just chosen is what the user wants to see: unless the name shown is one of
  // its groups, the list shows its default group at once.
  if (_folder.EntriesOfGroup(ComboText().c_str()).empty())
  {
    // Setting the text from code sends no edit notification, so the list has to be filled by hand.
    SetComboText(DefaultGroup());
    FillList();
  }
}

void CTexList::RebuildFor(const std::string &folder)
{
  // The old folder's library is written while _folderPath and the entries still belong together;
  // after the next steps they would be lost.
  _folder.WriteLibraryFile(_folderPath);
  _folderPath = folder;
  _thumbnails.SetFolder(_folderPath);
  _folder.Clear();
  _folder.ReadLibraryFile(_folderPath);
  ScanWithProgress();
  FillLibraryCombo();
  _thumbnails.Clear();
  FillList();
}

// The combo's text decides what the list shows and which group a paste goes to. It is cut to 255
// characters.
std::string CTexList::ComboText() const
{
  char text[256] = {};
  ::GetDlgItemTextA(_hWnd, IDC_TEXLIB_COMBO, text, sizeof text);
  return text;
}

void CTexList::SetComboText(const char *text) { ::SetDlgItemTextA(_hWnd, IDC_TEXLIB_COMBO, text); }

// Lists the object's textures when the combo names them, and otherwise takes the combo's text as a
// group of the folder. Each item carries a pointer to its entry, not a copy, so the list must be
// filled again after the entries are cleared or loaded anew.
void CTexList::FillList()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_TEXLIB_LIST);
  LRESULT caret = ::SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  std::string shown = ComboText();
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  ::SendMessageA(list, LB_INITSTORAGE, WPARAM(_folder.Count() + 100), LPARAM((_folder.Count() + 100) * 20));
  auto add = [list](const TexLibEntry &entry) {
    // The list box answers with the place it gave the string, which need not be the end, so the
    // pointer is stored at that index.
    LRESULT at = ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(entry.name));
    if (at >= 0) ::SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(&entry));
  };
  if (shown == TexLibThisObject)
    for (const TexLibEntry &entry : _object.Entries()) add(entry);
  else
    for (const TexLibEntry *entry : _folder.EntriesOfGroup(shown.c_str())) add(*entry);
  // The selection returns to the same position, not the same texture; if the new list is shorter,
  // the message fails and nothing is selected.
  if (caret >= 0) ::SendMessageA(list, LB_SETSEL, TRUE, caret);
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}

void CTexList::FillLibraryCombo()
{
  HWND combo = ::GetDlgItem(_hWnd, IDC_TEXLIB_COMBO);
  // Emptying the combo also empties its edit field, so the text is saved here and put back at the
  // end.
  std::string kept = ComboText();
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> names = _folder.Groups();
  for (const char *fixed : {TexLibThisObject, TexLibMyFolder, TexLibSharedFolder}) names.emplace_back(fixed);
  // The search ignores case, so groups named Wood and wood share one line.
  for (const std::string &name : names)
    if (::SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str())) == CB_ERR)
      ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name.c_str()));
  SetComboText(kept.c_str());
}

// With delayed set, the load waits a second, and a further call in that time starts the wait
// again, so a run of quick changes ends in a single load. The delayed load clears the old textures
// whatever clear said, since OnTimer passes true.
void CTexList::LoadObjectTextures(bool clear, bool delayed)
{
  KillTimer(ObjectTimer);
  if (delayed)
  {
    SetTimer(ObjectTimer, 1000);
    return;
  }
  // The level active now: a level remembered for later could be gone by then.
  LODObject *model = GDocument ? GDocument->GetModel() : nullptr;
  const ObjectData *level = model ? model->Active() : nullptr;
  if (clear) _object.Clear();
  if (level) _object.LoadFromLevel(*level, false);
  // While a folder group is shown, the object's textures are updated unseen and appear when the
  // user picks them.
  if (ComboText() == TexLibThisObject)
  {
    FillList();
    FillLibraryCombo();
    _thumbnails.Clear();
  }
}

void CTexList::OnTimer(UINT_PTR id)
{
  if (id != ObjectTimer) return;
  // The call stops the timer first, so it fires once for each request.
  LoadObjectTextures(true, false);
}

// Reading the mark also clears it, so a skipped thumbnail is reported once.
bool CTexList::TakeThumbnailSkipped()
{
  bool skipped = _thumbnailSkipped;
  _thumbnailSkipped = false;
  return skipped;
}

void CTexList::OnPath()
{
  _folder.WriteLibraryFile(_folderPath);
  CFolderDialog dialog(GStringRes.Get(IdsChooseFolder), 0, this);
  dialog._initialFolder = _folderPath.c_str();
  dialog._statusLine = true;
  // Cancel or an empty folder leaves the current library as it is.
  if (dialog.DoModal() != IDOK || dialog._folder.IsEmpty()) return;
  SetLibraryFolder(static_cast<const char *>(dialog._folder));
}

void CTexList::OnCut()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_TEXLIB_LIST);
  std::vector<TexLibEntry *> marked;
  LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  // LB_GETSEL gives a positive number for a selected item, 0 for others and -1 on error, so the
  // test is for more than 0.
  for (LRESULT i = 0; i < count; ++i)
    if (::SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0)
      marked.push_back(reinterpret_cast<TexLibEntry *>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0)));
  // Only entries of the folder library take a group.
  std::vector<TexLibEntry *> folderEntries;
  // The addresses are compared with the folder's own entries, so textures of the object drop out
  // and an item's pointer is not followed before it is found there.
  for (TexLibEntry *entry : marked)
    for (TexLibEntry &own : _folder.Entries())
      if (&own == entry) folderEntries.push_back(entry);
  CutEntries(folderEntries);
  FillList();
  FillLibraryCombo();
}

void CTexList::OnPaste()
{
  _folder.PasteInto(ComboText().c_str());
  FillList();
  FillLibraryCombo();
}

void CTexList::OnPreview()
{
  // ItemHeight depends on _preview, so the flag is set before the new height is asked for.
  _preview = ::IsDlgButtonChecked(_hWnd, IDC_TEXLIB_PREVIEW) == BST_CHECKED;
  ::SendDlgItemMessageA(_hWnd, IDC_TEXLIB_LIST, LB_SETITEMHEIGHT, 0, ItemHeight());
  ::InvalidateRect(::GetDlgItem(_hWnd, IDC_TEXLIB_LIST), nullptr, TRUE);
}

void CTexList::OnComboEdit() { FillList(); }

// The two folder names are not groups but switch the bar to another folder, where it starts with
// the default group.
void CTexList::OnComboSelect()
{
  HWND combo = ::GetDlgItem(_hWnd, IDC_TEXLIB_COMBO);
  LRESULT at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  char text[256] = {};
  // A text that would not fit with its terminator is not fetched, and text stays empty, as it does
  // with no selection.
  if (at >= 0 && ::SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(at), 0) < LRESULT(sizeof text))
    ::SendMessageA(combo, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
  // At this notification the edit field still holds the old text, and FillList reads the field, so
  // the choice is written there first.
  SetComboText(text);
  bool mine = std::strcmp(text, TexLibMyFolder) == 0, shared = std::strcmp(text, TexLibSharedFolder) == 0;
  if (mine || shared)
  {
    std::string folder = OptionText(mine ? OptMyFolder : OptTexturePath);
    SetComboText(DefaultGroup());
    RebuildFor(folder);
  }
  FillList();
}

void CTexList::OnListDoubleClick()
{
  LRESULT index = ::SendDlgItemMessageA(_hWnd, IDC_TEXLIB_LIST, LB_GETCARETINDEX, 0, 0);
  // The high bit of the key state means that Ctrl is held down.
  ActivateItem(int(index), (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
}

// With Ctrl the document selects by this texture. Otherwise the texture goes into the active
// view's mapping in texture editing mode, or opens in the preview window.
void CTexList::ActivateItem(int index, bool ctrl)
{
  HWND list = ::GetDlgItem(_hWnd, IDC_TEXLIB_LIST);
  LRESULT length = ::SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0);
  // The list box gives a negative length for an index it does not have, so one test covers a stale
  // index too.
  if (index < 0 || length < 0) return;
  // One byte more than the length, because LB_GETTEXT writes a terminator; the resize below drops
  // it again.
  std::string name(size_t(length) + 1, '\0');
  ::SendMessageA(list, LB_GETTEXT, WPARAM(index), LPARAM(name.data()));
  name.resize(size_t(length));
  if (ctrl)
  {
    char action[400];
    // The resource string is the format and must take exactly one string argument; a longer result
    // is cut to the buffer.
    std::snprintf(action, sizeof action, GStringRes.Get(IdsSelectByTexture), name.c_str());
    RunBarAction(action, new CISelectByTexture(name.c_str()));
    if (GDocument) GDocument->RefreshViews();
    ::SendMessageA(list, LB_SETSEL, FALSE, -1);
    ::SendMessageA(list, LB_SETSEL, TRUE, index);
    return;
  }
  std::string path = JoinLibraryPath(_folderPath, name.c_str());
  CMorphek2View *view = CMorphek2View::GetActiveView();
  if (GMainFrame && GMainFrame->_mode == EditModes::EditTexture && view && view->_texMapping)
  {
    view->_texMapping->LoadTexture(path.c_str(), name.c_str());
    view->_cameraChanged = true;
    view->Invalidate(FALSE);
    view->SetFocus();
    return;
  }
  _previewWindow.Open(path.c_str(), GMainFrame);
}

int CTexList::ItemHeight() const
{
  // Two pixels above the 48-pixel thumbnail and one below it make 51.
  if (_preview) return 51;
  HWND list = ::GetDlgItem(_hWnd, IDC_TEXLIB_LIST);
  HDC dc = ::GetDC(list);
  // The height of 16 stands if the text cannot be measured.
  SIZE size{0, 16};
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(list, WM_GETFONT, 0, 0)));
  ::GetTextExtentPoint32A(dc, "W", 1, &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  return size.cy;
}

void CTexList::OnMeasureItem(int, MEASUREITEMSTRUCT *measure)
{
  measure->itemWidth = 50;
  measure->itemHeight = UINT(ItemHeight());
}

void CTexList::OnDrawItem(int, DRAWITEMSTRUCT *draw)
{
  // Windows asks with an item number of -1 to draw the focus of an empty list; an item without
  // data has no entry to show.
  if (int(draw->itemID) < 0 || !draw->itemData) return;
  const auto *entry = reinterpret_cast<const TexLibEntry *>(draw->itemData);
  HDC dc = draw->hDC;
  bool selected = (draw->itemState & ODS_SELECTED) != 0;
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(selected ? GRAY_BRUSH : WHITE_BRUSH));
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(_preview ? BLACK_PEN : NULL_PEN));
  // With the null pen Rectangle stops one pixel short at the right and bottom, which the added 1
  // makes up.
  const RECT &r = draw->rcItem;
  ::Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const char *name = entry->name[0] ? entry->name : GStringRes.Get(IdsUnmapped);
  RECT text = r;
  std::string line;
  if (_preview)
  {
    // Find fills line with the text to show and gives no DC when it has no picture. The item is
    // then drawn without one and the skip is marked for TakeThumbnailSkipped.
    if (HDC thumbnail = _thumbnails.Find(entry, MayLoadThumbnail(), dc, line))
      ::BitBlt(dc, r.left + 2, r.top + 2, 48, 48, thumbnail, 0, 0, SRCCOPY);
    else
      _thumbnailSkipped = true;
    if (!entry->name[0]) line = name;
    // This points into line, which must not change again before the text is drawn.
    name = line.c_str();
    text.left += 50;
  }
  else
    _thumbnailSkipped = false;
  ::DrawTextA(dc, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS | DT_NOPREFIX);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
}

void CTexList::OnBarSize(UINT type, int cx, int cy)
{
  CSideBar::OnSize(type, cx, cy);
  // Room for the seven controls placed below; place passes over a control that does not exist.
  HDWP layout = ::BeginDeferWindowPos(7);
  auto place = [&](int id, int x, int y, int w, int h) {
    if (HWND control = ::GetDlgItem(_hWnd, id))
      layout = ::DeferWindowPos(layout, control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The minimum keeps the sizes positive in a very small bar. For a height of 300, bottom is 295,
  // the list runs from 5 to 250 and the buttons from 275 to 295.
  int width = cx - 10 > 40 ? cx - 10 : 40, bottom = cy - 5;
  place(IDC_TEXLIB_LIST, 5, 5, width, bottom - 50 > 20 ? bottom - 50 : 20);
  // A combo's height includes its dropped list, hence 120 rather than the height of the field.
  place(IDC_TEXLIB_COMBO, 5, bottom - 42, width, 120);
  place(IDC_TEXLIB_PROGRESS, 5, bottom - 42, width, 18);
  // A bar 160 wide gives a width of 150 and buttons of 36 at 5, 43, 81 and 119; the last ends at
  // 155, matching the margin of 5 on the left.
  int button = (width - 6) / 4;
  place(IDC_TEXLIB_CUT, 5, bottom - 20, button, 20);
  place(IDC_TEXLIB_PASTE, 7 + button, bottom - 20, button, 20);
  place(IDC_TEXLIB_PATH, 9 + 2 * button, bottom - 20, button, 20);
  place(IDC_TEXLIB_PREVIEW, 11 + 3 * button, bottom - 20, button, 20);
  ::EndDeferWindowPos(layout);
  Invalidate(FALSE);
}

void CTexList::OnBarDestroy()
{
  if (_previewWindow._hWnd) _previewWindow.DestroyWindow();
  KillTimer(ObjectTimer);
  // Child windows are destroyed after their parent's WM_DESTROY, so the combo can still be read
  // here.
  if (CWinApp *app = GetApp()) app->WriteProfileString(TexListSection, DefLibraryEntry, ComboText().c_str());
  _folder.WriteLibraryFile(_folderPath);
  CSideBar::OnDestroy();
  for (HBITMAP &picture : _pictures)
  {
    if (picture) ::DeleteObject(picture);
    // Cleared so that a second pass cannot delete the same bitmap again.
    picture = nullptr;
  }
  _tips = nullptr;
}
