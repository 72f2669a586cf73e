#pragma once
// The vertex properties dialog (template 175): the selected points of the level in a
// sorted list, the properties of the chosen lines merged into one set of fields, and
// Apply, OK, Filter By and Create Selection over the chosen lines. Apply and OK are one
// undoable, recordable step ("Vertex Properties") each.

#include "shell/res/propTools.h"

#include "tools/props/vertexPropModel.hpp"

#include "classlib/dialog.hpp"

#include <vector>

class ObjectData;

class CVertexProp : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_VERTEX_PROPERTIES;

  CVertexProp(ObjectData &level, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnSelectionChange();
  void OnSelectAll();
  void OnFilter();
  void OnMakeSelection();
  void OnApply();

  VertexPropFields ReadFields() const;
  void ShowFields(const VertexPropFields &fields);
  // The points of the chosen lines, in list order.
  std::vector<int32_t> ChosenPoints() const;
  void MergeChosen();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  // Every point of a non-zero weight, all chosen, then merged.
  void FillList();
  bool ApplyFields();

  ObjectData &_level;
};
