// The vertex properties dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/objectData.hpp"

#include "shell/tools/propCommands.hpp"
#include "shell/tools/vertexPropDlg.hpp"

#include "document/doc/docIds.h"
#include "shell/app/dialogUtil.hpp"
#include "shell/frame/mainFrame.hpp"

// Lists the level's selected points and edits the properties of the chosen ones through one set of
// fields. When the choice changes, MergeChosen merges the values of the chosen points into the
// fields. In the other direction ReadFields and BuildVertexMask turn the fields into a value and a
// mask, with which OnFilter chooses the matching lines and ApplyFields builds a command. The item
// data ties each line to its point index.
VX_MESSAGES(CVertexProp, CDialog,
  Msg::Control(LBN_SELCHANGE, IDC_VERTPROP_LIST, &CVertexProp::OnSelectionChange),
  Msg::Command(IDC_VERTPROP_SELECT_ALL, &CVertexProp::OnSelectAll),
  Msg::Command(IDC_VERTPROP_FILTER, &CVertexProp::OnFilter),
  Msg::Command(IDC_VERTPROP_MAKE_SELECTION, &CVertexProp::OnMakeSelection),
  Msg::Command(IDC_VERTPROP_APPLY, &CVertexProp::OnApply))

namespace
{
constexpr const char *ActionName = "Vertex Properties";

std::string DlgText(HWND dialog, int id)
{
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Button ids go in steps of ten per group: group 2, choice 3 is IDC_VERTPROP_GROUP0 + 23. An
// eleventh choice would run into the next group's ids.
int GroupButton(int group, int choice) { return IDC_VERTPROP_GROUP0 + 10 * group + choice; }
} // namespace

CVertexProp::CVertexProp(ObjectData &level, CWnd *parent) : CDialog(TemplateId, parent), _level(level) {}

BOOL CVertexProp::OnInitDialog()
{
  CDialog::OnInitDialog();
  FillList();
  return TRUE;
}

void CVertexProp::FillList()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_VERTPROP_LIST);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const Selection &selection = *_level.GetSelection();
  for (int32_t i = 0; i < _level.NPoints(); ++i)
  {
    if (!selection.PointSelected(i)) continue;
    // LB_ADDSTRING returns the place where the line landed, so the point index is attached to the
    // right line even in a sorting list.
    LRESULT at = ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(VertexListLine(_level, i).c_str()));
    ::SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  // A refill ends with all lines chosen and the fields merged anew; an earlier choice of lines is
  // lost.
  OnSelectAll();
}

std::vector<int32_t> CVertexProp::ChosenPoints() const
{
  HWND list = ::GetDlgItem(_hWnd, IDC_VERTPROP_LIST);
  std::vector<int32_t> points;
  for (int line = 0, n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); line < n; ++line)
    if (::SendMessageA(list, LB_GETSEL, WPARAM(line), 0) > 0)
      points.push_back(int32_t(::SendMessageA(list, LB_GETITEMDATA, WPARAM(line), 0)));
  return points;
}

void CVertexProp::MergeChosen()
{
  HCURSOR cursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  ShowFields(MergeVertexFields(_level, ChosenPoints()));
  ::SetCursor(cursor);
}

void CVertexProp::ShowFields(const VertexPropFields &fields)
{
  ::SetDlgItemInt(_hWnd, IDC_VERTPROP_COUNT, UINT(fields.count), FALSE);
  ::SetDlgItemTextA(_hWnd, IDC_VERTPROP_X, fields.x.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_VERTPROP_Y, fields.y.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_VERTPROP_Z, fields.z.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_VERTPROP_USER, fields.user.c_str());
  // A group value of -1 equals no choice, so all buttons of that group are cleared.
  for (int g = 0; g < VertexGroupCount; ++g)
    for (int c = 0, n = int(GetVertexFlagGroup(g).values.size()); c < n; ++c)
      ::CheckDlgButton(_hWnd, GroupButton(g, c), c == fields.groups[g] ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_VERTPROP_HIDDEN,
                   fields.hidden == CheckState::Checked     ? BST_CHECKED
                   : fields.hidden == CheckState::Unchecked ? BST_UNCHECKED
                                                            : BST_INDETERMINATE);
}

