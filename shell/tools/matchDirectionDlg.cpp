// The match direction dialog and the frame's command.
// The model's and the document's headers come before the Windows headers, whose macros
// (near, far) they would meet otherwise.
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"

#include "shell/tools/matchDirectionDlg.hpp"

#include "shell/bars/animListBar.hpp"

#include "classlib/application.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/fileDialog.hpp"
#include "classlib/resources.hpp"

#include <cstdio>
#include <string>

namespace
{
// Asks for the values of a direction match and runs it on the open document. RunMatchDirection
// keeps one static dialog, so _values survives between openings; OnInitDialog lays the profile's
// names and direction over it before the controls are filled. OnOK goes the other way, from the
// controls through DoDataExchange into _values and then into the profile, and the match runs after
// the dialog has closed. GOpen points to the dialog from the end of OnInitDialog until DoModal
// returns.
CMatchDirection *GOpen = nullptr;

// In the order of _values.direction: entry k is the field of component k, both in the controls and
// in the profile.
const int DirectionFields[] = {IDC_MATCHDIR_DIR_X, IDC_MATCHDIR_DIR_Y, IDC_MATCHDIR_DIR_Z};

// The profile key is the control's id in decimal, so a control with id 1200 is stored under
// "1200". Renumbering a control therefore loses its stored value.
std::string Key(int id) { return std::to_string(id); }
} // namespace

VX_MESSAGES(CMatchDirection, CDialog,
  Msg::Command(IDC_MATCHDIR_BROWSE, &CMatchDirection::OnBrowse),
  Msg::Command(IDC_MATCHDIR_PREVIEW_ONLY, &CMatchDirection::OnPreviewOnly))

CMatchDirection::CMatchDirection(CWnd *parent) : CDialog(TemplateId, parent) {}

CMatchDirection *CurrentMatchDirection() { return GOpen; }

void CMatchDirection::ReadProfile()
{
  CWinApp *app = GetApp();
  if (!app) return;
  // Pairs each stored text with its place in _values. The present value is passed as the default,
  // so a key missing from the profile leaves it unchanged.
  struct Text
  {
    int id;
    std::string *value;
  } texts[] = {{IDC_MATCHDIR_Y_ROTATION, &_values.yRotation}, {IDC_MATCHDIR_Y_CENTER, &_values.yCentre},
               {IDC_MATCHDIR_X_ROTATION, &_values.xRotation}, {IDC_MATCHDIR_X_CENTER, &_values.xCentre},
               {IDC_MATCHDIR_REF_PROXY, &_values.refProxy}};
  for (const Text &text : texts)
    *text.value = static_cast<const char *>(app->GetProfileString(ProfileSection, Key(text.id).c_str(), text.value->c_str()));
  for (int k = 0; k < 3; ++k)
  {
    CString stored = app->GetProfileString(ProfileSection, Key(DirectionFields[k]).c_str(), "");
    double value;
    // A text that is not a number leaves the value as it is.
    if (ParseFloatField(stored, value)) _values.direction[k] = float(value);
  }
}

void CMatchDirection::WriteProfile() const
{
  CWinApp *app = GetApp();
  if (!app) return;
  app->WriteProfileString(ProfileSection, Key(IDC_MATCHDIR_Y_ROTATION).c_str(), _values.yRotation.c_str());
  app->WriteProfileString(ProfileSection, Key(IDC_MATCHDIR_Y_CENTER).c_str(), _values.yCentre.c_str());
  app->WriteProfileString(ProfileSection, Key(IDC_MATCHDIR_X_ROTATION).c_str(), _values.xRotation.c_str());
  app->WriteProfileString(ProfileSection, Key(IDC_MATCHDIR_X_CENTER).c_str(), _values.xCentre.c_str());
  app->WriteProfileString(ProfileSection, Key(IDC_MATCHDIR_REF_PROXY).c_str(), _values.refProxy.c_str());
  for (int k = 0; k < 3; ++k)
  {
    char text[64];
    // Six decimals are kept: 0.1234567 is stored as "0.123457" and comes back as that.
    std::snprintf(text, sizeof text, "%f", double(_values.direction[k]));
    app->WriteProfileString(ProfileSection, Key(DirectionFields[k]).c_str(), text);
  }
}

