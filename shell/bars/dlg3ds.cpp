// The 3D Studio import and export dialogs.
#include "shell/bars/dlg3ds.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/bars/lodDialogs.hpp"
#include "formats/pathText.hpp"
#include "model/resolutionNames.hpp"
#include "classlib/commonDialogs.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/resources.hpp"

#include <climits>
#include <string>

// The button and a double click both end in OnSetLod. The item change notice serves two purposes:
// the button's state and the spreading of a check mark over the selected rows.
VX_MESSAGES(CImport3DSDlg, CDialog,
  Msg::Command(IDC_IMPORT3DS_SET_LOD, &CImport3DSDlg::OnSetLod),
  Msg::Notify(NM_DBLCLK, IDC_IMPORT3DS_NODES, &CImport3DSDlg::OnNodeDoubleClick),
  Msg::Notify(LVN_ITEMCHANGED, IDC_IMPORT3DS_NODES, &CImport3DSDlg::OnNodeChanged),
  Msg::Command(IDC_IMPORT3DS_CONVERT, &CImport3DSDlg::OnConvertChanged),
  Msg::Control(EN_CHANGE, IDC_IMPORT3DS_PREFIX, &CImport3DSDlg::OnPrefixChanged))

namespace
{
// Takes a drive with a slash after it ("C:\tex") or two leading slashes as full. "C:tex" and
// "\tex" are not, so AbsoluteFolder joins them to the root.
bool IsFullPath(const std::string &path)
{
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'));
}

std::string DialogText(HWND dialog, int id)
{
  // The zeroed buffer reads as an empty text if the call fills nothing; a longer text is cut to
  // MAX_PATH - 1 characters.
  char text[MAX_PATH] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
} // namespace

// Only the folder part of the prefix counts here; whatever follows its last separator belongs to
// the texture names.
std::string Import3dsTextureOptions::FolderForPrefix() const
{
  return PathText::Join(root, PathText::FolderOf(prefix));
}

std::string Import3dsTextureOptions::AbsoluteFolder() const
{
  // An empty folder stays empty and does not turn into the root.
  return folder.empty() || IsFullPath(folder) ? folder : PathText::Join(root, folder);
}

// Copies the options into the fields that the controls exchange with. The options and texture
// settings are written back only by OnOK, while OnSetLod writes resolutions straight into the
// scene's nodes.
CImport3DSDlg::CImport3DSDlg(C3dsScene &scene, Import3dsOptions &options, Import3dsTextureOptions &textures,
                             CWnd *parent)
  : CDialog(TemplateId, parent), _scene(scene), _options(options), _textures(textures)
{
  _first = int(options.firstFrame);
  _last = int(options.lastFrame);
  _firstOnly = options.onlyFirstFrame;
  _numerator = int(options.scaleNumerator);
  _denominator = int(options.scaleDenominator);
  _noMerge = options.noMerge;
  _noSquarize = options.noSquarize;
}

void CImport3DSDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Text(dx, IDC_IMPORT3DS_FIRST, _first);
  DDX_Text(dx, IDC_IMPORT3DS_LAST, _last);
  DDX_Check(dx, IDC_IMPORT3DS_FIRST_ONLY, _firstOnly);
  DDX_Text(dx, IDC_IMPORT3DS_NUMERATOR, _numerator);
  // Each range check follows its own field's exchange, so a failure is reported against that
  // field. The limits also keep the numbers valid for the unsigned options that OnOK writes.
  DDV_MinMaxInt(dx, _numerator, 0, INT_MAX);
  // A scale over nothing would put every point at infinity.
  DDX_Text(dx, IDC_IMPORT3DS_DENOMINATOR, _denominator);
  DDV_MinMaxInt(dx, _denominator, 1, INT_MAX);
  DDX_Check(dx, IDC_IMPORT3DS_NO_MERGE, _noMerge);
  DDX_Check(dx, IDC_IMPORT3DS_NO_SQUARIZE, _noSquarize);
}

