// The tool bar: buttons from resources, their tips and prompts, their layout in rows and
// columns and their update on idle.
#include "classlib/toolBar.hpp"

#include "classlib/cmdUI.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"

#include <algorithm>
#include <vector>

VX_MESSAGES(CToolBar, CControlBar, MessageEntry{})

namespace
{
// The resource type of tool-bar resources.
constexpr WORD kToolBarResource = 241;
// Room before the first button, where the bar is taken to be dragged.
constexpr int kGripper = 8;

uint32_t Word(const uint8_t *at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }
uint32_t DoubleWord(const uint8_t *at) { return Word(at) | Word(at + 2) << 16; }
} // namespace

bool ReadToolBarResource(const uint8_t *data, size_t size, int &width, int &height, std::vector<UINT> &ids)
{
  ids.clear();
  // The 16-bit form: version 1, image width and height, the count, then the ids.
  if (size >= 8 && Word(data) == 1 && size == 8 + 2 * size_t(Word(data + 6)))
  {
    width = int(Word(data + 2));
    height = int(Word(data + 4));
    for (size_t i = 0, count = Word(data + 6); i < count; ++i)
      ids.push_back(Word(data + 8 + 2 * i));
  }
  // The 32-bit form some resource compilers write: width, height, count, then the ids.
  else if (size >= 12 && DoubleWord(data + 8) <= (size - 12) / 4 && size == 12 + 4 * size_t(DoubleWord(data + 8)))
  {
    width = int(DoubleWord(data));
    height = int(DoubleWord(data + 4));
    for (size_t i = 0, count = DoubleWord(data + 8); i < count; ++i)
      ids.push_back(DoubleWord(data + 12 + 4 * i));
  }
  else
    return false;
  // Images of a sensible size, ids that fit a command.
  if (width <= 0 || height <= 0 || width > 256 || height > 256)
    return false;
  for (UINT id : ids)
    if (id > 0xFFFF)
      return false;
  return true;
}

CToolBar::~CToolBar()
{
  // The control must not keep drawing with the images once they are gone.
  if (_images && _hWnd)
    SendMessage(TB_SETIMAGELIST, 0, 0);
  if (_images)
    ImageList_Destroy(_images);
}

BOOL CToolBar::Create(CFrameWnd *parent, DWORD style, UINT id)
{
  if (!parent || !parent->_hWnd)
    return FALSE;
  // The frame lays the control out: it neither aligns nor sizes itself.
  DWORD windowStyle = (style & ~kBarStyleMask) | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE |
                      CCS_NODIVIDER;
  RECT none = {0, 0, 0, 0};
  if (!CreateEx(0, TOOLBARCLASSNAMEA, "", windowStyle, none, parent, id))
    return FALSE;
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  SendMessage(TB_SETINDENT, kGripper);
  AttachToFrame(parent, style);
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId)
{
  if (!_hWnd)
    return FALSE;
  HINSTANCE module = GetResourceHandle();
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(kToolBarResource));
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const auto *bytes = loaded ? static_cast<const uint8_t *>(::LockResource(loaded)) : nullptr;
  DWORD size = found ? ::SizeofResource(module, found) : 0;
  int width = 0, height = 0, count = 0;
  std::vector<UINT> ids;
  if (!bytes || !ReadToolBarResource(bytes, size, width, height, ids))
    return FALSE;
  count = int(ids.size());
  HBITMAP bitmap = LoadBitmapResource(resourceId);
  if (!bitmap)
    return FALSE;
  HIMAGELIST images = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, count, 0);
  bool added = images && ImageList_AddMasked(images, bitmap, RGB(192, 192, 192)) >= 0;
  ::DeleteObject(bitmap);
  if (!added)
  {
    if (images)
      ImageList_Destroy(images);
    return FALSE;
  }
  // Buttons of an earlier load go.
  while (SendMessage(TB_BUTTONCOUNT) > 0)
    SendMessage(TB_DELETEBUTTON, 0);
  SendMessage(TB_SETIMAGELIST, 0, LPARAM(images));
  if (_images)
    ImageList_Destroy(_images);
  _images = images;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
  std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
  int image = 0;
  for (int i = 0; i < count; ++i)
  {
    TBBUTTON &button = buttons[size_t(i)];
    button.idCommand = int(ids[size_t(i)]);
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = button.idCommand ? BTNS_BUTTON : BTNS_SEP;
    button.iBitmap = button.idCommand ? image++ : 0;
  }
  if (count && !SendMessage(TB_ADDBUTTONSA, WPARAM(count), LPARAM(buttons.data())))
    return FALSE;
  _columns = -1;
  _sizeDefault = LayOutButtons(0);
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT *ids, int count, const char *const *texts)
{
  if (!_hWnd || count < 0 || (count && !ids))
    return FALSE;
  while (SendMessage(TB_BUTTONCOUNT) > 0)
    SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    TBBUTTON &button = buttons[size_t(i)];
    button.idCommand = int(ids[i]);
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = ids[i] ? BTNS_BUTTON | BTNS_AUTOSIZE | (texts ? BTNS_SHOWTEXT : 0) : BTNS_SEP;
    button.iBitmap = ids[i] ? I_IMAGENONE : 0;
    button.iString = texts && ids[i] ? INT_PTR(texts[i]) : 0;
  }
  if (texts)
    SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  if (count && !SendMessage(TB_ADDBUTTONSA, WPARAM(count), LPARAM(buttons.data())))
    return FALSE;
  _columns = -1;
  _sizeDefault = LayOutButtons(0);
  return TRUE;
}

