// The weight automation dialog: the definition's files and text, and the run.
#include "shell/tools/weightAutoDlg.hpp"

#include "formats/motionCommon.hpp"
#include "formats/tgaWriter.hpp"
#include "model/lodObject.hpp"
#include "model/resolutionNames.hpp"
#include "tools/pictures/pictureFiles.hpp"

#include "shell/res/resource.h"

#include "classlib/fileDialog.hpp"
#include "classlib/resources.hpp"

#include <cstdio>
#include <vector>

// CWeightAutoDlg::GRemembered is built among the start-up steps (shell/vorlix2Globals.cpp).

CWeightAutoDlg::CWeightAutoDlg(LODObject &model, CWnd *parent) : CDialog(TemplateId, parent), _model(model) {}

// Copies a control's text into a string. A missing control and an empty one both give an empty
// string, so callers need no separate test for the control.
std::string CWeightAutoDlg::Text(int id) const
{
  HWND control = ::GetDlgItem(_hWnd, id);
  int length = control ? ::GetWindowTextLengthA(control) : 0;
  std::string text(size_t(length) + 1, '\0');
  if (length > 0) ::GetWindowTextA(control, text.data(), length + 1);
  // The length Windows reports may be larger than the text really copied, so the string is cut at
  // its terminating zero rather than at the reported length.
  text.resize(size_t(length > 0 ? ::lstrlenA(text.c_str()) : 0));
  return text;
}

// Gives the level index stored with the chosen line, not the line's position in the list, or -1
// while no line is chosen.
int32_t CWeightAutoDlg::ChosenLevel() const
{
  HWND combo = ::GetDlgItem(_hWnd, IDC_WAUTO_LEVEL);
  LRESULT item = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return item == CB_ERR ? -1 : int32_t(::SendMessageA(combo, CB_GETITEMDATA, WPARAM(item), 0));
}