// Fills the list with one row per node in the scene's order. The other methods use a row's index
// as its node's index, so the list must not be sorted or have rows removed.
BOOL CImport3DSDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _list.SubclassDlgItem(IDC_IMPORT3DS_NODES, this);
  _list.InsertColumn(0, "Create selection", 130);
  _list.InsertColumn(1, "Lod", 130, LVCFMT_CENTER);
  // The check boxes are switched on before the rows go in, so that the state pictures exist when
  // the rows are given theirs.
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  // Inserting and checking rows raises item change notices; the flag keeps OnNodeChanged from
  // taking them for the user's clicks.
  _spreading = true;
  for (size_t i = 0; i < _scene.Nodes().size(); ++i)
  {
    const C3dsNode &node = _scene.Nodes()[i];
    int row = _list.InsertItem(int(i), node.name.c_str());
    // A list view's check box is its state picture: 1 is unchecked, 2 is checked. OnOK reads it
    // back the same way.
    _list.SetItemState(row, INDEXTOSTATEIMAGEMASK(node.createSelection ? 2 : 1), LVIS_STATEIMAGEMASK);
    ShowLod(row);
  }
  _spreading = false;
  ::SetDlgItemTextA(_hWnd, IDC_IMPORT3DS_SEGMENT, _scene.SegmentText().c_str());
  ::CheckDlgButton(_hWnd, IDC_IMPORT3DS_CONVERT, _textures.convert ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_IMPORT3DS_FROM_MATERIAL, _textures.nameFromMaterial ? BST_CHECKED : BST_UNCHECKED);
  // Setting the prefix fills the path from it.
  ::SetDlgItemTextA(_hWnd, IDC_IMPORT3DS_PREFIX, _textures.prefix.c_str());
  // Called directly, so the path is filled without depending on the edit's own change notice.
  OnPrefixChanged();
  // Brings the prefix and path fields in line with the check box set above, since setting it from
  // code sends no click.
  OnConvertChanged();
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_IMPORT3DS_SET_LOD), FALSE);
  return TRUE;
}

void CImport3DSDlg::OnConvertChanged()
{
  const BOOL convert = ::IsDlgButtonChecked(_hWnd, IDC_IMPORT3DS_CONVERT) == BST_CHECKED;
  for (int id : {IDC_IMPORT3DS_PREFIX, IDC_IMPORT3DS_PATH})
    ::EnableWindow(::GetDlgItem(_hWnd, id), convert);
}

// Shows the folder that the typed prefix leads to. Each change of the prefix replaces the text of
// the path field, even one typed by hand.
void CImport3DSDlg::OnPrefixChanged()
{
  // The prefix is tried on a copy, so _textures keeps its own until OnOK.
  Import3dsTextureOptions shown = _textures;
  shown.prefix = DialogText(_hWnd, IDC_IMPORT3DS_PREFIX);
  ::SetDlgItemTextA(_hWnd, IDC_IMPORT3DS_PATH, shown.FolderForPrefix().c_str());
}

void CImport3DSDlg::ShowLod(int row)
{
  _list.SetItemText(row, 1, LODResolToName(_scene.Nodes()[size_t(row)].resolution));
}

// Gives one resolution to all selected nodes. The dialog starts with that of the first selected
// row, even when the others differ.
void CImport3DSDlg::OnSetLod()
{
  int first = _list.GetNextItem(-1, LVNI_SELECTED);
  if (first < 0)
    return;
  CLodConfig dialog(this);
  dialog._resolution = _scene.Nodes()[size_t(first)].resolution;
  if (dialog.DoModal() != IDOK)
    return;
  for (int row = first; row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
  {
    _scene.Nodes()[size_t(row)].resolution = dialog._resolution;
    ShowLod(row);
  }
}

void CImport3DSDlg::OnNodeDoubleClick(NMHDR *, LRESULT *result)
{
  *result = 0;
  OnSetLod();
}

void CImport3DSDlg::OnNodeChanged(NMHDR *header, LRESULT *result)
{
  *result = 0;
  // For this notice the header is the first member of an NMLISTVIEW, which makes the cast valid.
  const auto *change = reinterpret_cast<const NMLISTVIEW *>(header);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_IMPORT3DS_SET_LOD), _list.GetSelectedCount() > 0);
  const UINT checkNow = change->uNewState & LVIS_STATEIMAGEMASK;
  // A check mark spreads only when the user changed it, on a row that is itself selected, with at
  // least two rows selected. The state bits are compared because the same notice also comes for
  // changes of focus and selection.
  if (_spreading || !(change->uChanged & LVIF_STATE) || checkNow == (change->uOldState & LVIS_STATEIMAGEMASK) ||
      change->iItem < 0 || !(_list.GetItemState(change->iItem, LVIS_SELECTED) & LVIS_SELECTED) ||
      _list.GetSelectedCount() < 2)
    return;
  // Setting the other rows raises this notice again for each of them; the flag stops those calls
  // above.
  _spreading = true;
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    _list.SetItemState(row, checkNow, LVIS_STATEIMAGEMASK);
  _spreading = false;
}