VertexPropFields CVertexProp::ReadFields() const
{
  // The zero ends the list of ids. The replacement may rewrite the edits' text, hence the
  // const_cast in a method that changes no member.
  static const int coordinates[] = {IDC_VERTPROP_X, IDC_VERTPROP_Y, IDC_VERTPROP_Z, 0};
  ReplaceDecimalComma(const_cast<CVertexProp *>(this), coordinates);
  VertexPropFields fields;
  fields.count = int32_t(ChosenPoints().size());
  fields.x = DlgText(_hWnd, IDC_VERTPROP_X);
  fields.y = DlgText(_hWnd, IDC_VERTPROP_Y);
  fields.z = DlgText(_hWnd, IDC_VERTPROP_Z);
  fields.user = DlgText(_hWnd, IDC_VERTPROP_USER);
  for (int g = 0; g < VertexGroupCount; ++g)
  {
    // Stays -1 when no button of the group is checked, the same value that ShowFields shows as
    // none, so an undecided group survives the round trip.
    fields.groups[g] = -1;
    for (int c = 0, n = int(GetVertexFlagGroup(g).values.size()); c < n; ++c)
      if (::IsDlgButtonChecked(_hWnd, GroupButton(g, c)) == BST_CHECKED) fields.groups[g] = c;
  }
  UINT hidden = ::IsDlgButtonChecked(_hWnd, IDC_VERTPROP_HIDDEN);
  fields.hidden = hidden == BST_CHECKED     ? CheckState::Checked
                  : hidden == BST_UNCHECKED ? CheckState::Unchecked
                                            : CheckState::Mixed;
  return fields;
}

void CVertexProp::OnSelectionChange() { MergeChosen(); }

void CVertexProp::OnSelectAll()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_VERTPROP_LIST);
  LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  // LB_SELITEMRANGEEX does not select when first and last are equal, so a single line needs
  // LB_SETSEL. An empty list gets neither message.
  if (count == 1)
    ::SendMessageA(list, LB_SETSEL, TRUE, 0);
  else if (count > 1)
    ::SendMessageA(list, LB_SELITEMRANGEEX, 0, count - 1);
  // Selecting by message sends no LBN_SELCHANGE, so the merge has to be called here.
  MergeChosen();
}

void CVertexProp::OnFilter()
{
  VertexPropPoint value, mask;
  // The fields are read once, before the loop, because MergeChosen overwrites them at the end.
  // Lines that do not match are deselected, whatever was chosen before.
  BuildVertexMask(ReadFields(), value, mask);
  HWND list = ::GetDlgItem(_hWnd, IDC_VERTPROP_LIST);
  for (int line = 0, n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); line < n; ++line)
  {
    auto point = int32_t(::SendMessageA(list, LB_GETITEMDATA, WPARAM(line), 0));
    ::SendMessageA(list, LB_SETSEL, VertexMatches(_level, point, value, mask) ? TRUE : FALSE, line);
  }
  MergeChosen();
}

bool CVertexProp::ApplyFields()
{
  VertexPropPoint value, mask;
  BuildVertexMask(ReadFields(), value, mask);
  HWND list = ::GetDlgItem(_hWnd, IDC_VERTPROP_LIST);
  int count = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  auto *command = new CISetVertexProp(value, mask, count);
  for (int line = 0; line < count; ++line)
    if (::SendMessageA(list, LB_GETSEL, WPARAM(line), 0) > 0) command->AddOrdinal(line);
  return RunInAction(ActionName, command);
}

void CVertexProp::OnApply()
{
  ApplyFields();
  // SendMessage returns only after the command was handled, so the refresh comes before the list
  // is rebuilt.
  if (GMainFrame) GMainFrame->SendMessage(WM_COMMAND, ID_VIEW_REFRESH);
  FillList();
}

void CVertexProp::OnOK()
{
  ApplyFields();
  EndDialog(IDOK);
}

void CVertexProp::OnMakeSelection()
{
  // Uses only the chosen lines. The fields are not read, so edits not yet applied are dropped when
  // the dialog closes.
  Selection selection(&_level);
  selection.Validate();
  for (int32_t point : ChosenPoints()) selection.SetPointWeight(point, 255);
  RunMakeSelection(selection);
  EndDialog(IDOK);
}