BOOL CWeightAutoDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(_hWnd, IDC_WAUTO_LEVEL);
  for (int32_t i = 0; i < _model.NLevels(); ++i)
  {
    // The level index goes into the item's data under the position the combo returned, so
    // ChosenLevel finds the right level wherever the line was placed.
    LRESULT item = ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(LODResolToName(_model.Resolution(i)).Data()));
    ::SendMessageA(combo, CB_SETITEMDATA, WPARAM(item), LPARAM(i));
    // The remembered level starts at -1, which matches no index, so at the first opening no level
    // is chosen and the user must pick one.
    if (i == GRemembered.level) ::SendMessageA(combo, CB_SETCURSEL, WPARAM(item), 0);
  }
  ::SetDlgItemTextA(_hWnd, IDC_WAUTO_DEFINITION, GRemembered.definition.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_WAUTO_GRADIENT, GRemembered.gradient.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_WAUTO_SOLID, GRemembered.solid.c_str());
  ::CheckDlgButton(_hWnd, IDC_WAUTO_FIND_BONES, GRemembered.findBones ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// Composes the definition in the edit control, one line per named selection of the chosen level.
// Nothing is written to disk here; SaveFile or OnOK does that.
void CWeightAutoDlg::CreateFile()
{
  int32_t level = ChosenLevel();
  if (level < 0 || level >= _model.NLevels()) return;
  float value;
  std::string gradient = Text(IDC_WAUTO_GRADIENT), solid = Text(IDC_WAUTO_SOLID);
  // A radius is accepted when its text starts with a number, and is then kept as typed: "0.5"
  // stays "0.5", while "abc" becomes "1" here and "0" for the solid radius.
  if (std::sscanf(gradient.c_str(), "%f", &value) != 1) gradient = "1";
  if (std::sscanf(solid.c_str(), "%f", &value) != 1) solid = "0";
  // The radii are remembered at this point even if the dialog is cancelled later; the level and
  // the definition path wait for OnOK.
  GRemembered.gradient = gradient;
  GRemembered.solid = solid;
  ::SetDlgItemTextA(_hWnd, IDC_WAUTO_GRADIENT, gradient.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_WAUTO_SOLID, solid.c_str());
  std::string texture = Text(IDC_WAUTO_TEXTURE), text;
  const ObjectData &skeleton = *_model.Level(level);
  // Selection slots can be empty, so the whole range is walked and the null ones are skipped.
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
    if (const NamedSelection *sel = skeleton.GetNamedSelConst(i))
      text += WeightDefinitionLine(gradient.c_str(), solid.c_str(), texture.c_str(), sel->Name());
  ::SetDlgItemTextA(_hWnd, IDC_WAUTO_DEFINITION_TEXT, text.c_str());
}

// Replaces the text in the edit with the file's content. After a failed read the edit keeps what
// it had.
void CWeightAutoDlg::LoadFile()
{
  std::string path = Text(IDC_WAUTO_DEFINITION), bytes;
  if (path.empty()) return;
  if (!Motion::ReadWholeFile(path.c_str(), bytes))
  {
    ShowMessageBox("Open Error", MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
    return;
  }
  // The edit shows text up to its first zero byte.
  ::SetDlgItemTextA(_hWnd, IDC_WAUTO_DEFINITION_TEXT, bytes.c_str());
}

void CWeightAutoDlg::SaveFile()
{
  std::string path = Text(IDC_WAUTO_DEFINITION);
  if (path.empty()) return;
  if (!TgaWriter::WriteWholeFile(path, Text(IDC_WAUTO_DEFINITION_TEXT)))
    ShowMessageBox("Save Error", MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
}

void CWeightAutoDlg::Browse(int combo)
{
  ::SendDlgItemMessageA(_hWnd, combo, CB_SHOWDROPDOWN, FALSE, 0);
  std::string current = Text(combo);
  bool texture = combo == IDC_WAUTO_TEXTURE;
  // A texture has to exist already, while a definition may be a new name that SaveFile will
  // create.
  CFileDialog dialog(true, nullptr, current.c_str(),
                     texture ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     texture ? "Bitmapy|*.TGA;*.GIF;*.BMP;*.PAA;*.PAC||" : nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  ::SetDlgItemTextA(_hWnd, combo, static_cast<const char *>(dialog.GetPathName()));
}

BOOL CWeightAutoDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (code == CBN_DROPDOWN && (id == IDC_WAUTO_DEFINITION || id == IDC_WAUTO_TEXTURE))
  {
    ::PostMessageA(_hWnd, BrowseMessage, WPARAM(id), 0);
    return TRUE;
  }
  // Buttons without a case here, OK and Cancel among them, go on to the base class.
  if (code == BN_CLICKED)
  {
    switch (id)
    {
    case IDC_WAUTO_CREATE: CreateFile(); return TRUE;
    case IDC_WAUTO_LOAD: LoadFile(); return TRUE;
    case IDC_WAUTO_SAVE: SaveFile(); return TRUE;
    default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CWeightAutoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  if (message == BrowseMessage)
  {
    Browse(int(wParam));
    *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// Checks the input, remembers it and closes. Each early return leaves the dialog open with its
// text intact, and Run later works from the remembered values.
void CWeightAutoDlg::OnOK()
{
  int32_t level = ChosenLevel();
  if (level < 0) return;
  if (level == _model.ActiveIndex())
  {
    ShowMessageBox(SameLevelText, MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
    return;
  }
  std::string path = Text(IDC_WAUTO_DEFINITION);
  if (path.empty()) return;
  GRemembered.level = level;
  GRemembered.definition = path;
  // Run hands over the definition's path, not its text, so what is on screen has to reach the file
  // first. An empty edit leaves the existing file as it is.
  if (!Text(IDC_WAUTO_DEFINITION_TEXT).empty()) SaveFile();
  GRemembered.findBones = ::IsDlgButtonChecked(_hWnd, IDC_WAUTO_FIND_BONES) == BST_CHECKED;
  GRemembered.gradient = Text(IDC_WAUTO_GRADIENT);
  GRemembered.solid = Text(IDC_WAUTO_SOLID);
  EndDialog(IDOK);
}

// Reads its settings from GRemembered rather than from the controls, because it is called after
// the dialog has closed.
int32_t CWeightAutoDlg::Run()
{
  return RunWeightAutomation(_model, GRemembered.level, GRemembered.definition.c_str(), GRemembered.findBones,
                             LoadMaskPicture);
}
