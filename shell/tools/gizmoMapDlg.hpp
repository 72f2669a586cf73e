#pragma once
// The "Gizmo Mapping" dialog (template 258, menu 259): the projection, the texture, the
// range of the texture the projection fills (the four fields and the preview, which
// change the program-wide live bounds at once) and the wrap and swap options. The main
// window stays usable, so the gizmo can be placed while the dialog is open; the gizmo
// items of the dialog's menu go on to it. Preview maps the document's level outside the
// history (the document puts the level back afterwards); OK and Preview store the dialog
// into the program-wide mapping state.

#include "shell/tools/gizmoTexWnd.hpp"

#include "classlib/dialog.hpp"

class CICommand;
class DocumentCore;

class CGizmoMapDlg : public CDialog
{
  VX_DECLARE_MESSAGES();

public:
  static constexpr UINT TemplateId = 258;

  CGizmoMapDlg(DocumentCore &document, CWnd *parent);

  CGizmoTexWnd _preview;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
  void Store();
  void ShowBounds();
  void ReadBounds();
  void LoadPicture();
  void PickTexture(int32_t source);
  void OnBoundsEdited();
  void OnPreviewChanged() { ShowBounds(); }
  void OnMirrorU();
  void OnMirrorV();
  void OnResetMapping();
  void OnProjection();
  void OnBrowse() { PickTexture(1178); }
  void OnLibrary() { PickTexture(1180); }
  void OnTextureList() { PickTexture(1181); }
  void OnPreview();
  std::string Texture() const;

  DocumentCore &_document;
};

// The gizmo mapping of the document: the dialog over the main window, and at OK a
// CIGizmoMap of the document's gizmo. Null when cancelled, and when the gizmo is flat (no
// inverse), which the user is told.
CICommand *RunGizmoMapping(DocumentCore &document);
