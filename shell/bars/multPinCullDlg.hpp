#pragma once
// The chooser of the multiple pin cull (template 239 "Multiple pin cull"): the level's
// named selections in a sorted drop-down list (1225); the last one, in slot order, that
// flags no face is chosen at first (the first entry when every one flags faces). The
// caller sets the level and reads the chosen name after IDOK.

#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

class ObjectData;

class CMultPinCullDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 239;

  explicit CMultPinCullDlg(CWnd *parent = nullptr);

  ObjectData *_level = nullptr;
  CString _chosen;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
};