int CToolBar::GetCount() const { return _hWnd ? int(SendMessage(TB_BUTTONCOUNT)) : 0; }

UINT CToolBar::GetItemID(int index) const
{
  TBBUTTON button = {};
  if (!_hWnd || !SendMessage(TB_GETBUTTON, WPARAM(index), LPARAM(&button)))
    return 0;
  return UINT(button.idCommand);
}

SIZE CToolBar::LayOutButtons(int columns)
{
  int count = GetCount();
  if (columns != _columns)
  {
    _columns = columns;
    // The control breaks the buttons into as many rows as the columns need (one column:
    // a button per row); one row has no breaks.
    for (int i = 0; i < count; ++i)
    {
      UINT id = GetItemID(i);
      LRESULT state = id ? SendMessage(TB_GETSTATE, id) : 0;
      if (id && (state & TBSTATE_WRAP))
        SendMessage(TB_SETSTATE, id, MAKELPARAM(state & ~TBSTATE_WRAP, 0));
    }
    if (columns >= 1)
    {
      int buttons = 0;
      for (int i = 0; i < count; ++i)
        buttons += GetItemID(i) != 0;
      RECT bounds;
      SendMessage(TB_SETROWS, MAKEWPARAM((buttons + columns - 1) / columns, TRUE), LPARAM(&bounds));
    }
    // Setting the indent lays the buttons out again.
    SendMessage(TB_SETINDENT, kGripper);
  }
  SIZE size = {kGripper, 0};
  for (int i = 0; i < count; ++i)
  {
    RECT item;
    if (SendMessage(TB_GETITEMRECT, WPARAM(i), LPARAM(&item)))
    {
      size.cx = std::max<LONG>(size.cx, item.right);
      size.cy = std::max<LONG>(size.cy, item.bottom);
    }
  }
  if (size.cy == 0)
    size.cy = HIWORD(SendMessage(TB_GETBUTTONSIZE));
  // A little room after the last button and under the last row.
  size.cx += 2;
  size.cy += 2;
  return size;
}

SIZE CToolBar::CalcFixedLayout(bool stretch, bool horizontal)
{
  SIZE size = LayOutButtons(horizontal ? 0 : 1);
  if (stretch && horizontal)
    size.cx = CControlBar::CalcFixedLayout(true, true).cx;
  return size;
}