void CMatchDirection::DoDataExchange(CDataExchange *dx)
{
  // The exchange runs both ways through these locals: on loading they carry _values to the
  // controls, on saving they receive the controls' contents.
  CString source = _values.source.c_str(), refProxy = _values.refProxy.c_str();
  CString yRotation = _values.yRotation.c_str(), yCentre = _values.yCentre.c_str();
  CString xRotation = _values.xRotation.c_str(), xCentre = _values.xCentre.c_str();
  int backup = _values.createBackup ? BST_CHECKED : BST_UNCHECKED;
  int preview = _values.onlyPreview ? BST_CHECKED : BST_UNCHECKED;
  DDX_Text(dx, IDC_MATCHDIR_SOURCE, source);
  DDX_Text(dx, IDC_MATCHDIR_REF_PROXY, refProxy);
  DDX_Text(dx, IDC_MATCHDIR_Y_ROTATION, yRotation);
  DDX_Text(dx, IDC_MATCHDIR_Y_CENTER, yCentre);
  DDX_Text(dx, IDC_MATCHDIR_X_ROTATION, xRotation);
  DDX_Text(dx, IDC_MATCHDIR_X_CENTER, xCentre);
  // The direction and the proxy vector are exchanged with _values directly, without locals.
  for (int k = 0; k < 3; ++k) DDX_Text(dx, DirectionFields[k], _values.direction[k]);
  DDX_Text(dx, IDC_MATCHDIR_PROXY_X, _values.proxyVector.x);
  DDX_Text(dx, IDC_MATCHDIR_PROXY_Y, _values.proxyVector.y);
  DDX_Text(dx, IDC_MATCHDIR_PROXY_Z, _values.proxyVector.z);
  DDX_Check(dx, IDC_MATCHDIR_BACKUP, backup);
  DDX_Check(dx, IDC_MATCHDIR_PREVIEW_ONLY, preview);
  // The texts and check marks are taken over together, and only when no field has failed.
  if (dx->_save && !dx->_failed)
  {
    _values.source = static_cast<const char *>(source);
    _values.refProxy = static_cast<const char *>(refProxy);
    _values.yRotation = static_cast<const char *>(yRotation);
    _values.yCentre = static_cast<const char *>(yCentre);
    _values.xRotation = static_cast<const char *>(xRotation);
    _values.xCentre = static_cast<const char *>(xCentre);
    _values.createBackup = backup == BST_CHECKED;
    _values.onlyPreview = preview == BST_CHECKED;
  }
}

BOOL CMatchDirection::OnInitDialog()
{
  // The profile must be read before the base call fills the controls, and OnPreviewOnly must
  // follow it because it reads the check box.
  ReadProfile();
  CDialog::OnInitDialog();
  OnPreviewOnly();
  GOpen = this;
  return TRUE;
}

void CMatchDirection::OnPreviewOnly()
{
  // A preview greys the backup box but does not clear it; its mark is still read by
  // DoDataExchange, so createBackup can be set together with onlyPreview.
  bool preview = ::IsDlgButtonChecked(_hWnd, IDC_MATCHDIR_PREVIEW_ONLY) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_MATCHDIR_BACKUP), preview ? FALSE : TRUE);
}

void CMatchDirection::OnBrowse()
{
  // Takes over what was typed, so the file dialog starts from the name now in the field. The other
  // fields reach _values as well, and one that cannot be read stops the browsing.
  if (!UpdateData(TRUE)) return;
  CFileDialog dialog(true, "rtm", _values.source.c_str(), OFN_HIDEREADONLY, "RT Animation Matrices(*.rtm)|*.rtm||", this);
  if (dialog.DoModal() != IDOK) return;
  // Only the source field is written back, since the other controls already show what _values
  // holds.
  _values.source = static_cast<const char *>(dialog.GetPathName());
  ::SetDlgItemTextA(_hWnd, IDC_MATCHDIR_SOURCE, _values.source.c_str());
}

void CMatchDirection::OnOK()
{
  // A field that cannot be read keeps the dialog open, with nothing written to the profile.
  if (!UpdateData(TRUE)) return;
  WriteProfile();
  EndDialog(IDOK);
}

// The kept dialog is constructed at the first call only, so that call's owner remains its parent
// in later openings.
void RunMatchDirection(CWnd *owner)
{
  // One dialog for the program's run, so that its values persist between openings.
  static CMatchDirection kept(owner);
  CMatchDirection *dialog = &kept;
  INT_PTR answer = dialog->DoModal();
  // Cleared before the tests below, so that a cancelled dialog is no longer reported as open
  // either.
  GOpen = nullptr;
  if (answer != IDOK || !GDocument) return;
  // The callback lets the match ask for a centre selection through the animation list bar. An
  // empty message means there is nothing to show.
  std::string message = MatchDirection(*GDocument->GetModel(), dialog->_values, [](const ObjectData &level) {
    return CAnimListBar::ChooseCenterSelection(level);
  });
  if (!message.empty()) ShowMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
  // Refreshed after a message too, not only after a match that ran without one.
  GDocument->RefreshViews();
}