// Checks everything first and stores afterwards, so a refused value or range leaves the options,
// the texture settings and the check marks in the scene unchanged and the dialog open.
void CImport3DSDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  // 64-bit copies let the signed fields be compared with the segment's ends without sign or
  // overflow trouble.
  int64_t first = _first, last = _last;
  // With only the first frame wanted, the typed range is not tested; the segment's first frame
  // stands in for both ends.
  if (_firstOnly)
    first = last = _scene.SegmentFirst();
  // The range must lie within the segment and run forwards: for a segment of 0 to 100, both 20 to
  // 10 and 0 to 101 are refused.
  if (first < int64_t(_scene.SegmentFirst()) || first > last || last > int64_t(_scene.SegmentLast()))
  {
    ShowMessageBox("Frame range is invalid.", MB_OK | MB_ICONWARNING, nullptr, _hWnd);
    return;
  }
  // The state picture's number sits in bits 12 to 15, so a checked row holds 0x2000 and the shift
  // gives 2.
  for (int row = 0; row < _list.GetItemCount() && size_t(row) < _scene.Nodes().size(); ++row)
    _scene.Nodes()[size_t(row)].createSelection = (_list.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == 2;
  _options.firstFrame = _first;
  _options.lastFrame = _last;
  _options.onlyFirstFrame = _firstOnly != 0;
  _options.scaleNumerator = uint32_t(_numerator);
  _options.scaleDenominator = uint32_t(_denominator);
  _options.noMerge = _noMerge != 0;
  _options.noSquarize = _noSquarize != 0;
  _textures.convert = ::IsDlgButtonChecked(_hWnd, IDC_IMPORT3DS_CONVERT) == BST_CHECKED;
  _textures.nameFromMaterial = ::IsDlgButtonChecked(_hWnd, IDC_IMPORT3DS_FROM_MATERIAL) == BST_CHECKED;
  _textures.prefix = DialogText(_hWnd, IDC_IMPORT3DS_PREFIX);
  // Stored as the field shows it, possibly relative to the root; AbsoluteFolder resolves it.
  _textures.folder = DialogText(_hWnd, IDC_IMPORT3DS_PATH);
  CDialog::OnOK();
}

// Besides the two buttons, the dialog handles a message that it posts to itself at the end of
// OnInitDialog.
VX_MESSAGES(CImport3dsTexConvDlg, CDialog,
  Msg::Command(IDC_TEXCONV_BROWSE, &CImport3dsTexConvDlg::OnBrowsePath),
  Msg::Command(IDC_TEXCONV_FORCE, &CImport3dsTexConvDlg::OnForceConvert),
  Msg::Message(CImport3dsTexConvDlg::MsgStartConverting, &CImport3dsTexConvDlg::OnStartConverting))

CImport3dsTexConvDlg::CImport3dsTexConvDlg(C3dsTextureConversion &conversion, ITextureConversion *converter,
                                           CWnd *parent)
  : CDialog(TemplateId, parent), _conversion(conversion), _converter(converter)
{
}

BOOL CImport3dsTexConvDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _list.SubclassDlgItem(IDC_TEXCONV_LIST, this);
  _list.InsertColumn(0, "Source material", 150);
  _list.InsertColumn(1, "Target texture", 150);
  _list.InsertColumn(2, "Note", 200);
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // The state pictures are the bars' own: a list view that does not share its image list
  // destroys it with itself, and the LOD and selection lists would lose every picture.
  ::SetWindowLongPtrA(_list._hWnd, GWL_STYLE, ::GetWindowLongPtrA(_list._hWnd, GWL_STYLE) | LVS_SHAREIMAGELISTS);
  _list.SetImageList(GBarImages);
  const std::vector<C3dsTexEntry> &entries = _conversion.Entries();
  // Row i shows entry i; ShowRow and the selected rows passed to the conversion rely on that.
  for (size_t i = 0; i < entries.size(); ++i)
  {
    int row = _list.InsertItem(int(i), entries[i].material.c_str(), 0);
    _list.SetItemText(row, 1, entries[i].target.c_str());
    ShowRow(int32_t(i), false);
  }
  // The conversion starts once the dialog shows, so that its rows follow it.
  PostMessage(MsgStartConverting);
  return TRUE;
}

LRESULT CImport3dsTexConvDlg::OnStartConverting(WPARAM, LPARAM)
{
  ConvertStep();
  return 0;
}