SIZE CToolBar::CalcDynamicLayout(int length, DWORD mode)
{
  if (mode & (kLayoutHorzDock | kLayoutVertDock))
    return CalcFixedLayout((mode & kLayoutStretch) != 0, (mode & kLayoutHorzDock) != 0);
  int buttons = 0;
  for (int i = 0, count = GetCount(); i < count; ++i)
    buttons += GetItemID(i) != 0;
  buttons = std::max(buttons, 1);
  if (mode & (kLayoutMruWidth | kLayoutCommit))
  {
    if (_floatSize.cx <= 0 || _floatSize.cy <= 0)
      _floatSize = LayOutButtons(0);
    // The breaking that fits the stored width.
    for (int columns = buttons; columns >= 1; --columns)
    {
      SIZE size = LayOutButtons(columns == buttons ? 0 : columns);
      if (size.cx <= _floatSize.cx || columns == 1)
      {
        _floatSize = size;
        return size;
      }
    }
  }
  // The most buttons per row whose rows fit the length (a width, or a height).
  SIZE best = LayOutButtons(0);
  if (length > 0)
    for (int columns = buttons; columns >= 1; --columns)
    {
      SIZE size = LayOutButtons(columns == buttons ? 0 : columns);
      best = size;
      if ((mode & kLayoutLengthY) ? size.cy >= length : size.cx <= length)
        break;
    }
  _floatSize = best;
  return best;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler)
{
  UpdateToolBarButtons(_hWnd, target, disableIfNoHandler);
}

bool CToolBar::IsDragPoint(POINT client)
{
  // Not on a button: the space before, between or after them.
  return int(SendMessage(TB_HITTEST, 0, LPARAM(&client))) < 0 || client.x < kGripper;
}

BOOL CToolBar::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT *result)
{
  if (message != WM_NOTIFY)
    return FALSE;
  const auto *header = reinterpret_cast<const NMHDR *>(lParam);
  switch (header->code)
  {
  case TBN_GETINFOTIPA:
  {
    auto *info = reinterpret_cast<NMTBGETINFOTIPA *>(lParam);
    if ((GetBarStyle() & kBarTooltips) && info->pszText && info->cchTextMax > 0)
      lstrcpynA(info->pszText, GetElementText(UINT(info->iItem), true), info->cchTextMax);
    *result = 0;
    return TRUE;
  }
  case TBN_GETINFOTIPW:
  {
    auto *info = reinterpret_cast<NMTBGETINFOTIPW *>(lParam);
    if ((GetBarStyle() & kBarTooltips) && info->pszText && info->cchTextMax > 0)
      ::MultiByteToWideChar(CP_ACP, 0, GetElementText(UINT(info->iItem), true), -1, info->pszText,
                            info->cchTextMax);
    *result = 0;
    return TRUE;
  }
  case TBN_HOTITEMCHANGE:
  {
    const auto *hot = reinterpret_cast<const NMTBHOTITEM *>(lParam);
    CFrameWnd *frame = GetDockingFrame();
    if ((GetBarStyle() & kBarFlyBy) && frame)
    {
      CString prompt = (hot->dwFlags & HICF_LEAVING) ? CString() : GetElementText(UINT(hot->idNew), false);
      if (prompt.IsEmpty())
        frame->EndPrompt(this);
      else
        frame->ShowPrompt(prompt, this);
    }
    *result = 0;
    return TRUE;
  }
  default:
    return FALSE;
  }
}

BOOL CToolBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  // The control does not make a greyed button hot everywhere, so such a button's prompt
  // comes and goes with its tip, which the control's tip window tells the bar about; the
  // control then handles the notice as ever.
  CFrameWnd *frame = GetDockingFrame();
  if (message == WM_NOTIFY && lParam && frame && (GetBarStyle() & kBarFlyBy))
  {
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    HWND tips = reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS));
    UINT id = UINT(header->idFrom);
    int index = int(SendMessage(TB_COMMANDTOINDEX, id));
    if (tips && header->hwndFrom == tips && index >= 0)
    {
      if (header->code == TTN_SHOW && !SendMessage(TB_ISBUTTONENABLED, id))
      {
        CString prompt = GetElementText(id, false);
        if (!prompt.IsEmpty())
        {
          frame->ShowPrompt(prompt, this);
          _greyedPrompt = true;
        }
      }
      // A hot button's prompt stays until the mouse leaves it.
      else if (header->code == TTN_POP && _greyedPrompt)
      {
        _greyedPrompt = false;
        if (int(SendMessage(TB_GETHOTITEM)) != index)
          frame->EndPrompt(this);
      }
    }
  }
  return CControlBar::OnWndMsg(message, wParam, lParam, result);
}
