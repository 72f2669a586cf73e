// The proxy level and the animation tools' dialogs, and their entries.
// The model's and the tools' headers come before the Windows headers, whose macros (near,
// far) they would meet otherwise.
#include "document/doc/docCore.hpp"
#include "document/doc/editingTools.hpp"
#include "model/lodObject.hpp"
#include "model/resolutionNames.hpp"
#include "tools/anim/animAdaptation.hpp"
#include "tools/proxy/proxyTools.hpp"
#include "tools/transformValues.hpp"

#include "shell/tools/animToolDialogs.hpp"

#include "shell/bars/lodDialogs.hpp"

#include "base/Strings/stringRes.hpp"
#include "classlib/resources.hpp"

#include <string>

namespace
{
// Fills the editing tools' entries with code that hands back a command or opens a window. Proxy
// creation builds its command at once; the two animation entries run a modal dialog and return a
// command made from its choices, or null when it was not accepted. The proxy level entry returns
// no command: its modeless window writes slider moves straight to the document. GProxyLevel and
// GNormAnim are both set in OnInitDialog, but the first is cleared by PostNcDestroy and the second
// by the entry after DoModal.
DlgProxyLevel *GProxyLevel = nullptr;
CNormAnimDlg *GNormAnim = nullptr;
constexpr UINT MissingSelectionId = 273;

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
} // namespace

VX_MESSAGES(DlgProxyLevel, CDialog, Msg::HScroll(&DlgProxyLevel::OnHScroll))

DlgProxyLevel::DlgProxyLevel(DocumentCore &document) : CDialog(TemplateId, nullptr), _document(document) {}

void DlgProxyLevel::Open(DocumentCore &document, CWnd *parent)
{
  // Destroying the old window runs its PostNcDestroy, which clears GProxyLevel and deletes the
  // dialog, so nothing is deleted here.
  if (GProxyLevel) GProxyLevel->DestroyWindow();
  auto *dialog = new DlgProxyLevel(document);
  if (!dialog->Create(TemplateId, parent))
  {
    delete dialog;
    return;
  }
  dialog->ShowWindow(SW_SHOW);
}

DlgProxyLevel *DlgProxyLevel::Current() { return GProxyLevel; }

BOOL DlgProxyLevel::OnInitDialog()
{
  CDialog::OnInitDialog();
  GProxyLevel = this;
  // The range goes in before the position, because a trackbar holds the position inside its range,
  // and the default range of 0 to 100 would cut off a level whose position is negative.
  HWND slider = Item(_hWnd, IDC_PROXY_LEVEL_SLIDER);
  ::SendMessageA(slider, TBM_SETRANGEMIN, FALSE, -600);
  ::SendMessageA(slider, TBM_SETRANGEMAX, FALSE, 600);
  ::SendMessageA(slider, TBM_SETTICFREQ, 100, 0);
  ::SendMessageA(slider, TBM_SETPOS, TRUE, ProxyLevelSliderPosition(_document.GetProxyLevel()));
  return TRUE;
}

int DlgProxyLevel::GetPosition() const { return int(::SendMessageA(Item(_hWnd, IDC_PROXY_LEVEL_SLIDER), TBM_GETPOS, 0, 0)); }

// The scroll message's own arguments are ignored and the slider is asked instead, as the message
// carries a position only while the thumb is dragged or let go.
void DlgProxyLevel::OnHScroll(UINT, UINT, CWnd *) { _document.SetProxyLevel(ProxyLevelOfSlider(GetPosition())); }

// The last call made for the window, so the dialog, made with new in Open, can delete itself here;
// no member may be used afterwards.
void DlgProxyLevel::PostNcDestroy()
{
  if (GProxyLevel == this) GProxyLevel = nullptr;
  delete this;
}

CNormAnimDlg *CurrentNormAnimDlg() { return GNormAnim; }

VX_MESSAGES(CNormAnimDlg, CDialog, Msg::Control(LBN_SELCHANGE, IDC_NORM_ANIM_LODS, &CNormAnimDlg::OnLevelChange))

CNormAnimDlg::CNormAnimDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