// Updates the picture and the note of one row. While converting is set, it shows the converting
// state in place of the entry's stored one.
void CImport3dsTexConvDlg::ShowRow(int32_t index, bool converting)
{
  const C3dsTexEntry &entry = _conversion.Entries()[size_t(index)];
  const int32_t state = converting ? int32_t(C3dsTexEntry::Converting) : entry.state;
  // A state without a case keeps picture 0, the one a row is inserted with.
  int image = 0;
  switch (state)
  {
  case C3dsTexEntry::Converting: image = FirstStateImage; break;
  case C3dsTexEntry::Done: image = FirstStateImage + 1; break;
  case C3dsTexEntry::Error: image = FirstStateImage + 2; break;
  case C3dsTexEntry::TargetExists: image = FirstStateImage + 3; break;
  default: break;
  }
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  item.iImage = image;
  // Only the picture is in the mask, so the row's text and selection stay as they are.
  _list.SendMessage(LVM_SETITEMA, 0, LPARAM(&item));
  _list.SetItemText(index, 2, converting ? "Converting..." : entry.note.c_str());
  // Draws the row at once, since the conversion keeps the thread busy between rows.
  _list.UpdateWindow();
}

std::vector<int32_t> CImport3dsTexConvDlg::SelectedRows() const
{
  std::vector<int32_t> rows;
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

// Runs one pass of the conversion and shows its progress row by row. The selected rows are passed
// along; with none selected, a pass that finishes everything also closes the dialog.
void CImport3dsTexConvDlg::ConvertStep()
{
  const std::vector<int32_t> selected = SelectedRows();
  // The message loop in the callback would otherwise let a click on a button start a second pass
  // inside this one.
  EnableWindow(FALSE);
  const bool all = _conversion.ConvertStep(selected, _converter, [this](int32_t index, bool converting) {
    ShowRow(index, converting);
    // The rows are drawn while the next one converts.
    MSG message;
    // Empties the thread's queue without waiting, so paint messages get through and the conversion
    // goes on as soon as no message is left.
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  });
  EnableWindow(TRUE);
  // Every material converted, none too: nothing waits for the user.
  if (selected.empty() && all)
    EndDialog(IDOK);
}

void CImport3dsTexConvDlg::OnBrowsePath()
{
  CFolderDialog browse("Browse Path", IDC_TEXCONV_BROWSE, this);
  // The rows are taken after the folder dialog is built but before it is shown, so they are those
  // selected when the button was pressed.
  const std::vector<int32_t> selected = SelectedRows();
  if (browse.DoModal() == IDOK && !browse._folder.IsEmpty())
  {
    _conversion.BrowsePath(selected, browse._folder);
    // All rows are shown again, not only the selected ones, so each matches its entry before the
    // next pass.
    for (size_t i = 0; i < _conversion.Entries().size(); ++i)
      ShowRow(int32_t(i), false);
  }
  ConvertStep();
}

// Marks the selected entries through Force first, so that the pass that follows sees them that
// way.
void CImport3dsTexConvDlg::OnForceConvert()
{
  _conversion.Force(SelectedRows());
  ConvertStep();
}

// The five check boxes and radio buttons that other controls depend on share OnEnabling, which
// works out all the states afresh whichever was clicked.
VX_MESSAGES(C3dsExportDlg, CDialog,
  Msg::Command(IDC_EXPORT3DS_OPTIMIZE, &C3dsExportDlg::OnEnabling),
  Msg::Command(IDC_EXPORT3DS_MATERIALS, &C3dsExportDlg::OnEnabling),
  Msg::Command(IDC_EXPORT3DS_TEXTURES, &C3dsExportDlg::OnEnabling),
  Msg::Command(IDC_EXPORT3DS_SAME_FOLDER, &C3dsExportDlg::OnEnabling),
  Msg::Command(IDC_EXPORT3DS_FOLDER_BELOW, &C3dsExportDlg::OnEnabling),
  Msg::Command(IDC_EXPORT3DS_BROWSE, &C3dsExportDlg::OnBrowse))

C3dsExportDlg::C3dsExportDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

// Copies the options into the exchange fields; ToOptions is its counterpart, so an option added to
// one needs its line in the other.
void C3dsExportDlg::FromOptions()
{
  _materials = _options.createMaterials;
  _textures = _options.exportTextures;
  _place = _options.texturePlace;
  _folder = _options.textureFolder.c_str();
  _smooth = _options.smoothGroups;
  _optimize = _options.optimizeVertices;
  _scale = double(_options.masterScale);
  _nonAlpha = _options.optimizeNonAlpha;
  _special = _options.specialFolder;
  _separate = _options.separateObjects;
}

void C3dsExportDlg::ToOptions()
{
  _options.createMaterials = _materials != 0;
  _options.exportTextures = _textures != 0;
  // A radio group with no button chosen gives -1, which is stored as 0 here, the same folder.
  _options.texturePlace = _place == 1 ? 1 : 0;
  _options.textureFolder = static_cast<const char *>(_folder);
  _options.smoothGroups = _smooth != 0;
  _options.optimizeVertices = _optimize != 0;
  // The conversion drops a fraction: 150.7 is stored as 150. DoDataExchange has limited the value
  // before OnOK gets here.
  _options.masterScale = int64_t(_scale);
  _options.optimizeNonAlpha = _nonAlpha != 0;
  _options.specialFolder = _special != 0;
  _options.separateObjects = _separate != 0;
}

void C3dsExportDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Check(dx, IDC_EXPORT3DS_MATERIALS, _materials);
  DDX_Check(dx, IDC_EXPORT3DS_TEXTURES, _textures);
  // Names the first button of the group; the field holds the chosen button's place in it, 0 for
  // the same folder and 1 for the folder below.
  DDX_Radio(dx, IDC_EXPORT3DS_SAME_FOLDER, _place);
  DDX_Text(dx, IDC_EXPORT3DS_FOLDER, _folder);
  DDX_Check(dx, IDC_EXPORT3DS_SMOOTH, _smooth);
  DDX_Check(dx, IDC_EXPORT3DS_OPTIMIZE, _optimize);
  // The scale is a whole percentage: shown as its plain digits, never in exponent form.
  if (!dx->_save)
    ::SetDlgItemTextA(_hWnd, IDC_EXPORT3DS_SCALE, std::to_string(int64_t(_scale)).c_str());
  else
    DDX_Text(dx, IDC_EXPORT3DS_SCALE, _scale);
  DDV_MinMaxFloat(dx, _scale, 1, 2147483647.0);
  DDX_Check(dx, IDC_EXPORT3DS_NON_ALPHA, _nonAlpha);
  DDX_Check(dx, IDC_EXPORT3DS_SPECIAL, _special);
  DDX_Check(dx, IDC_EXPORT3DS_SEPARATE, _separate);
}

