// The lock-normals dialog, and the Mapping popup's commands that have no dialog of their
// own.
#include "shell/tools/normalDirectionDlg.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/doc/docCore.hpp"
#include "model/lodObject.hpp"
#include "tools/mapping/normalDirection.hpp"
#include "tools/mapping/texMerge.hpp"

#include "shell/app/options.hpp"
#include "shell/app/dialogUtil.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include "classlib/fileDialog.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
// Locks or unlocks normals and merges textures, each as an action run through the document. The
// lock dialog only collects a direction: any change to a field leads to OnChanged, which enables
// OK while Direction succeeds, and RunLockNormals turns the dialog's result into the action. A
// preview changes the level directly and then puts a saved copy back. The values of the last OK
// are kept outside the dialog and fill the next one.
constexpr int32_t MergeFilterId = 266;
constexpr int32_t MergeTexturesId = 10094;
constexpr int32_t LockNormalsId = 10095;
constexpr int32_t UnlockNormalsId = 10096;
constexpr int32_t OptLastMergeFolder = 1026;

// Reads as far as the text is a number: "2.5abc" gives 2.5, an empty field or plain letters give
// 0. A number too large for a float, such as "1e999", becomes infinite and also counts as 0.
float FieldValue(HWND dialog, int id)
{
  char text[64] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  float value = std::strtof(text, nullptr);
  return std::isfinite(value) ? value : 0.0f;
}

void SetField(HWND dialog, int id, float value)
{
  char text[64];
  // %g keeps six significant digits, so 0.70710678 is shown as 0.707107, and that is what
  // FieldValue reads back.
  std::snprintf(text, sizeof text, "%g", double(value));
  ::SetDlgItemTextA(dialog, id, text);
}
} // namespace

VX_MESSAGES(CDlgNormalDirection, CDialog,
  Msg::Command(IDC_NORMAL_RELATIVE, &CDlgNormalDirection::OnRelative),
  Msg::Command(IDC_NORMAL_PREVIEW, &CDlgNormalDirection::OnPreview),
  Msg::Command(IDC_NORMAL_UNLOCK, &CDlgNormalDirection::OnUnlock),
  Msg::Control(EN_CHANGE, IDC_NORMAL_X, &CDlgNormalDirection::OnChanged),
  Msg::Control(EN_CHANGE, IDC_NORMAL_Y, &CDlgNormalDirection::OnChanged),
  Msg::Control(EN_CHANGE, IDC_NORMAL_Z, &CDlgNormalDirection::OnChanged),
  Msg::Control(CBN_SELCHANGE, IDC_NORMAL_FACES, &CDlgNormalDirection::OnChanged))

CDlgNormalDirection::CDlgNormalDirection(DocumentCore &document, ObjectData &level, CWnd *parent)
    : CDialog(TemplateId, parent), _document(document), _level(level)
{
}

BOOL CDlgNormalDirection::OnInitDialog()
{
  CDialog::OnInitDialog();
  const NormalDirectionValues &last = LastNormalDirectionValues();
  HWND list = ::GetDlgItem(_hWnd, IDC_NORMAL_FACES);
  for (const NormalDirectionFace &item : NormalDirectionFaces(_level))
  {
    // The face number travels as item data, because the position in the list need not equal it.
    LRESULT index = ::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(item.text.c_str()));
    ::SendMessageA(list, CB_SETITEMDATA, WPARAM(index), LPARAM(item.face));
  }
  ::SendMessageA(list, CB_SETCURSEL, 0, 0);
  ::CheckDlgButton(_hWnd, IDC_NORMAL_RELATIVE, last.relative ? BST_CHECKED : BST_UNCHECKED);
  // Setting a text sends EN_CHANGE, so OnChanged already runs here with some fields still unset.
  // OnRelative at the end judges the complete set; "last" is not touched meanwhile, as only OnOK
  // writes to it.
  SetField(_hWnd, IDC_NORMAL_X, last.x);
  SetField(_hWnd, IDC_NORMAL_Y, last.y);
  SetField(_hWnd, IDC_NORMAL_Z, last.z);
  OnRelative();
  return TRUE;
}

