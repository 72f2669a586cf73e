#pragma once
// The dialog in which the user names a proxy (template 197): a combo box with the names
// used before (the profile value "History" of section "Proxy"), completed while typing,
// an edit for the proxy id (disabled when _disableId is set) and a Browse button that
// picks a model under the data root (option 1002). The caller sets the fields, runs
// DoModal and reads _name and _proxyId after IDOK; OK also stores the history with the
// chosen name first. The rules themselves are in proxyNameHistory.hpp.

#include "document/doc/docIds.h"
#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

#include <string>
#include <vector>

class CProxyNameDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_PROXY_NAME;

  explicit CProxyNameDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  CString _name;     // control 1251
  CString _proxyId;  // control 1429, "Proxy ID: (leave blank for automatic)"
  bool _disableId = false;

  void OnNameEditChange();
  void OnNameSelChange();
  void OnBrowse();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  HWND Combo() const { return ::GetDlgItem(_hWnd, IDC_PROXY_NAME); }
  std::vector<std::string> Lines() const;

  // The text before the current edit, as the user made it (a completion's added part,
  // which the next key replaces, is not counted).
  std::string _typed;
  // The line last chosen in the list, -1 when the text was typed since; the combo box
  // moves its own list selection while the user types, so it is kept here.
  int _chosenLine = -1;
  // Set while the dialog itself writes the text, whose notices are its own.
  bool _writing = false;
};