BOOL C3dsExportDlg::OnInitDialog()
{
  // The fields must be filled before the base call, which passes them to the controls, and
  // OnEnabling must come after it because it reads those controls.
  FromOptions();
  CDialog::OnInitDialog();
  OnEnabling();
  return TRUE;
}

// The states form a chain: materials allow textures, textures allow the choice of place, and the
// folder below allows its field and the browse button. With materials off all of these are
// disabled, even if the textures box is still checked.
void C3dsExportDlg::OnEnabling()
{
  auto checked = [this](int id) { return ::IsDlgButtonChecked(_hWnd, id) == BST_CHECKED; };
  auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(_hWnd, id), on); };
  const bool materials = checked(IDC_EXPORT3DS_MATERIALS), textures = materials && checked(IDC_EXPORT3DS_TEXTURES);
  enable(IDC_EXPORT3DS_SMOOTH, checked(IDC_EXPORT3DS_OPTIMIZE));
  enable(IDC_EXPORT3DS_TEXTURES, materials);
  enable(IDC_EXPORT3DS_SAME_FOLDER, textures);
  enable(IDC_EXPORT3DS_FOLDER_BELOW, textures);
  const bool folder = textures && checked(IDC_EXPORT3DS_FOLDER_BELOW);
  enable(IDC_EXPORT3DS_FOLDER, folder);
  enable(IDC_EXPORT3DS_BROWSE, folder);
}

void C3dsExportDlg::OnBrowse()
{
  // Brings the typed folder into _folder, so that browsing starts from what the field shows.
  UpdateData(TRUE);
  CFolderDialog browse("Select folder for texture files:", IDD_EXPORT_3DS, this);
  browse._folder = _folder;
  if (browse.DoModal() == IDOK && !browse._folder.IsEmpty())
  {
    // Only the folder's own control is written back, which leaves the other controls as the user
    // set them.
    _folder = browse._folder;
    ::SetDlgItemTextA(_hWnd, IDC_EXPORT3DS_FOLDER, _folder);
  }
}

void C3dsExportDlg::OnOK()
{
  // A value that fails its check keeps the dialog open, with _options unchanged.
  if (!UpdateData(TRUE))
    return;
  ToOptions();
  CDialog::OnOK();
}
