// The surface-data import dialog.
#include "shell/bars/dlgSda.hpp"

#include "formats/motionCommon.hpp"
#include "model/objectData.hpp"

#include "shell/app/dialogUtil.hpp"
#include "shell/res/resource.h"
#include "shell/tools/createPrimDlg.hpp"

#include "classlib/dataExchange.hpp"
#include "classlib/resources.hpp"
#include "base/Strings/stringRes.hpp"

#include <climits>

namespace
{
// Column 0's heading: "Named Selections".
constexpr int32_t NamedSelectionsTextId = 141;
// The Edit menu's "&New Face", greyed with the Create menu's items that make no marker.
constexpr UINT NewFaceCommand = 32941;
constexpr int LetterColumnWidth = 50;
const char *const ScaleEntries[] = {"1:1000", "1:100", "1:10", "1:1", "10:1", "100:1", "1000:1"};
const char *const OnlyThreeOrFour =
    "You can select only 3 or 4 vertices\n\nWhen you select 3 vertices, simple face will be created\n"
    "When you select 4 verticles, simple shape will be created";
} // namespace

VX_MESSAGES(CImportSDADlg, CDialog,
  Msg::Command(IDC_SDA_SINGLE, &CImportSDADlg::OnObjectKind),
  Msg::Command(IDC_SDA_BOXES, &CImportSDADlg::OnObjectKind),
  Msg::Command(IDC_SDA_OTHER, &CImportSDADlg::OnObjectKind),
  Msg::Command(IDC_SDA_SELECT, &CImportSDADlg::OnSelectPrimitive),
  Msg::Command(IDC_SDA_NEW_PRIMITIVE, &CImportSDADlg::OnNewPrimitive),
  Msg::Command(IDC_SDA_DELETE_PRIMITIVE, &CImportSDADlg::OnDeletePrimitive),
  Msg::Notify(LVN_ENDLABELEDITA, IDC_SDA_OBJECTS, &CImportSDADlg::OnEndLabelEdit))

CImportSDADlg::CImportSDADlg(CWnd *parent) : CDialog(TemplateId, parent) {}

// The file is read once into text, and both the header check and the import work on that buffer.
// The dialog runs between them and only changes _options, so Cancel returns before the level is
// touched.
bool CImportSDADlg::Import(ObjectData &level, const char *path)
{
  std::string text;
  // An unreadable file counts as -1 and takes the same refusal path as a header error; only 0 lets
  // the dialog open.
  int32_t result = Motion::ReadWholeFile(path, text) ? ReadSdaHeader(text.data(), text.size(), _header) : -1;
  if (result != 0)
  {
    ShowMessageBox(SdaErrorText(result), MB_OK | MB_ICONWARNING);
    return false;
  }
  // Must be set before DoModal, since OnInitDialog fills the list from the names. Letters get one
  // empty string per object, so a list row indexes both vectors.
  _options.names = _header.objects;
  _options.letters.assign(_header.objects.size(), std::string());
  if (DoModal() != IDOK)
    return false;
  // "Other" after a "Boxes" import makes that box until another primitive is chosen.
  if (_options.kind == SdaImportOptions::Boxes)
    _options.primitive = Motion::JointBox(_options.boxSize);
  // What the import has to report reaches the user through report.warning; the return value true
  // means that the dialog was accepted and the import was run.
  SdaImportReport report;
  (void)ImportSDA(level, text.data(), text.size(), _options, &report);
  if (!report.warning.empty())
    ShowMessageBox(report.warning.c_str(), MB_OK | MB_ICONWARNING);
  return true;
}

void CImportSDADlg::DoDataExchange(CDataExchange *dx)
{
  static const int floats[] = {IDC_SDA_SIZE, 0};
  // Must come before the size is parsed, and only when reading from the controls. The array is
  // passed without a length, so 0 ends it.
  if (dx->_save) ReplaceDecimalComma(this, floats);
  DDX_Text(dx, IDC_SDA_MIN, _min);
  DDV_MinMaxInt(dx, _min, 0, INT_MAX);
  DDX_Text(dx, IDC_SDA_MAX, _max);
  DDV_MinMaxInt(dx, _max, 0, INT_MAX);
  DDX_Radio(dx, IDC_SDA_SINGLE, _kind);
  DDX_Text(dx, IDC_SDA_SIZE, _size);
  // The box primitive's own limits.
  DDV_MinMaxFloat(dx, _size, 0.0, double(PrimitiveParams::MaxSize));
  DDX_CBString(dx, IDC_SDA_SCALE, _scale);
}

BOOL CImportSDADlg::OnInitDialog()
{
  // The options are unsigned but the edit fields work on int, so larger values are capped:
  // 4294967295 is shown as 2147483647.
  _min = int(std::min<uint32_t>(_options.minField, INT_MAX));
  _max = int(std::min<uint32_t>(_options.maxField, INT_MAX));
  _kind = int(_options.kind);
  _size = _options.boxSize;
  _scale = _options.masterScale.c_str();
  // The entries go in before the base initialisation, so the combo box already has its list when
  // the scale is put into it.
  for (const char *entry : ScaleEntries)
    ::SendDlgItemMessageA(_hWnd, IDC_SDA_SCALE, CB_ADDSTRING, 0, LPARAM(entry));
  CDialog::OnInitDialog();
  _list.SubclassDlgItem(IDC_SDA_OBJECTS, this);
  RECT client;
  ::GetClientRect(_list._hWnd, &client);
  // Leaves room for a vertical scroll bar, so that one appearing does not force a horizontal one.
  // With a client width of 300, a scroll bar of 17 and a border of 1, the name column gets 300 -
  // 17 - 1 - 50 = 232.
  const int width = client.right - ::GetSystemMetrics(SM_CXVSCROLL) - ::GetSystemMetrics(SM_CXBORDER) - LetterColumnWidth;
  _list.InsertColumn(0, GStringRes.Get(NamedSelectionsTextId), width);
  _list.InsertColumn(1, "", LetterColumnWidth);
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // Row i stands for names[i] and letters[i]. The label edit and the letter buttons rely on this,
  // so the rows must not be sorted or removed.
  for (size_t i = 0; i < _options.names.size(); ++i) _list.InsertItem(int(i), _options.names[i].c_str());
  // The letters were emptied for this file, so the sequence starts over although the dialog object
  // lives on.
  _nextLetter = 'A';
  UpdateControls();
  return TRUE;
}