bool CDlgNormalDirection::Direction(Vector3P &direction)
{
  NormalDirectionValues values;
  values.x = FieldValue(_hWnd, IDC_NORMAL_X);
  values.y = FieldValue(_hWnd, IDC_NORMAL_Y);
  values.z = FieldValue(_hWnd, IDC_NORMAL_Z);
  values.relative = ::IsDlgButtonChecked(_hWnd, IDC_NORMAL_RELATIVE) != 0;
  HWND list = ::GetDlgItem(_hWnd, IDC_NORMAL_FACES);
  LRESULT chosen = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
  // An empty list has no selection even after CB_SETCURSEL, and then the face is -1.
  values.face = chosen == CB_ERR ? -1 : int32_t(::SendMessageA(list, CB_GETITEMDATA, WPARAM(chosen), 0));
  // _values changes only when the fields give a direction, so it holds the last usable set.
  if (!LockDirection(_level, values, direction))
    return false;
  _values = values;
  return true;
}

void CDlgNormalDirection::OnRelative()
{
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_NORMAL_FACES), ::IsDlgButtonChecked(_hWnd, IDC_NORMAL_RELATIVE) != 0);
  // Switching between absolute and relative changes the direction itself, so OK has to be judged
  // again.
  OnChanged();
}

void CDlgNormalDirection::OnChanged()
{
  // Only the success counts here; the direction is dropped and read again when OK is pressed.
  Vector3P direction;
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), Direction(direction));
}

void CDlgNormalDirection::OnPreview()
{
  Vector3P direction;
  if (!Direction(direction))
    return;
  // A full copy, because LockNormals works on the level itself and not through RunAction.
  ObjectData kept(_level);
  LockNormals(_level, direction);
  // The views show the locked normals now; the level is the kept one again after.
  _document.RefreshViews();
  // RDW_UPDATENOW makes the windows paint before this returns. An ordinary repaint would wait for
  // the message loop and find the level already restored.
  if (GMainFrame)
    ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // No refresh follows, so the previewed normals stay on the screen until the views next repaint.
  _level = kept;
}

void CDlgNormalDirection::OnOK()
{
  Vector3P direction;
  if (!Direction(direction))
    return;
  // Written only on OK, so Unlock and Cancel leave the values for the next dialog as they were.
  LastNormalDirectionValues() = _values;
  _direction = direction;
  EndDialog(IDOK);
}

void RunLockNormals(DocumentCore &document)
{
  ObjectData *level = document.GetModel() ? document.GetModel()->Active() : nullptr;
  if (!level)
    return;
  CDlgNormalDirection dialog(document, *level, GMainFrame);
  INT_PTR result = dialog.DoModal();
  // _direction is meaningful only after IDOK; unlocking runs the same command class without a
  // direction.
  if (result == IDOK)
    document.RunAction(LockNormalsId, new CINormalDirection(dialog._direction));
  else if (result == CDlgNormalDirection::UnlockResult)
    document.RunAction(UnlockNormalsId, new CINormalDirection(std::nullopt));
  else
    return;
  document.RefreshViews();
}

void RunMergeTextures(DocumentCore &document)
{
  CFileDialog dialog(true, "ptm", nullptr, OFN_FILEMUSTEXIST | OFN_LONGNAMES | OFN_HIDEREADONLY,
                     GStringRes.Get(MergeFilterId), GMainFrame);
  // The dialog structure only points to this text, so the string has to live until DoModal has
  // returned.
  std::string folder = GOptions ? GOptions->GetString(OptLastMergeFolder) : "";
  dialog._ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK)
    return;
  std::string path = static_cast<const char *>(dialog.GetPathName());
  if (GOptions)
    GOptions->StoreLastFolder(OptLastMergeFolder, path.c_str());
  // The root gets a closing backslash unless it is empty or has one: "P:\tex" becomes "P:\tex\".
  // Without options it stays empty.
  std::string root = GOptions ? GOptions->GetString(OptTexturePath) : "";
  if (!root.empty() && root.back() != '\\')
    root += '\\';
  document.RunAction(MergeTexturesId, new CITexMerge(path.c_str(), root.c_str()));
  document.UpdateBars(0);
  document.RefreshViews();
}
