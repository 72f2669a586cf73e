#pragma once
// The face properties dialog (template 178, "Face Properies"): the selected faces of the
// level in a list, the properties of the faces chosen there merged into one set of
// fields (a field on which they differ is empty, "..." or unset), and Apply, OK, Filter
// By and Create Selection over the chosen rows. Apply and OK are one undoable step
// ("Face Properties") each; the list's changes merge once, after a 10 ms one-shot timer.

#include "shell/res/propTools.h"

#include "tools/props/facePropModel.hpp"

#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"

#include <vector>

class ObjectData;

class CFaceProp : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_FACE_PROPERTIES;
  static constexpr UINT_PTR MergeTimer = 10;
  static constexpr UINT MergeDelayMs = 10;

  CFaceProp(ObjectData &level, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnItemChanged(NMHDR *header, LRESULT *result);
  void OnTimer(UINT_PTR id);
  void OnSelectAll();
  void OnFilter();
  void OnMakeSelection();
  void OnApply();
  void OnTextureButton(UINT id);
  void OnMaterialLibrary();
  void OnMaterialBrowse();
  void OnColour();

  // The fields as the controls hold them; the controls from fields.
  FacePropFields ReadFields() const;
  void ShowFields(const FacePropFields &fields);
  // The faces of the chosen rows, in row order.
  std::vector<int32_t> ChosenFaces() const;
  // Merges the chosen rows into the fields now.
  void MergeChosen();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  // Rows of the selected faces: inserted and all chosen when the list is empty, their
  // texts rewritten in place otherwise.
  void FillList();
  // Runs the command over the chosen rows in an action of its own; false when it did not
  // run.
  bool ApplyFields();

  ObjectData &_level;
  CListCtrl _list;
  bool _mergePending = false;
};