void CImportSDADlg::UpdateControls()
{
  // Asks the buttons themselves, because _kind only changes when data is exchanged and would lag
  // behind a click.
  auto checked = [this](int id) { return ::IsDlgButtonChecked(_hWnd, id) == BST_CHECKED; };
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_SDA_SIZE), checked(IDC_SDA_BOXES));
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_SDA_SELECT), checked(IDC_SDA_OTHER));
}

void CImportSDADlg::OnObjectKind() { UpdateControls(); }

void CImportSDADlg::OnSelectPrimitive()
{
  // A private copy of the main menu is loaded, so the greying and the check mark below do not show
  // in the frame's own menu.
  HMENU main = ::LoadMenuA(GetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  if (!main)
    return;
  HMENU create = nullptr;
  for (int i = 0, n = ::GetMenuItemCount(main); i < n && !create; ++i)
  {
    HMENU popup = ::GetSubMenu(main, i);
    // The popup is recognised by holding the plane command, not by its position; GetMenuState
    // gives -1 where the command is absent.
    if (popup && ::GetMenuState(popup, ID_PRIMITIVE_PLANE, MF_BYCOMMAND) != UINT(-1))
      create = popup;
  }
  UINT chosen = 0;
  if (create)
  {
    for (UINT id : {NewFaceCommand, UINT(ID_CREATE_PROXY), UINT(ID_SHAPE_EXTRUDE), UINT(ID_SHAPE_SHAPE)})
      ::EnableMenuItem(create, id, MF_BYCOMMAND | MF_GRAYED);
    if (_primitiveCommand)
      ::CheckMenuItem(create, _primitiveCommand, MF_BYCOMMAND | MF_CHECKED);
    POINT cursor;
    ::GetCursorPos(&cursor);
    // The chosen command comes back as the return value instead of being sent to the dialog; 0
    // means that the menu was dismissed, which keeps the earlier choice.
    chosen = UINT(::TrackPopupMenu(create, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_LEFTBUTTON, cursor.x,
                                   cursor.y, 0, _hWnd, nullptr));
  }
  ::DestroyMenu(main);
  if (!chosen)
    return;
  // A command with kind 0 stands for no primitive: it clears the check mark and resets the
  // parameters without opening the parameter dialog.
  const int32_t kind = PrimitiveKindOfCommand(chosen);
  _primitiveCommand = kind ? chosen : 0;
  if (!kind)
  {
    _options.primitive = PrimitiveParams();
    return;
  }
  CCreatePrimDlg dialog(UINT(kind), this);
  // The parameters start from those used last, but the kind must follow the menu choice, so it is
  // overwritten afterwards.
  dialog._params = _options.primitive;
  dialog._params.kind = kind;
  // The parameters are taken whatever the dialog answers.
  (void)dialog.DoModal();
  _options.primitive = dialog._params;
}

std::vector<int32_t> CImportSDADlg::SelectedRows() const
{
  std::vector<int32_t> rows;
  // Starting at -1 includes row 0, and each search continues after the row found, so the rows come
  // out in ascending order.
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

void CImportSDADlg::ShowLetters()
{
  for (size_t i = 0; i < _options.letters.size(); ++i) _list.SetItemText(int(i), 1, _options.letters[i].c_str());
}

void CImportSDADlg::OnNewPrimitive()
{
  const std::vector<int32_t> selected = SelectedRows();
  if (!SdaAddPrimitiveLetter(_options.letters, selected, _nextLetter))
    return;
  ShowLetters();
  // The count is checked only after the letters are shown. With five rows selected, the letters
  // appear, the message comes up, and then the letters of the selected rows are deleted.
  if (selected.size() != 3 && selected.size() != 4)
  {
    ShowMessageBox(OnlyThreeOrFour, MB_OK | MB_ICONWARNING, nullptr, _hWnd);
    OnDeletePrimitive();
  }
}

void CImportSDADlg::OnDeletePrimitive()
{
  SdaDeletePrimitiveLetter(_options.letters, SelectedRows());
  ShowLetters();
}

void CImportSDADlg::OnEndLabelEdit(NMHDR *header, LRESULT *result)
{
  // TRUE makes the list keep the edited label. The text pointer is null when editing was
  // cancelled, and then the stored name stays as it was.
  const auto *edit = reinterpret_cast<const NMLVDISPINFOA *>(header);
  *result = TRUE;
  if (edit->item.pszText && edit->item.iItem >= 0 && size_t(edit->item.iItem) < _options.names.size())
    _options.names[size_t(edit->item.iItem)] = edit->item.pszText;
}

void CImportSDADlg::OnOK()
{
  // A field that fails its range check keeps the dialog open, with _options still unchanged.
  if (!UpdateData(TRUE))
    return;
  _options.minField = uint32_t(_min);
  _options.maxField = uint32_t(_max);
  // A radio group with nothing checked gives -1, which is taken as the first kind.
  _options.kind = SdaImportOptions::Kind(_kind < 0 ? 0 : _kind);
  _options.boxSize = _size;
  _options.masterScale = static_cast<const char *>(_scale);
  CDialog::OnOK();
}