BOOL CNormAnimDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  GNormAnim = this;
  HWND levels = Item(_hWnd, IDC_NORM_ANIM_LODS);
  if (_model)
    for (int32_t i = 0; i < _model->NLevels(); ++i)
    {
      RString name = LODResolToName(_model->Resolution(i));
      // The list box returns the row it chose, which in a sorted list need not be i, so the
      // level's index travels as item data.
      int entry = int(::SendMessageA(levels, LB_ADDSTRING, 0, LPARAM(name.Data())));
      ::SendMessageA(levels, LB_SETITEMDATA, WPARAM(entry), LPARAM(i));
    }
  const ObjectData *active = _model ? _model->Active() : nullptr;
  // With no point selected on the active level the choice is cleared and greyed, so OnOK reads it
  // as false.
  bool anySelected = active && active->CountSelectedPoints() > 0;
  ::CheckDlgButton(_hWnd, IDC_NORM_ANIM_SELECTED_ONLY, anySelected ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(Item(_hWnd, IDC_NORM_ANIM_SELECTED_ONLY), anySelected ? TRUE : FALSE);
  return TRUE;
}

void CNormAnimDlg::OnLevelChange()
{
  HWND levels = Item(_hWnd, IDC_NORM_ANIM_LODS), names = Item(_hWnd, IDC_NORM_ANIM_SELECTIONS);
  ::SendMessageA(names, LB_RESETCONTENT, 0, 0);
  int entry = int(::SendMessageA(levels, LB_GETCURSEL, 0, 0));
  if (entry < 0 || !_model) return;
  int32_t level = int32_t(::SendMessageA(levels, LB_GETITEMDATA, WPARAM(entry), 0));
  // Also catches LB_ERR, which is -1.
  if (level < 0 || level >= _model->NLevels()) return;
  const ObjectData &data = *_model->Level(level);
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
    if (const NamedSelection *sel = data.GetNamedSelConst(slot))
    {
      int added = int(::SendMessageA(names, LB_ADDSTRING, 0, LPARAM(sel->Name())));
      ::SendMessageA(names, LB_SETITEMDATA, WPARAM(added), LPARAM(slot));
    }
}

void CNormAnimDlg::OnOK()
{
  HWND levels = Item(_hWnd, IDC_NORM_ANIM_LODS), names = Item(_hWnd, IDC_NORM_ANIM_SELECTIONS);
  int levelEntry = int(::SendMessageA(levels, LB_GETCURSEL, 0, 0));
  int nameEntry = int(::SendMessageA(names, LB_GETCURSEL, 0, 0));
  if (levelEntry < 0 || nameEntry < 0 || !_model) return;
  int32_t level = int32_t(::SendMessageA(levels, LB_GETITEMDATA, WPARAM(levelEntry), 0));
  if (level < 0 || level >= _model->NLevels()) return;
  std::string name(size_t(::SendMessageA(names, LB_GETTEXTLEN, WPARAM(nameEntry), 0)) + 1, '\0');
  name.resize(size_t(::SendMessageA(names, LB_GETTEXT, WPARAM(nameEntry), LPARAM(name.data()))));
  const ObjectData *active = _model->Active();
  // The name was picked from the reference level, but the active level must have a selection of
  // that name too; otherwise a message appears and the dialog stays open with its choices.
  if (!active || active->FindNamedSel(name.c_str()) < 0)
  {
    std::string text = "Selection \"" + name + "\"" + GStringRes.Get(MissingSelectionId);
    ShowMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
    return;
  }
  _resolution = _model->Resolution(level);
  _selection = name.c_str();
  _selectedOnly = ::IsDlgButtonChecked(_hWnd, IDC_NORM_ANIM_SELECTED_ONLY) == BST_CHECKED;
  EndDialog(IDOK);
}

void InstallAnimToolDialogs()
{
  IEditingTools &tools = GetEditingTools();
  tools.createProxy.run = [](const float frame[4][4], const char *name) -> CICommand * {
    return new CICreateProxy(frame, name);
  };
  tools.normalizeAnimation.run = [](const LODObject &model) -> CICommand * {
    CNormAnimDlg dialog;
    dialog._model = &model;
    INT_PTR answer = dialog.DoModal();
    // The dialog is a local, so the pointer is cleared on either answer before it goes out of
    // scope.
    GNormAnim = nullptr;
    if (answer != IDOK) return nullptr;
    return new CIToolNormalAnim(dialog._resolution, dialog._selection, dialog._selectedOnly);
  };
  tools.adaptAnimation.run = [](const LODObject &model) -> CICommand * {
    CVyberLodDlg dialog;
    dialog._lods = &model;
    if (dialog.DoModal() != IDOK) return nullptr;
    return new CIToolAdaptaceAnimace(dialog._resolution);
  };
  tools.proxyLevel.run = [](DocumentCore &document) { DlgProxyLevel::Open(document, nullptr); };
}
