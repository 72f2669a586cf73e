#pragma once
// The two small dialogs of the named selections: the name editor that the bar puts over
// an item's label for a rename (template 277: one editable combo box offering the names
// of the other levels' selections; clicking elsewhere cancels it), and the chooser of a
// selection of a level (template 289 "Select animation center (selection)"), which the
// animation list bar uses for the animation's centre.

#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

class LODObject;
class ObjectData;

class CSelectionNameDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 277;

  explicit CSelectionNameDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // In: the text and the top-left corner (screen); out: the name typed.
  CString _name;
  POINT _position = {0, 0};
  // The model whose other levels (resolution below 999) offer their selections' names,
  // and the level being renamed in (both may be null).
  const LODObject *_model = nullptr;
  const ObjectData *_level = nullptr;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnListDoubleClick();
};

class CSelectSelectionDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 289;

  explicit CSelectSelectionDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // In: the level whose selections are listed; out: the name chosen.
  const ObjectData *_level = nullptr;
  CString _name;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSelectionChange();
};
