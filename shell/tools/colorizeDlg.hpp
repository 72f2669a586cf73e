#pragma once
// The colour-group popup (template 241): sixteen buttons in the colours of the document's
// face colour groups. A click closes it with the group; Ctrl+click first lets the user
// choose the group's colour (a cancelled colour choice keeps the popup open). Losing the
// activation otherwise closes it with -1.

#include "shell/res/propTools.h"

#include "classlib/dialog.hpp"

class ColourGroupPalette;

class CColorizeDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_COLORIZE;

  CColorizeDlg(ColourGroupPalette &palette, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnGroup(UINT id);
  void OnDrawItem(int id, DRAWITEMSTRUCT *item);

protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;

private:
  ColourGroupPalette &_palette;
  // Set while a choice is made, so that the activation the colour dialog takes does not
  // close the popup.
  bool _picking = false;
};

// "Colorize Objects" (33064): the popup at the cursor; a chosen group goes to the selected
// faces of the active level directly, as no step of the history.
void RunColorizeCommand(CWnd *owner);
