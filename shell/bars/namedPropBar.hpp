#pragma once
// The named properties bar ("Named Property"): the name and value of each named
// property of the active level, in slot order. Its context menu (and a double click)
// adds, edits and deletes them in CEditPropDlg; each change is one undoable step, after
// which the bar changes its own rows.

#include "shell/bars/sideBar.hpp"

#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"
#include "base/Strings/cString.hpp"

class CMenu;
class LODObject;

// The property's name and value (template 132 "EditProperty"); OK needs a name once the
// name has been edited.
class CEditPropDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 132;

  explicit CEditPropDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  CString _name;
  CString _value;

protected:
  void DoDataExchange(CDataExchange *dx) override;
  void OnNameChange();
};

class CNamedPropDlg : public CSideBar
{
public:
  static constexpr UINT TemplateId = 130;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  void FillList(LODObject *model);
  void BuildMenu(CMenu &menu) const;

  CListCtrl _list;

  void OnNew();
  void OnEdit();
  void OnDelete();

protected:
  void OnDestroy();
  void OnRightClick(NMHDR *header, LRESULT *result);
  void OnDoubleClick(NMHDR *header, LRESULT *result);

private:
  LODObject *_lods = nullptr;
};
