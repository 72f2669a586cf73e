// The script menu manager's dialog, the profile's list and the Automation menu's entries.
#include "shell/script/dlgManageScripts.hpp"

#include "shell/app/dialogUtil.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/bars/dlgInputFile.hpp"
#include "shell/res/scriptManager.h"
#include "shell/script/scriptMenuTree.hpp"

#include "base/Common/pathname.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/application.hpp"
#include "classlib/fileDialog.hpp"

#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
// Tree pictures of the frame's list: folders, separators, scripts.
constexpr int ImageFolder = 8;
constexpr int ImageSeparator = 21;
constexpr int ImageScript = 20;
// The option holding the script editor's command, read by OnEditScript.
constexpr int OptScriptEditor = 1034;
// String ids: the browse dialog's filter, the warning for an unset script editor, the captions of
// the two prompt boxes and the text shown for a script without a description.
constexpr UINT IdsScriptFilter = 430;
constexpr UINT IdsNoScriptEditor = 431;
constexpr UINT IdsOutputPrompt = 439;
constexpr UINT IdsInputPrompt = 440;
constexpr UINT IdsNoDescription = 443;

// Lets ScriptMenu::Build write into a Win32 menu. The handle is borrowed and not destroyed here; a
// popup belongs to the menu it was appended to and goes with it.
class MenuOfHandle : public IScriptMenu
{
  HMENU _menu;

public:
  explicit MenuOfHandle(HMENU menu) : _menu(menu) {}
  void DeleteFrom(int32_t position) override
  {
    // Each deletion moves the later entries down by one, so the same position is deleted until the
    // count has fallen to it. With 7 entries and position 5, two rounds remove entries 5 and 6.
    // DeleteMenu also destroys a popup it removes.
    while (::GetMenuItemCount(_menu) > position)
      ::DeleteMenu(_menu, UINT(position), MF_BYPOSITION);
  }
  void AppendCommand(int32_t command, const std::string &name) override
  {
    ::AppendMenuA(_menu, MF_STRING, UINT_PTR(command), name.c_str());
  }
  void AppendSeparator() override { ::AppendMenuA(_menu, MF_SEPARATOR, 0, nullptr); }
  std::unique_ptr<IScriptMenu> AppendPopup(const std::string &name) override
  {
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuA(_menu, MF_STRING | MF_POPUP, UINT_PTR(popup), name.c_str());
    // The popup is already attached while still empty; entries added through the returned object
    // appear in it because both share the handle.
    return std::make_unique<MenuOfHandle>(popup);
  }
};

// The tree control as the rules see it.
class TreeOfControl : public IScriptTree
{
  HWND _tree;

