// The colour dialog with the texture type panel.
#include "tools/props/facePropModel.hpp"

#include "shell/tools/textureColorDlg.hpp"

#include "shell/res/propTools.h"

#include "classlib/resources.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/window.hpp"

#include <commdlg.h>

namespace
{
// Shows the platform's colour dialog with a panel of texture type tags attached below it, and
// hands back a colour and a tag. DoModal passes itself to Hook through lCustData; Hook creates the
// panel at WM_INITDIALOG and reads the tag at IDOK, while ChooseColorA is still running. The
// colour is taken after ChooseColorA returns, so Cancel leaves both members as they were.
COLORREF customColours[16];

INT_PTR CALLBACK PanelProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
} // namespace

DlgTextureColor::DlgTextureColor(COLORREF initial, std::string tag, CWnd *parent)
  : _color(initial), _tag(std::move(tag)), _parent(parent)
{
}

INT_PTR DlgTextureColor::DoModal()
{
  INT_PTR scripted = 0;
  // A scripted answer returns before the platform's dialog is set up, with _color and _tag as they
  // stand.
  if (GScriptedAnswers && GScriptedAnswers->TakeDialog(IDD_TEXTURE_COLOR_PANEL, scripted)) return scripted;
  CHOOSECOLORA choose = {};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = _parent ? _parent->_hWnd : nullptr;
  choose.rgbResult = _color;
  choose.lpCustColors = customColours;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
  choose.lCustData = LPARAM(this);
  choose.lpfnHook = &DlgTextureColor::Hook;
  if (!::ChooseColorA(&choose)) return IDCANCEL;
  _color = choose.rgbResult;
  return IDOK;
}

UINT_PTR CALLBACK DlgTextureColor::Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    // At WM_INITDIALOG lParam points to the CHOOSECOLORA. Later messages do not carry it, so the
    // object is kept as a window property.
    auto *self = reinterpret_cast<DlgTextureColor *>(reinterpret_cast<CHOOSECOLORA *>(lParam)->lCustData);
    ::SetPropA(dialog, "DlgTextureColor", self);
    self->_panel = ::CreateDialogParamA(GetResourceHandle(), MAKEINTRESOURCEA(IDD_TEXTURE_COLOR_PANEL), dialog,
                                        PanelProc, 0);
    if (!self->_panel) return FALSE;
    RECT client{}, panel{}, window{};
    ::GetClientRect(dialog, &client);
    ::GetWindowRect(self->_panel, &panel);
    ::GetWindowRect(dialog, &window);
    // The window grows by the panel's height: with a client area 300 high and a panel 60 high, the
    // panel goes to y 300 and the window gets 60 taller.
    int height = panel.bottom - panel.top;
    ::SetWindowPos(self->_panel, nullptr, 0, client.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + height,
                   SWP_NOMOVE | SWP_NOZORDER);
    HWND combo = ::GetDlgItem(self->_panel, IDC_TEXCOLOR_TYPE);
    for (const char *tag : TextureTypeTags) ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(tag));
    ::SetWindowTextA(combo, self->_tag.c_str());
    return FALSE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
  {
    auto *self = static_cast<DlgTextureColor *>(::GetPropA(dialog, "DlgTextureColor"));
    if (self && self->_panel)
    {
      // Read now because the panel is destroyed with the dialog. Text past 63 characters is cut.
      char tag[64] = {};
      ::GetDlgItemTextA(self->_panel, IDC_TEXCOLOR_TYPE, tag, sizeof tag);
      self->_tag = tag;
    }
  }
  if (message == WM_DESTROY) ::RemovePropA(dialog, "DlgTextureColor");
  return FALSE;
}
