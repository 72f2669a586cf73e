#pragma once
// The two level dialogs: CLodConfig ("Select LOD", template 151) picks a resolution by a
// special level's name or by number (the shadow volumes and edit levels take a number
// beside their name); a click elsewhere cancels it. CVyberLodDlg ("Vyber LOD", template
// 271) picks one existing level of a model as the reference.

#include "classlib/dialog.hpp"

class LODObject;

class CLodConfig : public CDialog
{
public:
  static constexpr UINT TemplateId = 151;
  // The value of "<resolution>", which names no level.
  static constexpr float NumberMarker = -9e10f;

  explicit CLodConfig(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // In and out.
  float _resolution = 0;
  // The number in the field.
  float _value = 0;
  bool _okPressed = false;

  // The list's press: the selection follows at once and the number takes the focus.
  void OnListPressed();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;
  void OnSelectionChange();
  void OnDoubleClick();

private:
  float EntryValue(int entry) const;
  // The list box, whose presses come to the dialog first.
  class PressList : public CWnd
  {
  public:
    VX_DECLARE_MESSAGES();
    CLodConfig *_dialog = nullptr;
    void OnPress(UINT flags, POINT point);
  };
  PressList _pressList;
};

class CVyberLodDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 271;

  explicit CVyberLodDlg(CWnd *parent = nullptr);

  const LODObject *_lods = nullptr;
  float _resolution = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