  // An Item is the control's own handle under another type, so it is good only while that tree
  // item exists.
  static HTREEITEM H(Item item) { return reinterpret_cast<HTREEITEM>(item); }
  static Item I(HTREEITEM item) { return reinterpret_cast<Item>(item); }

public:
  explicit TreeOfControl(HWND tree) : _tree(tree) {}
  Item Parent(Item item) override { return I(TreeView_GetParent(_tree, H(item))); }
  Item FirstChild(Item item) override
  {
    // NoItem stands for the level above the top items, so its first child is the tree's first root
    // item.
    return I(item == NoItem ? TreeView_GetRoot(_tree) : TreeView_GetChild(_tree, H(item)));
  }
  Item NextSibling(Item item) override { return I(TreeView_GetNextSibling(_tree, H(item))); }
  // The control may return more state bits than the mask asked for, hence the second test of the
  // bit.
  bool IsExpanded(Item item) override { return (TreeView_GetItemState(_tree, H(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
  std::string Label(Item item) override
  {
    char text[ScriptMenu::MaxText + 1] = {};
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = H(item);
    tv.pszText = text;
    // The size counts the terminating zero, so a label comes back with at most MaxText characters.
    tv.cchTextMax = int(sizeof text);
    ::SendMessageA(_tree, TVM_GETITEMA, 0, LPARAM(&tv));
    return text;
  }
  const ScriptMenuItem *Record(Item item) override
  {
    TVITEMA tv = {};
    tv.mask = TVIF_PARAM;
    tv.hItem = H(item);
    ::SendMessageA(_tree, TVM_GETITEMA, 0, LPARAM(&tv));
    // Insert stores a null pointer for folders, so a null record is what tells a folder from a
    // script or separator.
    return reinterpret_cast<const ScriptMenuItem *>(tv.lParam);
  }
};

std::string ItemText(HWND dialog, int id)
{
  int length = ::GetWindowTextLengthA(::GetDlgItem(dialog, id));
  // GetDlgItemTextA also writes a terminating zero, so the buffer is one character longer than the
  // text; the resize below drops it. A text of 4 characters needs a buffer of 5.
  std::string text(size_t(length) + 1, '\0');
  ::GetDlgItemTextA(dialog, id, text.data(), length + 1);
  text.resize(size_t(length));
  return text;
}

std::string FullPath(const std::string &text)
{
  // Empty text stays empty instead of passing through Pathname, because callers test for an empty
  // path.
  return text.empty() ? std::string() : std::string(static_cast<const char *>(Pathname(text.c_str())));
}

std::string FileTitle(const std::string &path)
{
  Pathname name(path.c_str());
  return name.GetFiletitle() ? name.GetFiletitle() : path;
}

// Removes the tree's insert mark. Some tree controls refuse a null item instead of taking
// it as "no mark", and keep drawing the last mark; every tree forgets the mark of an item
// that is deleted, so the mark goes to a passing item of its own then.
void ClearInsertMark(HWND tree)
{
  // A non-zero answer means the control accepted the null item and has dropped its mark.
  if (TreeView_SetInsertMark(tree, nullptr, FALSE))
    return;
  TVINSERTSTRUCTA insert = {};
  // The passing item goes in last while redrawing is off, so it isn't drawn. Redrawing is turned
  // on again even when the insertion fails.
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char *>("");
  ::SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  if (HTREEITEM passing = HTREEITEM(::SendMessageA(tree, TVM_INSERTITEMA, 0, LPARAM(&insert))))
  {
    TreeView_SetInsertMark(tree, passing, FALSE);
    TreeView_DeleteItem(tree, passing);
  }
  ::SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
}

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
} // namespace

DlgManageScripts::DlgManageScripts(CWnd *parent) : CDialog(TemplateId, parent) {}

DlgManageScripts::~DlgManageScripts() = default;

void DlgManageScripts::LoadMenuItems()
{
  // Cleared first, so a missing application or profile value leaves an empty list and not the
  // former one.
  _items.clear();
  std::vector<uint8_t> bytes;
  CWinApp *app = GetApp();
  if (app && app->GetProfileBinary(ScriptMenu::Section, ScriptMenu::Value, bytes))
    _items = ScriptMenu::Decode(bytes.data(), bytes.size());
}

// Writes _items as they stand. Edits in the open dialog reach _items only through OnOK, so a save
// belongs after the dialog has closed with OK. False means there is no application object or the
// write failed.
bool DlgManageScripts::SaveMenuItems() const
{
  std::vector<uint8_t> bytes = ScriptMenu::Encode(_items);
  CWinApp *app = GetApp();
  return app && app->WriteProfileBinary(ScriptMenu::Section, ScriptMenu::Value, bytes.data(), UINT(bytes.size()));
}

// The entries are built from _items, the same list FindMenuItem searches. After the list changes,
// the menu has to be built again or its commands may no longer match the records.
int32_t DlgManageScripts::BuildMenu(HMENU menu, int32_t base, int32_t index, int32_t position)
{
  MenuOfHandle target(menu);
  return ScriptMenu::Build(_items, target, base, index, position);
}

const ScriptMenuItem *DlgManageScripts::FindMenuItem(int32_t command) const
{
  return ScriptMenu::FindByCommand(_items, command);
}

// Adds one tree item; a null record makes a folder. Otherwise the record is copied, so edits in
// the dialog leave _items alone until OK. _records owns the copy and the item carries its address,
// which stays fixed as the vector grows because each copy has its own allocation.
HTREEITEM DlgManageScripts::Insert(const char *label, HTREEITEM parent, HTREEITEM after, const ScriptMenuItem *record)
{
  ScriptMenuItem *copy = nullptr;
  if (record)
  {
    _records.push_back(std::make_unique<ScriptMenuItem>(*record));
    copy = _records.back().get();
  }
  int image = !record ? ImageFolder : record->IsSeparator() ? ImageSeparator : ImageScript;
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char *>(label);
  insert.item.lParam = LPARAM(copy);
  insert.item.iImage = insert.item.iSelectedImage = image;
  return HTREEITEM(::SendMessageA(Tree(), TVM_INSERTITEMA, 0, LPARAM(&insert)));
}

// Null for no item and for a folder. The pointer isn't owned by the caller and is good until Clear
// empties _records.
ScriptMenuItem *DlgManageScripts::RecordOf(HTREEITEM item) const
{
  if (!item)
    return nullptr;
  TVITEMA tv = {};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  ::SendMessageA(Tree(), TVM_GETITEMA, 0, LPARAM(&tv));
  return reinterpret_cast<ScriptMenuItem *>(tv.lParam);
}

void DlgManageScripts::Fill()
{
  // The same walk as the menu's: a folder holds the records up to its level's end mark.
  std::vector<std::pair<HTREEITEM, size_t>> open;
  for (size_t i = 0; i < _items.size(); ++i)
  {
    const ScriptMenuItem &item = _items[i];
    HTREEITEM parent = open.empty() ? TVI_ROOT : open.back().first;
    if (item.IsFolder())
    {
      // Only the folder's name goes into the tree. Its index is kept so that its own end mark can
      // be read once its last child has closed it.
      open.emplace_back(Insert(item.name.c_str(), parent, TVI_LAST, nullptr), i);
      continue;
    }
    Insert(item.name.c_str(), parent, TVI_LAST, &item);
    // A record that ends its level closes the folder around it, and that folder may in turn end
    // the level above. Take folder A at 0, folder B at 1 with an end mark and a script at 2 with
    // an end mark: the script closes B, B's mark closes A, A has none, so record 3 is a root item
    // again.
    size_t ender = i;
    while (_items[ender].EndsLevel())
    {
      // An end mark with no folder open ends the top level, and with it the walk; records after it
      // aren't shown.
      if (open.empty())
        return;
      ender = open.back().second;
      open.pop_back();
    }
  }
}

void DlgManageScripts::Clear()
{
  // The items go before the records, since they hold pointers into them. The window test allows a
  // call when there is no dialog window.
  if (_hWnd)
    TreeView_DeleteAllItems(Tree());
  _records.clear();
}

BOOL DlgManageScripts::OnInitDialog()
{
  CDialog::OnInitDialog();
  TreeView_SetImageList(Tree(), _treeImages, TVSIL_NORMAL);
  Clear();
  Fill();
  ::CheckRadioButton(_hWnd, IDC_SCRIPTS_RUN_INSIDE, IDC_SCRIPTS_EXTERNAL, IDC_SCRIPTS_RUN_INSIDE);
  // Must follow the choice of the radio button above, which EnableForm reads back to decide what
  // to grey.
  EnableForm();
  EnableCommands();
  return TRUE;
}

void DlgManageScripts::OnOK()
{
  TreeOfControl tree(Tree());
  // The list has to be read before Clear, which deletes both the tree items and their records.
  // Cancel never gets here, so it leaves _items as they were. The profile isn't written here; that
  // is SaveMenuItems.
  _items = ScriptMenu::ListFromTree(tree);
  Clear();
  EndDialog(IDOK);
}

// Builds a record from the form on top of a base: a blank one for a new item, the existing one for
// a save. The name and the flags without a control on the form are kept from the base.
ScriptMenuItem DlgManageScripts::ReadForm(const ScriptMenuItem &base) const
{
  ScriptMenuItem record = base;
  record.path = FullPath(ItemText(_hWnd, IDC_SCRIPTS_FILE));
  uint32_t formBits = ScriptMenuItem::External | ScriptMenuItem::SaveFile | ScriptMenuItem::SaveMaterials |
                      ScriptMenuItem::LogOutput | ScriptMenuItem::InputFile;
  // The form's bits are cleared first so that an unticked box removes its flag, while the other
  // bits stay untouched.
  record.flags &= ~formBits;
  if (Checked(_hWnd, IDC_SCRIPTS_EXTERNAL))
    record.flags |= ScriptMenuItem::External;
  if (Checked(_hWnd, IDC_SCRIPTS_SAVE_FILE))
    record.flags |= ScriptMenuItem::SaveFile;
  if (Checked(_hWnd, IDC_SCRIPTS_SAVE_MATERIALS))
    record.flags |= ScriptMenuItem::SaveMaterials;
  if (Checked(_hWnd, IDC_SCRIPTS_LOG_OUTPUT))
    record.flags |= ScriptMenuItem::LogOutput;
  if (Checked(_hWnd, IDC_SCRIPTS_INPUT_FILE))
    record.flags |= ScriptMenuItem::InputFile;
  record.commandLine = ItemText(_hWnd, IDC_SCRIPTS_COMMAND_LINE);
  // The prompts have no control on the form; AskPrompt and LoadForm keep them in these members.
  record.inputPrompt = _inputPrompt;
  record.outputPrompt = _outputPrompt;
  return record;
}

void DlgManageScripts::LoadForm(const ScriptMenuItem &record)
{
  ::SetDlgItemTextA(_hWnd, IDC_SCRIPTS_FILE, record.path.c_str());
  ::CheckRadioButton(_hWnd, IDC_SCRIPTS_RUN_INSIDE, IDC_SCRIPTS_EXTERNAL,
                     (record.flags & ScriptMenuItem::External) ? IDC_SCRIPTS_EXTERNAL : IDC_SCRIPTS_RUN_INSIDE);
  ::CheckDlgButton(_hWnd, IDC_SCRIPTS_SAVE_FILE, (record.flags & ScriptMenuItem::SaveFile) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_SCRIPTS_SAVE_MATERIALS,
                   (record.flags & ScriptMenuItem::SaveMaterials) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_SCRIPTS_LOG_OUTPUT, (record.flags & ScriptMenuItem::LogOutput) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_SCRIPTS_INPUT_FILE, (record.flags & ScriptMenuItem::InputFile) ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemTextA(_hWnd, IDC_SCRIPTS_COMMAND_LINE, record.commandLine.c_str());
  // Held until ReadForm writes them back. Without this, saving the loaded record would give it the
  // prompts of an earlier one.
  _inputPrompt = record.inputPrompt;
  _outputPrompt = record.outputPrompt;
  // Setting the buttons from code sends no click, so the greying has to be brought up to date by
  // hand. For the same reason the ticks set above don't open the prompt boxes.
  EnableForm();
}

// The command line, the log and the input file belong to external scripts only. Greying doesn't
// clear them: ReadForm still reads their values, so switching to inside and back loses nothing.
void DlgManageScripts::EnableForm()
{
  bool external = Checked(_hWnd, IDC_SCRIPTS_EXTERNAL);
  for (int id : {IDC_SCRIPTS_COMMAND_LINE, IDC_SCRIPTS_LOG_OUTPUT, IDC_SCRIPTS_INPUT_FILE})
    ::EnableWindow(::GetDlgItem(_hWnd, id), external);
}

void DlgManageScripts::EnableCommands()
{
  // Null both when nothing is selected and when a folder is, so the commands that need a record
  // are off in either case.
  const ScriptMenuItem *record = RecordOf(TreeView_GetSelection(Tree()));
  bool hasText = ::GetWindowTextLengthA(::GetDlgItem(_hWnd, IDC_SCRIPTS_FILE)) > 0;
  auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(_hWnd, id), on); };
  enable(IDC_SCRIPTS_EDIT_ITEM, record != nullptr);
  enable(IDC_SCRIPTS_EDIT_SCRIPT, record != nullptr);
  enable(IDC_SCRIPTS_ABOUT, record != nullptr);
  // Options are offered only for scripts run inside the editor.
  enable(IDC_SCRIPTS_OPTIONS, record && !(record->flags & ScriptMenuItem::External));
  enable(IDC_SCRIPTS_RENAME, true);
  enable(IDC_SCRIPTS_DELETE, true);
  enable(IDC_SCRIPTS_ADD_NEW, hasText);
  // Saving needs a path and a record to write to; adding a new item needs the path alone.
  enable(IDC_SCRIPTS_SAVE, hasText && record);
}

// Asks for the prompt only when the click has ticked the box; unticking keeps the old text. The
// box opens with the present prompt, and Cancel leaves both the prompt and the tick as they are.
void DlgManageScripts::AskPrompt(int checkId, UINT stringId, std::string &prompt)
{
  if (!Checked(_hWnd, checkId))
    return;
  CDlgInputFile input(this);
  input._caption = GStringRes.Get(int32_t(stringId));
  input._text = prompt.c_str();
  input._browseEnabled = false;
  if (input.DoModal() == IDOK)
    prompt = static_cast<const char *>(input._text);
}

BOOL DlgManageScripts::OnCommand(WPARAM wParam, LPARAM lParam)
{
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  switch (id)
  {
  case IDC_SCRIPTS_BROWSE: OnBrowse(); return TRUE;
  case IDC_SCRIPTS_ADD_NEW: OnAddAsNew(); return TRUE;
  case IDC_SCRIPTS_SAVE: OnSave(); return TRUE;
  case IDC_SCRIPTS_EDIT_ITEM: OnEditItem(); return TRUE;
  case IDC_SCRIPTS_RENAME:
  {
    // The tree must have the focus before TreeView_EditLabel, or the control won't start editing.
    HTREEITEM selected = TreeView_GetSelection(Tree());
    if (selected)
    {
      ::SetFocus(Tree());
      TreeView_EditLabel(Tree(), selected);
    }
    return TRUE;
  }
  case IDC_SCRIPTS_DELETE: OnDelete(); return TRUE;
  case IDC_SCRIPTS_NEW_FOLDER: OnNewFolder(); return TRUE;
  case IDC_SCRIPTS_ADD_FOLDER: OnAddFolder(); return TRUE;
  case IDC_SCRIPTS_EDIT_SCRIPT: OnEditScript(); return TRUE;
  case IDC_SCRIPTS_ABOUT: OnAboutScript(); return TRUE;
  case IDC_SCRIPTS_OPTIONS: OnScriptOptions(); return TRUE;
  case IDC_SCRIPTS_RUN_INSIDE:
  case IDC_SCRIPTS_EXTERNAL: EnableForm(); return TRUE;
  case IDC_SCRIPTS_LOG_OUTPUT:
    // Only a click may open the prompt box; any other notification from the button is swallowed.
    if (code == BN_CLICKED)
      AskPrompt(IDC_SCRIPTS_LOG_OUTPUT, IdsOutputPrompt, _outputPrompt);
    return TRUE;
  case IDC_SCRIPTS_INPUT_FILE:
    if (code == BN_CLICKED)
      AskPrompt(IDC_SCRIPTS_INPUT_FILE, IdsInputPrompt, _inputPrompt);
    return TRUE;
  case IDC_SCRIPTS_FILE:
    if (code == EN_CHANGE)
      EnableCommands();
    return TRUE;
  // OK and Cancel come through here to the base class.
  default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL DlgManageScripts::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
  if (header->idFrom != IDC_SCRIPTS_TREE)
    return CDialog::OnNotify(wParam, lParam, result);
  switch (header->code)
  {
  // The control sends either the ANSI or the Unicode form of a notification, so both codes are
  // listed.
  case TVN_SELCHANGEDA:
  case TVN_SELCHANGEDW: EnableCommands(); return TRUE;
  case NM_DBLCLK: OnEditItem(); return TRUE;
  case TVN_BEGINLABELEDITA:
  // FALSE lets the editing begin.
  case TVN_BEGINLABELEDITW: *result = FALSE; return TRUE;
  // A null text means the edit was cancelled. The tree keeps the new label only if it is answered
  // TRUE, and a dialog passes that answer back through DWLP_MSGRESULT.
  case TVN_ENDLABELEDITA:
  {
    // Every edited label is taken.
    const NMTVDISPINFOA *info = reinterpret_cast<const NMTVDISPINFOA *>(lParam);
    *result = info->item.pszText != nullptr;
    ::SetWindowLongPtrA(_hWnd, DWLP_MSGRESULT, *result);
    return TRUE;
  }
  case TVN_BEGINDRAGA:
  // The item handle lies at the same place in both forms of the structure, so the ANSI one serves
  // for either code.
  case TVN_BEGINDRAGW: BeginDrag(reinterpret_cast<const NMTREEVIEWA *>(lParam)->itemNew.hItem); return TRUE;
  default: return CDialog::OnNotify(wParam, lParam, result);
  }
}

BOOL DlgManageScripts::PreTranslateMessage(MSG *msg)
{
  // While a label is edited, its edit box gets Enter and Escape itself.
  HWND edit = TreeView_GetEditControl(Tree());
  if (edit && msg->hwnd == edit && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
  {
    ::TranslateMessage(msg);
    ::DispatchMessageA(msg);
    // The message has already been dispatched. TRUE keeps the dialog's own key handling away from
    // it, where Enter would press the default button and Escape would cancel the dialog.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL DlgManageScripts::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  // BeginDrag captured the mouse, so during a drag its messages come to the dialog and not to the
  // tree.
  if (_dragged)
  {
    // With the mouse captured the point can lie left of or above the dialog. The casts to short
    // keep the sign: 0xFFFB is -5, not 65531.
    POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    switch (message)
    {
    case WM_MOUSEMOVE: Drag(point); return TRUE;
    case WM_LBUTTONUP: Drop(point); return TRUE;
    // Losing the capture ends the drag without moving anything, and the message still goes on to
    // the base class.
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED: EndDrag(); break;
    default: break;
    }
  }
  // A dialog gets WM_DESTROY before its children are destroyed, so the tree can still be emptied
  // here. This covers closing by Cancel; after OK there is nothing left to clear.
  if (message == WM_DESTROY)
    Clear();
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void DlgManageScripts::OnBrowse()
{
  std::string current = ItemText(_hWnd, IDC_SCRIPTS_FILE);
  CFileDialog dialog(true, nullptr, current.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     GStringRes.Get(int32_t(IdsScriptFilter)), this);
  if (dialog.DoModal() != IDOK)
    return;
  CString path = dialog.GetPathName();
  ::SetDlgItemTextA(_hWnd, IDC_SCRIPTS_FILE, static_cast<const char *>(path));
  HWND edit = ::GetDlgItem(_hWnd, IDC_SCRIPTS_FILE);
  // Puts the caret behind the last character with nothing selected.
  int end = ::GetWindowTextLengthA(edit);
  ::SendMessageA(edit, EM_SETSEL, WPARAM(end), LPARAM(end));
  EnableCommands();
}

void DlgManageScripts::OnAddAsNew()
{
  // Starts from a blank record, so nothing of the selected item is carried over except what the
  // form shows.
  ScriptMenuItem record = ReadForm(ScriptMenuItem{});
  HTREEITEM selected = TreeView_GetSelection(Tree());
  HTREEITEM parent = selected ? TreeView_GetParent(Tree(), selected) : nullptr;
  std::string label = record.path.empty() ? "-" : FileTitle(record.path);
  record.name = label;
  // The new item follows the selected one within the same folder. A root item has a null parent,
  // which is turned into TVI_ROOT; with no selection the item goes last at the root.
  HTREEITEM item = Insert(label.c_str(), parent ? parent : TVI_ROOT, selected ? selected : TVI_LAST, &record);
  TreeView_SelectItem(Tree(), item);
  // A script's label opens for editing at once, with the file title as the suggestion; a record
  // without a path keeps its "-".
  if (!record.path.empty())
  {
    ::SetFocus(Tree());
    TreeView_EditLabel(Tree(), item);
  }
  ::SetDlgItemTextA(_hWnd, IDC_SCRIPTS_FILE, "");
  EnableCommands();
}

void DlgManageScripts::OnSave()
{
  ScriptMenuItem *record = RecordOf(TreeView_GetSelection(Tree()));
  // Overwrites the record in place, so the pointer held by the tree item stays good. The name
  // comes from the record itself, so the label doesn't change.
  if (record)
    *record = ReadForm(*record);
}

void DlgManageScripts::OnEditItem()
{
  const ScriptMenuItem *record = RecordOf(TreeView_GetSelection(Tree()));
  // A folder has no record and leaves the form as it was.
  if (record)
    LoadForm(*record);
  EnableCommands();
}

void DlgManageScripts::OnDelete()
{
  // The records stay with the dialog until it closes; only the items go.
  HTREEITEM selected = TreeView_GetSelection(Tree());
  // Deleting a folder takes everything below it as well.
  if (selected)
    TreeView_DeleteItem(Tree(), selected);
  EnableCommands();
}

void DlgManageScripts::OnNewFolder()
{
  HTREEITEM selected = TreeView_GetSelection(Tree());
  HTREEITEM parent = selected ? TreeView_GetParent(Tree(), selected) : nullptr;
  // The folder is placed beside the selected item, not inside it, even when that item is a folder.
  // It starts unnamed and opens for editing below.
  HTREEITEM item = Insert("", parent ? parent : TVI_ROOT, selected ? selected : TVI_LAST, nullptr);
  TreeView_SelectItem(Tree(), item);
  ::SetFocus(Tree());
  TreeView_EditLabel(Tree(), item);
}

void DlgManageScripts::OnAddFolder()
{
  const char *chosen = BrowseForFolder(this);
  if (!chosen || !*chosen)
    return;
  std::string folder = chosen;
  // A drive root is given as "C:\"; without the last backslash the joined pattern reads
  // "C:\*.qzvxs" and not "C:\\*.qzvxs".
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((folder + "\\*.qzvxs").c_str(), &found);
  // The search comes before the tree is touched, so a folder with no match adds no empty entry.
  if (search == INVALID_HANDLE_VALUE)
    return;
  size_t slash = folder.rfind('\\');
  // The tree folder takes the last part of the path: "C:\tools\clean" gives "clean".
  std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  HTREEITEM parent = Insert(name.c_str(), TVI_ROOT, TVI_LAST, nullptr);
  do
  {
    // In a do loop, continue goes on to the condition, so the next file is still fetched.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      continue;
    // Every script found gets the settings now on the form; only the path and name are its own.
    ScriptMenuItem record = ReadForm(ScriptMenuItem{});
    record.path = folder + "\\" + found.cFileName;
    record.name = FileTitle(record.path);
    Insert(record.name.c_str(), parent, TVI_LAST, &record);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

void DlgManageScripts::OnEditScript()
{
  const ScriptMenuItem *record = RecordOf(TreeView_GetSelection(Tree()));
  if (!record || record->path.empty())
    return;
  std::string editor = GOptions ? GOptions->GetString(OptScriptEditor) : "";
  if (editor.empty())
  {
    MessageBox(GStringRes.Get(int32_t(IdsNoScriptEditor)), nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  // The guard is told of the path before the editor starts, and the editor is started whatever it
  // answers.
  if (IROCheck *guard = theApp.GetReadOnlyGuard())
    guard->Check(record->path.c_str(), 1);
  // Kept in a string of its own because CreateProcessA takes a writable buffer.
  std::string commandLine = ScriptMenu::EditCommandLine(editor, record->path);
  Pathname script(record->path.c_str());
  // The editor starts in the script's folder. If the path has none, null is passed and it inherits
  // the present directory.
  std::string folder = script.GetDirectory() ? script.GetDirectory() : "";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process))
  {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
}

void DlgManageScripts::OnAboutScript()
{
  const ScriptMenuItem *record = RecordOf(TreeView_GetSelection(Tree()));
  if (!record)
    return;
  // Binary mode keeps line ends as they are in the file. A file that can't be opened, such as an
  // empty path, shows nothing.
  std::ifstream file(record->path, std::ios::binary);
  if (!file)
    return;
  std::ostringstream text;
  text << file.rdbuf();
  std::optional<std::string> description = ScriptMenu::Description(text.str());
  std::string title = ScriptMenu::DescriptionTitle(record->path);
  MessageBox(description ? description->c_str() : GStringRes.Get(int32_t(IdsNoDescription)), title.c_str(),
             MB_OK | MB_ICONINFORMATION);
}

void DlgManageScripts::OnScriptOptions()
{
  const ScriptMenuItem *record = RecordOf(TreeView_GetSelection(Tree()));
  // The callback is optional; it gets the script's path, its own context and this dialog as the
  // window to open over.
  if (record && _optionsCallback)
    _optionsCallback(record->path.c_str(), _optionsContext, _hWnd);
}

void DlgManageScripts::BeginDrag(HTREEITEM item)
{
  // A non-null _dragged is also the sign for OnWndMsg that a drag is running. The capture brings
  // in the moves and the button release even outside the dialog.
  _dragged = item;
  ::SetCapture(_hWnd);
}

void DlgManageScripts::Drag(POINT client)
{
  HWND tree = Tree();
  TVHITTESTINFO hit = {};
  // The point is in the dialog's coordinates and the hit test wants the tree's, hence the mapping.
  hit.pt = client;
  ::MapWindowPoints(_hWnd, tree, &hit.pt, 1);
  HTREEITEM target = TreeView_HitTest(tree, &hit);
  // TRUE draws the mark below the item under the mouse.
  TreeView_SetInsertMark(tree, target, TRUE);
}

void DlgManageScripts::Drop(POINT client)
{
  HWND tree = Tree();
  TVHITTESTINFO hit = {};
  hit.pt = client;
  ::MapWindowPoints(_hWnd, tree, &hit.pt, 1);
  HTREEITEM target = TreeView_HitTest(tree, &hit);
  // Copied first, because EndDrag sets _dragged to null. The drag ends before the tree changes, so
  // the mark and the capture are gone by then.
  HTREEITEM dragged = _dragged;
  EndDrag();
  TreeOfControl view(tree);
  bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // ScriptMenu makes the choice through the adapter; this method only carries it out. None leaves
  // the tree as it is.
  ScriptMenu::DropPlace place = ScriptMenu::ChooseDrop(view, IScriptTree::Item(dragged), IScriptTree::Item(target), ctrl);
  if (place.kind == ScriptMenu::DropPlace::None)
    return;
  HTREEITEM parent = place.parent ? HTREEITEM(place.parent) : TVI_ROOT;
  // As first child the item goes to the top of the parent; otherwise it goes right behind the
  // named sibling.
  HTREEITEM after = place.kind == ScriptMenu::DropPlace::FirstChild ? TVI_FIRST : HTREEITEM(place.after);
  HTREEITEM moved = MoveSubtree(dragged, parent, after);
  // The move gives the item a new handle, so the one that was dragged can't be used any more.
  TreeView_SelectItem(tree, moved);
}

void DlgManageScripts::EndDrag()
{
  if (!_dragged)
    return;
  // Cleared before the capture is released: the release sends WM_CAPTURECHANGED, which would
  // otherwise call this method again.
  _dragged = nullptr;
  ClearInsertMark(Tree());
  ::InvalidateRect(Tree(), nullptr, TRUE);
  // When another window has already taken the capture, releasing it here would take it away from
  // that window.
  if (::GetCapture() == _hWnd)
    ::ReleaseCapture();
}

// Moves a branch by copying it and deleting the original, and returns the copy's handle. The new
// parent must lie outside the branch, or the final deletion would take the copies too.
HTREEITEM DlgManageScripts::MoveSubtree(HTREEITEM item, HTREEITEM parent, HTREEITEM after)
{
  HWND tree = Tree();
  TreeOfControl view(tree);
  // Items are copied parent first, each child as the last of its new parent in order;
  // a stack of pending (old item, new parent) pairs keeps any depth off the call stack.
  auto copy = [&](HTREEITEM old, HTREEITEM newParent, HTREEITEM newAfter) {
    TVITEMA tv = {};
    tv.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    tv.stateMask = TVIS_EXPANDED;
    tv.hItem = old;
    ::SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&tv));
    std::string label = view.Label(IScriptTree::Item(old));
    TVINSERTSTRUCTA insert = {};
    insert.hParent = newParent;
    insert.hInsertAfter = newAfter;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = label.data();
    // The copy takes over the record's pointer, so no record is duplicated and edits made before
    // the move survive.
    insert.item.lParam = tv.lParam;
    insert.item.iImage = tv.iImage;
    insert.item.iSelectedImage = tv.iSelectedImage;
    return HTREEITEM(::SendMessageA(tree, TVM_INSERTITEMA, 0, LPARAM(&insert)));
  };
  HTREEITEM moved = copy(item, parent, after);
  std::vector<std::pair<HTREEITEM, HTREEITEM>> pending;
  auto pushChildren = [&](HTREEITEM old, HTREEITEM newParent) {
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = TreeView_GetChild(tree, old); child; child = TreeView_GetNextSibling(tree, child))
      children.push_back(child);
    // Pushed in reverse so that the first child is popped first. Children 1, 2, 3 go on as 3, 2, 1
    // and come off as 1, 2, 3, and inserting each one last keeps that order.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.emplace_back(*it, newParent);
  };
  pushChildren(item, moved);
  while (!pending.empty())
  {
    // The pair is copied out here, so it may be popped before it is used.
    auto [old, newParent] = pending.back();
    pending.pop_back();
    HTREEITEM made = copy(old, newParent, TVI_LAST);
    pushChildren(old, made);
  }
  // Done last, since the labels and children are read from the old branch until here. Deleting an
  // item leaves its record alone, so the copies' pointers stay good.
  TreeView_DeleteItem(tree, item);
  return moved;
}
